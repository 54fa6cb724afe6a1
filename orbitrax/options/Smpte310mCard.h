#pragma once
// The SMPTE 310M option card's register layer: one control byte written with a strobe, a direction
// register and a version word, all in window 0. The byte is composed from five flags; a write that
// changes it is made twice, first with the strobe bit 0 clear and 100 ms later with it set, so the card
// takes the new set-up on the strobe's edge. No lock of its own: it is called on the thread that starts
// a run or changes a setting.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "orbitrax/options/OptionCardAccess.h"

namespace orbitrax {

class Smpte310mCard {
public:
    static constexpr uint32_t kControlByte = 0, kReset = 4, kDirection = 8, kVersion = 44;
    static constexpr int kStrobeWaitMs = 100;

    // `strobeWait` stands for the 100 ms pause between the two writes (tests record it instead).
    Smpte310mCard(std::shared_ptr<CKivaDriver> driver, OptionBoard fitted,
                  std::function<void(int ms)> strobeWait = {});

    // 0; -1 when the fitted board is not this card or its information cannot be read; -3 no card
    // 0x1556:0x555C; -4 more than one.
    int Open();
    void Close();
    bool IsOpen() const { return m_card.IsOpen(); }

    // Each takes 0 or 1 and returns 0; any other value returns 1 and changes nothing. Without an open
    // card the flags are still kept.
    int SetDirection(int record);  // also writes the direction register: 2 play, 1 record
    int SetRecordPort(int port310m);
    int SetPlayPort(int port310m);
    int SetVsb16(int on);
    int SetAsiPacketFormat(int on);
    // Forgets the last byte and writes the control byte again (with its strobe).
    int Rewrite();
    // 0 and the version word (low 16 bits hardware, high 16 code); -1 with no card open.
    int ReadVersion(uint32_t& version) const;

    // The byte the flags make, strobe bit clear.
    uint8_t ComposedByte() const;
    std::optional<uint8_t> LastWritten() const { return m_last; }

private:
    int SetFlag(uint8_t& flag, int value);
    void WriteControlByte();

    OptionCardAccess m_card;
    std::function<void(int)> m_wait;
    uint8_t m_record = 0, m_recordPort = 0, m_playPort = 0, m_vsb16 = 0, m_asiPacket = 0;
    std::optional<uint8_t> m_last;
};

}  // namespace orbitrax
