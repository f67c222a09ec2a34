// Certificates, the CA key store and the authorization checks, against the test PKI made by
// openssl, ssh-keygen and protoc's python classes (knl_make_pki.py).
#include <gtest/gtest.h>

#include <sstream>

#include "knl_testpki.h"

using namespace KelvoNetworkingSocketsLib;
using knltest::CTestPKI;

namespace {

class CertsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CTestPKI::Get().BOK()) << "the test PKI could not be made";
        CTestPKI::ResetStoreWithRoot();
    }
    void TearDown() override
    {
        CertStore_Clear();
        CertStore_SetHardcodedRootKey(nullptr);
    }
    static CTestPKI &PKI() { return CTestPKI::Get(); }
    static CMsgKelvoDatagramCertificateSigned Signed(const char *name)
    {
        CMsgKelvoDatagramCertificateSigned m;
        EXPECT_TRUE(m.ParseFromString(PKI().CertBytes(name)));
        return m;
    }
    // CertStore_CheckCert at time t; the error text, "" when accepted.
    static std::string CheckCert(const char *name, int64 t, const CertAuthScope **ppScope = nullptr)
    {
        CMsgKelvoDatagramCertificate body;
        char err[1024] = {};
        const CertAuthScope *p = CertStore_CheckCert(Signed(name), body, t, err);
        if (ppScope)
            *ppScope = p;
        return p ? std::string() : std::string(err);
    }
    static std::string Status(const char *key)
    {
        CertStore_RecalculateTrust();
        CertStoreKeyEntry *p = CertStore_FindKey(PKI().KeyID(key));
        return p ? p->m_status_msg : std::string("(no entry)");
    }
    static std::vector<uint32> Apps(const char *key)
    {
        CertStore_RecalculateTrust();
        CertStoreKeyEntry *p = CertStore_FindKey(PKI().KeyID(key));
        return p ? p->m_effectiveAuthScope.m_apps.m_vecItems : std::vector<uint32>{};
    }
};

constexpr int64 k_timeNow = 1500000000;
constexpr uint64 k_idAnonGameServer = (1ull << 56) | (4ull << 52) | 1234;

// ---------------------------------------------------------------------------------------------
// Certificates
// ---------------------------------------------------------------------------------------------

TEST_F(CertsTest, KeyIDsEqualHashlibsAndOnly32ByteKeysHaveOne)
{
    for (const char *n : {"root", "b", "c", "x"}) {
        const std::string pub = PKI().PubKey(n);
        EXPECT_EQ(CalculatePublicKeyID_Ed25519(pub.data(), pub.size()), PKI().KeyID(n)) << n;
        CECSigningPublicKey key;
        ASSERT_TRUE(key.SetRawData(pub.data(), pub.size()));
        EXPECT_EQ(CalculatePublicKeyID(key), PKI().KeyID(n));
    }
    const std::string pub33 = PKI().PubKey("root") + "x";
    EXPECT_EQ(CalculatePublicKeyID_Ed25519(pub33.data(), 31), 0u);
    EXPECT_EQ(CalculatePublicKeyID_Ed25519(pub33.data(), 33), 0u);
    EXPECT_EQ(CalculatePublicKeyID(CECSigningPublicKey()), 0u);
}

TEST_F(CertsTest, TextBlocksAcceptedAndRefused)
{
    const std::string pem = PKI().PEMText("alice");
    const size_t bodyStart = pem.find('\n') + 1;
    const size_t bodyEnd = pem.find("-----END");
    const std::string body = pem.substr(bodyStart, bodyEnd - bodyStart);
    auto Replace = [](std::string s, const std::string &from, const std::string &to) {
        for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
            s.replace(i, from.size(), to);
        return s;
    };
    struct Case
    {
        const char *pszName;
        std::string strText;
        const char *pszError; // null: accepted
    } cases[] = {
        {"as written", pem, nullptr},
        {"lower case, spaces, more dashes",
         "  \n--------  begin kelvodatagram cert\t-------\n" + body + "---- end kelvodatagram cert ---------\n", nullptr},
        {"CR LF", Replace(pem, "\n", "\r\n"), nullptr},
        {"line break in begin marker", "-----BEGIN KELVODATAGRAM CERT\n-----\n" + body + "-----END KELVODATAGRAM CERT-----\n",
         "Cert isn't a valid PEM-like text block"},
        {"text before", "x" + pem, "Cert isn't a valid PEM-like text block"},
        {"dash in body", pem.substr(0, bodyStart) + body.substr(0, 10) + "-" + body.substr(10) + pem.substr(bodyEnd),
         "Cert isn't a valid PEM-like text block"},
        {"form feed in body", pem.substr(0, bodyStart) + body.substr(0, 10) + "\f" + body.substr(10) + pem.substr(bodyEnd),
         "Failed to Base64 decode cert"},
    };
    for (const Case &c : cases) {
        CMsgKelvoDatagramCertificateSigned msg;
        char err[1024] = {};
        const bool bOK = ParseCertFromPEM(c.strText.data(), c.strText.size(), msg, err);
        EXPECT_EQ(bOK, c.pszError == nullptr) << c.pszName << ": " << err;
        if (c.pszError) {
            EXPECT_STREQ(err, c.pszError) << c.pszName;
        } else {
            EXPECT_EQ(msg.SerializeAsString(), PKI().CertBytes("alice")) << c.pszName;
        }
    }
}

TEST_F(CertsTest, SignedCertWithoutBodyIsNoCertData)
{
    CMsgKelvoDatagramCertificateSigned msg;
    msg.set_ca_key_id(5);
    msg.set_ca_signature(std::string(64, 'x'));
    const std::string bytes = msg.SerializeAsString();
    char b64[256];
    uint32 cch = sizeof(b64);
    ASSERT_TRUE(CCrypto::Base64Encode(bytes.data(), uint32(bytes.size()), b64, &cch, nullptr));
    CMsgKelvoDatagramCertificateSigned out;
    char err[1024] = {};
    EXPECT_FALSE(ParseCertFromBase64(b64, strlen(b64), out, err));
    EXPECT_STREQ(err, "No cert data");
}

TEST_F(CertsTest, LegacyBinaryIdentities)
{
    auto Parse = [](const CMsgKelvoNetworkingIdentityLegacyBinary &msg, KelvoNetworkingIdentity &id, std::string &err) {
        char sz[1024] = {};
        const bool b = BKelvoNetworkingIdentityFromLegacyBinaryMsg(id, msg, sz);
        err = sz;
        return b;
    };
    KelvoNetworkingIdentity id;
    std::string err;
    CMsgKelvoNetworkingIdentityLegacyBinary msg;
    msg.set_generic_string("name");
    msg.set_kelvo_id(k_idAnonGameServer);
    ASSERT_TRUE(Parse(msg, id, err)) << err;
    EXPECT_EQ(id.m_eType, k_EKelvoNetworkingIdentityType_KelvoID);
    EXPECT_EQ(id.GetKelvoID64(), k_idAnonGameServer);

    msg.Clear();
    msg.set_generic_string(std::string(31, 'a'));
    ASSERT_TRUE(Parse(msg, id, err)) << err;
    EXPECT_EQ(id.m_cbSize, 32);
    msg.set_generic_string(std::string(32, 'a'));
    EXPECT_FALSE(Parse(msg, id, err));
    EXPECT_EQ(err, "Invalid generic string '" + std::string(32, 'a') + "'");
    EXPECT_TRUE(id.IsInvalid());

    msg.Clear();
    msg.set_ipv6_and_port(std::string(16, '\0'));
    EXPECT_FALSE(Parse(msg, id, err));
    EXPECT_EQ(err, "ip_and_port field has invalid length 16");

    msg.Clear();
    ASSERT_TRUE(msg.ParseFromString(std::string("\x38\x01", 2)));
    EXPECT_FALSE(Parse(msg, id, err));
    EXPECT_EQ(err, "Unrecognized identity format.  (1 unknown field(s), first ID=7)");

    struct
    {
        uint64 id;
        bool bValid;
    } ids[] = {
        {(1ull << 56) | (5ull << 52) | 77, false}, // account type 5
        {(1ull << 56) | (4ull << 52) | 77, true},  // anonymous game server
        {(1ull << 56) | (4ull << 52), false},      // no account number
        {(1ull << 56) | (1ull << 52) | 9, true},
    };
    for (const auto &c : ids) {
        msg.Clear();
        msg.set_kelvo_id(c.id);
        EXPECT_EQ(Parse(msg, id, err), c.bValid) << std::hex << c.id << " " << err;
    }
}

TEST_F(CertsTest, IdentityStringWinsOverLegacyKelvoID)
{
    CMsgKelvoDatagramCertificate body;
    body.set_identity_string("str:hello");
    body.set_legacy_kelvo_id(k_idAnonGameServer);
    CMsgKelvoDatagramCertificateSigned msg;
    msg.set_cert(body.SerializeAsString());
    KelvoNetworkingIdentity id;
    char err[1024] = {};
    ASSERT_EQ(BKelvoNetworkingIdentityFromCert(id, msg, err), 1) << err;
    EXPECT_EQ(id.m_eType, k_EKelvoNetworkingIdentityType_GenericString);
    EXPECT_STREQ(id.m_szGenericString, "hello");

    body.Clear();
    msg.set_cert(body.SerializeAsString());
    EXPECT_EQ(BKelvoNetworkingIdentityFromCert(id, msg, err), 0);
    EXPECT_STREQ(err, "No identity data");
}

TEST_F(CertsTest, IdentityRoundTripsThroughLegacyBytes)
{
    KelvoNetworkingIdentity in, out;
    KelvoNetworkingIPAddr addr;
    ASSERT_TRUE(addr.ParseString("[::1]:27015"));
    in.SetIPAddr(addr);
    std::string text, bytes;
    char err[1024] = {};
    ASSERT_TRUE(BKelvoNetworkingIdentityToLegacyBinaryBytes(in, &text, bytes, err)) << err;
    EXPECT_EQ(text, "ip:[::1]:27015");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x69\x87", 2)); // port, most significant first
    ASSERT_TRUE(BKelvoNetworkingIdentityFromLegacyBinaryBytes(out, bytes.data(), bytes.size(), err)) << err;
    EXPECT_TRUE(out == in);
    EXPECT_FALSE(BKelvoNetworkingIdentityFromLegacyBinaryBytes(out, "", 0, err));
    EXPECT_STREQ(err, "No identity data is present");
    KelvoNetworkingIdentity blank;
    blank.Clear();
    EXPECT_FALSE(KelvoNetworkingIdentityToProtobufMsg(blank, &text, nullptr, err));
    EXPECT_STREQ(err, "Identity is blank");
}

TEST_F(CertsTest, SignatureChecks)
{
    char err[1024] = {};
    EXPECT_FALSE(BCheckSignature("data", 2, std::string(32, 'k'), std::string(63, 's'), err));
    EXPECT_STREQ(err, "Unsupported key type 2");
    EXPECT_FALSE(BCheckSignature("data", 1, std::string(32, 'k'), std::string(63, 's'), err));
    EXPECT_STREQ(err, "Signature has invalid length");
    EXPECT_FALSE(BCheckSignature("data", 1, std::string(31, 'k'), std::string(64, 's'), err));
    EXPECT_STREQ(err, "Invalid public key");
    EXPECT_FALSE(BCheckSignature("data", 1, std::string(32, 'k'), "", err));
    EXPECT_STREQ(err, "No signature");

    // RFC 8032, section 7.1, tests 1 and 2.
    struct
    {
        const char *pszKey, *pszMsg, *pszSig;
    } vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
         "5141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
         "b00d291612bb0c00"},
    };
    for (const auto &v : vectors) {
        const std::string key = CTestPKI::FromHex(v.pszKey), msg = CTestPKI::FromHex(v.pszMsg),
                          sig = CTestPKI::FromHex(v.pszSig);
        EXPECT_TRUE(BCheckSignature(msg, 1, key, sig, err)) << err;
        std::string bad = sig;
        bad[5] ^= 1;
        EXPECT_FALSE(BCheckSignature(msg, 1, key, bad, err));
        EXPECT_STREQ(err, "Invalid signature");
    }
}

// ---------------------------------------------------------------------------------------------
// CA key store
// ---------------------------------------------------------------------------------------------

TEST_F(CertsTest, ChainFromRootNarrowsApps)
{
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    CertStore_RecalculateTrust();
    CertStoreKeyEntry *pB = CertStore_FindKey(PKI().KeyID("b"));
    ASSERT_NE(pB, nullptr);
    EXPECT_EQ(pB->m_eTrust, k_ETrust_Trusted);
    EXPECT_EQ(pB->m_effectiveAuthScope.m_apps.m_vecItems, (std::vector<uint32>{1, 2}));
    EXPECT_TRUE(pB->m_effectiveAuthScope.m_pops.IsAll());
    EXPECT_EQ(pB->m_effectiveAuthScope.m_timeExpiry, 4000000000 - 5);

    ASSERT_TRUE(CTestPKI::AddCerts({"c_b_23"}));
    EXPECT_EQ(Apps("c"), (std::vector<uint32>{2}));

    CTestPKI::ResetStoreWithRoot();
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root", "c_b_3"}));
    EXPECT_EQ(Status("c"), "All apps excluded by auth chain!");
    EXPECT_EQ(CertStore_FindKey(PKI().KeyID("c"))->m_eTrust, k_ETrust_NotTrusted);
}

TEST_F(CertsTest, NewestCertGivesTheScopeInEitherOrder)
{
    for (auto order : {std::vector<const char *>{"t_100", "t_200"}, std::vector<const char *>{"t_200", "t_100"}}) {
        CTestPKI::ResetStoreWithRoot();
        for (const char *n : order)
            ASSERT_TRUE(CTestPKI::AddCerts({n}));
        EXPECT_EQ(Apps("t"), (std::vector<uint32>{8})) << order[0];
    }
}

TEST_F(CertsTest, CyclesAndSelfSignedCertsGiveTheirTexts)
{
    ASSERT_TRUE(CTestPKI::AddCerts({"x_y", "y_x"}));
    const std::string idX = std::to_string(PKI().KeyID("x")), idY = std::to_string(PKI().KeyID("y"));
    const std::string statusY = "Cycle detected in trust chain!  (Cert for key " + idY + ", signed by CA key " + idX + ")";
    EXPECT_EQ(Status("y"), statusY);
    EXPECT_EQ(Status("x"), "CA key " + idY + " not trusted.  " + statusY);

    CTestPKI::ResetStoreWithRoot();
    ASSERT_TRUE(CTestPKI::AddCerts({"x_x"}));
    EXPECT_EQ(Status("x"), "Trusted root is hardcoded, cannot add more self-signed certs");
}

TEST_F(CertsTest, AddingTheSameCertTwiceKeepsOne)
{
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    CertStore_RecalculateTrust();
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    EXPECT_EQ(CertStore_FindKey(PKI().KeyID("b"))->m_vecCerts.size(), 1u);
}

TEST_F(CertsTest, RevocationBeforeTheCertKeepsTheKeyRevoked)
{
    CertStore_EnsureHardcodedRootKey();
    CertStore_AddKeyRevocation(PKI().KeyID("d"));
    ASSERT_TRUE(CTestPKI::AddCerts({"d_root", "k_d"}));
    CertStore_RecalculateTrust();
    CertStoreKeyEntry *pD = CertStore_FindKey(PKI().KeyID("d"));
    ASSERT_NE(pD, nullptr);
    EXPECT_EQ(pD->m_eTrust, k_ETrust_Revoked);
    EXPECT_EQ(pD->m_vecCerts.size(), 1u);
    EXPECT_EQ(Status("d"), "Revoked");
    EXPECT_EQ(Status("k"), "CA key " + std::to_string(PKI().KeyID("d")) + " not trusted.  Revoked");

    // A second revocation changes nothing, not even the up-to-date trust: a mark left on k's
    // status survives the next query, which would otherwise recalculate it.
    CertStore_FindKey(PKI().KeyID("k"))->m_status_msg = "mark";
    CertStore_AddKeyRevocation(PKI().KeyID("d"));
    char err[1024] = {};
    EXPECT_EQ(CertStore_CheckPublicKeyID(PKI().KeyID("k"), k_timeNow, err), nullptr);
    EXPECT_EQ(CertStore_FindKey(PKI().KeyID("k"))->m_status_msg, "mark");
    CertStore_AddKeyRevocation(PKI().KeyID("b"));
    EXPECT_EQ(CertStore_CheckPublicKeyID(PKI().KeyID("k"), k_timeNow, err), nullptr);
    EXPECT_NE(CertStore_FindKey(PKI().KeyID("k"))->m_status_msg, "mark");
}

TEST_F(CertsTest, RefusedAndNormalisedCAs)
{
    char err[1024] = {};
    EXPECT_FALSE(CertStore_AddCertFromBase64(PKI().CertBase64("h_root").c_str(), err));
    EXPECT_STREQ(err, "Cert is bound to particular identity; doesn't go in the cert store");
    EXPECT_EQ(CertStore_FindKey(PKI().KeyID("h")), nullptr);
    EXPECT_FALSE(CertStore_AddCertFromBase64(PKI().CertBase64("noexp_root").c_str(), err));
    EXPECT_STREQ(err, "Cert has no expiry");

    ASSERT_TRUE(CTestPKI::AddCerts({"i_root"}));
    EXPECT_EQ(CertStore_FindKey(PKI().KeyID("i"))->m_vecCerts[0].m_authScope.m_apps.m_vecItems,
              (std::vector<uint32>{3, 5}));

    ASSERT_TRUE(CTestPKI::AddCerts({"g_z0", "g_z1", "g_z2"}));
    EXPECT_EQ(Status("g"), "None of 3 certs trusted.  (E.g.: CA key " + std::to_string(PKI().KeyID("z")) +
                               " is not known)");
}

TEST_F(CertsTest, RevokingOnAnEmptyStoreLeavesNoRootUntilCleared)
{
    CertStore_Clear();
    CertStore_AddKeyRevocation(12345);
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    const std::string idRoot = std::to_string(PKI().KeyID("root"));
    EXPECT_EQ(Status("b"), "CA key " + idRoot + " is not known");
    EXPECT_EQ(CheckCert("b_root", k_timeNow), "CA key " + idRoot + " is not known to us");
    CertStore_Clear();
    EXPECT_EQ(CheckCert("b_root", k_timeNow), "");
}

TEST_F(CertsTest, WithoutARootSettingNothingIsTrusted)
{
    CertStore_Clear();
    CertStore_SetHardcodedRootKey("");
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    EXPECT_EQ(CheckCert("b_root", k_timeNow), "CA key " + std::to_string(PKI().KeyID("root")) + " is not known to us");
}

TEST(CertStoreRegressions, PrintShowsNeverForTheRootAndKeepsTheRest)
{
    ASSERT_TRUE(CTestPKI::Get().BOK());
    CTestPKI::ResetStoreWithRoot();
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root"}));
    std::ostringstream out;
    CertStore_Print(out);
    const std::string s = out.str();
    const std::string idRoot = std::to_string(CTestPKI::Get().KeyID("root"));
    const std::string idB = std::to_string(CTestPKI::Get().KeyID("b"));
    EXPECT_NE(s.find("Public key " + idRoot + " OK\n  AppIDs . . : (any)\n  POPs . . . : (any)\n  Expires. . : never\n"
                     "  (No valid certs)\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("Public key " + idB + " OK\n  AppIDs . . : 1,2\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  Cert signed by CA " + idRoot + "  OK\n"), std::string::npos) << s;
    CertStore_Clear();
    CertStore_SetHardcodedRootKey(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Authorization checks
// ---------------------------------------------------------------------------------------------

TEST_F(CertsTest, ExpiryOfTheCertAndOfItsChain)
{
    ASSERT_TRUE(CTestPKI::AddCerts({"b_root", "e_root", "f_root", "d_root"}));
    EXPECT_EQ(CheckCert("leaf_b_1e9", 1000000000 + 86400), "");
    EXPECT_EQ(CheckCert("leaf_b_1e9", 1000000000 + 86401),
              "Cert expired 86401 seconds ago at 1000000000 (current time 1000086401)");
    EXPECT_EQ(CheckCert("leaf_b_noexp", k_timeNow), "Cert expired 1500000000 seconds ago at 0 (current time 1500000000)");
    // e's own certificate expired at 1e9: an hour later is within the skew, two days are not.
    EXPECT_EQ(CheckCert("leaf_e", 1000000000 + 3600), "");
    EXPECT_EQ(CheckCert("leaf_f", 1000000000 + 172800),
              "CA key " + std::to_string(PKI().KeyID("f")) + " (or an antecedent) expired 172800 seconds ago!");

    CertStore_AddKeyRevocation(PKI().KeyID("d"));
    EXPECT_EQ(CheckCert("leaf_d", k_timeNow), "CA key " + std::to_string(PKI().KeyID("d")) + " is not trusted.  Revoked");
    EXPECT_EQ(CheckCert("leaf_key_d", k_timeNow), "Cert has untrusted public key.  Revoked");
    EXPECT_EQ(CheckCert("leaf_bad_sig", k_timeNow), "Signature verification failed");
}

TEST_F(CertsTest, MissingCAKeyIDIsReportedFirst)
{
    CMsgKelvoDatagramCertificateSigned msg = Signed("b_root");
    char err[1024] = {};
    EXPECT_EQ(CertStore_CheckCASignature(msg.cert(), 0, msg.ca_signature(), k_timeNow, err), nullptr);
    EXPECT_STREQ(err, "Missing CA Key ID");
}

TEST_F(CertsTest, AppAndPOPAuthorization)
{
    auto Scope = [](std::vector<uint32> apps, std::vector<uint32> pops) {
        CertAuthScope s;
        s.m_apps.SetItems(apps.data(), int(apps.size()));
        s.m_pops.SetItems(pops.data(), int(pops.size()));
        s.m_timeExpiry = CertAuthScope::k_timeNever;
        return s;
    };
    CertAuthScope scope5 = Scope({5}, {}), scopeAll, scopeNone = Scope({}, {});
    scopeAll.m_apps.SetAll();
    scopeAll.m_pops.SetAll();
    CMsgKelvoDatagramCertificate none, two;
    two.add_app_ids(7);
    two.add_app_ids(9);
    const uint32 popAms = ('a' << 16) | ('m' << 8) | 's', popFra = ('f' << 16) | ('r' << 8) | 'a',
                 popIad = ('i' << 16) | ('a' << 8) | 'd';
    two.add_gameserver_datacenter_ids(popAms);
    two.add_gameserver_datacenter_ids(popFra);
    CMsgKelvoDatagramCertificate one;
    one.add_gameserver_datacenter_ids(popFra);
    struct
    {
        const CMsgKelvoDatagramCertificate &body;
        const CertAuthScope *pScope;
        bool bPOP;
        uint32 id;
        const char *pszError; // null: accepted
    } cases[] = {
        {none, nullptr, false, 12345, nullptr},
        {none, &scope5, false, 5, nullptr},
        {none, &scope5, false, 6, "Cert is not restricted by appid, but CA trust chain is, and does not authorize 6"},
        {two, nullptr, false, 8, "Cert is not authorized for appid 8, only 7 (and 1 more)"},
        {two, &scope5, false, 7, "Cert allows appid 7, but CA trust chain does not"},
        {none, &scopeAll, false, 424242, nullptr},
        {none, &scopeNone, false, 1, "Cert is not restricted by appid, but CA trust chain is, and does not authorize 1"},
        {two, nullptr, true, popIad, "Cert is not authorized for POPID iad, only ams (and 1 more)"},
        {one, nullptr, true, popIad, "Cert is not authorized for POPID iad, only fra"},
        {one, &scopeNone, true, popFra, "Cert allows POPID fra, but CA trust chain does not"},
        {none, &scope5, true, popAms,
         "Cert is not restricted by POPID, but CA trust chain is, and does not authorize ams"},
    };
    for (const auto &c : cases) {
        char err[1024] = {};
        const bool b = c.bPOP ? CheckCertPOPID(c.body, c.pScope, c.id, err) : CheckCertAppID(c.body, c.pScope, c.id, err);
        EXPECT_EQ(b, c.pszError == nullptr) << c.id << " " << err;
        if (c.pszError) {
            EXPECT_STREQ(err, c.pszError);
        }
    }
}

} // namespace
