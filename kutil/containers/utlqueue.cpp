// Ring queue: pushes, growth with the split copy, and removal at any position.
#include "kutil/utlqueue.h"

static bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

void CUtlQueueBase::Grow(int nMinCapacity, void **ppOldMemory)
{
    if (nMinCapacity > 0x40000000)
        nMinCapacity = 0x40000000;
    int nOldCapacity = Capacity();
    int nNewCapacity = m_pElements ? std::max(8, nOldCapacity * 2) : 8;
    while (nNewCapacity < nMinCapacity)
        nNewCapacity *= 2;
    Assert(IsPowerOfTwo(nNewCapacity));
    if (!IsPowerOfTwo(nNewCapacity))
        return;
    if (m_pElements && nOldCapacity >= 0x40000000)
        UtlMemOutOfMemory(uint64(nOldCapacity) * 2 * ElementSize());

    const size_t nElem = size_t(ElementSize());
    uint8 *pNew = static_cast<uint8 *>(UtlMemAlloc(uint64(nNewCapacity) * nElem));
    const int nNewMask = nNewCapacity - 1;

    int nCount = Count();
    if (nCount > 0) {
        int iOldHeadSlot = m_iHead & m_nCapacityMask;
        int iNewHeadSlot = m_iHead & nNewMask;
        if (iOldHeadSlot + nCount <= nOldCapacity) {
            // The run does not wrap in the old block: one copy.
            memcpy(pNew + size_t(iNewHeadSlot) * nElem, m_pElements + size_t(iOldHeadSlot) * nElem, size_t(nCount) * nElem);
        } else {
            int nPreSplit = nOldCapacity - iOldHeadSlot;
            int nPostSplit = nCount - nPreSplit;
            Assert(nPreSplit > 0 && nPreSplit + nPostSplit == nCount);
            if (iNewHeadSlot + nCount > nNewCapacity) {
                Assert((m_iHead & nNewMask) == nNewCapacity - nPreSplit);
                memcpy(pNew + size_t(nNewCapacity - nPreSplit) * nElem, m_pElements + size_t(iOldHeadSlot) * nElem,
                       size_t(nPreSplit) * nElem);
                memcpy(pNew, m_pElements, size_t(nPostSplit) * nElem);
            } else {
                memcpy(pNew + size_t(iNewHeadSlot) * nElem, m_pElements + size_t(iOldHeadSlot) * nElem,
                       size_t(nPreSplit) * nElem);
                memcpy(pNew + size_t(iNewHeadSlot + nPreSplit) * nElem, m_pElements, size_t(nPostSplit) * nElem);
            }
        }
    }

    uint8 *pOld = m_pElements;
    m_pElements = pNew;
    m_nCapacityMask = nNewMask;
    if (ppOldMemory)
        *ppOldMemory = pOld;
    else
        UtlMemFree(pOld);
}

// Makes room for one element at either end (growing when the ring is full) and returns its slot.
void *CUtlQueueBase::PushSlow(void **ppOldMemory, bool bAtHead)
{
    if (ppOldMemory)
        *ppOldMemory = nullptr;
    if ((uint32(PosDiff(m_iTail, m_iHead) + 1) & uint32(m_nCapacityMask)) == 0 || !m_pElements)
        Grow(0, ppOldMemory);
    int iPos;
    if (m_iHead < 0)
        iPos = m_iHead = m_iTail = m_iNextStart;
    else if (bAtHead)
        iPos = m_iHead = PosStep(m_iHead, -1);
    else
        iPos = m_iTail = PosStep(m_iTail, 1);
    return SlotPtr(iPos);
}

int CUtlQueueBase::PrepareTailPush()
{
    if ((uint32(PosDiff(m_iTail, m_iHead) + 1) & uint32(m_nCapacityMask)) == 0 || !m_pElements)
        Grow(0, nullptr);
    if (m_iHead >= 0)
        return m_iTail;
    m_iHead = m_iNextStart;
    return PosStep(m_iNextStart, -1);
}

void CUtlQueueBase::RemoveAt(int iPosition)
{
    if (!IsValidIndex(iPosition))
        return;
    if (iPosition == m_iHead) {
        RemoveHead();
        return;
    }
    if (iPosition == m_iTail) {
        m_iTail = PosStep(m_iTail, -1);
        return;
    }
    bool m_bAllowUnstableRemoval = AllowsUnstableRemoval();
    Assert(m_bAllowUnstableRemoval);
    if (!m_bAllowUnstableRemoval)
        return;

    const size_t nElem = size_t(ElementSize());
    const int nCount = Count();
    const int d = PosDiff(iPosition, m_iHead);
    auto slot = [&](int pos) { return m_pElements + size_t(pos & m_nCapacityMask) * nElem; };
    if (d < nCount / 2) {
        // Move the head side one slot towards the tail, nearest element first.
        for (int p = iPosition; p != m_iHead; p = PosStep(p, -1))
            memcpy(slot(p), slot(PosStep(p, -1)), nElem);
        m_iHead = PosStep(m_iHead, 1);
    } else {
        for (int p = iPosition; p != m_iTail; p = PosStep(p, 1))
            memcpy(slot(p), slot(PosStep(p, 1)), nElem);
        m_iTail = PosStep(m_iTail, -1);
    }
}

void CUtlQueueBase::Purge()
{
    UtlMemFree(m_pElements);
    m_pElements = nullptr;
    m_nCapacityMask = 0;
    m_iHead = m_iTail = -1;
}
