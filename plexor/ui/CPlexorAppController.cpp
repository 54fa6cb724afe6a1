/*
 * Turns the user's choices into settings changes and documents. Welcome only describes the next
 * step; the documents themselves come from NewDocument, OpenDocument and OpenStream. A path joins
 * the recent list only after its document has opened, and a failed open returns null.
 */
#include "plexor/ui/CPlexorAppController.h"

#include <fstream>
#include <vector>

#include "plexor/core/CfgFile.h"
#include "plexor/core/PlexorResult.h"
#include "plexor/ui/CDeMuxDoc.h"

namespace plexor::ui {

namespace {

bool EndsWithCfg(const std::string& path) {
    // Without this, size() - 4 would wrap around for shorter paths.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".cfg";
}

}  // namespace

WelcomeAction CPlexorAppController::Welcome(const CWelcomeModel& model) {
    // A ticked box turns the window off; an unticked one leaves the setting as it was.
    if (model.m_dontShowAgain) m_settings.m_showWelcome = false;
    // kind starts as NewDocument, so the first three cases need to set only the mode.
    WelcomeAction a;
    switch (model.Choice()) {
        case WelcomeChoice::Mux: a.mode = kModeMux; break;
        case WelcomeChoice::MuxFromSTmcc: a.mode = kModeMuxSTmcc; break;
        case WelcomeChoice::MakeSTmcc: a.mode = kModeSTmcc; break;
        case WelcomeChoice::Demux: a.kind = WelcomeAction::OpenStream; break;
        case WelcomeChoice::OpenConfiguration: a.kind = WelcomeAction::OpenConfiguration; break;
        case WelcomeChoice::OpenLast:
            a.kind = WelcomeAction::OpenPath;
            a.path = m_settings.Recent().empty() ? std::string() : m_settings.Recent().front();
            break;
    }
    return a;
}

void CPlexorAppController::ApplyOptions(const COptionsModel& model) {
    m_settings.m_defaultTsId = model.m_dummyTsId;
    m_settings.m_showWelcome = model.m_showWelcome;
}

std::unique_ptr<CPlexorUiDoc> CPlexorAppController::NewDocument(int32_t mode) {
    auto doc = std::make_unique<CPlexorUiDoc>(mode);
    doc->SetUntitledName("Plexor" + std::to_string(++m_untitled));
    return doc;
}

bool CPlexorAppController::IsConfigurationFile(const std::string& path) {
    if (EndsWithCfg(path)) return true;
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> head(16);
    f.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    // Cut to the bytes really read, so that padding zeros aren't examined: a 5-byte file leaves 5,
    // and one that can't be opened leaves none.
    head.resize(size_t(f.gcount()));
    return LooksLikeCfg(head);
}

std::unique_ptr<CPlexorUiDoc> CPlexorAppController::OpenDocument(const std::string& path) {
    if (!IsConfigurationFile(path)) return OpenStream(path);
    auto doc = std::make_unique<CPlexorUiDoc>(kModeMux);
    if (doc->Open(path, m_ui) != kOk) return nullptr;
    m_settings.AddRecent(path);
    return doc;
}

std::unique_ptr<CPlexorUiDoc> CPlexorAppController::OpenStream(const std::string& path) {
    auto doc = std::make_unique<CDeMuxDoc>();
    if (doc->Open(path, m_ui) != kOk) return nullptr;
    m_settings.AddRecent(path);
    return doc;
}

}  // namespace plexor::ui
