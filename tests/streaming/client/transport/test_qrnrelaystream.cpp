// kelvolink streams from demohost --qrn through the relay routers (the stand-in in P; see
// qrnrelayroad.h): the host runs without ICE, so the connection is relayed. Both ends hold a
// primary and a backup session (A's on abc first, B's on def), the player describes the path as
// "Connected QRN->abc->def ", and frames decode and are shown as over direct UDP. With 2 % loss
// between A and the routers and the stand-in's forwarding jittered with reordering the stream stays
// connected, and the lifetime statistics of A's sessions, sent with its closing messages, count
// drops and packets out of order; silencing abc moves A's primary to def within seconds and the
// stream goes on; closing sends ConnectionClosed with the routing summary to both routers.
// Skipped without root.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnrelayroad.h"

using namespace qrnroad;

namespace {

// Bound of each step, in seconds: only there to end a broken run.
const int k_nStepSeconds = 120;
// A silenced router's sessions are given up after a few unanswered acks.
const int k_nFailoverSeconds = 20;
// Packets the stream carries through the routers in each phase: the host's (the pictures and
// sound), the player's (its acks and reports; far fewer).
const int k_nHostPacketsPerPhase = 1500;
const int k_nPlayerPacketsPerPhase = 100;

enum { k_iAbc = 0, k_iDef = 1, k_iPlayer = 0, k_iHost = 1 };

} // namespace

TEST_F(QRNRelayRoadTest, KelvolinkStreamsThroughTheRoutersThroughLossAndReorderingAndAFailover)
{
    StartRouters();
    StartHost();
    StartService();
    CInsideNetns inside(m_pnsA->Name());
    ASSERT_TRUE(inside.BInside());
    CXvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.BValid()) << "Xvfb did not start";
    RelayTraffic &t = m_traffic;
    double flFailoverSeconds = -1;

    const CKelvolinkEnd end = RunKelvolinkToItsEnd(xvfb, KelvolinkArgs(), PrefsDir(), [&](CKelvolinkProcess &) {
        CStreamEnd endStream{ this };
        const auto update = [&] {
            t.Update(*m_pStandIn);
            return true;
        };
        // Relayed: each end asked both routers for a session, its primary carries the stream
        // (A's through abc, B's through def), and every session was given a forward target.
        ASSERT_TRUE(WaitFor([&] {
            update();
            for (int r : { k_iAbc, k_iDef })
                for (int c : { k_iPlayer, k_iHost })
                    if (t.m_rgnRequests[r][c] == 0 || t.m_rgnForwardTargets[r][c] == 0)
                        return false;
            return t.m_rgnData[k_iAbc][k_iPlayer] > 0 && t.m_rgnData[k_iDef][k_iHost] > 0 &&
                   KelvolinkLog().find("KelvoNetworkingSockets connection: Connected QRN->") != std::string::npos;
        }, k_nStepSeconds)) << Diagnostics();
        EXPECT_EQ(t.m_rgnData[k_iDef][k_iPlayer], 0) << "A's data went through its backup";
        EXPECT_EQ(t.m_rgnData[k_iAbc][k_iHost], 0) << "B's data went through its backup";

        // 2 % loss each way between A and the routers, forwarding jittered by up to 6 ms with
        // reordering: the stream goes on through the same primaries.
        ASSERT_TRUE(BLossInA(true));
        for (const char *pszRouter : k_rgpszRelayRouters)
            ASSERT_EQ(Control(pszRouter, R"({"forward_jitter_ms":6,"forward_reorder":true})"), "ok");
        const int nPlayerAtAbc = t.m_rgnData[k_iAbc][k_iPlayer], nHostAtDef = t.m_rgnData[k_iDef][k_iHost];
        ASSERT_TRUE(WaitFor([&] {
            return update() && t.m_rgnData[k_iAbc][k_iPlayer] >= nPlayerAtAbc + k_nPlayerPacketsPerPhase &&
                   t.m_rgnData[k_iDef][k_iHost] >= nHostAtDef + k_nHostPacketsPerPhase;
        }, k_nStepSeconds)) << Diagnostics();

        // abc goes quiet: A's primary moves to def within seconds and the stream goes on there.
        ASSERT_EQ(Control(k_rgpszRelayRouters[k_iAbc], R"({"silent":true})"), "ok");
        const auto silenced = std::chrono::steady_clock::now();
        const int nPlayerAtDef = t.m_rgnData[k_iDef][k_iPlayer];
        ASSERT_TRUE(WaitFor([&] { return update() && t.m_rgnData[k_iDef][k_iPlayer] > nPlayerAtDef; }, k_nStepSeconds))
            << Diagnostics();
        flFailoverSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - silenced).count();
        const int nHostAfter = t.m_rgnData[k_iDef][k_iHost];
        ASSERT_TRUE(WaitFor([&] {
            return update() && t.m_rgnData[k_iDef][k_iPlayer] >= nPlayerAtDef + k_nPlayerPacketsPerPhase &&
                   t.m_rgnData[k_iDef][k_iHost] >= nHostAfter + k_nHostPacketsPerPhase;
        }, k_nStepSeconds)) << Diagnostics();

        // abc answers again: A takes a session there once more (its backup) before the end.
        const int nRequests = t.m_rgnRequests[k_iAbc][k_iPlayer], nTargets = t.m_rgnForwardTargets[k_iAbc][k_iPlayer];
        ASSERT_EQ(Control(k_rgpszRelayRouters[k_iAbc], R"({"silent":false})"), "ok");
        ASSERT_TRUE(WaitFor([&] {
            return update() && t.m_rgnRequests[k_iAbc][k_iPlayer] > nRequests && t.m_rgnForwardTargets[k_iAbc][k_iPlayer] > nTargets;
        }, k_nStepSeconds)) << Diagnostics();
    });
    EXPECT_TRUE(BLossInA(false));

    // The stream ran to its end over the relayed connection, frames decoded and shown; the first
    // status line names abc then def, every one the relays.
    ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), "Connected QRN->");
    const std::vector<std::string> vecStatus = LinesWith(end.m_strLog, "KelvoNetworkingSockets connection: ");
    ASSERT_FALSE(vecStatus.empty());
    EXPECT_NE(vecStatus[0].find("KelvoNetworkingSockets connection: Connected QRN->abc->def "), std::string::npos) << vecStatus[0];
    EXPECT_GE(flFailoverSeconds, 0.0);
    EXPECT_LT(flFailoverSeconds, k_nFailoverSeconds);

    // Closing: ConnectionClosed from the player to both routers, each with the routing summary;
    // the sessions' lifetime statistics it carries count drops and packets out of order.
    ASSERT_TRUE(WaitFor([&] {
        t.Update(*m_pStandIn);
        return !t.m_rgvecClosing[k_iAbc][k_iPlayer].empty() && !t.m_rgvecClosing[k_iDef][k_iPlayer].empty();
    }, 30)) << Diagnostics();
    long long nDropped = 0, nLate = 0;
    for (int r : { k_iAbc, k_iDef }) {
        bool bClosed = false;
        for (const std::string &strLine : t.m_rgvecClosing[r][k_iPlayer]) {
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
