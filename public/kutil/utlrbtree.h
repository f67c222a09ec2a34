// Red-black tree whose nodes live in one growable array and refer to each other by 32-bit
// indices, so links stay valid when the array is reallocated. The user finds the insertion
// point with its own key comparison; the tree links the node and restores the red-black rules.
#pragma once

#include "kutil/utlmemory.h"

struct UtlRBTreeLinks_t
{
    int32 m_Left;
    int32 m_Right; // in a free node: the next free node, or -1
    int32 m_Parent;
    int32 m_Tag;   // colour: 0 red, 1 black
};

enum
{
    UTLRBTREE_RED = 0,
    UTLRBTREE_BLACK = 1
};

// Links a new node and rebalances. The node array is addressed as base + index * node size,
// with the links at the start of every node, so one copy of this code serves every payload.
// Neither can fail; the indices are the caller's to get right (they are not checked).
void UtlRBTree_LinkNewNode(uint8 *pBase, size_t nNodeSize, UtlRBTreeLinks_t *pSentinel, int32 *pRoot, int32 iNode,
                           int32 iParent, bool bIsLeft);
void UtlRBTree_RebalanceAfterInsert(uint8 *pBase, size_t nNodeSize, UtlRBTreeLinks_t *pSentinel, int32 *pRoot,
                                    int32 iNode);

template <typename T> class CUtlRedBlackTree
{
public:
    struct Node_t
    {
        UtlRBTreeLinks_t m_Links;
        T m_Data;
    };

    CUtlRedBlackTree()
    {
        m_Sentinel.m_Left = m_Sentinel.m_Right = m_Sentinel.m_Parent = -1;
        m_Sentinel.m_Tag = UTLRBTREE_BLACK;
    }
    CUtlRedBlackTree(const CUtlRedBlackTree &) = delete;
    CUtlRedBlackTree &operator=(const CUtlRedBlackTree &) = delete;
    ~CUtlRedBlackTree() { Purge(); }

    static int InvalidIndex() { return -1; }
    int Count() const { return m_NumElements; }
    int Root() const { return m_Root; }
    int FirstFree() const { return m_FirstFree; }
    int NumSlotsUsed() const { return m_TotalElements; }
    int NumAllocated() const { return m_Elements.NumAllocated(); } // 0 when nothing is allocated
    bool IsValidIndex(int i) const { return i >= 0 && i < m_TotalElements; } // false for -1 and slots never taken

    // Unchecked: i must be a valid index (otherwise the access is out of bounds).
    T &Element(int i) { return m_Elements[i].m_Data; }
    const T &Element(int i) const { return m_Elements[i].m_Data; } // as the other: no failure reported
    T &operator[](int i) { return Element(i); }
    const T &operator[](int i) const { return Element(i); }
    // The links of node i: -1 when there is no such neighbour. -1 (the sentinel) gives -1 and
    // black; another index is unchecked.
    int LeftChild(int i) const { return Links(i).m_Left; }
    int RightChild(int i) const { return Links(i).m_Right; } // as LeftChild: -1 when none
    int Parent(int i) const { return Links(i).m_Parent; } // as LeftChild: -1 for the root
    bool IsRed(int i) const { return Links(i).m_Tag == UTLRBTREE_RED; } // false for the sentinel
    bool IsBlack(int i) const { return Links(i).m_Tag == UTLRBTREE_BLACK; } // true for the sentinel (-1)

    // Index of the node whose key equals key, or -1. less(a, b) compares a key with payloads
    // in both orders: less(key, payload) and less(payload, key).
    template <typename K, typename Less> int Find(const K &key, Less less) const
    {
        int i = m_Root;
        while (i >= 0) {
            const T &d = m_Elements[i].m_Data;
            if (less(key, d))
                i = Links(i).m_Left;
            else if (less(d, key))
                i = Links(i).m_Right;
            else
                return i;
        }
        return -1;
    }

    // Inserts a copy of value, or assigns it to the node with an equal key. Returns the index;
    // -1 when AllocNode fails (never with the tree's own heap memory), the tree unchanged.
    template <typename Less> int InsertOrReplace(const T &value, Less less)
    {
        int iParent = -1;
        bool bLeft = false;
        int i = m_Root;
        while (i >= 0) {
            const T &d = m_Elements[i].m_Data;
            iParent = i;
            if (less(value, d)) {
                bLeft = true;
                i = Links(i).m_Left;
            } else if (less(d, value)) {
                bLeft = false;
                i = Links(i).m_Right;
            } else {
                m_Elements[i].m_Data = value;
                return i;
            }
        }
        int iNew = AllocNode();
        if (iNew < 0)
            return -1;
        LinkNewNode(iNew, iParent, bLeft);
        ++m_NumElements;
        new (&m_Elements[iNew].m_Data) T(value);
        return iNew;
    }

    // Takes a free node or a fresh slot (growing the array by the kutil rule; an exhausted heap
    // ends the process); -1 when the array is caller memory and full.
    int AllocNode()
    {
        KUTIL_ASSERT_RELOCATABLE(T);
        int i;
        if (m_FirstFree != -1) {
            i = m_FirstFree;
            m_FirstFree = m_Elements[i].m_Links.m_Right;
        } else {
            if (m_TotalElements >= m_Elements.NumAllocated())
                m_Elements.Grow(1);
            if (m_TotalElements >= m_Elements.NumAllocated())
                return -1;
            i = m_TotalElements++;
        }
        m_pElementView = m_Elements.Base();
        return i;
    }

    void LinkNewNode(int iNode, int iParent, bool bIsLeft)
    {
        UtlRBTree_LinkNewNode(reinterpret_cast<uint8 *>(m_Elements.Base()), sizeof(Node_t), &m_Sentinel, &m_Root,
                              iNode, iParent, bIsLeft);
    }

    // In-order walk: the smallest node first; -1 when the tree is empty.
    int FirstInorder() const
    {
        int i = m_Root;
        if (i < 0)
            return -1;
        while (Links(i).m_Left >= 0)
            i = Links(i).m_Left;
        return i;
    }
    // The node after i in order; -1 when i is the last one. i must be a valid node (unchecked).
    int NextInorder(int i) const
    {
        if (Links(i).m_Right >= 0) {
            i = Links(i).m_Right;
            while (Links(i).m_Left >= 0)
                i = Links(i).m_Left;
            return i;
        }
        int p = Links(i).m_Parent;
        while (p >= 0 && i == Links(p).m_Right) {
            i = p;
            p = Links(p).m_Parent;
        }
        return p;
    }

    void RemoveAll()
    {
        for (int i = FirstInorder(); i >= 0; i = NextInorder(i))
            m_Elements[i].m_Data.~T();
        m_Root = -1;
        m_NumElements = 0;
        m_FirstFree = -1;
        m_TotalElements = 0;
    }
    void Purge()
    {
        RemoveAll();
        m_Elements.Purge();
        m_pElementView = nullptr;
    }

private:
    // The sentinel for a negative index; another index is unchecked (no failure reported).
    const UtlRBTreeLinks_t &Links(int i) const { return i < 0 ? m_Sentinel : m_Elements[i].m_Links; }

    UtlRBTreeLinks_t m_Sentinel;
    Node_t *m_pElementView = nullptr;
    int m_Root = -1;
    int m_NumElements = 0;
    int m_FirstFree = -1;
    int m_TotalElements = 0;
    CUtlMemory<Node_t> m_Elements;
};
