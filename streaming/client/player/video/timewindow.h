// The sliding window both time windows of the player share: entries stamped with the 16.16 stream
// time they came in at leave, oldest first, once they are older than the window.
#pragma once

#include <deque>

#include "kbase/ktypes.h"

// Drops the entries at the front of the deque that are older than unWindow at unNow (an entry
// exactly unWindow old stays), calling fnRemoved(entry, age) for each before it goes. Ages are
// taken modulo 2^32, so a clock that wraps does not age entries early. Returns whether any entry
// left. TEntry has a uint32 m_unTime.
template <typename TEntry, typename FnRemoved>
bool DropEntriesOlderThanWindow(std::deque<TEntry> *pEntries, uint32 unNow, uint32 unWindow, FnRemoved fnRemoved)
{
    bool bDropped = false;
    while (!pEntries->empty()) {
        const uint32 unAge = unNow - pEntries->front().m_unTime;
        if (unAge <= unWindow)
            break;
        bDropped = true;
        fnRemoved(pEntries->front(), unAge);
        pEntries->pop_front();
    }
    return bDropped;
}
