/*
 * Returns the file list to its disabled, empty state with logging on.
 */
#include "orbitrax/app/CFileListRecorder.h"

void CFileListRecorder::ResetToDefaults() {
    m_enabled = 0;
    for (auto& c : m_counters) c = 0;
    m_logPath = "e:\\Orbitrax.log";
    m_logging = true;
    m_files.clear();
}
