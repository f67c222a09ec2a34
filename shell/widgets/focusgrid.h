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
    // nRow must be below RowCount: no check is made (Qt asserts in debug builds).
    const QList<QWidget *> &Row(int nRow) const { return m_vecRows[nRow]; }

    // The widget to select next from pCurrent (which may be null: no selection yet); pCurrent
    // itself when there is none in that direction, when pCurrent is in no row, and when the
    // grid has no rows. With no selection only the first row is searched (from the screen's
    // top-left corner), so the answer stays null when that row holds nothing selectable.
    QWidget *Up(QWidget *pCurrent) const { return FindNearest(pCurrent, k_EUp); }
    QWidget *Down(QWidget *pCurrent) const { return FindNearest(pCurrent, k_EDown); } // As Up
    QWidget *Left(QWidget *pCurrent) const { return FindNearest(pCurrent, k_ELeft); } // As Up
    QWidget *Right(QWidget *pCurrent) const { return FindNearest(pCurrent, k_ERight); } // As Up
    QWidget *Next(QWidget *pCurrent, EDirection eDirection) const { return FindNearest(pCurrent, eDirection); } // As Up

private:
    // Index of the row to search: the first for a null pCurrent, pCurrent's own for left and
    // right, the nearest one above or below holding a selectable widget for up and down; -1 when
    // the grid has no rows, pCurrent is in none, or no row in that direction qualifies.
    int FindRow(QWidget *pCurrent, EDirection eDirection) const;
    // As Up, in any direction: the selectable widget of FindRow's row that lies strictly in the
    // direction and is nearest (|dx| + |dy| between the centres; the earlier one on a tie).
    QWidget *FindNearest(QWidget *pCurrent, EDirection eDirection) const;

    QList<QList<QWidget *>> m_vecRows;
};
