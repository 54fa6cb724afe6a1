#pragma once
// A Plexor document: its model (CBsFileInfo), the file it was opened from or saved to, whether it has
// changed, and the run that may be going on over it. A configuration document (modes 1, 3 and 4) is
// saved as a ".cfg" file; a demultiplexing document (CDeMuxDoc, mode 2) is opened from a multiplexed
// stream and never saved.
//
// A run works on its own copy of the model; while it goes on, the editing commands leave the model
// alone. Closing a document cancels its run and waits for it.

#include <cstdint>
#include <memory>
#include <string>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/CPlexorRun.h"
#include "plexor/core/IPlexorUi.h"
#include "plexor/core/PlexorResult.h"

namespace plexor::ui {

class CPlexorUiDoc {
public:
    explicit CPlexorUiDoc(int32_t mode);
    virtual ~CPlexorUiDoc();
    CPlexorUiDoc(const CPlexorUiDoc&) = delete;
    CPlexorUiDoc& operator=(const CPlexorUiDoc&) = delete;

    CBsFileInfo& Info() { return m_info; }
    const CBsFileInfo& Info() const { return m_info; }
    int32_t Mode() const { return m_info.m_mode; }
    bool IsDemux() const { return Mode() == kModeDemux; }

    // The document's file ("" until saved); the title is its name, or the one given when it was made.
    const std::string& PathName() const { return m_pathName; }
    std::string Title() const;
    void SetUntitledName(std::string name) { m_untitled = std::move(name); }
    bool Modified() const { return m_modified; }
    void SetModified(bool m = true) { m_modified = m; }

    // Configuration documents: ".cfg" files. 0 or an error with its message shown.
    virtual int Open(const std::string& path, IPlexorUi& ui);
    int Save(const std::string& path, IPlexorUi& ui);

    // Demultiplexing documents read their stream one period at a time.
    virtual bool MorePeriodsMayFollow() const { return false; }
    // 0, kErrNoTmcc when no period follows, or an error with its message shown.
    virtual int ReadNextPeriod(IPlexorUi&) { return kErrNoTmcc; }

    // The run over this document.
    bool Running() const { return m_info.m_running.load(); }
    // Prepares the writer of the document's mode (the multiplexer, or for mode 2 the demultiplexer);
    // 0 when it may start.
    int PrepareRun(IPlexorUi& ui, uint16_t dummyTsId);
    CPlexorRun* CurrentRun() { return m_run.get(); }
    int StartRun();
    // After the completion message: lets go of the run.
    void EndRun();
    void Cancel() { m_info.m_cancel = true; }

protected:
    CBsFileInfo m_info;
    std::string m_pathName;

private:
    std::string m_untitled = "Plexor";
    bool m_modified = false;
    std::unique_ptr<CPlexorRun> m_run;
};

}  // namespace plexor::ui
