// The networking library's certificate and handshake readers on arbitrary bytes. The first
// byte picks the reader, the rest is its input (copied into an exact-size buffer, so an
// over-read is caught): 0 a certificate in Base64, 1 a certificate text block, 2 legacy
// identity bytes, 3 a CA certificate for the store, 4 the crypto handshake of a connection
// (the rest split at its first byte into the peer's signed certificate and signed crypt info).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "knl_testconnection.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// The tests' sockets and utilities objects (no relay client), for application 730.
class CFuzzUtils final : public knltest::CTestNetworkingUtils
{
public:
    CFuzzUtils() { m_nAppID = 730; }
};
using CFuzzSockets = knltest::CTestSockets;

// A transport that sends nothing.
class CFuzzTransport final : public CConnectionTransport
{
public:
    explicit CFuzzTransport(CKelvoNetworkConnectionBase &c) : CConnectionTransport(c) {}
    bool SendDataPacket(int64) override { return false; }
    int SendEncryptedDataChunk(const void *, int, void *) override { return -1; }
    bool BCanSendEndToEndConnectRequest() const override { return false; }
    bool BCanSendEndToEndData() const override { return false; }
    void SendEndToEndStatsMsg(EStatsReplyRequest, int64, const char *) override {}
};

// A connection whose peer's certificates need no CA (so the checks behind it are reached).
class CFuzzConnection final : public CKelvoNetworkConnectionBase
{
public:
    CFuzzConnection(CKelvoNetworkingSockets *p, ConnectionScopeLock &lock) : CKelvoNetworkConnectionBase(p, lock)
    {
        m_pTransport = new CFuzzTransport(*this);
    }
    void GetConnectionTypeDescription(char (&sz)[80]) const override { std::snprintf(sz, sizeof(sz), "fuzz"); }
    int AllowRemoteUnsignedCert() override { return k_nAllowUnsignedCert_Allow; }
};

CFuzzSockets *Sockets()
{
    static CFuzzUtils s_utils;
    static CFuzzSockets *s_pSockets = [] {
        auto *p = new CFuzzSockets(&s_utils);
        char err[1024];
        if (!p->BInitLowLevelAndRegister(err))
            abort();
        return p;
    }();
    return s_pSockets;
}

void FuzzHandshake(const uint8_t *p, size_t cb)
{
    if (cb < 1)
        return;
    const size_t cbCert = std::min<size_t>(p[0], cb - 1);
    CMsgKelvoDatagramCertificateSigned msgCert;
    CMsgKelvoDatagramSessionCryptInfoSigned msgCrypt;
    msgCert.ParseFromArray(p + 1, int(cbCert));
    msgCrypt.ParseFromArray(p + 1 + cbCert, int(cb - 1 - cbCert));
    KelvoNetworkingGlobalLock lock("fuzz");
    ConnectionScopeLock connLock;
    auto *pConn = new CFuzzConnection(Sockets(), connLock);
    pConn->m_identityRemote.ParseString("str:peer");
    char err[1024] = {};
    if (pConn->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err)) {
        pConn->m_unConnectionIDRemote = 0x12345678;
        pConn->RecvCryptoHandshake(msgCert, msgCrypt, false, err);
    }
    pConn->QueueDestroy();
    connLock.Unlock();
    CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1)
        return 0;
    const uint8_t eReader = pData[0] % 5;
    std::vector<char> input(pData + 1, pData + cbData);
    char err[1024] = {};
    CMsgKelvoDatagramCertificateSigned msg;
    KelvoNetworkingIdentity identity;
    switch (eReader) {
    case 0:
        ParseCertFromBase64(input.data(), input.size(), msg, err);
        break;
    case 1:
        ParseCertFromPEM(input.data(), input.size(), msg, err);
        break;
    case 2:
        if (BKelvoNetworkingIdentityFromLegacyBinaryBytes(identity, input.data(), input.size(), err)) {
            std::string text, bytes;
            if (!BKelvoNetworkingIdentityToLegacyBinaryBytes(identity, &text, bytes, err))
                abort(); // an identity we accepted must write back
        }
        break;
    case 3: {
        KelvoNetworkingGlobalLock lock("fuzz");
        std::string text(input.begin(), input.end());
        CertStore_AddCertFromBase64(text.c_str(), err);
        CertStore_Check();
        CertStore_Clear();
        break;
    }
    default:
        FuzzHandshake(reinterpret_cast<const uint8_t *>(input.data()), input.size());
        break;
    }
    return 0;
}
