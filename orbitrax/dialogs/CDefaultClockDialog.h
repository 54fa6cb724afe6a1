#pragma once
// "Default Clock": the opened file's own rate and packet size. Changing the packet size keeps the packet
// rate, so the bit rate follows the size.

#include "orbitrax/app/CInstrument.h"
#include "orbitrax/dialogs/CRateFields.h"

#include "orbitrax/dialogs/DialogFormat.h"

namespace orbitrax::dialogs {

class CDefaultClockDialog {
public:
    static constexpr int kSizes[] = {188, 204, 208};  // the "Packet Size" list

    explicit CDefaultClockDialog(const InstrumentSettings& s);

    CRateFields& Rate() { return m_rate; }
    const CRateFields& Rate() const { return m_rate; }
    int SizeIndex() const { return m_sizeIndex; }
    // A new list position: the rate becomes rate x new / old; nullptr or kCannotCalculateRateText.
    const char* ChooseSize(int index);

    const char* Check();
    bool Accept(UserInterface& ui) { return Passes(ui, Check()); }
    struct Result {
        RateRatio ratio;
        int packetSize = 188;
    };
    Result Take() const { return {m_rate.Ratio(), kSizes[m_sizeIndex]}; }
    static int Apply(CInstrument& instrument, const Result& result);

private:
    CRateFields m_rate;
    int m_sizeIndex = 0;
};

}  // namespace orbitrax::dialogs
