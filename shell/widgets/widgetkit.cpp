// The shell's widget kit.
#include "shell/widgets/widgetkit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QStyle>
#include <QVariant>

namespace {
ShellClickSoundFn g_pfnPlayClick = nullptr;

bool BIsPointerEvent(QEvent::Type eType)
{
    switch (eType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

// Every shell button plays the click first: this is its first connection to clicked.
void ConnectClickSound(QAbstractButton *pButton)
{
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [] { PlayShellClick(); });
}

void AddWidgets(QBoxLayout *pLayout, const QList<QWidget *> &vecWidgets)
{
    for (QWidget *pWidget : vecWidgets)
        if (pWidget)
            pLayout->addWidget(pWidget);
}
} // namespace

void SetShellClickSound(ShellClickSoundFn pfnPlayClick)
{
    g_pfnPlayClick = pfnPlayClick;
}

void PlayShellClick()
{
    if (g_pfnPlayClick)
        g_pfnPlayClick();
}

void RestyleWidget(QWidget *pWidget)
{
    if (!pWidget)
        return;
    QStyle *pStyle = pWidget->style();
    pStyle->unpolish(pWidget);
    pStyle->polish(pWidget);
    pWidget->update();
}

void SetStyleProperty(QWidget *pWidget, const char *pszName, const QString &sValue)
{
    pWidget->setProperty(pszName, sValue);
    RestyleWidget(pWidget);
}

void ClearLayout(QWidget *pWidget)
{
    QLayout *pLayout = pWidget ? pWidget->layout() : nullptr;
    if (!pLayout)
        return;
    while (QLayoutItem *pItem = pLayout->takeAt(0)) {
        if (QWidget *pChild = pItem->widget()) {
            // Hidden at once: until the deletion runs, a removed page must not be drawn over
            // the one that replaces it.
            pChild->hide();
            pChild->deleteLater();
        }
        delete pItem;
    }
    delete pLayout;
}

namespace {
// The controller manager has already turned an arrow key into a d-pad event, which moved the
// selection (and the focus) of the panel, dialog or keypad; Left and Right then go on to the
// focused widget, for line edits. A button's own arrow handling would move the focus once more,
// along the tab chain and out of a keypad or dialog, so the next Return (button A) would reach
// the panel behind it. Returns true (the event accepted) for an arrow key, false for any other.
bool BConsumeArrowKey(QKeyEvent *pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        pEvent->accept();
        return true;
    default:
        return false;
    }
}
} // namespace

CPushButton::CPushButton(QWidget *pParent) : QPushButton(pParent)
{
    ConnectClickSound(this);
    setAttribute(Qt::WA_Hover);
}

CPushButton::CPushButton(const QString &sText, QWidget *pParent) : QPushButton(sText, pParent)
{
    ConnectClickSound(this);
    setAttribute(Qt::WA_Hover);
}

bool CPushButton::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::HoverEnter || pEvent->type() == QEvent::HoverLeave)
        SetStyleProperty(this, "hover", pEvent->type() == QEvent::HoverEnter ? "true" : "false");
    return QPushButton::event(pEvent);
}

void CPushButton::keyPressEvent(QKeyEvent *pEvent)
{
    if (!BConsumeArrowKey(pEvent))
        QPushButton::keyPressEvent(pEvent);
}

CToolButton::CToolButton(QWidget *pParent) : QToolButton(pParent)
{
    ConnectClickSound(this);
}

void CToolButton::keyPressEvent(QKeyEvent *pEvent)
{
    if (!BConsumeArrowKey(pEvent))
        QToolButton::keyPressEvent(pEvent);
}

CImageLabel::CImageLabel(QWidget *pParent) : CTransparentButton(pParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CImageLabel::event(QEvent *pEvent)
{
    if (BIsPointerEvent(pEvent->type()))
        return false;
    return CTransparentButton::event(pEvent);
}

bool CDialogContent::event(QEvent *pEvent)
{
    if (BIsPointerEvent(pEvent->type()))
        return true;
    return QFrame::event(pEvent);
}

CWrappingLabel::CWrappingLabel(const QString &sText, QWidget *pParent) : QLabel(sText, pParent)
{
    setWordWrap(true);
}

CMarginlessHBoxLayout::CMarginlessHBoxLayout(QWidget *pParent) : QHBoxLayout(pParent)
{
    setContentsMargins(0, 0, 0, 0);
}

CMarginlessVBoxLayout::CMarginlessVBoxLayout(QWidget *pParent) : QVBoxLayout(pParent)
{
    setContentsMargins(0, 0, 0, 0);
}

CWidgetPackLeft::CWidgetPackLeft(QWidget *pWidget) : CWidgetPackLeft(QList<QWidget *>{pWidget})
{
}

CWidgetPackLeft::CWidgetPackLeft(QWidget *pFirst, QWidget *pSecond) : CWidgetPackLeft(QList<QWidget *>{pFirst, pSecond})
{
}

CWidgetPackLeft::CWidgetPackLeft(const QList<QWidget *> &vecWidgets)
{
    auto *pLayout = new CMarginlessHBoxLayout(this);
    AddWidgets(pLayout, vecWidgets);
    pLayout->addStretch();
}

CWidgetPackRight::CWidgetPackRight(QWidget *pWidget)
{
    auto *pLayout = new CMarginlessHBoxLayout(this);
    pLayout->addStretch();
    AddWidgets(pLayout, {pWidget});
}

CWidgetPackTop::CWidgetPackTop(QWidget *pWidget) : CWidgetPackTop(QList<QWidget *>{pWidget})
{
}

CWidgetPackTop::CWidgetPackTop(const QList<QWidget *> &vecWidgets)
{
    auto *pLayout = new CMarginlessVBoxLayout(this);
    AddWidgets(pLayout, vecWidgets);
    pLayout->addStretch();
}

CWidgetPackCenterHorizontally::CWidgetPackCenterHorizontally(QWidget *pWidget)
    : CWidgetPackCenterHorizontally(QList<QWidget *>{pWidget})
{
}

CWidgetPackCenterHorizontally::CWidgetPackCenterHorizontally(QWidget *pFirst, QWidget *pSecond)
    : CWidgetPackCenterHorizontally(QList<QWidget *>{pFirst, pSecond})
{
}

CWidgetPackCenterHorizontally::CWidgetPackCenterHorizontally(const QList<QWidget *> &vecWidgets)
{
    auto *pLayout = new CMarginlessHBoxLayout(this);
    pLayout->addStretch();
    AddWidgets(pLayout, vecWidgets);
    pLayout->addStretch();
}

CWidgetPackCenterVertically::CWidgetPackCenterVertically(QWidget *pWidget, QWidget *pSecond)
{
    auto *pLayout = new CMarginlessVBoxLayout(this);
    pLayout->addStretch();
    AddWidgets(pLayout, {pWidget, pSecond});
    pLayout->addStretch();
}

CWidgetCenterHorizontal::CWidgetCenterHorizontal(QWidget *pChild)
{
    auto *pLayout = new CMarginlessHBoxLayout(this);
    pLayout->addStretch();
    AddWidgets(pLayout, {pChild});
    pLayout->addStretch();
}

CWidgetCenterVertical::CWidgetCenterVertical(QWidget *pChild)
{
    auto *pLayout = new CMarginlessVBoxLayout(this);
    pLayout->addStretch();
    AddWidgets(pLayout, {pChild});
    pLayout->addStretch();
}

CWidgetCenter::CWidgetCenter(QWidget *pChild)
{
    auto *pLayout = new CMarginlessVBoxLayout(this);
    pLayout->addWidget(new CWidgetCenterVertical(new CWidgetCenterHorizontal(pChild)));
}
