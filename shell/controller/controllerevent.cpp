// The shell's controller event type.
#include "shell/controller/controllerevent.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>

QEvent::Type QControllerEvent::StaticType()
{
    // registerEventType is thread-safe; the static is initialised once.
    static const QEvent::Type s_eType = QEvent::Type(QEvent::registerEventType());
    return s_eType;
}

QControllerEvent::QControllerEvent() : QEvent(StaticType())
{
}

void QControllerEvent::setButton(EventType eType, bool bPressed)
{
    m_eEventType = eType;
    m_bPressed = bPressed;
}

void QControllerEvent::setDPad(Direction eDirection)
{
    m_eEventType = DPad;
    m_eDirection = eDirection;
}

void QControllerEvent::setThumbstick(EventType eType, double dAngle, double dMagnitude)
{
    m_eEventType = eType;
    m_dAngle = dAngle;
    m_dMagnitude = dMagnitude;
    if (dMagnitude <= 0.0) {
        m_eDirection = Centered;
        return;
    }
    // Eight sectors of 45 degrees, the first centred on up.
    int nSector = int(std::lround(dAngle / (M_PI / 4.0))) % 8;
    if (nSector < 0)
        nSector += 8;
    m_eDirection = Direction(Up + nSector);
}

void QControllerEvent::setTrigger(EventType eType, double dValue)
{
    m_eEventType = eType;
    m_dValue = dValue;
}

void DeliverControllerEvent(QControllerEvent *pEvent)
{
    pEvent->setAccepted(false);
    QPointer<QWidget> pWidget = QApplication::focusWidget();
    while (pWidget) {
        bool bHandled = QCoreApplication::sendEvent(pWidget, pEvent);
        if (bHandled && pEvent->isAccepted() && !pEvent->isButtonRelease())
            return;
        if (!pWidget || pWidget->isWindow())
            return;
        pWidget = pWidget->parentWidget();
    }
}
