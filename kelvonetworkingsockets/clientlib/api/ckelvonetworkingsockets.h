// The sockets interface object: the public operations over the handle tables (which the
// connection layer keeps, with their lookups), the interface-level configuration block, the
// callback queue and the identity and certificate its connections ask for through
// IConnectionSocketsInterface. Relay operations and the identity reset are left to subclasses.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/iconnectionsocketsinterface.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"



namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkingUtils;

class IClientNetworkingSockets : public IKelvoNetworkingSockets
{
public:
    virtual ~IClientNetworkingSockets() = default;
};

// The live interface objects (guarded by the global lock).
extern std::vector<class CKelvoNetworkingSockets *> g_vecSocketsInterfaces;

// Callback ids RunCallbacks delivers, and the largest record (the status-changed one).
constexpr int k_nCallbackConnectionStatusChanged = 1221;
constexpr int k_nCallbackAuthStatusChanged = 1222;
constexpr int k_nCallbackRelayNetworkStatusChanged = 1281;
constexpr int k_cbMaxCallbackData = 704;
// Above this many pending records a debug assertion says the application is not calling
// RunCallbacks often enough (the record is still queued).
constexpr size_t k_nPendingCallbacksWarn = 99;

struct QueuedCallback
{
    int m_nCallback;
    void *m_fnCallback;
    // The payload at the start, zero after it; aligned for every record type RunCallbacks reads.
    alignas(8) uint8 m_data[k_cbMaxCallbackData];
};

class CKelvoNetworkingSockets : public IClientNetworkingSockets, public IConnectionSocketsInterface
{
public:
    explicit CKelvoNetworkingSockets(CKelvoNetworkingUtils *pKelvoNetworkingUtils);

    // True when already registered. False: the low-level support failed (errMsg, 1024
    // characters, says why); nothing is registered.
    bool BInitLowLevelAndRegister(char *errMsg);
    // Whether this object holds its low-level-support reference. Global lock held.
    bool BHaveLowLevelRef() const { return m_bHaveLowLevelRef; }
    // Closes connections, poll groups; releases the low-level reference.
    virtual void FreeResources();
    void KillConnections();
    // FreeResources, unlists and deletes the object.
    void Destroy();

    // ---- public operations ----
    // As IKelvoNetworkingSockets declares them: what each returns on failure and leaves behind
    // is written there, for this object's behaviour.
    HKelvoListenSocket CreateListenSocketIP(const KelvoNetworkingIPAddr &, int, const KelvoNetworkingConfigOption_t *) override;
    HKelvoNetConnection ConnectByIPAddress(const KelvoNetworkingIPAddr &, int, const KelvoNetworkingConfigOption_t *) override;
    EResult AcceptConnection(HKelvoNetConnection hConn) override;
    bool CloseConnection(HKelvoNetConnection hPeer, int nReason, const char *pszDebug, bool bEnableLinger) override;
    bool CloseListenSocket(HKelvoListenSocket hSocket) override;
    bool SetConnectionUserData(HKelvoNetConnection hPeer, int64 nUserData) override;
    int64 GetConnectionUserData(HKelvoNetConnection hPeer) override;
    void SetConnectionName(HKelvoNetConnection hPeer, const char *pszName) override;
    bool GetConnectionName(HKelvoNetConnection hPeer, char *pszName, int nMaxLen) override;
    EResult SendMessageToConnection(HKelvoNetConnection hConn, const void *pData, uint32 cbData, int nSendFlags,
                                    int64 *pOutMessageNumber) override;
    void SendMessages(int nMessages, KelvoNetworkingMessage_t **pMessages, int64 *pOutMessageNumberOrResult,
                      bool bTakeOwnership) override;
    EResult FlushMessagesOnConnection(HKelvoNetConnection hConn) override;
    int ReceiveMessagesOnConnection(HKelvoNetConnection hConn, KelvoNetworkingMessage_t **ppOutMessages,
                                    int nMaxMessages) override;
    bool GetConnectionInfo(HKelvoNetConnection hConn, KelvoNetConnectionInfo_t *pInfo) override;
    EResult GetConnectionRealTimeStatus(HKelvoNetConnection hConn, KelvoNetConnectionRealTimeStatus_t *pStatus,
                                        int nLanes, KelvoNetConnectionRealTimeLaneStatus_t *pLanes) override;
    int GetDetailedConnectionStatus(HKelvoNetConnection hConn, char *pszBuf, int cbBuf) override;
    bool GetListenSocketAddress(HKelvoListenSocket hSocket, KelvoNetworkingIPAddr *address) override;
    bool CreateSocketPair(HKelvoNetConnection *pOutConnection1, HKelvoNetConnection *pOutConnection2,
                          bool bUseNetworkLoopback, const KelvoNetworkingIdentity *pIdentity1,
                          const KelvoNetworkingIdentity *pIdentity2) override;
    EResult ConfigureConnectionLanes(HKelvoNetConnection hConn, int nNumLanes, const int *pLanePriorities,
                                     const uint16 *pLaneWeights) override;
    bool GetIdentity(KelvoNetworkingIdentity *pIdentity) override;
    EKelvoNetworkingAvailability InitAuthentication() override;
    EKelvoNetworkingAvailability GetAuthenticationStatus(KelvoNetAuthenticationStatus_t *pStatus) override;
    HKelvoNetPollGroup CreatePollGroup() override;
    bool DestroyPollGroup(HKelvoNetPollGroup hPollGroup) override;
    bool SetConnectionPollGroup(HKelvoNetConnection hConn, HKelvoNetPollGroup hPollGroup) override;
    int ReceiveMessagesOnPollGroup(HKelvoNetPollGroup hPollGroup, KelvoNetworkingMessage_t **ppOutMessages,
                                   int nMaxMessages) override;
    bool GetCertificateRequest(int *pcbBlob, void *pBlob, char *errMsg) override;
    bool SetCertificate(const void *pCertificate, int cbCertificate, char *errMsg) override;
    void ResetIdentity(const KelvoNetworkingIdentity *pIdentity) override;
    void RunCallbacks() override;
    bool BeginAsyncRequestFakeIP(int) override;
    void GetFakeIP(int, void *) override;
    HKelvoListenSocket CreateListenSocketP2PFakeIP(int, int, const KelvoNetworkingConfigOption_t *) override;
    EResult GetRemoteFakeIPForConnection(HKelvoNetConnection hConn, KelvoNetworkingIPAddr *pOutAddr) override;
    void *CreateFakeUDPPort(int) override;

    // ---- P2P entries (kelvonetworkingsockets_p2p_api.cpp) ----
    // As IKelvoNetworkingSockets declares them (their failures are written there).
    HKelvoListenSocket CreateListenSocketP2P(int nLocalVirtualPort, int nOptions,
                                             const KelvoNetworkingConfigOption_t *pOptions) override;
    HKelvoNetConnection ConnectP2P(const KelvoNetworkingIdentity &identityRemote, int nRemoteVirtualPort, int nOptions,
                                   const KelvoNetworkingConfigOption_t *pOptions) override;
    HKelvoNetConnection ConnectP2PCustomSignaling(IKelvoNetworkingConnectionSignaling *pSignaling,
                                                  const KelvoNetworkingIdentity *pPeerIdentity, int nRemoteVirtualPort,
                                                  int nOptions, const KelvoNetworkingConfigOption_t *pOptions) override;
    bool ReceivedP2PCustomSignal(const void *pMsg, int cbMsg, IKelvoNetworkingSignalingRecvContext *pContext) override;
    // Relay network access for P2P connections and listen sockets; the relay-capable subclass
    // takes its reference here. False: errMsg (1024) says why; nothing is held. The base has
    // no relay client.
    bool BInitRelayNetworkAccess(char *errMsg) override;

    // ---- internal operations ----
    // Sets the identity this object uses when no certificate gives one.
    virtual void ResetIdentityState() = 0;
    // The ICE enable flags for a P2P connection to identityRemote that sets none itself; the
    // base, which no P2P connection reaches, asserts and answers 0 (ICE off) into *pOutValue
    // and as the result.
    virtual int GetDefaultICEEnable(const KelvoNetworkingIdentity &identityRemote, int *pOutValue);
    // Queues a callback record for RunCallbacks; any thread, any library lock held. Nothing is
    // queued when fnCallback is null or cbData is above k_cbMaxCallbackData.
    void QueueCallback(int nCallback, const void *pvData, int cbData, void *fnCallback) override;

    // ---- identity, certificate and authentication status (global lock held) ----
    // The certificate and private key from their texts (OpenSSH private key, certificate text
    // block). False: the certificate status is -101 with the reason; the old certificate is gone.
    bool SetCertAndPrivateKeyText(const char *pszCert, size_t cchCert, const char *pszKey, size_t cchKey);
    // False: errMsg (1024) says why; only m_keyPrivateKey may have changed.
    bool InternalSetCertificate(const void *pCert, int cbCert, char *errMsg, int nFlags);
    virtual void ClearIdentityAndCert();
    virtual void UpdateAuthenticationStatus();
    void SetAuthenticationStatus(const KelvoNetAuthenticationStatus_t &status);
    void SetCertStatus(EKelvoNetworkingAvailability eAvail, const char *pszFmt, ...) KBASE_PRINTF_FORMAT(3, 4);
    // As IConnectionSocketsInterface: seconds left on our certificate, INT_MIN without one;
    // whether the certificate names an identity.
    int GetSecondsUntilCertExpiry() const override;
    bool BCertHasIdentity() const override;
    // Whether identity is this object's own (made first when still unset); false while there
    // is none.
    bool BIsLocalIdentity(const KelvoNetworkingIdentity &identity);
    // The relay subclass fetches its network configuration, derives its universe from the
    // certificate; the base does nothing.
    void RequestNetworkConfig(int64) override {}
    virtual void DeduceUniverseFromCert(int) {}
    size_t PendingCallbackCountForTesting();

    // ---- the rest of what connections ask of this object ----
    const CMsgKelvoDatagramCertificateSigned &GetSignedCert() const override { return m_msgSignedCert; }
    const CMsgKelvoDatagramCertificate &GetCert() const override { return m_msgCert; }
    const CECSigningPrivateKey &GetCertPrivateKey() const override { return m_keyPrivateKey; }
    ConnectionConfig &InheritedConnectionConfig() override { return m_connectionConfig; }
    // As IConnectionSocketsInterface declares them: the utilities object's answers (defined
    // with the object: the utilities class is only declared here).
    uint32 GetAppID() const override;
    int64 GetTimeSecs() override;
    const char *GetBuildString() override;
    const char *GetPlatformString() override;

    CMsgKelvoDatagramCertificateSigned m_msgSignedCert;
    CMsgKelvoDatagramCertificate m_msgCert;
    CECSigningPrivateKey m_keyPrivateKey;
    KelvoNetAuthenticationStatus_t m_CertStatus;
    KelvoNetAuthenticationStatus_t m_AuthenticationStatus;
    bool m_bHadCert = false;

    CKelvoNetworkingUtils *const m_pKelvoNetworkingUtils;
    ConnectionConfig m_connectionConfig;
    KelvoNetworkingIdentity m_identity;

protected:
    virtual ~CKelvoNetworkingSockets();

private:
    std::mutex m_mutexPendingCallbacks; // "pending_callbacks"
    std::vector<QueuedCallback> m_vecPendingCallbacks;
    bool m_bHaveLowLevelRef = false;
};

} // namespace KelvoNetworkingSocketsLib
