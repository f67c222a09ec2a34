// Connections of the networking library: the connection base (state machine, think and
// time-outs, creation and ids, receive path and send entries) and the transport interface a
// connection sends through. Every member function runs with the connection's lock held
// (through m_pLock); those reached from the public control path also hold the global lock.
#pragma once

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/iconnectionsocketsinterface.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_messagequeue.h"
#include "kelvonetworkingsockets/clientlib/snp/kelvonetworkingsockets_snp.h"
#include "kelvonetworkingsockets/kelvonetworking_statsutils.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_thinker.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_crypto.h"
#include "kelvonetworkingsockets_messages.pb.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkConnectionBase;
class CKelvoNetworkPollGroup;
class CKelvoNetworkListenSocketBase;
struct DetailedConnectionStatus;
class CKelvoNetworkConnectionP2P;

// Packet size arithmetic of data packets.
constexpr int k_cbKelvoNetworkingSocketsMaxMessageNoFragment = 1300;
constexpr int k_cbKelvoNetworkingSocketsMaxUDPMsgLen = 1300;
constexpr int k_cbKelvoNetworkingSocketsMinMTUPacketSize = 200;
constexpr int k_cbKelvoNetworkingSocketsNoFragmentHeaderReserve = 52;
constexpr int k_cbKelvoNetworkingSocketsAESGCMTagSize = 16;
constexpr int k_cbMaxUnfragmentedMessageReserve = 100;
constexpr int k_cbMaxReliableSegmentReserve = 95;
// The largest message any send entry takes, and the internal ceiling (512 KiB + 16).
constexpr int k_cbMaxKelvoNetworkingSocketsMessageSizeSend = 512 * 1024;
constexpr int k_cbMaxMessageSizeSendInternal = 512 * 1024 + 16;

// Limits of the connection table and of id draws.
constexpr int k_nMaxRegisteredConnections = 8191;
constexpr int k_nMaxConnectionIDDraws = 10000;
constexpr int k_nRecentlyReleasedIDs = 256;

// Think timers (microseconds).
constexpr int64 k_usecMaxThinkInterval = 1000000;
constexpr int64 k_usecPastThinkSubstitute = 10000;
constexpr int64 k_usecCannotSendPoll = 20000;
constexpr int64 k_usecRetryInterval = 50000;
constexpr int64 k_usecUrgentPingSpacing = 200000;
constexpr int64 k_usecFinWaitTimeout = 5000000;
constexpr int64 k_usecKeepAliveActive = 10000000;
constexpr int64 k_usecKeepAliveIdle = 60000000;
constexpr int64 k_usecCleanupWarning = 20000000;
constexpr int64 k_usecOnceASecond = 999999;
constexpr int64 k_usecConnectRequestInterval = 500000;
constexpr int64 k_usecStrayReplyInterval = 249999;

// Reply requests of end-to-end statistics messages.
enum EStatsReplyRequest
{
    k_EStatsReplyRequest_NothingToSend = 0,
    k_EStatsReplyRequest_NoReply = 1,
    k_EStatsReplyRequest_DelayedOK = 2,
    k_EStatsReplyRequest_Immediate = 3,
};

// The means by which a connection's packets reach the peer.
class CConnectionTransport
{
public:
    explicit CConnectionTransport(CKelvoNetworkConnectionBase &connection) : m_connection(connection) {}
    CConnectionTransport(const CConnectionTransport &) = delete;
    CConnectionTransport &operator=(const CConnectionTransport &) = delete;

    virtual void TransportFreeResources() {}
    // Builds and sends one data packet now (what the message protocol has to send, sealed).
    // False: nothing went (the connection is not live, there was nothing to put in the packet,
    // the seal or the system's send failed); reliable segments written into it are queued to go
    // again, and the caller sends no more this think.
    virtual bool SendDataPacket(int64 usecNow) = 0;
    // Sends one sealed chunk behind the transport's header; pCtx is the transport's own packet
    // context. Returns the bytes handed to the system; 0 or less when nothing went (the chunk
    // does not fit, asserted, or the send failed), and the caller then sends the packet's
    // reliable segments again.
    virtual int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx) = 0;
    // Whether a connect request can go to the peer now. The base, for transports that never
    // send one, asserts and answers false.
    virtual bool BCanSendEndToEndConnectRequest() const;
    // Whether data packets can go to the peer now (a route is up); while false, sends wait in
    // the connection's queues.
    virtual bool BCanSendEndToEndData() const = 0;
    virtual void SendEndToEndConnectRequest(int64 usecNow);
    virtual void SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason) = 0;
    virtual void FillConnectionInfo(KelvoNetConnectionInfo_t &) {}
    // Adds what the transport knows to a status the connection has filled.
    virtual void FillDetailedStatus(DetailedConnectionStatus &, int64) {}
    virtual void TransportConnectionStateChanged(int) {}
    virtual void TransportGuessTimeoutReason(int &, char *, int64) {}
    // Send batches, for a think that sends several data packets; the connection's lock held.
    // BBeginSendBatch: true when the transport keeps every datagram it is handed from now on
    // (a send then reports success) until FlushSendBatch hands them to the system together;
    // false (this default): each goes at once. BSendBatchFull: no room for another datagram.
    // FlushSendBatch closes the batch and returns how many of its datagrams, from the first,
    // the system took; the rest were refused and are dropped.
    virtual bool BBeginSendBatch() { return false; }
    virtual bool BSendBatchFull() const { return false; }
    virtual int FlushSendBatch() { return 0; }

    // Frees its resources and deletes the transport.
    void TransportDestroySelfNow();

    CKelvoNetworkConnectionBase &m_connection;

protected:
    virtual ~CConnectionTransport() = default;
};

// True when more than k_usecStrayReplyInterval passed since it last returned true, and then
// remembers usecNow; false otherwise, changing nothing. Called with the global lock held.
bool BAllowStrayPacketReply(int64 usecNow);

// Sets each option in the given scope of the object h. False: errMsg (1024) names the first
// option refused ("Error setting option %d"), or the null list; the options before it stay set.
bool BSetConfigOptions(EKelvoNetworkingConfigScope eScope, intptr_t h, int nOptions,
                       const KelvoNetworkingConfigOption_t *pOptions, char *errMsg);

// The library-wide rate limit of warnings about dropped received data: true when one may be
// written now (at most three per 3 s refill window).
bool BRateLimitedWarningAllowed(int64 usecNow);
// Tests: the next BRateLimitedWarningAllowed call opens a new window, whatever its time.
void ResetRateLimitedWarningsForTest();

class CKelvoNetworkConnectionBase : public ILockableThinker<ConnectionLock>
{
public:
    // Returned locked: its lock is held in scopeLock. State None, no handle yet.
    CKelvoNetworkConnectionBase(IConnectionSocketsInterface *pInterface, ConnectionScopeLock &scopeLock);

    // Identity, id and handle, options, user data, description, local crypto. False: errMsg
    // (1024 characters) says why; the connection stays registered and the caller queues it
    // for destruction.
    bool BInitConnectionCommon(int64 usecNow, int nOptions, const KelvoNetworkingConfigOption_t *pOptions,
                               char *errMsg);
    // Frees the resources (state Dead), never thinks again, and goes on the deferred-delete
    // list; deleted later by ProcessDeferredDeletes.
    void QueueDestroy();
    // Deletes every queued connection; the service loop and interface shutdown call it.
    static void ProcessDeferredDeletes();

    // ---- virtual operations of connection types ----
    void Think(int64 usecNow) override;
    // The type's part of accepting an incoming connection, after the keys are agreed: k_EResultOK
    // once the connection is in FindingRoute or Connected. Any other result and
    // APIAcceptConnection closes it as an internal error. The base, for types that never accept,
    // asserts and returns k_EResultFail.
    virtual EResult AcceptConnection(int64 usecNow);
    // Clears status and fills it: connection info, end-to-end statistics, the message
    // protocol's part, then the transport's. Called with the global and connection locks held.
    virtual void APIGetDetailedConnectionStatus(DetailedConnectionStatus &status, int64 usecNow);
    // Queues pMsg on its lane (the connection's checks already passed). The message number (> 0),
    // the queue owning the message; or a negated result with the message still the caller's:
    // -k_EResultInvalidParam for a size above k_cbMaxMessageSizeSendInternal (asserted) or a lane
    // not configured (a bug line), -25 (limit exceeded) when the send buffer is full (a
    // rate-limited warning). *pbThinkASAP: the message may leave now.
    virtual int64 _APISendMessageToConnection(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *pbThinkASAP);
    virtual void FreeResources();
    virtual void DestroyTransport();
    virtual void ConnectionStateChanged(int eOldState);
    virtual bool BSupportsSymmetricMode() { return false; }
    // The P2P connection this is, or null.
    virtual CKelvoNetworkConnectionP2P *GetP2PConnection() { return nullptr; }
    virtual int GetMaxMessageSizeToPeer() const { return k_cbMaxKelvoNetworkingSocketsMessageSizeSend; }
    // Gives the connection a local certificate if it has none: an unsigned one for a localhost
    // identity, the interface's while it has not expired, else an unsigned one where the type
    // allows it. False: none can be had; the connection is in ProblemDetectedLocally ("Need a
    // cert authority!") and an assertion fired.
    virtual bool BEnsureLocalCrypto(int64 usecNow);
    virtual void GetConnectionTypeDescription(char (&szDescription)[80]) const = 0;
    virtual void ThinkConnection(int64) {}
    // Sends a connect request when one is due and returns when to think again: the request is
    // repeated every k_usecConnectRequestInterval; while there is no transport or it cannot
    // send one yet, nothing is sent and the answer is k_usecRetryInterval from now.
    virtual int64 ThinkConnecting(int64 usecNow);
    virtual int64 ThinkFindingRoute(int64) { return k_nThinkTime_Never; }
    virtual bool BOverridesThinkConnection() const { return false; }
    virtual bool BOverridesThinkFindingRoute() const { return false; }
    virtual void GuessTimeoutReason(int &nReason, char *pszText, int64 usecNow);

    // ---- state machine ----
    EKelvoNetworkingConnectionState GetState() const { return m_eConnectionState; }
    EKelvoNetworkingConnectionState GetWireState() const { return m_eConnectionWireState; }
    // Moves a new connection (state None) to Connecting and asks for a think. False: errMsg
    // (1024) says why and the state is unchanged: not in state None (asserted), symmetric mode
    // on a type without it, or symmetric mode without a remote identity (asserted).
    bool BConnectionState_Connecting(int64 usecNow, char *errMsg);
    void ConnectionState_FindingRoute(int64 usecNow);
    void ConnectionState_Connected(int64 usecNow);
    void ConnectionState_ClosedByPeer(int nReason, const char *pszText);
    void ConnectionState_ProblemDetectedLocally(int nReason, const char *pszFmt, ...) KBASE_PRINTF_FORMAT(3, 4);
    void ConnectionState_FinWait();
    // Accepts a connection the peer began (state Connecting): agrees the keys, then the type's
    // AcceptConnection. k_EResultInvalidParam (an error line) when we began it;
    // k_EResultHandshakeFailed when no keys can be agreed, or the type's failure, both with the
    // connection put in ProblemDetectedLocally; k_EResultDuplicateRequest for a symmetric
    // connection already accepted; k_EResultInvalidState (a warning or error line) once the
    // peer closed it or in any other state.
    EResult APIAcceptConnection();
    void APICloseConnection(int nReason, const char *pszDebug, bool bEnableLinger);
    void PopulateConnectionInfo(KelvoNetConnectionInfo_t &info) const;
    void SetDescription();
    void SetAppName(const char *pszName);
    const char *GetDescription() const { return m_szDescription; }
    const char *GetAppName() const { return m_szName; }
    void SetNextThinkTimeASAP() { EnsureMinThinkTime(1); }

    // Unreliable messages completed in the packet being decoded, not yet in the receive queue
    // (on SNP_DecodePacket's stack for the packet's length).
    struct ReceivedMessageBatch
    {
        static constexpr int k_nMaxMessages = 64;
        CKelvoNetworkingMessage *m_arMsgs[k_nMaxMessages];
        int m_nMsgs = 0;
        bool m_bRefused = false; // a flush of this packet had a message refused
        // Read once per packet: an unreliable message within the size limit, with no message
        // log line due, takes the short road from its data into the batch.
        int m_cbMaxMessage = 0;
        bool m_bLogMessages = true;
        // Stamped on each message as it joins the batch (read once per packet).
        HKelvoNetConnection m_hConn = k_HKelvoNetConnection_Invalid;
        int64 m_nUserData = 0;
        int64 m_cbMsgs = 0; // payload bytes of the messages in the batch
        // The batch's messages are chained through their primary links as they join it, already
        // naming this queue (the connection's receive queue), so that a batch in message-number
        // order that fits the limits joins the queue in one step.
        CKelvoNetworkingMessageQueue *m_pQueue = nullptr;
        bool m_bInOrder = true; // each message numbered at or above the one before it
        // Blocks for the packet's small messages, taken from the thread's cache a few at a time.
        CSmallMessageBlockReserve m_reserve;

        // Chains pMsg (fresh: in no queue) behind the batch's last message, before it joins.
        void Chain(CKelvoNetworkingMessage *pMsg)
        {
            MessageLinks &l = pMsg->m_links;
            l.m_pQueue = m_pQueue;
            if (m_nMsgs > 0) {
                CKelvoNetworkingMessage *pPrev = m_arMsgs[m_nMsgs - 1];
                l.m_pPrev = pPrev;
                pPrev->m_links.m_pNext = pMsg;
                m_bInOrder &= pPrev->m_nMessageNumber <= pMsg->m_nMessageNumber;
            }
        }
    };
    // ---- messages ----
    // Moves up to nMaxMessages from the head of the receive queue into ppOutMessages (out of the
    // poll group's queue too; the caller owns them) and returns how many: 0 when the queue is
    // empty or nMaxMessages is 0 or less.
    int APIReceiveMessages(KelvoNetworkingMessage_t **ppOutMessages, int nMaxMessages);
    void SetUserData(int64 nUserData);
    // A message of cbSize bytes to receive into, from the remote identity, stamped with usecNow
    // and nFlags. Null when cbSize is above RecvMaxMessageSize (the connection is then put in
    // ProblemDetectedLocally), when the receive queue already holds RecvBufferMessages (the
    // packet's batch counted; a rate-limited warning), or when out of memory (a reliable
    // message then puts the connection in ProblemDetectedLocally).
    CKelvoNetworkingMessage *AllocateMessage(uint32 cbSize, int nFlags, int64 usecNow);
    // bCheckQueueCount false: the caller hands the message to ReceivedMessage at once, which
    // refuses it when the queue is full.
    CKelvoNetworkingMessage *AllocateMessage(uint32 cbSize, int nFlags, int64 usecNow, bool bCheckQueueCount);
    bool ReceivedMessageData(const void *pData, int cbSize, uint16 idxLane, int64 nMsgNum, int nFlags,
                             int64 usecNow);
    // Stamps pMsg with the remote identity and queues it as ReceivedOwnMessage does; takes
    // ownership of pMsg whatever the result. False: the queue refused it (released).
    bool ReceivedMessage(CKelvoNetworkingMessage *pMsg);
    // The same for a message from AllocateMessage (its sender identity is already this
    // connection's). While a packet is decoded, an unreliable message joins the packet's batch
    // and true is returned: the batch is linked into the queue under one lock when the packet
    // ends (or before anything else needs the queue), and a refusal there shows in the flush's
    // result. A reliable message first flushes the batch, so the queue keeps decode order.
    bool ReceivedOwnMessage(CKelvoNetworkingMessage *pMsg);
    // Links the decoded packet's batch into the queue, in order, under the same limits, warnings
    // and releases as one message at a time; the batch is empty afterwards. False: the queue
    // refused at least one of them (those are released). True with no batch.
    bool FlushReceivedBatch();
    // Stamps pMsg with the connection and its user data and adds it to the batch (a full batch
    // is flushed first).
    void AddToReceivedBatch(ReceivedMessageBatch &batch, CKelvoNetworkingMessage *pMsg)
    {
        if (batch.m_nMsgs == ReceivedMessageBatch::k_nMaxMessages)
            FlushReceivedBatch();
        pMsg->m_conn = batch.m_hConn;
        pMsg->m_nConnectionUserData = batch.m_nUserData;
        batch.m_cbMsgs += pMsg->m_cbSize;
        batch.Chain(pMsg);
        batch.m_arMsgs[batch.m_nMsgs++] = pMsg;
    }
    // The short road of ReceivedMessageData for a whole unreliable message while a packet is
    // decoded: into the packet's batch when it is within the size limit and no message log line
    // is due. False when that road does not apply (nothing done), or when no message could be
    // allocated (*pbAccepted false).
    bool ReceiveUnreliableIntoBatch(const void *pData, int cbSize, uint16 idxLane, int64 nMsgNum, int64 usecNow,
                                    bool *pbAccepted)
    {
        ReceivedMessageBatch *pBatch = m_pRecvBatch;
        if (!pBatch || cbSize > pBatch->m_cbMaxMessage || pBatch->m_bLogMessages)
            return false;
        CKelvoNetworkingMessage *pMsg = uint32(cbSize) <= k_cbSmallMessagePayload
                                            ? pBatch->m_reserve.New(uint32(cbSize), m_identityRemote)
                                            : CKelvoNetworkingMessage::New(uint32(cbSize), &m_identityRemote);
        *pbAccepted = pMsg != nullptr;
        if (!pMsg)
            return true;
        pMsg->m_usecWhenReceived = usecNow;
        pMsg->m_nMessageNumber = nMsgNum;
        pMsg->m_idxLane = idxLane;
        if (cbSize > 0)
            std::memcpy(pMsg->m_pPayload, pData, size_t(cbSize));
        AddToReceivedBatch(*pBatch, pMsg);
        return true;
    }
    // Links one stamped message into the queue (in message-number order on its lane) under the
    // queue lock held in lock, which is held again on return; the warnings go out with it
    // released. False: the count or byte limit refused the message, which is released.
    bool LinkReceivedMessage(CKelvoNetworkingMessage *pMsg, std::unique_lock<NamedPlainLock> &lock, int nMaxMessages,
                             int nMaxBytes);
    bool LinkReceivedMessageSlow(CKelvoNetworkingMessage *pMsg, std::unique_lock<NamedPlainLock> &lock,
                                 int nMaxMessages, int nMaxBytes);
    // True when the receive queue would take a message of cbSize bytes now: it is below its
    // count limit and the message keeps it within its byte limit. Takes the queue lock.
    bool BRecvQueueHasRoom(int cbSize) const;
    void SetPollGroup(CKelvoNetworkPollGroup *pPollGroup);
    void RemoveFromPollGroup();
    // Copies cbData bytes into a new message and queues it; with flag 16 a message that may
    // leave at once goes out on the calling thread. k_EResultOK with the message number in
    // *pOutMessageNumber. Otherwise *pOutMessageNumber is -1 and nothing is queued:
    // k_EResultIgnored for flag 4 while still connecting, k_EResultNoConnection once closed,
    // k_EResultInvalidState (asserted) in any other state, k_EResultInvalidParam for a message
    // above the peer's size limit (a warning), 25 (limit exceeded, a rate-limited warning) when
    // the send buffer is full (found before the message is made), k_EResultFail when out of
    // memory.
    EResult APISendMessage(const void *pData, uint32 cbData, int nSendFlags, int64 *pOutMessageNumber);
    // As APISendMessage for a message object the caller made (its flags and lane in it; a
    // negative size is -k_EResultInvalidParam): the message number (> 0), or the negated
    // result; on a result <= 0 nothing was queued and the message stays the caller's.
    int64 APISendMessageObject(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *pbThinkASAP);
    // Sends what the Nagle delay holds back now: the message protocol's result while the
    // connection is live; k_EResultNoConnection once closed; k_EResultInvalidState (asserted)
    // in any other state.
    EResult APIFlushMessages();
    // Fills *pStatus (when given) and the first nLanes lane records, and starts a new peak
    // jitter interval. k_EResultInvalidParam (a bug line, nothing written) when nLanes is
    // negative or above the lanes configured, or not 0 without an array; otherwise
    // k_EResultOK.
    EResult APIGetRealTimeStatus(KelvoNetConnectionRealTimeStatus_t *pStatus, int nLanes,
                                 KelvoNetConnectionRealTimeLaneStatus_t *pLanes);
    void RefreshPacketSizeLimits(bool bForce);
    // Whether every reliable byte queued has been sent and acknowledged.
    bool BReliableDataAllAcked() const
    {
        return m_senderState.m_cbPendingReliable == 0 && m_senderState.m_cbSentUnackedReliable == 0;
    }

    // ---- the message protocol (kelvonetworkingsockets_snp_*.cpp; declared there) ----
#include "kelvonetworkingsockets/clientlib/snp/kelvonetworkingsockets_snp_members.inc"

    // ---- crypto handshake and data decryption (kelvonetworkingsockets_connections_crypto.cpp) ----
    // Fills our cipher list from the (now locked) Unencrypted value.
    void ChooseLocalCiphers();
    // A fresh X25519 key pair and nonce; signs our crypt info with m_keyPrivate.
    void SignLocalCryptInfo();
    void SetLocalCert(const CMsgKelvoDatagramCertificateSigned &msgSignedCert, const CECSigningPrivateKey &keyPrivate,
                      bool bCertHasIdentity);
    // A fresh key pair and a certificate without CA signature for our local identity.
    void UseUnsignedLocalCert();
    // Checks the peer's certificate and signed crypt info; the client also negotiates. 0 when
    // the handshake is accepted (at once when the keys are already agreed); otherwise the end
    // reason with errMsg (1024) saying why. The connection's state is left to the caller; the
    // peer's certificate fields may be partly filled.
    int RecvCryptoHandshake(const CMsgKelvoDatagramCertificateSigned &msgCert,
                            const CMsgKelvoDatagramSessionCryptInfoSigned &msgSessionInfo, bool bServer, char *errMsg);
    // The same; a failure puts the connection into ProblemDetectedLocally and returns false.
    bool BRecvCryptoHandshake(const CMsgKelvoDatagramCertificateSigned &msgCert,
                              const CMsgKelvoDatagramSessionCryptInfoSigned &msgSessionInfo, bool bServer);
    // Checks the peer certificate's application ids and, without a CA scope, whether this type
    // takes unsigned certificates (allowed with a log line when it only warns). 0 when accepted;
    // otherwise k_EKelvoNetConnectionEnd_Remote_BadCert with errMsg saying why.
    virtual int CheckRemoteCert(const CertAuthScope *pCACertAuthScope, char *errMsg);
    // Picks the cipher and derives keys and IVs; every intermediate secret is wiped whatever the
    // result. 0 when the keys are in place; otherwise the end reason (errMsg says why: no common
    // cipher, a bad key, the exchange or the cipher setup failed) with the keys not valid.
    int NegotiateCipherAndKeys(bool bServer, char *errMsg);
    virtual int AllowRemoteUnsignedCert() { return k_nAllowUnsignedCert_Refuse; }
    virtual int AllowLocalUnsignedCert() { return k_nAllowUnsignedCert_Allow; }
    void OnInterfaceCertReady();
    void OnCertRequestFailed(int nReason, const char *pszText);
    // True: the chunk is new and its plaintext is in ctx for decoding. False: refused (counted
    // as the failure rules say); the connection survives all but a lurch.
    bool DecryptDataChunk(uint16 nWirePktNum, int cbPacket, const void *pChunk, int cbChunk, RecvPacketContext_t &ctx);
    // Seals one payload for packet nPktNum with the send key (the number added to the send IV,
    // which is restored afterwards). True: encrypted holds cbEncrypted bytes (the payload and its
    // tag, at most k_cbSNPMaxEncryptedPayloadSend). False (after a report):
    // no send cipher or the seal failed; cbEncrypted is 0 and nothing else changed.
    bool EncryptDataChunk(int64 nPktNum, const void *pPlain, int cbPlain, uint8 (&encrypted)[k_cbSNPEncryptOutputBuffer],
                          int &cbEncrypted);
    // The receiving pipe's accounting of a message its partner delivered.
    void RecordPipePacketReceived(int64 usecNow, int cbPacket, uint16 nWirePktNum);
    virtual void ProcessEndToEndPing(int nPingMS, const RecvPacketContext_t &ctx);
    // Called by NegotiateCipherAndKeys with the two 32-byte session keys once they are derived,
    // before they go into the cipher contexts and are wiped: the connection keeps no copy. Empty
    // here; a test subclass overrides it to check the keys independently.
    virtual void OnSessionKeysDerived(const uint8 *pKeySend, const uint8 *pKeyRecv)
    {
        (void)pKeySend;
        (void)pKeyRecv;
    }

    CMsgKelvoDatagramCertificateSigned m_msgSignedCertLocal;
    CECSigningPrivateKey m_keyPrivate;
    bool m_bLocalCertHasIdentity = false;
    CMsgKelvoDatagramSessionCryptInfo m_msgCryptLocal;
    CMsgKelvoDatagramSessionCryptInfoSigned m_msgSignedCryptLocal;
    CECKeyExchangePrivateKey m_keyExchangePrivateLocal;
    std::string m_sCertRemote;
    std::string m_sCryptRemote;
    CMsgKelvoDatagramCertificate m_msgCertRemote;
    CMsgKelvoDatagramSessionCryptInfo m_msgCryptRemote;
    AES_GCM_EncryptContext *m_pEncryptContext = nullptr;
    AES_GCM_DecryptContext *m_pDecryptContext = nullptr;
    uint8 m_ivSend[k_cbAESGCMIV] = {};
    uint8 m_ivRecv[k_cbAESGCMIV] = {};

    // ---- the thinker lock ----
    ConnectionLock &ConnectionMutexForThinker() { return *m_pLock; }

    // ---- fields ----
    // The lock this connection is guarded by: its own, unless a type shares one.
    ConnectionLock &GetLock() const { return *m_pLock; }
    IConnectionSocketsInterface *const m_pKelvoNetworkingSocketsInterface;
    CConnectionTransport *m_pTransport = nullptr;
    HKelvoNetConnection m_hConnectionSelf = k_HKelvoNetConnection_Invalid;
    uint32 m_unConnectionIDLocal = 0;
    uint32 m_unConnectionIDRemote = 0;
    KelvoNetworkingIdentity m_identityLocal;
    KelvoNetworkingIdentity m_identityRemote;
    CKelvoNetworkListenSocketBase *m_pParentListenSocket = nullptr;
    int m_hSelfInParentListenSocketMap = -1;
    CKelvoNetworkPollGroup *m_pPollGroup = nullptr;

    EKelvoNetworkingConnectionState m_eConnectionState = k_EKelvoNetworkingConnectionState_None;
    EKelvoNetworkingConnectionState m_eConnectionWireState = k_EKelvoNetworkingConnectionState_None;
    int64 m_usecWhenEnteredState = 0;
    // When BInitConnectionCommon ran (the connection's creation time).
    int64 m_usecWhenCreated = 0;
    int64 m_usecWhenSentConnectRequest = 0;
    int m_eCloseReason = 0;
    char m_szCloseDebug[k_cchKelvoNetworkingMaxConnectionCloseReason] = {};
    int m_nSupressStateChangeCallbacks = 0;
    bool m_bConnectionInitiatedRemotely = false;
    char m_szName[k_cchKelvoNetworkingMaxConnectionAppName] = {};
    char m_szDescription[k_cchKelvoNetworkingMaxConnectionDescription] = {};

    bool m_bCryptKeysValid = false;
    EKelvoNetworkingSocketsCipher m_eNegotiatedCipher = k_EKelvoNetworkingSocketsCipher_INVALID;
    bool m_bRemoteCertVerified = false;

    int m_cbPacketSizeLimit = 0;
    int m_cbCryptOverhead = k_cbKelvoNetworkingSocketsAESGCMTagSize;
    int m_cbMaxPlaintextPayload = 0;
    int m_cbMaxUnfragmentedMessage = 0;
    int m_cbMaxReliableSegment = 0;

    LinkStatsTracker<LinkStatsTrackerEndToEnd> m_statsEndToEnd;
    SSNPSenderState m_senderState;
    SSNPReceiverState m_receiverState;
    CKelvoNetworkingMessageQueue m_queueRecvMessages;
    // The batch of the packet being decoded (see ReceivedMessageBatch); null otherwise.
    ReceivedMessageBatch *m_pRecvBatch = nullptr;
    ConnectionConfig m_connectionConfig;

protected:
    ~CKelvoNetworkConnectionBase() override;
    // Only routine that writes m_eConnectionState.
    void SetState(EKelvoNetworkingConnectionState eNewState, int64 usecNow);
    void PostStateChangedCallbackIfChanged(int eOldAPIState, int eNewAPIState);
    void ConnectionTimedOut(int64 usecNow);
    void ClearCrypto();

private:
    // The steps of Think. Each may lower usecNextThink (the next think time Think sets at its
    // end) and returns true when Think must return at once: the step set the think time itself,
    // or the connection changed state (timed out, FinWait, closed while delivering) or is being
    // destroyed. Called with the connection's lock held; Think releases it on its return.
    // ThinkStateStep: the step of the current state, through the two below for the states
    // before and after the connection is made; closed and FinWait states only wait (and warn).
    bool ThinkStateStep(int64 usecNow, int64 &usecNextThink);
    // Connecting or FindingRoute: the initial time-out, then route finding or connect requests.
    bool ThinkBeforeConnected(int64 usecNow, int64 &usecNextThink);
    // Connected or Linger: the end of lingering, refused messages delivered, the send state.
    bool ThinkConnectedOrLinger(int64 usecNow, int64 &usecNextThink);
    // While the wire state is connected: the connected time-out, keep-alives and urgent pings.
    bool ThinkKeepAliveAndTimeout(int64 usecNow, int64 &usecNextThink);
    int64 ComputeStatsDue(int64 usecNow, bool bSend);

    ConnectionLock m_lockOwn;
};

// A poll group: its own receive queue (secondary links) and its member connections.
class CKelvoNetworkPollGroup
{
public:
    explicit CKelvoNetworkPollGroup(IConnectionSocketsInterface *pInterface);
    // Every member leaves the group; the caller holds the group's lock.
    ~CKelvoNetworkPollGroup();
    CKelvoNetworkPollGroup(const CKelvoNetworkPollGroup &) = delete;
    CKelvoNetworkPollGroup &operator=(const CKelvoNetworkPollGroup &) = delete;

    ConnectionLock m_lock;
    IConnectionSocketsInterface *const m_pKelvoNetworkingSocketsInterface;
    HKelvoNetPollGroup m_hPollGroupSelf = k_HKelvoNetPollGroup_Invalid;
    std::vector<CKelvoNetworkConnectionBase *> m_vecConnections;
    CKelvoNetworkingMessageQueue m_queueRecvMessages;
};

// The handle tables (all guarded by g_handleTablesLock, "table").
// Lock order: the global lock, then connection locks, then poll-group locks (two groups in
// address order), then the table lock, then the plain leaf locks. The table lock is innermost:
// while it is held, connection and group locks are only tried (lookups release it between
// tries), so a thread holding any of them can always take it.
extern NamedLock<std::recursive_timed_mutex> g_handleTablesLock;
// Connections by the low 16 bits of their handle (a connection enters it in
// BInitConnectionCommon and leaves it when deleted).
extern std::unordered_map<uint16, CKelvoNetworkConnectionBase *> g_mapConnections;
// Poll groups by slot (the low 16 bits of their handle); a null slot is free.
extern std::vector<CKelvoNetworkPollGroup *> g_vecPollGroupSlots;

// Handle generations: each new handle adds 0x10000; a sum with bit 28 set restarts at 0x10000.
uint32 NextHandleGeneration(uint32 &nCounter);

// A connection with its lock held in scopeLock, or null (handle 0: no lock taken at all).
// With bForAPI only states 1..5; a Dead connection never.
CKelvoNetworkConnectionBase *GetConnectionByHandleForAPI(HKelvoNetConnection hConn, ConnectionScopeLock &scopeLock,
                                                         const char *pszTag, bool bForAPI);
inline CKelvoNetworkConnectionBase *GetConnectionByHandle(HKelvoNetConnection hConn, ConnectionScopeLock &scopeLock)
{
    return GetConnectionByHandleForAPI(hConn, scopeLock, nullptr, false);
}
// A poll group with its lock held in scopeLock, or null.
CKelvoNetworkPollGroup *GetPollGroupByHandle(HKelvoNetPollGroup hPollGroup, ConnectionScopeLock &scopeLock,
                                             const char *pszTag);

} // namespace KelvoNetworkingSocketsLib
