// CFocusGrid: the rows of selectable widgets a panel's d-pad moves through, answering which
// widget comes next in a direction by the widgets' real on-screen positions.
//
// A widget is selectable when it is visible and enabled; rows with none are jumped over. The
// grid does not own its widgets; its owner deletes the grid. GUI thread only.
#pragma once

#include <QList>

class QWidget;

class CFocusGrid
{
public:
    enum EDirection { k_EUp, k_EDown, k_ELeft, k_ERight };

    CFocusGrid() = default;

    void AddRow(const QList<QWidget *> &vecRow);
    void AddRow(QWidget *pWidget);
    // Puts a row in front of the others (the panel header's buttons).
    void InsertFirstRow(const QList<QWidget *> &vecRow);
    int RowCount() const { return int(m_vecRows.size()); }
    const QList<QWidget *> &Row(int nRow) const { return m_vecRows[nRow]; }

    // The widget to select next from pCurrent (which may be null: no selection yet); pCurrent
    // itself when there is none in that direction.
    QWidget *Up(QWidget *pCurrent) const { return FindNearest(pCurrent, k_EUp); }
    QWidget *Down(QWidget *pCurrent) const { return FindNearest(pCurrent, k_EDown); }
    QWidget *Left(QWidget *pCurrent) const { return FindNearest(pCurrent, k_ELeft); }
    QWidget *Right(QWidget *pCurrent) const { return FindNearest(pCurrent, k_ERight); }
    QWidget *Next(QWidget *pCurrent, EDirection eDirection) const { return FindNearest(pCurrent, eDirection); }

private:
    // Index of the row to search, or -1.
    int FindRow(QWidget *pCurrent, EDirection eDirection) const;
    QWidget *FindNearest(QWidget *pCurrent, EDirection eDirection) const;

    QList<QList<QWidget *>> m_vecRows;
};
