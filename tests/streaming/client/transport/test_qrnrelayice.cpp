// kelvolink streams from demohost --qrn on ICE with the relay routers beside it (the road of
// qrnrelayroad.h with the host's own ICE on and the player on the ICE module stand-in): the direct
// pair carries the stream first ("Connected UDP@198.51.100.3:"); with UDP between A and B dropped
// (iptables in A) the ICE transport's end-to-end replies time out and the stream moves to the
// relays ("Connected QRN->abc->def ", A's data at abc); with the path restored ICE scores better by
// more than the sticky margin again and the stream goes back to it. The routers answer A's and B's
// pings 20 ms late and hold what they forward 10 ms, so the relayed route scores well behind the
// direct one (its end-to-end pings, not only the router pings, are slower). Skipped without root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/streaming/client/transport/qrnrelayroad.h"

using namespace qrnroad;

namespace {

// Bound of each step, in seconds: only there to end a broken run.
const int k_nStepSeconds = 120;
// Packets of the host's stream a phase carries.
const int k_nHostPacketsPerPhase = 1000;
const int k_nNearPingMs = 20, k_nFarPingMs = 60;
// The host's library lines up to this level show its P2P transport choice.
const int k_nHostLogLevel = 5;
// Bound of the move to the relays once the direct path is gone.
const int k_nSwitchSeconds = 20;
// What each router holds every datagram it forwards, each way.
const int k_nForwardDelayMs = 10;

// Drops (bOn) or lets through again UDP between A and B, by iptables in A.
bool BDropDirectUDP(const std::string &strNetnsA, bool bOn)
{
    const std::string strOp = bOn ? " -I " : " -D ";
    return RunShell("ip netns exec " + strNetnsA + " iptables" + strOp + "INPUT -p udp -s " + k_szRelayHostAddress + " -j DROP") == 0 &&
           RunShell("ip netns exec " + strNetnsA + " iptables" + strOp + "OUTPUT -p udp -d " + k_szRelayHostAddress + " -j DROP") == 0;
}

} // namespace

TEST_F(QRNRelayRoadTest, DroppingTheICEPathMovesTheStreamToTheRelaysAndRestoringItBringsICEBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRoad(k_nNearPingMs, k_nFarPingMs, 1, k_nHostLogLevel));
    ASSERT_TRUE(BDelayRelayForwarding(k_nForwardDelayMs));
    RelayTraffic &t = m_traffic;
    bool bDropped = false;
    double flRelayedAfter = -1;
    const std::string strDirect = std::string("Connected UDP@") + k_szRelayHostAddress + ":";

    const CKelvolinkEnd end = RunKelvolinkToItsEnd(*m_pXvfb, KelvolinkArgs(), PrefsDir(), [&](CKelvolinkProcess &) {
        CStreamEnd endStream{ this };
        // On ICE's direct pair, with relay sessions held beside it on both ends.
        ASSERT_TRUE(WaitFor([&] {
            t.Update(*m_pStandIn);
            return t.AbcRouterOf(k_iRelayPlayer, false) >= 0 && t.m_rgnForwardTargets[k_iRelayDef][k_iRelayHost] > 0 &&
                   BLastStatusBegins(KelvolinkLog(), strDirect);
        }, k_nStepSeconds)) << KelvolinkLog() << Diagnostics();

        // The direct path goes: after three end-to-end reply time-outs on ICE the stream moves to
        // the relays (the player's data reaches abc).
        ASSERT_TRUE(bDropped = BDropDirectUDP(m_pnsA->Name(), true));
        const auto dropped = std::chrono::steady_clock::now();
        const size_t cchLogBeforeDrop = KelvolinkLog().size();
        ASSERT_TRUE(WaitFor([&] {
            t.Update(*m_pStandIn);
            return t.AbcRouterOf(k_iRelayPlayer, true) >= 0;
        }, k_nStepSeconds)) << Diagnostics();
        flRelayedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - dropped).count();
        const int nHostAtDef = t.m_rgnData[k_iRelayDef][k_iRelayHost];
        ASSERT_TRUE(WaitFor([&] {
            t.Update(*m_pStandIn);
            return BLastStatusBegins(KelvolinkLog(), "Connected QRN->abc->def ") &&
                   t.m_rgnData[k_iRelayDef][k_iRelayHost] >= nHostAtDef + k_nHostPacketsPerPhase &&
                   t.AbcRouterOf(k_iRelayPlayer, true) >= 0;
        }, k_nStepSeconds)) << KelvolinkLog() << Diagnostics();
        EXPECT_GT(IptablesDropped(m_pnsA->Name(), "INPUT", k_szRelayHostAddress), 0);

        // It comes back: ICE again, and the host's stream leaves the relays.
        ASSERT_TRUE(BDropDirectUDP(m_pnsA->Name(), false));
        bDropped = false;
        // The move came from ICE's three reply time-outs in a row, on the end that chose it (the
        // host, which accepted the connection, chooses; the player follows or finds them first).
        const std::string strSinceDrop = KelvolinkLog().substr(cchLogBeforeDrop) + HostOutput();
        EXPECT_NE(strSinceDrop.find("ICE: 3 consecutive end-to-end timeouts"), std::string::npos) << strSinceDrop;
        ASSERT_TRUE(WaitFor([&] { return BLastStatusBegins(KelvolinkLog(), strDirect); }, k_nStepSeconds))
            << KelvolinkLog() << Diagnostics();
        t.Update(*m_pStandIn);
        const int nHostRelayed = t.m_rgnData[k_iRelayDef][k_iRelayHost];
        // Two more status lines on the direct pair (5 s apart) with the relays all but quiet
        // meanwhile (the stream alone would be thousands of packets; the relay transport, now a
        // backup, still carries a few).
        const size_t nLines = StatusLines(KelvolinkLog()).size();
        ASSERT_TRUE(WaitFor([&] { return StatusLines(KelvolinkLog()).size() >= nLines + 2; }, k_nStepSeconds));
        EXPECT_TRUE(BLastStatusBegins(KelvolinkLog(), strDirect)) << KelvolinkLog();
        t.Update(*m_pStandIn);
        EXPECT_LT(t.m_rgnData[k_iRelayDef][k_iRelayHost], nHostRelayed + 500);
    });
    if (bDropped) {
        EXPECT_TRUE(BDropDirectUDP(m_pnsA->Name(), false));
    }

    // The time-outs come about a second apart: the move takes seconds.
    EXPECT_GE(flRelayedAfter, 0.0);
    EXPECT_LT(flRelayedAfter, k_nSwitchSeconds);
    // Streamed to its end, every status line on one of the two paths.
    ExpectKelvolinkStreamedOverTheConnection(end, HostOutput(), "Connected ");
    for (const std::string &strLine : StatusLines(end.m_strLog))
        EXPECT_TRUE(strLine.find(strDirect) != std::string::npos || strLine.find("Connected QRN->abc->def ") != std::string::npos)
            << strLine;
    if (HasFailure())
        ADD_FAILURE() << Diagnostics();
}
