// The player's dialog list: order, lookups, the entry points that open dialogs, the walk that
// survives dialogs closing themselves, controller buttons handed over from another thread, and
// the menu-bar hotkey hold.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../../overlay/dialogs/dialogtesthost.h"
#include "../../overlay/overlaytestutil.h"
#include "kbase/testclock.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/capturefaileddialog.h"
#include "streaming/client/overlay/dialogs/menubaroverlay.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"
#include "streaming/client/overlay/overlaylayout.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/client/player/ui/streamplayerdialogs.h"
#include "streaming/client/session/streamclient.h"

namespace {

class CKeyRecordingPlayer : public CStreamPlayerHostInput, public CStreamPlayer {
public:
    CKeyRecordingPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerHostInput(pClient), CStreamPlayer(pClient, nUniverse, nRealm)
    {
        SetHostInput(this);
    }
    using CStreamPlayer::BOverlayDialogOpen;
    using CStreamPlayer::HandleKeyEvent;
    using CStreamPlayer::OpenMenubar;
    void SendKeyToHost(bool bDown, uint32, int nScancode, uint16, int) override
    {
        m_vecKeys.push_back(std::string(bDown ? "down " : "up ") + std::to_string(nScancode));
    }
    std::vector<std::string> m_vecKeys;
};

// A kind-0 dialog that records its RunFrame and can close another dialog or itself there.
class CScriptedDialog : public COverlayDialog {
public:
    CScriptedDialog(IOverlayDialogHost *pHost, IOverlayRenderer *pRenderer, const char *pszName, int nKind,
                    std::vector<std::string> *pLog)
        : COverlayDialog(pHost, pRenderer), m_strName(pszName), m_nKind(nKind), m_pLog(pLog)
    {
    }
    const char *GetName() override { return m_strName.c_str(); }
    int GetDialogKind() override { return m_nKind; }
    void RunFrame() override
    {
        m_pLog->push_back("run " + m_strName);
        if (m_pCloseOther) {
            COverlayDialog *p = m_pCloseOther;
            m_pCloseOther = nullptr;
            m_pPlayer->CloseDialog(p);
        }
        if (m_bCloseSelf)
            m_pPlayer->CloseDialog(this); // nothing may follow
    }
    std::string m_strName;
    int m_nKind;
    std::vector<std::string> *m_pLog;
    COverlayDialog *m_pCloseOther = nullptr;
    bool m_bCloseSelf = false;
};

class StreamPlayerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        COverlayElementFactory::RegisterStandardElements();
        m_pPlayer = new CKeyRecordingPlayer(&m_Client, 1, 0);
        m_pPlayer->SetOverlayRendererTarget(&m_Renderer);
        m_pDialogs = m_pPlayer->GetDialogs();
    }
    void TearDown() override
    {
        delete m_pPlayer;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    CScriptedDialog *Scripted(const char *pszName, int nKind)
    {
        auto *p = new CScriptedDialog(m_pDialogs, &m_Renderer, pszName, nKind, &m_vecLog);
        m_pPlayer->ShowDialog(p);
        return p;
    }
    bool Key(int nSDL2Scancode, bool bDown)
    {
        SDL_Event e;
        SDL_zero(e);
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = (SDL_Scancode)nSDL2Scancode;
        return m_pPlayer->HandleKeyEvent(&e);
    }

    CStreamClient m_Client;
    CRecordingRenderer m_Renderer{1280, 720};
    CKeyRecordingPlayer *m_pPlayer = nullptr;
    CStreamPlayerDialogs *m_pDialogs = nullptr;
    std::vector<std::string> m_vecLog;
};

TEST_F(StreamPlayerDialogs, ListIsOrderedByKindAndLookupsAreCaseInsensitiveNewestFirst)
{
    CScriptedDialog *pBar = Scripted("bar", 2);
    CScriptedDialog *pA = Scripted("a", 0);
    CScriptedDialog *pShared = Scripted("shared", 1);
    CScriptedDialog *pA2 = Scripted("A", 0);
    EXPECT_EQ(m_pPlayer->GetTopDialog(), pBar);
    EXPECT_EQ(m_pPlayer->FindDialog("a"), pA2);
    EXPECT_TRUE(m_pPlayer->BOverlayDialogOpen());
    m_pPlayer->RunDialogs();
    // RunFrame goes from the top down: bar, shared, then the kind-0 ones newest first.
    EXPECT_EQ(m_vecLog, (std::vector<std::string>{"run bar", "run shared", "run A", "run a"}));
    m_pPlayer->CloseDialogByName("A");
    EXPECT_EQ(m_pPlayer->FindDialog("a"), pA);
    m_pPlayer->CloseDialog(pBar);
    EXPECT_EQ(m_pPlayer->GetTopDialog(), pShared);
    m_pPlayer->CloseDialog(pShared);
    m_pPlayer->CloseDialog(pA);
    EXPECT_FALSE(m_pPlayer->BOverlayDialogOpen());
}

TEST_F(StreamPlayerDialogs, WalkSurvivesDialogsClosingThemselvesAndOthers)
{
    CScriptedDialog *pLow = Scripted("low", 0);
    CScriptedDialog *pMid = Scripted("mid", 1);
    CScriptedDialog *pTop = Scripted("top", 2);
    pTop->m_pCloseOther = pLow; // closes a dialog the walk has not reached yet
    pMid->m_bCloseSelf = true;  // closes itself inside RunFrame
    m_pPlayer->RunDialogs();
    EXPECT_EQ(m_vecLog, (std::vector<std::string>{"run top", "run mid"}));
    EXPECT_EQ(m_pPlayer->GetTopDialog(), pTop);
    EXPECT_EQ(m_pPlayer->FindDialog("low"), nullptr);

    // The menu bar after stop game closes itself in RunFrame once no game runs.
    m_pPlayer->CloseDialog(pTop);
    m_pPlayer->OpenMenubar();
    COverlayDialog *pBar = m_pPlayer->FindDialog("Menubar");
    ASSERT_NE(pBar, nullptr);
    Scripted("under", 0);
    pBar->OnAction("menu_stop_game");
    m_vecLog.clear();
    m_pPlayer->RunDialogs(); // the activity is idle: the bar goes, the walk goes on below it
    EXPECT_EQ(m_pPlayer->FindDialog("Menubar"), nullptr);
    EXPECT_EQ(m_vecLog, (std::vector<std::string>{"run under"}));
}

TEST_F(StreamPlayerDialogs, EntryPointsOpenOneDialogEach)
{
    m_pPlayer->OnCaptureFailed(k_ECaptureFailedReasonPipewireRequired);
    m_pPlayer->OnCaptureFailed(k_ECaptureFailedReasonUnknown);
    m_pPlayer->SetInputTemporarilyDisabled(true);
    m_pPlayer->SetInputTemporarilyDisabled(true);
    CFarcastTogetherGroupUpdateMsg msg;
    msg.add_players()->set_accountid(5);
    msg.set_game_name("Demo");
    m_pPlayer->OnFarcastTogetherGroupUpdate(msg);
    msg.add_players()->set_accountid(6);
    m_pPlayer->OnFarcastTogetherGroupUpdate(msg);
    EXPECT_EQ(m_pDialogs->GetDialogCount(), 3);
    EXPECT_EQ(m_pPlayer->GetTopDialog()->GetDialogKind(), 1);
    EXPECT_EQ(m_pDialogs->GetGroupUpdate()->players_size(), 2);
    EXPECT_EQ(m_pPlayer->GetHostAccountID(), 5u);
    EXPECT_EQ(m_pPlayer->GetStatusText(), "Streaming Demo");
    m_pPlayer->SetInputTemporarilyDisabled(false);
    EXPECT_EQ(m_pPlayer->FindDialog("InputDisabled"), nullptr);
    EXPECT_NE(m_pPlayer->FindDialog("CaptureFailed"), nullptr);
}

TEST_F(StreamPlayerDialogs, ControllerButtonsFromAnotherThreadReachTheTopDialogOnTheMainThread)
{
    // The controller thread reads only the atomic flag and queues; the main thread delivers.
    // Every south press and release closes the capture-failed dialog, which the main thread
    // opens again: the list changes under a busy controller thread.
    std::atomic<bool> bStop{false};
    std::atomic<int> nQueued{0};
    std::thread hid([&] {
        uint32 unButtons = 0;
        while (!bStop.load()) {
            if (m_pPlayer->BDialogTakesControllerButtons()) {
                unButtons ^= 1u;
                m_pPlayer->QueueDialogControllerButtons(unButtons);
                ++nQueued;
            }
            std::this_thread::yield();
        }
    });
    int nCloses = 0;
    for (int i = 0; i < 2000 && nCloses < 20; ++i) {
        if (!m_pPlayer->FindDialog("CaptureFailed"))
            m_pPlayer->OnCaptureFailed(k_ECaptureFailedReasonNone);
        m_pPlayer->RunDialogs();
        if (!m_pPlayer->FindDialog("CaptureFailed"))
            ++nCloses;
        usleep(1000);
    }
    bStop = true;
    hid.join();
    EXPECT_GT(nQueued.load(), 0);
    EXPECT_GE(nCloses, 20) << "south releases did not close the dialog";
    // The input-disabled dialog takes no buttons: nothing is queued for it.
    while (COverlayDialog *p = m_pPlayer->GetTopDialog())
        m_pPlayer->CloseDialog(p);
    m_pPlayer->SetInputTemporarilyDisabled(true);
    EXPECT_FALSE(m_pPlayer->BDialogTakesControllerButtons());
}

TEST_F(StreamPlayerDialogs, HoldingTheHotkeyOpensTheBarAndItsReleaseIsSwallowed)
{
    CStreamTestClock clock;
    constexpr int k_nSDL2Escape = SDL_SCANCODE_ESCAPE;
    Key(k_nSDL2Escape, true);
    clock.SetUnits(0x10000 + 0x1999); // 1.1 s
    m_pPlayer->UpdateMenubarHotkey();
    COverlayDialog *pBar = m_pPlayer->FindDialog("Menubar");
    ASSERT_NE(pBar, nullptr);
    Key(k_nSDL2Escape, false); // the hold's own release: the bar stays
    EXPECT_EQ(m_pPlayer->FindDialog("Menubar"), pBar);
    EXPECT_TRUE(m_pPlayer->m_vecKeys.empty());
    // Keys now go to the bar first: a letter's press stays here, its release reaches the host.
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, false);
    EXPECT_EQ(m_pPlayer->m_vecKeys, (std::vector<std::string>{"up 4"}));
    m_pPlayer->CloseDialog(pBar);
}

} // namespace
