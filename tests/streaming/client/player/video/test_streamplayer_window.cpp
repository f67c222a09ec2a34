// The player's window and renderer on real X screens of several sizes: the first window's size,
// a video larger than the desktop, a change of aspect, a stored position off every display, the
// pixel density kept in the settings, the renderer order and the refresh rate reported to the
// host.
#include <dlfcn.h>

#include "streaming/client/decode/accel/eglframes.h"
#include "tests/streaming/client/player/video/videotestplayer.h"

// SDL's X11 start-up opens a session bus connection that libdbus keeps for the process (one
// definition for the whole test binary).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

namespace {
// SDL unloads the GL libraries with each window; what Mesa keeps for the process would then be
// reported from an unknown module. Held loaded here, it is attributed (and suppressed) by name.
struct CKeepGLLoaded
{
    CKeepGLLoaded()
    {
        for (const char *psz : {"libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(psz, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} s_KeepGLLoaded;
} // namespace

namespace {

struct WindowRow_t
{
    const char *m_pszScreen;
    int m_nStoredWidth, m_nStoredHeight;  // 0: none stored
    int m_nWidth, m_nHeight;              // the window that opens
};

} // namespace

TEST(PlayerWindow, FirstWindowSizeFollowsTheDesktop)
{
    const WindowRow_t rows[] = {
        {"3840x2160x24", 0, 0, 1920, 1080},
        {"1920x1080x24", 0, 0, 1280, 720},
        // A stored size larger than the desktop is cut to the desktop.
        {"2560x1440x24", 3840, 2160, 2560, 1440},
    };
    int nRow = 0;
    for (const WindowRow_t &row : rows) {
        CXvfbDisplay xvfb(row.m_pszScreen);
        ASSERT_TRUE(xvfb.BValid()) << row.m_pszScreen;
        UseDisplayForPlayer(xvfb, "size" + std::to_string(nRow++));
        CStreamClient client;
        CStreamingClientConfig config;
        if (row.m_nStoredWidth) {
            config.set_window_width(row.m_nStoredWidth);
            config.set_window_height(row.m_nStoredHeight);
        }
        client.SetStreamingClientConfig(config, false);
        {
            CVideoTestPlayer player(&client, 1, 0);
            ASSERT_TRUE(player.Init()) << row.m_pszScreen << ": " << SDL_GetError();
            int w = 0, h = 0;
            SDL_GetWindowSize(player.GetWindow(), &w, &h);
            EXPECT_EQ(w, row.m_nWidth) << row.m_pszScreen;
            EXPECT_EQ(h, row.m_nHeight) << row.m_pszScreen;
            EXPECT_EQ(client.GetClientConfig().window_width(), row.m_nStoredWidth ? row.m_nStoredWidth : row.m_nWidth);
            // The desktop mode goes to the host with 0.1 Hz taken off its refresh rate.
            const CStreamVideoMode &mode = client.GetClientConfig().display_limit().mode();
            std::string sScreen = row.m_pszScreen;
            EXPECT_EQ(std::to_string(mode.width()) + "x" + std::to_string(mode.height()) + "x24", sScreen);
            EXPECT_EQ(mode.refresh_rate_numerator(), 5990u);
            EXPECT_EQ(mode.refresh_rate_denominator(), 100u);
            EXPECT_FALSE(mode.has_refresh_rate());
            player.Shutdown();
        }
    }
}

TEST(PlayerWindow, AspectChangeKeepsTheHeightAndTheCentre)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    UseDisplayForPlayer(xvfb, "aspect");
    CStreamClient client;
    CStreamingClientConfig config;
    config.set_window_position_x(100);
    config.set_window_position_y(50);
    client.SetStreamingClientConfig(config, false);
    CVideoTestPlayer player(&client, 1, 0);
    ASSERT_TRUE(player.Init()) << SDL_GetError();
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(player.GetWindow(), &w, &h);
    SDL_GetWindowPosition(player.GetWindow(), &x, &y);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    // 16:9 to 4:3: width ceil(720 x 4/3) = 960, centred on the old window.
    ASSERT_TRUE(player.CreateVideoResources(0, k_EVideoFormatYV12, 1024, 768));
    SDL_GetWindowSize(player.GetWindow(), &w, &h);
    SDL_GetWindowPosition(player.GetWindow(), &x, &y);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(x, 100 + 640 - 480);
    EXPECT_EQ(y, 50);
    int nTextureW = 0, nTextureH = 0;
    ASSERT_NE(player.GetVideoTexture(), nullptr);
    SDL_QueryTexture(player.GetVideoTexture(), nullptr, nullptr, &nTextureW, &nTextureH);
    EXPECT_EQ(nTextureW, 1024);
    EXPECT_EQ(nTextureH, 768);

    // An aspect less than 0.02 away leaves the window alone (1.3468 against 1.3333).
    ASSERT_TRUE(player.CreateVideoResources(0, k_EVideoFormatYV12, 1034, 768));
    SDL_GetWindowSize(player.GetWindow(), &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    player.Shutdown();
}

TEST(PlayerWindow, StoredPositionOffEveryDisplayOpensCentred)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    UseDisplayForPlayer(xvfb, "offscreen");
    CStreamClient client;
    CStreamingClientConfig config;
    config.set_window_position_x(5000);
    config.set_window_position_y(3000);
    client.SetStreamingClientConfig(config, false);
    CVideoTestPlayer player(&client, 1, 0);
    ASSERT_TRUE(player.Init()) << SDL_GetError();
    int x = -1, y = -1;
    SDL_GetWindowPosition(player.GetWindow(), &x, &y);
    EXPECT_EQ(x, (1920 - 1280) / 2);
    EXPECT_EQ(y, (1080 - 720) / 2);
    EXPECT_FALSE(client.GetClientConfig().has_window_position_x());
    EXPECT_FALSE(client.GetClientConfig().has_window_position_y());
    player.Shutdown();
}

namespace {

// Counts the settings the player sends (each change reaches the player back through the client).
class CSettingsCountingPlayer : public CVideoTestPlayer
{
public:
    using CVideoTestPlayer::CVideoTestPlayer;
    void OnStreamingClientConfig(const CStreamingClientConfig &config, bool bFromHost) override
    {
        ++m_nSettingsSent;
        CVideoTestPlayer::OnStreamingClientConfig(config, bFromHost);
    }
    int m_nSettingsSent = 0;
};

int Occurrences(const std::string &sText, const std::string &s)
{
    int n = 0;
    for (size_t i = sText.find(s); i != std::string::npos; i = sText.find(s, i + 1))
        ++n;
    return n;
}

} // namespace

// SDL2 has no pixel-density event: after the window's move to another display or a change of its
// size the player looks whether the window's density changed (an X server never scales, so a test
// stands in a scaling window system's density). When it changed and differs from the stored one,
// it is stored and sent; a display change is logged as that display's scale change; other window
// events touch neither.
TEST(PlayerWindow, PixelDensityFollowsTheWindowsDisplayAndSize)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    UseDisplayForPlayer(xvfb, "density");
    CStreamClient client;
    CStreamingClientConfig config;
    config.set_window_pixel_density(2.0f); // as a screen of double density left it
    client.SetStreamingClientConfig(config, false);
    CSettingsCountingPlayer player(&client, 1, 0);
    ASSERT_TRUE(player.Init()) << SDL_GetError();
    ASSERT_EQ(client.GetClientConfig().window_pixel_density(), 2.0f) << "Init leaves the density alone";

    struct Row_t
    {
        const char *m_pszName;
        float m_flWindowDensity; // what the window system reports from now on; 0: the X server's
        Uint8 m_eEvent;
        bool m_bSent;
        float m_flStored;
        bool m_bScaleLogged;
    } rgRows[] = {
        {"moved to display 0, density unchanged", 0.0f, SDL_WINDOWEVENT_DISPLAY_CHANGED, false, 2.0f, true},
        {"resized, density unchanged", 0.0f, SDL_WINDOWEVENT_SIZE_CHANGED, false, 2.0f, false},
        {"resized to the stored density", 2.0f, SDL_WINDOWEVENT_SIZE_CHANGED, false, 2.0f, false},
        {"moved to a display of another density", 1.5f, SDL_WINDOWEVENT_DISPLAY_CHANGED, true, 1.5f, true},
        {"the same display again", 1.5f, SDL_WINDOWEVENT_DISPLAY_CHANGED, false, 1.5f, true},
        {"exposed at another density", 1.25f, SDL_WINDOWEVENT_EXPOSED, false, 1.5f, false},
        {"focus at another density", 1.25f, SDL_WINDOWEVENT_FOCUS_GAINED, false, 1.5f, false},
        {"then resized", 1.25f, SDL_WINDOWEVENT_SIZE_CHANGED, true, 1.25f, false},
        {"back on the X server's own", 0.0f, SDL_WINDOWEVENT_SIZE_CHANGED, true, 1.0f, false},
    };
    for (const Row_t &row : rgRows) {
        CStreamPlayerWindow::SetWindowPixelDensityForTesting(row.m_flWindowDensity);
        const int nSentBefore = player.m_nSettingsSent;
        CLogCapture log;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(player.GetWindow());
        event.window.event = row.m_eEvent;
        player.HandleEvent(&event);
        EXPECT_EQ(player.m_nSettingsSent - nSentBefore, row.m_bSent ? 1 : 0) << row.m_pszName;
        EXPECT_EQ(client.GetClientConfig().window_pixel_density(), row.m_flStored) << row.m_pszName;
        EXPECT_EQ(Occurrences(log.Text(), "Display 0 scale changed\n"), row.m_bScaleLogged ? 1 : 0)
            << row.m_pszName << ": " << log.Text();
    }
    CStreamPlayerWindow::SetWindowPixelDensityForTesting(0.0f);
    player.Shutdown();
}

TEST(PlayerWindow, VulkanFailsAndOpenGLFollows)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    UseDisplayForPlayer(xvfb, "vulkan");
    CLogCapture log;
    CStreamClient client;
    CVideoTestPlayer player(&client, 1, 0);
    player.SetRendererName("vulkan");
    ASSERT_TRUE(player.Init()) << SDL_GetError();
    ASSERT_NE(player.GetRenderer(), nullptr);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(player.GetRenderer(), &info), 0);
    EXPECT_STREQ(info.name, "opengl");
    std::string sLog = log.Text();
    EXPECT_NE(sLog.find("Couldn't create a Vulkan video context: testffmpeg not built with Vulkan support"),
              std::string::npos)
        << sLog;
    EXPECT_NE(sLog.find("Created opengl renderer on x11"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Effective refresh rate: 59.90"), std::string::npos) << sLog;
    player.Shutdown();
}

// The DRM accelerator makes its frame textures (dma-buf imports or CPU uploads) on the player's
// renderer; without it every accelerated frame would find no renderer and turn hardware decoding
// off. The renderer is handed over while it lives and taken back before it is destroyed.
TEST(PlayerWindow, AcceleratedFrameTexturesUseThePlayersRendererWhileItLives)
{
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid());
    UseDisplayForPlayer(xvfb, "eglrenderer");
    CStreamClient client;
    CVideoTestPlayer player(&client, 1, 0);
    ASSERT_TRUE(player.Init()) << SDL_GetError();
    ASSERT_NE(player.GetRenderer(), nullptr);
    EXPECT_EQ(GetEGLFramesRenderer(), player.GetRenderer());
    player.Shutdown();
    EXPECT_EQ(GetEGLFramesRenderer(), nullptr);
}
