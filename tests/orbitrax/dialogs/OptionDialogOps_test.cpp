// The dialogs' views of the option cards over the instrument's blocks, with the cards on the simulated
// bus: the 1394 node dialog lists the bus and connects through the block, the calibration dialog stores
// a channel's values in the modulator and finds them again in its EEPROM.
#include "orbitrax/dialogs/OptionDialogOps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orbitrax/app/CCardHardware.h"
#include "orbitrax/app/ScriptedUserInterface.h"
#include "orbitrax/dialogs/C1394ConnectDialog.h"
#include "orbitrax/dialogs/CCalibrationDialog.h"
#include "orbitrax/options/LinkCard.h"
#include "tests/orbitrax/options/ModulatorSimFixture.h"

namespace orbitrax::dialogs {
namespace {

// Card hardware and an instrument joined as the tests need them: ports and card are opened first,
// then the instrument is told which board the card reports, and the option port is started last.
// The hardware is declared first, so it is destroyed last, after the instrument that was attached
// to it.
struct Fitted {
    explicit Fitted(OptionBoard board, std::string folder = {}) : hardware(Config(board, std::move(folder))) {
        std::string error;
        // ASSERT macros cannot be used in a constructor, so a failed step is only recorded and
        // construction goes on.
        EXPECT_EQ(hardware.OpenPorts(error), 0) << error;
        EXPECT_EQ(hardware.OpenCard(), 0);
        inst.SetOptionBoard(hardware.OptionBoard());
        inst.SetUserInterface(&ui);
        EXPECT_EQ(hardware.StartOptionPort(inst), 0);
    }
    static CCardHardwareConfig Config(OptionBoard board, std::string folder) {
        CCardHardwareConfig c;
        c.optionBoard = board;
        c.modulatorFolder = std::move(folder);
        return c;
    }
    CCardHardware hardware;
    CInstrument inst;
    ScriptedUserInterface ui;
};

TEST(OptionDialogOps, TheNodeDialogListsTheBusAndConnectsThroughTheBlock) {
    Fitted f(OptionBoard::Ieee1394);
    OptionDialogOps ops(f.inst);
    CDialogCommands::Context context;
    ops.Fill(context, f.inst.OptionBoard());
    // Fill sets the pointer that belongs to the fitted board and leaves the other null. It points
    // into ops, which must outlive the context.
    ASSERT_EQ(context.link1394, &ops.link);
    EXPECT_EQ(context.calibration, nullptr);

    C1394ConnectDialog d(f.inst.Ieee1394(), ops.link, Ieee1394Mode::PointToPoint, false);
    ASSERT_EQ(d.Nodes().size(), 3u);
    EXPECT_EQ(NodeText(d.Nodes()[0]), "Kurobe DHR-1000 D-VHS");
    EXPECT_EQ(NodeText(d.Nodes()[1]), "Minial Cfg Vendor Minial Cfg Model");
    d.Select(0);
    d.PressConnect(f.ui);
    ASSERT_TRUE(d.Accept(f.ui));
    EXPECT_TRUE(f.inst.Ieee1394().Connected());
    EXPECT_EQ(f.inst.Ieee1394().Card()->ConnectionState(), LinkCard::Connection::Talking);
    // Accept leaves the connection standing, so it takes this separate call to bring the card back
    // to None.
    EXPECT_EQ(ops.link.Disconnect(), 0);
    EXPECT_EQ(f.inst.Ieee1394().Card()->ConnectionState(), LinkCard::Connection::None);
}

TEST(OptionDialogOps, TheCalibrationDialogStoresAChannelInTheModulatorAndItsEeprom) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dlgops-kvr-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Both files are written before Fitted is built, because the hardware is given this folder in
    // its constructor.
    for (const char* name : {"U600.bit", "U700.bit"}) {
        const std::vector<uint8_t> bytes = modtest::BitFile();
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    {
        // The inner scope ends the hardware's life before the folder under it is removed.
        Fitted f(OptionBoard::IsdbtModulator, folder.string());
        OptionDialogOps ops(f.inst);
        CDialogCommands::Context context;
        ops.Fill(context, f.inst.OptionBoard());
        ASSERT_EQ(context.calibration, &ops.calibration);
        // A card from the factory holds no table yet: store the defaults once.
        ASSERT_EQ(ops.calibration.EnterCalibration(), 0);
        ASSERT_EQ(ops.calibration.SaveToNvram(), 0);

        CCalibrationDialog d(ops.calibration, f.ui);
        d.Open();
        ASSERT_TRUE(d.ValuesShown());
        EXPECT_TRUE(f.inst.Modulator().InCalibration());
        d.Change(CCalibrationDialog::kIFine, 77);
        d.Change(CCalibrationDialog::kQCoarse, 16);  // refused: the card keeps 15
        EXPECT_EQ(f.ui.Messages().back(), CalibrationErrorText(-23995));
        EXPECT_EQ(d.Values().qCoarse, 15);
        ASSERT_EQ(ops.calibration.SaveToNvram(), 0);
        // Loading after saving replaces the working values, so the 77 found below has made the
        // round trip through the NVRAM and is not just the dialog's last edit.
        ASSERT_EQ(ops.calibration.LoadFromNvram(), 0);
        DacValues back;
        // The test chose no channel in the dialog, and the change to 77 is found under channel 13.
        ASSERT_EQ(ops.calibration.Values(13, back), 0);
        EXPECT_EQ(back.iFine, 77);
        EXPECT_EQ(ops.calibration.ExitCalibration(), 0);
        EXPECT_FALSE(f.inst.Modulator().InCalibration());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orbitrax::dialogs
