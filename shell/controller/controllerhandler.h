// CControllerHandler: turns the controller events a widget receives into navigation signals
// (A, B, X, Y and the four straight directions), repeating held buttons and directions at
// intervals that shorten the longer they are held.
//
// GUI thread only. The handler is a child of its owning widget and dies with it.
#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

class QControllerEvent;

class CControllerHandler : public QObject
{
    Q_OBJECT

public:
    // Milliseconds on some monotonic-enough scale; the wall clock unless a test injects one.
    using ClockFn = std::function<qint64()>;

    // Repeat curves. The first repeat comes after the start interval; each later interval is
    // computed when the previous one fires, falling linearly to the floor over the ramp time.
    static constexpr int k_nButtonRepeatStartMS = 480;
    static constexpr int k_nButtonRepeatFloorMS = 100;
    static constexpr int k_nButtonRepeatRampMS = 1200;
    static constexpr int k_nDirectionRepeatStartMS = 220;
    static constexpr int k_nDirectionRepeatFloorMS = 50;
    static constexpr int k_nDirectionRepeatRampMS = 1000;

    // Next interval after holding for h ramp units (held time / ramp time), never below the floor
    // (h past 1 gives the floor); h < 0 (a clock that went backwards) gives the start interval.
    static int ButtonRepeatIntervalMS(float flHeld);
    static int DirectionRepeatIntervalMS(float flHeld);

    explicit CControllerHandler(QObject *pParent);
    ~CControllerHandler() override;

    // Marks the event accepted whatever its kind; buttons and the d-pad drive the signals,
    // triggers are dropped.
    virtual void HandleControllerEvent(QControllerEvent *pEvent);
    // Stops every repeat and forgets the held direction.
    void Reset();
    void SetRepeatEnabled(bool bRepeat) { m_bRepeatButtons = bRepeat; }
    // Tests drive time through this; null restores the wall clock.
    void SetClock(ClockFn fnClock);

    // The running repeat timers, for tests that fire them by hand (0 when idle).
    int ButtonTimerId(int nButton) const;
    int DirectionTimerId() const { return m_DirectionTimer.timerId(); }
    // The interval the timer of a button (1-4) was last started with; 0 when the button was never
    // pressed and for any other number (the d-pad's is LastDirectionIntervalMS).
    int LastButtonIntervalMS(int nButton) const;
    int LastDirectionIntervalMS() const { return m_nDirectionInterval; }

signals:
    void buttonA();
    void buttonB();
    void buttonX();
    void buttonY();
    void directionUp();
    void directionDown();
    void directionLeft();
    void directionRight();

protected:
    void timerEvent(QTimerEvent *pEvent) override;

private:
    static constexpr int k_nButtons = 5; // entries 1-4 used, 0 never started

    void HandleButtonEvent(QControllerEvent *pEvent);
    void HandleDPadEvent(QControllerEvent *pEvent);
    void EmitButton(int nButton);
    void EmitDirection(int eDirection);
    // The test's clock, otherwise the wall clock in ms since the epoch; cannot fail.
    qint64 Now() const;

    ClockFn m_fnClock;
    int m_eDirection = 0;
    QBasicTimer m_ButtonTimers[k_nButtons];
    qint64 m_nButtonPressTime[k_nButtons] = {};
    int m_nButtonInterval[k_nButtons] = {};
    QBasicTimer m_DirectionTimer;
    qint64 m_nDirectionPressTime = 0;
    int m_nDirectionInterval = 0;
    bool m_bRepeatButtons = true;
};
