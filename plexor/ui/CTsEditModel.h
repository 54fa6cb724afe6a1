#pragma once
// "Edit TS Information": the TS editor's fields and the rules that tie them together (rate as a
// decimal and as a fraction of 27 Mbps, slot counts in groups of each mode, the effective capacity),
// the checks of OK in their order, and what OK stores into the TS. The dialog only shows the fields.

#include <cstdint>
#include <string>

#include "plexor/core/CTsElement.h"
#include "plexor/core/CTsFileProbe.h"
#include "plexor/core/IPlexorUi.h"

namespace plexor::ui {

class CTsEditModel {
public:
    struct Setup {
        int32_t docMode = kModeMux;
        uint32_t slotLimit = kSlotsPerFrame;  // contract slots the TS may take
        bool readOnly = false;                // a TS of an earlier configuration
    };

    // Editing an existing TS (or a dummy), or a new one once its file has been probed (TakeFile).
    CTsEditModel(const CTsElement& ts, Setup setup);

    // The mode lists: index 0 to 6 for codes 1 to 7; -1 for no selection (code 15).
    static int IndexOf(int32_t code);
    static int32_t CodeOf(int index);
    static const char* ListText(int index);
    // Slot group of the mode at a list index (1 for no selection).
    static uint32_t Group(int index);

    // A new TS's file: its path and what the probe found, with the default layers (HQ TC8PSK on all
    // the slots left; with LQ PIDs, LQ BPSK on 4 slots and HQ on the rest). S-TMCC files bring their
    // own layers, TS ID and control bits.
    void TakeFile(const std::string& path, const TsFileFacts& facts);

    // Which fields may be edited.
    bool PathFixed() const { return m_setup.readOnly || !m_new; }
    bool LayersFixed() const;   // rate, modes and slots: modes 2 and 4, the dummy, or read-only
    bool DelayEnabled() const;
    bool LqEnabled() const { return m_lqIndex >= 0; }

    // The rate typed as Mbps; false (and the fraction kept) when it cannot be made a fraction.
    bool SetRateText(const std::string& mbps);
    // The fraction typed; reduced, then shown as Mbps. False with "Error: Divide by zero" shown for a
    // denominator of 0.
    bool SetFraction(uint32_t num, uint32_t den, IPlexorUi& ui);
    // Choosing a mode: HQ takes the largest multiple of its group that fits the limit less the LQ
    // slots; an LQ mode other than TC8PSK takes one group; no selection clears the LQ layer.
    void ChooseHqMode(int index);
    void ChooseLqMode(int index);
    // Leaving a slot field: rounded down to a multiple of the group and capped at the limit.
    void SetHqSlots(long typed);
    void SetLqSlots(long typed);
    void SetTsId(uint16_t id) { m_tsId = id; }
    void SetDelay(long delay);

    const std::string& Path() const { return m_path; }
    int HqIndex() const { return m_hqIndex; }
    int LqIndex() const { return m_lqIndex; }
    uint32_t HqSlots() const { return m_hqSlots; }
    uint32_t LqSlots() const { return m_lqSlots; }
    uint32_t RateNum() const { return m_rate.num; }
    uint32_t RateDen() const { return m_rate.den; }
    uint16_t TsId() const { return m_tsId; }
    uint32_t Delay() const { return m_delay; }
    uint32_t ContractSlots() const { return m_hqSlots + m_lqSlots; }
    uint32_t SlotLimit() const { return m_setup.slotLimit; }
    std::string RateText() const;        // "%.6f"
    std::string TsIdText() const;        // "%04X"
    std::string EffectiveText() const;   // "Effective Slots : ..." or, in mode 4, "( ... Mbps )"

    // The checks of OK, in order; false with the message shown.
    bool Accept(IPlexorUi& ui) const;
    // Stores the fields into `ts` and recomputes its duration.
    void Apply(CTsElement& ts) const;

private:
    uint32_t RoundSlots(long typed, int index) const;

    Setup m_setup;
    bool m_new;
    bool m_dummy;
    std::string m_path;
    RateFraction m_rate;
    int m_hqIndex = -1;
    int m_lqIndex = -1;
    uint32_t m_hqSlots = 0;
    uint32_t m_lqSlots = 0;
    uint16_t m_tsId = 0;
    uint32_t m_delay = 0;
    TsFileFacts m_facts;  // what the file said (LQ PIDs, PCR references, size, grid, S-TMCC bits)
};

}  // namespace plexor::ui
