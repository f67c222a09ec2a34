// Shared by the relay statistics fuzz targets: one relay session's link (no router, no
// connection) with acks expected and owed, the router's statistics processed on it, and the
// limits that must hold afterwards whatever the router sent.
#pragma once

#include <cstdlib>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaystats.h"

namespace KelvoNetworkingSocketsLib {

constexpr int64 k_usecFuzzNow = 5000000000;

// Runs the router's statistics on a fresh Active session that expects acks for 10..19 and owes
// three; aborts when a list passes its limit or the texts cannot be made.
inline void FuzzRelayStatsOnSession(const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg)
{
    ClientRelaySession session;
    auto &S = session.m_stats;
    S.m_pSession = &session;
    S.Reset();
    S.SetActivityLevel(ELinkActivityLevel::Active, k_usecFuzzNow - 1000000);
    for (uint16 n = 10; n < 20; ++n)
        AddExpectedAck(session.m_acks.m_vecExpectedAcks, n, k_usecFuzzNow - 100000 + n);
    for (uint16 n = 1; n <= 3; ++n)
        session.m_acks.m_arPendedAcks[session.m_acks.m_nPendedAcks++].Set(n, k_usecFuzzNow - 1000);
    ProcessRelayStatsForSession(session, msg, k_usecFuzzNow);
    if (session.m_acks.m_nPendedAcks < 0 || session.m_acks.m_nPendedAcks > k_nMaxPendedRelayAcks)
        abort();
    if (session.m_acks.m_vecExpectedAcks.size() > 10)
        abort();
    if (S.m_ping.m_nValidPings > 0 && (S.m_ping.m_arPing[0].m_nPingMS < 0 || S.m_ping.m_arPing[0].m_nPingMS > k_nMaxRelayAckPingMS))
        abort();
    (void)DescribeRelayStatsMsg(msg);
}

} // namespace KelvoNetworkingSocketsLib
