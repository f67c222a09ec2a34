// The real session client and libavcodec decoder against the demo host as its own process: the
// decoded pictures equal ffmpeg's own decode of the clip the host streams, from the first
// keyframe, with each switch of the host's video shaping, and every frame id is reported once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "common/proto/streamfiles.h"
#include "kbase/files.h"
#include "streaming/client/decode/avcodecvideodecoder.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"
#include "tests/tools/demohost/demohostprocess.h"

extern char **environ;

namespace
{
// The real decoder, with the stream time of every keyframe request it makes written down.
std::mutex g_RequestMutex;
std::vector<uint32> g_vecRequestTimes;
class CTimedRequestDecoder : public CStreamDecoderH264AVCodec
{
public:
    using CStreamDecoderH264AVCodec::CStreamDecoderH264AVCodec;

protected:
    void SendKeyframeRequest() override
    {
        {
            std::lock_guard<std::mutex> l(g_RequestMutex);
            g_vecRequestTimes.push_back(GetStreamTimestamp());
        }
        CStreamDecoderH264AVCodec::SendKeyframeRequest();
    }
};
IStreamDecoder *TimedFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int nCodec, int, int)
{
    return bVideo && nCodec == k_EStreamVideoCodecH264
               ? new CTimedRequestDecoder(pSession, pPlayer, (EStreamVideoCodec)nCodec)
               : nullptr;
}

struct ClipCase_t
{
    const char *m_pszName;
    std::vector<std::string> m_vecSwitches;
    const char *m_pszClip;  // "360p", "sliced720p", "sizes"
};

class VideoDecodeDemoHost : public ::testing::TestWithParam<ClipCase_t>
{
protected:
    static void SetUpTestSuite()
    {
        // The clips: 360p with a keyframe every 15 frames; 720p in 4 slices; and one that changes
        // size (a 320x240 run followed by a 640x360 run in one stream).
        s_mapClips["360p"] = MakeClip("360p", 640, 360, 60, 15);
        s_mapClips["sliced720p"] = MakeClip("sliced720p", 1280, 720, 30, 15, "-x264-params slices=4");
        std::string sA = MakeClip("sizesA", 320, 240, 20, 10), sB = MakeClip("sizesB", 640, 360, 20, 10);
        std::string sSizes = std::string(testing::TempDir()) + "/kl_videoclip_" + std::to_string(getpid()) + "_sizes.h264";
        if (!sA.empty() && !sB.empty() && RunCommand("cat " + sA + " " + sB + " > " + sSizes)) {
            s_mapClips["sizes"] = sSizes;
            std::vector<std::string> a = ReferenceFrameMD5s(sA), b = ReferenceFrameMD5s(sB);
            a.insert(a.end(), b.begin(), b.end());
            s_mapReference["sizes"] = a;
        }
        for (const char *psz : {"360p", "sliced720p"})
            if (!s_mapClips[psz].empty())
                s_mapReference[psz] = ReferenceFrameMD5s(s_mapClips[psz]);
    }
    static void TearDownTestSuite()
    {
        for (auto &[k, v] : s_mapClips)
            unlink(v.c_str());
    }

    void SetUp() override
    {
        static int s_nInstance = 0;
        m_sPrefs = std::string(testing::TempDir()) + "/videodecode_prefs_" + std::to_string(getpid()) + "_" +
                   std::to_string(++s_nInstance) + "/";
        ASSERT_EQ(mkdir(m_sPrefs.c_str(), 0700), 0);
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        RegisterVideoDecoding();
        SetStreamDecoderFactory(&VideoStreamDecoderFactory);
        g_nStreamMTU.store(1024);
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const std::string &s : m_Log.Lines())
                fprintf(stderr, "client log: %s\n", s.c_str());
        if (m_pClient)
            m_pClient->Shutdown();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        m_pPlayer.reset();
        m_pClient.reset();
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(nullptr);
        SetVideoCodecProbe(nullptr);
        unlink((m_sPrefs + k_szStreamingSettingsFile).c_str());
        unlink((m_sPrefs + k_szStreamingStatsFile).c_str());
        rmdir(m_sPrefs.c_str());
        SetPrefPathOverrideForTesting(nullptr);
    }

    void Connect(const CDemoHostProcess &host)
    {
        m_pClient = std::make_unique<CStreamClient>();
        m_pClient->SetSettingsPath((m_sPrefs + k_szStreamingSettingsFile).c_str());
        m_pClient->SetStatsPath((m_sPrefs + k_szStreamingStatsFile).c_str());
        m_pClient->SetSessionKey((const uint8 *)k_sDemoSessionKey.data(), (uint32)k_sDemoSessionKey.size());
        m_pPlayer = std::make_unique<CVideoRecordingPlayer>(m_pClient.get());
        m_pClient->SetUseThreads(true);
        CIPAddress adr;
        adr.BSetFromString("127.0.0.1");
        ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, host.GetPort()), "", "", false));
    }
    // The stream entry's loop: client frame, then the player's render pass.
    template <typename Pred> bool Pump(Pred pred, double flSeconds)
    {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(flSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            m_pClient->RunFrame();
            m_pPlayer->Present();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static inline std::map<std::string, std::string> s_mapClips;
    static inline std::map<std::string, std::vector<std::string>> s_mapReference;
    CLogCapture m_Log;
    std::string m_sPrefs;
    std::unique_ptr<CStreamClient> m_pClient;
    std::unique_ptr<CVideoRecordingPlayer> m_pPlayer;
};

TEST_P(VideoDecodeDemoHost, DecodedPicturesEqualTheReferenceFromTheFirstKeyframe)
{
    const ClipCase_t &c = GetParam();
    const std::string &sClip = s_mapClips[c.m_pszClip];
    const std::vector<std::string> &vecRef = s_mapReference[c.m_pszClip];
    ASSERT_FALSE(sClip.empty()) << "ffmpeg could not make the clip";
    ASSERT_GT(vecRef.size(), 10u);

    std::vector<std::string> vecSwitches = {"--video-file", sClip, "--framerate", "30"};
    vecSwitches.insert(vecSwitches.end(), c.m_vecSwitches.begin(), c.m_vecSwitches.end());
    CDemoHostProcess host(vecSwitches);
    ASSERT_NE(host.GetPort(), 0);
    Connect(host);
    // Once round the clip and a little more, so that the loop back to its start is decoded too.
    size_t nWanted = vecRef.size() + vecRef.size() / 4;
    ASSERT_TRUE(Pump([&] { return m_pPlayer->DecodedCount() >= nWanted; }, 40.0))
        << "decoded " << m_pPlayer->DecodedCount() << " of " << nWanted;

    std::vector<std::string> vecMD5 = m_pPlayer->MD5s();
    // The first picture is a keyframe of the clip, every later one the next picture of the clip;
    // a decoder that fell behind (a loaded machine) may skip ahead, but only to a keyframe, from
    // where it goes on in order again.
    size_t nGOP = std::string(c.m_pszClip) == "sizes" ? 10 : 15;
    auto KeyframeAt = [&](const std::string &sMD5, size_t *pi) {
        for (size_t k = 0; k < vecRef.size(); k += nGOP)
            if (vecRef[k] == sMD5) {
                *pi = k;
                return true;
            }
        return false;
    };
    size_t iRef = 0;
    ASSERT_TRUE(KeyframeAt(vecMD5[0], &iRef)) << "the first decoded picture is no keyframe of the clip";
    size_t nSkips = 0;
    for (size_t i = 1; i < vecMD5.size(); ++i) {
        size_t iNext = (iRef + 1) % vecRef.size();
        if (vecMD5[i] == vecRef[iNext]) {
            iRef = iNext;
            continue;
        }
        ++nSkips;
        ASSERT_TRUE(KeyframeAt(vecMD5[i], &iRef)) << "decoded picture " << i << " is neither the next picture nor a keyframe";
    }
    EXPECT_LE(nSkips * 4, vecMD5.size()) << "the decoder mostly keeps up";
    EXPECT_TRUE(m_Log.BContains("libavcodec software decoding with")) << "the decoder described itself";

    // Every id the player reported, it reported once.
    std::set<uint16> setIDs;
    for (const auto &[id, eResult] : m_pPlayer->m_vecReported)
        EXPECT_TRUE(setIDs.insert(id).second) << "frame " << id << " reported twice";
    EXPECT_GT(setIDs.size(), vecRef.size() / 2);
}

// 2% of the datagrams lost each way and no forward error correction: the decoder drops what it
// cannot decode, asks for keyframes (repeating at most every 0.1 s while it waits) and shows clean
// pictures again from the next sync point.
class VideoDecodeDemoHostLoss : public VideoDecodeDemoHost
{
};

TEST_P(VideoDecodeDemoHostLoss, RecoversCleanPicturesThroughLoss)
{
    const ClipCase_t &c = GetParam();
    // 2% with every switch (the link's own resends heal most of it), and 10% on the plain stream
    // so that the decoder surely sees gaps.
    const char *pszLoss = "0.02";
    if (std::string(c.m_pszName) == "AllSwitches")
        pszLoss = "0.02";
    else if (std::string(c.m_pszName) == "Plain360p")
        pszLoss = "0.10";
    SetStreamDecoderFactory(&TimedFactory);
    {
        std::lock_guard<std::mutex> l(g_RequestMutex);
        g_vecRequestTimes.clear();
    }
    const std::vector<std::string> &vecRef = s_mapReference[c.m_pszClip];
    ASSERT_GT(vecRef.size(), 10u);
    std::vector<std::string> vecSwitches = {"--video-file", s_mapClips[c.m_pszClip], "--framerate", "30",
                                            "--fec-percent", "0", "--audio-codecs", "raw"};
    vecSwitches.insert(vecSwitches.end(), c.m_vecSwitches.begin(), c.m_vecSwitches.end());
    CDemoHostProcess host(vecSwitches);
    ASSERT_NE(host.GetPort(), 0);

    int nRelayPort = 0;
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof(a);
        bind(fd, (sockaddr *)&a, sizeof(a));
        getsockname(fd, (sockaddr *)&a, &n);
        nRelayPort = ntohs(a.sin_port);
        close(fd);
    }
    std::string sListen = std::to_string(nRelayPort), sTarget = "127.0.0.1:" + std::to_string(host.GetPort());
    std::string sRelay = std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair";
    char *rgArgs[] = {sRelay.data(), (char *)"--listen", sListen.data(), (char *)"--target", sTarget.data(),
                      (char *)"--loss", (char *)pszLoss, (char *)"--seed", (char *)"7", nullptr};
    pid_t pidRelay = -1;
    ASSERT_EQ(posix_spawn(&pidRelay, rgArgs[0], nullptr, nullptr, rgArgs, environ), 0);
    usleep(200000);  // the relay binds its port before the client sends

    m_pClient = std::make_unique<CStreamClient>();
    m_pClient->SetSettingsPath((m_sPrefs + k_szStreamingSettingsFile).c_str());
    m_pClient->SetStatsPath((m_sPrefs + k_szStreamingStatsFile).c_str());
    m_pClient->SetSessionKey((const uint8 *)k_sDemoSessionKey.data(), (uint32)k_sDemoSessionKey.size());
    m_pPlayer = std::make_unique<CVideoRecordingPlayer>(m_pClient.get());
    m_pClient->SetUseThreads(true);
    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    ASSERT_TRUE(m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, (uint16)nRelayPort), "", "", false));
    size_t nWanted = vecRef.size() * 2;
    bool bDone = Pump([&] { return m_pPlayer->DecodedCount() >= nWanted; }, 60.0);
    kill(pidRelay, SIGTERM);
    int nStatus;
    waitpid(pidRelay, &nStatus, 0);
    ASSERT_TRUE(bDone) << "decoded " << m_pPlayer->DecodedCount() << " of " << nWanted;

    // Every picture shown is one of the clip's own: nothing decoded from a broken reference.
    std::set<std::string> setRef(vecRef.begin(), vecRef.end());
    for (const std::string &s : m_pPlayer->MD5s())
        ASSERT_TRUE(setRef.count(s)) << "a damaged picture was delivered";
    // Keyframe requests closer together than 0.1 s only come from a new gap found after a sync
    // point; the repeats while the decoder waits keep the pace.
    std::vector<uint32> vecRequests;
    {
        std::lock_guard<std::mutex> l(g_RequestMutex);
        vecRequests = g_vecRequestTimes;
    }
    size_t nGaps = m_Log.Matching("Got video sequence ").size() + m_Log.Matching("Couldn't decrypt video packet").size();
    // Other immediate requests: a backlog, a picture the library could not give.
    size_t nOther = m_Log.Matching("Video overflow (").size() + m_Log.Matching("avcodec_receive_frame() returned").size();
    size_t nClose = 0;
    for (size_t i = 1; i < vecRequests.size(); ++i)
        if ((int32)(vecRequests[i] - vecRequests[i - 1]) <= (int32)k_nVideoLostDataResendInterval)
            ++nClose;
    EXPECT_LE(nClose, nGaps + nOther) << vecRequests.size() << " requests";
    // The link's own resends heal much of the loss; what reached the decoder as a gap was asked
    // about.
    if (nGaps > 0) {
        EXPECT_GE(vecRequests.size(), nGaps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, VideoDecodeDemoHost,
    ::testing::Values(ClipCase_t{"Plain360p", {}, "360p"}, ClipCase_t{"Encrypted", {"--encrypt-video"}, "360p"},
                      ClipCase_t{"RawNAL", {"--raw-nal-video"}, "360p"},
                      ClipCase_t{"Parts", {"--video-parts", "4"}, "360p"},
                      ClipCase_t{"AllSwitches", {"--encrypt-video", "--raw-nal-video", "--video-parts", "3"}, "360p"},
                      ClipCase_t{"Sliced720p", {"--mtu", "1400"}, "sliced720p"},
                      ClipCase_t{"ChangingSize", {"--raw-nal-video"}, "sizes"}),
    [](const ::testing::TestParamInfo<ClipCase_t> &info) { return std::string(info.param.m_pszName); });
INSTANTIATE_TEST_SUITE_P(
    Loss, VideoDecodeDemoHostLoss,
    ::testing::Values(ClipCase_t{"Plain360p", {}, "360p"},
                      ClipCase_t{"AllSwitches", {"--encrypt-video", "--raw-nal-video", "--video-parts", "3"}, "360p"}),
    [](const ::testing::TestParamInfo<ClipCase_t> &info) { return std::string(info.param.m_pszName); });
} // namespace
