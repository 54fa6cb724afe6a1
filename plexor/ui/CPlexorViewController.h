#pragma once
// What a Plexor child window does, without the window: the tree of the configuration under the cursor
// and its TS, the enabling of every command, and the commands themselves (Add, Delete, the four
// navigation commands, Execute, editing an item, a file dropped on the view) with their dialogs and
// messages, and the run's progress and completion messages. The Qt view shows Root() and Children()
// and forwards its events here.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plexor/ui/CPlexorSettings.h"
#include "plexor/ui/CPlexorUiDoc.h"
#include "plexor/ui/CProgressModel.h"
#include "plexor/ui/IPlexorDialogs.h"

namespace plexor::ui {

enum class Command { Add, Delete, First, Previous, Next, Last, Execute, Save, SaveAs };

// Icon indices of the view's image list (the selected form is the next index).
inline constexpr int kIconMux = 0;
inline constexpr int kIconTs = 2;
inline constexpr int kIconDemux = 4;
inline constexpr int kIconMuxSTmcc = 6;
inline constexpr int kIconSTmcc = 8;
int ConfigurationIcon(int32_t mode);

class CPlexorViewController {
public:
    struct Item {
        std::string text;
        int icon = 0;
        int lane = -1;  // the TS's lane; -1 for the configuration
    };
    static constexpr int kRootSelected = -1;
    static constexpr int kNothingSelected = -2;

    CPlexorViewController(CPlexorUiDoc& doc, IPlexorUi& ui, IPlexorDialogs& dialogs, CPlexorSettings& settings);

    CPlexorUiDoc& Document() { return m_doc; }

    // The first display: a document without a configuration gets one with default values.
    void OnFirstShow();
    Item Root() const;
    std::vector<Item> Children() const;
    // The selection: kRootSelected, a TS's lane, or kNothingSelected. Redrawing selects the root.
    void Select(int selection) { m_selection = selection; }
    int Selection() const { return m_selection; }

    bool Enabled(Command c) const;
    void Add();
    void Delete();
    void First();
    void Previous();
    void Next();
    void Last();
    void Execute();
    // A double click: the editor of the item (kRootSelected for the configuration, or a TS's lane).
    void Edit(int item);
    // A file dropped on the view that is no configuration file: added as a TS.
    void DropFile(const std::string& path);

    // The run's messages (kRunMessage), on the window's thread.
    void OnRunMessage(int wParam, long lParam);
    // The progress window's Cancel.
    void CancelRun() { m_doc.Cancel(); }

    // Called whenever the tree must be drawn again.
    std::function<void()> m_onChanged;

private:
    CTmccList& List() { return m_doc.Info().m_tmccList; }
    const CTmccList& List() const { return m_doc.Info().m_tmccList; }
    CTmccElement* Current();
    const CTmccElement* Current() const;
    bool OnLast() const;
    bool Editable();  // refuses (with the message) while a run goes on
    void AddTmcc();
    void AddTs(const std::string& path);
    void Changed(bool modified);

    CPlexorUiDoc& m_doc;
    IPlexorUi& m_ui;
    IPlexorDialogs& m_dialogs;
    CPlexorSettings& m_settings;
    int m_selection = kRootSelected;
    std::unique_ptr<CProgressModel> m_progress;
    std::chrono::steady_clock::time_point m_runStart;
};

}  // namespace plexor::ui
