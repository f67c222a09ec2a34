// The performance overlay's text read back from its 1280x256 texture and compared cell by cell
// with the same 8x8 font drawn here; the status icon choice.
#include "tests/streaming/client/player/video/perfoverlaytext.h"
#include "tests/streaming/client/player/video/videotestplayer.h"

namespace {

class COverlayTestPlayer : public CVideoTestPlayer
{
public:
    using CVideoTestPlayer::CVideoTestPlayer;
    int GetOverlayButton() override { return m_nButton; }
    int m_nButton = -1;
};

class PerformanceOverlayText : public testing::Test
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
        m_pPlayer = new COverlayTestPlayer(m_pClient, 1, 0);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        // Init ends with the start-up screen (and its tip); these tests start past it.
        m_pPlayer->EndStartupScreen();
    }
    void TearDown() override
    {
        m_pPlayer->Shutdown();
        delete m_pPlayer;
        delete m_pClient;
    }
    void Key(SDL_Scancode e)
    {
        SDL_Event ev{};
        ev.type = SDL_KEYUP;
        ev.key.keysym.scancode = e;
        m_pPlayer->HandleEvent(&ev);
    }
    static CXvfbDisplay *s_pXvfb;
    CStreamClient *m_pClient = nullptr;
    COverlayTestPlayer *m_pPlayer = nullptr;
};
CXvfbDisplay *PerformanceOverlayText::s_pXvfb = nullptr;

} // namespace

TEST_F(PerformanceOverlayText, OnIsDetailedF6SimpleF6Detailed)
{
    m_pPlayer->TogglePerformanceOverlay(false);
    ASSERT_TRUE(m_pPlayer->BPerformanceOverlayShown());
    ASSERT_TRUE(m_pPlayer->BPerformanceOverlayDetailed());
    m_pPlayer->DrawPerformanceOverlay();
    std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
    ASSERT_EQ(vec.size(), 1280u * 256u);
    EXPECT_EQ(Compare(vec, 243, "Press F8 to save snapshot on remote computer"), "");
    // No frames yet: the frame loss is 0/0, printed as the C library prints NaN.
    EXPECT_EQ(Compare(vec, 231, "Packet loss: 0.00% (-nan% frame loss)"), "");
    EXPECT_EQ(Compare(vec, 219, "Outgoing bitrate: 0 kbit/s"), "");
    EXPECT_EQ(Compare(vec, 147, "Capture 1280x720 @ 0.00"), "");

    Key(SDL_SCANCODE_F6);
    EXPECT_FALSE(m_pPlayer->BPerformanceOverlayDetailed());
    m_pPlayer->DrawPerformanceOverlay();
    vec = m_pPlayer->ReadOverlayTexture();
    EXPECT_EQ(Compare(vec, 243, "Press F6 to toggle stats display"), "");
    EXPECT_EQ(Compare(vec, 231, "STREAMING - 1280x720 @ 0.00"), "");
    EXPECT_EQ(Compare(vec, 219, ""), "");
    EXPECT_EQ(Compare(vec, 147, ""), "");

    Key(SDL_SCANCODE_F6);
    EXPECT_TRUE(m_pPlayer->BPerformanceOverlayDetailed());
    m_pPlayer->DrawPerformanceOverlay();
    vec = m_pPlayer->ReadOverlayTexture();
    EXPECT_EQ(Compare(vec, 243, "Press F8 to save snapshot on remote computer"), "");
    EXPECT_EQ(Compare(vec, 231, "Packet loss: 0.00% (-nan% frame loss)"), "");
}

TEST_F(PerformanceOverlayText, HintLinePerOverlayButton)
{
    struct Row_t
    {
        int m_nButton;
        const char *m_pszDetailed, *m_pszSimple;
    } rows[] = {
        {SDL_CONTROLLER_BUTTON_BACK, "Press F8 or BACK+X to save snapshot on remote computer", "Press F6 or BACK+Y to toggle stats display"},
        {SDL_CONTROLLER_BUTTON_GUIDE, "Press F8 or GUIDE+X to save snapshot on remote computer", "Press F6 or GUIDE+Y to toggle stats display"},
        {SDL_CONTROLLER_BUTTON_START, "Press F8 or START+X to save snapshot on remote computer", "Press F6 or START+Y to toggle stats display"},
        {SDL_CONTROLLER_BUTTON_A, "Press F8 to save snapshot on remote computer", "Press F6 to toggle stats display"},
    };
    m_pPlayer->TogglePerformanceOverlay(false);
    for (const Row_t &row : rows) {
        m_pPlayer->m_nButton = row.m_nButton;
        m_pPlayer->ResetPerformanceOverlay();
        EXPECT_EQ(Compare(m_pPlayer->ReadOverlayTexture(), 243, row.m_pszDetailed), "") << row.m_nButton;
        m_pPlayer->ToggleDetailedPerformanceOverlay();
        m_pPlayer->ResetPerformanceOverlay();
        EXPECT_EQ(Compare(m_pPlayer->ReadOverlayTexture(), 243, row.m_pszSimple), "") << row.m_nButton;
        m_pPlayer->ToggleDetailedPerformanceOverlay();
    }
}

TEST_F(PerformanceOverlayText, LinesAreCutAt76Characters)
{
    m_pPlayer->TogglePerformanceOverlay(false);
    m_pPlayer->ResetPerformanceOverlay();
    std::string sLong(100, 'W');
    ASSERT_EQ(SDL_SetRenderTarget(m_pPlayer->GetRenderer(), m_pPlayer->GetOverlayTexture()), 0);
    m_pPlayer->DrawOverlayText(sLong.c_str(), 4, 10);
    SDL_SetRenderTarget(m_pPlayer->GetRenderer(), nullptr);
    std::vector<uint32> vec = m_pPlayer->ReadOverlayTexture();
    EXPECT_EQ(Compare(vec, 10, sLong.substr(0, 76)), "");
    // Nothing past the 76th cell (and its shadow column).
    for (int y = 10; y < 19; ++y)
        for (int x = 4 + 76 * 8 + 1; x < 1280; ++x)
            ASSERT_EQ(vec[(size_t)y * 1280 + x], 0u) << x << "," << y;
}

TEST_F(PerformanceOverlayText, SlowLineInAmberAndSlowGameAloneShowsNone)
{
    m_pPlayer->TogglePerformanceOverlay(false);
    m_pPlayer->SetTargetFramerate(60, 1, k_EStreamFramerateSlowCapture | k_EStreamFramerateSlowNetwork);
    m_pPlayer->ResetPerformanceOverlay();
    EXPECT_EQ(Compare(m_pPlayer->ReadOverlayTexture(), 135, "Slow capture, network", 0xffcc00), "");
    m_pPlayer->SetTargetFramerate(30, 1, k_EStreamFramerateSlowGame);
    EXPECT_EQ(m_pPlayer->GetSlowReasonText(), "");
    m_pPlayer->ResetPerformanceOverlay();
    EXPECT_EQ(Compare(m_pPlayer->ReadOverlayTexture(), 135, ""), "");
}

TEST_F(PerformanceOverlayText, StatusIconRows)
{
    // Overlay off, icons enabled (the default).
    m_pPlayer->SetPingTimeForTesting(150.0f);
    EXPECT_EQ(m_pPlayer->ComputeStatusIconIndex(), 2);
    m_pPlayer->SetPingTimeForTesting(149.9f);
    m_pPlayer->SetTargetFramerate(60, 1, k_EStreamFramerateSlowNetwork);
    EXPECT_EQ(m_pPlayer->ComputeStatusIconIndex(), 1);
    m_pPlayer->SetTargetFramerate(60, 1, 0);
    EXPECT_EQ(m_pPlayer->ComputeStatusIconIndex(), 0);
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    config.set_enable_performance_icons(false);
    m_pClient->SetStreamingClientConfig(config, false);
    m_pPlayer->SetPingTimeForTesting(500.0f);
    EXPECT_EQ(m_pPlayer->ComputeStatusIconIndex(), 0);
}
