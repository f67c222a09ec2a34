// Double-ended queue in a power-of-two ring. Positions are 31-bit counters (wrapping modulo
// 2^31); the element at position p lives in slot p & mask, so positions stay valid when the
// ring grows. CUtlQueueBase hands out raw slots; CUtlQueue<T> constructs and destroys elements.
//
// Pushes cannot fail: an exhausted heap, or a ring that would pass 2^30 slots, ends the process
// with a log line (see utlmemory.h). Element access checks its position only by assertion.
#pragma once

#include "kutil/utlmemory.h"

// Position arithmetic modulo 2^31; never fails (a step past 2^31 - 1 wraps to 0).
inline int PosStep(int pos, int delta)
{
    return int((uint32(pos) + uint32(delta)) & 0x7FFFFFFFu);
}
// a - b modulo 2^31 (0 ... 2^31 - 1); never fails, and a before b reads as a long way round.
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

    // Room for one element before the head / after the tail; returns its slot, never null (see
    // the file's notes). When the ring grows and ppOldMemory is given, the old block is handed
    // back (free it with FreeOldMemory after building the new element), so elements of the old
    // block stay readable meanwhile; *ppOldMemory is null when nothing moved.
    void *PushHead(void **ppOldMemory = nullptr) { return PushSlow(ppOldMemory, true); }
    // As PushHead, after the tail: never null.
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

    // Drops the slot at the position (the typed queue destroys the element first). A position
    // that holds no element removes nothing, silently; a middle position without unstable
    // removal allowed removes nothing after a failed assertion. Otherwise the nearer end moves
    // one slot to close the gap.
    void RemoveAt(int iPosition);
    // Nothing on an empty queue.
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

    int Count() const { return m_iHead < 0 ? 0 : PosDiff(m_iTail, m_iHead) + 1; } // 0 when empty
    bool IsEmpty() const { return m_iHead < 0; } // true when no element is held
    // Whether the position holds an element; false for every position of an empty queue.
    bool IsValidIndex(int idx) const
    {
        return m_iHead >= 0 && PosDiff(idx, m_iHead) <= PosDiff(m_iTail, m_iHead);
    }
    int HeadIndex() const { return m_iHead; }
    int TailIndex() const { return m_iTail; }
    // Iteration: from HeadIndex() by NextIndex() up to and including TailIndex(). Both ends are
    // -1 when the queue is empty.
    static int NextIndex(int idx) { return PosStep(idx, 1); }
    int Capacity() const { return m_pElements ? m_nCapacityMask + 1 : 0; } // 0 when nothing is allocated
    int ElementSize() const { return int(m_nElementSizeAndFlag >> 1); } // as constructed; never fails

    // The slot of a position, unchecked: no failure is reported, and with nothing allocated the
    // pointer is meaningless.
    void *SlotPtr(int idx) const { return m_pElements + size_t(idx & m_nCapacityMask) * ElementSize(); }
    // As SlotPtr, after an assertion that the position holds an element (a failed one is silent
    // and the slot is returned all the same).
    void *ElementPtr(int idx) const
    {
        Assert(IsValidIndex(idx));
        return m_pElements + size_t(idx & m_nCapacityMask) * ElementSize();
    }

    // Whether RemoveAt may take middle elements (false until SetAllowUnstableRemoval(true)).
    bool AllowsUnstableRemoval() const { return m_nElementSizeAndFlag & 1u; }
    void SetAllowUnstableRemoval(bool bAllow)
    {
        m_nElementSizeAndFlag = (m_nElementSizeAndFlag & ~1u) | (bAllow ? 1u : 0u);
    }

    // Frees the block (the typed queue destroys its elements first).
    void Purge();

    // Starts an empty queue at a given position (positions are only names; tests use this to
    // cross the 2^31 wrap). Refused on a queue that holds elements (a failed assertion).
    void SetEmptyStartPosition(int iPosition)
    {
        Assert(IsEmpty());
        if (IsEmpty())
            m_iNextStart = iPosition & 0x7FFFFFFF;
    }

protected:
    // Typed access for a queue whose element size is the size of T: slot arithmetic with a
    // constant size instead of the stored one. Unchecked as SlotPtr; never fails.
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
    // start position and returns the position before it. Never fails (see the file's notes).
    int PrepareTailPush();

private:
    void Grow(int nMinCapacity, void **ppOldMemory);
    // As PushHead and PushTail: the new slot, never null.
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

    // Checked only by assertion, as ElementPtr: a position without an element (or the head or
    // tail of an empty queue) fails it silently and gives a reference to garbage.
    T &Element(int idx) { return *static_cast<T *>(ElementPtr(idx)); }
    const T &Element(int idx) const { return *static_cast<const T *>(ElementPtr(idx)); } // as the other: no failure reported
    T &operator[](int idx) { return Element(idx); }
    T &Head() { return Element(HeadIndex()); } // as Element: no failure reported on an empty queue
    T &Tail() { return Element(TailIndex()); } // as Element: no failure reported on an empty queue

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
    // Moves the head into *pOut (when given) and removes it; false when empty (*pOut untouched).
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
    // As PopItemHead at the other end: false when empty (*pOut untouched).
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
    // Removes any element; a middle element only with unstable removal allowed (otherwise it
    // stays, after a failed assertion). A position without an element removes nothing.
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
