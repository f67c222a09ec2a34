// Hash map with separate chaining through an index-linked node array.
//
// Buckets hold the index of their first node, nodes the index of the next one (-1 ends a
// chain). Free nodes are chained through the same field: -2 marks the last free node and
// -(i) - 3 names node i as the next free one. Bucket counts are powers of two (at least 16) that
// double when the element count reaches the bucket count; after a doubling the old buckets are
// moved a few at a time during later inserts and removals, while lookups also search the older
// positions (down to the lowest mask, skipping buckets already moved).
//
// Node indices stay valid while other elements come and go; a removed index is reused by a
// later insert. Iterate with: for (int i = 0; i < map.MaxElement(); ++i) if (map.IsValidIndex(i)).
//
// Growth cannot fail: an exhausted heap ends the process with a log line (see utlmemory.h).
// Access by index is not checked.
#pragma once

#include <functional>
#include <type_traits>

#include "kutil/bitstring.h"
#include "kutil/utlvector.h"

// Hash of integer, enum and pointer keys: the key's own value.
template <typename K> struct CUtlHashMapKeyItself
{
    // Never fails: the low 32 bits XOR the high 32 bits.
    uint32 operator()(const K &k) const
    {
        if constexpr (std::is_pointer_v<K>) {
            uintptr_t v = reinterpret_cast<uintptr_t>(k);
            return uint32(v) ^ uint32(uint64(v) >> 32);
        } else {
            return uint32(uint64(k) ^ (uint64(k) >> 32));
        }
    }
};

template <typename K, typename V, typename H = CUtlHashMapKeyItself<K>, typename Eq = std::equal_to<K>>
class CUtlHashMap
{
public:
    typedef K KeyType_t;
    typedef V ElemType_t;

    CUtlHashMap() = default;
    CUtlHashMap(const CUtlHashMap &) = delete;
    CUtlHashMap &operator=(const CUtlHashMap &) = delete;
    ~CUtlHashMap() { Purge(); }

    static int InvalidIndex() { return -1; }
    int Count() const { return m_nElements; }
    bool IsEmpty() const { return m_nElements == 0; } // true when no element is held
    // One past the highest index ever used (the iteration bound).
    int MaxElement() const { return m_nMaxElement; }
    int NumBuckets() const { return m_vecBuckets.Count(); } // 0 when nothing was inserted yet
    int NumAllocatedNodes() const { return m_memNodes.NumAllocated(); } // 0 when nothing was inserted yet
    // Whether old buckets are still being moved after a doubling; false once all are moved.
    bool IsRehashing() const { return m_nRehashCursor < m_nRehashEnd; }

    // Whether i holds an element; false for negative, never used and removed indices.
    bool IsValidIndex(int i) const { return i >= 0 && i < m_nMaxElement && Node(i).m_iNext >= -1; }
    int FirstIndex() const { return NextIndex(-1); } // as NextIndex: -1 when the map is empty
    // The next index above i that holds an element; -1 when there is none.
    int NextIndex(int i) const
    {
        for (++i; i < m_nMaxElement; ++i)
            if (Node(i).m_iNext >= -1)
                return i;
        return -1;
    }

    // Unchecked: i must be a valid index (otherwise the access is out of bounds or reads a
    // removed node).
    const K &Key(int i) const { return *Node(i).KeyPtr(); }
    V &Element(int i) { return *Node(i).ValuePtr(); } // as Key: unchecked, no failure reported
    const V &Element(int i) const { return *Node(i).ValuePtr(); } // as Key: unchecked, no failure reported
    V &operator[](int i) { return Element(i); }
    const V &operator[](int i) const { return Element(i); }

    // The index of an element with the key (with duplicates: one of them); -1 when none has it.
    int Find(const K &key) const
    {
        if (m_nElements == 0)
            return -1;
        const uint32 h = m_hash(key);
        const int nBuckets = m_vecBuckets.Count();
        int idx = FindInChain(m_vecBuckets[int(h & uint32(nBuckets - 1))], key);
        if (idx >= 0)
            return idx;
        for (int m = (nBuckets - 1) >> 1; m >= m_nMinRehashedBucket && m > 0; m >>= 1) {
            int b = int(h & uint32(m));
            if (b < m_nRehashCursor || m_bitsMigratedBuckets.IsBitSet(b))
                break;
            idx = FindInChain(m_vecBuckets[b], key);
            if (idx >= 0)
                return idx;
        }
        return -1;
    }
    bool HasElement(const K &key) const { return Find(key) >= 0; } // false when no element has the key

    // Adds a node with the key and an unconstructed value (the caller constructs it in place
    // at &Element(index)). Without duplicates, an equal key gives -1 and its index in *pExisting
    // (nothing added). -1 with -1 in *pExisting when caller-owned node memory is full (after a
    // failed assertion); *pExisting is -1 on success.
    int InsertUnconstructed(const K &key, int *pExisting, bool bAllowDuplicates)
    {
        KUTIL_ASSERT_RELOCATABLE(K);
        KUTIL_ASSERT_RELOCATABLE(V);
        const int nBuckets = m_vecBuckets.Count();
        if (m_nElements >= nBuckets)
            EnsureCapacity(std::max(16, nBuckets + std::min(nBuckets / 2, NodeCap())));
        const int nAlloc = m_memNodes.NumAllocated();
        if (m_nElements >= nAlloc) {
            if (m_memNodes.IsExternallyAllocated()) {
                Assert(0);
                if (pExisting)
                    *pExisting = -1;
                return -1;
            }
            int nNew = UtlMemory_CalcNewAllocationCount(nAlloc, m_memNodes.GetGrowSize(),
                                                         nAlloc + std::max(1, std::min(nAlloc / 2, NodeCap())), sizeof(Node_t));
            m_memNodes.EnsureCapacity(nNew);
        }

        IncrementalRehash();

        const uint32 h = m_hash(key);
        const int nBucketsNow = m_vecBuckets.Count();
        for (int m = (nBucketsNow >> 1) - 1; m >= m_nMinRehashedBucket && m > 0; m >>= 1) {
            int b = int(h & uint32(m));
            if (b < m_nRehashCursor || m_bitsMigratedBuckets.IsBitSet(b))
                break;
            MoveBucket(b);
        }

        int &head = m_vecBuckets[int(h & uint32(nBucketsNow - 1))];
        if (!bAllowDuplicates) {
            int idx = FindInChain(head, key);
            if (idx >= 0) {
                if (pExisting)
                    *pExisting = idx;
                return -1;
            }
        }

        int idx;
        if (m_nElements == m_nMaxElement) {
            idx = m_nMaxElement++;
        } else {
            idx = m_iFreeHead;
            m_iFreeHead = -Node(idx).m_iNext - 3;
        }
        ++m_nElements;
        Node_t &n = Node(idx);
        new (n.KeyPtr()) K(key);
        n.m_iNext = head;
        head = idx;
        if (pExisting)
            *pExisting = -1;
        return idx;
    }

    // Insert or replace: an existing key keeps its index and takes the new value. The index;
    // -1 when caller-owned node memory is full (never with the map's own heap memory).
    int Insert(const K &key, const V &value)
    {
        int iExisting;
        int idx = InsertUnconstructed(key, &iExisting, false);
        if (idx < 0) {
            if (iExisting < 0)
                return -1;
            Element(iExisting) = value;
            return iExisting;
        }
        new (Node(idx).ValuePtr()) V(value);
        return idx;
    }
    // As Insert(key, value) with a default-made value, but an existing key keeps its value: the
    // index, or -1 when caller-owned node memory is full.
    int Insert(const K &key)
    {
        int iExisting;
        int idx = InsertUnconstructed(key, &iExisting, false);
        if (idx < 0)
            return iExisting;
        new (Node(idx).ValuePtr()) V();
        return idx;
    }
    // Adds a further element even when the key is held already: the new index, or -1 when
    // caller-owned node memory is full.
    int InsertWithDupes(const K &key, const V &value)
    {
        int idx = InsertUnconstructed(key, nullptr, true);
        if (idx >= 0)
            new (Node(idx).ValuePtr()) V(value);
        return idx;
    }

    // An index that holds no element removes nothing, after a failed assertion ("CUtlHashMap::
    // RemoveAt - Invalid index"); so does a node its bucket does not lead to.
    void RemoveAt(int i)
    {
        if (i < 0 || i >= m_nMaxElement || Node(i).m_iNext <= -2) {
            AssertMsg(false, "CUtlHashMap::RemoveAt - Invalid index");
            return;
        }
        IncrementalRehash();

        const K &key = *Node(i).KeyPtr();
        const uint32 h = m_hash(key);
        const int nBuckets = m_vecBuckets.Count();
        int *pLink = FindLinkTo(&m_vecBuckets[int(h & uint32(nBuckets - 1))], i);
        for (int m = (nBuckets - 1) >> 1; !pLink && m >= m_nMinRehashedBucket && m > 0; m >>= 1) {
            int b = int(h & uint32(m));
            if (b < m_nRehashCursor || m_bitsMigratedBuckets.IsBitSet(b))
                break;
            pLink = FindLinkTo(&m_vecBuckets[b], i);
        }
        if (!pLink) {
            AssertMsg(false, "CUtlHashMap::RemoveAt - couldn't find bucket for item");
            return;
        }

        Node_t &n = Node(i);
        *pLink = n.m_iNext;
        n.KeyPtr()->~K();
        n.ValuePtr()->~V();
        n.m_iNext = -m_iFreeHead - 3;
        m_iFreeHead = i;
        --m_nElements;
        if (m_nElements == 0)
            EndRehash();
    }
    // Removes one element with the key; false when none has it.
    bool Remove(const K &key)
    {
        int i = Find(key);
        if (i < 0)
            return false;
        RemoveAt(i);
        return true;
    }

    // Destroys every element; buckets and nodes are kept.
    void RemoveAll()
    {
        for (int i = 0; i < m_nMaxElement; ++i) {
            Node_t &n = Node(i);
            if (n.m_iNext >= -1) {
                n.KeyPtr()->~K();
                n.ValuePtr()->~V();
            }
        }
        for (int b = 0; b < m_vecBuckets.Count(); ++b)
            m_vecBuckets[b] = -1;
        m_nElements = 0;
        m_nMaxElement = 0;
        m_iFreeHead = -1;
        EndRehash();
    }

    // Back to the initial state; all storage freed.
    void Purge()
    {
        RemoveAll();
        m_vecBuckets.Purge();
        m_memNodes.Purge();
        m_bitsMigratedBuckets.Resize(0);
        m_nRehashCursor = 0;
        m_nRehashEnd = 0;
        m_nMinRehashedBucket = 1;
    }

    // Node storage for at least n nodes (exact) and at least n buckets (a power of two).
    void EnsureCapacity(int n)
    {
        m_memNodes.EnsureCapacity(n);
        const int nOld = m_vecBuckets.Count();
        if (nOld >= n)
            return;
        int c = std::max(16, nOld);
        while (c < n)
            c *= 2;
        int iFirst = m_vecBuckets.AddMultipleToTail(c - nOld);
        if (iFirst < 0)
            return;
        for (int b = nOld; b < c; ++b)
            m_vecBuckets[b] = -1;
        if (m_nElements == 0) {
            m_nRehashCursor = m_nRehashEnd = c;
            m_nMinRehashedBucket = c - 1;
            m_bitsMigratedBuckets.Resize(0);
        } else {
            // Nodes left over from an unfinished earlier rehash stay findable: the lowest mask
            // is kept.
            m_nRehashEnd = nOld;
            m_nRehashCursor = 0;
            m_bitsMigratedBuckets.Resize(0);
            m_bitsMigratedBuckets.Resize(c);
        }
    }

    // Moves up to five non-empty old buckets to their new positions.
    void IncrementalRehash()
    {
        if (m_nRehashCursor >= m_nRehashEnd)
            return;
        int nMoved = 0;
        while (m_nRehashCursor < m_nRehashEnd && nMoved < 5) {
            int i = m_nRehashCursor++;
            if (m_vecBuckets[i] == -1 || m_bitsMigratedBuckets.IsBitSet(i))
                continue;
            MoveBucket(i);
            ++nMoved;
        }
        if (m_nRehashCursor >= m_nRehashEnd)
            EndRehash();
    }

private:
    struct Node_t
    {
        alignas(K) unsigned char m_key[sizeof(K)];
        alignas(V) unsigned char m_value[sizeof(V)];
        int32 m_iNext;
        // The storage of the key and the value, never null (made or not: the node does not know).
        K *KeyPtr() { return reinterpret_cast<K *>(m_key); }
        const K *KeyPtr() const { return reinterpret_cast<const K *>(m_key); } // never null
        V *ValuePtr() { return reinterpret_cast<V *>(m_value); } // never null
        const V *ValuePtr() const { return reinterpret_cast<const V *>(m_value); } // never null
    };

    // The most nodes one growth step adds (256 MiB of them); never fails.
    static int NodeCap() { return int(0x10000000u / sizeof(Node_t)); }
    // Unchecked: i must lie below NumAllocatedNodes (otherwise the access is out of bounds).
    Node_t &Node(int i) { return m_memNodes.Base()[i]; }
    const Node_t &Node(int i) const { return m_memNodes.Base()[i]; } // as the other: no failure reported

    // The first node from idx on down the chain with the key; -1 when the chain has none.
    int FindInChain(int idx, const K &key) const
    {
        while (idx >= 0) {
            const Node_t &n = Node(idx);
            if (m_eq(*n.KeyPtr(), key))
                return idx;
            idx = n.m_iNext;
        }
        return -1;
    }
    // The link in the chain from *pLink that names iTarget; null when the chain does not hold it.
    int *FindLinkTo(int *pLink, int iTarget)
    {
        while (*pLink >= 0) {
            if (*pLink == iTarget)
                return pLink;
            pLink = &Node(*pLink).m_iNext;
        }
        return nullptr;
    }

    // Marks old bucket b as moved and relinks its nodes that belong elsewhere now.
    void MoveBucket(int b)
    {
        m_bitsMigratedBuckets.SetBit(b);
        const uint32 nMask = uint32(m_vecBuckets.Count() - 1);
        int *pLink = &m_vecBuckets[b];
        while (*pLink >= 0) {
            int idx = *pLink;
            Node_t &n = Node(idx);
            int nb = int(m_hash(*n.KeyPtr()) & nMask);
            if (nb != b) {
                *pLink = n.m_iNext;
                n.m_iNext = m_vecBuckets[nb];
                m_vecBuckets[nb] = idx;
            } else {
                pLink = &n.m_iNext;
            }
        }
    }

    void EndRehash()
    {
        const int n = m_vecBuckets.Count();
        m_nRehashCursor = m_nRehashEnd = n;
        m_nMinRehashedBucket = n - 1;
        m_bitsMigratedBuckets.Resize(0);
    }

    CUtlVector<int32> m_vecBuckets;
    CBitString m_bitsMigratedBuckets;
    CUtlMemory<Node_t> m_memNodes;
    int m_iFreeHead = -1;
    int m_nElements = 0;
    int m_nMaxElement = 0;
    int m_nRehashCursor = 0;
    int m_nRehashEnd = 0;
    int m_nMinRehashedBucket = 1;
    [[no_unique_address]] H m_hash;
    [[no_unique_address]] Eq m_eq;
};
