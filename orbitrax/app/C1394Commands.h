#pragma once
// The frame's IEEE 1394 commands that need no dialog: the connection button (32878) and "Bus &Reset"
// (32895). Each shows its own failure text; the connection's texts are Ieee1394ConnectText's.

class CInstrument;
class UserInterface;

class C1394Commands {
public:
    static constexpr char kCannotReset[] = "Cannot reset";

    C1394Commands(CInstrument& instrument, UserInterface& ui) : m_instrument(instrument), m_ui(ui) {}

    // With the wait cursor: a connection is ended ("Cannot disconnect from 1394 node." when that fails;
    // during a capture only a beep), otherwise made with the block's mode and nodes. 0 or the code.
    int ToggleConnection();
    // The bus reset: 0, or the code after "Cannot reset".
    int BusReset();

private:
    CInstrument& m_instrument;
    UserInterface& m_ui;
};
