// Double-ended queue in a power-of-two ring. Positions are 31-bit counters (wrapping modulo
// 2^31); the element at position p lives in slot p & mask, so positions stay valid when the
// ring grows. CUtlQueueBase hands out raw slots; CUtlQueue<T> constructs and destroys elements.
#pragma once

#include "kutil/utlmemory.h"

// Position arithmetic modulo 2^31.
inline int PosStep(int pos, int delta)
{
    return int((uint32(pos) + uint32(delta)) & 0x7FFFFFFFu);
}
inline int PosDiff(int a, int b)
{
    return int((uint32(a) - uint32(b)) & 0x7FFFFFFFu);
}

class CUtlQueueBase
{
public:
    explicit CUtlQueueBase(int nElementSize)
        : m_nCapacityMask(0), m_iHead(-1), m_iTail(-1), m_nElementSizeAndFlag(uint32(nElementSize) << 1),
          m_pElements(nullptr)
    {
    }
    CUtlQueueBase(const CUtlQueueBase &) = delete;
    CUtlQueueBase &operator=(const CUtlQueueBase &) = delete;
    ~CUtlQueueBase() { Purge(); }

    // Room for one element before the head / after the tail; returns its slot. When the ring
    // grows and ppOldMemory is given, the old block is handed back (free it with FreeOldMemory
    // after building the new element), so elements of the old block stay readable meanwhile.
    void *PushHead(void **ppOldMemory = nullptr) { return PushSlow(ppOldMemory, true); }
    void *PushTail(void **ppOldMemory = nullptr)
    {
        // Inline when the ring has room and is not empty; growth and the first push go the
        // long way.
        if (m_iHead >= 0 && (uint32(PosDiff(m_iTail, m_iHead) + 1) & uint32(m_nCapacityMask)) != 0) {
            if (ppOldMemory)
                *ppOldMemory = nullptr;
            m_iTail = PosStep(m_iTail, 1);
            return m_pElements + size_t(m_iTail & m_nCapacityMask) * ElementSize();
        }
        return PushSlow(ppOldMemory, false);
    }
    static void FreeOldMemory(void *pOld)
    {
        if (pOld)
            UtlMemFree(pOld);
    }

    void RemoveAt(int iPosition);
    void RemoveHead()
    {
        if (m_iHead < 0)
            return;
        if (m_iHead == m_iTail)
            m_iHead = m_iTail = -1;
        else
            m_iHead = PosStep(m_iHead, 1);
    }
    void RemoveTail()
    {
        if (m_iHead < 0)
            return;
        if (m_iHead == m_iTail)
            m_iHead = m_iTail = -1;
        else
            m_iTail = PosStep(m_iTail, -1);
    }

    int Count() const { return m_iHead < 0 ? 0 : PosDiff(m_iTail, m_iHead) + 1; }
    bool IsEmpty() const { return m_iHead < 0; }
    bool IsValidIndex(int idx) const
    {
        return m_iHead >= 0 && PosDiff(idx, m_iHead) <= PosDiff(m_iTail, m_iHead);
    }
    int HeadIndex() const { return m_iHead; }
    int TailIndex() const { return m_iTail; }
    // Iteration: from HeadIndex() by NextIndex() up to and including TailIndex().
    static int NextIndex(int idx) { return PosStep(idx, 1); }
    int Capacity() const { return m_pElements ? m_nCapacityMask + 1 : 0; }
    int ElementSize() const { return int(m_nElementSizeAndFlag >> 1); }

    // The slot of a position, unchecked.
    void *SlotPtr(int idx) const { return m_pElements + size_t(idx & m_nCapacityMask) * ElementSize(); }
    void *ElementPtr(int idx) const
    {
        Assert(IsValidIndex(idx));
        return m_pElements + size_t(idx & m_nCapacityMask) * ElementSize();
    }

    bool AllowsUnstableRemoval() const { return m_nElementSizeAndFlag & 1u; }
    void SetAllowUnstableRemoval(bool bAllow)
    {
        m_nElementSizeAndFlag = (m_nElementSizeAndFlag & ~1u) | (bAllow ? 1u : 0u);
    }

    // Frees the block (the typed queue destroys its elements first).
    void Purge();

    // Starts an empty queue at a given position (positions are only names; tests use this to
    // cross the 2^31 wrap).
    void SetEmptyStartPosition(int iPosition)
    {
        Assert(IsEmpty());
        if (IsEmpty())
            m_iNextStart = iPosition & 0x7FFFFFFF;
    }

protected:
    // Typed access for a queue whose element size is the size of T: slot arithmetic with a
    // constant size instead of the stored one.
    template <typename T> T *TypedSlot(int idx) const
    {
        // In 64-bit unsigned arithmetic, so the slot index needs no sign extension.
        return reinterpret_cast<T *>(m_pElements) + (uint64(uint32(idx)) & uint64(uint32(m_nCapacityMask)));
    }
    // Builds a copy of value after the tail. The room check is inline; growth and the first
    // push of an empty queue run out of line and rejoin before the tail is stored, so a run of
    // pushes keeps the tail in a register.
    template <typename T> void PushTailValue(const T &value)
    {
        int iTail = m_iTail;
        const int iHead = m_iHead;
        // Room is left when the queue holds elements and tail - head is below the mask. The
        // difference is taken modulo 2^32 here, not 2^31: while the elements straddle the 2^31
        // wrap of positions it reads as huge, and those pushes take the long way, which works
        // modulo 2^31.
        if (__builtin_expect(iHead < 0 || uint32(iTail) - uint32(iHead) >= uint32(m_nCapacityMask), 0)) {
            iTail = PrepareTailPush();
            // The ring's fields are read back into registers here, so the next push of a run
            // finds them there whichever way this one went (otherwise every push reloads them).
            asm("" : : "r"(m_iHead), "r"(m_nCapacityMask), "r"(m_pElements));
        }
        // The slot of tail + 1 needs no step modulo 2^31 first: the mask is below 2^30.
        const uint32 nNext = uint32(iTail) + 1;
        new (TypedSlot<T>(int(nNext))) T(value);
        m_iTail = int(nNext & 0x7FFFFFFFu);
    }
    // Grows a full ring (or allocates the first block, freeing a replaced block at once) and
    // returns the position the new tail follows; for an empty queue it sets the head to the
    // start position and returns the position before it.
    int PrepareTailPush();

private:
    void Grow(int nMinCapacity, void **ppOldMemory);
    void *PushSlow(void **ppOldMemory, bool bAtHead);

    int m_nCapacityMask;
    int m_iHead;
    int m_iTail;
    uint32 m_nElementSizeAndFlag;
    uint8 *m_pElements;
    int m_iNextStart = 0;
};

template <typename T> class CUtlQueue : public CUtlQueueBase
{
public:
    CUtlQueue() : CUtlQueueBase(int(sizeof(T))) {}
    ~CUtlQueue() { Purge(); }

    T &Element(int idx) { return *static_cast<T *>(ElementPtr(idx)); }
    const T &Element(int idx) const { return *static_cast<const T *>(ElementPtr(idx)); }
    T &operator[](int idx) { return Element(idx); }
    T &Head() { return Element(HeadIndex()); }
    T &Tail() { return Element(TailIndex()); }

    void PushItemHead(const T &src)
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        void *pOld = nullptr;
        new (PushHead(&pOld)) T(src);
        FreeOldMemory(pOld);
    }
    void PushItemTail(const T &src)
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        if constexpr (k_bPushByValue) {
            PushValueTail(src);
        } else {
            void *pOld = nullptr;
            new (PushTail(&pOld)) T(src);
            FreeOldMemory(pOld);
        }
    }
    void PushItemTail(T &&src)
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        if constexpr (k_bPushByValue) {
            PushValueTail(src);
        } else {
            void *pOld = nullptr;
            new (PushTail(&pOld)) T(std::move(src));
            FreeOldMemory(pOld);
        }
    }
    // Removes the head into *pOut (when given); false when empty.
    bool PopItemHead(T *pOut = nullptr)
    {
        const int iHead = HeadIndex();
        if (iHead < 0)
            return false;
        T &e = *TypedSlot<T>(iHead);
        if (pOut)
            *pOut = std::move(e);
        e.~T();
        RemoveHead();
        return true;
    }
    bool PopItemTail(T *pOut = nullptr)
    {
        if (IsEmpty())
            return false;
        T &e = Tail();
        if (pOut)
            *pOut = std::move(e);
        e.~T();
        RemoveTail();
        return true;
    }
    // Removes any element; a middle element only with unstable removal allowed.
    void RemoveItemAt(int idx)
    {
        if (!IsValidIndex(idx))
            return;
        if (idx != HeadIndex() && idx != TailIndex() && !AllowsUnstableRemoval()) {
            RemoveAt(idx); // reports the refused middle removal and removes nothing
            return;
        }
        Element(idx).~T();
        RemoveAt(idx);
    }
    void RemoveAll()
    {
        while (PopItemHead()) {
        }
    }

private:
    // Small trivially copyable elements are pushed from a copy taken first, so the value may
    // come from the queue itself even when the ring grows, and the old block can go at once.
    static constexpr bool k_bPushByValue =
        std::is_trivially_copyable_v<T> && std::is_copy_constructible_v<T> && sizeof(T) <= 32;

    void PushValueTail(const T value) { PushTailValue(value); }
    void Purge()
    {
        RemoveAll();
        CUtlQueueBase::Purge();
    }
};
