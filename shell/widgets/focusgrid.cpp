// Focus navigation between rows of widgets.
#include "shell/widgets/focusgrid.h"

#include <QWidget>

#include <cstdlib>
#include <limits>

namespace {
bool BSelectable(const QWidget *pWidget)
{
    return pWidget && pWidget->isVisible() && pWidget->isEnabled();
}

bool BRowSelectable(const QList<QWidget *> &vecRow)
{
    for (const QWidget *pWidget : vecRow)
        if (BSelectable(pWidget))
            return true;
    return false;
}

QPoint GlobalCentre(const QWidget *pWidget)
{
    return pWidget->mapToGlobal(QPoint((pWidget->width() - 1) / 2, (pWidget->height() - 1) / 2));
}
} // namespace

void CFocusGrid::AddRow(const QList<QWidget *> &vecRow)
{
    m_vecRows.append(vecRow);
}

void CFocusGrid::AddRow(QWidget *pWidget)
{
    m_vecRows.append(QList<QWidget *>{pWidget});
}

void CFocusGrid::InsertFirstRow(const QList<QWidget *> &vecRow)
{
    m_vecRows.prepend(vecRow);
}

int CFocusGrid::FindRow(QWidget *pCurrent, EDirection eDirection) const
{
    if (!pCurrent)
        return m_vecRows.isEmpty() ? -1 : 0;
    int nRow = -1;
    for (int i = 0; i < int(m_vecRows.size()) && nRow < 0; ++i)
        if (m_vecRows[i].contains(pCurrent))
            nRow = i;
    if (nRow < 0)
        return -1;
    switch (eDirection) {
    case k_ELeft:
    case k_ERight:
        return nRow;
    case k_EUp:
        for (int i = nRow - 1; i >= 0; --i)
            if (BRowSelectable(m_vecRows[i]))
                return i;
        return -1;
    case k_EDown:
        for (int i = nRow + 1; i < int(m_vecRows.size()); ++i)
            if (BRowSelectable(m_vecRows[i]))
                return i;
        return -1;
    }
    return -1;
}

QWidget *CFocusGrid::FindNearest(QWidget *pCurrent, EDirection eDirection) const
{
    int nRow = FindRow(pCurrent, eDirection);
    if (nRow < 0)
        return pCurrent;
    QPoint reference = pCurrent ? GlobalCentre(pCurrent) : QPoint(0, 0);
    QWidget *pBest = pCurrent;
    long long llBest = std::numeric_limits<long long>::max();
    for (QWidget *pCandidate : m_vecRows[nRow]) {
        if (!BSelectable(pCandidate))
            continue;
        QPoint centre = GlobalCentre(pCandidate);
        if (pCurrent) {
            bool bInDirection = (eDirection == k_EUp && centre.y() < reference.y()) ||
                                (eDirection == k_EDown && centre.y() > reference.y()) ||
                                (eDirection == k_ELeft && centre.x() < reference.x()) ||
                                (eDirection == k_ERight && centre.x() > reference.x());
            if (!bInDirection)
                continue;
        }
        long long llDistance = std::llabs(centre.x() - reference.x()) + std::llabs(centre.y() - reference.y());
        if (llDistance < llBest) {
            llBest = llDistance;
            pBest = pCandidate;
        }
    }
    return pBest;
}
