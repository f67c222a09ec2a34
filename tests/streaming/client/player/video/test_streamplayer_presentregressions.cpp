// Presentation faults that were mended: a presented frame carrying the input mark of a running
// latency test ends the test's wait through the render pass itself, and with an accelerator
// that shows its frames on its own the window is cleared and presented only while something is
// drawn over the video (and once after, to take it away).
#include <map>

#include "streaming/client/session/ivideoaccel.h"
#include "tests/streaming/client/player/video/videotestplayer.h"

namespace {

// An accelerator that presents its frames itself and counts what it was asked to show.
class CDirectAccel : public IVideoAccel
{
public:
    bool BInit() override { return true; }
    void Shutdown() override {}
    void GetDescription(CUtlString &s) override { s = "direct"; }
    bool BPresentsDirectly() override { return true; }
    bool BDecodeFrame(uint16, uint32, IStreamDataBuffers *, IVideoFrame **, EStreamFrameResult *) override
    {
        return false;
    }
    void RenderFrame(IVideoFrame *, int, int, int, int, int, int, int, int) override { ++m_nRendered; }
    void ReleaseFrame(IVideoFrame *pFrame) override { delete pFrame; }
    void Reset() override {}
    void OnEncryptedStreamBegin() override {}
    void OnEncryptedStreamEnd() override {}
    void SetTargetFramerate(uint32, uint32) override {}
    void SetTargetBitrate(int32) override {}
    int m_nRendered = 0;
};

class CAccelFrame : public IVideoFrame
{
public:
    CAccelFrame(IVideoAccel *pAccel, uint16 nID, uint32 unTimestamp) : m_nID(nID), m_unTimestamp(unTimestamp)
    {
        m_pAccel = pAccel;
        SetFormat(k_EVideoFormatAccel, 1280, 720);
    }
    uint16 GetFrameID() const override { return m_nID; }
    uint32 GetTimestamp() const override { return m_unTimestamp; }
    int32 GetDataSize() const override { return 0; }

private:
    uint16 m_nID;
    uint32 m_unTimestamp;
};

// Frame records carry the input marks the test gives them; latency tests get marks 10, 11, ...
class CMarkPlayer : public CStreamPlayerHostInput, public CVideoTestPlayer
{
public:
    CMarkPlayer(CStreamClient *pClient, int nUniverse, int nRealm)
        : CStreamPlayerHostInput(pClient), CVideoTestPlayer(pClient, nUniverse, nRealm)
    {
        SetHostInput(this);
    }
    bool BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes) override
    {
        CVideoTestPlayer::BGetVideoFrameEventTimes(nFrameID, pTimes);
        auto it = m_mapMarks.find(nFrameID);
        pTimes->m_nInputMark = it == m_mapMarks.end() ? 0 : it->second;
        return true;
    }
    uint16 SendLatencyTestToHost(uint32, uint8, uint8, uint8, uint8) override { return m_nNextMark++; }
    bool BFullscreenNow() const { return BFullscreen(); }
    std::map<uint16, uint16> m_mapMarks;
    uint16 m_nNextMark = 10;
};

class PlayerPresentationRegressions : public testing::Test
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
        m_pPlayer = new CMarkPlayer(m_pClient, 1, 0);
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        m_pPlayer->EndStartupScreen();
    }
    void TearDown() override
    {
        m_pPlayer->Shutdown();
        delete m_pPlayer;
        delete m_pClient;
        KbaseClearTestClock();
    }
    void Step() { KbaseAdvanceTestClockNanoseconds(k_nNsPerSecond / 60); }

    static CXvfbDisplay *s_pXvfb;
    CStreamClient *m_pClient = nullptr;
    CMarkPlayer *m_pPlayer = nullptr;
};
CXvfbDisplay *PlayerPresentationRegressions::s_pXvfb = nullptr;

} // namespace

TEST_F(PlayerPresentationRegressions, APresentedFrameWithTheLatencyMarkEndsTheTest)
{
    const uint8 rgWhite[4] = {255, 255, 255, 255};
    m_pPlayer->SendLatencyTestColor(rgWhite);
    ASSERT_EQ(m_pPlayer->GetPendingLatencyMark(), 10);
    // A frame without a mark and one with an older mark leave the test waiting.
    m_pPlayer->m_mapMarks[2] = 9;
    for (uint16 nID : {1, 2}) {
        m_pPlayer->OnVideoFrame(new CTestVideoFrame(nID, GetStreamTimestamp(), 320, 240));
        ASSERT_TRUE(m_pPlayer->RenderFrame());
        EXPECT_EQ(m_pPlayer->GetPendingLatencyMark(), 10) << "frame " << nID;
        Step();
    }
    // The frame the host rendered after the coloured input ends it.
    m_pPlayer->m_mapMarks[3] = 10;
    m_pPlayer->OnVideoFrame(new CTestVideoFrame(3, GetStreamTimestamp(), 320, 240));
    ASSERT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_EQ(m_pPlayer->GetPendingLatencyMark(), 0);
    // A later mark ends a later test as well (a frame may carry the newest input's mark).
    m_pPlayer->SendLatencyTestColor(rgWhite);
    ASSERT_EQ(m_pPlayer->GetPendingLatencyMark(), 11);
    Step();
    m_pPlayer->m_mapMarks[4] = 12;
    m_pPlayer->OnVideoFrame(new CTestVideoFrame(4, GetStreamTimestamp(), 320, 240));
    ASSERT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_EQ(m_pPlayer->GetPendingLatencyMark(), 0);
}

TEST_F(PlayerPresentationRegressions, ADirectlyPresentingAcceleratorGetsTheOverlayPassOnlyWhileNeeded)
{
    CDirectAccel accel;
    uint16 nID = 1;
    auto Pass = [&] {
        m_pPlayer->OnVideoFrame(new CAccelFrame(&accel, nID++, GetStreamTimestamp()));
        EXPECT_TRUE(m_pPlayer->RenderFrame());
        Step();
    };
    ASSERT_FALSE(m_pPlayer->BNeedsOverlayPass());
    uint32 nBefore = m_pPlayer->GetOverlayPassCount();
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_EQ(accel.m_nRendered, 5) << "every frame reaches the accelerator";
    EXPECT_EQ(m_pPlayer->GetOverlayPassCount(), nBefore) << "nothing over the video: no SDL clear or present";

    // The performance overlay needs the pass while it shows, and one pass more once it is gone.
    m_pPlayer->TogglePerformanceOverlay(false);
    ASSERT_TRUE(m_pPlayer->BNeedsOverlayPass());
    Pass();
    Pass();
    EXPECT_EQ(m_pPlayer->GetOverlayPassCount(), nBefore + 2);
    m_pPlayer->TogglePerformanceOverlay(false);
    ASSERT_FALSE(m_pPlayer->BNeedsOverlayPass()) << "the overlay is off again";
    Pass();
    EXPECT_EQ(m_pPlayer->GetOverlayPassCount(), nBefore + 3) << "the pass that takes the overlay away";
    Pass();
    Pass();
    EXPECT_EQ(m_pPlayer->GetOverlayPassCount(), nBefore + 3);
    EXPECT_EQ(accel.m_nRendered, 10);

    // Software frames always get the pass.
    m_pPlayer->OnVideoFrame(new CTestVideoFrame(nID++, GetStreamTimestamp(), 320, 240));
    EXPECT_TRUE(m_pPlayer->RenderFrame());
    EXPECT_EQ(m_pPlayer->GetOverlayPassCount(), nBefore + 4);
}

// Stream settings from the host: full screen follows a `windowed` that is there; settings without
// it (as the player's own toggles write them back) leave the window as it is; the same settings
// twice change nothing the second time; the performance overlay follows the host's setting.
TEST_F(PlayerPresentationRegressions, HostSettingsSwitchFullScreenOnlyWhenWindowedIsThere)
{
    ASSERT_FALSE(m_pPlayer->BFullscreenNow());
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    config.clear_windowed();
    config.set_enable_performance_overlay(true);
    m_pClient->SetStreamingClientConfig(config, true);
    EXPECT_FALSE(m_pPlayer->BFullscreenNow()) << "no windowed setting: the window stays";
    EXPECT_TRUE(m_pPlayer->BPerformanceOverlayShown());
    config.set_windowed(false);
    for (int i = 0; i < 2; ++i) {
        m_pClient->SetStreamingClientConfig(config, true);
        EXPECT_TRUE(m_pPlayer->BFullscreenNow()) << i;
        EXPECT_TRUE(m_pPlayer->BPerformanceOverlayShown()) << i;
    }
    config.set_windowed(true);
    config.set_enable_performance_overlay(false);
    m_pClient->SetStreamingClientConfig(config, true);
    EXPECT_FALSE(m_pPlayer->BFullscreenNow());
    EXPECT_FALSE(m_pPlayer->BPerformanceOverlayShown());
}
