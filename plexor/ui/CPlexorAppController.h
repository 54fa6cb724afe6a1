#pragma once
// What Plexor's main frame does, without the window: the settings read at start and written at exit,
// the welcome window's outcome, new documents of a mode, opening a file as the document its kind calls
// for (a configuration file, or a multiplexed stream to take apart), the recent-file list, and the
// Options dialog.

#include <cstdint>
#include <memory>
#include <string>

#include "plexor/ui/COptionsModel.h"
#include "plexor/ui/CPlexorSettings.h"
#include "plexor/ui/CPlexorUiDoc.h"
#include "plexor/ui/CWelcomeModel.h"

namespace plexor::ui {

// What the user asked for in the welcome window.
struct WelcomeAction {
    enum Kind { NewDocument, OpenStream, OpenConfiguration, OpenPath } kind = NewDocument;
    int32_t mode = kModeMux;  // NewDocument
    std::string path;         // OpenPath
};

class CPlexorAppController {
public:
    CPlexorAppController(CPlexorSettings& settings, IPlexorUi& ui) : m_settings(settings), m_ui(ui) {}

    CPlexorSettings& Settings() { return m_settings; }
    void Start() { m_settings.Load(); }
    // Writes the settings back; 0 or -errno.
    int Exit() { return m_settings.Save(); }

    bool ShowWelcomeAtStart() const { return m_settings.m_showWelcome; }
    CWelcomeModel WelcomeModel() const { return CWelcomeModel(!m_settings.Recent().empty()); }
    WelcomeAction Welcome(const CWelcomeModel& model);

    COptionsModel OptionsModel() const { return COptionsModel(m_settings.m_defaultTsId, m_settings.m_showWelcome); }
    void ApplyOptions(const COptionsModel& model);

    // A configuration document of mode 1, 3 or 4, titled "Plexor1", "Plexor2", ...
    std::unique_ptr<CPlexorUiDoc> NewDocument(int32_t mode);
    // Files ending in ".cfg" (or that begin as one) open as configurations, others as multiplexed
    // streams; nullptr with the message shown. The file joins the recent list.
    std::unique_ptr<CPlexorUiDoc> OpenDocument(const std::string& path);
    std::unique_ptr<CPlexorUiDoc> OpenStream(const std::string& path);
    // Whether a file dropped on a view opens as a document rather than joining its configuration.
    static bool IsConfigurationFile(const std::string& path);
    void Saved(const std::string& path) { m_settings.AddRecent(path); }

private:
    CPlexorSettings& m_settings;
    IPlexorUi& m_ui;
    int m_untitled = 0;
};

}  // namespace plexor::ui
