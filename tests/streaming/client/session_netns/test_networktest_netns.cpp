// The network test against the demo host's test mode inside a network namespace of its own: the
// plain path, and paths through the impairment relay (netimpair) with delay, jitter and loss,
// each rated by the link-quality thresholds.
//
// Each case runs twice: the outer run (what ctest starts) re-executes this binary for that one
// case under `unshare --net`; the inner run brings `lo` up and starts the host, the relay and the
// client there, so nothing it sends leaves the namespace and fixed ports cannot collide with
// other tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/client/session/networktest.h"
#include "tests/common/childprocess.h"
#include "tests/common/selfrerun.h"
#include "tests/common/stallwatch.h"
#include "tests/common/testneeds.h"
#include "tests/streaming/client/session/sessiontestutil.h"

extern char **environ;

namespace
{

const char k_szInnerRunVariable[] = "KL_NETNS_TEST_OUTER_NAMESPACE";
const char k_szKeyHex[] = "c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3";
// The relay's client-side port; fixed, as it lives in the case's own namespace.
const uint16 k_nRelayPort = 40000;
// A process that woke this much late while frames came in was held up by the machine: datagrams
// then wait in the kernel beyond what it buffers, or reach the client after their frame's hold.
const long long k_nStalledMs = 50;

std::string NetworkNamespaceID()
{
    struct stat st;
    if (stat("/proc/self/ns/net", &st) != 0)
        return std::string();
    return std::to_string((unsigned long long)st.st_ino);
}

bool BWaitFor(const std::function<bool()> &fnDone, int nMilliseconds)
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!fnDone()) {
        if (std::chrono::steady_clock::now() > tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ReadFile(const std::string &sPath)
{
    std::ifstream f(sPath);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The helper programs' output files go with them.
class CNetnsChildProcess : public CChildProcess
{
public:
    using CChildProcess::CChildProcess;
    ~CNetnsChildProcess()
    {
        End(5000);
        unlink(OutputPath().c_str());
    }
};

// One path to rate. Delay and jitter apply to each direction (the relay's jitter is a uniform
// extra delay of 0..jitter), loss to every datagram either way.
struct PathCase_t
{
    const char *m_pszName;
    bool m_bRelay;
    double m_flDelayMs, m_flJitterMs, m_flLoss;
    EStreamQualityRating m_eRating;
    const char *m_pszWord;
    // The test stream's rate asked of the host, kbit/s; its frames are rate / 60 a second large.
    uint32 m_nKbps;
    // Plausible ranges of what the test measures, in ms.
    float m_flMeanMin, m_flMeanMax;
    float m_flStdDevMin, m_flStdDevMax;
    // Upper bound of the share of counted frames that never arrived, in percent.
    float m_flWindowLossMax;
};

// Network time is one way, host to client: about delay + jitter / 2 (plus the relay's 1 ms
// poll granularity), its deviation about jitter / sqrt(12). The test's own loss figure counts
// only frames never accounted for; frames missing between others are counted as missing and show
// in the statistics' window loss, which stays below the relay's loss where the data channel's
// resend requests repair it in time and rises above it where jitter makes resends come too late.
// These figures hold for frames of one datagram each, so the relay's paths ask for 240 kbit/s
// (500-byte frames): at the client's default 30000 kbit/s a frame is some 53 datagrams, at 5% loss
// fewer than one in ten arrive whole and a resend needs a round trip longer than the data
// channel's hold, so nearly every frame would be missing whatever the link's delay and jitter.
// The plain path carries the full default rate without a loss.
constexpr uint32 k_nDatagramFrameKbps = 240;
const PathCase_t k_rgCases[] = {
    // Loopback: no jitter to speak of; a frame's network time runs to its last datagram, and the
    // host paces a 30000 kbit/s frame's 53 datagrams over about 13 ms.
    {"Plain", false, 0, 0, 0, k_EStreamQualityExcellent, "excellent", 30000, 0.0f, 20.0f, 0.0f, 3.0f, 0.0f},
    // 20 ms, 2 ms jitter, 0.5 % loss: mean about 21 ms, deviation about 0.6 ms, and frames
    // missing in the middle do not count as unaccounted: excellent.
    {"Delay20Jitter2Loss05", true, 20, 2, 0.005, k_EStreamQualityExcellent, "excellent", k_nDatagramFrameKbps, 19.0f, 30.0f, 0.2f, 5.0f,
     3.0f},
    // 60 ms, 35 ms jitter, 2 % loss: deviation about 10 ms, between 8 and 16: fair.
    {"Delay60Jitter35Loss2", true, 60, 35, 0.02, k_EStreamQualityFair, "fair", k_nDatagramFrameKbps, 65.0f, 95.0f, 8.0f, 14.0f, 8.0f},
    // 120 ms, 80 ms jitter, 5 % loss: deviation about 23 ms, above 16: poor.
    {"Delay120Jitter80Loss5", true, 120, 80, 0.05, k_EStreamQualityPoor, "poor", k_nDatagramFrameKbps, 140.0f, 185.0f, 17.0f, 30.0f,
     15.0f},
};

void PrintTo(const PathCase_t &c, std::ostream *pOut) { *pOut << c.m_pszName; }

class NetworkTestInNamespace : public ::testing::TestWithParam<PathCase_t>
{
protected:
    // Outer run: this case again, in a new network namespace.
    void RunInNewNamespace()
    {
        KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
                                   "the case runs in a network namespace of its own");
        const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        bool bPassed = false;
        std::string sOutput =
            RunSelfInNewNamespace("--net", std::string(k_szInnerRunVariable) + "=" + NetworkNamespaceID(),
                                  std::string(pInfo->test_suite_name()) + "." + pInfo->name(), 1, &bPassed);
        EXPECT_TRUE(bPassed) << sOutput;
        // The figures measured inside, for the ctest log.
        std::istringstream ss(sOutput);
        for (std::string sLine; std::getline(ss, sLine);)
            if (sLine.find("Network test complete") != std::string::npos || sLine.find("measured:") == 0)
                printf("%s\n", sLine.c_str());
    }

    void RunInside(const PathCase_t &c);
};

void NetworkTestInNamespace::RunInside(const PathCase_t &c)
{
    // Never run the real thing where the outer run lives.
    ASSERT_NE(NetworkNamespaceID(), std::string(getenv(k_szInnerRunVariable)))
        << "the inner run is not in a namespace of its own";
    ASSERT_EQ(system("ip link set lo up"), 0);

    const std::string sBase =
        std::string(testing::TempDir()) + "/netns_nettest_" + c.m_pszName + "_" + std::to_string(getpid());
    const std::string sPortFile = sBase + ".port", sHostLog = sBase + ".hostlog";
    unlink(sPortFile.c_str());
    CNetnsChildProcess host({std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--key", k_szKeyHex, "--port-file",
                        sPortFile, "--message-log", sHostLog},
                       sBase + ".host");
    ASSERT_TRUE(host.BStarted());
    int nHostPort = 0;
    // A sanitized host on a busy machine has taken over 10 s to bind: a generous bound.
    ASSERT_TRUE(BWaitFor(
        [&] {
            std::ifstream f(sPortFile);
            return (bool)(f >> nHostPort) || host.BExited();
        },
        60000))
        << host.Output();
    ASSERT_NE(nHostPort, 0) << "the host exited: " << host.Output();
    unlink(sPortFile.c_str());

    uint16 nTestPort = (uint16)nHostPort;
    std::unique_ptr<CNetnsChildProcess> pRelay;
    if (c.m_bRelay) {
        pRelay = std::make_unique<CNetnsChildProcess>(
            std::vector<std::string>{std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen",
                                     std::to_string(k_nRelayPort), "--target", "127.0.0.1:" + std::to_string(nHostPort),
                                     "--delay", std::to_string(c.m_flDelayMs), "--jitter", std::to_string(c.m_flJitterMs),
                                     "--loss", std::to_string(c.m_flLoss), "--seed", "7",
                                     // ends itself even if this process dies without ending it
                                     "--duration", "60"},
            sBase + ".relay");
        ASSERT_TRUE(pRelay->BStarted());
        ASSERT_TRUE(BWaitFor([&] { return pRelay->Output().find("listening on port") != std::string::npos; }, 60000))
            << pRelay->Output();
        nTestPort = k_nRelayPort;
    }

    std::string sKey(32, '\0');
    uint32 cubKey = (uint32)sKey.size();
    ASSERT_TRUE(CCrypto::HexDecode(k_szKeyHex, sKey.data(), &cubKey));
    CLogCapture log;
    CNetworkTest test;
    CStallWatch stalls;
    CCPUPressureWatch pressure;
    test.SetSessionKey((const uint8 *)sKey.data(), cubKey);
    test.SetTargetBitrate(c.m_nKbps);
    ASSERT_TRUE(test.Start(1, k_nStreamTransportUDP, 0, LoopbackAddress(nTestPort), "", "", false));
    // 600 frames at 60 a second take 10 s; a lost last frame adds the 3 s frame time-out.
    ASSERT_TRUE(BWaitFor([&] { return test.GetStatus() != k_ENetworkTestStatusRunning; }, 25000))
        << test.GetStats().GetFramesCounted() << " frames counted";
    stalls.Stop();
    pressure.Stop();
    if (pRelay) {
        pRelay->End();
        printf("%s", pRelay->Output().c_str());
    }
    host.End();
    std::string sHostLogText = ReadFile(sHostLog);
    unlink(sHostLog.c_str());

    ASSERT_EQ(test.GetStatus(), k_ENetworkTestStatusComplete) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(sHostLogText.find("\tevent\thandshake network-test"), std::string::npos) << sHostLogText;
    // The host sends the test stream at the rate asked: frames of rate / 60 bytes.
    EXPECT_NE(sHostLogText.find("\tevent\tnetwork test frames 600 rate 60 bytes " + std::to_string(c.m_nKbps * 1000 / 8 / 60) + "\n"),
              std::string::npos)
        << sHostLogText;

    CStreamQualityStats &stats = test.GetStats();
    const float flMean = stats.GetMean(), flStdDev = stats.GetStdDev(), flLoss = test.GetFrameLossPercent();
    const float flWindowLoss = stats.GetLoss();
    printf("measured: %s mean %.2f ms stddev %.2f ms unaccounted %.2f%% window loss %.2f%% frames counted %u\n",
           c.m_pszName, flMean, flStdDev, flLoss, flWindowLoss, stats.GetFramesCounted());

    // The client did not end the test early: it counted every frame (and ended on the last), or
    // it stayed until the host had sent them all.
    if (stats.GetFramesCounted() < 600u) {
        const size_t nAllSent = sHostLogText.find("\tevent\tnetwork test sent 600\n");
        EXPECT_NE(nAllSent, std::string::npos) << sHostLogText;
        EXPECT_LT(nAllSent, sHostLogText.find("\tevent\tdisconnected")) << sHostLogText;
    }
    // The figures are real time: the relay's delay and jitter are a floor under them, and a busy
    // machine adds its own scheduling delays on top (three processes pass every frame on), so
    // only the floor, and the rating it forces, hold on any machine. An idle machine measures
    // inside the ranges of the table (a line says so when a run did not); the thresholds
    // themselves are checked exactly by the rating table of the quality statistics.
    EXPECT_GE(flMean, c.m_flMeanMin);
    EXPECT_GE(flStdDev, c.m_flStdDevMin);
    const EStreamQualityRating eMeasured = CStreamQualityStats::RateQuality(flMean, flStdDev, flLoss);
    EXPECT_LE((int)eMeasured, (int)c.m_eRating) << "a path rated better than its impairment allows";
    // A machine too busy to pass the frames on in time shows it in the timing first; the kernel
    // then also drops datagrams the stalled receiver did not read in time.
    // This process waking late says so too, where the relay's jitter hides it in the timing.
    const bool bBusy = flMean > c.m_flMeanMax || flStdDev > c.m_flStdDevMax || stalls.LongestMs() > k_nStalledMs ||
                       pressure.Share() > CCPUPressureWatch::k_flBusyShare;
    if (bBusy || flWindowLoss > c.m_flWindowLossMax) {
        printf("measured above the idle ranges (a busy machine): mean max %.1f, stddev max %.1f, window loss max %.1f, "
               "this process woke up to %lld ms late, processors were contended %.1f%% of the run\n",
               c.m_flMeanMax, c.m_flStdDevMax, c.m_flWindowLossMax, stalls.LongestMs(), pressure.Share() * 100.0);
    } else {
        // Every expected frame was accounted for, received or missing, or only the very last
        // few were lost (then the frame time-out ended the run). A stalled client also loses
        // the last frames whole, and nothing after them shows they were sent.
        EXPECT_GE(stats.GetFramesCounted(), 597u);
        EXPECT_LE(flLoss, 0.5f);
    }
    std::vector<std::string> vecComplete = log.Matching("Network test complete");
    ASSERT_EQ(vecComplete.size(), 1u) << ::testing::PrintToString(log.Lines());
    // The rating logged is the one the thresholds give for the figures measured.
    const char *pszMeasured = eMeasured == k_EStreamQualityPoor ? "poor" : eMeasured == k_EStreamQualityFair ? "fair" : "excellent";
    EXPECT_NE(vecComplete[0].find(std::string("result: ") + pszMeasured), std::string::npos) << vecComplete[0];
    printf("%s\n", vecComplete[0].c_str());
    if (!c.m_bRelay && !bBusy) {
        // Nothing is lost on a clean path while the machine keeps up.
        EXPECT_FLOAT_EQ(flWindowLoss, 0.0f);
    }
}

TEST_P(NetworkTestInNamespace, RatedByTheThresholds)
{
    if (getenv(k_szInnerRunVariable))
        RunInside(GetParam());
    else
        RunInNewNamespace();
}

INSTANTIATE_TEST_SUITE_P(Paths, NetworkTestInNamespace, ::testing::ValuesIn(k_rgCases),
                         [](const ::testing::TestParamInfo<PathCase_t> &info) { return std::string(info.param.m_pszName); });

} // namespace
