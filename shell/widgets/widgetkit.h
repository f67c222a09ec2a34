// The shell's widget kit: buttons that click audibly and show hover to the style sheet, an image
// that never takes the pointer, a dialog box that swallows it, word-wrapping labels, marginless
// layouts and a few packing and centring widgets.
//
// GUI thread only. Styling goes through dynamic properties ("type", "state", "hover"); after one
// changes the widget is restyled with RestyleWidget. The layout widgets are created without a
// parent, take their children into their layout, and are then added to the caller's layout.
#pragma once

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The click sound every shell button plays before its action runs. The shell application
// installs its sound manager's click here; until then (and in tests that install nothing) a
// click is silent. Set and called on the GUI thread.
using ShellClickSoundFn = void (*)();
void SetShellClickSound(ShellClickSoundFn pfnPlayClick);
void PlayShellClick();

// Re-evaluates the style sheet for the widget, so selectors on its dynamic properties apply now.
void RestyleWidget(QWidget *pWidget);
// Sets a dynamic property and restyles the widget.
void SetStyleProperty(QWidget *pWidget, const char *pszName, const QString &sValue);

// Empties a widget: every item leaves its layout, each item's widget is hidden at once and
// deleted on the next event-loop pass (deleteLater), and the layout itself is deleted. Nothing for a widget
// without a layout.
void ClearLayout(QWidget *pWidget);

class CPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget *pParent = nullptr);
    CPushButton(const QString &sText, QWidget *pParent = nullptr);

protected:
    // Hover enter and leave set the "hover" property to "true"/"false" and restyle.
    bool event(QEvent *pEvent) override;
    // Arrow keys are the controller manager's d-pad (see BConsumeArrowKey); other keys as QPushButton.
    void keyPressEvent(QKeyEvent *pEvent) override;
};

class CToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CToolButton(QWidget *pParent = nullptr);

protected:
    // Arrow keys are the controller manager's d-pad (see BConsumeArrowKey); other keys as QToolButton.
    void keyPressEvent(QKeyEvent *pEvent) override;
};

// A tool button the style sheet addresses by class (option arrows, dialog backgrounds, images).
class CTransparentButton : public CToolButton
{
    Q_OBJECT
public:
    using CToolButton::CToolButton;
};

// An image styled like a button that never reacts to the pointer: pointer events go on to the
// parent, so clicking the image of a tile clicks the tile.
class CImageLabel : public CTransparentButton
{
    Q_OBJECT
public:
    explicit CImageLabel(QWidget *pParent = nullptr);

protected:
    // False for pointer events (so they go on to the parent); the button's answer for others.
    bool event(QEvent *pEvent) override;
};

// A dialog's content box: pointer events stop here, so clicks inside never reach the dialog's
// background.
class CDialogContent : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    // True for pointer events (handled: they stop here); the frame's answer for others.
    bool event(QEvent *pEvent) override;
};

class CWrappingLabel : public QLabel
{
public:
    explicit CWrappingLabel(const QString &sText, QWidget *pParent = nullptr);
};

class CMarginlessHBoxLayout : public QHBoxLayout
{
public:
    explicit CMarginlessHBoxLayout(QWidget *pParent = nullptr);
};

class CMarginlessVBoxLayout : public QVBoxLayout
{
public:
    explicit CMarginlessVBoxLayout(QWidget *pParent = nullptr);
};

// The widgets in order, then a stretch.
class CWidgetPackLeft : public QWidget
{
public:
    explicit CWidgetPackLeft(QWidget *pWidget);
    CWidgetPackLeft(QWidget *pFirst, QWidget *pSecond);
    explicit CWidgetPackLeft(const QList<QWidget *> &vecWidgets);
};

// A stretch, then the widget.
class CWidgetPackRight : public QWidget
{
public:
    explicit CWidgetPackRight(QWidget *pWidget);
};

// The widgets top down, then a stretch.
class CWidgetPackTop : public QWidget
{
public:
    explicit CWidgetPackTop(QWidget *pWidget);
    explicit CWidgetPackTop(const QList<QWidget *> &vecWidgets);
};

// A stretch, the widgets in order, a stretch.
class CWidgetPackCenterHorizontally : public QWidget
{
public:
    explicit CWidgetPackCenterHorizontally(QWidget *pWidget);
    CWidgetPackCenterHorizontally(QWidget *pFirst, QWidget *pSecond);
    explicit CWidgetPackCenterHorizontally(const QList<QWidget *> &vecWidgets);
};

// A stretch, the widget, the second widget when given, a stretch (top to bottom).
class CWidgetPackCenterVertically : public QWidget
{
public:
    explicit CWidgetPackCenterVertically(QWidget *pWidget, QWidget *pSecond = nullptr);
};

// A stretch, the child when given, a stretch (left to right).
class CWidgetCenterHorizontal : public QWidget
{
public:
    explicit CWidgetCenterHorizontal(QWidget *pChild);
};

// A stretch, the child, a stretch (top to bottom).
class CWidgetCenterVertical : public QWidget
{
public:
    explicit CWidgetCenterVertical(QWidget *pChild);
};

// The child in the middle both ways, at its preferred size.
class CWidgetCenter : public QWidget
{
public:
    explicit CWidgetCenter(QWidget *pChild);
};
