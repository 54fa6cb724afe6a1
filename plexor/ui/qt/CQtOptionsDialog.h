/*
 * Declares a small form that holds its model by reference: the model must outlive the dialog, and
 * only accept() writes to it.
 */
#pragma once
// The "OPTION" dialog over COptionsModel.

#include <QDialog>

#include "plexor/ui/COptionsModel.h"

class QCheckBox;
class QLineEdit;

namespace plexor::ui::qt {

class CQtOptionsDialog : public QDialog {
    Q_OBJECT
public:
    CQtOptionsDialog(COptionsModel& model, QWidget* parent = nullptr);
    void accept() override;

private:
    COptionsModel& m_model;
    QLineEdit* m_tsId;
    QCheckBox* m_welcome;
};

}  // namespace plexor::ui::qt
