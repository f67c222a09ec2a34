// Direct-UDP connections of the networking library: the UDP framing of data packets (inline
// statistics, the time since the previous packet, the encrypted chunk) and of the small control
// messages, the transport that owns one bound UDP socket, the connection made by address with
// its four-message handshake, the listen socket that answers strangers without keeping state,
// and loopback connection pairs joined by two real sockets on 127.0.0.1.
//
// Threads and locks: everything here runs on the thread that polls the library's sockets (the
// service thread, or the application's thread in manual poll mode) or on an application thread
// inside an API call, always with the library's global lock held; the per-connection parts also
// hold the connection's lock. The listen socket's handlers for strangers hold only the global
// lock.
#pragma once

#include <string>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_listensocket.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"
#include "kelvonetworkingsockets_messages_udp.pb.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkConnectionUDP;
class CKelvoNetworkListenSocketDirectUDP;

// Framing limits.
constexpr int k_cbUDPMaxPacket = 1300;            // every datagram we send or parse
constexpr int k_cbUDPDataHeader = 7;              // lead byte, to-connection id, packet number
constexpr int k_cbUDPMinPaddedMsg = 512;          // a padded control message is never shorter
constexpr int k_cbUDPPaddedMsgHeader = 3;         // lead byte and 16-bit message length
constexpr int k_cbUDPMaxTinyPacket = 4;           // datagrams this short are dropped at once
constexpr int k_cbUDPMaxStatsVarint = 5;
constexpr int64 k_usecUDPMaxTimeSincePrev = 250000; // longer gaps are not written
constexpr int k_nUDPTimeSincePrevShift = 4;         // the field counts units of 16 us
constexpr int64 k_usecBadPacketReportInterval = 1999999;
constexpr int64 k_usecAckStatsDelay = 50000;

// Data-packet flags of the lead byte.
constexpr uint8 k_nUDPDataFlag_Data = 0x80;
constexpr uint8 k_nUDPDataFlag_StatsBlob = 0x01;
constexpr uint8 k_nUDPDataFlag_TimeSincePrev = 0x02;

// Handshake constants.
constexpr int k_nUDPChallengeTimeShift = 20;       // the challenge clock ticks every 1,048,576 us
constexpr int k_nUDPChallengeMaxAgeTicks = 3;
constexpr int64 k_usecUDPMaxPingFromTimestamp = 2000000;
constexpr uint32 k_nUDPMaxPingEstimateMS = 1500;
constexpr int64 k_usecUDPMaxHandshakeTimestampAge = 4000000;
constexpr int k_cbUDPChallengeSecret = 16;
// Connections of one listen socket that wait for the application's accept; requests beyond
// this are dropped (the client retries).
constexpr int k_nUDPMaxConnectionsAwaitingAccept = 256;

// End reasons this transport gives: the peer answered with NoConnection; the peer's ConnectOK
// named no valid connection id.
constexpr int k_nUDPEndReason_PeerSentNoConnection = 5010;
constexpr int k_nUDPEndReason_BadConnectionID = 4002;

// Transport kinds of the detailed status.
constexpr int k_nUDPTransportKind_LocalHost = 2;
constexpr int k_nUDPTransportKind_UDP = 3;
constexpr int k_nUDPTransportKind_UDPProbablyLocal = 4;

// True when more than 1,999,999 us passed since it last returned true (or it never did), and
// then remembers usecNow; false otherwise, changing nothing. One clock for the process; global
// lock held.
bool BAllowBadPacketReport(int64 usecNow);
// "[from] Ignored bad <type>.  <reason>" at detail level 5 (when enabled); the reason is
// formatted into 2048 bytes and trailing white space is stripped. Call only after
// BAllowBadPacketReport said yes.
void ReportBadUDPPacket(const char *pszFrom, const char *pszMsgType, const char *pszFmt, ...) KBASE_PRINTF_FORMAT(3, 4);
// " request_ack", " request_ack_immediate", " backup_transport", " stats.life", " stats.rate"
// for what the message holds, in that order; empty when it holds none of them.
std::string DescribeUDPStatsFlags(const CMsgKelvoSockets_UDP_Stats &msg);
// The transport kind for a connection's info: 2 for exactly 127.0.0.1 or ::1, else 4 with the
// fast-link flag, else 3.
int UDPTransportKind(const KelvoNetConnectionInfo_t &info);
// The larger of IP_AllowWithoutAuth and, for a local-host peer, IPLocalHost_AllowWithoutAuth.
int EffectiveIPAllowWithoutAuth(const ConnectionConfig &config, bool bLocalHostPeer);
// Address conversions (IPv4 as IPv4-mapped IPv6 in KelvoNetworkingIPAddr).
void IPAndPortToKelvoAddr(const CIPAndPort &from, KelvoNetworkingIPAddr &to);
void KelvoAddrToIPAndPort(const KelvoNetworkingIPAddr &from, CIPAndPort &to);
// Whether the address is a loopback one (127.x.y.z or ::1), any port.
bool BIsLoopbackIPAndPort(const CIPAndPort &addr);
// An address as the UDP transport's log lines show it (IPv4 without the mapped prefix).
inline void AddrText(const CIPAndPort &addr, char (&sz)[64])
{
    KelvoNetworkingIPAddr a;
    IPAndPortToKelvoAddr(addr, a);
    a.ToString(sz, sizeof(sz), true);
}

// The statistics a data packet carries, written from and read into the end-to-end tracker.
void UDP_PopulateStatsMessage(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker, int nNeedBits,
                              CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow);
void UDP_RecordPeerStats(LinkStatsTracker<LinkStatsTrackerEndToEnd> &tracker,
                         const CMsgKelvoDatagramConnectionQuality &msg, int64 usecNow);

class CConnectionTransportUDPBase;

// The send context of one data packet: what SNP reads (time, room, reason) and the inline
// statistics being built. Lives on the stack of SendDataPacket / SendEndToEndStatsMsg.
struct UDPSendPacketContext_t : SendPacketContext_t
{
    int m_nFlags = 0;
    CMsgKelvoSockets_UDP_Stats m_msg;
    int m_cbMsgSize = 0;
    int m_cbTotalSize = 0;
    int m_nStatsNeed = 0;

    UDPSendPacketContext_t(int64 usecNow, const char *pszReason)
    {
        m_usecNow = usecNow;
        m_pszReason = pszReason;
    }
    // Flags, statistics and sizes for the transport; m_cbMaxEncryptedPayload from the MTU.
    void Populate(int cbHdrReserve, EStatsReplyRequest eReplyRequest, CConnectionTransportUDPBase &transport);
    // The flags field by the implied-flags rule, then both sizes again.
    void SetFlagsAndSizes();
};

// Puts encrypted chunks into data packets and reads them back; sends and reads the close and
// no-connection messages. The owning connection's lock is held in every call.
class CConnectionTransportUDPBase : public CConnectionTransport
{
public:
    explicit CConnectionTransportUDPBase(CKelvoNetworkConnectionBase &connection) : CConnectionTransport(connection) {}

    // As CConnectionTransport: false when nothing went (the message protocol's packet send
    // failed); its reliable segments go again.
    bool SendDataPacket(int64 usecNow) override;
    // Frames the chunk as one data packet. Bytes sent, or 0 (nothing sent: no room, no socket
    // or the socket refused).
    int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx) override;
    void SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason) override;
    // The transport kind of this link (localhost, UDP or probably local) into the status.
    void FillDetailedStatus(DetailedConnectionStatus &status, int64 usecNow) override;

    // Trims the inline statistics until they fit cbAvail (dropping ready parts first).
    void SerializeStatsBlob(UDPSendPacketContext_t &ctx, int cbAvail);
    virtual void TrackSentStats(UDPSendPacketContext_t &ctx);
    // Whether the packet being built should ask the peer for an end-to-end reply for this
    // transport's own sake (beside what the connection's statistics ask). No state changes.
    virtual bool BWantsEndToEndPingRequest(int64) const { return false; }
    // A data packet passed every check; pStats is its inline statistics (null when none).
    virtual void RecvValidUDPDataPacket(RecvPacketContext_t &, const CMsgKelvoSockets_UDP_Stats *) {}

    // Readers; pPkt is the whole datagram.
    void Received_Data(const uint8 *pPkt, int cbPkt, int64 usecNow);
    void RecvStats(const CMsgKelvoSockets_UDP_Stats &msg, int64 usecNow);
    void Received_ConnectionClosed(const CMsgKelvoSockets_UDP_ConnectionClosed &msg, int64 usecNow);
    void Received_NoConnection(const CMsgKelvoSockets_UDP_NoConnection &msg, int64 usecNow);

    // ConnectionClosed with the end reason and text (NoConnection once the peer closed first).
    void SendConnectionClosed();
    // Nothing is sent (after a report) when both ids are 0.
    void SendNoConnection(uint32 unFromConnectionID, uint32 unToConnectionID);
    // Plain / padded control messages; false when too large (asserted) or not sent.
    bool SendMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg);
    bool SendPaddedMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg);

    // One datagram; false when it did not go.
    virtual bool SendPacket(const void *pData, int cbData) = 0;
    virtual bool SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal) = 0;

protected:
    ~CConnectionTransportUDPBase() override = default;
};

// The transport of a direct connection: one bound socket (dedicated, a host on a listen
// socket's shared socket, or one end of a loopback pair).
class CConnectionTransportUDP final : public CConnectionTransportUDPBase
{
public:
    explicit CConnectionTransportUDP(CKelvoNetworkConnectionUDP &connection);

    // A dedicated socket to addrRemote. False: errMsg says why, no socket.
    bool BConnect(const CIPAndPort &addrRemote, char (&errMsg)[1024]);
    // A remote host on the shared socket. False: no socket (the address already has a host).
    bool BAccept(CSharedSocket *pSharedSock, const CIPAndPort &addrRemote);
    // Two sockets on 127.0.0.1 bound to each other, the first for pTransports[0]. False: errMsg
    // says why; neither transport has a socket.
    static bool CreateLoopbackPair(CConnectionTransportUDP *pTransports[2], char (&errMsg)[1024]);

    void TransportFreeResources() override;
    // Whether the transport still has its socket (false once it was freed).
    bool BCanSendEndToEndConnectRequest() const override { return m_pSocket != nullptr; }
    bool BCanSendEndToEndData() const override { return m_pSocket != nullptr; }
    void SendEndToEndConnectRequest(int64 usecNow) override;
    void FillConnectionInfo(KelvoNetConnectionInfo_t &info) override;
    void TransportConnectionStateChanged(int eOldState) override;
    // As SendPacketGather for one buffer.
    bool SendPacket(const void *pData, int cbData) override;
    // Sends at once, or copies the datagram into the open send batch (true: kept). False: no
    // socket (asserted), the system refused it, or it does not fit the batch (asserted); it is
    // counted as sent only when it went at once.
    bool SendPacketGather(int nChunks, const iovec_t *pChunks, int cbSendTotal) override;
    // The send batch: one per thread, held by one transport from BBeginSendBatch to
    // FlushSendBatch (false when the thread's batch is held already or there is no socket);
    // its datagrams leave in one system call.
    bool BBeginSendBatch() override;
    bool BSendBatchFull() const override;
    int FlushSendBatch() override;
    // Closes this transport's batch and gives the thread's batch back; the number of datagrams
    // it held, left in the thread's batch unsent (0: no batch was open).
    int TakeSendBatch();

    // Handshake steps on the connection's own socket.
    void Received_ChallengeReply(const CMsgKelvoSockets_UDP_ChallengeReply &msg, int64 usecNow);
    void Received_ConnectOK(const CMsgKelvoSockets_UDP_ConnectOK &msg, int64 usecNow);
    void Received_ChallengeOrConnectRequest(const char *pszDebugPacketType, uint32 unPacketConnectionID, int64 usecNow);
    void SendConnectOK(int64 usecNow);

    // The bound socket's receive callback; pContext is the transport.
    static void PacketReceived(const RecvPktInfo_t &info, void *pContext);

    // The connection this transport belongs to, as its own kind; never fails.
    CKelvoNetworkConnectionUDP &ConnectionUDP() const;

    IBoundUDPSocket *m_pSocket = nullptr;

private:
    ~CConnectionTransportUDP() override;
    // Whether this transport holds its thread's send batch open.
    bool m_bSendBatchOpen = false;
    void DispatchControlPacket(const RecvPktInfo_t &info);
};

// A connection by IP address and port.
class CKelvoNetworkConnectionUDP : public CKelvoNetworkConnectionBase
{
public:
    // Returned locked through scopeLock.
    CKelvoNetworkConnectionUDP(IConnectionSocketsInterface *pInterface, ConnectionScopeLock &scopeLock);

    // Opens a socket to the address and starts connecting. False: errMsg (1024) says why; the
    // caller queues the connection for destruction.
    bool BInitConnect(const KelvoNetworkingIPAddr &addressRemote, int nOptions,
                      const KelvoNetworkingConfigOption_t *pOptions, char *errMsg);
    // The server side of a valid ConnectRequest: a host on the shared socket, the child of the
    // listen socket, the crypto handshake done, Connecting. False: errMsg says why; the caller
    // queues the connection for destruction.
    bool BInitAccept(CKelvoNetworkListenSocketDirectUDP *pParent, const CIPAndPort &addrFrom,
                     CSharedSocket *pSharedSock, const KelvoNetworkingIdentity &identityRemote,
                     uint32 unConnectionIDRemote, const CMsgKelvoDatagramCertificateSigned &msgCert,
                     const CMsgKelvoDatagramSessionCryptInfoSigned &msgCryptSessionInfo, char *errMsg);
    // Our identity, from the interface or (when unauthenticated use is allowed) the local host.
    // False: errMsg says why.
    bool BEnsureLocalIdentity(bool bLocalHostPeer, char *errMsg);

    // Sends ConnectOK and enters Connected: k_EResultOK. k_EResultFail (asserted) without a
    // transport.
    EResult AcceptConnection(int64 usecNow) override;
    void GetConnectionTypeDescription(char (&szDescription)[80]) const override;
    // By the effective IP_AllowWithoutAuth (the local-host value for a loopback peer):
    // k_nAllowUnsignedCert_Refuse for 0 or less, _Warn for 1, _Allow above; our own unsigned
    // certificate follows the same rule.
    int AllowRemoteUnsignedCert() override;
    int AllowLocalUnsignedCert() override { return AllowRemoteUnsignedCert(); }

    CConnectionTransportUDP *TransportUDP() const { return static_cast<CConnectionTransportUDP *>(m_pTransport); }

    // An accepted connection's handshake timestamps: when the ConnectRequest arrived and the
    // client's my_timestamp in it (0 when none).
    int64 m_usecHandshakeRecvTime = 0;
    uint64 m_ulHandshakeRemoteTimestamp = 0;

protected:
    ~CKelvoNetworkConnectionUDP() override = default;
};

// One end of a loopback pair: unsigned certificates are always fine.
class CKelvoNetworkConnectionlocalhostLoopback final : public CKelvoNetworkConnectionUDP
{
public:
    CKelvoNetworkConnectionlocalhostLoopback(IConnectionSocketsInterface *pInterface,
                                             const KelvoNetworkingIdentity &identity, ConnectionScopeLock &scopeLock);
    int AllowRemoteUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }
    int AllowLocalUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }

    // Two connected connections (A first, built with identity 2; B with identity 1), Connected
    // on return and without callbacks. Global lock held. False (after a report): both outputs
    // null and both connections queued for destruction.
    static bool APICreateSocketPair(IConnectionSocketsInterface *pInterface,
                                    CKelvoNetworkConnectionlocalhostLoopback *pConns[2],
                                    const KelvoNetworkingIdentity pIdentities[2]);

private:
    ~CKelvoNetworkConnectionlocalhostLoopback() override = default;
};

// A listen socket on a local address: strangers get stateless answers; a valid ConnectRequest
// makes a child connection that waits for the application. Global lock held throughout.
class CKelvoNetworkListenSocketDirectUDP final : public CKelvoNetworkListenSocketBase
{
public:
    explicit CKelvoNetworkListenSocketDirectUDP(IConnectionSocketsInterface *pInterface);
    // Binds the shared socket and draws the challenge secret. False: errMsg (1024) says why;
    // the caller destroys the listen socket.
    bool BInit(const KelvoNetworkingIPAddr &localAddr, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
               char *errMsg);
    // The shared socket's bound address into *pAddress when given. False (asserted) while no
    // socket is bound; *pAddress is untouched.
    bool APIGetAddress(KelvoNetworkingIPAddr *pAddress) override;

    uint64 GenerateChallenge(uint16 nTime, const CIPAndPort &addr) const;
    void Received_ChallengeRequest(const CMsgKelvoSockets_UDP_ChallengeRequest &msg, const CIPAndPort &addrFrom,
                                   int64 usecNow);
    void Received_ConnectRequest(const CMsgKelvoSockets_UDP_ConnectRequest &msg, const CIPAndPort &addrFrom, int cbPkt,
                                 int64 usecNow);
    void Received_ConnectionClosed(const CMsgKelvoSockets_UDP_ConnectionClosed &msg, const CIPAndPort &addrFrom);
    // Plain / padded control messages to addrTo, through SendSerialized: false when too large
    // (asserted) or not sent.
    bool SendMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, const CIPAndPort &addrTo);
    bool SendPaddedMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, const CIPAndPort &addrTo);
    // The serialized datagram to addrTo through the shared socket; false when not sent.
    bool SendSerialized(int (*pfnSerialize)(uint8, const google::protobuf::MessageLite &, uint8 (&)[k_cbUDPMaxPacket]),
                        uint8 nLeadByte, const google::protobuf::MessageLite &msg, const CIPAndPort &addrTo);

    // The shared socket's callback for senders without a connection.
    static void ReceivedFromUnknownHost(const RecvPktInfo_t &info, void *pContext);

    CSharedSocket *m_pSock = nullptr;

private:
    ~CKelvoNetworkListenSocketDirectUDP() override;
    uint8 m_challengeSecret[k_cbUDPChallengeSecret] = {};
};

// Whether a challenge made at the 16-bit tick nTimeChallenge is still good at nTimeNow (at most
// 3 ticks old, across the wrap of the tick counter).
bool BChallengeTimeFresh(uint16 nTimeNow, uint16 nTimeChallenge);

// ---- control-message framing shared by connections and the listen socket ----

// Serializes a plain message (lead byte, then the message) into buf. The size, or 0 when it
// would exceed k_cbUDPMaxPacket (asserted).
int SerializePlainUDPMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, uint8 (&buf)[k_cbUDPMaxPacket]);
// The padded form, zero-filled to at least 512 bytes; 0 when 3 + n exceeds 1300 (asserted).
int SerializePaddedUDPMsg(uint8 nLeadByte, const google::protobuf::MessageLite &msg, uint8 (&buf)[k_cbUDPMaxPacket]);
// Parses a plain / padded control message of a received datagram; false after a rate-limited
// report naming pszFrom (the message is then unusable).
bool BParsePlainUDPMsg(const RecvPktInfo_t &info, google::protobuf::MessageLite &msg, const char *pszMsgName,
                       const char *pszFrom);
bool BParsePaddedUDPMsg(const RecvPktInfo_t &info, google::protobuf::MessageLite &msg, const char *pszMsgName,
                        const char *pszFrom);
// Parses the datagram as a Msg (padded or plain) and hands it to fn; a failure is reported with
// the message's class name and fn is not called.
template <typename Msg, typename F>
void ParseUDPMsgThen(const RecvPktInfo_t &info, bool bPadded, const char *pszFrom, F fn)
{
    Msg msg;
    const std::string strName = msg.GetTypeName();
    if (bPadded ? BParsePaddedUDPMsg(info, msg, strName.c_str(), pszFrom) : BParsePlainUDPMsg(info, msg, strName.c_str(), pszFrom))
        fn(msg);
}

} // namespace KelvoNetworkingSocketsLib
