// plexor: the ISDB-S multiplexer and demultiplexer. With a batch command (mux, demux, info) it works
// without a window; otherwise it opens its windows, with the files named on the command line.

#include <iostream>
#include <string>
#include <vector>

#include "plexor/ui/BatchCommand.h"
#ifdef PLEXOR_HAVE_QT
#include "plexor/ui/qt/PlexorWindowProgram.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (plexor::ui::IsBatchCommand(args)) return plexor::ui::RunBatchCommand(args, std::cout, std::cerr);
#ifdef PLEXOR_HAVE_QT
    return plexor::ui::RunWindowProgram(argc, argv);
#else
    std::cerr << "plexor: built without its windows; use a batch command\n";
    return plexor::ui::RunBatchCommand({}, std::cout, std::cerr);
#endif
}
