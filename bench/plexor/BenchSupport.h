#pragma once
// What the Plexor benchmarks share: a user-interface face that prints messages to standard error,
// answers every question OK and has the output file given up front; writing an input file; and a TS
// of one TC8PSK layer.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plexor/core/CTsElement.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor::bench {

class QuietUi : public IPlexorUi {
public:
    explicit QuietUi(std::string out = {}) : m_out(std::move(out)) {}
    void ShowMessage(BoxKind, const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool AskOkCancel(const std::string&) override { return true; }
    bool AskSavePath(const SaveDialogSpec&, std::string& path) override {
        path = m_out;
        return true;
    }
    void PostRunMessage(int, long) override {}

private:
    std::string m_out;
};

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    return ok;
}

// A 188-byte TS file on `slots` TC8PSK slots at 27 * num / den Mbps.
inline CTsElement BenchTs(const std::string& path, uint64_t fileSize, uint16_t tsId, uint32_t slots, uint32_t num,
                          uint32_t den) {
    CTsElement ts;
    ts.m_path = path;
    ts.m_packetSize = 188;
    ts.m_fileSize = fileSize;
    ts.m_tsId = tsId;
    ts.m_layer[0] = CTsLayer{kTc8psk, slots};
    ts.m_layer[1] = CTsLayer{kModeUnused, 0};
    ts.m_contractSlots = static_cast<uint16_t>(slots);
    ts.m_rateNum = num;
    ts.m_rateDen = den;
    ts.UpdateDuration();
    return ts;
}

}  // namespace plexor::bench
