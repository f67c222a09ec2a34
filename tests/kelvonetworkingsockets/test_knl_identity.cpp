// The sockets interface object's callback queue, identity, certificate and authentication
// status, with certificates from the test PKI.
#include <gtest/gtest.h>

#include <cstring>

#include "knl_cryptofixture.h"

using namespace knltest;

namespace {

std::vector<int> g_vecCalls;
CKelvoNetworkingSockets *g_pReentrant = nullptr;

// The library calls each callback through its record's own type; these read the int the test
// queued at the record's start.
void RecordInt(const void *p)
{
    int v;
    std::memcpy(&v, p, sizeof(v));
    g_vecCalls.push_back(v);
}

void Record(KelvoNetAuthenticationStatus_t *p)
{
    RecordInt(p);
}

void RecordConnection(KelvoNetConnectionStatusChangedCallback_t *p)
{
    RecordInt(p);
}

void RecordAndReenter(KelvoNetConnectionStatusChangedCallback_t *p)
{
    RecordInt(p);
    if (g_pReentrant) {
        int v = 99;
        g_pReentrant->QueueCallback(k_nCallbackAuthStatusChanged, &v, sizeof(v), reinterpret_cast<void *>(&Record));
        g_pReentrant = nullptr; // only the first call queues
    }
}

std::vector<KelvoNetAuthenticationStatus_t> g_vecAuth;
void OnAuth(KelvoNetAuthenticationStatus_t *p)
{
    g_vecAuth.push_back(*p);
}

class IdentityTest : public CryptoFixture
{
protected:
    void SetUp() override
    {
        CryptoFixture::SetUp();
        g_vecCalls.clear();
        g_vecAuth.clear();
        void *fn = reinterpret_cast<void *>(&OnAuth);
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_AuthStatusChanged, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Ptr, &fn);
    }
    void TearDown() override
    {
        void *fn = nullptr;
        SetConfigValue(k_EKelvoNetworkingConfig_Callback_AuthStatusChanged, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Ptr, &fn);
        CryptoFixture::TearDown();
    }
    std::string SetCert(const std::string &blob)
    {
        char err[1024] = {};
        return m_pSockets->SetCertificate(blob.data(), int(blob.size()), err) ? std::string() : std::string(err);
    }
    static KelvoNetworkingIdentity Identity(const char *psz)
    {
        KelvoNetworkingIdentity id;
        EXPECT_TRUE(id.ParseString(psz));
        return id;
    }
};

TEST_F(IdentityTest, QueueKeepsItsLimits)
{
    int v = 1;
    void *fn = reinterpret_cast<void *>(&Record);
    m_pSockets->QueueCallback(k_nCallbackAuthStatusChanged, &v, sizeof(v), nullptr);
    std::vector<uint8> big(k_cbMaxCallbackData + 1, 0);
    m_pSockets->QueueCallback(k_nCallbackAuthStatusChanged, big.data(), int(big.size()), fn);
    EXPECT_EQ(m_pSockets->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(CCaptured::CountAsserts("Callback doesn't fit!"), 1);
    for (int i = 0; i < 101; ++i)
        m_pSockets->QueueCallback(k_nCallbackAuthStatusChanged, &i, sizeof(i), fn);
    EXPECT_EQ(m_pSockets->PendingCallbackCountForTesting(), 101u);
    EXPECT_EQ(CCaptured::CountAsserts("Callbacks backing up"), 1);
    m_pSockets->QueueCallback(4242, &v, sizeof(v), fn); // unknown id: skipped
    m_pSockets->RunCallbacks();
    ASSERT_EQ(g_vecCalls.size(), 101u);
    EXPECT_EQ(g_vecCalls[100], 100);
    EXPECT_EQ(CCaptured::CountAsserts("Unknown callback type 4242!"), 1);
}

TEST_F(IdentityTest, ReentrantRunSeesOnlyLaterRecords)
{
    int a = 1, b = 2;
    g_pReentrant = m_pSockets;
    m_pSockets->QueueCallback(k_nCallbackConnectionStatusChanged, &a, sizeof(a),
                              reinterpret_cast<void *>(&RecordAndReenter));
    m_pSockets->QueueCallback(k_nCallbackConnectionStatusChanged, &b, sizeof(b),
                              reinterpret_cast<void *>(&RecordConnection));
    m_pSockets->RunCallbacks();
    EXPECT_EQ(g_vecCalls, (std::vector<int>{1, 2}));
    m_pSockets->RunCallbacks();
    EXPECT_EQ(g_vecCalls, (std::vector<int>{1, 2, 99}));
}

TEST_F(IdentityTest, AuthStatusCallbacksOnlyWhenAvailabilityChanges)
{
    KelvoNetworkingGlobalLock lock("test");
    KelvoNetAuthenticationStatus_t s = {};
    s.m_eAvail = k_EKelvoNetworkingAvailability_Attempting;
    std::snprintf(s.m_debugMsg, sizeof(s.m_debugMsg), "one");
    m_pSockets->SetAuthenticationStatus(s);
    std::snprintf(s.m_debugMsg, sizeof(s.m_debugMsg), "two");
    m_pSockets->SetAuthenticationStatus(s);
    EXPECT_STREQ(m_pSockets->m_AuthenticationStatus.m_debugMsg, "two");
    m_pSockets->RunCallbacks();
    ASSERT_EQ(g_vecAuth.size(), 1u);
    EXPECT_STREQ(g_vecAuth[0].m_debugMsg, "one");
    EXPECT_EQ(CCaptured::CountLog("AuthStatus (ip:::1):  Attempting  (one)"), 1);

    m_pSockets->SetCertStatus(k_EKelvoNetworkingAvailability_OK, "OK");
    m_pSockets->SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "%s", "gone");
    EXPECT_EQ(m_pSockets->m_CertStatus.m_eAvail, k_EKelvoNetworkingAvailability_Previously);
    EXPECT_EQ(m_pSockets->m_AuthenticationStatus.m_eAvail, k_EKelvoNetworkingAvailability_Previously);
    m_pSockets->SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "%s", "GONE");
    EXPECT_STREQ(m_pSockets->m_CertStatus.m_debugMsg, "gone");
    m_pSockets->RunCallbacks();
    EXPECT_EQ(g_vecAuth.size(), 3u);
}

TEST_F(IdentityTest, CertificateIdentityMustMatchOnceKnown)
{
    const std::string blob = PKI().BlobBytes("alice");
    const KelvoNetworkingIdentity bob = Identity("str:bob");
    m_pSockets->ResetIdentity(&bob);
    EXPECT_EQ(SetCert(blob), "Cert is for identity 'str:alice'.  We are 'str:bob'");

    m_pSockets->ResetIdentity(nullptr);
    EXPECT_EQ(SetCert(blob), "");
    KelvoNetworkingIdentity now;
    ASSERT_TRUE(m_pSockets->GetIdentity(&now));
    EXPECT_TRUE(now == Identity("str:alice"));
    EXPECT_EQ(CCaptured::CountLog("Local identity established from certificate.  We are 'str:alice'"), 1);
    EXPECT_FALSE(m_pSockets->m_msgSignedCert.has_private_key_data());
    EXPECT_EQ(m_pSockets->m_msgSignedCert.SerializeAsString(), PKI().CertBytes("alice"));
    EXPECT_EQ(m_pSockets->m_CertStatus.m_eAvail, k_EKelvoNetworkingAvailability_OK);
    EXPECT_GT(m_pSockets->GetSecondsUntilCertExpiry(), 0);
    EXPECT_TRUE(m_pSockets->BCertHasIdentity());
}

TEST_F(IdentityTest, CertificateRefusals)
{
    EXPECT_EQ(SetCert(PKI().CertBytes("alice")), "Cannot set cert.  No private key?");
    EXPECT_EQ(SetCert("\xff\xff"), "CMsgKelvoDatagramCertificateSigned failed protobuf parse");
    m_utils.SetAppID(731);
    EXPECT_EQ(SetCert(PKI().BlobBytes("alice")), "Cert does not authorize us for App 731");
    m_utils.SetAppID(k_nTestAppID);
    // The private key alice's blob left behind is not bob's.
    CMsgKelvoDatagramCertificateSigned bobWithout;
    ASSERT_TRUE(bobWithout.ParseFromString(PKI().CertBytes("bob")));
    EXPECT_EQ(SetCert(bobWithout.SerializeAsString()), "Cert public key does not match our private key");
    EXPECT_EQ(SetCert(PKI().BlobBytes("bob")), "Private key mismatch");
    EXPECT_EQ(SetCert(PKI().BlobBytes("alice")), "");
}

TEST_F(IdentityTest, CertificateRequests)
{
    int cb = 0;
    char err[1024] = {};
    ASSERT_TRUE(m_pSockets->GetCertificateRequest(&cb, nullptr, err));
    ASSERT_GT(cb, 32);
    std::vector<uint8> buf(static_cast<size_t>(cb), 0);
    int cbShort = cb - 1;
    EXPECT_FALSE(m_pSockets->GetCertificateRequest(&cbShort, buf.data(), err));
    EXPECT_EQ(cbShort, cb);
    EXPECT_EQ(std::string(err), std::to_string(cb - 1) + " byte buffer not big enough; " + std::to_string(cb) +
                                    " bytes required");
    int cbFull = cb;
    ASSERT_TRUE(m_pSockets->GetCertificateRequest(&cbFull, buf.data(), err));
    CMsgKelvoDatagramCertificateRequest first, second;
    ASSERT_TRUE(first.ParseFromArray(buf.data(), cbFull));
    EXPECT_EQ(first.cert().key_type(), CMsgKelvoDatagramCertificate_EKeyType_ED25519);
    EXPECT_EQ(first.cert().key_data().size(), 32u);
    EXPECT_FALSE(first.cert().has_identity_string()); // the local host is no identity to certify
    ASSERT_TRUE(m_pSockets->GetCertificateRequest(&cbFull, buf.data(), err));
    ASSERT_TRUE(second.ParseFromArray(buf.data(), cbFull));
    EXPECT_EQ(first.cert().key_data(), second.cert().key_data());

    const KelvoNetworkingIdentity carol = Identity("str:carol");
    m_pSockets->ResetIdentity(&carol);
    cbFull = int(buf.size()) + 64;
    buf.resize(size_t(cbFull));
    ASSERT_TRUE(m_pSockets->GetCertificateRequest(&cbFull, buf.data(), err));
    ASSERT_TRUE(second.ParseFromArray(buf.data(), cbFull));
    EXPECT_EQ(second.cert().identity_string(), "str:carol");
    EXPECT_EQ(second.cert().legacy_identity_binary().generic_string(), "carol");
}

TEST_F(IdentityTest, ResetIdentityClosesConnectionsAndForgetsTheIdentity)
{
    const HKelvoNetConnection h = CreateTestConnection(m_pSockets, false);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(SetCert(PKI().BlobBytes("alice")), "");
    m_pSockets->ResetIdentity(nullptr);
    KelvoNetConnectionInfo_t info;
    EXPECT_FALSE(m_pSockets->GetConnectionInfo(h, &info));
    EXPECT_TRUE(m_pSockets->m_identity.IsInvalid());
    EXPECT_FALSE(m_pSockets->m_msgSignedCert.has_cert());
    EXPECT_EQ(m_pSockets->m_CertStatus.m_eAvail, k_EKelvoNetworkingAvailability_DependencyUnavailable);
    KelvoNetworkingIdentity id;
    ASSERT_TRUE(m_pSockets->GetIdentity(&id));
    EXPECT_TRUE(id == Identity("ip:::1"));
}

TEST_F(IdentityTest, CertificateAndKeyFromText)
{
    KelvoNetworkingGlobalLock lock("test");
    const std::string pem = PKI().PEMText("alice"), key = PKI().KeyText("alice"), other = PKI().KeyText("bob");
    EXPECT_TRUE(m_pSockets->SetCertAndPrivateKeyText(pem.data(), pem.size(), key.data(), key.size()));
    EXPECT_EQ(m_pSockets->m_CertStatus.m_eAvail, k_EKelvoNetworkingAvailability_OK);
    EXPECT_EQ(m_pSockets->m_msgCert.identity_string(), "str:alice");
    EXPECT_FALSE(m_pSockets->SetCertAndPrivateKeyText(pem.data(), pem.size(), other.data(), other.size()));
    EXPECT_STREQ(m_pSockets->m_CertStatus.m_debugMsg, "Private key doesn't match public key from cert");
    EXPECT_EQ(m_pSockets->m_CertStatus.m_eAvail, k_EKelvoNetworkingAvailability_Previously);
    EXPECT_FALSE(m_pSockets->SetCertAndPrivateKeyText(pem.data(), pem.size(), "junk", 4));
    EXPECT_STREQ(m_pSockets->m_CertStatus.m_debugMsg, "Invalid private key");
    const std::string bad = "text before " + pem;
    EXPECT_FALSE(m_pSockets->SetCertAndPrivateKeyText(bad.data(), bad.size(), key.data(), key.size()));
    EXPECT_STREQ(m_pSockets->m_CertStatus.m_debugMsg, "Cert isn't a valid PEM-like text block");
}

} // namespace
