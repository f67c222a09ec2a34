// Presentation on the test clock: frames from the shared queue, every id accounted once, the
// stalled stream's redraw, the start-up screen's end, decoder failures and size changes.
#include "tests/streaming/client/player/video/videotestplayer.h"

namespace {

class PlayerPresentation : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_pXvfb = new CXvfbDisplay(); }
    static void TearDownTestSuite()
    {
        delete s_pXvfb;
        s_pXvfb = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_pXvfb->BValid());
        UseDisplayForPlayer(*s_pXvfb, testing::UnitTest::GetInstance()->current_test_info()->name());
        KbaseSetTestClockNanoseconds(1000 * k_nNsPerSecond);
        m_pClient = new CStreamClient;
        m_pPlayer = new CVideoTestPlayer(m_pClient, 1, 0);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        // Init ends with the start-up screen (and its tip); these tests start past it.
        m_pPlayer->EndStartupScreen();
    }
    void TearDown() override
    {
        m_pPlayer->Shutdown();
        delete m_pPlayer;
        delete m_pClient;
        KbaseClearTestClock();
    }
    void Push(uint16 nID, int nWidth = 1280, int nHeight = 720)
    {
        m_pPlayer->OnVideoFrame(new CTestVideoFrame(nID, GetStreamTimestamp(), nWidth, nHeight));
    }
    static void Advance(double flSeconds) { KbaseAdvanceTestClockNanoseconds((uint64)(flSeconds * 1e9)); }

    static CXvfbDisplay *s_pXvfb;
    CStreamClient *m_pClient = nullptr;
    CVideoTestPlayer *m_pPlayer = nullptr;
};
CXvfbDisplay *PlayerPresentation::s_pXvfb = nullptr;

using Results_t = std::vector<std::pair<uint16, EStreamFrameResult>>;

} // namespace

TEST_F(PlayerPresentation, SkippedIdsBecomeDroppedEntriesBeforeTheFrame)
{
    Push(10);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    Push(13);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    const CFrameTimeWindow &window = m_pPlayer->GetFrameWindow();
    ASSERT_EQ(window.Count(), 4);
    EXPECT_FALSE(window.Entry(0).m_bDropped);
    EXPECT_TRUE(window.Entry(1).m_bDropped);
    EXPECT_TRUE(window.Entry(2).m_bDropped);
    EXPECT_FALSE(window.Entry(3).m_bDropped);
    EXPECT_EQ(window.GetDroppedCount(), 2);
    EXPECT_EQ(window.GetPresentedCount(), 2);
    Results_t expected = {{10, k_EStreamFrameResultDisplayed},
                          {11, k_EStreamFrameResultDroppedNetworkLost},
                          {12, k_EStreamFrameResultDroppedNetworkLost},
                          {13, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(m_pPlayer->m_vecResults, expected);
}

TEST_F(PlayerPresentation, OnlyTheNewestDueFrameIsDrawnTheOthersAreLate)
{
    Push(1);
    Push(2);
    Push(3);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    Results_t expected = {{1, k_EStreamFrameResultDroppedLate},
                          {2, k_EStreamFrameResultDroppedLate},
                          {3, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(m_pPlayer->m_vecResults, expected);
    EXPECT_EQ(m_pPlayer->GetPresentedFrameCount(), 1u);
}

TEST_F(PlayerPresentation, AStalledStreamRedrawsTheLastFrameAfterAQuarterSecond)
{
    Push(1);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    Advance(0.1);
    EXPECT_FALSE(m_pPlayer->RenderFrame());
    Advance(0.1);
    EXPECT_FALSE(m_pPlayer->RenderFrame());
    Advance(0.06);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    // Redraws carry no frame id: nothing more is reported.
    EXPECT_EQ(m_pPlayer->m_vecResults.size(), 1u);
    EXPECT_EQ(m_pPlayer->GetFrameWindow().Count(), 1);
}

TEST_F(PlayerPresentation, NothingDueDrawsNothing)
{
    EXPECT_FALSE(m_pPlayer->RenderFrame());
    Advance(1.0);
    EXPECT_FALSE(m_pPlayer->RenderFrame());
}

TEST_F(PlayerPresentation, StartupScreenFinishesFramesWithoutDrawingAndTheFirstEndsIt)
{
    m_pPlayer->SetStartupScreenActive(true, false);
    EXPECT_FALSE(m_pPlayer->RenderFrame() && m_pPlayer->GetVideoFormat() != k_EVideoFormatNone);
    EXPECT_TRUE(m_pPlayer->BStartupScreenActive());
    Push(5);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_FALSE(m_pPlayer->BStartupScreenActive());
    // Finished as displayed, but the video resources were never made for it.
    Results_t expected = {{5, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(m_pPlayer->m_vecResults, expected);
    EXPECT_EQ(m_pPlayer->GetVideoFormat(), k_EVideoFormatNone);
    // The next frame is drawn.
    Push(6);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_EQ(m_pPlayer->GetVideoFormat(), k_EVideoFormatYV12);
}

TEST_F(PlayerPresentation, StartupLayoutKeepsTheScreenUntilAFrameAfterTwoSeconds)
{
    m_pPlayer->OnStreamStart();
    m_pPlayer->SetStartupScreenActive(true, true);
    Advance(1.0);
    Push(1);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_TRUE(m_pPlayer->BStartupScreenActive());
    // The first frame after 2 s lets the screen end; the next pass with a frame ends it.
    Advance(1.5);
    Push(2);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_TRUE(m_pPlayer->BStartupScreenActive());
    Advance(0.1);
    Push(3);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_FALSE(m_pPlayer->BStartupScreenActive());
    EXPECT_EQ(m_pPlayer->m_vecResults.size(), 3u);
}

TEST_F(PlayerPresentation, VideoDisabledEndsTheStartupScreenAtOnce)
{
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    config.set_enable_video_streaming(false);
    m_pClient->SetStreamingClientConfig(config, false);
    m_pPlayer->SetStartupScreenActive(true, false);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_FALSE(m_pPlayer->BStartupScreenActive());
}

TEST_F(PlayerPresentation, DecoderFailuresStepTheResolutionDownThenStop)
{
    struct Row_t
    {
        int m_nWidth, m_nHeight;
        uint32 m_unLimitWidth, m_unLimitHeight;  // 0: streaming stops
    } rows[] = {{2560, 1440, 1920, 1080}, {1920, 1080, 1280, 720}, {1280, 720, 0, 0}};
    for (const Row_t &row : rows) {
        m_pPlayer->FitVideoToOutput(row.m_nWidth, row.m_nHeight, 1280, 720, 1280, 720);
        m_pPlayer->OnDecoderConfigurationFailed();
        if (row.m_unLimitWidth) {
            const CStreamVideoMode &mode = m_pClient->GetClientConfig().runtime_limit().mode();
            EXPECT_EQ(mode.width(), row.m_unLimitWidth) << row.m_nWidth;
            EXPECT_EQ(mode.height(), row.m_unLimitHeight) << row.m_nWidth;
            EXPECT_EQ(m_pPlayer->m_nDisconnects, 0);
        } else {
            EXPECT_EQ(m_pPlayer->m_nDisconnects, 1);
        }
    }
}

TEST_F(PlayerPresentation, ASizeChangeRecreatesTheTextureBeforeDrawing)
{
    Push(1, 1280, 720);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    int w = 0, h = 0;
    ASSERT_NE(m_pPlayer->GetVideoTexture(), nullptr);
    SDL_QueryTexture(m_pPlayer->GetVideoTexture(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 1280);
    Push(2, 640, 360);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    ASSERT_NE(m_pPlayer->GetVideoTexture(), nullptr);
    SDL_QueryTexture(m_pPlayer->GetVideoTexture(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(m_pPlayer->GetTextureRect().w, 640);
    EXPECT_EQ(m_pPlayer->m_vecResults.size(), 2u);
}

TEST_F(PlayerPresentation, AMinimisedWindowStillAccountsFrames)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    m_pPlayer->HandleEvent(&e);
    Push(1);
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_EQ(m_pPlayer->m_nMinimizedSleeps, 1);
    EXPECT_EQ(m_pPlayer->m_vecResults.size(), 1u);
}
