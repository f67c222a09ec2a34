// The network test's graph: samples to scene items, with the item bound.
#include "shell/panels/networktestgraph.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPen>

CNetworkTestGraph::CNetworkTestGraph(size_t cMaxItems) : m_pScene(new QGraphicsScene()), m_cMaxItems(cMaxItems)
{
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

void CNetworkTestGraph::Draw(const QList<float> &vecSamples)
{
    for (float flSample : vecSamples) {
        NetworkGraphItem_t item;
        if (!m_Builder.BAddSample(flSample, &item))
            continue;
        if (item.m_bLost) {
            auto *pDot = new QGraphicsEllipseItem(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
            pDot->setPen(QPen(Qt::red));
            pDot->setBrush(QBrush(Qt::red));
            AddItem(pDot);
        } else {
            auto *pLine = new QGraphicsLineItem(item.m_x1, item.m_y1, item.m_x2, item.m_y2);
            pLine->setPen(QPen(Qt::white));
            AddItem(pLine);
        }
    }
}
