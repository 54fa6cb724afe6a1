/*
 * Copies a document member by member, because its atomic flags rule out the default copy; a new
 * member has to be added in both places.
 */
#include "plexor/core/CBsFileInfo.h"

namespace plexor {

CBsFileInfo::CBsFileInfo(const CBsFileInfo& other)
    : m_mode(other.m_mode),
      m_path(other.m_path),
      m_dataOffset(other.m_dataOffset),
      m_packetSize(other.m_packetSize),
      m_reserved(other.m_reserved),
      m_tmccList(other.m_tmccList),
      m_fileSize(other.m_fileSize) {}

// The target keeps its own m_cancel and m_running, whereas a copy-constructed object starts with
// both false.
CBsFileInfo& CBsFileInfo::operator=(const CBsFileInfo& other) {
    if (this != &other) {
        m_mode = other.m_mode;
        m_path = other.m_path;
        m_dataOffset = other.m_dataOffset;
        m_packetSize = other.m_packetSize;
        m_reserved = other.m_reserved;
        m_tmccList = other.m_tmccList;
        m_fileSize = other.m_fileSize;
    }
    return *this;
}

}  // namespace plexor
