// The shell's controller event, and the widget mix-in that hands it to a controllerEvent virtual.
//
// Qt has no event for game controllers, so the shell registers its own event type. A widget that
// wants controller input derives from TControllerEventWidget<Base> (Base a QWidget class) and
// overrides controllerEvent; any other widget does not handle the event, so the controller
// manager's delivery walks on to its parent.
#pragma once

#include <QEvent>

class QControllerEvent : public QEvent
{
public:
    // Kinds of input, numbered as the shell has always numbered them.
    enum EventType {
        None = 0,
        ButtonA = 1,
        ButtonB = 2,
        ButtonX = 3,
        ButtonY = 4,
        ButtonReserved = 5, // never produced
        ButtonGuide = 6,
        ButtonStart = 7,
        ButtonLeftStick = 8,
        ButtonRightStick = 9,
        ButtonLeftShoulder = 10,
        ButtonRightShoulder = 11,
        DPad = 12,
        LeftThumbstick = 13,
        RightThumbstick = 14,
        LeftTrigger = 15,
        RightTrigger = 16,
    };
    // D-pad directions, clockwise from up; 0 is centred.
    enum Direction {
        Centered = 0,
        Up = 1,
        UpRight = 2,
        Right = 3,
        DownRight = 4,
        Down = 5,
        DownLeft = 6,
        Left = 7,
        UpLeft = 8,
    };

    // The registered QEvent type of every controller event (registered on first use, any thread).
    // Cannot fail while Qt has user event types left (with none left it would be -1).
    static QEvent::Type StaticType();

    QControllerEvent();

    void setButton(EventType eType, bool bPressed);
    void setDPad(Direction eDirection);
    // dAngle in radians, 0 up and growing clockwise; dMagnitude the deflection beyond the dead zone.
    // The direction is the nearest of the eight to the angle while the stick is deflected, and
    // centred at magnitude 0, so a stick moves the selection as the d-pad does.
    void setThumbstick(EventType eType, double dAngle, double dMagnitude);
    // dValue from 0.0 (released) to 1.0.
    void setTrigger(EventType eType, double dValue);

    EventType eventType() const { return m_eEventType; }
    bool pressed() const { return m_bPressed; }
    double angle() const { return m_dAngle; }
    double magnitude() const { return m_dMagnitude; }
    double value() const { return m_dValue; }
    Direction direction() const { return m_eDirection; }
    // Whether the kind is a button (A to right shoulder); false for None, the d-pad, sticks and
    // triggers.
    bool isButton() const { return m_eEventType >= ButtonA && m_eEventType <= ButtonRightShoulder; }
    // A button kind with pressed false: delivery hands these to every widget up the chain.
    bool isButtonRelease() const { return isButton() && !m_bPressed; }

private:
    EventType m_eEventType = None;
    bool m_bPressed = false;
    double m_dAngle = 0.0;
    double m_dMagnitude = 0.0;
    double m_dValue = 0.0;
    Direction m_eDirection = Centered;
};

// Delivers a controller event to the widget with keyboard focus and up its parent chain to the
// top-level widget: it clears the accepted flag once and stops at the first widget that handles
// and accepts it, except that button releases go on to every widget up the chain. Nothing when
// no widget has focus; a widget deleted by a handler ends the walk. GUI thread only.
void DeliverControllerEvent(QControllerEvent *pEvent);

// Base for widgets that take controller events: event() hands every QControllerEvent to
// controllerEvent and reports it handled; whether it was consumed is the event's accepted flag.
// The base controllerEvent leaves the event unaccepted.
template <class TBase>
class TControllerEventWidget : public TBase
{
public:
    using TBase::TBase;

    virtual void controllerEvent(QControllerEvent *pEvent) { pEvent->ignore(); }

protected:
    // True for every controller event (handed to controllerEvent, whatever it decides); the
    // base class's answer for any other event.
    bool event(QEvent *pEvent) override
    {
        if (pEvent->type() == QControllerEvent::StaticType()) {
            controllerEvent(static_cast<QControllerEvent *>(pEvent));
            return true;
        }
        return TBase::event(pEvent);
    }
};
