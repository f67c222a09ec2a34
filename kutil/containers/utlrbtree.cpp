// Linking and insertion fix-up of the index-linked red-black tree, shared by every payload.
#include "kutil/utlrbtree.h"

namespace {

struct CTreeView
{
    uint8 *m_pBase;
    size_t m_nNodeSize;
    UtlRBTreeLinks_t *m_pSentinel;
    int32 *m_pRoot;

    // Index -1 reads the sentinel.
    UtlRBTreeLinks_t &L(int32 i) const
    {
        return i < 0 ? *m_pSentinel : *reinterpret_cast<UtlRBTreeLinks_t *>(m_pBase + size_t(i) * m_nNodeSize);
    }

    void ReplaceChild(int32 iParent, int32 iOld, int32 iNew) const
    {
        if (iParent < 0)
            *m_pRoot = iNew;
        else if (L(iParent).m_Left == iOld)
            L(iParent).m_Left = iNew;
        else
            L(iParent).m_Right = iNew;
    }

    int32 &Child(int32 n, bool bLeft) const { return bLeft ? L(n).m_Left : L(n).m_Right; }

    // bLeft: left rotation (the right child rises); otherwise the mirror image.
    void Rotate(int32 n, bool bLeft) const
    {
        int32 c = Child(n, !bLeft);
        Child(n, !bLeft) = Child(c, bLeft);
        if (Child(c, bLeft) >= 0)
            L(Child(c, bLeft)).m_Parent = n;
        int32 p = L(n).m_Parent;
        L(c).m_Parent = p;
        ReplaceChild(p, n, c);
        Child(c, bLeft) = n;
        L(n).m_Parent = c;
    }
};

} // namespace

void UtlRBTree_RebalanceAfterInsert(uint8 *pBase, size_t nNodeSize, UtlRBTreeLinks_t *pSentinel, int32 *pRoot, int32 x)
{
    const CTreeView t{pBase, nNodeSize, pSentinel, pRoot};
    while (x != *pRoot && t.L(t.L(x).m_Parent).m_Tag == UTLRBTREE_RED) {
        int32 p = t.L(x).m_Parent;
        int32 g = t.L(p).m_Parent;
        // Both cases at once: bLeft says whether the parent is the grandparent's left child.
        const bool bLeft = (p == t.L(g).m_Left);
        int32 u = t.Child(g, !bLeft);
        if (t.L(u).m_Tag == UTLRBTREE_RED) {
            t.L(p).m_Tag = UTLRBTREE_BLACK;
            t.L(u).m_Tag = UTLRBTREE_BLACK;
            t.L(g).m_Tag = UTLRBTREE_RED;
            x = g;
        } else {
            if (x == t.Child(p, !bLeft)) {
                x = p;
                t.Rotate(x, bLeft);
            }
            int32 px = t.L(x).m_Parent;
            int32 gx = t.L(px).m_Parent;
            t.L(px).m_Tag = UTLRBTREE_BLACK;
            t.L(gx).m_Tag = UTLRBTREE_RED;
            t.Rotate(gx, !bLeft);
        }
    }
    t.L(*pRoot).m_Tag = UTLRBTREE_BLACK;
    // The sentinel stays black whatever the fix-up wrote through index -1.
    pSentinel->m_Tag = UTLRBTREE_BLACK;
}

void UtlRBTree_LinkNewNode(uint8 *pBase, size_t nNodeSize, UtlRBTreeLinks_t *pSentinel, int32 *pRoot, int32 iNode,
                           int32 iParent, bool bIsLeft)
{
    const CTreeView t{pBase, nNodeSize, pSentinel, pRoot};
    UtlRBTreeLinks_t &n = t.L(iNode);
    n.m_Left = -1;
    n.m_Right = -1;
    n.m_Parent = iParent;
    n.m_Tag = UTLRBTREE_RED;
    if (iParent < 0)
        *pRoot = iNode;
    else if (bIsLeft)
        t.L(iParent).m_Left = iNode;
    else
        t.L(iParent).m_Right = iNode;
    UtlRBTree_RebalanceAfterInsert(pBase, nNodeSize, pSentinel, pRoot, iNode);
}
