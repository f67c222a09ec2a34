// kelvolink streams from demohost --qrn on ICE's direct pair for a minute with the relay sessions
// held beside it as the backup transport (the road of qrnrelayroad.h with ICE on). A backup
// transport only probes now and then and its sessions only keep themselves alive: both ends'
// packets to the routers (data and statistics) stay at that rate in every 5 s window, long past
// the 20-30 s at which each end's end-to-end statistics first fall due. Skipped without root.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnrelayroad.h"

using namespace qrnroad;

namespace {

// Bound of each step, in seconds: only there to end a broken run.
const int k_nStepSeconds = 120;
const int k_nNearPingMs = 20, k_nFarPingMs = 60;
// The host's library lines up to this level show its P2P transport choice.
const int k_nHostLogLevel = 5;
// How long ICE carries the stream while the relays are counted, in windows of k_nWindowSeconds.
const int k_nHoldSeconds = 60;
const int k_nWindowSeconds = 5;
// Packets one end may send to the routers in a window while it only keeps its backup alive: its
// probe every 10 s and the peer's answer, relay pings, session keep-alives and the acks they ask
// for come to a few a second at most. A loop of answers runs at hundreds a second.
const int k_nBackupPacketsPerWindow = 60;
// What each router holds every datagram it forwards, each way.
const int k_nForwardDelayMs = 10;

// Everything one end has sent to any router so far: data packets and statistics messages.
int RelayPacketsOf(const RelayTraffic &t, int iClient)
{
    int n = 0;
    for (int r = 0; r < k_nRelayRouters; ++r)
        n += t.m_rgnData[r][iClient] + t.m_rgnStats[r][iClient];
    return n;
}

} // namespace

TEST_F(QRNRelayRoadTest, TheBackupRelaysStayAtTheKeepaliveRateWhileICECarriesTheStream)
{
    ASSERT_NO_FATAL_FAILURE(StartRoad(k_nNearPingMs, k_nFarPingMs, 1, k_nHostLogLevel));
    ASSERT_TRUE(BDelayRelayForwarding(k_nForwardDelayMs));
    RelayTraffic &t = m_traffic;
    const std::string strDirect = std::string("Connected UDP@") + k_szRelayHostAddress + ":";
    // Per window: packets of the player (A) and of the host (B) to the routers.
    std::vector<int> vecPlayer, vecHost;

    const CKelvolinkEnd end = RunKelvolinkToItsEnd(*m_pXvfb, KelvolinkArgs(), PrefsDir(), [&](CKelvolinkProcess &) {
        CStreamEnd endStream{ this };
        // On ICE's direct pair, with relay sessions held on both ends.
        ASSERT_TRUE(WaitFor([&] {
            t.Update(*m_pStandIn);
            return t.AbcRouterOf(k_iRelayPlayer, false) >= 0 && t.m_rgnForwardTargets[k_iRelayDef][k_iRelayHost] > 0 &&
                   BLastStatusBegins(KelvolinkLog(), strDirect);
        }, k_nStepSeconds)) << KelvolinkLog() << Diagnostics();

        int nPlayerBefore = RelayPacketsOf(t, k_iRelayPlayer), nHostBefore = RelayPacketsOf(t, k_iRelayHost);
        auto windowEnd = std::chrono::steady_clock::now();
        for (int i = 0; i < k_nHoldSeconds / k_nWindowSeconds; ++i) {
            windowEnd += std::chrono::seconds(k_nWindowSeconds);
            std::this_thread::sleep_until(windowEnd);
            t.Update(*m_pStandIn);
            const int nPlayer = RelayPacketsOf(t, k_iRelayPlayer), nHost = RelayPacketsOf(t, k_iRelayHost);
            vecPlayer.push_back(nPlayer - nPlayerBefore);
            vecHost.push_back(nHost - nHostBefore);
            nPlayerBefore = nPlayer;
            nHostBefore = nHost;
        }
        // ICE carried the stream all along.
        for (const std::string &strLine : StatusLines(KelvolinkLog())) {
            if (strLine.find("Connected ") != std::string::npos) {
                EXPECT_NE(strLine.find(strDirect), std::string::npos) << strLine;
            }
        }
    });

    std::string strWindows;
    for (size_t i = 0; i < vecPlayer.size(); ++i)
        strWindows += " " + std::to_string(vecPlayer[i]) + "/" + std::to_string(vecHost[i]);
    EXPECT_EQ(vecPlayer.size(), size_t(k_nHoldSeconds / k_nWindowSeconds));
    for (size_t i = 0; i < vecPlayer.size(); ++i) {
        EXPECT_LE(vecPlayer[i], k_nBackupPacketsPerWindow) << "window " << i << ", player/host per window:" << strWindows;
        EXPECT_LE(vecHost[i], k_nBackupPacketsPerWindow) << "window " << i << ", player/host per window:" << strWindows;
    }
    // Printed for the record: the run's relay packets per window.
    std::printf("relay packets per %d s window, player/host:%s\n", k_nWindowSeconds, strWindows.c_str());
    ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), "Connected ");
    if (HasFailure())
        ADD_FAILURE() << Diagnostics();
}
