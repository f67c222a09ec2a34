// The detailed performance overlay's latency graph read back from the overlay texture and the
// window: the stacked server, network and client lines at their heights, the column cursor, the
// scale, the ring that wraps at 640 pixels, and the replay of the frame window after a reset.
#include "tests/streaming/client/player/video/videotestplayer.h"

namespace {

constexpr uint32 k_unYellow = 0xffcfcf56, k_unBlue = 0xff4c94ff, k_unRed = 0xffef4f42, k_unWhite = 0xffffffff;

class CGraphTestPlayer : public CVideoTestPlayer
{
public:
    using CVideoTestPlayer::CVideoTestPlayer;
    CFrameTimeWindow &FrameWindow() { return m_Presentation.FrameWindowForTesting(); }
};

uint32 MS(float flMS)
{
    return (uint32)(flMS * 65536.0f / 1000.0f);
}

// Graph pixels for n of the 60 Hz frame steps below (16 ms as stream time holds it).
float Columns(int n)
{
    return (float)n * (float)MS(16) * 1000.0f / 65536.0f * 0.064f;
}

// A displayed frame completed at unComplete: 20 ms at the host, 10 ms on the network, 15 ms on
// the client (stacked: 20, 30 and 45 pixels above the bottom row).
CFrameEventTimes Frame(uint32 unComplete, int32 eResult = k_EStreamFrameResultDisplayed)
{
    CFrameEventTimes t;
    t.SetEventTime(k_EStreamFrameEventStart, unComplete - MS(45));
    t.SetEventTime(k_EStreamFrameEventSend, unComplete - MS(25));
    t.SetEventTime(k_EStreamFrameEventRecv, unComplete - MS(15));
    t.SetEventTime(k_EStreamFrameEventComplete, unComplete);
    t.m_eResult = eResult;
    return t;
}

class PerformanceGraph : public testing::Test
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
        m_pClient = new CStreamClient;
        m_pPlayer = new CGraphTestPlayer(m_pClient, 1, 0);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        // Init ends with the start-up screen (and its tip); these tests start past it.
        m_pPlayer->EndStartupScreen();
        m_pPlayer->TogglePerformanceOverlay(false);
        // The pass that takes the switch's pending reset.
        m_pPlayer->DrawPerformanceOverlay();
    }
    void TearDown() override
    {
        m_pPlayer->Shutdown();
        delete m_pPlayer;
        delete m_pClient;
    }
    // n frames at 60 Hz (16 ms apart, one graph column each).
    void AddFrames(int n)
    {
        for (int i = 0; i < n; ++i, m_unTime += MS(16))
            m_pPlayer->AddFrameToPerformanceGraph(Frame(m_unTime));
    }
    // Columns in [x0, x1) of the graph half whose row y is not the colour.
    static int Misses(const std::vector<uint32> &vec, int x0, int x1, int y, uint32 unColor)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += vec[(size_t)y * 1280 + 640 + x] != unColor;
        return n;
    }
    static CXvfbDisplay *s_pXvfb;
    CStreamClient *m_pClient = nullptr;
    CGraphTestPlayer *m_pPlayer = nullptr;
    uint32 m_unTime = 0x100000;
};
CXvfbDisplay *PerformanceGraph::s_pXvfb = nullptr;

} // namespace

TEST_F(PerformanceGraph, StackedLinesAtTheirHeightsAndTheCursorMovesOnePixelPer15_6Ms)
{
    AddFrames(102);
    // The first two frames only open columns; each later one draws 16 ms x 0.064 px/ms.
    EXPECT_NEAR(m_pPlayer->GetPerformanceGraphCursor(), Columns(100), 0.01f);
    std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
    ASSERT_EQ(vec.size(), 1280u * 256u);
    EXPECT_EQ(Misses(vec, 2, 100, 255 - 20, k_unYellow), 0);
    EXPECT_EQ(Misses(vec, 2, 100, 255 - 30, k_unBlue), 0);
    EXPECT_EQ(Misses(vec, 2, 100, 255 - 45, k_unRed), 0);
    EXPECT_EQ(Misses(vec, 2, 100, 255 - 60, 0), 0) << "nothing above the top line";
    EXPECT_EQ(Misses(vec, 120, 600, 255 - 20, 0), 0) << "nothing ahead of the cursor";
    // The next column is marked white from row 142 down.
    int nMark = (int)roundf(m_pPlayer->GetPerformanceGraphCursor() + 1);
    for (int y : {142, 180, 255})
        EXPECT_EQ(vec[(size_t)y * 1280 + 640 + nMark], k_unWhite) << y;
    // The scale: a white tick every 10 ms at the text half's right edge.
    for (int v = 10; v <= 100; v += 10)
        EXPECT_EQ(vec[(size_t)(255 - v) * 1280 + 637], k_unWhite) << v;

    // Frames that were not displayed, or the simple form, add nothing.
    float flCursor = m_pPlayer->GetPerformanceGraphCursor();
    m_pPlayer->AddFrameToPerformanceGraph(Frame(m_unTime + MS(200), k_EStreamFrameResultDroppedLate));
    EXPECT_EQ(m_pPlayer->GetPerformanceGraphCursor(), flCursor);
    m_pPlayer->ToggleDetailedPerformanceOverlay();
    AddFrames(10);
    EXPECT_EQ(m_pPlayer->GetPerformanceGraphCursor(), flCursor);
}

TEST_F(PerformanceGraph, WrapsAt640AndTheWindowShowsTheNewestColumnAtTheRightEdge)
{
    // 700 columns of 1.024 px: the cursor has passed the end once.
    AddFrames(702);
    float flCursor = m_pPlayer->GetPerformanceGraphCursor();
    EXPECT_NEAR(flCursor, Columns(700) - 640, 0.05f);
    std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
    EXPECT_EQ(Misses(vec, 0, (int)flCursor - 1, 255 - 20, k_unYellow), 0) << "the newest columns, from the left";
    EXPECT_EQ(Misses(vec, (int)flCursor + 4, 640, 255 - 20, k_unYellow), 0) << "the older ones still there";

    // A 1280x720 window draws the strip at 1:1: the graph half in two pieces.
    SDL_Renderer *pRenderer = m_pPlayer->GetRenderer();
    SDL_SetRenderDrawColor(pRenderer, 0, 0, 0, 255);
    SDL_RenderClear(pRenderer);
    m_pPlayer->DrawPerformanceOverlay();
    SDL_Rect r = m_pPlayer->GetPerformanceOverlayRect();
    ASSERT_EQ(r.w, 1280);
    ASSERT_EQ(r.h, 256);
    std::vector<uint32> vecWindow((size_t)1280 * 256);
    SDL_Rect read{0, r.y, 1280, 256};
    ASSERT_EQ(SDL_RenderReadPixels(pRenderer, &read, SDL_PIXELFORMAT_ARGB8888, vecWindow.data(), 1280 * 4), 0);
    int c = (int)roundf(flCursor);
    for (int x = 640; x < 1280; ++x) {
        // Window column x shows texture column (c + 1 + x - 640) mod 640 of the graph half.
        int nSource = (c + 1 + (x - 640)) % 640;
        for (int y : {255 - 20, 255 - 45, 255 - 100})
            ASSERT_EQ(vecWindow[(size_t)y * 1280 + x] | 0xff000000u, vec[(size_t)y * 1280 + 640 + nSource] | 0xff000000u)
                << x << "," << y;
    }
    EXPECT_EQ(vecWindow[(size_t)(255 - 20) * 1280 + 1278], k_unYellow) << "the newest line ends at the right edge";
}

TEST_F(PerformanceGraph, AResetReplaysTheFrameWindow)
{
    uint32 unNow = m_unTime;
    for (int i = 0; i < 52; ++i, unNow += MS(16))
        m_pPlayer->FrameWindow().AddSample(Frame(unNow), false, unNow);
    m_pPlayer->ResetPerformanceOverlay();
    EXPECT_NEAR(m_pPlayer->GetPerformanceGraphCursor(), Columns(50), 0.01f);
    std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
    EXPECT_EQ(Misses(vec, 2, 50, 255 - 30, k_unBlue), 0);
}
