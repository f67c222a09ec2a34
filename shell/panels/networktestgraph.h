// CNetworkTestGraph: the network test's live graph as a Qt scene: each sample (a frame's network
// time in ms, or -1 lost) becomes a white line from the previous one or a red dot, and the scene
// keeps at most a bounded number of items (the oldest, long scrolled out of view, give way).
// GUI thread; the graph owns its scene.
#pragma once

#include <QList>

#include "shell/panels/panelrules.h"

class QGraphicsItem;
class QGraphicsScene;

class CNetworkTestGraph
{
public:
    // cMaxItems: the item bound; 0 keeps every item (the benchmark's comparison).
    explicit CNetworkTestGraph(size_t cMaxItems = CBoundedGraphItems<QGraphicsItem *>::k_cMaxItems);
    ~CNetworkTestGraph();
    CNetworkTestGraph(const CNetworkTestGraph &) = delete;
    CNetworkTestGraph &operator=(const CNetworkTestGraph &) = delete;

    QGraphicsScene *Scene() const { return m_pScene; }
    // Draws the samples in order after those drawn before.
    void Draw(const QList<float> &vecSamples);
    // Every sample given to Draw, those that drew nothing included.
    uint32_t SamplesDrawn() const { return m_Builder.SamplesDrawn(); }
    size_t ItemCount() const { return m_cItems; }

private:
    void AddItem(QGraphicsItem *pItem);
    // The oldest item, moved to the newest end, when the bound is reached and it is of nType;
    // null otherwise (no bound, bound not reached, or the oldest is of the other kind), and the
    // caller then makes a new item.
    QGraphicsItem *TakeOldest(int nType);

    QGraphicsScene *m_pScene;
    size_t m_cMaxItems;
    size_t m_cItems = 0;
    CNetworkGraphBuilder m_Builder;
    CBoundedGraphItems<QGraphicsItem *> m_Items;
};
