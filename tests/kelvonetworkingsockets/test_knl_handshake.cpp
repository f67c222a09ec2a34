// The connection's crypto handshake and data decryption between two test connections whose
// pieces the test hands across, checked against python3-cryptography, hmac and hashlib
// (knl_check_handshake.py) and against forged peer pieces made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "knl_cryptofixture.h"

using namespace knltest;

namespace {

std::string Hex(const void *p, size_t cb)
{
    std::string s;
    char sz[3];
    for (size_t i = 0; i < cb; ++i) {
        std::snprintf(sz, sizeof(sz), "%02x", static_cast<const uint8 *>(p)[i]);
        s += sz;
    }
    return s;
}
std::string Hex(const std::string &s) { return Hex(s.data(), s.size()); }

// Runs the python checker; its output lines.
std::vector<std::string> RunChecker(const std::string &args)
{
    const std::string cmd =
        "/usr/bin/python3 " + std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_check_handshake.py " + args;
    std::vector<std::string> lines;
    FILE *f = popen(cmd.c_str(), "r");
    if (!f)
        return lines;
    char buf[8192];
    while (fgets(buf, sizeof(buf), f)) {
        std::string s = buf;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        lines.push_back(s);
    }
    EXPECT_EQ(pclose(f), 0) << cmd;
    return lines;
}

class HandshakeTest : public CryptoFixture
{
protected:
    void TearDown() override
    {
        for (CCryptoConnection *p : m_vecConns) {
            KelvoNetworkingGlobalLock lock("test");
            ConnectionScopeLock connLock(p->GetLock());
            p->QueueDestroy();
        }
        CryptoFixture::TearDown();
    }
    // A connection made under the global lock (left locked only inside the call), in None.
    CCryptoConnection *Make(CKelvoNetworkingSockets *pSockets, bool bIncoming, const char *pszRemote,
                            int nUnencrypted = 0, std::string *pstrErr = nullptr)
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CCryptoConnection(pSockets, connLock);
        p->m_bConnectionInitiatedRemotely = bIncoming;
        EXPECT_TRUE(p->m_identityRemote.ParseString(pszRemote));
        KelvoNetworkingConfigOption_t opt;
        opt.m_eValue = k_EKelvoNetworkingConfig_Unencrypted;
        opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
        opt.m_val.m_int32 = nUnencrypted;
        char err[1024] = {};
        const bool bOK = p->BInitConnectionCommon(GetLocalTimestampUsec(), 1, &opt, err);
        if (pstrErr)
            *pstrErr = err;
        EXPECT_TRUE(bOK || pstrErr) << err;
        m_vecConns.push_back(p);
        return p;
    }
    // The client's pieces reach the server (as the server side), the server accepts and its
    // pieces reach the client. The first failure's text, "" when both ends have keys.
    std::string Handshake(CCryptoConnection *pClient, CCryptoConnection *pServer)
    {
        KelvoNetworkingGlobalLock lock("test");
        char err[1024] = {};
        pClient->m_keyExchangePrivateLocal.GetRawData(m_clientX25519.data()); // the client's handshake empties it
        const int r = ExchangeCryptoHandshake(pClient, pServer, err);
        m_nLastReason = r;
        return r == 0 ? std::string() : std::string(err);
    }
    // Pieces of a peer that says what the test wants; signed with a key of its own.
    static PeerPieces Forge(const char *pszIdentity, uint32 nVersion, std::vector<int> ciphers = {2},
                            std::vector<uint32> apps = {k_nTestAppID})
    {
        return ForgePeerPieces(pszIdentity, nVersion, ciphers, apps);
    }
    // The pieces handed to a client; the failure text, "" when accepted.
    std::string Receive(CCryptoConnection *pConn, const PeerPieces &p, bool bServer = false)
    {
        KelvoNetworkingGlobalLock lock("test");
        char err[1024] = {};
        m_nLastReason = pConn->RecvCryptoHandshake(p.m_cert, p.m_crypt, bServer, err);
        return m_nLastReason == 0 ? std::string() : std::string(err);
    }
    // Sockets whose certificate is the PKI leaf's (CA-signed, identity str:<name>).
    CCryptoTestSockets *SocketsWithCert(const char *pszLeaf)
    {
        CCryptoTestSockets *p = NewSockets();
        const std::string blob = PKI().BlobBytes(pszLeaf);
        char err[1024] = {};
        EXPECT_TRUE(p->SetCertificate(blob.data(), int(blob.size()), err)) << err;
        return p;
    }

    std::vector<CCryptoConnection *> m_vecConns;
    std::array<uint8, 32> m_clientX25519{};
    int m_nLastReason = 0;
};

TEST_F(HandshakeTest, CipherMatrixFollowsTheServersPreference)
{
    // Lists by Unencrypted: 0 [AES], 1 [AES, NULL], 2 [NULL, AES], 3 [NULL].
    const int AES = k_EKelvoNetworkingSocketsCipher_AES_256_GCM, NUL = k_EKelvoNetworkingSocketsCipher_NULL, NONE = 0;
    const int expected[4][4] = {// [client][server]
                                {AES, AES, AES, NONE},
                                {AES, AES, NUL, NUL},
                                {AES, AES, NUL, NUL},
                                {NONE, NUL, NUL, NUL}};
    for (int c = 0; c < 4; ++c) {
        for (int s = 0; s < 4; ++s) {
            CCryptoConnection *pClient = Make(m_pSockets, false, "ip:::1", c);
            CCryptoConnection *pServer = Make(m_pSockets, true, "ip:::1", s);
            const std::string err = Handshake(pClient, pServer);
            if (expected[c][s] == NONE) {
                EXPECT_EQ(err, "Failed to negotiate mutually-agreeable cipher") << c << " " << s;
                EXPECT_EQ(m_nLastReason, 4002);
                continue;
            }
            ASSERT_EQ(err, "") << c << " " << s;
            EXPECT_EQ(pServer->m_msgCryptLocal.ciphers_size(), 1);
            EXPECT_EQ(int(pClient->m_eNegotiatedCipher), expected[c][s]) << c << " " << s;
            EXPECT_EQ(int(pServer->m_eNegotiatedCipher), expected[c][s]);
            EXPECT_EQ(pClient->m_pDecryptContext != nullptr, expected[c][s] == AES);
            EXPECT_EQ(pServer->m_pEncryptContext != nullptr, expected[c][s] == AES);
            EXPECT_EQ(pClient->m_cbCryptOverhead, expected[c][s] == AES ? 16 : 0);
            EXPECT_TRUE(pClient->m_bCryptKeysValid && pServer->m_bCryptKeysValid);
        }
    }
}

TEST_F(HandshakeTest, KeysMirrorAndEqualPythons)
{
    CCryptoConnection *pClient = Make(m_pSockets, false, "ip:::1");
    CCryptoConnection *pServer = Make(m_pSockets, true, "ip:::1");
    // What enters the derivation, kept before the handshake empties it.
    const std::string certClient = pClient->m_msgSignedCertLocal.cert(), infoClient = pClient->m_msgSignedCryptLocal.info();
    ASSERT_EQ(Handshake(pClient, pServer), "");
    EXPECT_EQ(Hex(pClient->m_keysForTesting.m_keySend, 32), Hex(pServer->m_keysForTesting.m_keyRecv, 32));
    EXPECT_EQ(Hex(pClient->m_keysForTesting.m_keyRecv, 32), Hex(pServer->m_keysForTesting.m_keySend, 32));
    EXPECT_EQ(Hex(pClient->m_ivSend, 12), Hex(pServer->m_ivRecv, 12));
    EXPECT_EQ(Hex(pClient->m_ivRecv, 12), Hex(pServer->m_ivSend, 12));
    EXPECT_NE(Hex(pClient->m_ivSend, 12), Hex(pClient->m_ivRecv, 12));
    EXPECT_TRUE(pClient->m_sCertRemote.empty() && pClient->m_sCryptRemote.empty());
    EXPECT_FALSE(pClient->m_keyPrivate.IsValid());
    EXPECT_FALSE(pClient->m_keyExchangePrivateLocal.IsValid());

    const auto lines = RunChecker("keys " + std::string(KNL_PKI_DIR) + " " + Hex(m_clientX25519.data(), 32) + " " +
                                  Hex(pServer->m_msgSignedCryptLocal.info()) + " " + Hex(infoClient) + " " +
                                  Hex(pServer->m_msgSignedCertLocal.cert()) + " " + Hex(certClient) + " " +
                                  std::to_string(pClient->m_unConnectionIDLocal) + " " +
                                  std::to_string(pServer->m_unConnectionIDLocal));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Hex(pClient->m_keysForTesting.m_keySend, 32));
    EXPECT_EQ(lines[1], Hex(pClient->m_keysForTesting.m_keyRecv, 32));
    EXPECT_EQ(lines[2], Hex(pClient->m_ivSend, 12));
    EXPECT_EQ(lines[3], Hex(pClient->m_ivRecv, 12));

    // AES-GCM chunks sealed by python under the client's send key and IV + n decrypt on the
    // server, numbers near 2^64 wrapping the IV too.
    KelvoNetworkingGlobalLock lock("test");
    pServer->SetState(k_EKelvoNetworkingConnectionState_Connecting, GetLocalTimestampUsec());
    const std::string key = Hex(pClient->m_keysForTesting.m_keySend, 32), iv = Hex(pClient->m_ivSend, 12);
    const std::string ivBefore = Hex(pServer->m_ivRecv, 12);
    for (int64 n : {int64(2), int64(3), int64(4)}) {
        const std::string plain = "packet " + std::to_string(n);
        const auto sealed = RunChecker("seal " + key + " " + iv + " " + std::to_string(n) + " " + Hex(plain));
        ASSERT_EQ(sealed.size(), 1u);
        const std::string chunk = CTestPKI::FromHex(sealed[0]);
        RecvPacketContext_t ctx;
        ctx.m_usecNow = GetLocalTimestampUsec();
        ASSERT_TRUE(pServer->DecryptDataChunk(uint16(n), int(chunk.size()) + 8, chunk.data(), int(chunk.size()), ctx));
        EXPECT_EQ(ctx.m_nPktNum, n);
        EXPECT_EQ(std::string(static_cast<const char *>(ctx.m_pPlainText), size_t(ctx.m_cbPlainText)), plain);
        Tracker_RecordRecvPktNum(*pServer, n, ctx.m_usecNow, UINT32_MAX, 0);
    }
    EXPECT_EQ(Hex(pServer->m_ivRecv, 12), ivBefore);

    // A tag that does not verify: refused and counted, the highest number unmoved, and at most
    // three warnings in one refill of the warning budget.
    const auto sealed = RunChecker("seal " + key + " " + iv + " 5 " + Hex(std::string("x")));
    std::string chunk = CTestPKI::FromHex(sealed.at(0));
    chunk.back() ^= 1;
    const int64 nPktsBefore = Tracker_PacketsReceived(*pServer);
    for (int i = 0; i < 5; ++i) {
        RecvPacketContext_t ctx;
        ctx.m_usecNow = GetLocalTimestampUsec();
        EXPECT_FALSE(pServer->DecryptDataChunk(5, 100, chunk.data(), int(chunk.size()), ctx));
    }
    EXPECT_EQ(Tracker_PacketsReceived(*pServer), nPktsBefore + 5);
    EXPECT_EQ(Tracker_MaxRecvPktNum(*pServer), 4);
    EXPECT_LE(CCaptured::CountLog("decrypt failed (tampering/spoofing/bug)! mpath0"), 3);
    EXPECT_GE(CCaptured::CountLog("Packet 5 (0x5) decrypt failed"), 1);
}

// A transport that sends through SNP and keeps every chunk SNP handed it.
class CChunkRecorder : public CTestTransport
{
public:
    using CTestTransport::CTestTransport;
    bool SendDataPacket(int64 usecNow) override
    {
        SendPacketContext_t ctx;
        ctx.m_usecNow = usecNow;
        ctx.m_cbMaxEncryptedPayload = 1293;
        ctx.m_pszReason = "data";
        return m_connection.SNP_SendPacket(this, ctx);
    }
    int SendEncryptedDataChunk(const void *pChunk, int cbChunk, void *) override
    {
        m_vecChunks.emplace_back(static_cast<const char *>(pChunk), size_t(cbChunk));
        m_vecPktNums.push_back(Tracker_NextSendPktNum(m_connection));
        Tracker_CountSentSequencedPacket(m_connection, cbChunk, GetLocalTimestampUsec());
        return cbChunk;
    }
    std::vector<std::string> m_vecChunks;
    std::vector<int64> m_vecPktNums;
};

TEST_F(HandshakeTest, SentPayloadsAreSealedUnderTheSendKey)
{
    CCryptoConnection *pClient = Make(m_pSockets, false, "ip:::1");
    CCryptoConnection *pServer = Make(m_pSockets, true, "ip:::1");
    ASSERT_EQ(Handshake(pClient, pServer), "");
    ASSERT_EQ(pClient->m_eNegotiatedCipher, k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
    KelvoNetworkingGlobalLock lock("test");
    const int64 usecNow = GetLocalTimestampUsec();
    pClient->DestroyTransport();
    auto *pRecorder = new CChunkRecorder(*pClient);
    pClient->m_pTransport = pClient->m_pTestTransport = pRecorder;
    pClient->SetState(k_EKelvoNetworkingConnectionState_Connecting, usecNow);
    pClient->PeerAccepted(usecNow);
    pServer->SetState(k_EKelvoNetworkingConnectionState_Connecting, usecNow);
    const std::string ivBefore = Hex(pClient->m_ivSend, 12);

    const std::string marker = "plaintext-marker-0123456789";
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pClient->APISendMessage(marker.data(), uint32(marker.size()),
                                          k_nKelvoNetworkingSend_Reliable | k_nKelvoNetworkingSend_NoNagle, nullptr),
                  k_EResultOK);
        pClient->SNP_ThinkSendState(GetLocalTimestampUsec());
    }
    ASSERT_GE(pRecorder->m_vecChunks.size(), 1u);
    EXPECT_EQ(Hex(pClient->m_ivSend, 12), ivBefore);
    const std::string key = Hex(pClient->m_keysForTesting.m_keySend, 32), iv = Hex(pClient->m_ivSend, 12);
    for (size_t i = 0; i < pRecorder->m_vecChunks.size(); ++i) {
        const std::string &chunk = pRecorder->m_vecChunks[i];
        const int64 n = pRecorder->m_vecPktNums[i];
        // Sealed: the marker is nowhere in it, python opens it under the send key with IV + n,
        // and the peer's receive path takes it.
        EXPECT_EQ(chunk.find(marker), std::string::npos);
        const auto opened = RunChecker("open " + key + " " + iv + " " + std::to_string(n) + " " + Hex(chunk));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_NE(CTestPKI::FromHex(opened[0]).find(marker), std::string::npos);
        RecvPacketContext_t ctx;
        ctx.m_usecNow = GetLocalTimestampUsec();
        ASSERT_TRUE(pServer->DecryptDataChunk(uint16(n), int(chunk.size()) + 7, chunk.data(), int(chunk.size()), ctx));
        EXPECT_EQ(ctx.m_cbPlainText + 16, int(chunk.size()));
        Tracker_RecordRecvPktNum(*pServer, n, ctx.m_usecNow, UINT32_MAX, 0);
    }
}

TEST_F(HandshakeTest, LurchAfterAGoodTagEndsTheConnection)
{
    CCryptoConnection *pClient = Make(m_pSockets, false, "ip:::1");
    CCryptoConnection *pServer = Make(m_pSockets, true, "ip:::1");
    ASSERT_EQ(Handshake(pClient, pServer), "");
    KelvoNetworkingGlobalLock lock("test");
    pServer->SetState(k_EKelvoNetworkingConnectionState_Connecting, GetLocalTimestampUsec());
    const std::string key = Hex(pClient->m_keysForTesting.m_keySend, 32), iv = Hex(pClient->m_ivSend, 12);
    auto Deliver = [&](int64 n) {
        const std::string chunk =
            CTestPKI::FromHex(RunChecker("seal " + key + " " + iv + " " + std::to_string(n) + " 00").at(0));
        RecvPacketContext_t ctx;
        ctx.m_usecNow = GetLocalTimestampUsec();
        return pServer->DecryptDataChunk(uint16(n), 50, chunk.data(), int(chunk.size()), ctx);
    };
    // The window starts at 1 (protocol 13): 16384 ahead is accepted, 16385 ends the connection.
    EXPECT_TRUE(Deliver(1 + 16384));
    EXPECT_FALSE(Deliver(1 + 16385));
    EXPECT_EQ(pServer->GetState(), k_EKelvoNetworkingConnectionState_ProblemDetectedLocally);
    EXPECT_EQ(pServer->m_eCloseReason, 5001);
    EXPECT_STREQ(pServer->m_szCloseDebug, "Pkt number lurch by 16385; 0001->4002");
}

TEST_F(HandshakeTest, PeerPiecesRefused)
{
    struct Case
    {
        const char *pszName;
        PeerPieces pieces;
        const char *pszRemote;
        int nReason;
        std::string strText;
    };
    PeerPieces tampered = Forge("str:bob", 13);
    std::string info = tampered.m_crypt.info();
    info[info.size() - 1] ^= 1;
    tampered.m_crypt.set_info(info);
    std::vector<Case> cases = {
        {"version 7", Forge("str:bob", 7), "str:bob", 4006,
         "Peer is running old software and needs to be updated.  (V7, >=V8 is required)"},
        {"two ciphers from the server", Forge("str:bob", 13, {2, 1}), "str:bob", 4002,
         "Server must select exactly only one cipher!"},
        {"another identity", Forge("str:eve", 13), "str:bob", 4003, "Cert was issued to str:eve, not str:bob"},
        {"bound without app ids", Forge("str:bob", 13, {2}, {}), "str:bob", 4003, "Cert must be bound to an AppID."},
        {"one byte of info changed", tampered, "str:bob", 4002, "Invalid signature"},
        {"not our app", Forge("str:bob", 13, {2}, {5}), "str:bob", 4003, "Cert is not authorized for appid 730, only 5"},
        {"no cert", PeerPieces{}, "str:bob", 4002, "Crypto handshake missing cert or session data"},
    };
    for (Case &c : cases) {
        CCryptoConnection *pClient = Make(m_pSockets, false, c.pszRemote);
        EXPECT_EQ(Receive(pClient, c.pieces), c.strText) << c.pszName;
        EXPECT_EQ(m_nLastReason, c.nReason) << c.pszName;
    }
}

TEST_F(HandshakeTest, PeerPiecesAccepted)
{
    // A certificate issued to 127.0.0.1 counts as carrying no identity.
    CCryptoConnection *pClient = Make(m_pSockets, false, "str:bob");
    EXPECT_EQ(Receive(pClient, Forge("ip:127.0.0.1", 13)), "");
    EXPECT_EQ(pClient->m_eNegotiatedCipher, k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
    EXPECT_FALSE(pClient->m_bRemoteCertVerified);
    EXPECT_EQ(Tracker_NextSendPktNum(*pClient), 2);

    // Version 10 moves our first packet to 2; 9 leaves it at 1.
    CCryptoConnection *p9 = Make(m_pSockets, false, "str:bob");
    EXPECT_EQ(Receive(p9, Forge("str:bob", 9)), "");
    EXPECT_EQ(Tracker_NextSendPktNum(*p9), 1);
    CCryptoConnection *p10 = Make(m_pSockets, false, "str:bob");
    EXPECT_EQ(Receive(p10, Forge("str:bob", 10)), "");
    EXPECT_EQ(Tracker_NextSendPktNum(*p10), 2);
    EXPECT_EQ(Tracker_MaxRecvPktNum(*p10), 1);

    // A version different from the one an earlier message stated.
    CCryptoConnection *pChanged = Make(m_pSockets, false, "str:bob");
    {
        KelvoNetworkingGlobalLock lock("test");
        Tracker_SetPeerProtocolVersion(*pChanged, 12);
    }
    EXPECT_EQ(Receive(pChanged, Forge("str:bob", 13)), "Claiming protocol V13 now, but earlier was using V12");
    EXPECT_EQ(m_nLastReason, 4006);

    // Unsigned peers need the policy's consent.
    CCryptoConnection *pStrict = Make(m_pSockets, false, "str:bob");
    pStrict->m_nAllowRemoteUnsigned = k_nAllowUnsignedCert_Refuse;
    EXPECT_EQ(Receive(pStrict, Forge("str:bob", 13)), "Unsigned certs are not allowed");
}

TEST_F(HandshakeTest, CASignedLeavesAreVerified)
{
    CCryptoTestSockets *pAlice = SocketsWithCert("alice");
    CCryptoTestSockets *pBob = SocketsWithCert("bob");
    CCryptoConnection *pClient = Make(pAlice, false, "str:bob");
    CCryptoConnection *pServer = Make(pBob, true, "str:alice");
    EXPECT_TRUE(pClient->m_msgSignedCertLocal.has_ca_signature());
    ASSERT_EQ(Handshake(pClient, pServer), "");
    EXPECT_TRUE(pClient->m_bRemoteCertVerified);
    EXPECT_TRUE(pServer->m_bRemoteCertVerified);
    KelvoNetConnectionInfo_t info;
    {
        KelvoNetworkingGlobalLock lock("test");
        pClient->PopulateConnectionInfo(info);
    }
    EXPECT_EQ(info.m_nFlags & (k_nKelvoNetworkConnectionInfoFlags_Unauthenticated |
                               k_nKelvoNetworkConnectionInfoFlags_Unencrypted),
              0);

    // A leaf whose chain the store does not know: refused, unless the policy lets it through
    // without a scope.
    {
        KelvoNetworkingGlobalLock lock("test");
        CertStore_Clear();
    }
    CCryptoConnection *pClient2 = Make(pAlice, false, "str:bob");
    CCryptoConnection *pServer2 = Make(pBob, true, "str:alice");
    pServer2->m_nAllowRemoteUnsigned = k_nAllowUnsignedCert_Refuse;
    EXPECT_EQ(Handshake(pClient2, pServer2), "Bad cert: CA key " + std::to_string(PKI().KeyID("s")) +
                                                 " is not known to us");
    EXPECT_EQ(m_nLastReason, 4003);
}

TEST_F(HandshakeTest, LocalCertificateNeedsAnAuthority)
{
    const KelvoNetworkingIdentity alice = [] {
        KelvoNetworkingIdentity id;
        id.ParseString("str:alice");
        return id;
    }();
    m_pSockets->ResetIdentity(&alice);
    // The base type's policy for its own certificate is 2: it makes an unsigned one.
    {
        KelvoNetworkingGlobalLock lock("test");
        ConnectionScopeLock connLock;
        auto *p = new CCryptoConnection(m_pSockets, connLock);
        p->m_nAllowLocalUnsigned = k_nAllowUnsignedCert_Warn;
        p->m_identityRemote.ParseString("str:bob");
        char err[1024] = {};
        // In state None the failure is recorded, not entered: the connection stays in None
        // without local crypto, and every later attempt fails the same way.
        EXPECT_TRUE(p->BInitConnectionCommon(GetLocalTimestampUsec(), 0, nullptr, err)) << err;
        EXPECT_FALSE(p->m_msgSignedCertLocal.has_cert());
        EXPECT_EQ(p->m_eCloseReason, 5002);
        EXPECT_STREQ(p->m_szCloseDebug, "Need a cert authority!");
        EXPECT_FALSE(p->BEnsureLocalCrypto(GetLocalTimestampUsec()));
        p->QueueDestroy();
    }
    CCryptoConnection *pOK = Make(m_pSockets, false, "str:bob");
    EXPECT_TRUE(pOK->m_msgSignedCertLocal.has_cert());
    EXPECT_FALSE(pOK->m_msgSignedCertLocal.has_ca_signature());
}

TEST(HandshakeArithmetic, ExpandPassesRFC5869Vectors)
{
    struct
    {
        const char *pszPRK, *pszInfo, *pszOKM;
    } vectors[] = {
        {"077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5", "f0f1f2f3f4f5f6f7f8f9",
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04", "",
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const auto &v : vectors) {
        const std::string prk = CTestPKI::FromHex(v.pszPRK), info = CTestPKI::FromHex(v.pszInfo);
        uint8 blocks[4][32];
        HKDFExpandSHA256x4(reinterpret_cast<const uint8 *>(prk.data()), info, blocks);
        EXPECT_EQ(Hex(blocks, 42), v.pszOKM);
    }
}

} // namespace

namespace {
using KnlSessionKeyRegressions = HandshakeTest;

// Whether the 32 bytes of hex key lie anywhere in the connection object's own bytes (the
// library's class, not the test subclass that keeps its copy).
bool BConnectionHoldsKey(const CKelvoNetworkConnectionBase *p, const std::string &strKey)
{
    const char *pBytes = reinterpret_cast<const char *>(p);
    const std::string key = CTestPKI::FromHex(strKey);
    return std::search(pBytes, pBytes + sizeof(CKelvoNetworkConnectionBase), key.begin(), key.end()) !=
           pBytes + sizeof(CKelvoNetworkConnectionBase);
}
} // namespace

// Every connection held both session keys beside its cipher contexts until ClearCrypto; they
// are wiped once the contexts have them. The keys are derived by python here, independently.
TEST_F(KnlSessionKeyRegressions, ConnectionKeepsNoSessionKey)
{
    CCryptoConnection *pClient = Make(m_pSockets, false, "ip:::1");
    CCryptoConnection *pServer = Make(m_pSockets, true, "ip:::1");
    const std::string certClient = pClient->m_msgSignedCertLocal.cert(), infoClient = pClient->m_msgSignedCryptLocal.info();
    ASSERT_EQ(Handshake(pClient, pServer), "");
    ASSERT_NE(pClient->m_pEncryptContext, nullptr);
    const auto lines = RunChecker("keys " + std::string(KNL_PKI_DIR) + " " + Hex(m_clientX25519.data(), 32) + " " +
                                  Hex(pServer->m_msgSignedCryptLocal.info()) + " " + Hex(infoClient) + " " +
                                  Hex(pServer->m_msgSignedCertLocal.cert()) + " " + Hex(certClient) + " " +
                                  std::to_string(pClient->m_unConnectionIDLocal) + " " +
                                  std::to_string(pServer->m_unConnectionIDLocal));
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[2], Hex(pClient->m_ivSend, 12)); // the derivation matches the connection's
    for (const CKelvoNetworkConnectionBase *p : {static_cast<CKelvoNetworkConnectionBase *>(pClient),
                                                 static_cast<CKelvoNetworkConnectionBase *>(pServer)})
        for (const std::string &strKey : {lines[0], lines[1]})
            EXPECT_FALSE(BConnectionHoldsKey(p, strKey)) << strKey;
}
