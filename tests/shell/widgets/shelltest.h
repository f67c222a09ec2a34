// Helpers for the shell widget tests: a QApplication main, window activation, and a widget that
// records the controller events it receives.
#pragma once

#include "shell/controller/controllerevent.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

// Shows a top-level widget and makes it the active window, so focus and key events work.
inline bool BShowActive(QWidget *pWindow)
{
    pWindow->show();
    QApplication::setActiveWindow(pWindow);
    pWindow->activateWindow();
    return QTest::qWaitForWindowActive(pWindow, 10000);
}

// Runs the event loop until deferred deletions and zero-time timers have run.
inline void ProcessPendingEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct RecordedControllerEvent_t {
    int eType;
    bool bPressed;
    int eDirection;
    double dAngle;
    double dMagnitude;
    double dValue;
};

class CRecordingWidget : public TControllerEventWidget<QWidget>
{
public:
    explicit CRecordingWidget(QWidget *pParent = nullptr) : TControllerEventWidget<QWidget>(pParent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    void controllerEvent(QControllerEvent *pEvent) override
    {
        m_vecEvents.push_back({pEvent->eventType(), pEvent->pressed(), pEvent->direction(), pEvent->angle(),
                               pEvent->magnitude(), pEvent->value()});
        if (m_bAccept)
            pEvent->accept();
    }
    std::vector<RecordedControllerEvent_t> m_vecEvents;
    bool m_bAccept = true;
};

// Defines main for a test binary that needs a QApplication; pszPlatform is the Qt platform.
#define KL_QAPPLICATION_TEST_MAIN(pszPlatform)                                                     \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", pszPlatform);                                                   \
        QApplication app(argc, argv);                                                              \
        ::testing::InitGoogleTest(&argc, argv);                                                    \
        return RUN_ALL_TESTS();                                                                    \
    }

// Delivers a button press and release as the controller manager does.
inline void PressButton(QControllerEvent::EventType eType)
{
    for (bool bPressed : {true, false}) {
        QControllerEvent event;
        event.setButton(eType, bPressed);
        DeliverControllerEvent(&event);
    }
}

// Delivers a d-pad push and its return to the centre.
inline void PushDPad(QControllerEvent::Direction eDirection)
{
    for (QControllerEvent::Direction e : {eDirection, QControllerEvent::Centered}) {
        QControllerEvent event;
        event.setDPad(e);
        DeliverControllerEvent(&event);
    }
}
