#include "orbitrax/app/CFileListRecorder.h"

void CFileListRecorder::ResetToDefaults() {
    m_enabled = false;
    m_counters.fill(0);
    m_logPath = "e:\\Orbitrax.log";
    m_logging = true;
    m_files.clear();
}
