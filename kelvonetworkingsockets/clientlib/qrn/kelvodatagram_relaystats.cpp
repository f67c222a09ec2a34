// Relay statistics and acks: ack entries and words, the per-session send decision and the
// session-statistics think, the client-to-router statistics message (its ack requests, parts,
// flags and size), the bookkeeping of acks sent and expected, and the processing of a
// router-to-client statistics message. The P2P transport's sends of that message are in
// p2p/relay/kelvodatagram_p2pstats.cpp. Global lock and connection lock held.
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaystats.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaysession.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_varint.h"

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr int64 k_usecAckEntryMaxAge = 10000000;
// A 16-bit wire number ahead of the reference by less than this counts as newer.
constexpr int k_nAckWindow = 0x4000;

const char *const k_rgpszRelayStatsReasons[4] = { nullptr, "RelayInstantaneousStats", "RelayLifetimeStats",
                                                  "RelayAllStats" };

int64 ExpectedAckTimeout(const LinkStatsTrackerBase &S)
{
    if (S.m_ping.m_nSmoothedPing < 0)
        return k_usecLinkStatsMaxReplyTimeout;
    return std::min<int64>(int64(S.m_ping.PessimisticPingEstimate()) * 2000 + k_usecLinkStatsReplyTimeoutPingSlack,
                           k_usecLinkStatsMaxReplyTimeout);
}

int64 LastPingActivity(const LinkStatsTrackerBase &S)
{
    return std::max(S.m_ping.m_arPing[0].m_usecTimeRecv, S.m_ping.m_usecTimeLastSentPingRequest);
}

// The ack request flags the relay link itself wants in the next statistics: an explicit request,
// an urgent ping after reply time-outs, a keepalive of a quiet link, or a stale ping (*pnStale 2
// when the ping is stale enough to ask, 1 when only old enough to ask along with other content;
// left as it is otherwise).
uint32 RelayAckRequestFlags(const LinkStatsTrackerBase &S, EStatsAckRequest eRequest, int64 usecNow, int *pnStale)
{
    const bool bUrgent = S.m_nReplyTimeoutsSinceLastRecv > 0 && S.m_eActivityLevel == ELinkActivityLevel::Active &&
                         usecNow - S.m_usecLastSendPacketExpectingImmediateReply >= k_usecRelayUrgentPingSpacing;
    if (eRequest == k_EStatsAckRequest_Immediate || bUrgent)
        return k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_AckRequestImmediate;
    if (eRequest == k_EStatsAckRequest_Delayed)
        return k_nRelayStatsFlag_AckRequestRelay;
    if (usecNow - S.m_usecTimeLastRecv >= k_usecRelayKeepAliveActive && S.m_usecInFlightReplyTimeout != 0) {
        if (S.m_eActivityLevel == ELinkActivityLevel::Active ||
            (S.m_eActivityLevel == ELinkActivityLevel::Idle && usecNow - S.m_usecTimeLastRecv >= k_usecRelayKeepAliveIdle))
            return k_nRelayStatsFlag_AckRequestRelay;
        return 0;
    }
    if (S.m_eActivityLevel == ELinkActivityLevel::Active) {
        const int64 t = usecNow - LastPingActivity(S);
        if (t > k_usecRelayPingStaleRequest) {
            *pnStale = 2;
            return k_nRelayStatsFlag_AckRequestRelay;
        }
        if (t > k_usecRelayPingStaleWarn)
            *pnStale = 1;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ack entries
// ---------------------------------------------------------------------------------------------

void PacketAck::Set(uint16 nWireSeq, int64 usec)
{
    if ((uint64(usec) & ~k_nTimestampMask) != 0)
        AssertMsg(false, "( usecNow & ~k_nTimestampMask ) == 0");
    const uint64 u = uint64(usec) & k_nTimestampMask;
    m_nWireSeq = nWireSeq;
    m_usecHigh = uint16(u >> 32);
    m_usecLow = uint32(u);
}

int64 PacketAck::MicrosecondsAge(int64 usecNow) const
{
    if ((uint64(usecNow) & ~k_nTimestampMask) != 0)
        AssertMsg(false, "( usecRef & ~k_nTimestampMask ) == 0");
    // The difference on the 48-bit circle, sign-extended.
    int64 d = int64((uint64(usecNow) - uint64(Timestamp())) & k_nTimestampMask);
    if (d & int64(0x800000000000ull))
        d -= int64(k_nTimestampMask) + 1;
    if (d > k_usecAckEntryMaxAge || d < -k_usecAckEntryMaxAge)
        AssertMsg(false, "Pended ack has timestamp %llx (=%llu), reference time is %llx (%llu), diff=%lld",
                  (unsigned long long)Timestamp(), (unsigned long long)Timestamp(), (unsigned long long)usecNow,
                  (unsigned long long)usecNow, (long long)d);
    return d;
}

uint32 RelayAckWord(const PacketAck &ack, int64 usecNow, const char *pszWhat)
{
    const int64 usecHeld = usecNow - ack.Timestamp();
    uint32 nHeld;
    if (usecHeld > k_usecMaxPackedAckHold) {
        AssertMsg(false,
                  "Relay ack was pended for %lld usec, cannot pack delay properly!  [%s] usecNow=%llx, timestamp=%llx, "
                  "usecThen=%llx",
                  (long long)usecHeld, pszWhat ? pszWhat : "", (unsigned long long)usecNow,
                  (unsigned long long)ack.Timestamp(), (unsigned long long)ack.Timestamp());
        nHeld = 0xFFFF;
    } else {
        nHeld = uint32(std::max<int64>(usecHeld, 0) / k_usecAckHoldUnit);
    }
    return uint32(ack.m_nWireSeq) << 16 | nHeld;
}

void AddExpectedAck(std::vector<PacketAck> &vecAcks, uint16 nWireSeq, int64 usecNow)
{
    if (!vecAcks.empty()) {
        const PacketAck &last = vecAcks.back();
        if (last.m_nWireSeq == nWireSeq) {
            if (last.Timestamp() != int64(uint64(usecNow) & k_nTimestampMask))
                AssertMsg(false, "Expecting ack for wire seq 0x%4x, with two different send timestamps %llx and %llx",
                          unsigned(nWireSeq), (unsigned long long)last.Timestamp(), (unsigned long long)usecNow);
            return;
        }
        const int nDiff = int(uint16(nWireSeq - last.m_nWireSeq));
        if (!(nDiff > 0 && nDiff < k_nAckWindow))
            AssertMsg(false, "nDiff > 0 && nDiff < 0x4000");
        if (last.MicrosecondsAge(usecNow) >= k_usecAckEntryMaxAge)
            AssertMsg(false, "last.MicrosecondsAge( usecNow ) < k_nMillion*10");
    }
    PacketAck ack;
    ack.Set(nWireSeq, usecNow);
    vecAcks.push_back(ack);
}

void TrackSentPacketExpectingRelayAck(ClientRelaySession &session, int64 usecNow, bool bAllowDelayedReply)
{
    auto &S = session.m_stats;
    const bool bWasInFlight = S.m_usecInFlightReplyTimeout != 0;
    S.TrackSentPacketExpectingReply(usecNow, bAllowDelayedReply);
    int64 usecTimeout;
    if (bWasInFlight) {
        usecTimeout = ExpectedAckTimeout(S) + (bAllowDelayedReply ? k_usecLinkStatsDelayedReplySlack : 0);
    } else {
        usecTimeout = S.m_usecInFlightReplyTimeout - usecNow;
        if (usecTimeout <= 0)
            AssertMsg(false, "usecTimeoutDuration > 0");
    }
    if (session.m_pServer)
        session.m_pServer->OnPingSent(usecNow, usecTimeout);
    std::vector<PacketAck> &vec = session.m_acks.m_vecExpectedAcks;
    AddExpectedAck(vec, uint16(S.m_nNextSendSequenceNumber - 1), usecNow);
    if (vec.size() > 31) {
        const size_t n = vec.size();
        AssertMsg(false, "[%s] Expecting %d acks!  %04x=%lld %04x=%lld %04x=%lld ... %04x=%lld %04x=%lld %04x=%lld",
                  S.Describe().c_str(), int(n), vec[0].m_nWireSeq, (long long)vec[0].MicrosecondsAge(usecNow),
                  vec[1].m_nWireSeq, (long long)vec[1].MicrosecondsAge(usecNow), vec[2].m_nWireSeq,
                  (long long)vec[2].MicrosecondsAge(usecNow), vec[n - 3].m_nWireSeq,
                  (long long)vec[n - 3].MicrosecondsAge(usecNow), vec[n - 2].m_nWireSeq,
                  (long long)vec[n - 2].MicrosecondsAge(usecNow), vec[n - 1].m_nWireSeq,
                  (long long)vec[n - 1].MicrosecondsAge(usecNow));
    }
}

void RemoveSentPendedAcks(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg)
{
    RelaySessionAcks &a = session.m_acks;
    if (msg.ack_relay_size() == a.m_nPendedAcks) {
        a.m_nPendedAcks = 0;
        a.m_bPendedAckImmediate = false;
        return;
    }
    for (uint32 nWord : msg.ack_relay()) {
        const uint16 nSeq = uint16(nWord >> 16);
        int i = 0;
        while (i < a.m_nPendedAcks && a.m_arPendedAcks[i].m_nWireSeq != nSeq)
            ++i;
        if (i == a.m_nPendedAcks) {
            AssertMsg(false, "Sent ack %u not pending.  %d: %u %u %u %u %u", unsigned(nSeq), a.m_nPendedAcks,
                      unsigned(a.m_arPendedAcks[0].m_nWireSeq), unsigned(a.m_arPendedAcks[1].m_nWireSeq),
                      unsigned(a.m_arPendedAcks[2].m_nWireSeq), unsigned(a.m_arPendedAcks[3].m_nWireSeq),
                      unsigned(a.m_arPendedAcks[4].m_nWireSeq));
            continue;
        }
        std::copy(a.m_arPendedAcks + i + 1, a.m_arPendedAcks + a.m_nPendedAcks, a.m_arPendedAcks + i);
        if (--a.m_nPendedAcks == 0)
            a.m_bPendedAckImmediate = false;
    }
}

void ExpireExpectedAcks(ClientRelaySession &session, int64 usecNow)
{
    auto &S = session.m_stats;
    std::vector<PacketAck> &vec = session.m_acks.m_vecExpectedAcks;
    const int64 usecExpire = ExpectedAckTimeout(S);
    size_t n = 0;
    while (n < vec.size() && vec[n].MicrosecondsAge(usecNow) >= usecExpire) {
        if (S.m_pktNumInFlight != 0 && vec[n].m_nWireSeq == uint16(S.m_pktNumInFlight))
            S.StatsInFlightLost();
        ++n;
    }
    vec.erase(vec.begin(), vec.begin() + ptrdiff_t(n));
}

// ---------------------------------------------------------------------------------------------
// The send decision and the session-statistics think
// ---------------------------------------------------------------------------------------------

const char *LinkStatsTrackerClientRelaySession::GetSendStatsReason(int64 usecNow, EStatsAckRequest &eRequest,
                                                                  int64 &usecNextThink)
{
    eRequest = k_EStatsAckRequest_NothingDue;
    if (m_eActivityLevel == ELinkActivityLevel::Disconnected)
        return nullptr;
    const bool bActive = m_eActivityLevel == ELinkActivityLevel::Active;
    bool bKeepAliveCheck = true;
    if (m_nReplyTimeoutsSinceLastRecv > 0 && bActive) {
        const int64 usecUrgent = m_usecLastSendPacketExpectingImmediateReply + k_usecRelayUrgentPingSpacing;
        if (usecNow >= usecUrgent) {
            eRequest = k_EStatsAckRequest_Immediate;
            return "RelayUrgentPing";
        }
        usecNextThink = std::min(usecNextThink, usecUrgent);
        if (m_usecInFlightReplyTimeout != 0) {
            usecNextThink = std::min(usecNextThink, m_usecInFlightReplyTimeout);
            bKeepAliveCheck = false;
        }
    }
    if (bKeepAliveCheck) {
        if (m_usecInFlightReplyTimeout == 0) {
            const int64 usecKeepAlive = m_usecTimeLastRecv + (bActive ? k_usecRelayKeepAliveActive : k_usecRelayKeepAliveIdle);
            if (usecNow >= usecKeepAlive) {
                eRequest = k_EStatsAckRequest_Delayed;
                return "RelayKeepAlive";
            }
            usecNextThink = std::min(usecNextThink, usecKeepAlive);
        } else {
            usecNextThink = std::min(usecNextThink, m_usecInFlightReplyTimeout);
        }
    }
    if (const char *pszDue = GetDueStatsReason(usecNow, k_rgpszRelayStatsReasons, usecNextThink)) {
        eRequest = k_EStatsAckRequest_Delayed;
        return pszDue;
    }
    const RelaySessionAcks *pAcks = m_pSession ? &m_pSession->m_acks : nullptr;
    if (pAcks && pAcks->m_nPendedAcks > 0) {
        if (pAcks->m_bPendedAckImmediate) {
            eRequest = k_EStatsAckRequest_NoAck;
            return "RelayAckImmediate";
        }
        const PacketAck &oldest = pAcks->m_arPendedAcks[0];
        if (oldest.MicrosecondsAge(usecNow) >= k_usecRelayAckPendedMax) {
            eRequest = k_EStatsAckRequest_NoAck;
            return "RelayAckPended";
        }
        if (pAcks->m_nPendedAcks >= k_nMaxPendedRelayAcks) {
            eRequest = k_EStatsAckRequest_NoAck;
            return "RelayAckFull";
        }
        usecNextThink = std::min(usecNextThink, usecNow - oldest.MicrosecondsAge(usecNow) + k_usecRelayAckPendedMax);
    }
    return nullptr;
}

void CConnectionTransportQRNBase::ThinkSessionStats(int64 usecNow)
{
    int64 usecNextThink = usecNow + k_usecRelayStatsThinkInterval;
    const EKelvoNetworkingConnectionState eWire = m_connection.GetWireState();
    const bool bLive = eWire == k_EKelvoNetworkingConnectionState_Connecting ||
                       eWire == k_EKelvoNetworkingConnectionState_FindingRoute ||
                       eWire == k_EKelvoNetworkingConnectionState_Connected;
    for (ClientRelaySession *pSession : std::vector<ClientRelaySession *>(m_vecAllRelaySessions)) {
        auto &S = pSession->m_stats;
        if (!bLive) {
            if (!S.IsDisconnected())
                S.SetActivityLevel(ELinkActivityLevel::Disconnected, usecNow);
            continue;
        }
        const int nRank = ActiveSessionRank(pSession);
        const ELinkActivityLevel eWant = nRank == 0 ? ELinkActivityLevel::Active : ELinkActivityLevel::Idle;
        if (S.m_eActivityLevel != eWant)
            S.SetActivityLevel(eWant, usecNow);
        // Closes a finished measuring interval and counts an expired reply time-out.
        S.Think(usecNow);
        ExpireExpectedAcks(*pSession, usecNow);

        EStatsAckRequest eRequest;
        int64 usecNextSession = INT64_MAX;
        const char *pszReason = S.GetSendStatsReason(usecNow, eRequest, usecNextSession);
        if (nRank == 1 && eRequest < k_EStatsAckRequest_Delayed && S.m_usecInFlightReplyTimeout == 0) {
            const int64 usecBackup = S.m_usecTimeLastRecv + k_usecRelayBackupKeepalive;
            if (usecNow >= usecBackup) {
                eRequest = k_EStatsAckRequest_Delayed;
                pszReason = "RelayBackupKeepalive";
            } else {
                usecNextSession = std::min(usecNextSession, usecBackup);
                if (!pszReason) {
                    usecNextThink = std::min(usecNextThink, usecBackup);
                    continue;
                }
            }
        }
        if (pszReason) {
            SendSessionStats(*pSession, eRequest, false, usecNow, pszReason);
            usecNextSession = INT64_MAX;
            EStatsAckRequest eAgain;
            if (S.GetSendStatsReason(usecNow, eAgain, usecNextSession))
                AssertMsg(false, "[%s] After sending stats, we still need to send for %s", m_connection.GetDescription(),
                          pszReason);
        }
        if (usecNextSession <= usecNow)
            AssertMsg(false, "usecNextThinkSession > usecNow");
        else
            usecNextThink = std::min(usecNextThink, usecNextSession);
    }
    m_thinkSessionStats.EnsureMinThinkTime(usecNextThink);
}

void CConnectionTransportQRNBase::CSessionStatsThinker::Think(int64 usecNow)
{
    ConnectionLock &lock = m_owner.m_connection.GetLock();
    m_owner.ThinkSessionStats(usecNow);
    lock.unlock();
}

bool CConnectionTransportQRNBase::BSendSessionStatsForPing(ClientRelaySession *pSession, int64 usecNow,
                                                           const char *pszReason)
{
    ConnectionScopeLock lock(m_connection.GetLock(), "BSendSessionStatsForPing");
    if (ActiveSessionRank(pSession) < 0 || m_connection.GetWireState() != k_EKelvoNetworkingConnectionState_Connected)
        return false;
    return SendSessionStats(*pSession, k_EStatsAckRequest_Immediate, false, usecNow, pszReason);
}

// ---------------------------------------------------------------------------------------------
// Building the message
// ---------------------------------------------------------------------------------------------

void ComputeStatsFlagsAndSize(QRNSendPacketContext &ctx)
{
    auto &msg = ctx.m_msg;
    uint32 nImplied = 0;
    if (msg.has_quality_relay())
        nImplied |= k_nRelayStatsFlag_AckRequestRelay;
    if (msg.has_quality_e2e())
        nImplied |= k_nRelayStatsFlag_AckRequestE2E;
    if (ctx.m_nFlags & ~nImplied)
        msg.set_flags(nImplied | ctx.m_nFlags);
    else
        msg.clear_flags();
    ctx.m_cbMsgSize = int(msg.ByteSizeLong());
    ctx.m_cbTotalSize = ctx.m_cbMsgSize == 0 ? 0 : ctx.m_cbMsgSize + VarintSize(uint64(ctx.m_cbMsgSize));
}

void PopulateSessionStats(CConnectionTransportQRNBase &transport, QRNSendPacketContext &ctx, EStatsAckRequest eRequest,
                          int nEndToEndLevel, int nFixedOverhead, uint32 nFlags, uint32 nExtraFlags)
{
    ClientRelaySession &session = *ctx.m_pSession;
    auto &S = session.m_stats;
    auto &E = transport.m_connection.m_statsEndToEnd;
    const int64 usecNow = ctx.m_usecNow;
    uint32 F = nFlags;
    int K = 0;

    // 1. The relay ack request.
    F |= RelayAckRequestFlags(S, eRequest, usecNow, &K);

    // 2. Relay statistics that are due.
    ctx.m_nRelayStatsNeed = S.GetStatsSendNeed(usecNow);
    if (ctx.m_nRelayStatsNeed & k_nSendStats_Due)
        S.PopulateStatsMessage(ctx.m_nRelayStatsNeed & k_nSendStats_Due, *ctx.m_msg.mutable_quality_relay(), usecNow);

    // 3. The pended acks.
    const RelaySessionAcks &acks = session.m_acks;
    for (int i = 0; i < acks.m_nPendedAcks; ++i)
        ctx.m_msg.add_ack_relay(RelayAckWord(acks.m_arPendedAcks[i], usecNow, ctx.m_pszReason));

    // 4. End to end.
    const auto Closing = [&]() {
        if (F != 0) {
            if (K != 0)
                F |= k_nRelayStatsFlag_AckRequestRelay;
        } else if (K != 0 && (acks.m_nPendedAcks > 0 || ctx.m_nRelayStatsNeed != 0 ||
                              (nEndToEndLevel > 0 && ctx.m_nEndToEndStatsNeed != 0))) {
            F = k_nRelayStatsFlag_AckRequestRelay;
        }
    };
    ctx.m_nEndToEndStatsNeed = 0;
    if (nEndToEndLevel >= 1) {
        ctx.m_nEndToEndStatsNeed = E.GetStatsSendNeed(usecNow);
        if (ctx.m_nEndToEndStatsNeed & k_nSendStats_Due)
            E.PopulateStatsMessage(ctx.m_nEndToEndStatsNeed & k_nSendStats_Due, *ctx.m_msg.mutable_quality_e2e(), usecNow);
        const bool bEUrgent = E.m_nReplyTimeoutsSinceLastRecv > 0 && E.m_eActivityLevel == ELinkActivityLevel::Active &&
                              usecNow - E.m_usecLastSendPacketExpectingImmediateReply >= k_usecRelayUrgentPingSpacing;
        const uint32 nAsDelayed = k_nRelayStatsFlag_AckRequestE2E | (K != 0 ? k_nRelayStatsFlag_AckRequestRelay : 0);
        if ((eRequest == k_EStatsAckRequest_Immediate && nEndToEndLevel == 2) || bEUrgent) {
            F |= k_nRelayStatsFlag_AckRequestRelay | k_nRelayStatsFlag_AckRequestE2E | k_nRelayStatsFlag_AckRequestImmediate;
        } else if (eRequest == k_EStatsAckRequest_Delayed && nEndToEndLevel == 2) {
            F |= nAsDelayed;
        } else if (usecNow - E.m_usecTimeLastRecv >= k_usecRelayKeepAliveActive && E.m_usecInFlightReplyTimeout != 0) {
            if (E.m_eActivityLevel == ELinkActivityLevel::Active ||
                (E.m_eActivityLevel == ELinkActivityLevel::Idle && usecNow - E.m_usecTimeLastRecv >= k_usecRelayKeepAliveIdle))
                F |= nAsDelayed;
            else
                Closing();
        } else if (E.m_eActivityLevel == ELinkActivityLevel::Active) {
            const int64 t = usecNow - LastPingActivity(E);
            if (t > k_usecRelayPingStaleRequest) {
                F |= nAsDelayed;
            } else if (F != 0 || acks.m_nPendedAcks > 0 || ctx.m_nRelayStatsNeed != 0 || ctx.m_nEndToEndStatsNeed != 0) {
                if (K != 0)
                    F |= k_nRelayStatsFlag_AckRequestRelay;
                if (t > k_usecRelayPingStaleWarn)
                    F |= k_nRelayStatsFlag_AckRequestE2E;
            } else {
                F = 0;
            }
        } else {
            Closing();
        }
    } else {
        Closing();
    }

    // 5. Flags and size; the extra flags only ride on a flags field that is there anyway.
    ctx.m_nFlags = F;
    ComputeStatsFlagsAndSize(ctx);
    if (ctx.m_msg.has_flags() && nExtraFlags) {
        ctx.m_nFlags |= nExtraFlags;
        ctx.m_msg.set_flags(ctx.m_msg.flags() | nExtraFlags);
        ComputeStatsFlagsAndSize(ctx);
    }

    // 6. The room left for the payload.
    const int cbMaxEncrypted = transport.m_connection.m_cbMaxPlaintextPayload + transport.m_connection.m_cbCryptOverhead;
    if (ctx.m_cbTotalSize < 0)
        AssertMsg(false, "m_cbTotalSize >= 0");
    ctx.m_cbMaxEncryptedPayload = cbMaxEncrypted - nFixedOverhead - ctx.m_cbTotalSize;
    if (ctx.m_cbMaxEncryptedPayload < 0) {
        AssertMsg(false, "m_cbMaxEncryptedPayload >= 0");
        ctx.m_cbMaxEncryptedPayload = 0;
    }

    // 7. Ready statistics ride along when the packet has room for them (decided when writing).
    const int nRelayReady = ctx.m_nRelayStatsNeed & (k_nSendStats_Instantaneous_Ready | k_nSendStats_Lifetime_Ready);
    const int nE2EReady = ctx.m_nEndToEndStatsNeed & (k_nSendStats_Instantaneous_Ready | k_nSendStats_Lifetime_Ready);
    if (nRelayReady)
        S.PopulateStatsMessage(nRelayReady, *ctx.m_msg.mutable_quality_relay(), usecNow);
    if (nE2EReady)
        E.PopulateStatsMessage(nE2EReady, *ctx.m_msg.mutable_quality_e2e(), usecNow);
    if (nRelayReady || nE2EReady)
        ComputeStatsFlagsAndSize(ctx);
}

// ---------------------------------------------------------------------------------------------
// A router's statistics
// ---------------------------------------------------------------------------------------------

namespace {

// Each ack word: the statistics in flight and the expected acks (a match gives a relay ping).
void ProcessRelayAcks(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                      int64 usecNow)
{
    auto &S = session.m_stats;
    std::vector<PacketAck> &vec = session.m_acks.m_vecExpectedAcks;
    for (uint32 nWord : msg.ack_relay()) {
        const uint16 nSeq = uint16(nWord >> 16);
        const int64 usecHeld = int64(nWord & 0xFFFF) * k_usecAckHoldUnit;
        if (S.m_pktNumInFlight != 0) {
            const int64 nLastSent = S.m_nNextSendSequenceNumber - 1;
            const int64 nFull = nLastSent + int16(uint16(nSeq - uint16(nLastSent)));
            if (nFull == S.m_pktNumInFlight)
                S.StatsInFlightAcked(usecNow);
        }
        for (size_t i = 0; i < vec.size();) {
            const int nDiff = int(uint16(nSeq - vec[i].m_nWireSeq));
            if (nDiff == 0) {
                const int64 usecSent = usecNow - vec[i].MicrosecondsAge(usecNow);
                vec.erase(vec.begin() + ptrdiff_t(i));
                if (usecSent <= 0 || usecSent >= usecNow)
                    break;
                const int nPing = int((usecNow - usecSent - usecHeld) / 1000);
                if (nPing < -1 || nPing > k_nMaxRelayAckPingMS)
                    break;
                int nRecorded = std::max(nPing, 0);
                RelayServer *pServer = session.m_pServer;
                if (pServer) {
                    const int nOverride = pServer->m_pCluster->m_nPingOverride;
                    if (nOverride >= 0)
                        nRecorded = nOverride;
                    pServer->RecordPingResult(nRecorded, usecNow);
                }
                S.RecordPing(nRecorded, usecNow);
                break;
            }
            if (nDiff <= k_nAckWindow) {
                // An older entry: it may still be acknowledged later.
                ++i;
                continue;
            }
            if (nDiff >= 0x10000 - k_nAckWindow) {
                // The entry is newer than the ack: n is no longer expected.
                break;
            }
            vec[i].MicrosecondsAge(usecNow);
            break;
        }
    }
}

// The ack we owe the router for its packet (seq_num_r2c).
void PendRelayAck(ClientRelaySession &session, uint16 nSeq, bool bImmediate, int64 usecNow)
{
    RelaySessionAcks &a = session.m_acks;
    if (a.m_nPendedAcks > 0 && a.m_arPendedAcks[a.m_nPendedAcks - 1].m_nWireSeq == nSeq) {
        // already owed
    } else if (a.m_nPendedAcks < k_nMaxPendedRelayAcks) {
        a.m_arPendedAcks[a.m_nPendedAcks++].Set(nSeq, usecNow);
    } else if (bImmediate) {
        a.m_arPendedAcks[k_nMaxPendedRelayAcks - 1].Set(nSeq, usecNow);
    } else {
        return;
    }
    if (bImmediate)
        a.m_bPendedAckImmediate = true;
}

// When the session's statistics think must run next for what this message changed.
int64 NextSessionStatsThink(ClientRelaySession &session, int64 usecNow)
{
    auto &S = session.m_stats;
    if (S.m_eActivityLevel == ELinkActivityLevel::Disconnected)
        return INT64_MAX;
    int64 T = INT64_MAX;
    bool bLastStep = false;
    int64 usecDeadline = INT64_MAX;
    const bool bActive = S.m_eActivityLevel == ELinkActivityLevel::Active;
    if (S.m_nReplyTimeoutsSinceLastRecv == 0 || !bActive) {
        if (S.m_usecInFlightReplyTimeout != 0) {
            T = S.m_usecInFlightReplyTimeout;
            bLastStep = true;
        } else {
            const bool bShort = S.m_nReplyTimeoutsSinceLastRecv == 0 && bActive;
            if (!bShort && S.m_eActivityLevel != ELinkActivityLevel::Idle)
                AssertMsg(false, "m_eActivityLevel == ELinkActivityLevel::Idle");
            usecDeadline = S.m_usecTimeLastRecv + (bShort ? k_usecRelayKeepAliveActive : k_usecRelayKeepAliveIdle);
        }
    } else {
        const int64 u = S.m_usecLastSendPacketExpectingImmediateReply + k_usecRelayUrgentPingSpacing;
        if (usecNow >= u)
            return usecNow;
        T = u;
        if (S.m_usecInFlightReplyTimeout != 0) {
            T = std::min(T, S.m_usecInFlightReplyTimeout);
            bLastStep = true;
        } else {
            usecDeadline = S.m_usecTimeLastRecv + k_usecRelayKeepAliveActive;
        }
    }
    if (!bLastStep) {
        if (usecNow >= usecDeadline)
            return usecNow;
        T = std::min(T, usecDeadline);
    }
    if (S.m_eActivityLevel != ELinkActivityLevel::Idle && S.GetDueStatsReason(usecNow, k_rgpszRelayStatsReasons, T))
        return usecNow;
    const RelaySessionAcks &a = session.m_acks;
    if (a.m_nPendedAcks == 0)
        return T;
    if (a.m_bPendedAckImmediate)
        return usecNow;
    const int64 usecAge = a.m_arPendedAcks[0].MicrosecondsAge(usecNow);
    if (usecAge >= k_usecRelayAckPendedMax || a.m_nPendedAcks >= k_nMaxPendedRelayAcks)
        return usecNow;
    return std::min(T, usecNow - usecAge + k_usecRelayAckPendedMax);
}

} // namespace

void ProcessRelayStatsForSession(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                 int64 usecNow)
{
    if (msg.has_quality_relay())
        session.m_stats.RecordPeerStats(msg.quality_relay(), usecNow);
    ProcessRelayAcks(session, msg, usecNow);
    const uint32 nFlags = msg.flags();
    if ((nFlags & k_nRelayStatsFlag_AckRequestRelay) || msg.has_quality_relay()) {
        AssertMsg(msg.has_seq_num_r2c(), "msgStatsIn.has_seq_num_r2c()");
        if (msg.has_seq_num_r2c())
            PendRelayAck(session, uint16(msg.seq_num_r2c()), (nFlags & k_nRelayStatsFlag_AckRequestImmediate) != 0, usecNow);
    }
}

void ProcessRelayStatsCommon(CConnectionTransportQRNBase &transport, ClientRelaySession &session,
                             const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg, bool bInline, int64 usecNow)
{
    RelayServer *pServer = session.m_pServer;
    CKelvoNetworkConnectionBase &conn = transport.m_connection;
    auto &E = conn.m_statsEndToEnd;
    if (pServer && msg.has_seconds_until_shutdown())
        pServer->m_pServerPrimaryTransport->NoteGoingOffline(int(std::min<uint32>(msg.seconds_until_shutdown(), INT32_MAX)),
                                                             usecNow);
    if (pServer && msg.has_scoring_penalty_relay_cluster())
        pServer->SetClusterSelectionPenalty(int(std::min<uint32>(msg.scoring_penalty_relay_cluster(), INT32_MAX)));
    if (msg.has_quality_e2e())
        E.RecordPeerStats(msg.quality_e2e(), usecNow);

    ClientRelaySession *pPrimary = transport.PrimarySession();
    if (pServer && msg.migrate_request_ip() != 0 && msg.migrate_request_port() != 0 && pPrimary &&
        pPrimary->m_pServer == pServer && msg.migrate_request_port() <= 0xFFFF) {
        CIPAndPort adr;
        adr.SetIPv4(msg.migrate_request_ip());
        adr.SetPort(uint16(msg.migrate_request_port()));
        if (!(adr.BEqual(pServer->m_adrMigrationRequest) && adr.GetPort() == pServer->m_adrMigrationRequest.GetPort())) {
            char szAdr[64];
            adr.ToString(szAdr, sizeof(szAdr));
            SpewMsg("[%s] Received request to migrate to %s from %s.", conn.GetDescription(), szAdr, pServer->Name());
            pServer->m_adrMigrationRequest = adr;
            transport.m_eMigrationState = 1;
            transport.m_idxServerMigrationTarget = -1;
        }
    }
    if (BSpewLevelEnabled(k_ESpewLevel_Debug))
        SpewDebug("[%s] Recvd %s stats from %s:%s\n", conn.GetDescription(), bInline ? "inline" : "standalone",
                  pServer ? transport.DescribeRelay(*pServer).c_str() : "?", DescribeRelayStatsMsg(msg).c_str());

    // The relay link's part: the router's report, acks that become pings, the ack we owe.
    ProcessRelayStatsForSession(session, msg, usecNow);

    const uint32 nFlags = msg.flags();
    if (msg.has_seq_num_e2e() && ((nFlags & k_nRelayStatsFlag_AckRequestE2E) || msg.has_quality_e2e())) {
        conn.SNP_CheckPacketGapSentinel();
        if (nFlags & k_nRelayStatsFlag_AckRequestImmediate)
            conn.m_receiverState.ScheduleAllAcksBy(1);
        else
            conn.m_receiverState.ScheduleAllAcksBy(usecNow + 50000);
        const int64 usecFlush = conn.m_receiverState.TimeWhenFlushAcks();
        if (usecFlush != INT64_MAX)
            conn.EnsureMinThinkTime(usecFlush);
    }
    const int64 usecNext = NextSessionStatsThink(session, usecNow);
    if (usecNext != INT64_MAX)
        transport.m_thinkSessionStats.EnsureMinThinkTime(usecNext);
}

// ---------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------

namespace {

template <typename Msg> std::string DescribeBase(const Msg &msg)
{
    std::string s;
    const uint32 f = msg.flags();
    if (f & k_nRelayStatsFlag_AckRequestRelay)
        s += " request_ack_relay";
    if (f & k_nRelayStatsFlag_AckRequestE2E)
        s += " request_ack_e2e";
    if (f & k_nRelayStatsFlag_AckRequestImmediate)
        s += " request_ack_asap";
    if (msg.quality_relay().has_lifetime())
        s += " relay.life";
    if (msg.quality_relay().has_instantaneous())
        s += " relay.rate";
    if (msg.quality_e2e().has_lifetime())
        s += " e2e.life";
    if (msg.quality_e2e().has_instantaneous())
        s += " e2e.rate";
    if (msg.ack_relay_size() > 0)
        s += " ack_relay";
    return s;
}

} // namespace

std::string DescribeRelayStatsMsg(const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg)
{
    std::string s = DescribeBase(msg);
    char sz[64];
    if (msg.has_routes())
        s += " routes";
    if (msg.flags() & k_nRelayStatsFlag_NotPrimarySession)
        s += " backup_session";
    if (msg.flags() & k_nRelayStatsFlag_NotPrimaryTransportE2E)
        s += " backup_transport";
    if (msg.has_ack_peer_routes_revision()) {
        snprintf(sz, sizeof(sz), " ack_routes(%d)", int(msg.ack_peer_routes_revision()));
        s += sz;
    }
    AssertMsg(msg.has_forward_target_relay_routing_token() == msg.has_forward_target_revision(),
              "msgStatsIn.has_forward_target_relay_routing_token() == msgStatsIn.has_forward_target_revision()");
    if (msg.has_forward_target_relay_routing_token()) {
        snprintf(sz, sizeof(sz), " fwd_target(%d)", int(msg.forward_target_revision()));
        s += sz;
    }
    return s.empty() ? msg.ShortDebugString() : s;
}

std::string DescribeRelayStatsMsg(const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg)
{
    std::string s = DescribeBase(msg);
    char sz[96];
    if (msg.has_seconds_until_shutdown())
        s += " downwarn";
    if (msg.has_routes())
        s += " routes";
    if (msg.flags() & k_nRelayStatsFlag_NotPrimaryTransportE2E)
        s += " backup_transport";
    if (msg.has_ack_peer_routes_revision()) {
        snprintf(sz, sizeof(sz), " ack_routes(%d)", int(msg.ack_peer_routes_revision()));
        s += sz;
    }
    if (msg.has_ack_forward_target_revision()) {
        snprintf(sz, sizeof(sz), " ack_relay_fwd_target(%d)", int(msg.ack_forward_target_revision()));
        s += sz;
    }
    if (msg.has_migrate_request_ip()) {
        CIPAndPort adr;
        adr.SetIPv4(msg.migrate_request_ip());
        adr.SetPort(uint16(msg.migrate_request_port()));
        char szAdr[64];
        adr.ToString(szAdr, sizeof(szAdr));
        snprintf(sz, sizeof(sz), " migrate(%s)", szAdr);
        s += sz;
    }
    return s.empty() ? msg.ShortDebugString() : s;
}

} // namespace KelvoNetworkingSocketsLib
