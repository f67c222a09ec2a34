// Keys to the host: the menu-bar hotkey's replayed tap, keycodes of releases, the window keys the
// player keeps, keys held back while the screen keyboard types, and closing the window.
#include "tests/streaming/client/player/input/inputplayer.h"

#include <cstring>
#include <memory>

#include "streaming/client/player/input/keycodes.h"
#include "tests/common/xvfbdisplay.h"

TEST_F(PlayerInput, HotkeyTapIsReplayedAndANewPressFirstSendsThePendingRelease)
{
    CStreamClient client;
    CInputPlayer player(&client);
    // AC Back is Escape, so it is also the default hotkey.
    SDL_Event down = Key(true, SDL_SCANCODE_AC_BACK), up = Key(false, SDL_SCANCODE_AC_BACK);
    player.HandleEvent(&down);
    EXPECT_TRUE(player.Take().empty()) << "nothing while the hotkey is held";
    Advance(0.15);
    player.HandleEvent(&up);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key down 41 0 27"})) << "the press goes out at the release";
    Advance(0.10);
    player.UpdateMenubarHotkey();
    EXPECT_TRUE(player.Take().empty()) << "the release is due one tap-length later";
    Advance(0.05);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key up 41 0 27"}));

    // Tap again; press before the replayed release went out.
    player.HandleEvent(&down);
    Advance(0.1);
    player.HandleEvent(&up);
    player.Take();
    player.HandleEvent(&down);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key up 41 0 27"}));
    // A hold of 1 s opens the menu bar and reaches the host with nothing.
    Advance(1.0);
    player.UpdateMenubarHotkey();
    player.HandleEvent(&up);
    Advance(1.0);
    player.UpdateMenubarHotkey();
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key up 41 0 27"})) << "only the still-pending release";
}

TEST_F(PlayerInput, KeycodesOfPressesAndReleases)
{
    CStreamClient client;
    CInputPlayer player(&client);
    SDL_Event shiftDown = Key(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), aDown = Key(true, SDL_SCANCODE_A, KMOD_LSHIFT);
    SDL_Event shiftUp = Key(false, SDL_SCANCODE_LSHIFT), aUp = Key(false, SDL_SCANCODE_A);
    SDL_Event bUp = Key(false, SDL_SCANCODE_B);
    for (SDL_Event *p : {&shiftDown, &aDown, &shiftUp, &aUp, &bUp})
        player.HandleEvent(p);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key down 225 1 1073742049", "key down 4 1 65", "key up 225 0 1073742049",
                                                       "key up 4 0 65", "key up 5 0 0"}))
        << "A's release carries the shifted keycode; a release never pressed carries 0";
}

TEST_F(PlayerInput, AltReturnInAWindowTogglesFullscreenAndSendsOnlyAlt)
{
    CStreamClient client;
    CInputPlayer player(&client);
    ASSERT_TRUE(player.MakeWindow(640, 360, 640, 360));
    SDL_Event altDown = Key(true, SDL_SCANCODE_LALT, KMOD_LALT), retDown = Key(true, SDL_SCANCODE_RETURN, KMOD_LALT);
    SDL_Event retUp = Key(false, SDL_SCANCODE_RETURN, KMOD_LALT), altUp = Key(false, SDL_SCANCODE_LALT);
    for (SDL_Event *p : {&altDown, &retDown, &retUp, &altUp})
        player.HandleEvent(p);
    EXPECT_EQ(player.m_nToggles, 1);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key down 226 256 1073742050", "key up 226 0 1073742050"}));
    // Alt let go before Return: Return's release is still the player's.
    SDL_Event retUpPlain = Key(false, SDL_SCANCODE_RETURN);
    for (SDL_Event *p : {&altDown, &retDown, &altUp, &retUpPlain})
        player.HandleEvent(p);
    EXPECT_EQ(player.m_nToggles, 2);
    EXPECT_EQ(player.Take(), (std::vector<std::string>{"key down 226 256 1073742050", "key up 226 0 1073742050"}));
}

TEST_F(PlayerInput, WhileTheScreenKeyboardTypesOnlyControlKeysAreSent)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetScreenKeyboardShown(true);
    struct Row_t
    {
        SDL_Scancode m_eScancode;
        bool m_bSent;
    } rows[] = {{SDL_SCANCODE_A, false}, {SDL_SCANCODE_DELETE, false}, {SDL_SCANCODE_RETURN, true},
                {SDL_SCANCODE_BACKSPACE, true}, {SDL_SCANCODE_LEFT, true},  {SDL_SCANCODE_F1, true}};
    for (const Row_t &row : rows) {
        SDL_Event down = Key(true, row.m_eScancode), up = Key(false, row.m_eScancode);
        player.HandleEvent(&down);
        player.HandleEvent(&up);
        EXPECT_EQ(player.Take().size(), row.m_bSent ? 2u : 0u) << SDL_GetScancodeName(row.m_eScancode);
    }
}

TEST_F(PlayerInput, ClosingTwiceStopsThenDisconnectsAndALetterBetweenReArms)
{
    CStreamClient client;
    CInputPlayer player(&client);
    player.SetGameIDForTest(440);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    player.HandleEvent(&quit);
    EXPECT_EQ(player.m_nStopRequests, 1);
    // A modifier alone, or a letter with a modifier held, does not re-arm.
    SDL_Event ctrl = Key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL), ctrlA = Key(true, SDL_SCANCODE_A, KMOD_LCTRL);
    player.HandleEvent(&ctrl);
    player.HandleEvent(&ctrlA);
    player.HandleEvent(&quit);
    EXPECT_EQ(player.m_nStopRequests, 1);
    EXPECT_EQ(player.m_nDisconnects, 1);
    SDL_Event a = Key(true, SDL_SCANCODE_A);
    player.HandleEvent(&quit);
    EXPECT_EQ(player.m_nDisconnects, 2);
    player.HandleEvent(&a);
    player.HandleEvent(&quit);
    EXPECT_EQ(player.m_nStopRequests, 2) << "a letter between the closes re-arms the polite request";

    CInputPlayer noGame(&client);
    noGame.HandleEvent(&quit);
    EXPECT_EQ(noGame.m_nStopRequests, 0);
    EXPECT_EQ(noGame.m_nDisconnects, 1) << "without a game id the stream ends at once";
}

// Shifted keycodes come from the X server's keyboard map (a private Xvfb with its default US
// map); without X only letters shift.
TEST(PlayerKeycodes, ShiftedKeycodesFromTheXKeyboardMap)
{
    struct Row_t
    {
        SDL_Scancode m_eScancode;
        uint16 m_unModifiers;
        int m_nX11, m_nDummy; // keycode with the X map, and with SDL's dummy driver
    } rows[] = {
        {SDL_SCANCODE_A, 0, 'a', 'a'},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 'A'},
        {SDL_SCANCODE_A, KMOD_CAPS, 'A', 'A'},
        {SDL_SCANCODE_A, KMOD_RSHIFT | KMOD_CAPS, 'a', 'a'},
        {SDL_SCANCODE_1, KMOD_LSHIFT, '!', '1'},
        {SDL_SCANCODE_1, KMOD_CAPS, '1', '1'},
        {SDL_SCANCODE_7, KMOD_RSHIFT, '&', '7'},
        {SDL_SCANCODE_SLASH, KMOD_LSHIFT, '?', '/'},
        {SDL_SCANCODE_MINUS, KMOD_LSHIFT, '_', '-'},
        {SDL_SCANCODE_GRAVE, KMOD_LSHIFT, '~', '`'},
        {SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, '"', '\''},
        {SDL_SCANCODE_LEFTBRACKET, KMOD_LSHIFT, '{', '['},
        {SDL_SCANCODE_RETURN, KMOD_LSHIFT, SDLK_RETURN, SDLK_RETURN},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, SDLK_LSHIFT, SDLK_LSHIFT},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, SDLK_F1, SDLK_F1},
    };
    for (const char *pszDriver : {"dummy", "x11"}) {
        bool bX11 = strcmp(pszDriver, "x11") == 0;
        std::unique_ptr<CXvfbDisplay> pXvfb;
        if (bX11) {
            pXvfb = std::make_unique<CXvfbDisplay>();
            ASSERT_TRUE(pXvfb->BValid()) << "Xvfb did not start";
            setenv("DISPLAY", pXvfb->Display().c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", pszDriver, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        KlResetKeyboardMap();
        for (const Row_t &row : rows)
            EXPECT_EQ(KlGetKeyFromScancode(row.m_eScancode, row.m_unModifiers), bX11 ? row.m_nX11 : row.m_nDummy)
                << pszDriver << " " << SDL_GetScancodeName(row.m_eScancode) << " mod " << row.m_unModifiers;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        KlResetKeyboardMap();
    }
}
