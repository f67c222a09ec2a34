// The scroll area the settings-area panels put their rows and tiles in: resizable, no scroll
// bars, scrolled by dragging with the left mouse button. GUI thread.
#pragma once

// Margins kept around the selected entry when a panel's list scrolls to it.
constexpr int k_nEnsureVisibleMargin = 50;

class QScrollArea;
class QWidget;

// A new scroll area holding pInner (owned by the area from then on); never null, and cannot fail.
QScrollArea *MakeDragScrollArea(QWidget *pInner);
