// A test fixture for the networking library's crypto tests: a sockets object (identity ::1)
// over a utilities object with application id 730, the test PKI's root in the CA store with
// the CA that signs the PKI's leaves, and the library's log lines and debug assertions
// captured for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "knl_testconnection.h"
#include "knl_testpki.h"

namespace knltest {

// What the library logged and asserted during the current test.
struct CCaptured
{
    std::mutex m_mutex;
    std::vector<std::string> m_vecLog;
    std::vector<std::string> m_vecAsserts;

    static CCaptured &Get()
    {
        static CCaptured s;
        return s;
    }
    static void Log(int, const char *psz)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_vecLog.push_back(psz);
    }
    static bool OnAssert(const char *psz, const char *, int)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_vecAsserts.push_back(psz ? psz : "");
        return true;
    }
    static int Count(const std::vector<std::string> &vec, const std::string &part)
    {
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        int n = 0;
        for (const std::string &s : vec)
            n += s.find(part) != std::string::npos;
        return n;
    }
    static int CountLog(const std::string &part) { return Count(Get().m_vecLog, part); }
    static int CountAsserts(const std::string &part) { return Count(Get().m_vecAsserts, part); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecLog.clear();
        m_vecAsserts.clear();
    }
};

// A peer's pieces made by a test: an unsigned certificate and a signed crypt info.
struct PeerPieces
{
    CMsgKelvoDatagramCertificateSigned m_cert;
    CMsgKelvoDatagramSessionCryptInfoSigned m_crypt;
};

// Pieces of a peer that says what the test wants (identity, protocol version, ciphers, apps),
// signed with a key of its own.
inline PeerPieces ForgePeerPieces(const char *pszIdentity, uint32 nVersion, const std::vector<int> &ciphers = {2},
                                  const std::vector<uint32> &apps = {k_nTestAppID})
{
    PeerPieces p;
    CECSigningPublicKey keyPublic;
    CECSigningPrivateKey keyPrivate;
    CCrypto::MakeSigningKeyPair(&keyPublic, &keyPrivate);
    CMsgKelvoDatagramCertificate body;
    body.set_key_type(CMsgKelvoDatagramCertificate_EKeyType_ED25519);
    keyPublic.GetRawDataAsStdString(body.mutable_key_data());
    if (pszIdentity)
        body.set_identity_string(pszIdentity);
    for (uint32 a : apps)
        body.add_app_ids(a);
    p.m_cert.set_cert(body.SerializeAsString());
    CMsgKelvoDatagramSessionCryptInfo info;
    CECKeyExchangePublicKey dhPublic;
    CECKeyExchangePrivateKey dhPrivate;
    CCrypto::MakeKeyExchangeKeyPair(&dhPublic, &dhPrivate);
    info.set_key_type(CMsgKelvoDatagramSessionCryptInfo_EKeyType_CURVE25519);
    dhPublic.GetRawDataAsStdString(info.mutable_key_data());
    info.set_nonce(0x1122334455667788ull);
    info.set_protocol_version(nVersion);
    for (int c : ciphers)
        info.add_ciphers(EKelvoNetworkingSocketsCipher(c));
    const std::string bytes = info.SerializeAsString();
    uint8 sig[64];
    keyPrivate.GenerateSignature(bytes.data(), bytes.size(), sig);
    p.m_crypt.set_info(bytes);
    p.m_crypt.set_signature(sig, sizeof(sig));
    return p;
}

class CryptoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestPKI::Get().BOK()) << "the test PKI could not be made";
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        CCaptured::Get().Clear();
        SetAssertHookForTesting(CCaptured::OnAssert);
        {
            KelvoNetworkingGlobalLock lock("test");
            CTestPKI::ResetStoreWithRoot();
            CTestPKI::AddCerts({"s_root"});
        }
        m_pSockets = NewSockets();
        InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, CCaptured::Log);
    }
    void TearDown() override
    {
        for (CCryptoTestSockets *p : m_vecSockets)
            p->Destroy();
        InternalSetDebugOutputFunction(0, nullptr);
        SetAssertHookForTesting(nullptr);
        KelvoNetworkingGlobalLock lock("test");
        CertStore_Clear();
        CertStore_SetHardcodedRootKey(nullptr);
    }
    CCryptoTestSockets *NewSockets() { return NewSocketsOf<CCryptoTestSockets>(); }
    // A registered sockets object of a subclass; destroyed by TearDown.
    template <typename T> T *NewSocketsOf()
    {
        auto *p = new T(&m_utils);
        char errMsg[1024] = {};
        EXPECT_TRUE(p->BInitLowLevelAndRegister(errMsg)) << errMsg;
        m_vecSockets.push_back(p);
        return p;
    }
    static CTestPKI &PKI() { return CTestPKI::Get(); }

    CCryptoTestUtils m_utils;
    CCryptoTestSockets *m_pSockets = nullptr;
    std::vector<CCryptoTestSockets *> m_vecSockets;
};

} // namespace knltest
