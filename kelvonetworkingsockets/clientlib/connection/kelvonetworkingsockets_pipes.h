// Pipe connections: the two ends of an in-process pair that hand messages to each other
// directly, without packets, sockets or encryption, through the same state machine, handshake
// (unsigned certificates, the NULL cipher) and statistics as network connections.
#pragma once

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_taskqueue.h"

namespace KelvoNetworkingSocketsLib {

// The buffer and rate limits every pipe sets on itself: they never throttle an in-process pair.
constexpr int32 k_nPipeBufferAndRateLimit = 0x10000000;

// The lock every pipe pair made here shares ("connection", recursive).
extern ConnectionLock g_lockSharedPipeConnections;

class CKelvoNetworkConnectionPipe final : public CKelvoNetworkConnectionBase,
                                          public CConnectionTransport,
                                          public CTaskTarget
{
public:
    // Returned locked through scopeLock: the shared pipe lock with bUseSharedLock, else its own.
    CKelvoNetworkConnectionPipe(IConnectionSocketsInterface *pInterface, const KelvoNetworkingIdentity &identityLocal,
                                ConnectionScopeLock &scopeLock, bool bUseSharedLock);

    // Two connected pipes, Connected at once and without notifications. Global lock held. False:
    // both outputs null, nothing live is left (the reason is logged). Pairs share one lock;
    // bUseSharedLock false gives each end its own (messages then go through a task).
    static bool APICreateSocketPair(IConnectionSocketsInterface *pInterface,
                                    CKelvoNetworkConnectionPipe *pConnections[2],
                                    const KelvoNetworkingIdentity pIdentities[2], bool bUseSharedLock = true);
    // A connect to our own identity: the client end (Connecting, returned locked through
    // scopeLock) and the server end as an incoming connection of pListenSocket, waiting for
    // the application to accept it. Global lock held. Null: errMsg (1024) says why; nothing
    // live is left.
    static CKelvoNetworkConnectionPipe *CreateLoopbackConnection(IConnectionSocketsInterface *pInterface, int nOptions,
                                                                 const KelvoNetworkingConfigOption_t *pOptions,
                                                                 CKelvoNetworkListenSocketBase *pListenSocket,
                                                                 const KelvoNetworkingIdentity &identityRemote,
                                                                 char *errMsg, ConnectionScopeLock &scopeLock);
    // Links two pipes as partners (both must be unlinked).
    static void LinkPartners(CKelvoNetworkConnectionPipe *pA, CKelvoNetworkConnectionPipe *pB);

    // ---- connection ----
    // Connects both ends: k_EResultOK. k_EResultFail (asserted) without a partner;
    // k_EResultHandshakeFailed when the partner refuses our certificate (it is then in
    // ProblemDetectedLocally).
    EResult AcceptConnection(int64 usecNow) override;
    // Hands the message itself to the partner's receive queue (through a task when the two do
    // not share a lock): its number on its lane. -k_EResultFail (asserted) without a partner,
    // -k_EResultInvalidParam for a lane not configured; the message stays the caller's then.
    // A message the partner's full queue refuses is released there, as on any link.
    int64 _APISendMessageToConnection(CKelvoNetworkingMessage *pMsg, int64 usecNow, bool *pbThinkASAP) override;
    void DestroyTransport() override;
    void ConnectionStateChanged(int eOldState) override;
    // An unsigned local certificate, always: never fails.
    bool BEnsureLocalCrypto(int64 usecNow) override;
    bool BSupportsSymmetricMode() override { return true; }
    int AllowRemoteUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }
    int AllowLocalUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }
    // The partner's RecvMaxMessageSize; k_nPipeBufferAndRateLimit once there is no partner.
    int GetMaxMessageSizeToPeer() const override;
    void GetConnectionTypeDescription(char (&szDescription)[80]) const override;

    // ---- transport ----
    // A pipe sends no packets: both assert and fail (false, -1).
    bool SendDataPacket(int64 usecNow) override;
    int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *pCtx) override;
    // Whether the pipe still has its partner (asserted when it has none).
    bool BCanSendEndToEndConnectRequest() const override;
    bool BCanSendEndToEndData() const override;
    void SendEndToEndConnectRequest(int64 usecNow) override;
    void SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason) override;
    void FillConnectionInfo(KelvoNetConnectionInfo_t &info) override;

    // One end-to-end packet of cb bytes to the partner: our tracker counts it sent, the
    // partner's counts it received. Partner's lock held (the shared one for pairs made here).
    void SendPacketToPartner(int cb, int64 usecNow);
    // The partner's close reaches it: the links are cut and it gets ClosedByPeer with our
    // reason and text.
    void MirrorCloseToPartner();

    CKelvoNetworkConnectionPipe *m_pPartner = nullptr;

private:
    ~CKelvoNetworkConnectionPipe() override;
};

} // namespace KelvoNetworkingSocketsLib
