// Long chains of CA certificates made here with the library's own Ed25519: a root of the test's
// own, each key certified by the one before it.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "knl_assertlog.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// When the chains are checked: each certificate is valid from shortly before until well after.
constexpr int64 k_timeChainChecked = 1500000000;

// A chain of nLinks keys below a root of its own: m_vecCerts[i] (Base64) certifies
// m_vecKeyIDs[i] and is signed by the key before it (the root for i = 0). Link i lists the
// apps of apps(i).
struct CertChain {
    std::string m_strRootText; // "ssh-ed25519 <Base64> ID<key id>"
    std::vector<uint64> m_vecKeyIDs;
    std::vector<std::string> m_vecCerts;

    template <typename FnApps> CertChain(int nLinks, FnApps apps)
    {
        CECSigningPublicKey keyPublic;
        CECSigningPrivateKey keyPrivate;
        CCrypto::MakeSigningKeyPair(&keyPublic, &keyPrivate);
        const std::string strComment = "ID" + std::to_string(CalculatePublicKeyID(keyPublic));
        char szRoot[256];
        uint32 cch = 0;
        EXPECT_TRUE(keyPublic.WriteOpenSSHPublicKeyText(szRoot, sizeof(szRoot), &cch, strComment.c_str()));
        m_strRootText = szRoot;
        uint64 idSigner = CalculatePublicKeyID(keyPublic);
        for (int i = 0; i < nLinks; ++i) {
            CECSigningPublicKey keyNext;
            CECSigningPrivateKey keyNextPrivate;
            CCrypto::MakeSigningKeyPair(&keyNext, &keyNextPrivate);
            CMsgKelvoDatagramCertificate body;
            body.set_key_type(CMsgKelvoDatagramCertificate_EKeyType_ED25519);
            keyNext.GetRawDataAsStdString(body.mutable_key_data());
            body.set_time_created(uint32(k_timeChainChecked - 100));
            body.set_time_expiry(uint32(k_timeChainChecked + 100000));
            for (uint32 a : apps(i))
                body.add_app_ids(a);
            CMsgKelvoDatagramCertificateSigned msg;
            msg.set_cert(body.SerializeAsString());
            msg.set_ca_key_id(idSigner);
            uint8 sig[64];
            keyPrivate.GenerateSignature(msg.cert().data(), msg.cert().size(), sig);
            msg.set_ca_signature(sig, sizeof(sig));
            const std::string bytes = msg.SerializeAsString();
            char *psz = nullptr;
            CCrypto::Base64EncodeAlloc(&psz, bytes.data(), uint32(bytes.size()), nullptr);
            m_vecCerts.push_back(psz);
            delete[] psz;
            idSigner = CalculatePublicKeyID(keyNext);
            m_vecKeyIDs.push_back(idSigner);
            std::string raw;
            keyNextPrivate.GetRawDataAsStdString(&raw);
            keyPrivate.SetRawData(raw.data(), raw.size());
        }
    }
    void InstallRoot() const
    {
        CertStore_Clear();
        CertStore_SetHardcodedRootKey(m_strRootText.c_str());
        CertStore_EnsureHardcodedRootKey();
    }
};

class KnlCertChainRegressions : public ::testing::Test
{
protected:
    void TearDown() override
    {
        KelvoNetworkingGlobalLock lock("test");
        CertStore_Clear();
        CertStore_SetHardcodedRootKey(nullptr);
    }
};

// Runs fn on a thread whose stack is cbStack bytes; false when the thread could not be made.
bool BRunOnSmallStack(size_t cbStack, const std::function<void()> &fn)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    bool bMade = pthread_attr_setstacksize(&attr, cbStack) == 0;
    pthread_t thread;
    auto fnThread = [](void *p) -> void * {
        (*static_cast<const std::function<void()> *>(p))();
        return nullptr;
    };
    bMade = bMade && pthread_create(&thread, &attr, fnThread, const_cast<std::function<void()> *>(&fn)) == 0;
    pthread_attr_destroy(&attr);
    if (bMade)
        pthread_join(thread, nullptr);
    return bMade;
}

} // namespace

// Trust was evaluated by recursion, one pair of frames per link: a chain of 20,000 CA
// certificates, listed leaf first, overflowed the stack. The walk runs on a thread with a
// k_cbWalkStack stack, which a recursive walk overflows within a few hundred links (a planted one,
// one frame a link, used over 300 bytes a link under AddressSanitizer and overflowed it at about
// 200), so k_nLinks links cross that limit many times over at a tenth of the keys to make. Link
// k_nLinks / 2 narrows the apps, which the last key inherits; with one link missing, the key
// below it says why it is not trusted.
TEST_F(KnlCertChainRegressions, ChainsThatOverflowedTheStackAreWalkedWithoutRecursion)
{
    constexpr int k_nLinks = 2000;
    constexpr size_t k_cbWalkStack = 128 * 1024;
    const CertChain chain(k_nLinks, [](int i) { return i < k_nLinks / 2 ? std::vector<uint32>{ 1, 2, 3 } : std::vector<uint32>{ 2, 3, 4 }; });
    struct Case {
        int nFirstLink;   // links below this one are left out
        int nMissingLink; // -1: none
    };
    for (const Case &c : { Case{ 0, -1 }, Case{ k_nLinks * 7 / 10, k_nLinks * 3 / 4 } }) {
        SCOPED_TRACE(c.nMissingLink);
        ASSERT_TRUE(BRunOnSmallStack(k_cbWalkStack, [&] {
            KelvoNetworkingGlobalLock lock("test");
            chain.InstallRoot();
            // Leaf first: each key's signer is still unknown when the key is evaluated, so the
            // walk goes up the whole chain from the first key.
            for (int i = k_nLinks - 1; i >= c.nFirstLink; --i) {
                if (i == c.nMissingLink)
                    continue;
                char szErr[1024] = {};
                ASSERT_TRUE(CertStore_AddCertFromBase64(chain.m_vecCerts[size_t(i)].c_str(), szErr)) << i << ": " << szErr;
            }
            char szErr[1024] = {};
            const CertAuthScope *pScope = CertStore_CheckPublicKeyID(chain.m_vecKeyIDs.back(), k_timeChainChecked, szErr);
            CertStoreKeyEntry *pLast = CertStore_FindKey(chain.m_vecKeyIDs.back());
            ASSERT_NE(pLast, nullptr);
            if (c.nMissingLink < 0) {
                ASSERT_NE(pScope, nullptr) << szErr;
                EXPECT_EQ(pLast->m_eTrust, k_ETrust_Trusted);
                EXPECT_EQ(pScope->m_apps.m_vecItems, (std::vector<uint32>{ 2, 3 }));
            } else {
                EXPECT_EQ(pScope, nullptr);
                EXPECT_EQ(pLast->m_eTrust, k_ETrust_NotTrusted);
                const std::string strBelow = CertStore_FindKey(chain.m_vecKeyIDs[size_t(c.nMissingLink + 1)])->m_status_msg;
                EXPECT_EQ(strBelow, "CA key " + std::to_string(chain.m_vecKeyIDs[size_t(c.nMissingLink)]) + " is not known");
            }
        }));
    }
}

// One document's "certs" are taken up to their limit; the rest are reported and never reach
// the store.
TEST_F(KnlCertChainRegressions, DocumentCertsStopAtTheirLimit)
{
    const int nLinks = int(k_nMaxNetworkConfigCerts) + 3;
    const CertChain chain(nLinks, [](int) { return std::vector<uint32>{ 7 }; });
    std::string strCerts;
    for (const std::string &s : chain.m_vecCerts)
        strCerts += (strCerts.empty() ? "\"" : ",\"") + s + "\"";
    const std::string doc = R"({"revision":3,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
                            R"("pops":{"abc":{"relays":[{"ipv4":"10.0.0.1","port_range":[27015,27016]}]}},"certs":[)" +
                            strCerts + "]}";
    KelvoNetworkingGlobalLock lock("test");
    chain.InstallRoot();
    knltest::CAssertLog asserts;
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    ASSERT_EQ(net.SetFromJSON(doc.data(), doc.size(), szErr), 1) << szErr;
    EXPECT_TRUE(asserts.BSaw("Config 'certs' array has 3 more than 1000 certs; ignoring them"));
    for (int i = 0; i < nLinks; ++i) {
        CertStoreKeyEntry *p = CertStore_FindKey(chain.m_vecKeyIDs[size_t(i)]);
        if (size_t(i) < k_nMaxNetworkConfigCerts) {
            ASSERT_NE(p, nullptr) << i;
            EXPECT_EQ(p->m_eTrust, k_ETrust_Trusted) << i;
        } else {
            EXPECT_EQ(p, nullptr) << i;
        }
    }
}
