// Relay statistics and acks of a relay session's link: the ack words both directions carry, the
// acks a session owes its router and the ones it expects back (which become relay pings), what
// goes into a client-to-router statistics message and its flags, what the client does with a
// router-to-client statistics message, and the one-line texts of both messages. Everything runs
// with the global lock and the connection's lock held.
#pragma once

#include <string>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kelvonetworkingsockets/clientlib/snp/kelvonetworkingsockets_snp.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"

namespace KelvoNetworkingSocketsLib {

class CConnectionTransportQRNBase;

// Flag bits of the statistics messages.
constexpr uint32 k_nRelayStatsFlag_AckRequestRelay = 1;
constexpr uint32 k_nRelayStatsFlag_AckRequestE2E = 2;
constexpr uint32 k_nRelayStatsFlag_AckRequestImmediate = 4;
constexpr uint32 k_nRelayStatsFlag_NotPrimarySession = 8;
constexpr uint32 k_nRelayStatsFlag_NotPrimaryTransportE2E = 16;
constexpr uint32 k_nRelayStatsFlag_ClientRelayOverride = 32;

// An ack word: wire number << 16 | held time in 64 us units (0xFFFF: 4,194,240 us or more).
constexpr int k_usecAckHoldUnit = 64;
constexpr int64 k_usecMaxPackedAckHold = 0x3FFFFF;
// Decision times of the relay link (microseconds).
constexpr int64 k_usecRelayUrgentPingSpacing = 200000;
constexpr int64 k_usecRelayKeepAliveActive = 10000000;
constexpr int64 k_usecRelayKeepAliveIdle = 60000000;
constexpr int64 k_usecRelayBackupKeepalive = 45000000;
constexpr int64 k_usecRelayAckPendedMax = 250000;
constexpr int64 k_usecRelayStatsThinkInterval = 2000000;
constexpr int64 k_usecRelayPingStaleWarn = 5000000;
constexpr int64 k_usecRelayPingStaleRequest = 7000000;
// Relay pings outside -1..3000 ms are not recorded.
constexpr int k_nMaxRelayAckPingMS = 3000;
// The fixed header a client-to-router data packet spends before its statistics.
constexpr int k_cbRelayDataHeader = 9;

// What a statistics message (standalone or inline in a data packet) is being built from. Lives
// on the stack of the send.
struct QRNSendPacketContext : SendPacketContext_t
{
    CMsgKelvoDatagramConnectionStatsP2PClientToRouter m_msg;
    uint32 m_nFlags = 0;
    int m_cbMsgSize = 0;
    // Message size plus its varint length prefix; 0: nothing to carry.
    int m_cbTotalSize = 0;
    ClientRelaySession *m_pSession = nullptr;
    int m_nRelayStatsNeed = 0;
    int m_nEndToEndStatsNeed = 0;

    QRNSendPacketContext(int64 usecNow, const char *pszReason, ClientRelaySession *pSession)
    {
        m_usecNow = usecNow;
        m_pszReason = pszReason;
        m_pSession = pSession;
    }
};

// The ack word of a pended ack at usecNow. A hold over 0x3FFFFF us fails an assertion (pszWhat
// names the link) and is packed as 0xFFFF.
uint32 RelayAckWord(const PacketAck &ack, int64 usecNow, const char *pszWhat);

// The flags field by the implied-bits rule (left out when the quality parts imply every flag),
// then the message size and the inline size.
void ComputeStatsFlagsAndSize(QRNSendPacketContext &ctx);

// Fills the message: ack requests by the link's state, due relay statistics, the pended acks as
// ack words, and at end-to-end level 1 or 2 the end-to-end statistics and requests; then the
// room left for the payload and the ready statistics that may ride along. nFixedOverhead is the
// data packet's header. The message's other fields (routes, forward target) are the caller's.
void PopulateSessionStats(CConnectionTransportQRNBase &transport, QRNSendPacketContext &ctx, EStatsAckRequest eRequest,
                          int nEndToEndLevel, int nFixedOverhead, uint32 nFlags, uint32 nExtraFlags);

// Our packet asking the router for an ack went out (number m_nNextSendSequenceNumber - 1): reply
// time-out, the router's ping time-out, and the expected ack.
void TrackSentPacketExpectingRelayAck(ClientRelaySession &session, int64 usecNow, bool bAllowDelayedReply);
// Appends an expected ack unless the newest one has the same number (whose time must match).
void AddExpectedAck(std::vector<PacketAck> &vecAcks, uint16 nWireSeq, int64 usecNow);
// The acks just sent leave the pended list.
void RemoveSentPendedAcks(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg);
// The expected acks older than the link's time-out are dropped (a statistics packet among them
// counts as lost).
void ExpireExpectedAcks(ClientRelaySession &session, int64 usecNow);

// The relay link's part of a router's statistics, which needs no connection: the router's report
// of the link, its acks (relay pings for expected acks; the statistics in flight acknowledged)
// and the ack it asks us for (at most five owed; a sixth only replaces the newest when asked
// for at once). Whatever the message holds, the lists stay within their limits.
void ProcessRelayStatsForSession(ClientRelaySession &session, const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg,
                                 int64 usecNow);
// A router-to-client statistics message accepted for the session (inline in a data packet or
// standalone): downtime and penalty, the peer's reports, acks that become relay pings, a
// migration request, the ack we owe, the end-to-end ack schedule and the next session think.
void ProcessRelayStatsCommon(CConnectionTransportQRNBase &transport, ClientRelaySession &session,
                             const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg, bool bInline, int64 usecNow);

// " request_ack_relay relay.life ..." for each present part; the protobuf short text when none
// is present. Never fails.
std::string DescribeRelayStatsMsg(const CMsgKelvoDatagramConnectionStatsP2PClientToRouter &msg);
std::string DescribeRelayStatsMsg(const CMsgKelvoDatagramConnectionStatsP2PRouterToClient &msg);

} // namespace KelvoNetworkingSocketsLib
