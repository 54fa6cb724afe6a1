// Whole program messages against a small command table: any bytes, message boundaries, END flags
// and driver events must leave the processor running and stopping cleanly.
//   0xFE  end of message         0xFD k  driver event (kind 3 + k % 7)
//   0xFC  piece ends, last byte carries END   0xFB  piece ends (same message)
//   0xFA  rest of the line is a header definition to register first
//   0xF9 r  rest of the line is a definition loaded as package 3 + r % 4 with rule r / 4 % 4; when
//           that package is loaded already, it is unloaded instead
#include "tests/orbitrax/KestrelSrc/KestrelFixture.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace kestrel;
using namespace kestrel::fixture;

namespace {
void nop(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&) {}
void one(CommandProcessor&, DtoList&, Driver&, const Header&, ErrorInfo&, DtoList& r) { r.replyInt(1); }
const ActionBlock kExtra{0x30028, nullptr, nullptr, nop, one};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Session s;
    s.tree.configurePackages(3);
    std::string piece;
    auto flush = [&](bool end) {
        s.driver.feed(piece, end);
        piece.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        switch (b) {
        case 0xFE:
            flush(false);
            s.driver.endMessage();
            break;
        case 0xFD:
            flush(false);
            if (i + 1 < size)
                s.driver.feedToken(static_cast<uint8_t>(TOK_DEVCLEAR + data[++i] % 7));
            break;
        case 0xFC: flush(true); break;
        case 0xFB: flush(false); break;
        case 0xFA: {
            size_t j = i + 1;
            while (j < size && data[j] != '\n')
                ++j;
            BuildError be;
            s.tree.registerCommand(std::string(reinterpret_cast<const char*>(data + i + 1), j - i - 1), &kExtra, 2, be);
            i = j;
            break;
        }
        case 0xF9: {
            if (i + 1 >= size)
                break;
            const uint8_t r = data[++i];
            size_t j = i + 1;
            while (j < size && data[j] != '\n')
                ++j;
            const std::string def(reinterpret_cast<const char*>(data + i + 1), j - i - 1);
            const int id = 3 + r % 4;
            BuildError be;
            if (s.tree.findPackage(id)) {
                unloadPackage(s.tree, id, be);
            } else {
                const CommandRow row{def.c_str(), &kExtra};
                loadPackage(s.tree, id, static_cast<ConflictRule>(r / 4 % 4), std::span(&row, 1), be);
            }
            i = j;
            break;
        }
        default: piece.push_back(static_cast<char>(b));
        }
    }
    flush(false);
    s.driver.endMessage();
    s.cp.run();
    // The queue and the status system stay consistent whatever happened.
    s.send({":SYST:ERR?", "*STB?;*ESR?;*LRN?"});
    if (s.status.queueCount() > ErrorQueue::kCapacity)
        __builtin_trap();
    return 0;
}
