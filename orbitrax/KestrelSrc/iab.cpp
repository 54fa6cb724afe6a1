/*
 * Stores a command's patterns, handlers and other settings in a compact list that holds entries
 * only for the flags that are set. slot() turns a flag into a list position, and the accessors
 * read through it. Slots must therefore be in ascending bit order, and valid() checks their number
 * and kinds.
 */
#include "orbitrax/KestrelSrc/iab.h"

#include <bit>
#include <cstddef>

namespace kestrel {

// The pushes follow ascending bit order, which slot() relies on. Other slot flags add no entry
// here, so valid() would return false for them.
ActionBlock::ActionBlock(uint32_t flags, const ParamPattern* setPattern, const ParamPattern* queryPattern,
                         CommandHandler set, QueryHandler query)
    : m_flags(flags)
{
    if (flags & IAB_SET_PARAMS)
        m_slots.emplace_back(setPattern);
    if (flags & IAB_QUERY_PARAMS)
        m_slots.emplace_back(queryPattern);
    if (flags & IAB_SET)
        m_slots.emplace_back(set);
    if (flags & IAB_QUERY)
        m_slots.emplace_back(query);
}

// Expects a single bit and counts the set slot flags below it. With bits 1, 3 and 5 set, asking
// for bit 5 counts two, so the index is 2. Bits 14 to 18 carry no slot and are masked out.
const IabSlot* ActionBlock::slot(uint32_t bit) const
{
    if (!(m_flags & bit & kSlotMask))
        return nullptr;
    const std::size_t index = static_cast<std::size_t>(std::popcount(m_flags & kSlotMask & (bit - 1)));
    return index < m_slots.size() ? &m_slots[index] : nullptr;
}

namespace {
// An absent slot passes, so valid() judges only the slots that exist.
template <typename T>
bool slotIs(const IabSlot* s)
{
    return !s || std::holds_alternative<T>(*s);
}
} // namespace

bool ActionBlock::valid() const
{
    // Slot bits without a kind listed below are covered by this count alone.
    if (m_slots.size() != static_cast<std::size_t>(std::popcount(m_flags & kSlotMask)))
        return false;
    return slotIs<const ParamPattern*>(slot(IAB_SET_PARAMS)) && slotIs<const ParamPattern*>(slot(IAB_QUERY_PARAMS)) &&
           slotIs<CommandHandler>(slot(IAB_SET)) && slotIs<CommandHandler>(slot(IAB_SET_ALT)) &&
           slotIs<QueryHandler>(slot(IAB_QUERY)) && slotIs<QueryHandler>(slot(IAB_QUERY_ALT)) &&
           slotIs<int>(slot(IAB_COUPLING)) && slotIs<DeferredFn>(slot(IAB_DEFERRED)) &&
           slotIs<InclusionFn>(slot(IAB_BRANCH_FN)) && slotIs<InclusionFn>(slot(IAB_LRN_FN));
}

namespace {
// A missing slot or one of another kind yields a null pointer or 0.
template <typename T>
T get(const IabSlot* s)
{
    if (!s)
        return T{};
    const T* p = std::get_if<T>(s);
    return p ? *p : T{};
}
} // namespace

const ParamPattern* ActionBlock::setPattern() const { return get<const ParamPattern*>(slot(IAB_SET_PARAMS)); }
const ParamPattern* ActionBlock::queryPattern() const { return get<const ParamPattern*>(slot(IAB_QUERY_PARAMS)); }

// The alternative is used only when the first handler is absent or null.
CommandHandler ActionBlock::setHandler() const
{
    CommandHandler h = get<CommandHandler>(slot(IAB_SET));
    return h ? h : get<CommandHandler>(slot(IAB_SET_ALT));
}

QueryHandler ActionBlock::queryHandler() const
{
    QueryHandler h = get<QueryHandler>(slot(IAB_QUERY));
    return h ? h : get<QueryHandler>(slot(IAB_QUERY_ALT));
}

int ActionBlock::couplingId() const { return get<int>(slot(IAB_COUPLING)); }
DeferredFn ActionBlock::deferred() const { return get<DeferredFn>(slot(IAB_DEFERRED)); }
InclusionFn ActionBlock::lrnDecider() const { return get<InclusionFn>(slot(IAB_LRN_FN)); }

} // namespace kestrel
