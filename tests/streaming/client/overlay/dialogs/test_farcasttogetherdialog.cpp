// The input-disabled and shared-session dialogs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "../overlaytestutil.h"
#include "dialogscreenshot.h"
#include "dialogtesthost.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/overlay/dialogs/farcasttogetherdialog.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/overlay/overlayelement.h"
#include "streaming/client/overlay/overlaylayout.h"

namespace {

class CSessionHost : public CRecordingDialogHost {
public:
    const CFarcastTogetherGroupUpdateMsg *GetGroupUpdate() override { return &m_Update; }
    CMiniProfileManager *GetMiniProfiles() override { return &m_Profiles; }
    // As the player answers: any game controller SDL sees on this computer.
    bool BAnyGamepadConnected() override { return SDL_NumJoysticks() > 0; }
    bool BHasConnectedController() override { return m_bForwarded; }
    int GetFirstGamepadType() override { return m_nType; }

    CFarcastTogetherGroupUpdateMsg m_Update;
    CMiniProfileManager m_Profiles{nullptr};
    bool m_bForwarded = false;
    int m_nType = 0;
};

class FarcastTogetherDialog : public ::testing::Test {
protected:
    void SetUp() override { COverlayElementFactory::RegisterStandardElements(); }
    CFarcastTogetherGroupUpdateMsg_Player *AddPlayer(uint32 unAccount, bool bKeyboard, bool bMouse)
    {
        auto *p = m_host.m_Update.add_players();
        p->set_accountid(unAccount);
        p->set_keyboard_enabled(bKeyboard);
        p->set_mouse_enabled(bMouse);
        return p;
    }
    const CFarcastTogetherDialog::PlayerRow_t &Row(CFarcastTogetherDialog &d, int r) { return d.GetRow(r); }
    bool Shown(CFarcastTogetherDialog &d, const char *pszID) { return d.FindElement(pszID)->BIsVisible(); }

    CRecordingRenderer m_renderer{1280, 720};
    CSessionHost m_host;
};

TEST_F(FarcastTogetherDialog, SevenPlayersShowTheFirstFourAndTheLocalPlayerLast)
{
    for (uint32 i = 0; i < 7; ++i)
        AddPlayer(100 + i, true, true);
    m_host.m_Update.set_player_index(6);
    CFarcastTogetherDialog dialog(&m_host, &m_renderer);
    ASSERT_EQ(dialog.GetRowCount(), 5);
    dialog.RunFrame();
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(Row(dialog, r).m_pRow->BIsVisible());
        EXPECT_EQ(Row(dialog, r).m_unAccountID, 100u + r);
        EXPECT_STRNE(Row(dialog, r).m_pName->GetLabelText(0), "You");
    }
    EXPECT_EQ(Row(dialog, 4).m_unAccountID, 106u);
    EXPECT_STREQ(Row(dialog, 4).m_pName->GetLabelText(0), "You");
    // The local player's keyboard and mouse without direct input: the sharing warning.
    EXPECT_TRUE(Shown(dialog, "warning_warring_input"));
    EXPECT_TRUE(Shown(dialog, "warning_icon"));
    EXPECT_FALSE(Shown(dialog, "warning_missing_input"));
}

TEST_F(FarcastTogetherDialog, TwoPlayersHideTheLastThreeRowsAndAnUpdateChangesRows)
{
    AddPlayer(100, false, false);
    AddPlayer(101, true, false);
    m_host.m_Update.set_player_index(1);
    CFarcastTogetherDialog dialog(&m_host, &m_renderer);
    dialog.RunFrame();
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(Row(dialog, r).m_pRow->BIsVisible(), r < 2) << r;
    // A player joins while the dialog is open: the next frame shows the row.
    AddPlayer(102, false, false)->set_controller_enabled(true);
    m_host.m_Update.mutable_players(2)->add_controller_slots(0);
    dialog.RunFrame();
    EXPECT_TRUE(Row(dialog, 2).m_pRow->BIsVisible());
    EXPECT_TRUE(Row(dialog, 2).m_pController->BIsVisible());
    EXPECT_FALSE(Row(dialog, 2).m_pKeyboard->BIsVisible());
}

TEST_F(FarcastTogetherDialog, InputIconsAndTheLocalPlayersWarnings)
{
    struct Case_t {
        const char *m_pszName;
        bool m_bKeyboard, m_bMouse, m_bController, m_bSlots, m_bDirect;
        bool m_bKeyboardIcon, m_bMouseIcon, m_bControllerIcon, m_bWarnIcon, m_bMissing, m_bSharing;
    };
    const Case_t rgCases[] = {
        {"keyboard and mouse shared", true, true, false, false, false, true, true, false, true, false, true},
        {"keyboard and mouse direct", true, true, false, false, true, true, true, false, false, false, false},
        {"nothing and no gamepad", false, false, false, false, false, false, false, false, true, true, false},
        {"controller with slots", true, true, true, true, false, false, false, true, false, false, false},
        {"controller without slots", true, false, true, false, false, true, false, false, false, false, false},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        m_host.m_Update.Clear();
        auto *p = AddPlayer(5, c.m_bKeyboard, c.m_bMouse);
        p->set_controller_enabled(c.m_bController);
        if (c.m_bSlots)
            p->add_controller_slots(1);
        m_host.m_Update.set_player_index(0);
        m_host.m_Update.set_direct_input(c.m_bDirect);
        CFarcastTogetherDialog dialog(&m_host, &m_renderer);
        dialog.RunFrame();
        EXPECT_EQ(Row(dialog, 0).m_pKeyboard->BIsVisible(), c.m_bKeyboardIcon);
        EXPECT_EQ(Row(dialog, 0).m_pMouse->BIsVisible(), c.m_bMouseIcon);
        EXPECT_EQ(Row(dialog, 0).m_pController->BIsVisible(), c.m_bControllerIcon);
        EXPECT_EQ(Shown(dialog, "warning_icon"), c.m_bWarnIcon);
        EXPECT_EQ(Shown(dialog, "warning_missing_input"), c.m_bMissing);
        EXPECT_EQ(Shown(dialog, "warning_warring_input"), c.m_bSharing);
    }
}

TEST_F(FarcastTogetherDialog, MissingControllerWarningGoesWhenAVirtualJoystickIsAttached)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    ASSERT_EQ(SDL_NumJoysticks(), 0) << "the test needs a machine without joysticks";
    AddPlayer(5, false, false);
    CFarcastTogetherDialog dialog(&m_host, &m_renderer);
    dialog.RunFrame();
    EXPECT_TRUE(Shown(dialog, "warning_missing_input"));
    EXPECT_STREQ(dialog.FindElement("warning_missing_input")->GetLabelText(0), "Make sure you have a controller!");
    int nIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(nIndex, 0) << SDL_GetError();
    dialog.RunFrame();
    EXPECT_FALSE(Shown(dialog, "warning_missing_input"));
    EXPECT_FALSE(Shown(dialog, "warning_icon"));
    SDL_JoystickDetachVirtual(nIndex);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(FarcastTogetherDialog, DescriptionAndGlyphWithoutAHostName)
{
    m_host.m_Update.set_game_name("Demo Game");
    m_host.m_bForwarded = true;
    m_host.m_nType = 7; // SDL2's PS5
    CFarcastTogetherDialog dialog(&m_host, &m_renderer);
    dialog.RunFrame();
    EXPECT_STREQ(dialog.FindElement("description")->GetLabelText(0),
                 "You are now connected to a remote computer, playing Demo Game via Kelvo Farcast.");
    EXPECT_TRUE(Shown(dialog, "A_button_PS4"));
    EXPECT_FALSE(Shown(dialog, "A_button"));
    m_host.m_bForwarded = false;
    dialog.RunFrame();
    EXPECT_FALSE(Shown(dialog, "A_button_PS4"));
    // The OK button closes it.
    auto *p = new CFarcastTogetherDialog(&m_host, &m_renderer);
    m_host.ShowDialog(p);
    EXPECT_TRUE(p->OnAction("okay"));
    EXPECT_EQ(m_host.Top(), nullptr);
}

TEST_F(FarcastTogetherDialog, InputDisabledConsumesNothingAndCannotBeClosed)
{
    auto *p = new CInputDisabledDialog(&m_host, &m_renderer);
    m_host.ShowDialog(p);
    p->RunFrame();
    EXPECT_FALSE(p->OnKeyDown(k_nDialogScancodeEscape));
    EXPECT_FALSE(p->OnKeyUp(k_nDialogScancodeEscape));
    EXPECT_FALSE(p->OnControllerButtonDown(0));
    EXPECT_FALSE(p->OnControllerButtonUp(0));
    EXPECT_FALSE(p->OnControllerButtonDown(1));
    EXPECT_FALSE(p->OnControllerButtonUp(1));
    EXPECT_FALSE(p->OnMouseButtonDown(640, 360));
    EXPECT_FALSE(p->OnMouseButtonUp(640, 360, false));
    EXPECT_FALSE(p->OnAction("okay"));
    EXPECT_FALSE(p->BConsumesControllerButtons());
    EXPECT_EQ(m_host.Top(), p);
}

TEST_F(FarcastTogetherDialog, DrawsThePlayersPanel)
{
    CDialogScreenshot shot(1280, 720);
    m_host.m_Update.set_game_name("Demo Game");
    AddPlayer(100, true, true);
    AddPlayer(101, false, false)->set_controller_enabled(true);
    m_host.m_Update.mutable_players(1)->add_controller_slots(0);
    m_host.m_Update.set_player_index(1);
    CFarcastTogetherDialog dialog(&m_host, shot.Renderer());
    shot.Draw(&dialog);
    shot.Draw(&dialog);
    ASSERT_TRUE(shot.Save("sharedsession.png"));
    // A centred panel over the darkened picture.
    const uint32 unDark = shot.Pixel(5, 5);
    EXPECT_EQ(shot.Pixel(1274, 714), unDark);
    auto panel = shot.Bounds([&](uint32 p) { return p != unDark; });
    EXPECT_NEAR((panel[0] + panel[2]) / 2, 640, 2);
    EXPECT_NEAR((panel[1] + panel[3]) / 2, 360, 2);
    EXPECT_NEAR(panel[2] - panel[0], 489, 12);
    // The title at the top left, in white.
    auto title = shot.Bounds(&CDialogScreenshot::BLight, panel[0], panel[1], panel[0] + 300, panel[1] + 70);
    ASSERT_GE(title[0], 0) << "no title";
    EXPECT_NEAR(title[0], panel[0] + 30, 6);
    EXPECT_GT(title[2] - title[0], 120);
    // Two player tiles side by side (the default avatar's grey square), the second one ("You")
    // with its label above.
    auto IsAvatar = [](uint32 p) { return p == 0x3d434fu; };
    auto tiles = shot.Bounds(IsAvatar, panel[0], title[3] + 100, panel[2], panel[3]);
    ASSERT_GE(tiles[0], 0) << "no player tiles";
    EXPECT_NEAR(tiles[0], panel[0] + 35, 12);
    EXPECT_GT(tiles[2] - tiles[0], 120) << "two tiles";
    int nGap = 0;
    for (int x = tiles[0]; x <= tiles[2]; ++x)
        nGap += shot.Count(IsAvatar, x, tiles[1], x, tiles[3]) == 0;
    EXPECT_GT(nGap, 5) << "a gap between the tiles";
    EXPECT_GT(shot.Count([](uint32 p) { return ((p >> 8) & 0xff) > 100; }, tiles[0] + 85, tiles[1] - 20, tiles[2],
                         tiles[1] - 2),
              3)
        << "the label over the second tile";
    // The Let's go! button (blue) below the tiles, at the left.
    auto button = shot.Bounds([](uint32 p) { return (p & 0xff) > 150 && (p & 0xff) > ((p >> 16) & 0xff) + 60; },
                              panel[0], tiles[3], panel[2], panel[3]);
    ASSERT_GE(button[0], 0) << "no button";
    EXPECT_NEAR(button[0], panel[0] + 30, 6);
    EXPECT_GT(shot.Count(&CDialogScreenshot::BLight, button[0] + 5, button[1] + 5, button[2] - 5, button[3] - 5), 40)
        << "the button's label";
}

} // namespace
