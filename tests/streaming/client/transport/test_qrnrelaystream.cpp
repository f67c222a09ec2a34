// kelvolink streams from demohost --qrn through the relay routers (the stand-in in P; see
// qrnrelayroad.h): the host runs without ICE, so the connection is relayed. Both ends hold a
// primary and a backup session (A's on abc first, B's on def), the player describes the path as
// "Connected QRN->abc->def ", and frames decode and are shown as over direct UDP. With 2 % loss
// between A and the routers and the stand-in's forwarding jittered with some reordering the stream
// stays connected, and the lifetime statistics of A's sessions, sent with its closing messages,
// count drops and packets out of order; silencing the abc router of A's primary moves it to its
// backup on def within seconds, the stream goes on, and A is granted its new backup on abc's other
// router (a silenced router's cluster is only pinged again two minutes later); closing sends
// ConnectionClosed with the routing summary to both routers A holds sessions on.
// Skipped without root.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnrelayroad.h"

using namespace qrnroad;

namespace {

// The routers' ping replies to the near end and to the far one, in ms.
const int k_nNearPingMs = 5, k_nFarPingMs = 40;
// Bound of each step, in seconds: only there to end a broken run.
const int k_nStepSeconds = 120;
// A silenced router's sessions are given up after a few unanswered acks.
const int k_nFailoverSeconds = 20;
// Packets the stream carries through the routers in each phase: the host's (the pictures and
// sound), the player's (its acks and reports; far fewer).
const int k_nHostPacketsPerPhase = 1500;
const int k_nPlayerPacketsPerPhase = 100;

} // namespace

TEST_F(QRNRelayRoadTest, KelvolinkStreamsThroughTheRoutersThroughLossAndReorderingAndAFailover)
{
    ASSERT_NO_FATAL_FAILURE(StartRoad(k_nNearPingMs, k_nFarPingMs));
    RelayTraffic &t = m_traffic;
    const int P = k_iRelayPlayer, H = k_iRelayHost, D = k_iRelayDef;
    double flFailoverSeconds = -1;
    int iSilenced = -1, iAbcAfter = -1;
    bool bLoss = false;

    const CKelvolinkEnd end = RunKelvolinkToItsEnd(*m_pXvfb, KelvolinkArgs(), PrefsDir(), [&](CKelvolinkProcess &) {
        CStreamEnd endStream{ this };
        const auto update = [&] {
            t.Update(*m_pStandIn);
            return true;
        };
        // Relayed: each end was granted a session on a router of abc and on def's (its requests'
        // signatures and challenges held), and its primary carries the stream with a forward target
        // (A's through abc, B's through def); a backup is told its forward target with its first
        // statistics, at the latest with the backup keepalive.
        const auto granted = [&](int iClient) {
            return t.m_rgnRequests[D][iClient] > 0 && t.m_rgnRequests[k_iRelayAbc1][iClient] + t.m_rgnRequests[k_iRelayAbc2][iClient] > 0;
        };
        ASSERT_TRUE(WaitFor([&] {
            update();
            return granted(P) && granted(H) && t.AbcRouterOf(P, true) >= 0 && t.m_rgnData[D][H] > 0 &&
                   t.m_rgnForwardTargets[t.AbcRouterOf(P, true)][P] > 0 && t.m_rgnForwardTargets[D][H] > 0 &&
                   KelvolinkLog().find("KelvoNetworkingSockets connection: Connected QRN->") != std::string::npos;
        }, k_nStepSeconds)) << Diagnostics();
        iSilenced = t.AbcRouterOf(P, true);
        const int iOther = iSilenced == k_iRelayAbc1 ? k_iRelayAbc2 : k_iRelayAbc1;
        EXPECT_EQ(t.m_rgnRequests[iOther][P], 0) << "A asked both abc routers";
        EXPECT_EQ(t.m_rgnData[D][P], 0) << "A's data went through its backup";
        EXPECT_EQ(t.m_rgnData[iSilenced][H] + t.m_rgnData[iOther][H], 0) << "B's data went through its backup";

        // 2 % loss each way between A and the routers, forwarding jittered by up to 3 ms with one
        // datagram in twenty overtaken: the stream goes on through the same primaries.
        bLoss = true;
        ASSERT_TRUE(BLossInA(true));
        for (const char *pszRouter : k_rgpszRelayRouters)
            ASSERT_EQ(Control(pszRouter, R"({"forward_jitter_ms":3,"forward_reorder":0.05})"), "ok");
        const int nPlayerAtAbc = t.m_rgnData[iSilenced][P], nHostAtDef = t.m_rgnData[D][H];
        ASSERT_TRUE(WaitFor([&] {
            return update() && t.m_rgnData[iSilenced][P] >= nPlayerAtAbc + k_nPlayerPacketsPerPhase &&
                   t.m_rgnData[D][H] >= nHostAtDef + k_nHostPacketsPerPhase;
        }, k_nStepSeconds)) << Diagnostics();

        // A's abc router goes quiet: A's primary moves to its backup on def within seconds, the
        // stream goes on there, and A takes a session on abc's other router (its new backup).
        ASSERT_EQ(Control(k_rgpszRelayRouters[iSilenced], R"({"silent":true})"), "ok");
        const auto silenced = std::chrono::steady_clock::now();
        const int nPlayerAtDef = t.m_rgnData[D][P];
        ASSERT_TRUE(WaitFor([&] { return update() && t.m_rgnData[D][P] > nPlayerAtDef; }, k_nStepSeconds)) << Diagnostics();
        flFailoverSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - silenced).count();
        const int nHostAfter = t.m_rgnData[D][H];
        ASSERT_TRUE(WaitFor([&] {
            // The new backup is held once the player gave it its forward target: a request alone
            // may not have been granted yet when the stream ends, and then no ConnectionClosed
            // goes there.
            return update() && t.m_rgnData[D][P] >= nPlayerAtDef + k_nPlayerPacketsPerPhase &&
                   t.m_rgnData[D][H] >= nHostAfter + k_nHostPacketsPerPhase && t.m_rgnForwardTargets[iOther][P] > 0;
        }, k_nStepSeconds)) << Diagnostics();
        iAbcAfter = iOther;
        // The loss ends before the stream does: each router is told of the closing by one
        // ConnectionClosed, sent once, and one lost to the loss above would never arrive.
        bLoss = !BLossInA(false);
        EXPECT_FALSE(bLoss);
    });
    if (bLoss) {
        EXPECT_TRUE(BLossInA(false));
    }

    // The stream ran to its end over the relayed connection, frames decoded and shown; the first
    // status line names abc then def, every one the relays.
    ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), "Connected QRN->");
    const std::vector<std::string> vecStatus = LinesWith(end.m_strLog, "KelvoNetworkingSockets connection: ");
    ASSERT_FALSE(vecStatus.empty());
    EXPECT_NE(vecStatus[0].find("KelvoNetworkingSockets connection: Connected QRN->abc->def "), std::string::npos) << vecStatus[0];
    EXPECT_GE(flFailoverSeconds, 0.0);
    EXPECT_LT(flFailoverSeconds, k_nFailoverSeconds);
    ASSERT_GE(iAbcAfter, 0);

    // Closing: ConnectionClosed from the player to both routers it holds sessions on, each with the
    // routing summary; the sessions' lifetime statistics it carries count drops and packets out of
    // order.
    // The wait is for the ConnectionClosed itself: a NoConnection alone would end it with nothing
    // to check.
    const auto closed = [&](int r) {
        for (const std::string &strLine : t.m_rgvecClosing[r][P])
            if (strLine.find("\"msg_id\": 20,") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] {
        t.Update(*m_pStandIn);
        return closed(iAbcAfter) && closed(D);
    }, k_nStepSeconds)) << Diagnostics();
    long long nDropped = 0, nLate = 0;
    for (int r : { iAbcAfter, D }) {
        bool bClosed = false;
        for (const std::string &strLine : t.m_rgvecClosing[r][P]) {
            if (strLine.find("\"msg_id\": 20,") == std::string::npos)
                continue;
            bClosed = true;
            EXPECT_NE(strLine.find("\"p2p_routing_summary\": {"), std::string::npos) << strLine.substr(0, 2000);
            const std::string strLifetime = JsonObjectAfter(JsonObjectAfter(strLine, "quality_relay"), "lifetime");
            nDropped = std::max(nDropped, JsonNumber(strLifetime, "packets_recv_dropped"));
            nLate = std::max(nLate, JsonNumber(strLifetime, "packets_recv_out_of_order"));
        }
        EXPECT_TRUE(bClosed) << "no ConnectionClosed from the player at " << k_rgpszRelayRouters[r];
    }
    EXPECT_GT(nDropped, 0);
    EXPECT_GT(nLate, 0);
    if (HasFailure())
        ADD_FAILURE() << Diagnostics();
}
