#pragma once
// `orbitrax --analyze FILE|- [--standard MPEG2|DVB|ARIB|ATSC] [--numeric dec|hex|oct] [--json] [--full]`:
// analyses a data file (or standard input, "-") without opening any hardware and prints what the
// instrument would show of it: the summary, the programmes with their services, the tree. --json gives
// the same as JSON of a versioned schema (the README describes it key by key); --full adds a pass over
// the whole file (continuity, transport errors, scrambling, per-PID bitrate, PCR accuracy and interval).

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace orbitrax::analysis {

// args are the words after the program name, in any order ("--analyze" among them, or left out); the
// names of standards and number formats in any case. 0 when the file was analysed (a file that is not a
// transport stream is a result: NON TS); 2 for a usage error (with what is wrong, a missing value named
// by its option); 1 when the file cannot be read, with the instrument's text and the system's reason on
// err. `in` is read for "-".
int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      std::istream& in);
int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The standard the analysis applies when --standard is not given.
constexpr const char* kDefaultStandardName = "ARIB";

}  // namespace orbitrax::analysis
