// The controllers panel in a shell pass on the offscreen platform, driven by SDL2 virtual
// joysticks: the whole mapping wizard end to end, the list page, the pairing pages, the test
// view with its rumble, and the diagram.
#include "shell/panels/panelcontrollers.h"
#include "tests/shell/settingspanels/scriptedjoystick.h"
#include "tests/shell/settingspanels/settingspaneltest.h"
#include "tests/shell/shelltestutil.h"
#include "tests/shell/widgets/virtualgamepad.h"

#include <QSettings>

#include <functional>
#include <memory>
#include <mutex>

namespace {

qint64 g_nFakeNow = 1000000;
qint64 FakeNow() { return g_nFakeNow; }

class ControllersPanelTest : public SettingsPanelTest
{
protected:
    void SetUp() override
    {
        SettingsPanelTest::SetUp();
        SetControllersPanelClockForTesting(&FakeNow);
        ASSERT_TRUE(Init());
    }
    void TearDown() override
    {
        m_pJoystick.reset();
        m_vecPads.clear();
        SetControllersPanelClockForTesting(nullptr);
        SettingsPanelTest::TearDown();
    }

    CPanelControllers *Controllers() const { return Panel<CPanelControllers>(); }

    // Opens the controllers panel from the settings menu's place in the stack.
    CPanelControllers *OpenControllers()
    {
        m_pShell->PushPanel(k_EShellPanelControllers);
        return Controllers();
    }

    CScriptedJoystick &AttachScripted(const char *pszName = "Scripted Pad")
    {
        m_pJoystick = std::make_unique<CScriptedJoystick>(pszName);
        EXPECT_TRUE(m_pJoystick->BValid()) << SDL_GetError();
        return *m_pJoystick;
    }
    CShellVirtualPad &AttachGamepad(const char *pszName, Uint16 unProduct)
    {
        m_vecPads.push_back(std::make_unique<CShellVirtualPad>(0x28de, unProduct, SDL_JOYSTICK_TYPE_GAMECONTROLLER, pszName));
        EXPECT_TRUE(m_vecPads.back()->BValid()) << SDL_GetError();
        return *m_vecPads.back();
    }

    // Waits for the wizard to reach a step (or leave the mapping page when iStep is past the end).
    bool WaitForStep(int iStep)
    {
        return WaitUntil([&] {
            CPanelControllers *p = Controllers();
            if (!p)
                return false;
            if (iStep >= k_nBindingSteps)
                return p->State() != k_EControllersPanelStateMapping;
            return p->State() == k_EControllersPanelStateMapping && p->Wizard().CurrentStep() == iStep;
        });
    }
    // Each change is held until SDL's update has taken it in, so no press is lost on a busy machine.
    void Press(int nButton)
    {
        for (bool bDown : {true, false}) {
            m_pJoystick->SetButton(nButton, bDown);
            ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BButtonSeen(nButton, bDown); }));
        }
    }
    void Swing(int nAxis, Sint16 far, Sint16 rest)
    {
        for (Sint16 value : {far, rest}) {
            m_pJoystick->SetAxis(nAxis, value);
            ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BAxisSeen(nAxis, value); }));
        }
    }
    void Hat(Uint8 value)
    {
        for (Uint8 v : {value, Uint8(SDL_HAT_CENTERED)}) {
            m_pJoystick->SetHat(v);
            ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BHatSeen(v); }));
        }
    }

    // Runs every wizard step on the scripted joystick: buttons 0-11 for the face, stick, shoulder,
    // back/start/guide and extra buttons, axes 0-3 for the sticks, 4 and 5 for the triggers, the
    // hat for the d-pad; the four paddle steps are skipped.
    void RunWholeWizard()
    {
        CPanelControllers *p = Controllers();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->State(), k_EControllersPanelStateMapping);
        g_nFakeNow += 1000; // past the start-up grace for button releases
        struct Step_t {
            char cKind; // 'b' button, 'a' axis, 'h' hat, 's' skip
            int n = 0;
            Sint16 far = 0, rest = 0;
        } rgSteps[k_nBindingSteps] = {
            {'b', 0}, {'b', 1}, {'b', 2}, {'b', 3},
            {'a', 0, -32768, 0}, {'a', 0, 32767, 0}, {'a', 1, -32768, 0}, {'a', 1, 32767, 0},
            {'b', 7},
            {'a', 2, -32768, 0}, {'a', 2, 32767, 0}, {'a', 3, -32768, 0}, {'a', 3, 32767, 0},
            {'b', 8}, {'b', 9}, {'a', 4, 32767, 0}, {'b', 10}, {'a', 5, 32767, 0},
            {'h', SDL_HAT_UP}, {'h', SDL_HAT_RIGHT}, {'h', SDL_HAT_DOWN}, {'h', SDL_HAT_LEFT},
            {'b', 4}, {'b', 6}, {'b', 5}, {'b', 11},
            {'s'}, {'s'}, {'s'}, {'s'},
        };
        for (int i = 0; i < k_nBindingSteps; ++i) {
            ASSERT_TRUE(WaitForStep(i)) << "step " << i;
            int e = k_rgBindingOrder[i];
            // The element asked for is lit and named.
            EXPECT_FALSE(Controllers()->Highlight(e)->isHidden()) << "element " << e;
            EXPECT_TRUE(Controllers()->BindingLabel()->text().startsWith("Currently binding: "));
            const Step_t &s = rgSteps[i];
            switch (s.cKind) {
            case 'b': Press(s.n); break;
            case 'a': Swing(s.n, s.far, s.rest); break;
            case 'h': Hat(Uint8(s.n)); break;
            default:
                EXPECT_EQ(Controllers()->BFrontView(), false) << "paddle steps show the back picture";
                Find<QAbstractButton>(Controllers(), "SkipBinding")->click();
                break;
            }
        }
        ASSERT_TRUE(WaitForStep(k_nBindingSteps));
    }

    std::unique_ptr<CScriptedJoystick> m_pJoystick;
    std::vector<std::unique_ptr<CShellVirtualPad>> m_vecPads;
};

SDL_GameControllerButtonBind BindForButton(SDL_GameController *p, SDL_GameControllerButton e)
{
    return SDL_GameControllerGetBindForButton(p, e);
}

} // namespace

TEST_F(ControllersPanelTest, WizardEndToEndSavesAMappingSDLUsesAndTheTestViewShowsIt)
{
    CPanelControllers *p = OpenControllers();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->State(), k_EControllersPanelStateList);
    EXPECT_EQ(p->DescriptionLabel()->text(), "No controllers connected");

    // The joystick connects while the list is shown: the wizard opens on it.
    CScriptedJoystick &joy = AttachScripted();
    ASSERT_TRUE(WaitForStep(0));
    EXPECT_FALSE(Controllers()->BOpenedForConfiguration());
    EXPECT_EQ(Controllers()->DescriptionLabel()->text(), "Setup mapping for Scripted Pad");
    std::string sGUID = Controllers()->ControllerGUID().toStdString();

    RunWholeWizard();
    ASSERT_TRUE(WaitUntil([&] { return Controllers() && Controllers()->State() == k_EControllersPanelStateList; }));

    // The saved line: GUID with its CRC zeroed and the crc field, and every binding.
    std::string sFile = ReadFileText(m_sPrefs + "controller_map.txt");
    EXPECT_EQ(sFile.substr(0, 32), ZeroGUIDCRC(sGUID));
    EXPECT_NE(sGUID.substr(4, 4), "0000") << "virtual joysticks carry a CRC";
    EXPECT_NE(sFile.find(",crc:" + sGUID.substr(6, 2) + sGUID.substr(4, 2) + ","), std::string::npos) << sFile;
    for (const char *psz : {",Scripted Pad,platform:Linux,", "a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,",
                            "leftstick:b7,rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:h0.1,dpdown:h0.4,",
                            "dpleft:h0.8,dpright:h0.2,misc1:b11,leftx:a0,lefty:a1,rightx:a2,righty:a3,",
                            "lefttrigger:+a4,righttrigger:+a5,\n"})
        EXPECT_NE(sFile.find(psz), std::string::npos) << psz << " in " << sFile;
    EXPECT_EQ(sFile.find("paddle"), std::string::npos);

    // After the reset SDL opens the joystick as a gamepad with those bindings.
    ASSERT_TRUE(WaitUntil([&] { return KlIsGamepad(joy.ID()) && Manager()->GetControllerCount() == 1; }));
    SDL_GameController *pGamepad = KlOpenGamepad(joy.ID());
    ASSERT_TRUE(pGamepad);
    SDL_GameControllerButtonBind bind = BindForButton(pGamepad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
    EXPECT_EQ(bind.value.button, 0);
    bind = BindForButton(pGamepad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_HAT);
    EXPECT_EQ(bind.value.hat.hat_mask, SDL_HAT_LEFT);
    bind = SDL_GameControllerGetBindForAxis(pGamepad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
    EXPECT_EQ(bind.value.axis, 5);
    bind = BindForButton(pGamepad, SDL_CONTROLLER_BUTTON_GUIDE);
    EXPECT_EQ(bind.value.button, 5);
    SDL_GameControllerClose(pGamepad);

    // The list shows it as a gamepad, with Test.
    ASSERT_TRUE(WaitUntil([&] {
        CPanelControllers *q = Controllers();
        if (q && q->State() == k_EControllersPanelStateList && q->ControllerList().size() == 1 &&
            !q->ControllerList().first()->BIsGamepad())
            q->ShowControllerList();
        return q && q->ControllerList().size() == 1 && q->ControllerList().first()->BIsGamepad();
    }));
    p = Controllers();
    Spin(50); // the rebuilt page is shown on the next pass of the event loop
    EXPECT_TRUE(p->TestButton()->isVisibleTo(p));
    EXPECT_TRUE(p->SetupButton()->isVisibleTo(p));

    // The test view lights each input and rumbles with the triggers.
    p->TestButton()->click();
    ASSERT_EQ(p->State(), k_EControllersPanelStateTest);
    EXPECT_EQ(p->DescriptionLabel()->text(), "Test mapping for Scripted Pad");
    joy.SetButton(0, true);
    ASSERT_TRUE(WaitUntil([&] { return !p->Highlight(0)->isHidden(); }));
    joy.SetButton(0, false);
    ASSERT_TRUE(WaitUntil([&] { return p->Highlight(0)->isHidden(); }));
    joy.SetAxis(0, -32768);
    ASSERT_TRUE(WaitUntil([&] { return !p->Highlight(26)->isHidden() && p->Highlight(27)->isHidden(); }));
    joy.SetAxis(0, 0);
    joy.SetHat(SDL_HAT_DOWN);
    ASSERT_TRUE(WaitUntil([&] { return p->Highlight(26)->isHidden() && !p->Highlight(12)->isHidden(); }));
    joy.SetHat(SDL_HAT_CENTERED);
    joy.m_vecRumble.clear();
    joy.SetAxis(4, 32767);
    joy.SetAxis(5, 32767);
    ASSERT_TRUE(WaitUntil([&] {
        return !p->Highlight(34)->isHidden() && !p->Highlight(35)->isHidden() && !joy.m_vecRumble.empty() &&
               joy.m_vecRumble.back() == std::make_pair(Uint16(65534), Uint16(65534));
    }));
    joy.SetAxis(4, 0);
    joy.SetAxis(5, 0);
    // Released triggers end the rumble: the next renewal or the expiry sends zero strength.
    ASSERT_TRUE(WaitUntil([&] { return joy.m_vecRumble.back() == std::make_pair(Uint16(0), Uint16(0)); }));
    EXPECT_TRUE(p->Highlight(34)->isHidden());

    // Two presses of the cancel button (east) leave the view.
    Press(1);
    Spin(50);
    EXPECT_EQ(p->State(), k_EControllersPanelStateTest) << "one press only lights the button";
    Press(1);
    ASSERT_TRUE(WaitUntil([&] { return p->State() == k_EControllersPanelStateList; }));
}

// The wizard's debug lines, as a person reading the log sees them: the raw input, then what the
// wizard made of it. Input that steers the wizard (a bound face button) and axis jitter write no
// binding line; a binding that the step already has enough of says so.
TEST_F(ControllersPanelTest, WizardLogsEachOfferInItsOwnWords)
{
    // Any thread may log; the lines are read on this one.
    static std::mutex s_mutex;
    static QStringList s_vecLines;
    auto Lines = [] {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_vecLines;
    };
    struct CHandlerGuard {
        QtMessageHandler m_pfnPrevious;
        ~CHandlerGuard() { qInstallMessageHandler(m_pfnPrevious); }
    } guard{qInstallMessageHandler([](QtMsgType eType, const QMessageLogContext &, const QString &sLine) {
        for (const char *pszStart : {"AXIS", "HAT", "BUTTON", "Configuring", "Ignoring"})
            if (eType == QtDebugMsg && sLine.startsWith(pszStart)) {
                std::lock_guard<std::mutex> lock(s_mutex);
                s_vecLines.append(sLine);
            }
    })};
    OpenControllers();
    AttachScripted();
    ASSERT_TRUE(WaitForStep(0));
    g_nFakeNow += 1000; // past the start-up grace for button releases
    struct Case_t {
        const char *m_pszWhat;
        std::function<void()> m_fnInput;
        int m_iStepAfter;
        QStringList m_vecLines;
    } rgCases[] = {
        {"A is bound", [&] { Press(0); }, 1, {"BUTTON 0", "Configuring button binding for button 0"}},
        {"A again skips", [&] { Press(0); }, 2, {"BUTTON 0"}},
        {"and skips", [&] { Press(0); }, 3, {"BUTTON 0"}},
        {"and skips to the left stick", [&] { Press(0); }, 4, {"BUTTON 0"}},
        {"a stick held left",
         [&] {
             m_pJoystick->SetAxis(0, -32768);
             ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BAxisSeen(0, -32768); }));
         },
         4,
         {"AXIS 0 start 0 nValue -32768 nCurrentDistance 32768 nFarthestDistance 32768",
          "Configuring axis binding for axis 0 0 / -32768 committed = false"}},
        {"jitter",
         [&] {
             m_pJoystick->SetAxis(0, -32468);
             ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BAxisSeen(0, -32468); }));
         },
         4,
         {}},
        {"a higher axis",
         [&] {
             m_pJoystick->SetAxis(1, -32768);
             ASSERT_TRUE(WaitUntil([&] { return m_pJoystick->BAxisSeen(1, -32768); }));
         },
         4,
         {"AXIS 1 start 0 nValue -32768 nCurrentDistance 32768 nFarthestDistance 32768",
          "Configuring axis binding for axis 1 0 / -32768 committed = false", "Ignoring binding, existing binding is sufficient"}},
        {"a hat", [&] { Hat(SDL_HAT_UP); }, 4,
         {"HAT 0 1", "Configuring hat binding for hat 0 1", "Ignoring binding, existing binding is sufficient"}},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszWhat);
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_vecLines.clear();
        }
        c.m_fnInput();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitForStep(c.m_iStepAfter));
        WaitUntil([&] { return Lines().size() >= c.m_vecLines.size(); }, 5000);
        Spin(100); // nothing more comes
        EXPECT_EQ(Lines().join(" | ").toStdString(), c.m_vecLines.join(" | ").toStdString());
    }
}

TEST_F(ControllersPanelTest, OpenedStraightIntoTheWizardReturnsToThePreviousPanelAndCancelIgnores)
{
    CScriptedJoystick &joy = AttachScripted();
    ASSERT_TRUE(WaitUntil([&] { return Manager()->BHasUnconfiguredController(); }));
    int nPrevious = m_pShell->GetCurrentPanelID();
    CPanelControllers *p = OpenControllers();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->BOpenedForConfiguration());
    EXPECT_EQ(p->State(), k_EControllersPanelStateMapping);
    // Back cancels: the joystick goes on the ignore list and the previous panel returns.
    p->OnActionCancel();
    ASSERT_TRUE(WaitUntil([&] { return m_pShell->GetCurrentPanelID() == nPrevious; }));
    EXPECT_TRUE(Manager()->BIsJoystickIgnored(joy.ID()));
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "controller_map.txt"));

    // Not offered again; "Setup Controller" on its entry still maps it.
    p = OpenControllers();
    ASSERT_EQ(p->State(), k_EControllersPanelStateList);
    ASSERT_EQ(p->ControllerList().size(), 1);
    EXPECT_FALSE(p->TestButton()->isVisibleTo(p));
    EXPECT_TRUE(p->SetupButton()->isVisibleTo(p));
    p->SetupButton()->click();
    EXPECT_EQ(p->State(), k_EControllersPanelStateMapping);

    // Releases within 100 ms of the start are ignored (the button that opened the wizard).
    Press(0);
    Spin(50);
    EXPECT_EQ(p->Wizard().CurrentStep(), 0);
    EXPECT_EQ(p->Wizard().Binding(0).m_eType, k_EControllerBindingNone);

    // Removal ends it unsaved and not ignored... it stays ignored from before; the list returns.
    joy.Detach();
    ASSERT_TRUE(WaitUntil([&] { return Controllers() && Controllers()->State() == k_EControllersPanelStateList; }));
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "controller_map.txt"));
}

TEST_F(ControllersPanelTest, ListOrderSelectionButtonsAndActiveController)
{
    AttachGamepad("Zed Pad", 0x1001);
    AttachGamepad("Kelvo Controller", 0x1002);
    AttachGamepad("apple pad", 0x1003);
    ASSERT_TRUE(WaitUntil([&] { return Manager()->GetControllerCount() == 3; }));
    QSettings().setValue("activeControllerName", "Zed Pad");
    CPanelControllers *p = OpenControllers();
    ASSERT_EQ(p->ControllerList().size(), 3);
    QStringList names;
    for (CControllerWidget *pEntry : p->ControllerList())
        names << pEntry->Name();
    EXPECT_EQ(names, QStringList({"apple pad", "Kelvo Controller", "Zed Pad"}));
    // The active name chooses the selection.
    EXPECT_EQ(p->Selection(), p->ControllerList()[2]);

    // Visibility: the maker's controller has Test only; another gamepad both.
    struct Case_t {
        int iEntry;
        bool bTest, bSetup;
    } rgCases[] = {{1, true, false}, {0, true, true}};
    for (const Case_t &c : rgCases) {
        p->SetSelection(p->ControllerList()[c.iEntry]);
        EXPECT_EQ(p->TestButton()->isVisibleTo(p), c.bTest) << c.iEntry;
        EXPECT_EQ(p->SetupButton()->isVisibleTo(p), c.bSetup) << c.iEntry;
        EXPECT_EQ(p->ControllerList()[c.iEntry]->property("state").toString(), "selected");
    }
    // A click on a gamepad stores it as active and stays on the list.
    p->ControllerList()[0]->click();
    EXPECT_EQ(QSettings().value("activeControllerName").toString(), "apple pad");
    EXPECT_EQ(p->State(), k_EControllersPanelStateList);

    // An unplug rebuilds the list and keeps the chosen controller selected.
    m_vecPads[0].reset();
    ASSERT_TRUE(WaitUntil([&] { return p->ControllerList().size() == 2; }));
    EXPECT_EQ(p->Selection(), p->ControllerList()[0]);
    EXPECT_EQ(p->ControllerList()[0]->Name(), "apple pad");
    // Help shows the tip.
    p->OnActionHelp();
    ASSERT_TRUE(p->Dialog());
}

TEST_F(ControllersPanelTest, PairingPagesReturnToTheListOnlyForMoreGamepads)
{
    CPanelControllers *p = OpenControllers();
    Find<QAbstractButton>(p, "PairController")->click();
    EXPECT_EQ(p->State(), k_EControllersPanelStatePairChoice);
    Find<QAbstractButton>(p, "PairOtherController")->click();
    EXPECT_EQ(p->State(), k_EControllersPanelStatePairHelp) << "no unmapped joystick: the help page";
    EXPECT_EQ(p->TitleLabel()->text(), "Pair Game Controller");
    p->OnActionCancel();
    EXPECT_EQ(p->State(), k_EControllersPanelStatePairChoice);
    Find<QAbstractButton>(p, "PairKelvoController")->click();
    EXPECT_EQ(p->TitleLabel()->text(), "Pair Kelvo Controller");

    // An unplug that lowers nothing leaves the page; a new gamepad returns to the list.
    CShellVirtualPad &pad = AttachGamepad("Other Pad", 0x2001);
    ASSERT_TRUE(WaitUntil([&] { return p->State() == k_EControllersPanelStateList; }));
    EXPECT_EQ(p->ControllerList().size(), 1);
    Find<QAbstractButton>(p, "PairController")->click();
    pad.Detach();
    Spin(200);
    EXPECT_EQ(p->State(), k_EControllersPanelStatePairChoice);
    // An unmapped joystick on a pairing page opens the wizard.
    AttachScripted();
    ASSERT_TRUE(WaitUntil([&] { return p->State() == k_EControllersPanelStateMapping; }));
}

TEST_F(ControllersPanelTest, DeletedPanelIgnoresConnectionChangesAndResetRemovesMappings)
{
    CPanelControllers *p = OpenControllers();
    p->setProperty("deleted", true);
    AttachScripted();
    Spin(300);
    EXPECT_EQ(p->State(), k_EControllersPanelStateList);
    p->setProperty("deleted", QVariant());

    std::ofstream(m_sPrefs + "controller_map.txt") << "03000000aaaa,A,a:b0,\n";
    p->OnResetMappings();
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "controller_map.txt"));
    ASSERT_TRUE(WaitUntil([&] { return p->Dialog() != nullptr; }));
    EXPECT_NE(p->Dialog()->findChild<QLabel *>()->text(), QString());
}

TEST_F(ControllersPanelTest, TestViewCancelTableAndHeldPaddleShowsTheBackPicture)
{
    struct Case_t {
        bool bReverse;
        int nCancel, nOther;
    } rgCases[] = {{false, 1, 0}, {true, 0, 1}};
    for (const Case_t &c : rgCases) {
        // The reversed layout comes from the controller's personalization file.
        std::string sFile = m_sPrefs + "controller_personalization_0x1234_0x5678.bin";
        std::filesystem::remove(sFile);
        if (c.bReverse)
            std::ofstream(sFile, std::ios::binary) << std::string("\x18\x01", 2);
        // The scripted joystick mapped as a gamepad with a paddle (button 11): its GUID is
        // learnt from a first attachment, the mapping added, and it is attached again.
        std::string sGUID = KlGetJoystickGUIDStringForID(AttachScripted().ID());
        m_pJoystick.reset();
        std::string sMapping = sGUID + ",Scripted Pad,a:b0,b:b1,x:b2,y:b3,paddle1:b11,platform:Linux,";
        ASSERT_GE(SDL_GameControllerAddMapping(sMapping.c_str()), 0) << SDL_GetError();
        CScriptedJoystick &joy = AttachScripted();
        ASSERT_TRUE(WaitUntil([&] { return Manager()->GetControllerCount() == 1; }));
        CPanelControllers *p = OpenControllers();
        ASSERT_EQ(p->ControllerList().size(), 1);
        p->StartTest(p->ControllerList()[0]->JoystickID());
        ASSERT_EQ(p->State(), k_EControllersPanelStateTest);
        auto tap = [&](int nButton) {
            Press(nButton);
            Spin(20);
        };
        joy.SetButton(c.nCancel, true);
        ASSERT_TRUE(WaitUntil([&] { return !p->Highlight(c.nCancel)->isHidden(); }));
        joy.SetButton(c.nCancel, false);
        ASSERT_TRUE(WaitUntil([&] { return p->Highlight(c.nCancel)->isHidden(); })) << "lit only while pressed";
        tap(c.nOther); // another button in between starts the count again
        tap(c.nCancel);
        EXPECT_EQ(p->State(), k_EControllersPanelStateTest) << c.bReverse;
        // A held paddle shows the back picture with its highlight.
        joy.SetButton(11, true);
        ASSERT_TRUE(WaitUntil([&] { return !p->BFrontView(); }));
        EXPECT_TRUE(p->BackImage()->isVisibleTo(p));
        EXPECT_FALSE(p->Highlight(16)->isHidden());
        joy.SetButton(11, false);
        ASSERT_TRUE(WaitUntil([&] { return p->BFrontView(); }));
        tap(c.nCancel);
        tap(c.nCancel);
        ASSERT_TRUE(WaitUntil([&] { return p->State() == k_EControllersPanelStateList; })) << c.bReverse;
        m_pShell->Back();
        m_pJoystick.reset();
        ASSERT_TRUE(WaitUntil([&] { return Manager()->GetControllerCount() == 0; }));
    }
}
