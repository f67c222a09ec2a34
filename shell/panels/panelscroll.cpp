// The settings-area panels' scroll area (see panelscroll.h).
#include "shell/panels/panelscroll.h"

#include <QScrollArea>
#include <QScroller>

QScrollArea *MakeDragScrollArea(QWidget *pInner)
{
    auto *pArea = new QScrollArea;
    pArea->setWidgetResizable(true);
    pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(pArea, QScroller::LeftMouseButtonGesture);
    pArea->setWidget(pInner);
    return pArea;
}
