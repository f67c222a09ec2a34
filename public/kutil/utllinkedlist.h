// Doubly linked list whose nodes live in one growable array and link by index (I: int, or
// unsigned short for compact lists). The all-ones index means "no element", so a list with
// 16-bit indices holds at most 65535 elements. Removed nodes go to the front of a free list and
// are reused first; a free node has its previous index pointing at itself.
//
// Iterate with: for (I i = list.Head(); i != list.InvalidIndex(); i = list.Next(i)).
#pragma once

#include <limits>
#include <typeinfo>

#include "kutil/utlmemory.h"

template <typename T, typename I = int> class CUtlLinkedList
{
public:
    typedef T ElemType_t;
    typedef I IndexType_t;

    CUtlLinkedList() = default;
    CUtlLinkedList(const CUtlLinkedList &) = delete;
    CUtlLinkedList &operator=(const CUtlLinkedList &) = delete;
    ~CUtlLinkedList() { Purge(); }

    static I InvalidIndex() { return I(-1); } // the all-ones index; never fails
    // Largest number of nodes the index type can name (the all-ones value is reserved); never
    // fails.
    static int64 MaxElements() { return int64(std::numeric_limits<I>::max()); }

    int Count() const { return m_ElementCount; }
    bool IsEmpty() const { return m_ElementCount == 0; } // true when no element is linked
    I Head() const { return m_Head; }
    I Tail() const { return m_Tail; }
    I FirstFree() const { return m_FirstFree; }
    // Slots ever taken, free ones included; 0 when none was taken since RemoveAll or Purge.
    int NumSlotsUsed() const { return int(m_TotalElements); }
    // The neighbours of a linked element: the invalid index at either end. Unchecked: i must be
    // a valid index (otherwise the read is out of bounds or follows the free list).
    I Next(I i) const { return Node(i).m_Next; }
    I Previous(I i) const { return Node(i).m_Previous; } // as Next: unchecked, no failure reported

    // Whether i names a linked element; false for the invalid index, a slot never taken and a
    // free slot.
    bool IsValidIndex(I i) const
    {
        if (i == InvalidIndex() || int64(i) < 0 || int64(i) >= int64(m_TotalElements))
            return false;
        return !IsFree(i);
    }

    // Unchecked: i must be a valid index (otherwise the access is out of bounds or reads a free
    // slot).
    T &Element(I i) { return *Node(i).DataPtr(); }
    const T &Element(I i) const { return *Node(i).DataPtr(); } // as the other: unchecked, no failure reported
    T &operator[](I i) { return Element(i); }
    const T &operator[](I i) const { return Element(i); }

    // As InsertBefore at the tail (or the head): the new index, or the invalid index when the
    // index range is exhausted.
    I AddToTail() { return InsertBefore(InvalidIndex()); }
    I AddToTail(const T &src) { return InsertBefore(InvalidIndex(), src); } // as AddToTail(): fails with the invalid index
    I AddToHead(const T &src) { return InsertBefore(m_Head, src); } // as AddToTail(): fails with the invalid index

    // Inserts before the element (at the tail when it is the invalid index). Returns the new
    // node's index, or the invalid index when the index range is exhausted (logged as
    // "... overflow!" with a failed assertion) or before names no linked element (a failed
    // assertion); the list is then unchanged. A free slot is reused first.
    I InsertBefore(I before, const T &src)
    {
        if (before != InvalidIndex() && !IsValidIndex(before)) {
            AssertMsg(false, "Invalid index %u", unsigned(before));
            return InvalidIndex();
        }
        I i = AllocNode();
        if (i == InvalidIndex())
            return i;
        new (Node(i).DataPtr()) T(src);
        Link(before, i);
        return i;
    }
    // As InsertBefore(before, src) with a default-made element: the invalid index on failure.
    I InsertBefore(I before)
    {
        if (before != InvalidIndex() && !IsValidIndex(before)) {
            AssertMsg(false, "Invalid index %u", unsigned(before));
            return InvalidIndex();
        }
        I i = AllocNode();
        if (i == InvalidIndex())
            return i;
        new (Node(i).DataPtr()) T();
        Link(before, i);
        return i;
    }

    // An index that names no linked element removes nothing, after a failed assertion.
    void Remove(I elem)
    {
        if (!IsValidIndex(elem)) {
            AssertMsg(false, "Invalid index %u", unsigned(elem));
            return;
        }
        ListElem_t &n = Node(elem);
        if (n.m_Previous != InvalidIndex())
            Node(n.m_Previous).m_Next = n.m_Next;
        else
            m_Head = n.m_Next;
        if (n.m_Next != InvalidIndex())
            Node(n.m_Next).m_Previous = n.m_Previous;
        else
            m_Tail = n.m_Previous;
        n.DataPtr()->~T();
        n.m_Previous = elem;
        n.m_Next = m_FirstFree;
        m_FirstFree = elem;
        --m_ElementCount;
    }

    void RemoveAll()
    {
        for (I i = m_Head; i != InvalidIndex();) {
            I next = Node(i).m_Next;
            Node(i).DataPtr()->~T();
            i = next;
        }
        m_Head = m_Tail = m_FirstFree = InvalidIndex();
        m_ElementCount = 0;
        m_TotalElements = 0;
    }
    void Purge()
    {
        RemoveAll();
        m_Memory.Purge();
    }

    // The first element, from the head, equal to src; otherwise the invalid index.
    I Find(const T &src) const
    {
        for (I i = m_Head; i != InvalidIndex(); i = Node(i).m_Next)
            if (Element(i) == src)
                return i;
        return InvalidIndex();
    }

private:
    struct ListElem_t
    {
        alignas(T) unsigned char m_Data[sizeof(T)];
        I m_Previous;
        I m_Next;
        // The element's storage, never null (made or not: the node does not know).
        T *DataPtr() { return reinterpret_cast<T *>(m_Data); }
        const T *DataPtr() const { return reinterpret_cast<const T *>(m_Data); } // never null
    };

    // Unchecked: i must lie below NumSlotsUsed (otherwise the access is out of bounds).
    ListElem_t &Node(I i) { return m_Memory.Base()[int64(i)]; }
    const ListElem_t &Node(I i) const { return m_Memory.Base()[int64(i)]; } // as the other: unchecked, no failure reported
    // Whether a taken slot is on the free list; unchecked as Node is.
    bool IsFree(I i) const { return Node(i).m_Previous == i && Node(i).m_Next != i; }

    // A free slot, else a new one (the array grows; an exhausted heap ends the process). The
    // invalid index, logged as "... overflow!" with a failed assertion, when the index type can
    // name no more.
    I AllocNode()
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        if (m_FirstFree != InvalidIndex()) {
            I i = m_FirstFree;
            m_FirstFree = Node(i).m_Next;
            ++m_ElementCount;
            return i;
        }
        if (int64(m_TotalElements) >= MaxElements()) {
            LogError("%s overflow!\n", typeid(CUtlLinkedList).name());
            AssertMsg(false, "%s overflow!", typeid(CUtlLinkedList).name());
            return InvalidIndex();
        }
        if (m_TotalElements >= m_Memory.NumAllocated())
            m_Memory.Grow(1);
        if (m_TotalElements >= m_Memory.NumAllocated())
            return InvalidIndex();
        ++m_ElementCount;
        return I(m_TotalElements++);
    }

    void Link(I before, I i)
    {
        ListElem_t &n = Node(i);
        if (before == InvalidIndex()) {
            n.m_Previous = m_Tail;
            n.m_Next = InvalidIndex();
            if (m_Tail != InvalidIndex())
                Node(m_Tail).m_Next = i;
            else
                m_Head = i;
            m_Tail = i;
            return;
        }
        ListElem_t &b = Node(before);
        n.m_Next = before;
        n.m_Previous = b.m_Previous;
        if (b.m_Previous != InvalidIndex())
            Node(b.m_Previous).m_Next = i;
        else
            m_Head = i;
        b.m_Previous = i;
    }

    CUtlMemory<ListElem_t> m_Memory;
    I m_Head = InvalidIndex();
    I m_Tail = InvalidIndex();
    I m_FirstFree = InvalidIndex();
    int m_ElementCount = 0;
    int m_TotalElements = 0;
};
