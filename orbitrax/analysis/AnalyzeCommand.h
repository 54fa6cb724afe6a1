#pragma once
// `orbitrax --analyze FILE [--standard MPEG2|DVB|ARIB|ATSC] [--numeric dec|hex|oct] [--json]`:
// analyses a data file without opening any hardware and prints the summary and the stream
// description (or, with --json, the summary and the entry table).

#include <ostream>
#include <string>
#include <vector>

namespace orbitrax::analysis {

// args are the words after the program name, in any order ("--analyze" among them, or left out); the
// names of standards and number formats in any case. 0 on success; 2 for a usage error (with what is
// wrong, a missing value named by its option); 1 when the file cannot be analysed, with the system's
// message on err.
int RunAnalyzeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orbitrax::analysis
