/*
 * Turns absurd poll answers into skipped timer fires.
 */
#include "focus/PollBackoff.h"

#include <algorithm>

namespace pendril {

bool PollBackoff::fire()
{
    if (m_skip > 0) {
        --m_skip;
        return false;
    }
    return true;
}

void PollBackoff::answered(bool absurd)
{
    if (!absurd) {
        reset();
        return;
    }
    // With most 4, absurd answers in a row skip 1, 2, 4, then 4 fires.
    m_skip = m_next;
    m_next = std::min(m_next * 2, m_most);
}

void PollBackoff::reset()
{
    m_skip = 0;
    m_next = std::min(1, m_most);
}

} // namespace pendril
