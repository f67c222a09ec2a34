// Controller button and direction repeat.
#include "shell/controller/controllerhandler.h"

#include "shell/controller/controllerevent.h"

#include <QDateTime>
#include <QTimerEvent>

#include <algorithm>

namespace {
int RampInterval(float flHeld, int nStart, int nFloor)
{
    if (flHeld < 0.0f)
        return nStart;
    return int(float(nStart) - float(nStart - nFloor) * std::min(flHeld, 1.0f));
}
} // namespace

int CControllerHandler::ButtonRepeatIntervalMS(float flHeld)
{
    return RampInterval(flHeld, k_nButtonRepeatStartMS, k_nButtonRepeatFloorMS);
}

int CControllerHandler::DirectionRepeatIntervalMS(float flHeld)
{
    return RampInterval(flHeld, k_nDirectionRepeatStartMS, k_nDirectionRepeatFloorMS);
}

CControllerHandler::CControllerHandler(QObject *pParent) : QObject(pParent)
{
}

CControllerHandler::~CControllerHandler()
{
    Reset();
}

void CControllerHandler::SetClock(ClockFn fnClock)
{
    m_fnClock = std::move(fnClock);
}

qint64 CControllerHandler::Now() const
{
    return m_fnClock ? m_fnClock() : QDateTime::currentMSecsSinceEpoch();
}

int CControllerHandler::ButtonTimerId(int nButton) const
{
    return nButton >= 0 && nButton < k_nButtons ? m_ButtonTimers[nButton].timerId() : 0;
}

int CControllerHandler::LastButtonIntervalMS(int nButton) const
{
    return nButton >= 0 && nButton < k_nButtons ? m_nButtonInterval[nButton] : 0;
}

void CControllerHandler::Reset()
{
    m_DirectionTimer.stop();
    for (QBasicTimer &timer : m_ButtonTimers)
        timer.stop();
    m_eDirection = 0;
}

void CControllerHandler::HandleControllerEvent(QControllerEvent *pEvent)
{
    pEvent->accept();
    int eType = pEvent->eventType();
    if (eType >= QControllerEvent::ButtonA && eType <= QControllerEvent::ButtonRightShoulder)
        HandleButtonEvent(pEvent);
    else if (eType >= QControllerEvent::DPad && eType <= QControllerEvent::RightThumbstick)
        HandleDPadEvent(pEvent);
}

void CControllerHandler::HandleButtonEvent(QControllerEvent *pEvent)
{
    int nButton = pEvent->eventType();
    if (nButton < 0 || nButton >= k_nButtons)
        return;
    if (pEvent->pressed()) {
        if (m_bRepeatButtons) {
            m_nButtonPressTime[nButton] = Now();
            m_nButtonInterval[nButton] = k_nButtonRepeatStartMS;
            m_ButtonTimers[nButton].start(k_nButtonRepeatStartMS, Qt::CoarseTimer, this);
        }
        EmitButton(nButton);
    } else if (m_bRepeatButtons) {
        m_ButtonTimers[nButton].stop();
    }
}

void CControllerHandler::HandleDPadEvent(QControllerEvent *pEvent)
{
    int eDirection = pEvent->direction();
    // Diagonals neither start nor stop a repeat, so rolling through one keeps the held direction.
    if (eDirection > QControllerEvent::UpLeft || (eDirection != 0 && eDirection % 2 == 0))
        return;
    if (eDirection == m_eDirection)
        return;
    m_DirectionTimer.stop();
    m_eDirection = eDirection;
    if (eDirection == QControllerEvent::Centered)
        return;
    m_nDirectionPressTime = Now();
    m_nDirectionInterval = k_nDirectionRepeatStartMS;
    m_DirectionTimer.start(k_nDirectionRepeatStartMS, Qt::CoarseTimer, this);
    EmitDirection(eDirection);
}

void CControllerHandler::timerEvent(QTimerEvent *pEvent)
{
    int nId = pEvent->timerId();
    if (nId == m_DirectionTimer.timerId()) {
        float flHeld = float(Now() - m_nDirectionPressTime) / float(k_nDirectionRepeatRampMS);
        m_nDirectionInterval = DirectionRepeatIntervalMS(flHeld);
        m_DirectionTimer.start(m_nDirectionInterval, Qt::CoarseTimer, this);
        EmitDirection(m_eDirection);
        return;
    }
    for (int nButton = 1; nButton < k_nButtons; ++nButton) {
        if (nId != m_ButtonTimers[nButton].timerId())
            continue;
        float flHeld = float(Now() - m_nButtonPressTime[nButton]) / float(k_nButtonRepeatRampMS);
        m_nButtonInterval[nButton] = ButtonRepeatIntervalMS(flHeld);
        m_ButtonTimers[nButton].start(m_nButtonInterval[nButton], Qt::CoarseTimer, this);
        EmitButton(nButton);
        return;
    }
    QObject::timerEvent(pEvent);
}

void CControllerHandler::EmitButton(int nButton)
{
    switch (nButton) {
    case QControllerEvent::ButtonA: emit buttonA(); break;
    case QControllerEvent::ButtonB: emit buttonB(); break;
    case QControllerEvent::ButtonX: emit buttonX(); break;
    case QControllerEvent::ButtonY: emit buttonY(); break;
    default: break;
    }
}

void CControllerHandler::EmitDirection(int eDirection)
{
    switch (eDirection) {
    case QControllerEvent::Up: emit directionUp(); break;
    case QControllerEvent::Right: emit directionRight(); break;
    case QControllerEvent::Down: emit directionDown(); break;
    case QControllerEvent::Left: emit directionLeft(); break;
    default: break;
    }
}
