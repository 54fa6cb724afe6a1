/*
 * Builds two dialogs of radio buttons from small tables that pair each label with its value, and
 * uses the button-group id to carry that value back. The welcome dialog takes its starting state
 * from the model and writes to it only on Ok, so Cancel leaves the model as it was. AskPlexorMode
 * touches no model and hands its answer back as the return value.
 */
#include "plexor/ui/qt/CQtWelcomeDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "plexor/core/PlexorTypes.h"

namespace plexor::ui::qt {

CQtWelcomeDialog::CQtWelcomeDialog(CWelcomeModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setWindowTitle("Welcome to Plexor Application");
    auto* layout = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    const struct {
        const char* text;
        WelcomeChoice choice;
    } rows[] = {
        {"Plexor to M-TMCC TS", WelcomeChoice::Mux},
        {"Plexor to M-TMCC TS from S-TMCC TS", WelcomeChoice::MuxFromSTmcc},
        {"Make S-TMCC TS", WelcomeChoice::MakeSTmcc},
        {"DeMux M-TMCC TS", WelcomeChoice::Demux},
        {"Open an existing Configeration File", WelcomeChoice::OpenConfiguration},
        {"Open your last edited File", WelcomeChoice::OpenLast},
    };
    for (const auto& row : rows) {
        auto* b = new QRadioButton(row.text);
        // The id is the enum's own value, which lets accept() cast checkedId() straight back.
        // QButtonGroup reads -1 as "assign an id", so no choice may have that value.
        m_group->addButton(b, int(row.choice));
        layout->addWidget(b);
        if (row.choice == WelcomeChoice::OpenLast) b->setEnabled(model.LastEnabled());
        if (row.choice == model.Choice()) b->setChecked(true);
    }
    m_dontShow = new QCheckBox("Don't display this window again");
    layout->addWidget(m_dontShow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // accept() is virtual, so this connection reaches the override below and the model is filled.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CQtWelcomeDialog::accept() {
    m_model.Choose(WelcomeChoice(m_group->checkedId()));
    m_model.m_dontShowAgain = m_dontShow->isChecked();
    // The base call closes the dialog with the Accepted result; the model is written first, so it
    // is ready when the caller resumes.
    QDialog::accept();
}

int AskPlexorMode(QWidget* parent) {
    QDialog d(parent);
    d.setWindowTitle("Select Plexor Mode");
    auto* layout = new QVBoxLayout(&d);
    // Declared after d, so it is destroyed first and leaves d's child list; otherwise d would
    // delete an object that lives on the stack.
    QButtonGroup group(&d);
    const struct {
        const char* text;
        int mode;
    } rows[] = {{"&Plexor to M-TMCC TS", kModeMux},
                {"Plexor to M-TMCC TS from &S-TMCC TS", kModeMuxSTmcc},
                {"&Make S-TMCC TS", kModeSTmcc}};
    for (const auto& row : rows) {
        auto* b = new QRadioButton(row.text);
        group.addButton(b, row.mode);
        layout->addWidget(b);
    }
    // One button is checked from the start, so checkedId() cannot be -1 on Ok.
    group.button(kModeMux)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return d.exec() == QDialog::Accepted ? group.checkedId() : 0;
}

}  // namespace plexor::ui::qt
