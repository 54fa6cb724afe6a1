#pragma once
// The instrument's own file selector, free of any toolkit: the entries of a folder (or the drive list),
// "Up One Level", the sort order with its reversal, and what choosing an entry does. Paths are the
// instrument's: Windows-style "E:\streams" on the drive map, or native absolute paths; the folders are
// read through the drive map. A Qt view shows the entries and hands its clicks to this model.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One entry of the list. "Up One Level" and the drives are folder entries.
struct CItemInfo {
    enum class Kind { File, Folder, UpOneLevel, Drive };

    Kind kind = Kind::File;
    std::string name;  // a drive's is its root, "C:\"
    uint64_t size = 0;
    std::time_t lastWrite = 0;
    std::string label;  // a drive's text, "Local Disk (C:)"

    bool IsFolder() const { return kind != Kind::File; }
};

class CFileSelectorModel {
public:
    // The sort order codes; negative for the reversed order.
    enum Order { kByName = 1, kBySize = 2, kByDate = 3 };

    explicit CFileSelectorModel(int order = kByName) : m_order(order == 0 ? kByName : order) {}

    // Lists a folder ("" lists the drives). 0, or the errno of a folder that cannot be read: the list
    // then holds only "Up One Level", and the caller shows the system's text in a box captioned "Error".
    int ShowFolder(const std::string& path);
    void ShowDrives();

    const std::string& Path() const { return m_path; }
    const std::vector<CItemInfo>& Items() const { return m_items; }
    int SortOrder() const { return m_order; }

    // A click on a column's header (1 name, 2 size, 3 date): sorts by it; the current column again reverses.
    void ClickColumn(int column);

    // OK, a double click or Space on an entry: a folder, a drive or "Up One Level" lists another folder
    // (Listed, with ShowFolder's result in error); a file is chosen (Chosen, its path in ChosenPath()).
    enum class Activation { Nothing, Listed, Chosen };
    Activation Activate(size_t index, int* error = nullptr);
    const std::string& ChosenPath() const { return m_chosen; }

    // The texts of the Size and Date columns ("" for folders, drives and "Up One Level").
    static std::string SizeColumn(const CItemInfo& item);
    static std::string DateColumn(const CItemInfo& item);
    // path + separator + name, without doubling a trailing separator.
    static std::string Join(const std::string& path, const std::string& name);
    // The path "Up One Level" leads to: up to the last separator; "" (the drive list) for a bare "C:" or "/".
    static std::string Parent(const std::string& path);

private:
    void Sort();

    std::string m_path;
    std::vector<CItemInfo> m_items;
    int m_order;
    std::string m_chosen;
};
