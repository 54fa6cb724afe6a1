/*
 * Holds a working copy of a TMCC's editable fields, brought into range on loading and by each
 * setter, so that the element changes only when Apply is called.
 */
#include "plexor/ui/CTmccEditModel.h"

#include <algorithm>

namespace plexor::ui {

namespace {
constexpr uint16_t kFirstExtMask = 0x1FFF;
constexpr uint8_t kAllReserved = 0x0F;
}  // namespace

CTmccEditModel::CTmccEditModel(const CTmccElement& tmcc, int32_t docMode)
    : m_mode(docMode),
      m_order(tmcc.m_order),
      m_switchOn(tmcc.m_switchOn ? 1 : 0),
      m_upLink(tmcc.m_upLink & 0x0F),
      m_extFlag(tmcc.m_extFlag ? 1 : 0) {
    std::copy(std::begin(tmcc.m_extField), std::end(tmcc.m_extField), m_ext);
    m_ext[0] &= kFirstExtMask;
    // The reserved bits start as all ones here, whatever the element held.
    if (UpLinkIsReserve()) m_upLink = kAllReserved;
}

void CTmccEditModel::SetOrder(int v) { m_order = std::clamp(v, 0, kOrderOfChangeCount - 1); }
void CTmccEditModel::SetSwitchOn(int v) { m_switchOn = v ? 1 : 0; }
void CTmccEditModel::SetUpLinkBit(int bit, bool on) {
    if (bit < 0 || bit > 3) return;
    // Only the given bit changes: from 0101, setting bit 1 gives 0111 and clearing bit 0 gives
    // 0100.
    m_upLink = static_cast<uint8_t>(on ? (m_upLink | (1 << bit)) : (m_upLink & ~(1 << bit)));
}
void CTmccEditModel::SetExtFlag(int v) { m_extFlag = v ? 1 : 0; }
void CTmccEditModel::SetExtWord(int i, uint16_t v) {
    if (i >= 0 && i < 4) m_ext[i] = i == 0 ? uint16_t(v & kFirstExtMask) : v;
}

void CTmccEditModel::Apply(CTmccElement& tmcc) const {
    // A read-only model leaves the element untouched even if a setter was called.
    if (ReadOnly()) return;
    tmcc.m_order = static_cast<uint8_t>(m_order);
    tmcc.m_switchOn = uint32_t(m_switchOn);
    tmcc.m_upLink = m_upLink;
    tmcc.m_extFlag = uint32_t(m_extFlag);
    std::copy(std::begin(m_ext), std::end(m_ext), tmcc.m_extField);
}

}  // namespace plexor::ui
