#pragma once
// The file dialogs of the window face: "&Open..." is the instrument's own selector, the preset and
// record-file dialogs are the toolkit's. The dialogs of the settings are added by deriving from this
// class, so that one object answers every dialog of the frame.

#include "orbitrax/app/UserDialogs.h"

class QWidget;
struct CPrivateSetting;

class CQtFileDialogs : public UserDialogs {
public:
    // The selector's sort order and column widths live in the layout (kept in the registry).
    CQtFileDialogs(QWidget* parent, CPrivateSetting* layout) : m_parent(parent), m_layout(layout) {}
    void SetLayout(CPrivateSetting* layout) { m_layout = layout; }

    DialogResult SelectDataFile(FileChoice& choice) override;
    DialogResult OpenPresetFile(FileChoice& choice) override;
    DialogResult SavePresetFile(FileChoice& choice) override;
    DialogResult SaveRecordFile(FileChoice& choice) override;

protected:
    QWidget* Parent() const { return m_parent; }

private:
    QWidget* m_parent;
    CPrivateSetting* m_layout;
};
