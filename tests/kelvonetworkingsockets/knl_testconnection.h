// Test stand-ins of the connection layer: the "test" connection type whose local crypto is
// marked ready with the NULL cipher, a scripted transport that records what the connection
// asked it to send and whose abilities a test switches, and the crypto tests' objects on the
// sockets stand-in (tools/common/knl_sockets_standins.h: identity ::1 port 0, relay entries
// that do nothing).
#pragma once

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "knl_testsupport.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"

namespace knltest {

// The crypto tests' application id and their utilities and sockets objects (the relay client
// hosts no dedicated server there).
constexpr uint32 k_nTestAppID = 730;

class CCryptoTestUtils : public CTestNetworkingUtils
{
public:
    CCryptoTestUtils() { m_nAppID = k_nTestAppID; }
    void SetAppID(uint32 n) { m_nAppID = n; }
};

class CCryptoTestSockets : public CTestSockets
{
public:
    using CTestSockets::CTestSockets;
    // The relay client's answer when it hosts no dedicated server.
    KelvoNetworkingPOPID GetHostedDedicatedServerPOPID() override { return 0; }
};

// What the scripted transport was asked to send.
struct TransportCall
{
    std::string m_strKind; // "connect" or "stats"
    int m_eRequest;
    std::string m_strReason;
    int64 m_usecWhen;
};

class CTestConnection;

class CTestTransport : public CConnectionTransport
{
public:
    explicit CTestTransport(CKelvoNetworkConnectionBase &conn) : CConnectionTransport(conn) {}
    bool SendDataPacket(int64) override { return true; }
    int SendEncryptedDataChunk(const void *, int cbChunk, void *) override { return cbChunk; }
    bool BCanSendEndToEndConnectRequest() const override { return m_bCanSendConnectRequest; }
    bool BCanSendEndToEndData() const override { return m_bCanSendData; }
    void SendEndToEndConnectRequest(int64 usecNow) override
    {
        m_vecCalls.push_back(TransportCall{"connect", 0, "", usecNow});
    }
    void SendEndToEndStatsMsg(EStatsReplyRequest eRequest, int64 usecNow, const char *pszReason) override
    {
        m_vecCalls.push_back(TransportCall{"stats", int(eRequest), pszReason ? pszReason : "", usecNow});
        // As a datagram transport does: one sequenced packet, carrying the statistics that are
        // needed (in flight until acknowledged) or else only asking for a reply.
        auto &stats = m_connection.m_statsEndToEnd;
        stats.CountSentSequencedPacket(100, usecNow);
        const bool bAllowDelayedReply = eRequest != k_EStatsReplyRequest_Immediate;
        const int nNeed = stats.GetStatsSendNeed(usecNow);
        if (nNeed != 0)
            stats.MarkStatsInFlight((nNeed & k_nSendStats_Instantaneous) != 0, (nNeed & k_nSendStats_Lifetime) != 0,
                                    usecNow, bAllowDelayedReply);
        else
            stats.TrackSentPacketExpectingReply(usecNow, bAllowDelayedReply);
    }
    int CountCalls(const char *pszKind, const char *pszReason = nullptr) const
    {
        int n = 0;
        for (const TransportCall &c : m_vecCalls)
            if (c.m_strKind == pszKind && (!pszReason || c.m_strReason == pszReason))
                ++n;
        return n;
    }

    bool m_bCanSendConnectRequest = true;
    bool m_bCanSendData = true;
    std::vector<TransportCall> m_vecCalls;
};

class CTestConnection : public CKelvoNetworkConnectionBase
{
public:
    CTestConnection(CKelvoNetworkingSockets *pInterface, ConnectionScopeLock &lock)
        : CKelvoNetworkConnectionBase(pInterface, lock)
    {
        m_pTransport = m_pTestTransport = new CTestTransport(*this);
    }
    void GetConnectionTypeDescription(char (&sz)[80]) const override { std::snprintf(sz, sizeof(sz), "test"); }
    // The seam until session keys exist: keys valid, NULL cipher.
    bool BEnsureLocalCrypto(int64) override
    {
        m_bCryptKeysValid = true;
        m_eNegotiatedCipher = k_EKelvoNetworkingSocketsCipher_NULL;
        return true;
    }
    EResult AcceptConnection(int64 usecNow) override
    {
        PeerPacket(usecNow);
        ConnectionState_Connected(usecNow);
        return k_EResultOK;
    }
    void DestroyTransport() override
    {
        m_pTestTransport = nullptr;
        CKelvoNetworkConnectionBase::DestroyTransport();
    }
    // A packet from the peer arrived.
    void PeerPacket(int64 usecNow) { m_statsEndToEnd.CountReceivedPacket(100, usecNow); }
    // The peer's connect reply: Connecting -> Connected.
    void PeerAccepted(int64 usecNow)
    {
        PeerPacket(usecNow);
        ConnectionState_Connected(usecNow);
    }
    using CKelvoNetworkConnectionBase::SetState;
    // The session keys the handshake derived, kept by the test type only (the library keeps none).
    void OnSessionKeysDerived(const uint8 *pKeySend, const uint8 *pKeyRecv) override
    {
        std::memcpy(m_keysForTesting.m_keySend, pKeySend, sizeof(m_keysForTesting.m_keySend));
        std::memcpy(m_keysForTesting.m_keyRecv, pKeyRecv, sizeof(m_keysForTesting.m_keyRecv));
    }

    CTestTransport *m_pTestTransport = nullptr;
    struct SessionKeys
    {
        uint8 m_keySend[32], m_keyRecv[32];
    } m_keysForTesting = {};
};

// The test type with the real handshake: its local crypto is the base's, and its unsigned-
// certificate policy is the test's.
class CCryptoConnection : public CTestConnection
{
public:
    using CTestConnection::CTestConnection;
    bool BEnsureLocalCrypto(int64 usecNow) override { return CKelvoNetworkConnectionBase::BEnsureLocalCrypto(usecNow); }
    int AllowRemoteUnsignedCert() override { return m_nAllowRemoteUnsigned; }
    int AllowLocalUnsignedCert() override { return m_nAllowLocalUnsigned; }
    int m_nAllowRemoteUnsigned = k_nAllowUnsignedCert_Allow;
    int m_nAllowLocalUnsigned = k_nAllowUnsignedCert_Allow;
};

// The crypto handshake between two connections whose pieces the caller hands across: the
// client's reach the server (as the server side), the server picks the cipher and derives its
// keys, the server's reach the client. The first failure's reason (its text in err, 1024
// bytes), 0 when both ends have keys. Called under the global lock.
inline int ExchangeCryptoHandshake(CKelvoNetworkConnectionBase *pClient, CKelvoNetworkConnectionBase *pServer, char *err)
{
    pServer->m_unConnectionIDRemote = pClient->m_unConnectionIDLocal;
    pClient->m_unConnectionIDRemote = pServer->m_unConnectionIDLocal;
    int r = pServer->RecvCryptoHandshake(pClient->m_msgSignedCertLocal, pClient->m_msgSignedCryptLocal, true, err);
    if (r == 0)
        r = pServer->NegotiateCipherAndKeys(true, err);
    if (r == 0)
        r = pClient->RecvCryptoHandshake(pServer->m_msgSignedCertLocal, pServer->m_msgSignedCryptLocal, false, err);
    return r;
}

// Creates a started test connection (Connecting) under the global lock; 0 on failure with
// the reason in *pstrErr. T: CTestConnection or a subclass with its constructor.
template <typename T = CTestConnection>
inline HKelvoNetConnection CreateTestConnection(CTestSockets *pSockets, bool bIncoming, int nOptions = 0,
                                                const KelvoNetworkingConfigOption_t *pOptions = nullptr,
                                                std::string *pstrErr = nullptr, const char *pszPeer = "peer")
{
    KelvoNetworkingGlobalLock lock("CreateTestConnection");
    ConnectionScopeLock connLock;
    auto *pConn = new T(pSockets, connLock);
    pConn->m_bConnectionInitiatedRemotely = bIncoming;
    pConn->m_identityRemote.SetGenericString(pszPeer);
    char errMsg[1024] = {};
    const int64 usecNow = GetLocalTimestampUsec();
    if (!pConn->BInitConnectionCommon(usecNow, nOptions, pOptions, errMsg) ||
        !pConn->BConnectionState_Connecting(usecNow, errMsg)) {
        if (pstrErr)
            *pstrErr = errMsg;
        pConn->QueueDestroy();
        return k_HKelvoNetConnection_Invalid;
    }
    return pConn->m_hConnectionSelf;
}

// Runs f(conn) under the global lock with the connection locked (any state but Dead); false
// when no connection has that handle.
template <typename F> bool WithConnection(HKelvoNetConnection h, F f)
{
    KelvoNetworkingGlobalLock lock("WithConnection");
    ConnectionScopeLock connLock;
    auto *pConn = static_cast<CTestConnection *>(GetConnectionByHandle(h, connLock));
    if (!pConn)
        return false;
    f(*pConn);
    return true;
}

} // namespace knltest
