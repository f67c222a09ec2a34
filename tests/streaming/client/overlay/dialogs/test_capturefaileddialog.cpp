// The capture-failed notice: reason texts, its one instance, its buttons and glyphs.
#include <gtest/gtest.h>

#include <cstring>

#include "../overlaytestutil.h"
#include "dialogscreenshot.h"
#include "dialogtesthost.h"
#include "streaming/client/overlay/dialogs/capturefaileddialog.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class CControllerHost : public CRecordingDialogHost {
public:
    bool BHasConnectedController() override { return m_bConnected; }
    int GetFirstGamepadType() override { return m_nType; }
    bool m_bConnected = false;
    int m_nType = 0;
};

// What the player does on a capture-failed report: one dialog at a time.
void OnCaptureFailed(CControllerHost *pHost, IOverlayRenderer *pRenderer, int eReason)
{
    if (!pHost->FindDialog("CaptureFailed"))
        pHost->ShowDialog(new CCaptureFailedDialog(pHost, pRenderer, eReason));
}

class CaptureFailedDialog : public ::testing::Test {
protected:
    void SetUp() override { COverlayElementFactory::RegisterStandardElements(); }
    CRecordingRenderer m_renderer{1280, 720};
    CControllerHost m_host;
};

TEST_F(CaptureFailedDialog, ReasonsShowTheirTextsAndEverythingElseTheHostLogsText)
{
    const struct {
        int m_eReason;
        const char *m_pszStart;
    } rgCases[] = {
        {2, "Restart Kelvo on the remote computer with the -pipewire command line option to enable video"},
        {3, "Restart Kelvo on the remote computer with the -pipewire command line option and grant desktop"},
        {4, "Kelvo needs permission to capture the screen in System Preferences"},
        {0, "Check Kelvo logs\\streaming_log.txt on the host for more information."},
        {1, "Check Kelvo logs\\streaming_log.txt on the host for more information."},
        {99, "Check Kelvo logs\\streaming_log.txt on the host for more information."},
    };
    for (const auto &c : rgCases) {
        CCaptureFailedDialog dialog(&m_host, &m_renderer, c.m_eReason);
        const char *pszText = dialog.FindElement("reason")->GetLabelText(0);
        EXPECT_EQ(strncmp(pszText, c.m_pszStart, strlen(c.m_pszStart)), 0) << c.m_eReason << ": " << pszText;
    }
    // One backslash, not two.
    EXPECT_EQ(strchr(CCaptureFailedDialog::GetReasonText(0), '\\'), strrchr(CCaptureFailedDialog::GetReasonText(0), '\\'));
}

TEST_F(CaptureFailedDialog, ASecondReportOpensNothing)
{
    OnCaptureFailed(&m_host, &m_renderer, 2);
    OnCaptureFailed(&m_host, &m_renderer, 3);
    EXPECT_EQ(m_host.m_vecDialogs.size(), 1u);
    EXPECT_EQ(m_host.Calls(), "show CaptureFailed");
}

TEST_F(CaptureFailedDialog, ReturnQuitsTheStreamWhileTheSouthButtonOnlyCloses)
{
    OnCaptureFailed(&m_host, &m_renderer, 2);
    COverlayDialog *p = m_host.Top();
    EXPECT_STREQ(p->GetFocusedElement()->GetID(), "OK");
    p->OnKeyDown(k_nDialogScancodeReturn);
    p->OnKeyUp(k_nDialogScancodeReturn);
    EXPECT_EQ(m_host.Calls(), "show CaptureFailed; click; stop streaming");

    m_host.m_vecCalls.clear();
    p->OnControllerButtonDown(0);
    p->OnControllerButtonUp(0);
    EXPECT_EQ(m_host.Calls(), "close CaptureFailed");
    EXPECT_EQ(m_host.Top(), nullptr);
}

TEST_F(CaptureFailedDialog, GlyphFollowsTheConnectedControllerType)
{
    // SDL2 game-controller types: 1 Xbox 360, 3 PS3, 4 PS4, 7 PS5, 5 Xbox One, 6 virtual.
    const struct {
        bool m_bConnected;
        int m_nType;
        bool m_bGeneric, m_bCross;
    } rgCases[] = {
        {false, 7, false, false}, {true, 1, true, false}, {true, 5, true, false}, {true, 6, true, false},
        {true, 3, false, true},   {true, 4, false, true}, {true, 7, false, true},
    };
    for (const auto &c : rgCases) {
        m_host.m_bConnected = c.m_bConnected;
        m_host.m_nType = c.m_nType;
        CCaptureFailedDialog dialog(&m_host, &m_renderer, 2);
        dialog.RunFrame();
        EXPECT_EQ(dialog.FindElement("A_button")->BIsVisible(), c.m_bGeneric) << c.m_nType;
        EXPECT_EQ(dialog.FindElement("A_button_PS4")->BIsVisible(), c.m_bCross) << c.m_nType;
    }
}

TEST_F(CaptureFailedDialog, DrawsACentredPanelOverTheDarkenedPicture)
{
    CDialogScreenshot shot(1280, 720);
    m_host.m_bConnected = true;
    m_host.m_nType = 7;
    CCaptureFailedDialog dialog(&m_host, shot.Renderer(), 2);
    shot.Draw(&dialog);
    ASSERT_TRUE(shot.Save("capturefailed.png"));
    // The picture (60, 90, 120) is darkened evenly: every corner the same, darker in each channel.
    const uint32 unDark = shot.Pixel(5, 5);
    for (auto [x, y] : {std::pair{1274, 5}, std::pair{5, 714}, std::pair{1274, 714}})
        EXPECT_EQ(shot.Pixel(x, y), unDark) << x << "," << y;
    EXPECT_LT((unDark >> 16) & 0xff, 60u);
    EXPECT_LT((unDark >> 8) & 0xff, 90u);
    EXPECT_LT(unDark & 0xff, 120u);
    EXPECT_GT(unDark & 0xff, 20u) << "darkened, not blacked out";
    // The panel: everything that differs from the darkened picture, centred, about 490 x 255.
    auto panel = shot.Bounds([&](uint32 p) { return p != unDark; });
    EXPECT_NEAR((panel[0] + panel[2]) / 2, 640, 2);
    EXPECT_NEAR((panel[1] + panel[3]) / 2, 360, 2);
    EXPECT_NEAR(panel[2] - panel[0], 489, 12);
    EXPECT_NEAR(panel[3] - panel[1], 255, 12);
    // The title in white at the panel's top left, the reason below it, the Quit button (blue)
    // centred under them.
    auto title = shot.Bounds(&CDialogScreenshot::BLight, panel[0], panel[1], panel[2], panel[1] + 80);
    ASSERT_GE(title[0], 0) << "no title";
    EXPECT_NEAR(title[0], panel[0] + 30, 6);
    EXPECT_GT(title[2] - title[0], 150);
    EXPECT_GT(title[1], panel[1] + 20);
    auto reason = shot.Bounds([](uint32 p) { return ((p >> 8) & 0xff) > 140 && (p & 0xff) > 140; }, panel[0],
                              title[3] + 8, panel[2], title[3] + 80);
    ASSERT_GE(reason[0], 0) << "no reason text";
    EXPECT_NEAR(reason[0], title[0], 3);
    EXPECT_GT(reason[2] - reason[0], 300) << "the reason runs across the panel";
    auto quit = shot.Bounds([](uint32 p) { return (p & 0xff) > 150 && (p & 0xff) > ((p >> 16) & 0xff) + 60; });
    ASSERT_GE(quit[0], 0) << "no Quit button";
    EXPECT_NEAR((quit[0] + quit[2]) / 2, 640, 3);
    EXPECT_GT(quit[1], reason[3]);
    EXPECT_LT(quit[3], panel[3]);
    EXPECT_GT(shot.Count(&CDialogScreenshot::BLight, quit[0], quit[1], quit[2], quit[3]), 40) << "the button's label";
}

} // namespace
