// The libavcodec decoder and its codec probe, with the library's entry points and the
// accelerators replaced by fakes where a test needs them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kbase/testclock.h"
#include "streaming/client/decode/accel/avcodecaccel.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/decode/avcodecvideofunctions.h"
#include "streaming/client/decode/videodecoderstandalone.h"
#include "tests/streaming/client/decode/fakedecodersession.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"
#include "tests/streaming/client/decode/videopacketiser.h"

namespace
{
std::vector<std::string> g_vecAccelEvents;

// A fake accelerator: its BInit leaves a device reference in the context (as a real one that
// fails half way would) and then succeeds or fails as told.
template <int N> class CFakeAccel : public CAVCodecAccel
{
public:
    using CAVCodecAccel::CAVCodecAccel;
    ~CFakeAccel() override { g_vecAccelEvents.push_back(std::string("delete ") + Name()); }
    static const char *Name() { return N == 0 ? "Paneo" : N == 1 ? "DRM" : "X11"; }
    bool BInit() override
    {
        g_vecAccelEvents.push_back(std::string("BInit ") + Name() +
                                   (m_pCodecContext && m_pCodecContext->hw_device_ctx ? " (stale device)" : ""));
        if (m_pCodecContext) {
            av_buffer_unref(&m_pCodecContext->hw_device_ctx);
            m_pCodecContext->hw_device_ctx = av_buffer_alloc(16);
        }
        return s_bSucceed[N];
    }
    void Shutdown() override {}
    void GetDescription(CUtlString &s) override { s.Set((std::string("fake ") + Name()).c_str()); }
    static CAVCodecAccel *Create(IStreamDecoderSettings *s, IStreamDecoderRestarts *r, AVCodecContext *ctx, AVPixelFormat e)
    {
        return new CFakeAccel<N>(s, r, ctx, e);
    }
    static inline bool s_bSucceed[3] = {false, false, false};
};
const VideoAccelFactory_t k_rgFakeAccels[] = {
    {"Paneo", &CFakeAccel<0>::Create}, {"DRM", &CFakeAccel<1>::Create}, {"X11", &CFakeAccel<2>::Create}};

class CTestAVCodecDecoder : public CStreamDecoderH264AVCodec
{
public:
    using CStreamDecoderH264AVCodec::CStreamDecoderH264AVCodec;
    std::vector<std::pair<uint16, EStreamFrameResult>> m_vecMarked;
    std::atomic<int> m_nKeyframeRequests{0};

protected:
    void MarkFrameComplete(uint16 nFrameID, EStreamFrameResult eResult) override
    {
        m_vecMarked.emplace_back(nFrameID, eResult);
    }
    void SendKeyframeRequest() override { ++m_nKeyframeRequests; }
    void SendVideoOverflow(uint16, uint16) override {}
    void SetFrameEvent(uint16, EStreamFrameEvent) override {}
};

class AVCodecDecoder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_AVCodecFunctions.BLoad();
        m_Saved = g_AVCodecFunctions;
        g_vecAccelEvents.clear();
        SetVideoAccelFactories(k_rgFakeAccels, 3);
        for (bool &b : CFakeAccel<0>::s_bSucceed)
            b = false;
        for (bool &b : CFakeAccel<1>::s_bSucceed)
            b = false;
        for (bool &b : CFakeAccel<2>::s_bSucceed)
            b = false;
    }
    void TearDown() override
    {
        g_AVCodecFunctions = m_Saved;
        SetVideoAccelFactories(nullptr, 0);
        SetDecoderThreadCountForTesting(0);
        SetVAAPIDeviceAvailableForTesting(-1);
    }
    void SetHardware(bool b) { m_Session.m_bHardware = b; }

    CAVCodecFunctions m_Saved;
    CLogCapture m_Log;
    CFakeDecoderSession m_Session;
};

const AVPixelFormat k_rgOffer[] = {AV_PIX_FMT_VAAPI, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};

TEST_F(AVCodecDecoder, HardwareOffDecodesInSoftwareWithoutTryingAccelerators)
{
    SetHardware(false);
    SetDecoderThreadCountForTesting(1);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.SetVideoSize(640, 360);
    dec.Start("");
    ASSERT_NE(dec.GetCodecContext(), nullptr);
    EXPECT_EQ(dec.ChoosePixelFormat(k_rgOffer), AV_PIX_FMT_YUV420P);
    EXPECT_TRUE(g_vecAccelEvents.empty());
    EXPECT_EQ(m_Session.GetDecoderInfo(), "libavcodec software decoding with 1 thread");
    dec.Stop();
}

TEST_F(AVCodecDecoder, HardwareOnTriesEachAcceleratorOnceThenSoftware)
{
    SetHardware(true);
    SetDecoderThreadCountForTesting(4);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.Start("");
    EXPECT_EQ(dec.ChoosePixelFormat(k_rgOffer), AV_PIX_FMT_YUV420P);
    // Each failed accelerator's device reference is gone before the next one tries.
    std::vector<std::string> vecExpected = {"BInit Paneo", "delete Paneo", "BInit DRM", "delete DRM", "BInit X11",
                                            "delete X11"};
    EXPECT_EQ(g_vecAccelEvents, vecExpected);
    EXPECT_EQ(dec.GetCodecContext()->hw_device_ctx, nullptr);
    EXPECT_EQ(m_Session.GetDecoderInfo(), "libavcodec software decoding with 4 threads");
    dec.Stop();
}

TEST_F(AVCodecDecoder, ANewFormatRequestFlushesThePlayerThenDeletesTheAccelerator)
{
    SetHardware(true);
    CFakeAccel<1>::s_bSucceed[1] = true;
    CVideoRecordingPlayer player(nullptr);
    CTestAVCodecDecoder dec(&m_Session, &player, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.Start("");
    EXPECT_EQ(dec.ChoosePixelFormat(k_rgOffer), AV_PIX_FMT_VAAPI);
    EXPECT_EQ(m_Session.GetDecoderInfo(), "fake DRM");
    // A frame of the accelerator waits in the player's queue.
    int nReleased = 0;
    struct CAccelFrame : CDummyFrame
    {
        CAccelFrame(IVideoAccel *p, int *pn) : CDummyFrame(nullptr), m_pn(pn) { (void)p; }
        void Release() override
        {
            ++*m_pn;
            g_vecAccelEvents.push_back("frame released");
            delete this;
        }
        int *m_pn;
    };
    player.IStreamPlayer::OnVideoFrame(new CAccelFrame(dec.GetAccel(), &nReleased));
    g_vecAccelEvents.clear();
    dec.ChoosePixelFormat(k_rgOffer);
    ASSERT_GE(g_vecAccelEvents.size(), 2u);
    EXPECT_EQ(g_vecAccelEvents[0], "frame released");
    EXPECT_EQ(g_vecAccelEvents[1], "delete DRM");
    dec.Stop();
}

TEST_F(AVCodecDecoder, HEVCWithoutAWorkingAcceleratorHasNoPixelFormat)
{
    SetHardware(true);
    SetVAAPIDeviceAvailableForTesting(1);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecHEVC);
    dec.SetThreaded(false);
    dec.Start("");
    ASSERT_NE(dec.GetCodecContext(), nullptr);
    EXPECT_EQ(dec.ChoosePixelFormat(k_rgOffer), AV_PIX_FMT_NONE);
    EXPECT_TRUE(m_Log.BContains("No suitable pixel format found"));
    dec.Stop();
}

TEST_F(AVCodecDecoder, TheProbeRefusesWhatItCannotDecode)
{
    for (EStreamVideoCodec e : {k_EStreamVideoCodecVP8, k_EStreamVideoCodecVP9, k_EStreamVideoCodecPyrowave,
                                k_EStreamVideoCodecRaw, (EStreamVideoCodec)6, (EStreamVideoCodec)7}) {
        EXPECT_FALSE(BAVCodecProbeVideoCodec(e)) << e;
        EXPECT_EQ(CreateVideoStreamDecoder(&m_Session, nullptr, e), nullptr);
        EXPECT_FALSE(BStandaloneDecoderSupportsVideoCodec(e));
    }
    EXPECT_TRUE(BAVCodecProbeVideoCodec(k_EStreamVideoCodecH264));
    // HEVC and AV1 have hardware configurations in the library, but no VA-API device opens.
    SetVAAPIDeviceAvailableForTesting(0);
    EXPECT_FALSE(BAVCodecProbeVideoCodec(k_EStreamVideoCodecHEVC));
    SetVAAPIDeviceAvailableForTesting(1);
    EXPECT_TRUE(BAVCodecProbeVideoCodec(k_EStreamVideoCodecHEVC));
}

// A library whose only H.264 decoders are experimental, or have no hardware configuration.
const AVCodec *g_pFakeCodec = nullptr;
const AVCodec *FakeIterate(void **pp)
{
    if (*pp)
        return nullptr;
    *pp = (void *)1;
    return g_pFakeCodec;
}
const AVCodecHWConfig *NoHWConfig(const AVCodec *, int) { return nullptr; }
int IsDecoder(const AVCodec *) { return 1; }

TEST_F(AVCodecDecoder, ExperimentalDecodersAreNeverChosen)
{
    AVCodec fake = *avcodec_find_decoder(AV_CODEC_ID_H264);
    g_pFakeCodec = &fake;
    g_AVCodecFunctions.m_pfnAvCodecIterate = &FakeIterate;
    g_AVCodecFunctions.m_pfnAvcodecGetHwConfig = &NoHWConfig;
    g_AVCodecFunctions.m_pfnAvCodecIsDecoder = &IsDecoder;
    bool bHardware = true;
    EXPECT_EQ(FindAVCodecDecoder(AV_CODEC_ID_H264, false, &bHardware), &fake) << "no hardware configuration";
    EXPECT_FALSE(bHardware);
    fake.capabilities |= AV_CODEC_CAP_EXPERIMENTAL;
    EXPECT_EQ(FindAVCodecDecoder(AV_CODEC_ID_H264, true, nullptr), nullptr);
}

int FailOpen(AVCodecContext *, const AVCodec *, AVDictionary **) { return AVERROR(EINVAL); }
std::atomic<int> g_nSends{0};
int CountingSend(AVCodecContext *, const AVPacket *)
{
    ++g_nSends;
    return AVERROR(EIO);
}

TEST_F(AVCodecDecoder, AFailedInitLeavesNoContextAndDecodesNothing)
{
    g_AVCodecFunctions.m_pfnAvcodecOpen2 = &FailOpen;
    g_AVCodecFunctions.m_pfnAvcodecSendPacket = &CountingSend;
    g_nSends = 0;
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.Start("");
    EXPECT_TRUE(m_Log.BContains("Couldn't open ffmpeg codec:"));
    EXPECT_EQ(dec.GetCodecContext(), nullptr);
    CStreamDataBuffersVideoFrame buffers;
    dec.DecodeFrame(3, 0, &buffers);
    EXPECT_EQ(dec.m_vecMarked, (std::vector<std::pair<uint16, EStreamFrameResult>>{{3, k_EStreamFrameResultDroppedDecodeCorrupt}}));
    EXPECT_EQ(g_nSends.load(), 0);
    EXPECT_EQ(dec.m_nRestartRequested.load(), 0) << "no restart storm";
    dec.Stop();
}

// One encoded clip's frames as Annex-B pictures (split at access unit delimiters is not needed:
// the parser of libavcodec splits the stream for us).
std::vector<std::vector<uint8>> ClipFrames(const std::string &sPath)
{
    std::vector<std::vector<uint8>> vec;
    FILE *f = fopen(sPath.c_str(), "rb");
    if (!f)
        return vec;
    std::vector<uint8> data;
    uint8 rg[65536];
    size_t n;
    while ((n = fread(rg, 1, sizeof(rg), f)) > 0)
        data.insert(data.end(), rg, rg + n);
    fclose(f);
    const AVCodec *pCodec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *pCtx = avcodec_alloc_context3(pCodec);
    AVCodecParserContext *pParser = av_parser_init(AV_CODEC_ID_H264);
    size_t i = 0;
    while (i <= data.size()) {
        uint8 *pOut = nullptr;
        int nOut = 0;
        int nUsed = av_parser_parse2(pParser, pCtx, &pOut, &nOut, data.data() + i, (int)(data.size() - i),
                                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (nOut > 0)
            vec.emplace_back(pOut, pOut + nOut);
        if (i == data.size())
            break;
        i += (size_t)nUsed;
    }
    av_parser_close(pParser);
    avcodec_free_context(&pCtx);
    return vec;
}

TEST_F(AVCodecDecoder, EIOFromTheLibraryTurnsHardwareDecodingOffAndRestarts)
{
    std::string sClip = MakeClip("eio", 320, 240, 2, 2);
    ASSERT_FALSE(sClip.empty());
    std::vector<std::vector<uint8>> vecFrames = ClipFrames(sClip);
    unlink(sClip.c_str());
    ASSERT_FALSE(vecFrames.empty());
    g_AVCodecFunctions.m_pfnAvcodecSendPacket = &CountingSend;
    SetHardware(true);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.Start("");
    dec.AddPacket(MakeVideoFrame({0, 0, k_nVideoFlagSyncPoint | k_nVideoFlagFrameEnd, 0, 0, vecFrames[0]}));
    dec.RunDecodeStep();
    EXPECT_TRUE(m_Log.BContains("Underlying device I/O error -- disabling hardware acceleration"));
    EXPECT_EQ(dec.m_nRestartRequested.load(), 1);
    dec.Restart();
    EXPECT_FALSE(m_Session.m_bHardware.load());
    dec.Stop();
}

TEST_F(AVCodecDecoder, CorruptFramesAreDroppedAndAKeyframeRequested)
{
    SetHardware(false);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.SetThreaded(false);
    dec.SetVideoSize(320, 240);
    dec.Start("");
    std::vector<uint8> vecJunk = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21, 0xa0, 0x00};
    dec.AddPacket(MakeVideoFrame({0, 9, k_nVideoFlagSyncPoint | k_nVideoFlagFrameEnd, 0, 0, vecJunk}));
    dec.RunDecodeStep();
    bool bCorrupt = false;
    for (auto &[id, e] : dec.m_vecMarked)
        bCorrupt |= id == 9 && e == k_EStreamFrameResultDroppedDecodeCorrupt;
    EXPECT_TRUE(bCorrupt);
    EXPECT_GE(dec.m_nKeyframeRequests.load(), 1);
    dec.Stop();
}

TEST_F(AVCodecDecoder, StopDuringAPendingFormatRequestReturnsPromptly)
{
    std::string sClip = MakeClip("pending", 320, 240, 2, 2);
    ASSERT_FALSE(sClip.empty());
    std::vector<std::vector<uint8>> vecFrames = ClipFrames(sClip);
    unlink(sClip.c_str());
    ASSERT_FALSE(vecFrames.empty());
    SetHardware(false);
    CTestAVCodecDecoder dec(&m_Session, nullptr, k_EStreamVideoCodecH264);
    dec.Start("");
    dec.AddPacket(MakeVideoFrame({0, 0, k_nVideoFlagSyncPoint | k_nVideoFlagFrameEnd, 0, 0, vecFrames[0]}));
    // Nobody answers on the main thread: the decode thread waits.
    for (int i = 0; i < 5000 && !dec.BFormatRequestPending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(dec.BFormatRequestPending());
    auto t0 = std::chrono::steady_clock::now();
    dec.Stop();
    double flSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A bound generous enough for a loaded machine; the wait itself polls every millisecond.
    EXPECT_LT(flSeconds, 2.0);
}

TEST(StandaloneDecoder, WithoutAnAcceleratorItAsksForARestart)
{
    CLogCapture log;
    CStreamDecoderH264Standalone dec(nullptr, nullptr, k_EStreamVideoCodecPyrowave);
    dec.SetThreaded(false);
    dec.Start("");
    EXPECT_TRUE(log.BContains("Couldn't create Pyrowave hardware decoder"));
    CStreamDataBuffersVideoFrame buffers;
    dec.DecodeFrame(1, 0, &buffers);
    EXPECT_EQ(dec.m_nRestartRequested.load(), 1);
    dec.Stop();
    EXPECT_STREQ(CStreamDecoderH264Standalone::GetCodecName((EStreamVideoCodec)6), "UNKNOWN");
}
} // namespace
