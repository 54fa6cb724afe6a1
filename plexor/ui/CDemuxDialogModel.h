#pragma once
// The DEMUX dialog: an output folder and eight rows, one per TS of the configuration under the cursor
// (in lane order), each with a check box and an output path. Changing the folder moves every row's
// file into it; OK needs a path on every checked row and at least one checked, and asks before
// replacing a file the user did not choose with the row's "...." button.

#include <array>
#include <string>

#include "plexor/core/CBsFileInfo.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor::ui {

class CDemuxDialogModel {
public:
    struct Row {
        bool enabled = false;
        bool checked = false;
        std::string path;
        bool chosen = false;  // picked with the row's save dialog
    };

    explicit CDemuxDialogModel(const CBsFileInfo& doc);

    const std::string& Folder() const { return m_folder; }
    const Row& At(int row) const { return m_rows[size_t(row)]; }
    int Count() const { return m_count; }

    void SetFolder(std::string folder);
    void SetChecked(int row, bool checked);
    void SetPath(int row, const std::string& path);     // typed
    void ChoosePath(int row, const std::string& path);  // from the row's save dialog

    // The checks of OK; false with the message shown (or the replace question answered Cancel).
    bool Accept(IPlexorUi& ui) const;
    // Save flags and paths into the TS of the configuration under the cursor.
    void Apply(CBsFileInfo& doc) const;

private:
    std::string DefaultPath(int row) const;

    std::string m_folder;
    std::array<Row, kLanes> m_rows;
    int m_count = 0;
};

}  // namespace plexor::ui
