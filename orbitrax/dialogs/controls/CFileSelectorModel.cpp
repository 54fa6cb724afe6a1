/*
 * Lists one folder at a time, or the drives, as sortable entries, and works out where choosing an
 * entry leads. ShowFolder and ShowDrives rebuild m_items and finish with Sort, except that an
 * unreadable folder returns early. Activate turns an entry back into a path with Join or Parent
 * and feeds it to ShowFolder again. m_path keeps the instrument's spelling; the host path exists
 * just while a folder is read. An empty m_path stands for the drive list.
 */
#include "orbitrax/dialogs/controls/CFileSelectorModel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <limits>

#include "orbitrax/app/SizeText.h"
#include "platform/DriveMap.h"

namespace {

// The cast matters: isalpha is undefined for a negative char, which a UTF-8 byte can be.
bool IsWindowsStyle(const std::string& path) { return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'; }

char SeparatorOf(const std::string& path) { return IsWindowsStyle(path) ? '\\' : '/'; }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// "E:\" with "a.ts" gives "E:\a.ts", and "E:\streams" with "a.ts" gives "E:\streams\a.ts". An
// empty path adds no separator, so a drive's name stays as it is.
std::string CFileSelectorModel::Join(const std::string& path, const std::string& name) {
    if (path.empty()) return name;
    const char sep = SeparatorOf(path);
    if (path.back() == sep) return path + name;
    return path + sep + name;
}

// "E:\streams\day" gives "E:\streams", and "/home" gives "/" rather than an empty string, since
// its one separator is the root itself.
std::string CFileSelectorModel::Parent(const std::string& path) {
    const size_t cut = path.find_last_of(SeparatorOf(path));
    if (cut == std::string::npos) return {};  // a bare "C:": the drive list
    if (!IsWindowsStyle(path) && cut == 0) return path.size() > 1 ? "/" : std::string();
    return path.substr(0, cut);
}

int CFileSelectorModel::ShowFolder(const std::string& path) {
    if (path.empty()) {
        ShowDrives();
        return 0;
    }
    // Set before the folder is opened, so that after a failure "Up One Level" still leads to the
    // parent of the folder that was asked for.
    m_path = path;
    m_items.clear();
    CItemInfo up;
    up.kind = CItemInfo::Kind::UpOneLevel;
    // The date order puts the newest first, so the latest possible time keeps this entry at the
    // top; in the other orders its empty name does that.
    up.lastWrite = std::numeric_limits<std::time_t>::max();
    m_items.push_back(up);

    // "C:" is read as its root.
    std::string host = platform::Drives().ToHost(IsWindowsStyle(path) && path.size() == 2 ? path + "\\" : path);
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return errno;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;  // hidden, and the dot folders
        struct stat st {};
        // stat follows links, so a link to a folder is listed as a folder. An entry that cannot be
        // examined, such as a dangling link, is left out without failing the listing.
        if (::stat((host + "/" + name).c_str(), &st) != 0) continue;
        CItemInfo item;
        item.kind = S_ISDIR(st.st_mode) ? CItemInfo::Kind::Folder : CItemInfo::Kind::File;
        item.name = name;
        item.size = item.IsFolder() ? 0 : uint64_t(st.st_size);
        item.lastWrite = st.st_mtime;
        m_items.push_back(std::move(item));
    }
    ::closedir(dir);
    // readdir promises no order of its own.
    Sort();
    return 0;
}

void CFileSelectorModel::ShowDrives() {
    m_path.clear();
    m_items.clear();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        struct stat st {};
        const std::string folder = platform::Drives().DriveFolder(letter);
        // A letter is listed when its mapped host folder exists; the others are passed over.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        CItemInfo drive;
        drive.kind = CItemInfo::Kind::Drive;
        drive.name = std::string(1, letter) + ":\\";
        // A host folder has no volume label: every drive is a local disk.
        drive.label = std::string("Local Disk (") + letter + ":)";
        m_items.push_back(std::move(drive));
    }
    Sort();
}

void CFileSelectorModel::ClickColumn(int column) {
    if (column < kByName || column > kByDate) return;
    // With order 1, a click on column 1 gives -1 and the next gives 1 again; a click on column 3
    // then gives 3, never a reversed order at once.
    m_order = (m_order == column) ? -column : column;
    Sort();
}

void CFileSelectorModel::Sort() {
    const int key = m_order < 0 ? -m_order : m_order;
    const auto byName = [](const CItemInfo& a, const CItemInfo& b) { return Upper(a.name) < Upper(b.name); };
    // Folders come before files, then the key decides and ties fall back to the name without
    // regard to case. A code that is neither size nor date sorts by name.
    const auto less = [&](const CItemInfo& a, const CItemInfo& b) {
        if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
        if (key == kBySize && !a.IsFolder() && a.size != b.size) return a.size < b.size;
        if (key == kByDate && a.lastWrite != b.lastWrite) return a.lastWrite > b.lastWrite;
        return byName(a, b);
    };
    if (m_order < 0) {
        // Swapping the operands keeps a strict ordering, where negating the result would call
        // equal entries less than each other. It reverses the whole list, so folders go below the
        // files and "Up One Level" comes last.
        std::stable_sort(m_items.begin(), m_items.end(), [&](const CItemInfo& a, const CItemInfo& b) { return less(b, a); });
    } else {
        std::stable_sort(m_items.begin(), m_items.end(), less);
    }
}

CFileSelectorModel::Activation CFileSelectorModel::Activate(size_t index, int* error) {
    if (index >= m_items.size()) return Activation::Nothing;
    // A copy, because ShowFolder clears m_items and a reference would dangle while its name is
    // still in use.
    const CItemInfo item = m_items[index];
    int rc = 0;
    switch (item.kind) {
        case CItemInfo::Kind::UpOneLevel:
            rc = ShowFolder(Parent(m_path));
            break;
        case CItemInfo::Kind::Drive:
            rc = ShowFolder(item.name);
            break;
        case CItemInfo::Kind::Folder:
            rc = ShowFolder(Join(m_path, item.name));
            break;
        case CItemInfo::Kind::File:
            // The listing and *error stay untouched here; *error is written just when another
            // folder was listed.
            m_chosen = Join(m_path, item.name);
            return Activation::Chosen;
    }
    if (error) *error = rc;
    return Activation::Listed;
}

std::string CFileSelectorModel::SizeColumn(const CItemInfo& item) {
    return item.kind == CItemInfo::Kind::File ? GroupedNumber(item.size) : std::string();
}

std::string CFileSelectorModel::DateColumn(const CItemInfo& item) {
    if (item.kind == CItemInfo::Kind::UpOneLevel || item.kind == CItemInfo::Kind::Drive) return {};
    std::tm local {};
    localtime_r(&item.lastWrite, &local);
    char text[64];
    // "%x" is the date in the form of the current C locale.
    std::strftime(text, sizeof text, "%x %H:%M", &local);
    return text;
}
