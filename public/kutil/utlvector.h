// Growable array over CUtlMemory: live elements 0 .. Count() - 1 are contiguous, the slots
// behind them are raw storage. Elements move by memmove, so T must be relocatable.
//
// Failure: growing heap memory cannot fail (an exhausted heap ends the process with a log line,
// see utlmemory.h); over caller memory a full block refuses to grow, and the adding functions
// then return -1 (after a failed assertion) with the vector unchanged. Indexed access is not
// checked.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include "kutil/utlmemory.h"

template <typename T> class CUtlVector
{
public:
    typedef T ElemType_t;
    typedef T *iterator;
    typedef const T *const_iterator;

    explicit CUtlVector(int nGrowSize = 0, int nInitSize = 0) : m_Memory(nGrowSize, nInitSize), m_Size(0) {}
    // Over caller memory that is never grown; nInitialCount elements are taken as live.
    CUtlVector(T *pMemory, int nAllocationCount, int nInitialCount = 0)
        : m_Memory(pMemory, nAllocationCount), m_Size(nInitialCount)
    {
    }
    CUtlVector(const CUtlVector &other) : m_Memory(), m_Size(0) { CopyArray(other.Base(), other.Count()); }
    CUtlVector(CUtlVector &&other) noexcept : m_Memory(std::move(other.m_Memory)), m_Size(other.m_Size)
    {
        other.m_Size = 0;
    }
    CUtlVector(std::initializer_list<T> init) : m_Memory(), m_Size(0)
    {
        EnsureCapacity(int(init.size()));
        for (const T &v : init)
            AddToTail(v);
    }
    ~CUtlVector() { Purge(); }

    CUtlVector &operator=(const CUtlVector &other)
    {
        if (this != &other)
            CopyArray(other.Base(), other.Count());
        return *this;
    }
    CUtlVector &operator=(CUtlVector &&other) noexcept
    {
        if (this != &other) {
            Purge();
            m_Memory.Swap(other.m_Memory);
            std::swap(m_Size, other.m_Size);
        }
        return *this;
    }

    int Count() const { return m_Size; }
    int Size() const { return m_Size; }
    bool IsEmpty() const { return m_Size == 0; } // true when there is no live element
    // The first slot; null while nothing was ever allocated (and after Purge).
    T *Base() { return m_Memory.Base(); }
    const T *Base() const { return m_Memory.Base(); } // as the other Base: null when unallocated
    // Unchecked: i must be a valid index (otherwise the access is out of bounds).
    T &Element(int i) { return m_Memory.Base()[i]; }
    const T &Element(int i) const { return m_Memory.Base()[i]; } // as the other: unchecked, no failure reported
    T &operator[](int i) { return m_Memory.Base()[i]; }
    const T &operator[](int i) const { return m_Memory.Base()[i]; }
    // The first and the last element; unchecked, so an empty vector must not be asked (otherwise
    // the access is out of bounds).
    T &Head() { return Element(0); }
    T &Tail() { return Element(m_Size - 1); } // as Head: no failure is reported for an empty vector
    const T &Tail() const { return Element(m_Size - 1); } // as Head: no failure is reported for an empty vector
    bool IsValidIndex(int i) const { return i >= 0 && i < m_Size; } // false outside 0 .. Count() - 1
    static int InvalidIndex() { return -1; }
    // The slots allocated (live or not); 0 when none are.
    int NumAllocated() const { return m_Memory.NumAllocated(); }
    CUtlMemory<T> &Memory() { return m_Memory; }

    // Ranges for range-for loops; both null for a vector that was never allocated, never a failure.
    iterator begin() { return Base(); }
    iterator end() { return Base() + m_Size; } // as begin: never fails
    const_iterator begin() const { return Base(); } // as the other begin: never fails
    const_iterator end() const { return Base() + m_Size; } // as begin: never fails

    // The index of the first element equal to src; -1 when none is.
    int Find(const T &src) const
    {
        for (int i = 0; i < m_Size; ++i)
            if (Element(i) == src)
                return i;
        return -1;
    }
    bool HasElement(const T &src) const { return Find(src) >= 0; } // false when no element equals src

    // The new element's index (Count() - 1 afterwards); -1 when a full caller-owned block cannot
    // take it (see the file's notes). A source inside the vector is copied before anything moves.
    int AddToTail()
    {
        if (!GrowFor(1))
            return -1;
        new (Base() + m_Size) T();
        return m_Size++;
    }
    // As AddToTail(), copying src: the new index, or -1 when a full caller-owned block refuses it.
    int AddToTail(const T &src)
    {
        if constexpr (k_bAppendByValue) {
            return AppendValue(src);
        } else {
            const int n = m_Size;
            if (n < m_Memory.NumAllocated()) {
                // Room left: nothing moves, so even a source inside the vector stays valid. The
                // check of the source is made where growth could move it.
                new (m_Memory.Base() + n) T(src);
                m_Size = n + 1;
                return n;
            }
            return AddToTailGrow(src);
        }
    }
    // As AddToTail(const T &), moving from src: -1 when a full caller-owned block refuses it (src
    // is then left as it was).
    int AddToTail(T &&src)
    {
        if constexpr (k_bAppendByValue) {
            return AppendValue(src);
        } else {
            const int n = m_Size;
            if (n < m_Memory.NumAllocated()) {
                new (m_Memory.Base() + n) T(std::move(src));
                m_Size = n + 1;
                return n;
            }
            return AddToTailGrow(std::move(src));
        }
    }
    // As InsertBefore(0): 0, or -1 when a full caller-owned block refuses the element.
    int AddToHead() { return InsertBefore(0); }
    int AddToHead(const T &src) { return InsertBefore(0, src); } // as InsertBefore(0, src): -1 when refused

    // Inserts at elem (0 ... Count()), moving the later elements up; returns elem. -1, with the
    // vector unchanged, for an elem beyond Count() (after a failed assertion) or when a full
    // caller-owned block refuses the element. A source inside the vector is copied first.
    int InsertBefore(int elem)
    {
        Assert((unsigned)elem <= (unsigned)m_Size);
        if ((unsigned)elem > (unsigned)m_Size)
            return -1;
        if (!GrowFor(1))
            return -1;
        ShiftUp(elem, 1);
        new (Base() + elem) T();
        ++m_Size;
        return elem;
    }
    // As InsertBefore(elem), copying src: elem, or -1 (nothing inserted).
    int InsertBefore(int elem, const T &src)
    {
        Assert((&src < m_Memory.Base()) || (&src >= (m_Memory.Base() + m_Size)));
        Assert((unsigned)elem <= (unsigned)m_Size);
        if ((unsigned)elem > (unsigned)m_Size)
            return -1;
        // An overlapping source is still copied: take the copy before the block can move.
        if (IsInside(&src)) {
            T tmp(src);
            return InsertBefore(elem, tmp);
        }
        if (!GrowFor(1))
            return -1;
        ShiftUp(elem, 1);
        new (Base() + elem) T(src);
        ++m_Size;
        return elem;
    }

    // Inserts num copies of pToCopy[0 ... num - 1] (default-made elements for null) at elem and
    // returns elem. Nothing is inserted, and elem itself returned, for num <= 0 or an elem
    // beyond Count() (the latter after a failed assertion); -1 when a full caller-owned block
    // cannot take them. A source overlapping the vector is copied first.
    int InsertMultipleBefore(int elem, int num, const T *pToCopy = nullptr)
    {
        Assert(!pToCopy || (pToCopy + num <= Base()) || (pToCopy >= (Base() + Count())));
        Assert((unsigned)elem <= (unsigned)m_Size);
        if (num <= 0 || (unsigned)elem > (unsigned)m_Size)
            return elem;
        if (pToCopy && pToCopy < Base() + Count() && pToCopy + num > Base()) {
            CUtlVector<T> tmp;
            tmp.CopyArray(pToCopy, num);
            return InsertMultipleBefore(elem, num, tmp.Base());
        }
        if (!GrowFor(num))
            return -1;
        ShiftUp(elem, num);
        for (int i = 0; i < num; ++i) {
            if (pToCopy)
                new (Base() + elem + i) T(pToCopy[i]);
            else
                new (Base() + elem + i) T();
        }
        m_Size += num;
        return elem;
    }
    // As InsertMultipleBefore at the tail: the first new index (Count() for num <= 0), or -1.
    int AddMultipleToTail(int num, const T *pToCopy = nullptr) { return InsertMultipleBefore(m_Size, num, pToCopy); }

    // Replaces the contents with copies of pArray[0 ... size - 1] (an overlapping source is copied
    // first). A caller-owned block too small for them leaves the vector empty (after a failed
    // assertion).
    void CopyArray(const T *pArray, int size)
    {
        Assert(!pArray || (Base() >= (pArray + size)) || (pArray >= (Base() + Count())));
        if (pArray && pArray < Base() + Count() && pArray + size > Base()) {
            CUtlVector<T> tmp;
            tmp.CopyArray(pArray, size);
            *this = std::move(tmp);
            return;
        }
        RemoveAll();
        if (size <= 0)
            return;
        EnsureCapacity(size);
        if (m_Memory.NumAllocated() < size)
            return;
        for (int i = 0; i < size; ++i)
            new (Base() + i) T(pArray[i]);
        m_Size = size;
    }

    // Destroys elements down to count or adds default-made ones up to it. A negative count is
    // ignored (after a failed assertion); a caller-owned block too small leaves the count as it
    // was.
    void SetCount(int count)
    {
        Assert(count >= 0);
        if (count < 0)
            return;
        while (m_Size > count)
            Destruct(--m_Size);
        if (count > m_Size) {
            if (!GrowFor(count - m_Size))
                return;
            for (int i = m_Size; i < count; ++i)
                new (Base() + i) T();
            m_Size = count;
        }
    }
    void SetSize(int count) { SetCount(count); }

    void EnsureCapacity(int num) { m_Memory.EnsureCapacity(num); }

    // Remove keeps the order, FastRemove moves the last element into the hole. An invalid index
    // (or range) removes nothing, after a failed assertion.
    void Remove(int elem)
    {
        Assert(IsValidIndex(elem));
        if (!IsValidIndex(elem))
            return;
        Destruct(elem);
        int nMove = m_Size - elem - 1;
        if (nMove > 0)
            memmove(static_cast<void *>(Base() + elem), static_cast<const void *>(Base() + elem + 1), size_t(nMove) * sizeof(T));
        --m_Size;
    }
    void RemoveMultiple(int elem, int num)
    {
        Assert(elem >= 0 && num >= 0 && elem + num <= m_Size);
        if (elem < 0 || num <= 0 || elem + num > m_Size)
            return;
        for (int i = elem + num - 1; i >= elem; --i)
            Destruct(i);
        int nMove = m_Size - elem - num;
        if (nMove > 0)
            memmove(static_cast<void *>(Base() + elem), static_cast<const void *>(Base() + elem + num), size_t(nMove) * sizeof(T));
        m_Size -= num;
    }
    void FastRemove(int elem)
    {
        Assert(IsValidIndex(elem));
        if (!IsValidIndex(elem))
            return;
        Destruct(elem);
        if (elem != m_Size - 1)
            memcpy(static_cast<void *>(Base() + elem), static_cast<const void *>(Base() + m_Size - 1), sizeof(T));
        --m_Size;
    }
    // Remove or FastRemove of the first element equal to src; false when none is (nothing
    // removed).
    bool FindAndRemove(const T &src)
    {
        int i = Find(src);
        if (i < 0)
            return false;
        Remove(i);
        return true;
    }
    // As FindAndRemove, by FastRemove: false when no element equals src.
    bool FindAndFastRemove(const T &src)
    {
        int i = Find(src);
        if (i < 0)
            return false;
        FastRemove(i);
        return true;
    }
    void RemoveAll()
    {
        for (int i = m_Size; --i >= 0;)
            Destruct(i);
        m_Size = 0;
    }
    void Purge()
    {
        RemoveAll();
        m_Memory.Purge();
    }
    void Swap(CUtlVector &other)
    {
        m_Memory.Swap(other.m_Memory);
        std::swap(m_Size, other.m_Size);
    }
    void Sort(bool (*pfnLess)(const T &, const T &)) { std::sort(begin(), end(), pfnLess); }

private:
    // Small trivially copyable elements are appended from a copy taken first: the value then
    // stays in registers and is stored straight into its slot (no temporary written in parts
    // and read back whole). Because the copy exists before the block can move, a source inside
    // the vector is safe here and is not reported; taking the source's address for that check
    // would keep every appended value in memory.
    static constexpr bool k_bAppendByValue =
        std::is_trivially_copyable_v<T> && std::is_copy_constructible_v<T> && sizeof(T) <= 32;

    //
    // The count is handled as unsigned (it is never negative): the new count then serves as the
    // next slot index without a sign extension, so a run of appends carries one addition from
    // element to element instead of an addition and an extension.
    __attribute__((always_inline)) int AppendValue(const T value)
    {
        const uint32 n = uint32(m_Size);
        if (__builtin_expect(n >= uint32(m_Memory.NumAllocated()), 0)) {
            // The growth path works on an opaque copy of the count: otherwise the compiler
            // computes count + 1 for it ahead of the branch and the fast path then carries the
            // count through an extra register move on every append.
            uint32 nCur = n;
            asm("" : "+r"(nCur));
            if (!GrowTo(int(nCur) + 1)) {
                // Rewriting the unchanged count lets the compiler keep it in a register
                // across a run of appends instead of reloading it after every store.
                m_Size = int(n);
                return -1;
            }
        }
        new (m_Memory.Base() + n) T(value);
        m_Size = int(n + 1);
        return int(n);
    }

    // Growing appends: the source is checked (growth could move it) and copied first when it
    // lies inside the vector.
    template <typename U> __attribute__((noinline)) int AddToTailGrow(U &&src)
    {
        Assert((&src < m_Memory.Base()) || (&src >= (m_Memory.Base() + m_Size)));
        if (IsInside(&src)) {
            T tmp(std::forward<U>(src));
            return AddToTailGrow(std::move(tmp));
        }
        if (!GrowFor(1))
            return -1;
        new (Base() + m_Size) T(std::forward<U>(src));
        return m_Size++;
    }

    // False when the room cannot be had (a full caller-owned block): the caller then adds nothing.
    bool GrowFor(int n) { return GrowTo(m_Size + n); }
    // As GrowFor, to a total of nNeeded slots: false when a caller-owned block is smaller.
    bool GrowTo(int nNeeded)
    {
        if (nNeeded > m_Memory.NumAllocated())
            m_Memory.Grow(nNeeded - m_Memory.NumAllocated());
        return nNeeded <= m_Memory.NumAllocated();
    }
    // Whether p points at a live element; false for anything outside them (the spare slots too).
    bool IsInside(const T *p) const { return p >= m_Memory.Base() && p < m_Memory.Base() + m_Size; }
    void ShiftUp(int elem, int n)
    {
        int nMove = m_Size - elem;
        if (nMove > 0)
            memmove(static_cast<void *>(Base() + elem + n), static_cast<const void *>(Base() + elem), size_t(nMove) * sizeof(T));
    }
    void Destruct(int i) { Base()[i].~T(); }

    CUtlMemory<T> m_Memory;
    int m_Size;
};

template <typename T> struct CUtlRelocatable<CUtlVector<T>> : std::true_type {};
