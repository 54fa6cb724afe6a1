#pragma once
// "Edit TS Information" over CTsEditModel: the dialog shows the model's fields and hands every edit
// back to it; OK runs the model's checks.

#include <QDialog>
#include <functional>

#include "plexor/core/CTsFileProbe.h"
#include "plexor/ui/CTsEditModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace plexor::ui::qt {

class CQtEditTsDialog : public QDialog {
    Q_OBJECT
public:
    // `chooseFile` runs the TS file dialog and the probe for the "..." button; false when cancelled.
    using ChooseFile = std::function<bool(std::string& path, TsFileFacts& facts)>;
    CQtEditTsDialog(CTsEditModel& model, IPlexorUi& ui, ChooseFile chooseFile, QWidget* parent = nullptr);

    void accept() override;

    // The controls, for tests and screenshots.
    QComboBox* HqMode() const { return m_hqMode; }
    QSpinBox* HqSlots() const { return m_hqSlots; }
    QComboBox* LqMode() const { return m_lqMode; }
    QSpinBox* LqSlots() const { return m_lqSlots; }
    QLineEdit* Rate() const { return m_rate; }
    QLineEdit* TsId() const { return m_tsId; }
    QLabel* Effective() const { return m_effective; }

private:
    void Refresh();
    void TakeWidgets();  // the fields the model takes as they are (TS ID, delay)

    CTsEditModel& m_model;
    IPlexorUi& m_ui;
    ChooseFile m_chooseFile;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QLineEdit* m_num;
    QLineEdit* m_den;
    QLineEdit* m_rate;
    QLineEdit* m_contract;
    QLabel* m_effective;
    QComboBox* m_hqMode;
    QSpinBox* m_hqSlots;
    QComboBox* m_lqMode;
    QSpinBox* m_lqSlots;
    QLineEdit* m_tsId;
    QSpinBox* m_delay;
    bool m_refreshing = false;
};

}  // namespace plexor::ui::qt
