// The controller manager against scripted SDL2 virtual gamepads and joysticks: the controller
// events each step produces, the key filter, raw-event listeners and the ignore list.
#include "shell/controller/controllermanager.h"
#include "tests/shell/widgets/shelltest.h"
#include "tests/shell/widgets/virtualgamepad.h"

#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
std::string Describe(const RecordedControllerEvent_t &e)
{
    char sz[64];
    if (e.eType >= QControllerEvent::ButtonA && e.eType <= QControllerEvent::ButtonRightShoulder)
        snprintf(sz, sizeof(sz), "button%d%s", e.eType, e.bPressed ? "+" : "-");
    else if (e.eType == QControllerEvent::DPad)
        snprintf(sz, sizeof(sz), "dpad%d", e.eDirection);
    else if (e.eType == QControllerEvent::LeftThumbstick || e.eType == QControllerEvent::RightThumbstick)
        snprintf(sz, sizeof(sz), "stick%d %.2f %.2f d%d", e.eType, e.dAngle, e.dMagnitude, e.eDirection);
    else
        snprintf(sz, sizeof(sz), "trigger%d %.2f", e.eType, e.dValue);
    return sz;
}

// A raw-event listener that counts events of one type and may remove itself.
class CRawListener : public QObject
{
    Q_OBJECT
public:
    CControllerManager *m_pManager = nullptr;
    Uint32 m_unType = 0;
    int m_nSeen = 0;
    bool m_bRemoveSelf = false;
    Q_INVOKABLE void OnControllerEvent(SDL_Event *pEvent)
    {
        if (pEvent->type != m_unType)
            return;
        ++m_nSeen;
        if (m_bRemoveSelf)
            m_pManager->RemoveEventListener(this);
    }
};

class ControllerManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_JOYSTICK_HIDAPI", "0", 1);
        ASSERT_TRUE(m_dir.isValid());
        m_sPrefPath = (m_dir.path() + "/").toStdString();
        SetPrefPathOverrideForTesting(m_sPrefPath.c_str());
        m_pManager = std::make_unique<CControllerManager>(qApp);
        m_pManager->SetTickSource([this] { return m_unTicks; });
        m_pWindow = std::make_unique<CRecordingWidget>();
        m_pWindow->resize(200, 200);
        ASSERT_TRUE(BShowActive(m_pWindow.get()));
        m_pWindow->setFocus();
    }
    void TearDown() override
    {
        m_vecPads.clear();
        m_pManager.reset();
        m_pWindow.reset();
        SetPrefPathOverrideForTesting(nullptr);
    }
    CShellVirtualPad &Attach(Uint16 unVendor, Uint16 unProduct, SDL_JoystickType eType = SDL_JOYSTICK_TYPE_GAMECONTROLLER)
    {
        m_vecPads.push_back(std::make_unique<CShellVirtualPad>(unVendor, unProduct, eType));
        EXPECT_TRUE(m_vecPads.back()->BValid()) << SDL_GetError();
        SDL_PumpEvents();
        return *m_vecPads.back();
    }
    // Pumps SDL and answers the events the focus widget got since the last call.
    std::vector<std::string> Pump()
    {
        SDL_PumpEvents();
        std::vector<std::string> vecOut;
        for (const RecordedControllerEvent_t &e : m_pWindow->m_vecEvents)
            vecOut.push_back(Describe(e));
        m_pWindow->m_vecEvents.clear();
        return vecOut;
    }
    void PassIgnoreWindow() { m_unTicks += CControllerManager::k_unIgnoreInputWindowMS + 1; }

    QTemporaryDir m_dir;
    std::string m_sPrefPath;
    Uint64 m_unTicks = 1000;
    std::unique_ptr<CControllerManager> m_pManager;
    std::unique_ptr<CRecordingWidget> m_pWindow;
    std::vector<std::unique_ptr<CShellVirtualPad>> m_vecPads;
};

using Events = std::vector<std::string>;
} // namespace

TEST_F(ControllerManagerTest, GamepadScriptGivesTheExpectedEvents)
{
    CShellVirtualPad &pad = Attach(0x045E, 0x028E);
    EXPECT_EQ(m_pManager->GetControllerCount(), 1);
    EXPECT_FALSE(m_pManager->BReverseDiamondButtonLayout(pad.ID()));
    EXPECT_FALSE(m_pManager->BUsesPlayStationLabels(pad.ID()));

    struct Step_t {
        const char *pszWhat;
        std::function<void()> fnAct;
        Events expected;
    } steps[] = {
        // Held while the controller connects: dropped, and never released by an event either.
        {"A inside the ignore window", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, true); }, {}},
        {"after the window", [&] { PassIgnoreWindow(); pad.SetButton(SDL_CONTROLLER_BUTTON_A, false); }, {}},
        {"A", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, true); }, {"button1+"}},
        {"A up", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_A, false); }, {"button1-"}},
        {"east", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_B, true); }, {"button2+"}},
        {"west, north", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_X, true); pad.SetButton(SDL_CONTROLLER_BUTTON_Y, true); }, {"button3+", "button4+"}},
        {"back", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_BACK, true); }, {"button2+"}},
        {"guide, start", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_GUIDE, true); pad.SetButton(SDL_CONTROLLER_BUTTON_START, true); }, {"button6+", "button7+"}},
        {"shoulders", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true); pad.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true); }, {"button10+", "button11+"}},
        {"d-pad up", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }, {"dpad1"}},
        {"up and down: centred", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true); }, {"dpad0"}},
        {"down alone", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }, {"dpad5"}},
        {"down-left", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, {"dpad6"}},
        {"left", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false); }, {"dpad7"}},
        {"centre", [&] { pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); }, {"dpad0"}},
        {"stick at 40%", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 13107); }, {}},
        {"stick at 75% right", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 24575); }, {"stick13 1.57 0.50 d3"}},
        {"back to 40%", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 13107); }, {"stick13 1.57 0.00 d0"}},
        {"centre", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, {}},
        {"right stick up", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32767); }, {"stick14 0.00 1.00 d1"}},
        // A corner gives more than full deflection.
        {"right stick up-left", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32767); }, {"stick14 5.50 1.83 d8"}},
        {"right stick left", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0); }, {"stick14 4.71 1.00 d7"}},
        {"right stick centred", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0); }, {"stick14 0.00 0.00 d0"}},
        {"trigger fully", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767); }, {"trigger15 1.00"}},
        {"trigger released", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); }, {"trigger15 0.00"}},
        {"right trigger", [&] { pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767); }, {"trigger16 1.00"}},
        // Unplugging releases what is held, before the controller is forgotten.
        {"unplug", [&] { pad.Detach(); }, {"button2-", "button3-", "button4-", "button2-", "button6-", "button7-", "button10-", "button11-", "trigger16 0.00"}},
    };
    for (Step_t &step : steps) {
        step.fnAct();
        Events got = Pump();
        // Release order on unplug is SDL's or ours; compare as sets there.
        if (std::string(step.pszWhat) == "unplug") {
            std::sort(got.begin(), got.end());
            std::sort(step.expected.begin(), step.expected.end());
        }
        EXPECT_EQ(got, step.expected) << step.pszWhat;
    }
    EXPECT_EQ(m_pManager->GetControllerCount(), 0);
}

TEST_F(ControllerManagerTest, ReversedDiamondFromThePersonalizationFile)
{
    CControllerPersonalizationUpdateMsg msg;
    msg.set_reverse_diamond_button_layout(true);
    std::string sBytes = msg.SerializeAsString();
    QFile file(QString::fromStdString(m_sPrefPath) + "controller_personalization_0x054c_0x09cc.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sBytes.data(), qint64(sBytes.size()));
    file.close();

    CShellVirtualPad &pad = Attach(0x054C, 0x09CC);
    EXPECT_TRUE(m_pManager->BUsesPlayStationLabels(pad.ID()));
    EXPECT_TRUE(m_pManager->BReverseDiamondButtonLayout(pad.ID()));
    EXPECT_FALSE(m_pManager->BHasNintendoLayout(pad.ID()));
    PassIgnoreWindow();
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Pump(), (Events{"button2+"}));
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Pump(), (Events{"button1+"}));
    pad.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(Pump(), (Events{"button4+", "button3+"}));
    pad.SetButton(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(Pump(), (Events{"button2+"}));
}

TEST_F(ControllerManagerTest, NintendoPadIsReversedWithoutAFile)
{
    CShellVirtualPad &pad = Attach(0x057E, 0x2009);
    EXPECT_TRUE(m_pManager->BHasNintendoLayout(pad.ID()));
    EXPECT_TRUE(m_pManager->BReverseDiamondButtonLayout(pad.ID()));
    PassIgnoreWindow();
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Pump(), (Events{"button2+"}));
}

TEST_F(ControllerManagerTest, UnmappedJoystickDrivesBasicButtons)
{
    CShellVirtualPad &stick = Attach(0x1234, 0x0001, SDL_JOYSTICK_TYPE_ARCADE_STICK);
    EXPECT_EQ(m_pManager->GetControllerCount(), 0);
    EXPECT_TRUE(m_pManager->BHasUnconfiguredController());
    stick.SetButton(0, true);
    EXPECT_EQ(Pump(), Events{});
    PassIgnoreWindow();
    stick.SetButton(0, false);
    stick.SetButton(1, true);
    stick.SetButton(2, true); // not one of the basic buttons
    EXPECT_EQ(Pump(), (Events{"button2+"}));
    stick.SetButton(4, true); // back is B too
    EXPECT_EQ(Pump(), (Events{"button2+"}));
    stick.SetHat(SDL_HAT_UP | SDL_HAT_RIGHT);
    EXPECT_EQ(Pump(), (Events{"dpad2"}));
    stick.SetHat(SDL_HAT_CENTERED);
    EXPECT_EQ(Pump(), (Events{"dpad0"}));
    stick.SetAxis(1, 32767);
    EXPECT_EQ(Pump(), (Events{"stick13 3.14 1.00 d5"}));
}

TEST_F(ControllerManagerTest, ConfiguringControllerReachesOnlyListeners)
{
    CShellVirtualPad &pad = Attach(0x045E, 0x028E);
    PassIgnoreWindow();
    CRawListener listener;
    listener.m_pManager = m_pManager.get();
    listener.m_unType = SDL_CONTROLLERBUTTONDOWN;
    m_pManager->AddEventListener(&listener);
    m_pManager->AddEventListener(&listener);
    m_pManager->SetConfiguringController(pad.ID(), true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Pump(), Events{});
    EXPECT_EQ(listener.m_nSeen, 1);
    m_pManager->SetConfiguringController(pad.ID(), false);
    // The state was cleared when configuring began, so this release of an unseen press is dropped
    // and the next press counts.
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Pump(), Events{});
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Pump(), (Events{"button1+"}));
    EXPECT_EQ(listener.m_nSeen, 2);
    listener.m_bRemoveSelf = true;
    pad.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    SDL_PumpEvents();
    EXPECT_EQ(listener.m_nSeen, 3);
}

TEST_F(ControllerManagerTest, ConfirmBackAndArrowKeys)
{
    auto *pEdit = new QLineEdit("abc", m_pWindow.get());
    pEdit->show();
    pEdit->setFocus();
    pEdit->setCursorPosition(3);
    for (Qt::Key eKey : {Qt::Key_Enter, Qt::Key_Return, Qt::Key_Select}) {
        QTest::keyPress(pEdit, eKey);
        QKeyEvent repeat(QEvent::KeyPress, eKey, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(pEdit, &repeat);
        QTest::keyRelease(pEdit, eKey);
        EXPECT_EQ(Pump(), (Events{"button1+", "button1-"})) << eKey;
    }
    QTest::keyClick(pEdit, Qt::Key_Escape);
    EXPECT_EQ(Pump(), (Events{"button2+", "button2-"}));
    // Left moves the controller focus and still reaches the line edit.
    QTest::keyPress(pEdit, Qt::Key_Left);
    EXPECT_EQ(pEdit->cursorPosition(), 2);
    QTest::keyPress(pEdit, Qt::Key_Up);
    QTest::keyPress(pEdit, Qt::Key_Down);
    QTest::keyRelease(pEdit, Qt::Key_Up);
    QTest::keyRelease(pEdit, Qt::Key_Down);
    QTest::keyRelease(pEdit, Qt::Key_Left);
    EXPECT_EQ(Pump(), (Events{"dpad7", "dpad8", "dpad7", "dpad6", "dpad7", "dpad0"}));
    QTest::keyClick(pEdit, Qt::Key_Right);
    EXPECT_EQ(pEdit->cursorPosition(), 3);
    EXPECT_EQ(Pump(), (Events{"dpad3", "dpad0"}));
}

TEST_F(ControllerManagerTest, DeliveryStopsAtTheAcceptingWidgetExceptForReleases)
{
    auto *pInner = new CRecordingWidget(m_pWindow.get());
    pInner->show();
    pInner->setFocus();
    QTest::keyPress(pInner, Qt::Key_Return);
    QTest::keyRelease(pInner, Qt::Key_Return);
    ASSERT_EQ(pInner->m_vecEvents.size(), 2u);
    // The press stopped at the inner widget; the release went on up the chain.
    EXPECT_EQ(Pump(), (Events{"button1-"}));
    pInner->m_bAccept = false;
    QTest::keyPress(pInner, Qt::Key_Return);
    EXPECT_EQ(Pump(), (Events{"button1+"}));
}

TEST_F(ControllerManagerTest, RawListenersGetEveryEventOnce)
{
    CRawListener listener;
    listener.m_pManager = m_pManager.get();
    listener.m_unType = SDL_USEREVENT;
    m_pManager->AddEventListener(&listener);
    m_pManager->AddEventListener(&listener);
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    EXPECT_EQ(listener.m_nSeen, 1);
    m_pManager->RemoveEventListener(&listener);
    SDL_PushEvent(&event);
    EXPECT_EQ(listener.m_nSeen, 1);
}

using ControllerManagerRegressions = ControllerManagerTest;

// A device-supplied name with a newline or other control character once wrote a second list line.
TEST_F(ControllerManagerRegressions, IgnoredNameCannotInjectALine)
{
    m_pManager->IgnoreController("03000000341200000100000000007600", "Pad\n03000000ffff0000\x1b[2J\t");
    QFile file(m_pManager->GetIgnoreListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("03000000341200000100000000007600 Pad03000000ffff0000[2J\n"));
}

// Unignoring once removed the list before the new one replaced it; now the new list is renamed
// over it, and a new list that cannot be written leaves the old one whole.
TEST_F(ControllerManagerRegressions, UnignoreReplacesTheListInOneStep)
{
    QString sList = m_pManager->GetIgnoreListPath();
    m_pManager->IgnoreController("03000000341200000100000000007600", "One");
    m_pManager->IgnoreController("03000000341200000200000000007600", "Two");
    QFile original(sList);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray before = original.readAll();
    original.close();
    ASSERT_TRUE(QDir().mkdir(sList + ".new"));
    m_pManager->UnignoreController("03000000341200000100000000007600");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    original.close();
    ASSERT_TRUE(QDir().rmdir(sList + ".new"));
    m_pManager->UnignoreController("03000000341200000100000000007600");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("03000000341200000200000000007600 Two\n"));
    EXPECT_FALSE(QFile::exists(sList + ".new"));
}

TEST_F(ControllerManagerTest, IgnoreListAddsRemovesAndKeepsOneLinePerName)
{
    QString sList = m_pManager->GetIgnoreListPath();
    auto read = [&] {
        QFile file(sList);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    const char *pszFirst = "03000000341200000100000000007600";
    const char *pszSecond = "0300000034120000020000000000aa00";
    m_pManager->IgnoreController(pszFirst, "Pad\nfake\x01line\r");
    m_pManager->IgnoreController(pszFirst, "Again");
    m_pManager->IgnoreController(pszSecond, "Second Pad");
    EXPECT_EQ(read(), QByteArray("03000000341200000100000000007600 Padfakeline\n"
                                 "0300000034120000020000000000aa00 Second Pad\n"));
    m_pManager->UnignoreController("0300000099990000");
    EXPECT_EQ(read().count('\n'), 2);
    m_pManager->UnignoreController(pszFirst);
    EXPECT_EQ(read(), QByteArray("0300000034120000020000000000aa00 Second Pad\n"));
    EXPECT_FALSE(QFile::exists(sList + ".new"));
    m_pManager->UnignoreController(pszSecond);
    EXPECT_EQ(read(), QByteArray());
}

TEST_F(ControllerManagerTest, IgnoredJoystickIsNotOpened)
{
    {
        CShellVirtualPad probe(0x1234, 0x0002, SDL_JOYSTICK_TYPE_ARCADE_STICK);
        SDL_PumpEvents();
        std::string sGUID = KlGetJoystickGUIDStringForID(probe.ID());
        ASSERT_EQ(sGUID.size(), 32u);
        m_pManager->IgnoreController(sGUID.c_str(), "Probe");
        EXPECT_TRUE(m_pManager->BIsJoystickIgnored(probe.ID()));
    }
    SDL_PumpEvents();
    CShellVirtualPad &stick = Attach(0x1234, 0x0002, SDL_JOYSTICK_TYPE_ARCADE_STICK);
    EXPECT_FALSE(m_pManager->BHasUnconfiguredController());
    PassIgnoreWindow();
    stick.SetButton(0, true);
    EXPECT_EQ(Pump(), Events{});
    CShellVirtualPad wheel(0x1234, 0x0003, SDL_JOYSTICK_TYPE_WHEEL);
    EXPECT_TRUE(m_pManager->BIsJoystickIgnored(wheel.ID()));
}

#include "test_controllermanager.moc"
