#pragma once
// The command definition record: a flags word and one slot for each set flag among bits 1 to 13
// and 19 to 31, in ascending bit order.
#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

namespace kestrel {

class CommandProcessor;
class DtoList;
class Driver;
class ActionBlock;
struct ErrorInfo;
struct Header;
struct ParamPattern;

using CommandHandler = void (*)(CommandProcessor&, DtoList& params, Driver&, const Header&, ErrorInfo&);
using QueryHandler = void (*)(CommandProcessor&, DtoList& params, Driver&, const Header&, ErrorInfo&,
                              DtoList& response);
// Decides whether a command joins a branch query or *LRN?.
using InclusionFn = bool (*)(CommandProcessor&, const ActionBlock&);
// A deferred action, run at the end of the message, before queries and before bit-14 commands.
using DeferredFn = void (*)(CommandProcessor&, ErrorInfo&);

using IabSlot = std::variant<const ParamPattern*, CommandHandler, QueryHandler, int, InclusionFn, DeferredFn>;

enum IabFlag : uint32_t {
    IAB_SET_PARAMS = 1u << 1,
    IAB_QUERY_PARAMS = 1u << 2,
    IAB_SET = 1u << 3,
    IAB_SET_ALT = 1u << 4,
    IAB_QUERY = 1u << 5,
    IAB_QUERY_ALT = 1u << 6,
    IAB_COUPLING = 1u << 7,
    IAB_DEFERRED = 1u << 8,
    IAB_BRANCH_FN = 1u << 11,
    IAB_LRN_FN = 1u << 12,
    IAB_RUN_DEFERRED = 1u << 14,
    IAB_BRANCH_FIXED = 1u << 15,
    IAB_BRANCH_VALUE = 1u << 16,
    IAB_LRN_FIXED = 1u << 17,
    IAB_LRN_VALUE = 1u << 18,
};

class ActionBlock {
public:
    static constexpr uint32_t kSlotMask = 0xFFF83FFEu;

    ActionBlock(uint32_t flags, std::initializer_list<IabSlot> slots) : m_flags(flags), m_slots(slots) {}
    // The common shape: patterns and handlers in the slots of bits 1, 2, 3 and 5, as the flags ask.
    ActionBlock(uint32_t flags, const ParamPattern* setPattern, const ParamPattern* queryPattern, CommandHandler set,
                QueryHandler query);

    uint32_t flags() const { return m_flags; }
    bool has(uint32_t bit) const { return (m_flags & bit) != 0; }
    // One slot per flag of the mask, each of the kind its bit carries.
    bool valid() const;

    bool setAllowed() const { return has(IAB_SET) || has(IAB_SET_ALT); }
    bool queryAllowed() const { return has(IAB_QUERY) || has(IAB_QUERY_ALT); }
    const ParamPattern* setPattern() const;
    const ParamPattern* queryPattern() const;
    CommandHandler setHandler() const;
    QueryHandler queryHandler() const;
    int couplingId() const; // 0 when none
    DeferredFn deferred() const;
    InclusionFn lrnDecider() const;

private:
    const IabSlot* slot(uint32_t bit) const;

    uint32_t m_flags;
    std::vector<IabSlot> m_slots;
};

} // namespace kestrel
