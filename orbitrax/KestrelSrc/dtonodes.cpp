/*
 * Interprets a pattern text against the driver's input and fills a list with the parsed objects.
 * Two cursors move together, one in the text and one in the factories, and must stay in step even
 * when part of the pattern is passed over. Mismatch lets an enclosing optional, repeated or
 * alternative node go on, while Error ends the whole unit. Patterns have to pass valid() first,
 * because the interpreter does not check the text again.
 */
#include "orbitrax/KestrelSrc/dtonodes.h"

#include "orbitrax/KestrelSrc/dtolist.h"
#include "orbitrax/KestrelSrc/dtopool.h"
#include "orbitrax/KestrelSrc/utils.h"

namespace kestrel {

namespace {

// Reads the count after Q or A (one or two digits).
bool readCount(const std::string& s, size_t& i, int& n)
{
    // At most two digits are taken, so Q12 means twelve; in Q100 the count is 10 and the second 0
    // is then refused as an unknown node.
    if (i >= s.size() || !isDigit(s[i]))
        return false;
    n = s[i++] - '0';
    if (i < s.size() && isDigit(s[i]))
        n = n * 10 + (s[i++] - '0');
    return true;
}

// Walks one sub-pattern without running it: its end and the number of items in it.
bool skipNode(const std::string& s, size_t& i, size_t& items, int depth)
{
    // The depth limit also bounds the recursion of the interpreter, which has no limit of its own,
    // since valid() walks the pattern through here first.
    if (i >= s.size() || depth > 64)
        return false;
    const char c = s[i++];
    int n = 0;
    switch (c) {
    case 'd': ++items; return true;
    case 'O':
    case 'R': return skipNode(s, i, items, depth + 1);
    case 'Q':
    case 'A':
        // For Q2dOd the count is 2, the children are d and Od, and the walk ends with i = 5 and
        // two items.
        if (!readCount(s, i, n) || n == 0)
            return false;
        for (int k = 0; k < n; ++k)
            if (!skipNode(s, i, items, depth + 1))
                return false;
        return true;
    default: return false;
    }
}

class Interpreter {
public:
    Interpreter(Driver& d, const ParamPattern& p, DtoList& list, DtoPool& pool, ErrorInfo& err)
        : m_d(d), m_p(p), m_list(list), m_pool(pool), m_err(err)
    {
    }

    // Runs the node at i and, unless it returns Error, leaves i and factory just past it. With
    // optional set, a missing comma before an item is a Mismatch instead of an Error.
    ParseStatus node(size_t& i, size_t& factory, bool optional)
    {
        const char c = m_p.text[i++];
        int n = 0;
        switch (c) {
        case 'd': return item(factory++, optional);
        case 'Q':
            readCount(m_p.text, i, n);
            for (int k = 0; k < n; ++k) {
                const ParseStatus s = node(i, factory, optional);
                if (s != ParseStatus::Ok) {
                    // The failed child has already moved past itself, so only its later siblings
                    // are skipped: two of them when the first child of a Q3 fails.
                    skipRest(i, factory, n - k - 1);
                    return s;
                }
            }
            return ParseStatus::Ok;
        case 'A': {
            readCount(m_p.text, i, n);
            for (int k = 0; k < n; ++k) {
                const ParseStatus s = node(i, factory, optional);
                // Ok and Error both end the search; only a Mismatch lets the next alternative try
                // the same input.
                if (s != ParseStatus::Mismatch) {
                    skipRest(i, factory, n - k - 1);
                    return s;
                }
            }
            m_err.set(-104, "No Alternate Data Types Succeeded");
            return ParseStatus::Mismatch;
        }
        case 'O': {
            const size_t start = i, firstFactory = factory;
            const ParseStatus s = node(i, factory, true);
            if (s == ParseStatus::Mismatch) {
                resync(start, firstFactory, i, factory);
                m_err.clear();
                return ParseStatus::Ok;
            }
            return s;
        }
        case 'R': {
            const size_t start = i, firstFactory = factory;
            bool first = true;
            for (;;) {
                // Each pass starts again at the same text and factories, so any number of
                // repetitions shares one set of factories. Rd on 1,2,3 appends three objects; the
                // fourth pass finds no comma and ends the loop with Ok.
                size_t j = start, f = firstFactory;
                const size_t before = m_list.size();
                // Only the first pass can be mandatory; from the second on, a missing comma just
                // means that the repetition is over.
                const ParseStatus s = node(j, f, optional || !first);
                i = j;
                factory = f;
                if (s == ParseStatus::Error)
                    return s;
                if (s == ParseStatus::Mismatch) {
                    if (first)
                        return s;
                    resync(start, firstFactory, i, factory);
                    m_err.clear();
                    return ParseStatus::Ok;
                }
                first = false;
                // Without this, a pattern such as ROd would loop forever once its optional item is
                // absent, because the inner node keeps returning Ok and consumes nothing.
                if (m_list.size() == before)
                    return ParseStatus::Ok; // a repetition that adds nothing ends the loop
            }
        }
        default: return ParseStatus::Error; // refused at registration
        }
    }

    bool commaPending() const { return m_commaPending; }

private:
    // Moves i and factory past the sub-pattern that starts at start.
    void resync(size_t start, size_t firstFactory, size_t& i, size_t& factory)
    {
        // Recounts from the start of the sub-pattern, so the result does not depend on how far a
        // failed attempt had advanced.
        size_t items = 0;
        i = start;
        skipNode(m_p.text, i, items, 0);
        factory = firstFactory + items;
    }
    void skipRest(size_t& i, size_t& factory, int nodes)
    {
        for (int k = 0; k < nodes; ++k) {
            size_t items = 0;
            skipNode(m_p.text, i, items, 0);
            factory += items;
        }
    }

    ParseStatus item(size_t factory, bool optional)
    {
        skipWhite(m_d);
        // The first item needs no comma, and neither does one whose comma was consumed by an
        // earlier attempt.
        if (m_list.size() > 0 && !m_commaPending) {
            const DriverMsg t = m_d.peek();
            if (!t.isData(',')) {
                if (optional) {
                    m_err.set(-102, "Missing separator");
                    return ParseStatus::Mismatch;
                }
                m_err.set(-109, "Comma not found");
                return ParseStatus::Error;
            }
            m_d.read();
            // Stays set when the item then mismatches. On 1,abc with Q2dA2dd, if the first
            // alternative refuses abc, the second goes straight to the value instead of looking
            // for another comma.
            m_commaPending = true;
            skipWhite(m_d);
        }
        const DriverMsg t = m_d.peek();
        // An absent value is a Mismatch, so an optional node can accept it; for a mandatory item
        // the -109 reaches the caller.
        if (t.isUnitEnd()) {
            m_err.set(-109, "Unexpected termination detected");
            return ParseStatus::Mismatch;
        }
        if (factory >= m_p.factories.size()) {
            m_err.set(-100, "Too many parameters");
            return ParseStatus::Error;
        }
        std::unique_ptr<DataObject> o = m_pool.take(m_p.factories[factory]);
        if (!o) {
            m_err.set(-100, "Too many parameters");
            return ParseStatus::Error;
        }
        const ParseStatus s = o->parse(m_d, m_err);
        if (s == ParseStatus::Mismatch) {
            m_pool.give(std::move(o));
            // t was peeked before parse(), so it still shows how the value began. A byte that can
            // start no parameter is an Error at once, with no further alternatives tried.
            if (!(t.isData() && isParamStart(t.byte))) {
                m_err.set(-101, "Unexpected character found");
                return ParseStatus::Error;
            }
            return s;
        }
        if (s == ParseStatus::Error || o->checkEnd(m_d, m_err) != ParseStatus::Ok) {
            m_pool.give(std::move(o));
            return ParseStatus::Error;
        }
        // Checked before append(), which would drop the object and only return false; here the
        // 129th item gets an error and its object goes back to the pool.
        if (m_list.size() >= DtoList::kMaxItems) {
            m_pool.give(std::move(o));
            m_err.set(-100, "Too many parameters");
            return ParseStatus::Error;
        }
        m_list.append(std::move(o));
        m_commaPending = false;
        return ParseStatus::Ok;
    }

    Driver& m_d;
    const ParamPattern& m_p;
    DtoList& m_list;
    DtoPool& m_pool;
    ErrorInfo& m_err;
    bool m_commaPending = false;
};

int noParameters(Driver& d, ErrorInfo& err)
{
    skipWhite(d);
    const DriverMsg t = d.peek();
    // The ending token was only peeked, so the caller still finds the separator or terminator in
    // the stream.
    if (t.isUnitEnd())
        return 0;
    if (t.isData(','))
        err.set(-103, "Illegal comma detected");
    else if (isParamStart(t.byte))
        err.set(-108, "Too many parameters");
    else
        err.set(-101, "Unexpected character found");
    return -1;
}

} // namespace

bool ParamPattern::valid() const
{
    size_t i = 0, items = 0;
    // The walk covers a single root node: for dd it stops at i = 1 of 2 and the text is refused;
    // Q2dd is the accepted form.
    if (text.empty() || !skipNode(text, i, items, 0) || i != text.size())
        return false;
    if (items != factories.size())
        return false;
    for (const DtoFactory& f : factories)
        if (!makeDto(f))
            return false; // unknown type, response-only type, or an enumeration without its table
    return true;
}

int parseParameters(Driver& d, const ParamPattern* pattern, DtoList& list, DtoPool& pool, ErrorInfo& err)
{
    if (!pattern || pattern->text.empty())
        return noParameters(d, err);
    Interpreter in(d, *pattern, list, pool, err);
    size_t i = 0, factory = 0;
    const ParseStatus s = in.node(i, factory, false);
    if (s != ParseStatus::Ok)
        return -1; // a Mismatch at the top is the unit's error
    skipWhite(d);
    const DriverMsg t = d.peek();
    // A comma was consumed but no item followed it. For 1, with Q2dOd the optional item accepts
    // the absence, and this test turns the trailing comma into -103.
    if (in.commaPending()) {
        if (t.isUnitEnd())
            err.set(-103, "Unexpected comma found");
        else
            err.set(-108, "Unexpected character found");
        return -1;
    }
    if (!t.isUnitEnd()) {
        err.set(-108, "Too many parameters");
        return -1;
    }
    // A failed alternative may have left its error behind although a later one succeeded.
    err.clear();
    return 0;
}

} // namespace kestrel
