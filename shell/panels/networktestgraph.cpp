// The network test's graph: samples to scene items, with the item bound.
#include "shell/panels/networktestgraph.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPen>

CNetworkTestGraph::CNetworkTestGraph(size_t cMaxItems) : m_pScene(new QGraphicsScene()), m_cMaxItems(cMaxItems)
{
    // Items come and go every tick and are never looked up by position: a spatial index would
    // only make each removal expensive.
    m_pScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_Builder.Reset();
}

CNetworkTestGraph::~CNetworkTestGraph()
{
    m_Items.Clear();
    delete m_pScene;
}

void CNetworkTestGraph::AddItem(QGraphicsItem *pItem)
{
    m_pScene->addItem(pItem);
    ++m_cItems;
    if (m_cMaxItems == 0)
        return;
    if (QGraphicsItem *pOld = m_Items.Push(pItem)) {
        m_pScene->removeItem(pOld);
        delete pOld;
        --m_cItems;
    }
}

// Once the bound is reached the oldest item is moved to the new place when it is of the same
// kind (nearly always a line), so a long search neither allocates nor touches the scene's lists.
QGraphicsItem *CNetworkTestGraph::TakeOldest(int nType)
{
    if (m_cMaxItems == 0 || m_Items.Size() < m_cMaxItems || m_Items.Front()->type() != nType)
        return nullptr;
    return m_Items.Rotate();
}

void CNetworkTestGraph::Draw(const QList<float> &vecSamples)
{
    for (float flSample : vecSamples) {
        NetworkGraphItem_t item;
        if (!m_Builder.BAddSample(flSample, &item))
            continue;
        if (item.m_bLost) {
            if (auto *pDot = static_cast<QGraphicsEllipseItem *>(TakeOldest(QGraphicsEllipseItem::Type))) {
                pDot->setRect(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
                continue;
            }
            auto *pDot = new QGraphicsEllipseItem(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
            pDot->setPen(QPen(Qt::red));
            pDot->setBrush(QBrush(Qt::red));
            AddItem(pDot);
        } else {
            if (auto *pLine = static_cast<QGraphicsLineItem *>(TakeOldest(QGraphicsLineItem::Type))) {
                pLine->setLine(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
                continue;
            }
            auto *pLine = new QGraphicsLineItem(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
            pLine->setPen(QPen(Qt::white));
            AddItem(pLine);
        }
    }
}
