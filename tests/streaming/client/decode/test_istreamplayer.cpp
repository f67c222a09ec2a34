// The player base's frame queue and id accounting, the delivery-delay estimator, and the decoder
// base's thread, queue and restart.
#include <gtest/gtest.h>

#include "kbase/platformtime.h"
#include "kbase/testclock.h"

#include <thread>
#include "streaming/client/session/deliverydelayestimator.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"

namespace
{
class CTestFrame : public IVideoFrame
{
public:
    CTestFrame(uint16 nID, uint32 unTimestamp, int *pnReleased) : m_nID(nID), m_unTimestamp(unTimestamp), m_pnReleased(pnReleased) {}
    ~CTestFrame() override { ++*m_pnReleased; }
    uint16 GetFrameID() const override { return m_nID; }
    uint32 GetTimestamp() const override { return m_unTimestamp; }
    int32 GetDataSize() const override { return 100; }
    uint16 m_nID;
    uint32 m_unTimestamp;
    int *m_pnReleased;
};

// 16.16 stream time of a millisecond count, rounded up so that the age reads back at least that.
uint32 Ms(double fl) { return (uint32)(fl * 65.536 + 0.999); }

class PlayerBase : public ::testing::Test
{
protected:
    void SetUp() override { KbaseSetTestClockNanoseconds(1000ull * 1000000000ull); }
    void TearDown() override
    {
        m_Player.FlushVideoFrames();
        KbaseClearTestClock();
    }
    void Finish(uint16 nID)
    {
        CTestFrame *p = new CTestFrame(nID, 0, &m_nReleased);
        m_Player.FinishVideoFrame(p, k_EStreamFrameResultDisplayed, true);
    }
    std::vector<std::pair<uint16, EStreamFrameResult>> Reported() { return m_Player.m_vecReported; }

    int m_nReleased = 0;
    CVideoRecordingPlayer m_Player{nullptr};
};

TEST_F(PlayerBase, SkippedIdsAreReportedLostOnceInOrder)
{
    Finish(10);
    Finish(11);
    Finish(14);
    std::vector<std::pair<uint16, EStreamFrameResult>> vecExpected = {
        {10, k_EStreamFrameResultDisplayed},         {11, k_EStreamFrameResultDisplayed},
        {12, k_EStreamFrameResultDroppedNetworkLost}, {13, k_EStreamFrameResultDroppedNetworkLost},
        {14, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(Reported(), vecExpected);
    EXPECT_EQ(m_nReleased, 3);
}

TEST_F(PlayerBase, IdsWrapAfter65535)
{
    Finish(65535);
    Finish(1);
    std::vector<std::pair<uint16, EStreamFrameResult>> vecExpected = {
        {65535, k_EStreamFrameResultDisplayed}, {0, k_EStreamFrameResultDroppedNetworkLost}, {1, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(Reported(), vecExpected);
}

TEST_F(PlayerBase, OfTwoDueFramesTheOlderIsDroppedLate)
{
    uint32 unNow = GetStreamTimestamp();
    m_Player.IStreamPlayer::OnVideoFrame(new CTestFrame(1, unNow, &m_nReleased));
    m_Player.IStreamPlayer::OnVideoFrame(new CTestFrame(2, unNow, &m_nReleased));
    ASSERT_TRUE(m_Player.BTakeNewestVideoFrame());
    EXPECT_EQ(m_Player.GetCurrentVideoFrame()->GetFrameID(), 2);
    EXPECT_EQ(m_nReleased, 1);
    m_Player.FinishCurrentVideoFrame(k_EStreamFrameResultDisplayed);
    std::vector<std::pair<uint16, EStreamFrameResult>> vecExpected = {{1, k_EStreamFrameResultDroppedLate},
                                                                      {2, k_EStreamFrameResultDisplayed}};
    EXPECT_EQ(Reported(), vecExpected);
    // The finished frame is kept as the previous one until the next finishes.
    EXPECT_EQ(m_nReleased, 1);
    m_Player.FinishCurrentVideoFrame(k_EStreamFrameResultDisplayed);
    EXPECT_EQ(Reported().size(), 2u) << "no current frame: nothing changes";
}

TEST_F(PlayerBase, AFrameNotYetDueStaysAvailable)
{
    CDeliveryDelayEstimator &est = m_Player.GetVideoDeliveryDelay();
    uint32 unNow = GetStreamTimestamp();
    for (int i = 0; i < 60; ++i)
        est.AddSample(unNow - Ms(30), unNow, false);
    ASSERT_EQ(est.GetDelay(), 30);
    m_Player.IStreamPlayer::OnVideoFrame(new CTestFrame(7, unNow, &m_nReleased));
    EXPECT_FALSE(m_Player.BTakeNewestVideoFrame());
    KbaseAdvanceTestClockNanoseconds(31ull * 1000000ull);
    ASSERT_TRUE(m_Player.BTakeNewestVideoFrame());
    EXPECT_EQ(m_Player.GetCurrentVideoFrame()->GetFrameID(), 7);
    m_Player.FinishCurrentVideoFrame(k_EStreamFrameResultDisplayed);
}

class CPictureFrame : public CTestFrame
{
public:
    CPictureFrame(uint16 nID, uint32 unTimestamp, int *pnReleased, std::vector<int> *pvecPictures)
        : CTestFrame(nID, unTimestamp, pnReleased), m_pvecPictures(pvecPictures)
    {
    }
    void ReleasePicture() override { m_pvecPictures->push_back(m_nID); }
    std::vector<int> *m_pvecPictures;
};

// Frames queued while the render pass does not run: a frame with a newer due frame behind it
// lets go of its picture at once; frames not yet due keep theirs; every id is still finished
// once, in order, with the result the render pass would have given it.
TEST_F(PlayerBase, SupersededQueuedFramesLetGoOfTheirPicturesEarly)
{
    struct Step_t
    {
        char m_chOp;  // 'p' push frame n stamped now, 't' a render pass, 'a' advance n ms
        int m_n;
    };
    struct Row_t
    {
        const char *m_pszName;
        int m_nDelayMs;
        std::vector<Step_t> m_vecSteps;
        std::vector<int> m_vecPicturesReleasedEarly;
        std::vector<std::pair<uint16, EStreamFrameResult>> m_vecReported;
    };
    const EStreamFrameResult L = k_EStreamFrameResultDroppedLate, D = k_EStreamFrameResultDisplayed;
    const Row_t rgRows[] = {
        {"a stalled render pass, every frame due", 0,
         {{'p', 1}, {'p', 2}, {'p', 3}, {'p', 4}, {'p', 5}, {'p', 6}, {'t', 0}},
         {1, 2, 3, 4, 5},
         {{1, L}, {2, L}, {3, L}, {4, L}, {5, L}, {6, D}}},
        {"frames not yet due keep their pictures; the one taken before a superseded one drops too", 30,
         {{'p', 1}, {'t', 0}, {'p', 2}, {'p', 3}, {'a', 31}, {'p', 4}, {'t', 0}, {'a', 31}, {'t', 0}},
         {2},
         {{1, L}, {2, L}, {3, D}, {4, D}}},
        {"a render pass in time: nothing is superseded", 0,
         {{'p', 1}, {'t', 0}, {'p', 2}, {'t', 0}, {'p', 3}, {'t', 0}},
         {},
         {{1, D}, {2, D}, {3, D}}},
    };
    for (const Row_t &row : rgRows) {
        SCOPED_TRACE(row.m_pszName);
        CVideoRecordingPlayer player(nullptr);
        CDeliveryDelayEstimator &est = player.GetVideoDeliveryDelay();
        uint32 unNow = GetStreamTimestamp();
        if (row.m_nDelayMs > 0) {
            for (int i = 0; i < 60; ++i)
                est.AddSample(unNow - Ms(row.m_nDelayMs), unNow, false);
            ASSERT_EQ(est.GetDelay(), row.m_nDelayMs);
        }
        int nReleased = 0, nPushed = 0;
        std::vector<int> vecPictures;
        for (const Step_t &step : row.m_vecSteps) {
            if (step.m_chOp == 'p') {
                player.IStreamPlayer::OnVideoFrame(
                    new CPictureFrame((uint16)step.m_n, GetStreamTimestamp(), &nReleased, &vecPictures));
                ++nPushed;
            } else if (step.m_chOp == 't') {
                if (player.BTakeNewestVideoFrame()) {
                    EXPECT_FALSE(player.GetCurrentVideoFrame()->m_bSuperseded) << "a superseded frame is never drawn";
                    player.FinishCurrentVideoFrame(D);
                }
            } else {
                KbaseAdvanceTestClockNanoseconds((uint64)step.m_n * 1000000ull);
            }
        }
        EXPECT_EQ(vecPictures, row.m_vecPicturesReleasedEarly);
        EXPECT_EQ(player.m_vecReported, row.m_vecReported);
        player.FlushVideoFrames();
        EXPECT_EQ(nReleased, nPushed);
    }
}

TEST(DeliveryDelayEstimator, LearnsTheDelayOneWindowAtATime)
{
    CDeliveryDelayEstimator est("Video", 60);
    uint32 unNow = 0x12345678;
    for (int i = 0; i < 59; ++i)
        est.AddSample(unNow - Ms(20), unNow, false);
    EXPECT_EQ(est.GetDelay(), 0);
    EXPECT_TRUE(est.BIsFrameDueAt(unNow, unNow)) << "no estimate: every frame is due";
    est.AddSample(unNow - Ms(20), unNow, false);
    EXPECT_EQ(est.GetDelay(), 20);

    // 59 good samples, then one of 151 ms: the window starts again.
    for (int i = 0; i < 59; ++i)
        est.AddSample(unNow - Ms(40), unNow, false);
    est.AddSample(unNow - Ms(151), unNow, false);
    for (int i = 0; i < 58; ++i)
        est.AddSample(unNow - Ms(40), unNow, false);
    EXPECT_EQ(est.GetDelay(), 20) << "151 ms restarted the window";
    // A sample from the future counts for nothing.
    est.AddSample(unNow + Ms(5), unNow, false);
    EXPECT_EQ(est.GetDelay(), 20);
    est.AddSample(unNow - Ms(40), unNow, false);
    // The window now holds 151 ms and 59 x 40 ms: the new estimate moves half way.
    EXPECT_GT(est.GetDelay(), 20);
}

TEST(DeliveryDelayEstimator, MovesHalfWayAndDecidesDueFrames)
{
    CDeliveryDelayEstimator est("Video", 60);
    uint32 unNow = 0x00020000;
    for (int i = 0; i < 60; ++i)
        est.AddSample(unNow - Ms(30), unNow, false);
    ASSERT_EQ(est.GetDelay(), 30);
    for (int i = 0; i < 60; ++i)
        est.AddSample(unNow - Ms(41), unNow, false);
    EXPECT_EQ(est.GetDelay(), 35);

    CDeliveryDelayEstimator est30("Video", 60);
    for (int i = 0; i < 60; ++i)
        est30.AddSample(unNow - Ms(30), unNow, false);
    ASSERT_EQ(est30.GetDelay(), 30);
    EXPECT_FALSE(est30.BIsFrameDueAt(unNow - (uint32)(29.9 * 65.536), unNow));
    EXPECT_TRUE(est30.BIsFrameDueAt(unNow - Ms(30), unNow));
    EXPECT_FLOAT_EQ(CDeliveryDelayEstimator::AgeMilliseconds(0, 0x10000), 1000.0f);
    EXPECT_FLOAT_EQ(CDeliveryDelayEstimator::AgeMilliseconds(0x10000, 0), -1000.0f);
}

// ---- decoder base ---------------------------------------------------------------------------------

class CSlowDecoder : public IStreamDecoder
{
public:
    using IStreamDecoder::IStreamDecoder;
    const char *GetName() const override { return "CSlowDecoder"; }
    void Init(const std::string &s) override { m_vecInits.push_back(s); }
    void DecodePacket(const CStreamFrame &) override
    {
        ++m_nDecoded;
        m_Gate.Wait(CThreadSyncObject::k_nWaitForever);
    }
    std::vector<std::string> m_vecInits;
    std::atomic<int> m_nDecoded{0};
    CThreadEvent m_Gate{true};
};

CStreamFrame MakeDataFrame(uint16 nSeq)
{
    CStreamFrame f(4, k_EStreamDataPacket);
    f.SetDataHeader(nSeq, 0);
    f.AppendPayload(16);
    return f;
}

TEST(StreamDecoderBase, StopEndsTheThreadAndReleasesEveryQueuedCopy)
{
    CSlowDecoder dec(nullptr, nullptr);
    dec.Start("codec data");
    CStreamFrame f = MakeDataFrame(1);
    CStreamPacket *pPacket = f.GetPacket();
    for (int i = 0; i < 5; ++i)
        dec.AddPacket(f);
    // The first packet holds the decode thread; the others wait in the queue.
    for (int i = 0; i < 2000 && dec.m_nDecoded.load() == 0; ++i)
        ThreadSleep(1);
    EXPECT_EQ(pPacket->GetRefCount(), 6u);
    std::thread t([&] {
        ThreadSleep(20);
        dec.m_Gate.Set();
    });
    dec.Stop();
    t.join();
    EXPECT_EQ(pPacket->GetRefCount(), 1u) << "queued copies were released";
    dec.AddPacket(f);
    EXPECT_EQ(pPacket->GetRefCount(), 1u) << "a stopped decoder takes no packets";

    dec.m_Gate.Reset();
    dec.Restart();
    dec.m_Gate.Set();
    dec.Stop();
    EXPECT_EQ(dec.m_vecInits, (std::vector<std::string>{"codec data", "codec data"}));
}
} // namespace
