// Button and direction repeat: the interval curves, repeat timing on an injected clock, diagonals,
// one timer per button.
#include "shell/controller/controllerhandler.h"
#include "tests/shell/widgets/shelltest.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimerEvent>

#include <cmath>

namespace {
struct HandlerRig_t {
    qint64 nNow = 100000;
    CControllerHandler handler{nullptr};
    std::vector<std::pair<const char *, qint64>> vecEmitted;

    HandlerRig_t()
    {
        handler.SetClock([this] { return nNow; });
        auto record = [this](const char *pszName) { return [this, pszName] { vecEmitted.push_back({pszName, nNow}); }; };
        QObject::connect(&handler, &CControllerHandler::buttonA, record("A"));
        QObject::connect(&handler, &CControllerHandler::buttonB, record("B"));
        QObject::connect(&handler, &CControllerHandler::buttonX, record("X"));
        QObject::connect(&handler, &CControllerHandler::buttonY, record("Y"));
        QObject::connect(&handler, &CControllerHandler::directionUp, record("up"));
        QObject::connect(&handler, &CControllerHandler::directionDown, record("down"));
        QObject::connect(&handler, &CControllerHandler::directionLeft, record("left"));
        QObject::connect(&handler, &CControllerHandler::directionRight, record("right"));
    }
    bool Button(QControllerEvent::EventType eType, bool bPressed)
    {
        QControllerEvent event;
        event.setButton(eType, bPressed);
        handler.HandleControllerEvent(&event);
        return event.isAccepted();
    }
    void DPad(QControllerEvent::Direction eDirection)
    {
        QControllerEvent event;
        event.setDPad(eDirection);
        handler.HandleControllerEvent(&event);
    }
    // Advances the clock to the timer's due time and fires it.
    void FireButton(int nButton)
    {
        nNow += handler.LastButtonIntervalMS(nButton);
        QTimerEvent event(handler.ButtonTimerId(nButton));
        QCoreApplication::sendEvent(&handler, &event);
    }
    void FireDirection()
    {
        nNow += handler.LastDirectionIntervalMS();
        QTimerEvent event(handler.DirectionTimerId());
        QCoreApplication::sendEvent(&handler, &event);
    }
};
} // namespace

TEST(ControllerHandler, IntervalCurves)
{
    struct Case_t {
        float flHeld;
        int nButtonMS;
        int nDirectionMS;
    } cases[] = {
        {-0.5f, 480, 220}, {0.0f, 480, 220}, {0.4f, 328, 152}, {1.0f, 100, 50}, {3.0f, 100, 50},
    };
    for (const Case_t &c : cases) {
        EXPECT_EQ(CControllerHandler::ButtonRepeatIntervalMS(c.flHeld), c.nButtonMS) << c.flHeld;
        EXPECT_EQ(CControllerHandler::DirectionRepeatIntervalMS(c.flHeld), c.nDirectionMS) << c.flHeld;
    }
}

TEST(ControllerHandler, HeldButtonRepeatsFasterDownToTheFloor)
{
    HandlerRig_t rig;
    qint64 nStart = rig.nNow;
    EXPECT_TRUE(rig.Button(QControllerEvent::ButtonA, true));
    for (int i = 0; i < 12; ++i)
        rig.FireButton(QControllerEvent::ButtonA);
    ASSERT_EQ(rig.vecEmitted.size(), 13u);
    EXPECT_EQ(rig.vecEmitted[0].second - nStart, 0);
    EXPECT_EQ(rig.vecEmitted[1].second - nStart, 480);
    EXPECT_EQ(rig.vecEmitted[2].second - nStart, 808);
    for (size_t i = 3; i < rig.vecEmitted.size(); ++i) {
        qint64 nGap = rig.vecEmitted[i].second - rig.vecEmitted[i - 1].second;
        EXPECT_LE(nGap, rig.vecEmitted[i - 1].second - rig.vecEmitted[i - 2].second);
        EXPECT_GE(nGap, 100);
    }
    EXPECT_EQ(rig.handler.LastButtonIntervalMS(QControllerEvent::ButtonA), 100);
    rig.Button(QControllerEvent::ButtonA, false);
    EXPECT_EQ(rig.handler.ButtonTimerId(QControllerEvent::ButtonA), 0);
}

TEST(ControllerHandler, DirectionRepeatsAndDiagonalsAreIgnored)
{
    HandlerRig_t rig;
    qint64 nStart = rig.nNow;
    rig.DPad(QControllerEvent::Up);
    int nTimer = rig.handler.DirectionTimerId();
    EXPECT_NE(nTimer, 0);
    rig.FireDirection();
    // Rolling through a diagonal neither stops nor restarts the held direction.
    rig.DPad(QControllerEvent::UpRight);
    EXPECT_EQ(rig.handler.DirectionTimerId(), nTimer);
    rig.FireDirection();
    rig.DPad(QControllerEvent::Up); // unchanged: nothing
    rig.DPad(QControllerEvent::Right);
    rig.DPad(QControllerEvent::Centered);
    EXPECT_EQ(rig.handler.DirectionTimerId(), 0);
    std::vector<std::pair<std::string, qint64>> vecExpected = {
        {"up", 0}, {"up", 220}, {"up", 220 + 182}, {"right", 220 + 182}};
    ASSERT_EQ(rig.vecEmitted.size(), vecExpected.size());
    for (size_t i = 0; i < vecExpected.size(); ++i) {
        EXPECT_EQ(rig.vecEmitted[i].first, vecExpected[i].first) << i;
        EXPECT_EQ(rig.vecEmitted[i].second - nStart, vecExpected[i].second) << i;
    }
}

TEST(ControllerHandler, EachButtonHasItsOwnTimer)
{
    HandlerRig_t rig;
    rig.Button(QControllerEvent::ButtonB, false); // a release that started nothing: harmless
    rig.Button(QControllerEvent::ButtonA, true);
    rig.nNow += 100;
    rig.Button(QControllerEvent::ButtonB, true);
    int nTimerA = rig.handler.ButtonTimerId(QControllerEvent::ButtonA);
    int nTimerB = rig.handler.ButtonTimerId(QControllerEvent::ButtonB);
    EXPECT_NE(nTimerA, 0);
    EXPECT_NE(nTimerB, 0);
    EXPECT_NE(nTimerA, nTimerB);
    rig.Button(QControllerEvent::ButtonA, false);
    EXPECT_EQ(rig.handler.ButtonTimerId(QControllerEvent::ButtonA), 0);
    rig.FireButton(QControllerEvent::ButtonB);
    ASSERT_EQ(rig.vecEmitted.size(), 3u);
    EXPECT_STREQ(rig.vecEmitted[2].first, "B");
}

TEST(ControllerHandler, TriggersAndHighButtonsAreAcceptedButSilent)
{
    HandlerRig_t rig;
    QControllerEvent trigger;
    trigger.setTrigger(QControllerEvent::LeftTrigger, 1.0);
    rig.handler.HandleControllerEvent(&trigger);
    EXPECT_TRUE(trigger.isAccepted());
    EXPECT_TRUE(rig.Button(QControllerEvent::ButtonStart, true));
    EXPECT_TRUE(rig.vecEmitted.empty());
    EXPECT_EQ(rig.handler.ButtonTimerId(QControllerEvent::ButtonStart), 0);
}

TEST(ControllerHandler, WithoutRepeatButtonsEmitOnceAndResetStopsAll)
{
    HandlerRig_t rig;
    rig.handler.SetRepeatEnabled(false);
    rig.Button(QControllerEvent::ButtonX, true);
    EXPECT_EQ(rig.handler.ButtonTimerId(QControllerEvent::ButtonX), 0);
    rig.handler.SetRepeatEnabled(true);
    rig.Button(QControllerEvent::ButtonY, true);
    rig.DPad(QControllerEvent::Left);
    rig.handler.Reset();
    EXPECT_EQ(rig.handler.ButtonTimerId(QControllerEvent::ButtonY), 0);
    EXPECT_EQ(rig.handler.DirectionTimerId(), 0);
    rig.DPad(QControllerEvent::Left); // the held direction was forgotten: emits again
    EXPECT_EQ(rig.vecEmitted.size(), 4u);
}

TEST(ControllerHandler, ThumbstickMovesLikeTheDPad)
{
    HandlerRig_t rig;
    QControllerEvent right;
    right.setThumbstick(QControllerEvent::LeftThumbstick, M_PI / 2, 0.5);
    rig.handler.HandleControllerEvent(&right);
    QControllerEvent diagonal;
    diagonal.setThumbstick(QControllerEvent::LeftThumbstick, 3 * M_PI / 4, 0.5);
    rig.handler.HandleControllerEvent(&diagonal); // a diagonal keeps the held direction
    EXPECT_NE(rig.handler.DirectionTimerId(), 0);
    QControllerEvent centred;
    centred.setThumbstick(QControllerEvent::LeftThumbstick, 3 * M_PI / 4, 0.0);
    rig.handler.HandleControllerEvent(&centred);
    EXPECT_EQ(rig.handler.DirectionTimerId(), 0);
    ASSERT_EQ(rig.vecEmitted.size(), 1u);
    EXPECT_STREQ(rig.vecEmitted[0].first, "right");
}
