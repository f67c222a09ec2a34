// The menu bar and the key-binding toast.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../overlaytestutil.h"
#include "dialogscreenshot.h"
#include "dialogtesthost.h"
#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/dialogs/menubaroverlay.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/overlaycontainers.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class CMenubarHost : public CRecordingDialogHost {
public:
    void StopGame() override { Add("stop game"); }
    void DisconnectClient() override { Add("disconnect"); }
    void TogglePerformanceOverlay(bool) override { Add("performance overlay"); }
    bool BFullscreen() override { return m_bFullscreen; }
    bool BWindowModeChangeAvailable() override { return m_bWindowModes; }
    float GetVolume(bool bMicrophone) override { return m_rgflVolume[bMicrophone]; }
    void SetVolume(bool bMicrophone, float fl) override { m_rgflVolume[bMicrophone] = fl; }
    bool BIsMuted(bool bMicrophone) override { return m_rgbMuted[bMicrophone]; }
    void SetMuted(bool bMicrophone, bool b) override { m_rgbMuted[bMicrophone] = b; }
    bool BHasMicrophone() override { return m_bMicrophone; }
    bool BIsMicrophoneStreaming() override { return m_bMicrophone; }
    const char *GetStatusText() override { return "Streaming Demo"; }
    int GetActivity() override { return m_nActivity; }
    void SetMenubarHotkey(int n) override { Add("hotkey " + std::to_string(n)); }
    bool BSharedSessionGuest() override { return m_bGuest; }
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override { return &m_Update; }
    CMiniProfileManager *GetMiniProfiles() override { return m_pProfiles; }

    bool m_bFullscreen = false, m_bWindowModes = true, m_bMicrophone = false, m_bGuest = false;
    float m_rgflVolume[2] = {0.9f * 1.5f, 1.0f};
    bool m_rgbMuted[2] = {false, false};
    int m_nActivity = 2;
    CFarcastTogetherGroupUpdateMsg m_Update;
    CMiniProfileManager *m_pProfiles = nullptr;
};

class MenubarOverlay : public ::testing::Test {
protected:
    void SetUp() override { COverlayElementFactory::RegisterStandardElements(); }
    CMenubarOverlay *Open()
    {
        auto *p = new CMenubarOverlay(&m_host, &m_renderer);
        m_host.ShowDialog(p);
        p->RunFrame();
        p->Render();
        m_host.m_vecCalls.clear();
        return p;
    }
    void Centre(COverlayElement *p, int *px, int *py)
    {
        OverlayRect_t rc = p->GetRect(false);
        *px = rc.x + rc.w / 2;
        *py = rc.y + rc.h / 2;
    }
    void Click(COverlayDialog *pDialog, int x, int y)
    {
        pDialog->OnMouseButtonDown(x, y);
        if (m_host.BOpen(pDialog))
            pDialog->OnMouseButtonUp(x, y, false);
    }

    CRecordingRenderer m_renderer{1280, 720};
    CMenubarHost m_host;
};

TEST_F(MenubarOverlay, PanelSitsAtTheBottomLeftWithFocusOnStopStreaming)
{
    CMenubarOverlay *p = Open();
    OverlayRect_t rc = p->GetMenubarElement(k_EMenubarElementBackground)->GetRect(false);
    EXPECT_EQ(rc.x, 0);
    EXPECT_EQ(rc.y + rc.h, 720);
    EXPECT_STREQ(p->GetFocusedElement()->GetID(), "menu_stop_streaming");
    for (int e = 0; e < k_EMenubarElementCount; ++e)
        EXPECT_NE(p->GetMenubarElement(e), nullptr) << CMenubarOverlay::k_rgpszElementIDs[e];
    EXPECT_NE(p->GetVolumeSlider(), nullptr);
}

TEST_F(MenubarOverlay, AClickOutsideTheBackgroundClosesWithoutActionAndAClickOnAnEntryActs)
{
    CMenubarOverlay *p = Open();
    Click(p, 1000, 100);
    EXPECT_EQ(m_host.Calls(), "close Menubar");
    p = Open();
    int x, y;
    Centre(p->GetMenubarElement(k_EMenubarElementStopStreaming), &x, &y);
    Click(p, x, y);
    EXPECT_EQ(m_host.Calls(), "click; disconnect");
}

TEST_F(MenubarOverlay, MutedVolumeSliderIsDimmedAndInert)
{
    CStreamTestClock clock;
    m_host.m_rgbMuted[0] = true;
    CMenubarOverlay *p = Open();
    COverlaySliderElement *pSlider = p->GetVolumeSlider();
    EXPECT_FALSE(pSlider->BIsInteractible());
    EXPECT_FLOAT_EQ(pSlider->m_flImageColor[0], 0.67f);
    // The pointer cannot pick it, the arrow keys do not step it.
    int x, y;
    Centre(pSlider, &x, &y);
    p->OnMouseButtonDown(x, y - 20);
    p->OnMouseButtonUp(x, y - 20, false);
    p->SetFocus(p->GetMenubarElement(k_EMenubarElementAudioVolumeButton));
    p->OnKeyDown(k_nDialogScancodeUp);
    p->RunFrame();
    EXPECT_FLOAT_EQ(m_host.m_rgflVolume[0], 0.9f * 1.5f);
    m_host.m_rgbMuted[0] = false;
    p->RunFrame();
    EXPECT_TRUE(pSlider->BIsInteractible());
    EXPECT_FLOAT_EQ(pSlider->m_flImageColor[0], 1.0f);
}

TEST_F(MenubarOverlay, HoldingUpOnTheVolumeStepsToOneAndStops)
{
    CStreamTestClock clock;
    CMenubarOverlay *p = Open();
    p->SetFocus(p->GetMenubarElement(k_EMenubarElementAudioVolumeButton));
    p->OnKeyDown(k_nDialogScancodeUp);
    const struct {
        uint64 m_ulUnits;
        float m_flValue;
    } rgSteps[] = {{0, 0.9f + 0.1f / 1.5f}, {0x4000, 1.0f}, {0x4000 + 0xccc, 1.0f}};
    for (const auto &s : rgSteps) {
        clock.SetUnits(s.m_ulUnits);
        p->RunFrame();
        EXPECT_NEAR(p->GetVolumeSlider()->GetValue(), s.m_flValue, 1e-5f) << s.m_ulUnits;
        EXPECT_NEAR(m_host.m_rgflVolume[0], 1.5f * s.m_flValue, 1e-5f);
    }
    EXPECT_STREQ(p->GetFocusedElement()->GetID(), "volume_button");
    EXPECT_EQ(m_host.Calls(), "click; click");
}

TEST_F(MenubarOverlay, NavigationFollowsTheBarsOwnRules)
{
    m_host.m_bFullscreen = true;
    CMenubarOverlay *p = Open();
    COverlayElement *pPerformance = p->GetMenubarElement(k_EMenubarElementPerformanceOverlayButton);
    EXPECT_EQ(p->FindNeighbor(p->GetMenubarElement(k_EMenubarElementStopGame), COverlayDialog::k_ENavigateRight), pPerformance);
    // Fullscreen hides 1:1: right goes to the fullscreen button; without window modes to volume.
    EXPECT_EQ(p->FindNeighbor(pPerformance, COverlayDialog::k_ENavigateRight),
              p->GetMenubarElement(k_EMenubarElementFullscreenButton));
    m_host.m_bWindowModes = false;
    p->RunFrame();
    EXPECT_EQ(p->FindNeighbor(pPerformance, COverlayDialog::k_ENavigateRight),
              p->GetMenubarElement(k_EMenubarElementAudioVolumeButton));
    // Without a microphone the button cannot be picked, yet navigation reaches it.
    COverlayElement *pVolume = p->GetMenubarElement(k_EMenubarElementAudioVolumeButton);
    EXPECT_FALSE(p->GetMenubarElement(k_EMenubarElementMicrophoneButton)->BIsInteractible());
    EXPECT_EQ(p->FindNeighbor(pVolume, COverlayDialog::k_ENavigateRight),
              p->GetMenubarElement(k_EMenubarElementMicrophoneButton));
    EXPECT_EQ(p->FindNeighbor(pVolume, COverlayDialog::k_ENavigateUp), nullptr);
}

TEST_F(MenubarOverlay, AsAGuestStopGameIsHiddenAndTheHostLabelNamesTheHost)
{
    char szFolder[] = "/tmp/kl-menubar-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    SetPrefPathOverrideForTesting((std::string(szFolder) + "/").c_str());
    std::string strProfiles = std::string(szFolder) + "/profiles", strAvatars = std::string(szFolder) + "/avatars/ab";
    ASSERT_TRUE(BCreateDirectoryHierarchy(strProfiles.c_str()) && BCreateDirectoryHierarchy(strAvatars.c_str()));
    CUtlBuffer doc;
    std::string strDoc = R"({"persona_name":"Alice","avatar_url":"https://avatars.kelvocdn.example/x/abc_full.jpg"})";
    doc.Put(strDoc.data(), (int)strDoc.size());
    ASSERT_TRUE(BWriteFileToPath((strProfiles + "/profile_5.json").c_str(), doc));
    uint32 cubAvatar = 0;
    const uint8 *pAvatar = GetDefaultAvatarJPEG(&cubAvatar);
    CUtlBuffer avatar;
    avatar.Put(pAvatar, (int)cubAvatar);
    ASSERT_TRUE(BWriteFileToPath((strAvatars + "/abc_full.jpg").c_str(), avatar));

    CMiniProfileManager profiles(nullptr);
    m_host.m_pProfiles = &profiles;
    m_host.m_bGuest = true;
    m_host.m_Update.add_players()->set_accountid(5);
    m_host.m_Update.set_miniprofile_location("https://community.kelvocdn.example/miniprofile/%u/json");
    m_host.m_Update.set_avatar_location("https://avatars.kelvocdn.example/%s_full.jpg");
    profiles.OnGroupUpdate(m_host.m_Update);
    ASSERT_NE(profiles.GetAccountChangeSerial(5), 0u);

    CMenubarOverlay *p = Open();
    EXPECT_FALSE(p->GetMenubarElement(k_EMenubarElementStopGame)->BIsVisible());
    EXPECT_TRUE(p->GetMenubarElement(k_EMenubarElementHostAvatar)->BIsVisible());
    EXPECT_STREQ(p->GetMenubarElement(k_EMenubarElementHostLabel)->GetLabelText(0), "Playing with Alice");
    EXPECT_STREQ(p->GetMenubarElement(k_EMenubarElementStatus)->GetLabelText(0), "Streaming Demo");
    m_host.CloseDialog(p);
    SetPrefPathOverrideForTesting(nullptr);
    std::string strRemove = std::string("rm -rf ") + szFolder;
    EXPECT_EQ(system(strRemove.c_str()), 0);
}

TEST_F(MenubarOverlay, AfterStopGameItClosesOnceTheActivityLeavesGame)
{
    CMenubarOverlay *p = Open();
    EXPECT_TRUE(p->OnAction("menu_stop_game"));
    p->RunFrame();
    EXPECT_TRUE(m_host.BOpen(p));
    m_host.m_nActivity = 1;
    p->RunFrame();
    EXPECT_FALSE(m_host.BOpen(p));
    EXPECT_EQ(m_host.Calls(), "stop game; close Menubar");
}

TEST_F(MenubarOverlay, KeybindIgnoresCapsLockAndBindsEscape)
{
    CMenubarOverlay *p = Open();
    p->OnAction("menu_change_key_binding");
    COverlayDialog *pKeybind = m_host.Top();
    ASSERT_STREQ(pKeybind->GetName(), "MenubarKeybind");
    EXPECT_TRUE(pKeybind->OnKeyDown(57));
    EXPECT_TRUE(pKeybind->OnKeyUp(57));
    EXPECT_EQ(m_host.Top(), pKeybind);
    EXPECT_TRUE(pKeybind->OnKeyDown(41));
    EXPECT_TRUE(pKeybind->OnKeyUp(41));
    EXPECT_EQ(m_host.Calls(), "show MenubarKeybind; hotkey 41; close MenubarKeybind");
    EXPECT_EQ(m_host.Top(), p);
}

TEST_F(MenubarOverlay, DrawsThePanelAtTheBottomLeft)
{
    CDialogScreenshot shot(1280, 720);
    m_host.m_bMicrophone = true;
    CMenubarOverlay bar(&m_host, shot.Renderer());
    shot.Draw(&bar);
    shot.Draw(&bar);
    ASSERT_TRUE(shot.Save("menubar.png"));
    // The picture is left as it is outside the panel; the panel sits on the bottom-left corner,
    // about 650 x 150.
    const uint32 unPicture = 0x3c5a78u;
    EXPECT_EQ(shot.Pixel(1200, 100), unPicture);
    EXPECT_EQ(shot.Pixel(1275, 715), unPicture);
    auto panel = shot.Bounds([&](uint32 p) { return p != unPicture; });
    EXPECT_EQ(panel[0], 0);
    EXPECT_EQ(panel[3], 719);
    EXPECT_NEAR(panel[2], 649, 10);
    EXPECT_NEAR(panel[1], 570, 10);
    // Three buttons down the left edge, the first focused (blue); the title with the game's name
    // in white in the middle; the two sliders (blue) on the right.
    auto focused = shot.Bounds([](uint32 p) { return (p & 0xff) > 150 && (p & 0xff) > ((p >> 16) & 0xff) + 60; },
                               0, panel[1], 240, 719);
    ASSERT_GE(focused[0], 0) << "no focused button";
    EXPECT_NEAR(focused[0], 25, 5);
    EXPECT_NEAR(focused[1], panel[1] + 18, 6);
    EXPECT_NEAR(focused[2] - focused[0], 200, 8);
    int nLabels = 0;
    for (int y = panel[1], bInRow = 0; y <= 719; ++y) {
        bool bLit = shot.Count(&CDialogScreenshot::BLight, 30, y, 220, y) > 0;
        nLabels += bLit && !bInRow;
        bInRow = bLit;
    }
    EXPECT_GE(nLabels, 3) << "a label on each of the three buttons";
    auto title = shot.Bounds(&CDialogScreenshot::BLight, 240, panel[1], 390, 670);
    ASSERT_GE(title[0], 0) << "no title";
    EXPECT_NEAR((title[1] + title[3]) / 2, (panel[1] + 719) / 2, 12);
    auto sliders = shot.Bounds([](uint32 p) { return (p & 0xff) > 150 && (p & 0xff) > ((p >> 16) & 0xff) + 60; },
                               500, panel[1], panel[2], 670);
    ASSERT_GE(sliders[0], 0) << "no sliders";
    EXPECT_GT(sliders[2] - sliders[0], 40) << "two sliders side by side";
}

} // namespace
