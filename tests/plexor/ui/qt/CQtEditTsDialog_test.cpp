/*
 * Checks that the TS editor dialog passes input to its model, shows the values the model
 * corrected, and stays open when the model refuses them.
 */
#include "plexor/ui/qt/CQtEditTsDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "plexor/ui/PlexorUiTexts.h"
#include "tests/plexor/core/PlexorTestSupport.h"
#include "tests/plexor/ui/qt/QtTestApp.h"

namespace plexor::ui::qt {
namespace {

using namespace plexor::test;

TEST(QtPlexor, TheTsEditorShowsItsModelAndRefusesWhatItRefuses) {
    test::App();
    ScriptedUi ui;
    CTsEditModel::Setup setup;
    setup.slotLimit = 20;
    CTsEditModel model(CTsElement{}, setup);
    TsFileFacts facts;
    facts.rate = RateFraction{629, 1800};
    facts.tsId = 0xABCD;
    model.TakeFile("/in/a.trp", facts);
    CQtEditTsDialog d(model, ui, {});
    EXPECT_EQ(d.HqSlots()->value(), 20);
    EXPECT_EQ(d.TsId()->text().toStdString(), "ABCD");
    EXPECT_EQ(d.Rate()->text().toStdString(), "9.435000");
    // Changing a widget from code does not raise the signals of user input, so the test emits them
    // itself.
    Q_EMIT d.HqMode()->activated(CTsEditModel::IndexOf(kQpsk34));
    EXPECT_EQ(d.HqSlots()->value(), 20);
    EXPECT_EQ(d.HqSlots()->singleStep(), 4);
    d.HqSlots()->setValue(7);
    Q_EMIT d.HqSlots()->editingFinished();
    EXPECT_EQ(d.HqSlots()->value(), 4);  // rounded down to the group
    // 4 slots of QPSK(3/4) carry as much as 3 of TC8PSK, and 3 * 1.179375 = 3.538125.
    EXPECT_EQ(d.Effective()->text().toStdString(), "Effective Slots : 3  ( 3.538125 Mbps )");
    d.accept();  // 9.435 Mbps over 3 slots
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kRateOverEffective});
    // 12 slots count as 9 effective ones, about 10.61 Mbps, which is enough for the 9.435 Mbps of
    // the file.
    d.HqSlots()->setValue(12);
    Q_EMIT d.HqSlots()->editingFinished();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(model.HqSlots(), 12u);
}

}  // namespace
}  // namespace plexor::ui::qt
