#pragma once
// The content of a Plexor document: its mode, its output (or input) file and its time line, plus the
// run-time state a run shares with the window.

#include <atomic>
#include <cstdint>
#include <string>

#include "plexor/core/CTmccList.h"
#include "plexor/core/PlexorTypes.h"

namespace plexor {

class CBsFileInfo {
public:
    explicit CBsFileInfo(int32_t mode = kModeMux) : m_mode(mode) {}
    CBsFileInfo(const CBsFileInfo& other);
    CBsFileInfo& operator=(const CBsFileInfo& other);

    int32_t m_mode;
    std::string m_path;
    uint32_t m_dataOffset = 0;
    uint16_t m_packetSize = 204;
    uint32_t m_reserved = 0;
    CTmccList m_tmccList;

    // Memory only.
    uint64_t m_fileSize = 0;
    // Set by the window's Cancel; the worker looks after every frame.
    std::atomic<bool> m_cancel{false};
    // Set while a run reads the model; editing commands must wait for the completion message.
    std::atomic<bool> m_running{false};
};

}  // namespace plexor
