// The menus as data: both mode menus item for item, each option board's popup in both modes with the
// board's changes, and the window's accelerators.

#include "orbitrax/app/MenuModel.h"

#include <gtest/gtest.h>

#include "orbitrax/engine/WindowMessages.h"

namespace {

using orbitrax::OptionBoard;

// One line per item, two spaces deeper per level: "text [id]", "---" for a separator.
void Render(const std::vector<MenuItem>& items, int depth, std::string& out) {
    // Walks the tree depth first, so the text shows order and nesting as well as wording. A popup
    // "&File" at depth 0 gives an unindented line, and its items follow at depth 1 with two spaces
    // in front.
    for (const auto& m : items) {
        out += std::string(depth * 2, ' ');
        if (m.kind == MenuItem::Kind::Separator) {
            out += "---\n";
        } else if (m.kind == MenuItem::Kind::Popup) {
            // A popup prints no id, since choosing it only opens its items. An id set on a popup
            // by mistake would therefore not show in the rendered text.
            out += m.text + "\n";
            Render(m.items, depth + 1, out);
        } else {
            out += m.text + " [" + std::to_string(m.id) + "]\n";
        }
    }
}
// Starts the recursion at depth 0 with an empty string. A single popup can be rendered by passing
// it as a one-element list, and its heading then stands at the left edge.
std::string Render(const std::vector<MenuItem>& items) {
    std::string out;
    Render(items, 0, out);
    return out;
}

TEST(MenuModel, PlayModeMenuHoldsEveryItemWithItsTextAndCommand) {
    // With no board the bar has just the File, View and Play popups. Comparing one string for the
    // whole tree means that a moved separator, a changed mnemonic or a swapped id fails the test,
    // not only a missing item.
    EXPECT_EQ(Render(MainMenu(SystemMode::Play, OptionBoard::None)),
              "&File\n"
              "  &Open... [32829]\n"
              "  ---\n"
              "  &Load Preset...\tCtrl+O [57601]\n"
              "  &Save Preset... [32863]\n"
              "  ---\n"
              "  Recent File [57616]\n"
              "  ---\n"
              "  &Minimize [32811]\n"
              "  Shut&down [32851]\n"
              "  E&xit [32861]\n"
              "&View\n"
              "  &Toolbar [59392]\n"
              "  ---\n"
              "  &Communication... [32874]\n"
              "  &Status... [32827]\n"
              "  ---\n"
              "  &Record [32775]\n"
              "&Play\n"
              "  Packet &Size\n"
              "    &188 [32776]\n"
              "    20&4 [32777]\n"
              "    20&8 [32778]\n"
              "    &Non TS [32854]\n"
              "  &Clock... [32779]\n"
              "  &Update\n"
              "    O&n [32786]\n"
              "    O&ff [32787]\n"
              "  S&ync\n"
              "    &TS Packet [32788]\n"
              "    &SF [32789]\n"
              "    &Non TS... [32853]\n"
              "  &PCR Initial Value... [32782]\n"
              "  ---\n"
              "  S&ource\n"
              "    &RAM [32790]\n"
              "    &Disk [32791]\n"
              "  &Loop\n"
              "    O&n [32869]\n"
              "    O&ff [32870]\n"
              "  Sta&rt/Stop... [32856]\n"
              "  &Auto Play\n"
              "    O&n [32793]\n"
              "    O&ff [32794]\n"
              "  &Timer Play... [32855]\n"
              "  ---\n"
              "  &Other... [32810]\n");
}

TEST(MenuModel, RecordModeMenuHoldsEveryItemWithItsTextAndCommand) {
    // Commands shared with Play mode keep their ids here, even where the text differs: 32855 is
    // "Timer Play..." there and "Timer Record..." in this menu. The rendered text is kept so that
    // the file-list menu can be compared with it at the end.
    const std::string record = Render(MainMenu(SystemMode::Record, OptionBoard::None));
    EXPECT_EQ(record,
              "&File\n"
              "  &Save... [32828]\n"
              "  &Over Write [32849]\n"
              "  &New File [32850]\n"
              "  ---\n"
              "  &Load Preset...\tCtrl+O [57601]\n"
              "  &Save Preset... [32863]\n"
              "  ---\n"
              "  &Minimize [32811]\n"
              "  Shut&down [32851]\n"
              "  E&xit [32861]\n"
              "&View\n"
              "  &Toolbar [59392]\n"
              "  ---\n"
              "  &Communication... [32874]\n"
              "  &Status... [32827]\n"
              "  ---\n"
              "  &Play [32825]\n"
              "&Record\n"
              "  &Source\n"
              "    &SPI [32814]\n"
              "    Option I/F [32826]\n"
              "  &Memory\n"
              "    &RAM [32820]\n"
              "    &Disk [32821]\n"
              "  &Target... [32819]\n"
              "  Ti&mer Record... [32855]\n"
              "  ---\n"
              "  &Other... [32810]\n");
    // The file-list run shows Record mode's menu.
    EXPECT_EQ(Render(MainMenu(SystemMode::FileList, OptionBoard::None)), record);
}

TEST(MenuModel, EachBoardPutsItsPopupAtPositionThreeInBothModes) {
    // One board in one mode, with the popup rendered on its own, so the heading in the expected
    // text has no indent.
    struct Case {
        OptionBoard board;
        bool record;
        const char* popup;
    };
    // Each of the seven boards appears once per mode, because the popup depends on both. The ASI
    // board loses its Format submenu in Record mode, while the Univ I/F gains Use Psync, Receive
    // and Termination. Byte and Packet have different ids on the ASI, 1394, ISDB-T and 310M boards
    // although the texts match, so an id taken from another board's popup fails here.
    const Case cases[] = {
        {.board = OptionBoard::Asi, .record = false,
         .popup = "&ASI\n  &Format\n    &Byte [32798]\n    &Packet [32799]\n  &Through Out\n    O&n [32841]\n    O&ff [32842]\n"},
        {.board = OptionBoard::Asi, .record = true, .popup = "&ASI\n  &Through Out\n    O&n [32841]\n    O&ff [32842]\n"},
        {.board = OptionBoard::UnivIf, .record = false,
         .popup = "U&niv I/F\n  &Level\n    &ECL [32800]\n    &TTL [32801]\n    &LVDS [32802]\n"
                  "  &Format\n    &Parallel [32803]\n    &Serial [32804]\n  &Clock\n    &Rise [32836]\n    &Fall [32837]\n"},
        {.board = OptionBoard::UnivIf, .record = true,
         .popup = "U&niv I/F\n  &Level\n    &ECL [32800]\n    &TTL [32801]\n    &LVDS [32802]\n"
                  "  &Format\n    &Parallel [32803]\n    &Serial [32804]\n  &Clock\n    &Rise [32836]\n    &Fall [32837]\n"
                  "  &Use Psync\n    O&n [32843]\n    O&ff [32844]\n"
                  "  &Receive\n    &Single End [32833]\n    &Differential [32834]\n"
                  "  T&ermination\n    O&n [32831]\n    O&ff [32832]\n"},
        {.board = OptionBoard::BncIf, .record = false,
         .popup = "&BNC I/F\n  &Level\n    &ECL [32800]\n    &TTL [32801]\n  &Clock\n    &Rise [32836]\n    &Fall [32837]\n"},
        {.board = OptionBoard::BncIf, .record = true,
         .popup = "&BNC I/F\n  &Level\n    &ECL [32800]\n    &TTL [32801]\n  &Clock\n    &Rise [32836]\n    &Fall [32837]\n"
                  "  &Use Psync\n    O&n [32843]\n    O&ff [32844]\n"},
        {.board = OptionBoard::Dhei, .record = false, .popup = "&DHEI\n  &Through Out\n    O&n [32841]\n    O&ff [32842]\n"},
        {.board = OptionBoard::Dhei, .record = true,
         .popup = "&DHEI\n  &Input Port\n    Expansion &In [32846]\n    Expansion &Out [32847]\n"
                  "  &Through Out\n    O&n [32841]\n    O&ff [32842]\n"},
        {.board = OptionBoard::Ieee1394, .record = false,
         .popup = "ASI/&1394\n  ASI &Format\n    &Byte [32887]\n    &Packet [32888]\n"
                  "  1394 &Mode\n    PtoP &Connect... [32875]\n  Bus &Reset [32895]\n"},
        {.board = OptionBoard::Ieee1394, .record = true,
         .popup = "ASI/&1394\n  &Input Port\n    &ASI [32893]\n    &1394 [32894]\n"
                  "  &Partial TS\n    O&n [32891]\n    O&ff [32892]\n"
                  "  1394 &Mode\n    PtoP &Connect... [32875]\n    &Probe... [32877]\n  Bus &Reset [32895]\n"},
        {.board = OptionBoard::IsdbtModulator, .record = false,
         .popup = "&ISDB-T/ASI\n  ASI &Format\n    &Byte [32909]\n    &Packet [32910]\n"
                  "  &RF Parameter... [32896]\n  &Calibration... [32897]\n"},
        {.board = OptionBoard::IsdbtModulator, .record = true,
         .popup = "&ISDB-T/ASI\n  &RF Parameter... [32896]\n  RF Clock &Source... [32912]\n"},
        // The 16VSB item is deleted on this board.
        {.board = OptionBoard::Smpte310m, .record = false,
         .popup = "ASI/&310M\n  &Port\n    &ASI [32902]\n    310M &8VSB [32903]\n"
                  "  ASI &Format\n    &Byte [32906]\n    &Packet [32907]\n"},
        {.board = OptionBoard::Smpte310m, .record = true, .popup = "ASI/&310M\n  &Port\n    &ASI [32902]\n    310M &8VSB [32903]\n"},
    };
    for (const auto& c : cases) {
        // Names the board and the mode in any failure below, since the rows carry no name of their
        // own.
        SCOPED_TRACE(std::string(orbitrax::OptionBoardName(c.board)) + (c.record ? " record" : " play"));
        const MenuBarModel menu = MainMenu(c.record ? SystemMode::Record : SystemMode::Play, c.board);
        // File, View, the mode's popup and the board's popup make four. This has to be an ASSERT
        // because the lines below index entries 2 and 3; a wrong size ends the whole test, later
        // boards included.
        ASSERT_EQ(menu.size(), 4u);
        EXPECT_EQ(menu[2].text, c.record ? "&Record" : "&Play");
        EXPECT_EQ(Render({menu[3]}), c.popup);
        // The rest of the menu is the mode's own.
        MenuBarModel rest = menu;
        // Works on a copy, taking out the board's popup at index 3 so that the other three can be
        // compared with the menu of a bar without a board.
        rest.erase(rest.begin() + 3);
        // This board in Record mode is the one combination that also alters the mode's own menu:
        // its option source item reads "&ASI" where the plain menu says "Option I/F". A comparison
        // with the menu for no board would fail on that text, so the changed item is looked up by
        // its command instead.
        if (c.board == OptionBoard::IsdbtModulator && c.record) {
            // Stops before the next line dereferences the result of a search that found nothing.
            ASSERT_NE(FindCommand(rest, orbitrax::kCmdSourceOption), nullptr);
            EXPECT_EQ(FindCommand(rest, orbitrax::kCmdSourceOption)->text, "&ASI");
        } else {
            EXPECT_EQ(rest, MainMenu(c.record ? SystemMode::Record : SystemMode::Play, OptionBoard::None));
        }
    }
    // No board gives an empty optional rather than an empty popup, which is why the bar then has
    // three entries and not a blank fourth.
    EXPECT_FALSE(OptionPopup(OptionBoard::None, false).has_value());
}

TEST(MenuModel, AcceleratorsTreePopupsAndToolbars) {
    std::string keys;
    // Joins the keys in table order, each pair followed by a space, so the expected text ends in
    // one too. An added, dropped or reordered accelerator changes the string.
    for (const auto& a : WindowAccelerators()) keys += std::string(a.key) + "=" + std::to_string(a.id) + " ";
    // Ctrl+O must carry 57601, the id of "Load Preset..." in both mode menus, whose text
    // advertises that key. The other five keys send commands that have no item in either mode's
    // menu.
    EXPECT_EQ(keys, "F9=32808 F10=32813 F11=32812 Ctrl+O=57601 Ctrl+N=57600 Ctrl+S=57603 ");
    EXPECT_EQ(Render(PcrItemPopup().items), "&PCR Accuracy Variation... [32860]\n");
    EXPECT_EQ(Render(IsdbtRootPopup().items), "Show ISDB-T Information... [32864]\n");
    // The size is settled first because the next lines index into the toolbar.
    ASSERT_EQ(RemoteToolbar().size(), 2u);
    // The text is a C string, so it is compared by content; EXPECT_EQ would compare the two
    // addresses.
    EXPECT_STREQ(RemoteToolbar()[0].text, "Local Lockout");
    EXPECT_TRUE(RemoteToolbar()[1].displayOnly);
    ASSERT_EQ(Ieee1394Toolbar().size(), 3u);
    EXPECT_EQ(Ieee1394Toolbar()[0].id, 32878u);
    EXPECT_STREQ(Ieee1394Toolbar()[0].text, "IEEE1394 Connection");
}

}  // namespace
