// A test fixture for the networking library's crypto tests: a sockets object (identity ::1)
// over a utilities object with application id 730, the test PKI's root in the CA store with
// the CA that signs the PKI's leaves, and the library's log lines, debug assertions and (for
// a test that asks) connection status changes captured for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "knl_captured.h"
#include "knl_testconnection.h"
#include "knl_testpki.h"

namespace knltest {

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

// The status changes the library reported through a sockets object's callback, per connection in
// order. The library calls the callback from that object's RunCallbacks, so after a test ran
// the callbacks, Of and Connections hold every change reported so far.
class CStatusChanges
{
public:
    // Forgets the changes seen so far and makes OnChanged the status callback of pSockets.
    static void Record(CKelvoNetworkingSockets *pSockets)
    {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Changes().clear();
        }
        void *fn = reinterpret_cast<void *>(&OnChanged);
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_ConnectionStatusChanged, k_EKelvoNetworkingConfigScope_Interface,
                       intptr_t(pSockets), k_EKelvoNetworkingConfigType_Ptr, &fn);
    }
    // The changes of connection h, oldest first; empty when it reported none.
    static std::vector<KelvoNetConnectionStatusChangedCallback_t> Of(HKelvoNetConnection h)
    {
        std::lock_guard<std::mutex> lock(Lock());
        auto it = Changes().find(h);
        return it == Changes().end() ? std::vector<KelvoNetConnectionStatusChangedCallback_t>() : it->second;
    }
    // Every connection that reported a change, in handle order.
    static std::vector<HKelvoNetConnection> Connections()
    {
        std::lock_guard<std::mutex> lock(Lock());
        std::vector<HKelvoNetConnection> vec;
        for (const auto &kv : Changes())
            vec.push_back(kv.first);
        return vec;
    }

private:
    using ChangeMap_t = std::map<HKelvoNetConnection, std::vector<KelvoNetConnectionStatusChangedCallback_t>>;
    static ChangeMap_t &Changes()
    {
        static ChangeMap_t s_map;
        return s_map;
    }
    static std::mutex &Lock()
    {
        static std::mutex s_lock;
        return s_lock;
    }
    static void OnChanged(KelvoNetConnectionStatusChangedCallback_t *p)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Changes()[p->m_hConn].push_back(*p);
    }
};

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
