/*
 * Joins the responses of a message into one text, with ';' between responses and ',' between
 * items. A response is added whole or not at all, and nothing may follow arbitrary ASCII, whether
 * in the same response or a later one.
 */
#include "orbitrax/KestrelSrc/dtoqueue.h"

namespace kestrel {

int DtoQueue::add(const DtoList& response, ErrorInfo& err)
{
    if (m_arbSent) {
        err.set(-440, "No further parameters allowed following output of arbitrary data");
        return -1;
    }
    // Taken before the ';' is written, so cutting back to it on failure removes the separator as
    // well.
    const size_t mark = m_text.size();
    if (m_started)
        m_text.push_back(';');
    bool arb = false;
    for (size_t i = 0; i < response.size(); ++i) {
        const DataObject* o = response.at(i);
        if (arb) {
            m_text.resize(mark);
            err.set(-440, "No further parameters allowed following output of arbitrary data");
            return -1;
        }
        if (i)
            m_text.push_back(',');
        if (o->format(m_text, err) != 0) {
            m_text.resize(mark);
            return -1;
        }
        // Tested at the top of the next pass, so arbitrary ASCII is accepted only as the last
        // item.
        arb = o->typeCode() == DTO_ARBASCII;
    }
    m_started = true;
    m_arbSent = arb;
    return 0;
}

} // namespace kestrel
