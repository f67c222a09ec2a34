// The player on a DRM/KMS display, against the scripted libdrm stand-in: start-up takes the
// display and sets its mode, overlays are drawn into the 1280x256 surface on the overlay plane,
// every rendered frame is one atomic commit, accelerated frames go to their accelerator, and
// shutdown gives the old mode back. With a window system the window path is untouched.
#include "../../decode/drm/fakedrmfixture.h"
#include "kbase/testclock.h"
#include "streaming/client/overlay/overlayrenderer.h"
#include "streaming/client/player/streamplayer.h"
#include "tests/streaming/client/player/video/perfoverlaytext.h"
#include "streaming/client/session/ivideoaccel.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streampacket.h"
#include "tests/common/removedatexit.h"

namespace
{
// An accelerator that presents by itself and records where it was asked to show each frame.
class CRecordingAccel : public IVideoAccel
{
public:
    bool BInit() override { return true; }
    void Shutdown() override {}
    void GetDescription(CUtlString &s) override { s = "recording"; }
    bool BPresentsDirectly() override { return true; }
    bool BDecodeFrame(uint16, uint32, IStreamDataBuffers *, IVideoFrame **, EStreamFrameResult *) override
    {
        return false;
    }
    void RenderFrame(IVideoFrame *pFrame, int nSrcX, int nSrcY, int nSrcW, int nSrcH, int nDstX, int nDstY, int nDstW,
                     int nDstH) override
    {
        char sz[128];
        snprintf(sz, sizeof(sz), "%u: %d,%d %dx%d -> %d,%d %dx%d", (unsigned)pFrame->GetFrameID(), nSrcX, nSrcY, nSrcW,
                 nSrcH, nDstX, nDstY, nDstW, nDstH);
        m_vecRendered.push_back(sz);
    }
    void ReleaseFrame(IVideoFrame *pFrame) override { delete pFrame; }
    void Reset() override {}
    void OnEncryptedStreamBegin() override {}
    void OnEncryptedStreamEnd() override {}
    void SetTargetFramerate(uint32, uint32) override {}
    void SetTargetBitrate(int32) override {}

    std::vector<std::string> m_vecRendered;
};

class CDRMTestPlayer : public CStreamPlayerPresentationHost, public CStreamPlayer
{
public:
    explicit CDRMTestPlayer(CStreamClient *pClient) : CStreamPlayerPresentationHost(pClient), CStreamPlayer(pClient, 1, 0)
    {
        SetPresentationHost(this);
    }
    ~CDRMTestPlayer() override { Shutdown(); }
    using CStreamPlayer::InitDRMDisplay;
    using CStreamPlayer::RenderFrame;
    void ReportVideoFrameResult(uint16, EStreamFrameResult) override {}
    // With m_bRecords, every frame has a record: 20 ms on the host, 10 ms on the network, 15 ms
    // here, completed now.
    bool BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes) override
    {
        if (!m_bRecords)
            return false;
        const uint32 unNow = GetStreamTimestamp(), unMS = 65536 / 1000;
        CFrameEventTimes t;
        t.m_nFrameID = nFrameID;
        t.SetEventTime(k_EStreamFrameEventStart, unNow - 45 * unMS);
        t.SetEventTime(k_EStreamFrameEventSend, unNow - 25 * unMS);
        t.SetEventTime(k_EStreamFrameEventRecv, unNow - 15 * unMS);
        t.SetEventTime(k_EStreamFrameEventComplete, unNow);
        t.m_eResult = k_EStreamFrameResultDisplayed;
        *pTimes = t;
        return true;
    }
    bool m_bRecords = false;
    void DisconnectClient() override {}
    SDL_Renderer *Renderer() const { return GetRenderer(); }
    void EndStartup() { EndStartupScreen(); }
    // One pass with a new frame that an accelerator shows on its own plane.
    bool RenderAcceleratedFrame(IVideoAccel *pAccel)
    {
        CDummyFrame *pFrame = new CDummyFrame(pAccel);
        pFrame->SetFormat(k_EVideoFormatAccel, 1280, 720);
        pFrame->SetFrameInfo(++m_nFrameID, GetStreamTimestamp());
        OnVideoFrame(pFrame);
        return RenderFrame();
    }
    uint16 m_nFrameID = 0;
};

class PlayerOnDRM : public DRMDisplayTest
{
protected:
    void SetUp() override
    {
        DRMDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        m_sPrefs = RemovedAtExit(std::string(testing::TempDir()) + "/player_drm_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", m_sPrefs.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        KbaseSetTestClockNanoseconds(100ull * 1000000000ull);
    }
    void TearDown() override
    {
        KbaseClearTestClock();
        DRMDisplayTest::TearDown();
    }
    int Commits() const { return (int)m_pState->m_vecCommits.size(); }
    std::string m_sPrefs;
};

TEST_F(PlayerOnDRM, StartupSetsTheModeNearTheStreamAndTellsTheHostItsSize)
{
    struct Case
    {
        const char *m_pszName;
        uint32 m_unDesiredW, m_unDesiredH, m_unRateNum, m_unRateDen;
        const char *m_pszSetCrtc; // null: the CRTC's mode already fits
        uint32 m_unLimitW, m_unLimitH;
    };
    const Case rgCases[] = {
        {"1280x720 at 60", 1280, 720, 60, 1, "mode 1280x720", 1280, 720},
        {"nothing asked: 1920x1080 at 60, already shown", 0, 0, 0, 0, nullptr, 1920, 1080},
        {"1920x1080 at 30/1", 1920, 1080, 30, 1, "mode 1920x1080 clock 74250", 1920, 1080},
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.m_pszName);
        CDRMDisplay::Destroy();
        FakeDRMClearState(*m_pState);
        AddStandardDevice(k_Mode1080p60, {k_Mode1080p60, k_Mode1080p30, k_Mode720p60});
        SDL_SetHint("SDL_KMSDRM_REQUIRE_DRM_MASTER", nullptr);
        CStreamClient client;
        CStreamingClientConfig config = client.GetClientConfig();
        if (c.m_unDesiredW) {
            config.set_desired_resolution_x(c.m_unDesiredW);
            config.set_desired_resolution_y(c.m_unDesiredH);
            config.set_desired_framerate_numerator(c.m_unRateNum);
            config.set_desired_framerate_denominator(c.m_unRateDen);
        }
        client.SetStreamingClientConfig(config, false);
        {
            CDRMTestPlayer player(&client);
            player.InitDRMDisplay();
            ASSERT_NE(player.GetKeptDRMDisplay(), nullptr);
            EXPECT_EQ(CountLog("SetCrtc"), c.m_pszSetCrtc ? 1 : 0);
            if (c.m_pszSetCrtc) {
                EXPECT_EQ(CountLog(c.m_pszSetCrtc), 1);
            }
            const CStreamVideoMode &mode = client.GetClientConfig().display_limit().mode();
            EXPECT_EQ(mode.width(), c.m_unLimitW);
            EXPECT_EQ(mode.height(), c.m_unLimitH);
            const char *pszHint = SDL_GetHint("SDL_KMSDRM_REQUIRE_DRM_MASTER");
            EXPECT_STREQ(pszHint ? pszHint : "(unset)", "0");
        }
    }
}

TEST_F(PlayerOnDRM, OverlaysGoToTheOverlayPlaneOneCommitPerFrameAndShutdownRestoresTheMode)
{
    AddStandardDevice(k_Mode1080p60, {k_Mode1080p60, k_Mode720p60});
    CStreamClient client;
    CStreamingClientConfig config = client.GetClientConfig();
    config.set_desired_resolution_x(1280);
    config.set_desired_resolution_y(720);
    client.SetStreamingClientConfig(config, false);
    {
        CDRMTestPlayer player(&client);
        ASSERT_TRUE(player.Init()) << SDL_GetError();
        SDL_Surface *pSurface = player.GetDRMSurface();
        ASSERT_NE(pSurface, nullptr);
        EXPECT_EQ(pSurface->w, 1280);
        EXPECT_EQ(pSurface->h, 256);
        SDL_RendererInfo info{};
        ASSERT_EQ(SDL_GetRendererInfo(player.Renderer(), &info), 0);
        EXPECT_TRUE(info.flags & SDL_RENDERER_SOFTWARE) << info.name;
        EXPECT_EQ(CountLog("SetCrtc crtc 10 fb 100 at 0,0 connector 30 of 1 mode 1280x720"), 1);

        // Window points map onto the surface shown across the desktop's width at its bottom:
        // on SDL's 1024x768 dummy desktop the surface is 204 rows high from row 564.
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        ASSERT_EQ(desktop.w, 1024);
        ASSERT_EQ(desktop.h, 768);
        const int rgPoints[][4] = {{0, 768, 0, 256}, {512, 564, 640, 0}, {1024, 666, 1280, 128}};
        for (const auto &p : rgPoints) {
            int x = p[0], y = p[1];
            player.WindowToOverlayCoordinates(&x, &y);
            EXPECT_EQ(x, p[2]) << p[0] << "," << p[1];
            EXPECT_EQ(y, p[3]) << p[0] << "," << p[1];
        }

        // The start-up screen: each rendered pass is one commit, the overlay plane showing the
        // surface across the 1280x720 mode's width at its bottom.
        const int nBefore = Commits();
        ASSERT_TRUE(player.RenderFrame());
        ASSERT_EQ(Commits(), nBefore + 1);
        EXPECT_GT(Committed(42, "FB_ID"), 0);
        EXPECT_EQ(Committed(42, "CRTC_W"), 1280);
        EXPECT_EQ(Committed(42, "CRTC_H"), 256);
        EXPECT_EQ(Committed(42, "CRTC_Y"), 720 - 256);
        EXPECT_EQ(Committed(42, "SRC_W"), 1280 << 16);

        // Accelerated frames are shown by their accelerator, into the letterboxed rectangle of
        // the whole screen; nothing is drawn over the surface for them.
        player.EndStartup();
        CRecordingAccel accel;
        for (uint16 nID : {1, 2}) {
            CDummyFrame *pFrame = new CDummyFrame(&accel);
            pFrame->SetFormat(k_EVideoFormatAccel, 1280, 720);
            pFrame->SetFrameInfo(nID, GetStreamTimestamp());
            player.OnVideoFrame(pFrame);
            const int n = Commits();
            ASSERT_TRUE(player.RenderFrame());
            EXPECT_EQ(Commits(), n + 1);
        }
        ASSERT_EQ(accel.m_vecRendered.size(), 2u);
        EXPECT_EQ(accel.m_vecRendered[1].substr(0, 3), "2: ");
        EXPECT_NE(accel.m_vecRendered[1].find("0,0 1280x720 -> "), std::string::npos) << accel.m_vecRendered[1];
        player.Shutdown();
        EXPECT_EQ(player.GetDRMSurface(), nullptr);
    }
    // The display is gone with the player: the old mode is back, no buffer or framebuffer left.
    EXPECT_EQ(CountLog("SetCrtc crtc 10 fb 9 at 0,0 connector 30 of 1 mode 1920x1080"), 1);
    EXPECT_TRUE(m_pState->m_mapDumbs.empty());
    EXPECT_TRUE(m_pState->m_setFramebuffers.empty());
}

TEST_F(PlayerOnDRM, WithAWindowSystemThePlayerDrawsInItsWindowAndNeverCommits)
{
    AddStandardDevice();
    setenv("DISPLAY", ":77", 1); // SDL still uses its dummy driver
    CStreamClient client;
    {
        CDRMTestPlayer player(&client);
        ASSERT_TRUE(player.Init()) << SDL_GetError();
        EXPECT_EQ(player.GetDRMSurface(), nullptr);
        player.RenderFrame();
        player.Shutdown();
    }
    EXPECT_EQ(CountLog("SetMaster"), 0);
    EXPECT_EQ(CountLog("SetCrtc"), 0);
    EXPECT_TRUE(m_pState->m_vecCommits.empty());
    EXPECT_EQ(CountLines(g_vecLogLines, "CDRMDisplay is master"), 0);
}

// The statistics on the DRM display: drawn straight into the 1280x256 overlay surface (text in
// its left half, the graph's scale at the middle, the status icon in the bottom right), taken
// away again when the overlay is switched off.
class PlayerOnDRMPerformanceOverlay : public PlayerOnDRM
{
protected:
    void SetUp() override
    {
        PlayerOnDRM::SetUp();
        if (HasFatalFailure())
            return;
        AddStandardDevice(k_Mode1080p60, {k_Mode1080p60});
        m_pClient = new CStreamClient;
        m_pPlayer = new CDRMTestPlayer(m_pClient);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        ASSERT_NE(m_pPlayer->GetDRMSurface(), nullptr);
        m_pPlayer->EndStartup();
    }
    void TearDown() override
    {
        delete m_pPlayer;
        delete m_pClient;
        PlayerOnDRM::TearDown();
    }
    // A pass, then the surface's pixels as the overlay plane shows them.
    std::vector<uint32> Pass()
    {
        EXPECT_TRUE(m_pPlayer->RenderAcceleratedFrame(&m_Accel));
        std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
        EXPECT_EQ(vec.size(), 1280u * 256u);
        vec.resize(1280u * 256u);
        return vec;
    }
    static uint32 Pixel(const std::vector<uint32> &vec, int x, int y) { return vec[(size_t)y * 1280 + (size_t)x]; }

    CRecordingAccel m_Accel;
    CStreamClient *m_pClient = nullptr;
    CDRMTestPlayer *m_pPlayer = nullptr;
};

TEST_F(PlayerOnDRMPerformanceOverlay, StatisticsShowInTheSurfaceWhenOnAndGoWhenOff)
{
    // The white 10 ms tick of the graph's scale, at the start of the graph half.
    const int xTick = 635, yTick = 245;
    std::vector<uint32> vec = Pass();
    EXPECT_EQ(Compare(vec, 243, ""), "");
    EXPECT_EQ(Compare(vec, 231, ""), "");

    m_pPlayer->TogglePerformanceOverlay(false);
    vec = Pass();
    EXPECT_EQ(Compare(vec, 243, "Press F8 to save snapshot on remote computer"), "");
    EXPECT_EQ(Compare(vec, 231, "Packet loss: 0.00% (-nan% frame loss)"), "");
    EXPECT_EQ(Compare(vec, 219, "Outgoing bitrate: 0 kbit/s"), "");
    EXPECT_EQ(Compare(vec, 147, "Capture 1280x720 @ 0.00"), "");
    EXPECT_EQ(Pixel(vec, xTick, yTick), 0xffffffffu);
    // The overlay plane shows this surface.
    EXPECT_GT(Committed(42, "FB_ID"), 0);

    // F6: the simple form replaces the detailed lines and the graph.
    SDL_Event ev{};
    ev.type = SDL_KEYUP;
    ev.key.keysym.scancode = SDL_SCANCODE_F6;
    m_pPlayer->HandleEvent(&ev);
    ASSERT_FALSE(m_pPlayer->BPerformanceOverlayDetailed());
    vec = Pass();
    EXPECT_EQ(Compare(vec, 243, "Press F6 to toggle stats display"), "");
    EXPECT_EQ(Compare(vec, 231, "STREAMING - 1280x720 @ 0.00"), "");
    EXPECT_EQ(Compare(vec, 219, ""), "");
    EXPECT_EQ(Compare(vec, 147, ""), "");
    EXPECT_EQ(Pixel(vec, xTick, yTick), 0u);

    // Off: nothing of it is left.
    m_pPlayer->TogglePerformanceOverlay(false);
    vec = Pass();
    for (int y : {243, 231, 219, 147})
        EXPECT_EQ(Compare(vec, y, ""), "") << "row " << y;
}

TEST_F(PlayerOnDRMPerformanceOverlay, LatencyGraphIsDrawnIntoTheSurfaceAndGoesWithTheOverlay)
{
    // The server line (yellow) of the graph, in the surface's right half.
    auto ServerLinePixels = [](const std::vector<uint32> &vec) {
        int n = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 640; x < 1280; ++x)
                n += Pixel(vec, x, y) == 0xffcfcf56u;
        return n;
    };
    m_pPlayer->m_bRecords = true;
    m_pPlayer->TogglePerformanceOverlay(false);
    // Frames 100 ms apart: a new graph column each (0.064 pixel per ms).
    uint64 ulNow = 100ull * 1000000000ull;
    std::vector<uint32> vec;
    for (int i = 0; i < 5; ++i) {
        ulNow += 100000000ull;
        KbaseSetTestClockNanoseconds(ulNow);
        vec = Pass();
    }
    EXPECT_GT(ServerLinePixels(vec), 0);
    // 20 ms on the host: the line runs 20 rows above the bottom.
    int nOnRow = 0;
    for (int x = 640; x < 1280; ++x)
        nOnRow += Pixel(vec, x, 255 - 20) == 0xffcfcf56u;
    EXPECT_GT(nOnRow, 0);

    m_pPlayer->TogglePerformanceOverlay(false);
    EXPECT_EQ(ServerLinePixels(Pass()), 0);
}

TEST_F(PlayerOnDRMPerformanceOverlay, TextCoveredByTheOverlayUIIsDrawnAgain)
{
    m_pPlayer->TogglePerformanceOverlay(false);
    const std::string sLine = "Packet loss: 0.00% (-nan% frame loss)";
    EXPECT_EQ(Compare(Pass(), 231, sLine), "");
    // The overlay UI draws a box over the start of the line for one pass and then takes it
    // away: both times its copy into the surface covers the statistics there.
    IOverlayRenderer *pUI = m_pPlayer->GetMainOverlayRenderer();
    ASSERT_NE(pUI, nullptr);
    pUI->FillRect(4, 231, 80, 9, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Compare(Pass(), 231, sLine), "");
    EXPECT_EQ(Compare(Pass(), 231, sLine), "");
}

TEST_F(PlayerOnDRMPerformanceOverlay, StatusIconIsDrawnOnceWhenItChangesAndClearedWhenItGoes)
{
    // Overlay off, icons enabled (the default): the icon's disc centre, white antenna mast.
    const int xCentre = 1280 - 120 + 60, yCentre = 256 - 112 + 56;
    EXPECT_EQ(Pixel(Pass(), xCentre, yCentre), 0u);
    m_pPlayer->SetPingTimeForTesting(150.0f);
    ASSERT_EQ(m_pPlayer->ComputeStatusIconIndex(), 2);
    EXPECT_EQ(Pixel(Pass(), xCentre, yCentre), 0xffffffffu);
    // Unchanged, it is left as drawn (no pulsing over the kept pixels).
    EXPECT_EQ(Pixel(Pass(), xCentre, yCentre), 0xffffffffu);
    m_pPlayer->SetPingTimeForTesting(0.0f);
    EXPECT_EQ(Pixel(Pass(), xCentre, yCentre), 0u);
}
} // namespace
