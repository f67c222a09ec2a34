// Relay auth tickets: the key-exchange cipher on RFC 7748's keys, a ticket issued here whose
// address python3-cryptography deciphers as a relay would, the parser's table of blobs (size,
// lead byte, expiry, routing sizes, identities, extra fields) and the per-sockets cache
// (replacement by expiry, ports, the eleventh ticket, expiry seen through the lookup).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsocketsqrn.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_tickets.h"
#include "knl_assertlog.h"
#include "knl_qrnfixture.h"
#include "knl_relaypings_fixture.h"
#include "tests/common/childprocess.h"

using namespace KelvoNetworkingSocketsLib;
using knltest::CAssertLog;
using knltest::CLibraryLog;
using knltest::CTempDir;
using knltest::RelayClientTest;

namespace {

std::vector<uint8> Hex(const char *psz)
{
    std::vector<uint8> v(strlen(psz) / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8(std::stoul(std::string(psz + 2 * i, 2), nullptr, 16));
    return v;
}

template <typename Key> void SetKey(Key &key, const char *pszHex)
{
    std::vector<uint8> v = Hex(pszHex);
    ASSERT_TRUE(key.SetRawData(v.data(), v.size()));
}

std::string RawKey(const CCryptoKeyBase &key)
{
    std::string s;
    key.GetRawDataAsStdString(&s);
    return s;
}

std::string ToHex(const std::string &s)
{
    static const char k_rgch[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += k_rgch[c >> 4];
        out += k_rgch[c & 15];
    }
    return out;
}

// Routing information "abc" in the plaintext IPv4 form: port 27015, address 127.0.0.5.
std::string PlainRouting(const char *pszCode = "abc")
{
    std::string s(4, '\0');
    memcpy(s.data(), pszCode, strnlen(pszCode, 4));
    s += char(k_ETicketRouting_PlaintextIPv4);
    s += char(1);
    s += char(27015 & 0xFF);
    s += char(27015 >> 8);
    const uint32 ip = 0x7F000005;
    for (int i = 0; i < 4; ++i)
        s += char(ip >> (8 * i));
    return s;
}

// A body that parses: expiry, app, routing and both identities.
CMsgKelvoDatagramRelayAuthTicket GoodBody(const char *pszServer = "str:server", uint32 unExpiry = 1800000000)
{
    CMsgKelvoDatagramRelayAuthTicket body;
    body.set_time_expiry(unExpiry);
    body.set_app_id(5);
    body.set_gameserver_address(PlainRouting());
    body.set_gameserver_identity_string(pszServer);
    body.set_authorized_client_identity_string("str:client");
    return body;
}

std::string Blob(const CMsgKelvoDatagramRelayAuthTicket &body)
{
    CMsgKelvoDatagramSignedRelayAuthTicket signed_;
    signed_.set_ticket(body.SerializeAsString());
    signed_.set_signature(std::string(64, 's'));
    return signed_.SerializeAsString();
}

// Parses; the text of a failure, "" on success.
std::string ParseError(const std::string &strBlob, RelayAuthTicketData *pOut = nullptr)
{
    RelayAuthTicketData ticket;
    char szErr[k_cchTicketErrMsg] = {};
    const bool bOK = BParseSignedRelayAuthTicket(strBlob.data(), int(strBlob.size()), ticket, szErr);
    if (pOut)
        *pOut = ticket;
    return bOK ? std::string() : std::string(szErr[0] ? szErr : "(no text)");
}

} // namespace

// RFC 7748 section 6.1's keys under the ticket cipher: the key is SHA-256 of SHA-256(K) and the
// extra bytes, the IV the nonce little-endian and four zeros; both ends derive the same cipher.
TEST(RelayTicketCipher, Rfc7748KeysDeriveTheHashedKeyAndIV)
{
    CECKeyExchangePrivateKey alice, bob;
    SetKey(alice, "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    SetKey(bob, "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    CECKeyExchangePublicKey alicePub, bobPub;
    ASSERT_TRUE(alice.GetPublicKey(&alicePub));
    ASSERT_TRUE(bob.GetPublicKey(&bobPub));

    // DeriveX25519SharedKey gives SHA-256 of the RFC's shared secret K.
    std::vector<uint8> k = Hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    uint8 rgubSharedHash[32], rgubDerived[32];
    CCrypto::SHA256(k.data(), 32, rgubSharedHash);
    ASSERT_TRUE(CCrypto::DeriveX25519SharedKey(alice, bobPub, rgubDerived));
    EXPECT_EQ(0, memcmp(rgubSharedHash, rgubDerived, 32));

    // The cipher key: SHA-256(SHA-256(K) || "client" || "server").
    std::string strMaterial(reinterpret_cast<const char *>(rgubSharedHash), 32);
    strMaterial += "clientserver";
    uint8 rgubKey[32];
    CCrypto::SHA256(reinterpret_cast<const uint8 *>(strMaterial.data()), strMaterial.size(), rgubKey);

    const uint64 nNonce = 0x0807060504030201ull;
    AES_GCM_EncryptContext enc;
    uint8 iv[k_cbKeyExchangeIV];
    ASSERT_TRUE(SetKelvoDatagramHostedAddressCipherContext(alice, bobPub, nNonce, "client", "server", enc, iv, true));
    const uint8 k_rgubIV[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0 };
    EXPECT_EQ(0, memcmp(iv, k_rgubIV, 12));
    const char k_szPlain[] = "hosted address";
    uint8 rgubCipher[64];
    uint32 cbCipher = sizeof(rgubCipher);
    ASSERT_TRUE(enc.Encrypt(k_szPlain, sizeof(k_szPlain), iv, rgubCipher, &cbCipher, nullptr, 0));
    ASSERT_EQ(cbCipher, sizeof(k_szPlain) + 16);

    // The independently hashed key opens it; so does the other end's derivation with one byte
    // string equal to the two texts.
    char szPlain[64];
    uint32 cbPlain = sizeof(szPlain);
    ASSERT_TRUE(CCrypto::AESGCMDecryptOneShot(rgubCipher, cbCipher, iv, 12, szPlain, &cbPlain, rgubKey, 32, nullptr, 0, 16));
    EXPECT_STREQ(szPlain, k_szPlain);
    AES_GCM_DecryptContext dec;
    uint8 iv2[k_cbKeyExchangeIV];
    ASSERT_TRUE(BInitSymmetricCryptFromKeyExchange(bob, alicePub, nNonce, "clientserver", 12, dec, iv2, false));
    cbPlain = sizeof(szPlain);
    ASSERT_TRUE(dec.Decrypt(rgubCipher, cbCipher, iv2, szPlain, &cbPlain, nullptr, 0));
    EXPECT_STREQ(szPlain, k_szPlain);

    // A degenerate peer key derives nothing.
    CECKeyExchangePublicKey zero;
    SetKey(zero, "0000000000000000000000000000000000000000000000000000000000000000");
    AES_GCM_EncryptContext bad;
    EXPECT_FALSE(BInitSymmetricCryptFromKeyExchange(alice, zero, nNonce, "x", 1, bad, iv, true));
    CECKeyExchangePublicKey empty;
    EXPECT_FALSE(BInitSymmetricCryptFromKeyExchange(alice, empty, nNonce, "x", 1, bad, iv, true));
}

// Issued here, parsed here, read by python3-cryptography as a relay would: the signature holds
// and the enciphered address is the one issued.
TEST(RelayTicketIssue, IssuedTicketParsesAndARelayDeciphersTheAddress)
{
    CECKeyExchangePublicKey relayPub;
    CECKeyExchangePrivateKey relayPriv;
    CCrypto::MakeKeyExchangeKeyPair(&relayPub, &relayPriv);
    CECSigningPublicKey issuerPub;
    CECSigningPrivateKey issuerPriv;
    CCrypto::MakeSigningKeyPair(&issuerPub, &issuerPriv);

    RelayAuthTicketData ticket;
    ASSERT_TRUE(ticket.m_identityGameserver.ParseString("str:server"));
    ASSERT_TRUE(ticket.m_identityAuthorizedClient.ParseString("str:client"));
    ticket.m_unExpiryTime = 1800000000;
    ticket.m_unAuthorizedPublicIP = 0x0A000001;
    ticket.m_nAppID = 5;
    ticket.m_nVirtualPort = 3;
    const std::string strRouting = PlainRouting();
    ticket.m_nRoutingLen = int(strRouting.size());
    memcpy(ticket.m_abRouting, strRouting.data(), strRouting.size());
    ticket.m_nExtraFieldCount = 1;
    strcpy(ticket.m_arExtraFields[0].m_szName, "region");
    ticket.m_arExtraFields[0].m_eType = RelayAuthTicketExtraField::k_EType_Int64;
    ticket.m_arExtraFields[0].m_nInt64 = -7;

    const uint64 nNonce = 1234567890123ull;
    CMsgKelvoDatagramSignedRelayAuthTicket msg;
    char szErr[k_cchTicketErrMsg] = {};
    ASSERT_TRUE(BGenerateSignedRelayAuthTicket(ticket, issuerPriv, nNonce, relayPub, msg, szErr)) << szErr;
    const std::string strBlob = msg.SerializeAsString();

    RelayAuthTicketData parsed;
    ASSERT_EQ(ParseError(strBlob, &parsed), "");
    EXPECT_EQ(parsed.m_identityGameserver, ticket.m_identityGameserver);
    EXPECT_EQ(parsed.m_identityAuthorizedClient, ticket.m_identityAuthorizedClient);
    EXPECT_EQ(parsed.m_unExpiryTime, 1800000000u);
    EXPECT_EQ(parsed.m_unAuthorizedPublicIP, 0x0A000001u);
    EXPECT_EQ(parsed.m_nAppID, 5u);
    EXPECT_EQ(parsed.m_nVirtualPort, 3);
    ASSERT_EQ(parsed.m_nExtraFieldCount, 1);
    EXPECT_STREQ(parsed.m_arExtraFields[0].m_szName, "region");
    EXPECT_EQ(parsed.m_arExtraFields[0].m_nInt64, -7);
    // The enciphered form: code, format 2, the relay key's first byte, then 32 key bytes.
    ASSERT_GT(parsed.m_nRoutingLen, k_cbEncipheredRoutingHeader);
    EXPECT_EQ(0, memcmp(parsed.m_abRouting, "abc", 4));
    EXPECT_EQ(parsed.m_abRouting[4], k_ETicketRouting_Enciphered);
    EXPECT_EQ(char(parsed.m_abRouting[5]), RawKey(relayPub)[0]);
    EXPECT_FALSE(BIsPlaintextRoutingBlob(parsed.m_abRouting, parsed.m_nRoutingLen));

    CTempDir dir;
    ASSERT_FALSE(dir.m_strPath.empty());
    {
        std::ofstream f(dir.m_strPath + "/blob.bin", std::ios::binary);
        f << strBlob;
    }
    CChildProcess proc({ "/usr/bin/python3", std::string(KL_SOURCE_DIR) + "/tests/kelvonetworkingsockets/knl_ticket_check.py",
                         KPROTO_SCHEMA_DIR_TEXT, dir.m_strPath + "/blob.bin", ToHex(RawKey(relayPriv)),
                         std::to_string(nNonce), ToHex(RawKey(issuerPub)) },
                       dir.m_strPath + "/out.txt");
    int nExit = -1;
    ASSERT_TRUE(knltest::WaitFor([&] { return proc.BExited(&nExit); }, 60000, false));
    ASSERT_EQ(nExit, 0) << proc.Output();
    const std::string strOut = proc.Output();
    EXPECT_NE(strOut.find("\"signature_ok\": true"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("\"pop\": \"abc\""), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("\"key_byte_ok\": true"), std::string::npos) << strOut;
    EXPECT_NE(strOut.find("\"ipv4\": 2130706437"), std::string::npos) << strOut; // 127.0.0.5
    EXPECT_NE(strOut.find("\"port\": 27015"), std::string::npos) << strOut;
}

// The issuer refuses what a relay could not route, and plaintext goes out only for "dev".
TEST(RelayTicketIssue, IssuerRules)
{
    CECSigningPublicKey issuerPub;
    CECSigningPrivateKey issuerPriv;
    CCrypto::MakeSigningKeyPair(&issuerPub, &issuerPriv);
    CECKeyExchangePublicKey noRelayKey;
    struct Case {
        const char *pszCode;
        bool bIdentities;
        uint32 nAppID;
        const char *pszError; // null: issued
    };
    const Case rgCases[] = {
        { "abc", true, 0, "Ticket is missing AppID" },
        { "abc", false, 5, "Invalid client identity." },
        { "dev", false, 5, nullptr },
        { "abc", true, 5, "Unencrypted addresses only allowed to 'dev' POPID" },
    };
    for (const Case &c : rgCases) {
        RelayAuthTicketData ticket;
        if (c.bIdentities) {
            ticket.m_identityGameserver.ParseString("str:server");
            ticket.m_identityAuthorizedClient.ParseString("str:client");
        }
        ticket.m_unExpiryTime = 1800000000;
        ticket.m_nAppID = c.nAppID;
        const std::string strRouting = PlainRouting(c.pszCode);
        ticket.m_nRoutingLen = int(strRouting.size());
        memcpy(ticket.m_abRouting, strRouting.data(), strRouting.size());
        CMsgKelvoDatagramSignedRelayAuthTicket msg;
        char szErr[k_cchTicketErrMsg] = {};
        CAssertLog asserts;
        const bool bOK = BGenerateSignedRelayAuthTicket(ticket, issuerPriv, 1, noRelayKey, msg, szErr);
        EXPECT_EQ(bOK, c.pszError == nullptr) << c.pszCode << " " << szErr;
        if (c.pszError) {
            EXPECT_STREQ(szErr, c.pszError);
            continue;
        }
        // The development ticket keeps its plaintext routing and parses without identities.
        RelayAuthTicketData parsed;
        ASSERT_EQ(ParseError(msg.SerializeAsString(), &parsed), "");
        EXPECT_TRUE(parsed.BIsDevTicket());
        EXPECT_TRUE(BIsPlaintextRoutingBlob(parsed.m_abRouting, parsed.m_nRoutingLen));
        EXPECT_TRUE(parsed.m_identityGameserver.IsInvalid());
        uint8 rgubSig[64];
        ASSERT_EQ(msg.signature().size(), 64u);
        memcpy(rgubSig, msg.signature().data(), 64);
        EXPECT_TRUE(issuerPub.VerifySignature(msg.ticket().data(), msg.ticket().size(), rgubSig));
    }
}

// Each blob against the parser's first failing step.
TEST(RelayTicketParse, BlobTable)
{
    auto With = [](auto f) {
        CMsgKelvoDatagramRelayAuthTicket body = GoodBody();
        f(body);
        return Blob(body);
    };
    std::string strLead09 = Blob(GoodBody());
    strLead09[0] = char(0x09);
    std::string strLead10 = "\x10" + std::string(10, '\xFF');
    struct Case {
        const char *pszName;
        std::string strBlob;
        const char *pszError; // "" parses
    };
    const Case rgCases[] = {
        { "7 bytes", std::string(7, 'x'), "Ticket blob of 7 bytes is too small to be valid" },
        { "lead 0x09", strLead09, "Lead byte 9 invalid for ticket blob" },
        { "lead 0x10 reaches the parse", strLead10, "CMsgKelvoDatagramSignedRelayAuthTicket protobuf parse failed" },
        { "ticket bytes", "\x1A\x08" + std::string(8, '\xFF'),
          "CMsgKelvoDatagramSignedRelayAuthTicket.ticket protobuf parse failed" },
        { "expiry 1577836799", With([](auto &b) { b.set_time_expiry(1577836799); }), "Missing/invalid expiry 1577836799" },
        { "expiry 1577836800", With([](auto &b) { b.set_time_expiry(1577836800); }), "" },
        { "no app", With([](auto &b) { b.clear_app_id(); }), "Ticket is missing AppID" },
        { "routing 127", With([](auto &b) { b.set_gameserver_address(PlainRouting() + std::string(115, 'r')); }), "" },
        { "routing 128", With([](auto &b) { b.set_gameserver_address(PlainRouting() + std::string(116, 'r')); }),
          "Invalid routing blob (128 bytes)" },
        { "routing 0", With([](auto &b) { b.clear_gameserver_address(); }), "Ticket has no routing information" },
        { "dev without identities",
          With([](auto &b) {
              b.clear_gameserver_identity_string();
              b.clear_authorized_client_identity_string();
              b.set_gameserver_address(PlainRouting("dev"));
          }),
          "" },
        { "devx without identities",
          With([](auto &b) {
              b.clear_gameserver_identity_string();
              b.clear_authorized_client_identity_string();
              b.set_gameserver_address(PlainRouting("devx"));
          }),
          "Failed to parse gameserver identity.  No identity data" },
        { "server text", With([](auto &b) { b.set_gameserver_identity_string("nonsense"); }),
          "Failed to parse gameserver identity.  Failed to parse string" },
        { "server account id",
          With([](auto &b) {
              b.clear_gameserver_identity_string();
              b.set_legacy_gameserver_kelvo_id(0x0110000100000005ull);
          }),
          "" },
        { "client missing", With([](auto &b) { b.clear_authorized_client_identity_string(); }),
          "Failed to parse authorized client identity.  No identity data" },
    };
    for (const Case &c : rgCases)
        EXPECT_EQ(ParseError(c.strBlob), c.pszError) << c.pszName;
    EXPECT_EQ(ParseError(std::string()), "Ticket blob of 0 bytes is too small to be valid");

    RelayAuthTicketData t;
    ASSERT_EQ(ParseError(rgCases[7].strBlob, &t), "");
    EXPECT_EQ(t.m_nRoutingLen, 127);
    EXPECT_EQ(t.m_nVirtualPort, -1); // no virtual port: any
    ASSERT_EQ(ParseError(rgCases[13].strBlob, &t), "");
    EXPECT_EQ(t.m_identityGameserver.GetKelvoID64(), 0x0110000100000005ull);
}

// Seventeen extra fields keep sixteen (with the assertion); names and strings are cut.
TEST(RelayTicketParse, ExtraFields)
{
    CMsgKelvoDatagramRelayAuthTicket body = GoodBody();
    for (int i = 0; i < 17; ++i) {
        auto *f = body.add_extra_fields();
        f->set_name(i == 0 ? std::string(40, 'n') : "f" + std::to_string(i));
        if (i == 1)
            f->set_int64_value(-5);
        else if (i == 2)
            f->set_fixed64_value(0xFFFFFFFFFFFFFFFFull);
        else
            f->set_string_value(i == 3 ? std::string(200, 's') : "v");
    }
    CAssertLog asserts;
    RelayAuthTicketData t;
    ASSERT_EQ(ParseError(Blob(body), &t), "");
    EXPECT_TRUE(asserts.BSaw("Ticket has 17 extra fields.  Only retaining the first 16"));
    EXPECT_EQ(t.m_nExtraFieldCount, 16);
    EXPECT_EQ(std::string(t.m_arExtraFields[0].m_szName), std::string(27, 'n'));
    EXPECT_EQ(t.m_arExtraFields[1].m_eType, RelayAuthTicketExtraField::k_EType_Int64);
    EXPECT_EQ(t.m_arExtraFields[1].m_nInt64, -5);
    EXPECT_EQ(t.m_arExtraFields[2].m_eType, RelayAuthTicketExtraField::k_EType_Fixed64);
    EXPECT_EQ(t.m_arExtraFields[2].m_unFixed64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(t.m_arExtraFields[3].m_eType, RelayAuthTicketExtraField::k_EType_String);
    EXPECT_EQ(std::string(t.m_arExtraFields[3].m_szString), std::string(127, 's'));
}

// The routing forms and the address conversions.
TEST(RelayTicketRouting, PlaintextFormsAndAddresses)
{
    CMsgKelvoDatagramHostedServerAddressPlaintext msg;
    const std::string strV4 = PlainRouting();
    ASSERT_TRUE(BParseHostedServerRoutingBlob(reinterpret_cast<const uint8 *>(strV4.data()), int(strV4.size()), msg));
    EXPECT_EQ(msg.ipv4(), 0x7F000005u);
    EXPECT_EQ(msg.port(), 27015u);
    // Format 1 is exactly 12 bytes; format 3 carries the message.
    EXPECT_FALSE(BIsPlaintextRoutingBlob(reinterpret_cast<const uint8 *>(strV4.data()), 11));
    CMsgKelvoDatagramHostedServerAddressPlaintext v6;
    const uint8 rgubV6[16] = { 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9 };
    v6.set_ipv6(rgubV6, 16);
    v6.set_port(99);
    const std::string strV6 = std::string("abc\0", 4) + char(k_ETicketRouting_PlaintextMsg) + v6.SerializeAsString();
    ASSERT_TRUE(BParseHostedServerRoutingBlob(reinterpret_cast<const uint8 *>(strV6.data()), int(strV6.size()), msg));
    const CIPAddress ip6 = GetHostedServerIPFromMsg(msg);
    EXPECT_EQ(ip6.GetType(), k_EIPTypeV6);
    const KelvoNetworkingIPAddr a6 = GetHostedServerAddrFromMsg(msg, 99);
    EXPECT_EQ(0, memcmp(a6.m_ipv6, rgubV6, 16));
    EXPECT_EQ(a6.m_port, 99);

    CMsgKelvoDatagramHostedServerAddressPlaintext m4;
    CIPAddress ip4;
    ip4.SetIPv4(0x7F000005);
    SetHostedServerIPInMsg(m4, ip4);
    const KelvoNetworkingIPAddr a4 = GetHostedServerAddrFromMsg(m4, 7);
    EXPECT_TRUE(a4.IsIPv4());
    EXPECT_EQ(a4.GetIPv4(), 0x7F000005u);
    CMsgKelvoDatagramHostedServerAddressPlaintext bad;
    bad.set_ipv6("short");
    EXPECT_FALSE(GetHostedServerIPFromMsg(bad).BIsValid());
    EXPECT_TRUE(GetHostedServerAddrFromMsg(bad, 7).IsIPv6AllZeros());
}

// ---------------------------------------------------------------------------------------------
// The cache of one sockets object
// ---------------------------------------------------------------------------------------------

class RelayTicketCacheTest : public RelayClientTest
{
protected:
    void SetUp() override
    {
        RelayClientTest::SetUp();
        char szErr[1024] = {};
        ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
        m_pSockets = GetKelvoNetworkingSocketsClient();
        ASSERT_NE(m_pSockets, nullptr);
        m_unNow = uint32(time(nullptr));
    }
    // A ticket for the server and port (-1: any) expiring at the time.
    static std::string Ticket(const char *pszServer, int nPort, uint32 unExpiry)
    {
        CMsgKelvoDatagramRelayAuthTicket body = GoodBody(pszServer, unExpiry);
        if (nPort >= 0)
            body.set_virtual_port(uint32(nPort));
        return Blob(body);
    }
    bool Receive(const std::string &strBlob, RelayAuthTicketData *pOut = nullptr)
    {
        return m_pSockets->ReceivedRelayAuthTicket(strBlob.data(), int(strBlob.size()), pOut);
    }
    static KelvoNetworkingIdentity Server(const char *psz)
    {
        KelvoNetworkingIdentity id;
        id.ParseString(psz);
        return id;
    }
    // Expiries of the cache in order.
    std::vector<uint32> Expiries() const
    {
        std::vector<uint32> v;
        for (const CachedRelayAuthTicket &e : m_pSockets->m_vecRelayAuthTickets)
            v.push_back(e.m_ticket.m_unExpiryTime);
        return v;
    }

    CKelvoNetworkingSocketsQRN *m_pSockets = nullptr;
    uint32 m_unNow = 0;
};

TEST_F(RelayTicketCacheTest, ReplacementByExpiry)
{
    const uint32 E = m_unNow + 10000;
    struct Case {
        const char *pszName;
        uint32 unFirst, unSecond;
        uint32 unKept;
    };
    const Case rgCases[] = {
        { "E then E-100 keeps E", E, E - 100, E },
        { "E-100 then E replaces", E - 100, E, E },
        { "equal expiry replaces", E, E, E },
    };
    for (const Case &c : rgCases) {
        {
            KelvoNetworkingGlobalLock lock("test");
            m_pSockets->ClearIdentityAndCert();
        }
        RelayAuthTicketData out;
        ASSERT_TRUE(Receive(Ticket("str:srv", 5, c.unFirst)));
        // The second ticket differs from the first in its body, so a replacement shows.
        CMsgKelvoDatagramRelayAuthTicket body = GoodBody("str:srv", c.unSecond);
        body.set_virtual_port(5);
        body.set_authorized_public_ip(42);
        const std::string strSecond = Blob(body);
        ASSERT_TRUE(Receive(strSecond, &out)) << c.pszName;
        EXPECT_EQ(out.m_unExpiryTime, c.unKept) << c.pszName;
        EXPECT_EQ(Expiries(), std::vector<uint32>{ c.unKept }) << c.pszName;
        const bool bReplaced = c.unSecond >= c.unFirst;
        EXPECT_EQ(out.m_unAuthorizedPublicIP, bReplaced ? 42u : 0u) << c.pszName;
        const std::vector<uint8> &blob = m_pSockets->m_vecRelayAuthTickets[0].m_vecBlob;
        EXPECT_EQ(std::string(blob.begin(), blob.end()) == strSecond, bReplaced) << c.pszName;
    }
}

TEST_F(RelayTicketCacheTest, PortsAreSeparateAndTheLookupTakesTheLaterExpiry)
{
    const uint32 E = m_unNow + 10000;
    ASSERT_TRUE(Receive(Ticket("str:srv", 5, E)));
    ASSERT_TRUE(Receive(Ticket("str:srv", -1, E + 50)));
    EXPECT_EQ(Expiries(), (std::vector<uint32>{ E, E + 50 }));
    RelayAuthTicketData out;
    EXPECT_EQ(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv"), 5, &out), int(E + 50 - uint32(time(nullptr))));
    EXPECT_EQ(out.m_nVirtualPort, -1);
    // Port 6 finds only the any-port ticket; another server finds nothing.
    EXPECT_GT(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv"), 6, nullptr), 0);
    EXPECT_EQ(m_pSockets->FindRelayAuthTicketForServer(Server("str:other"), 5, nullptr), 0);
    ASSERT_TRUE(Receive(Ticket("str:srv", 5, E + 100)));
    EXPECT_EQ(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv"), 5, &out), int(E + 100 - uint32(time(nullptr))));
    EXPECT_EQ(out.m_nVirtualPort, 5);
}

TEST_F(RelayTicketCacheTest, TheEleventhServerPushesOutTheFirst)
{
    CLibraryLog log;
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(Receive(Ticket(("str:srv" + std::to_string(i)).c_str(), -1, m_unNow + 1000 + i)));
    ASSERT_EQ(m_pSockets->m_vecRelayAuthTickets.size(), 10u);
    EXPECT_EQ(Expiries().front(), m_unNow + 1001);
    EXPECT_EQ(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv0"), -1, nullptr), 0);
    EXPECT_GT(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv10"), -1, nullptr), 0);
    EXPECT_TRUE(log.BSaw("Discarding oldest QRN ticket for server str:srv0."));
}

TEST_F(RelayTicketCacheTest, ExpiredTicketGivesZeroAndLeavesTheOutValue)
{
    ASSERT_TRUE(Receive(Ticket("str:srv", 5, m_unNow - 1)));
    RelayAuthTicketData out;
    out.m_nAppID = 777;
    EXPECT_EQ(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv"), 5, &out), 0);
    EXPECT_EQ(out.m_nAppID, 777u);
    EXPECT_EQ(m_pSockets->m_vecRelayAuthTickets.size(), 1u); // expiry does not remove it
}

TEST_F(RelayTicketCacheTest, ReceivedLogsTheFieldsAndABadBlobChangesNothing)
{
    CMsgKelvoDatagramRelayAuthTicket body = GoodBody();
    body.set_virtual_port(2);
    auto *f = body.add_extra_fields();
    f->set_name("a");
    f->set_string_value("x");
    f = body.add_extra_fields();
    f->set_name("b");
    f->set_int64_value(-5);
    f = body.add_extra_fields();
    f->set_name("c");
    f->set_fixed64_value(7);
    CLibraryLog log;
    ASSERT_TRUE(Receive(Blob(body)));
    EXPECT_TRUE(log.BSaw("Received Kelvo datagram ticket for server str:server vport 2. a=x b=-5 c=7"));
    RelayAuthTicketData out;
    out.m_nAppID = 777;
    EXPECT_FALSE(Receive(std::string(7, 'x'), &out));
    EXPECT_EQ(out.m_nAppID, 777u);
    EXPECT_TRUE(log.BSaw("Auth ticket failed to parse.  Ticket blob of 7 bytes is too small to be valid"));
    EXPECT_EQ(m_pSockets->m_vecRelayAuthTickets.size(), 1u);
}

namespace {
std::string g_strSavedCredentials;
bool LoadSaved(const char *, const void **ppBlob, int *pcbBlob, void (**ppfnRelease)(const void *))
{
    *ppBlob = g_strSavedCredentials.data();
    *pcbBlob = int(g_strSavedCredentials.size());
    *ppfnRelease = nullptr;
    return !g_strSavedCredentials.empty();
}
void SaveCredentials(const char *, const void *pBlob, int cbBlob)
{
    g_strSavedCredentials.assign(static_cast<const char *>(pBlob), size_t(cbBlob));
}
} // namespace

// With the credential cache installed, a received ticket is saved and a fresh identity restores
// it from the saved record.
TEST_F(RelayTicketCacheTest, SavedTicketsComeBack)
{
    g_strSavedCredentials.clear();
    SetCertificateCacheCallbacks(&LoadSaved, &SaveCredentials);
    {
        KelvoNetworkingGlobalLock lock("test");
        ASSERT_TRUE(m_pSockets->m_identity.SetGenericString("me"));
    }
    const std::string strTicket = Ticket("str:srv", 5, m_unNow + 1000);
    ASSERT_TRUE(Receive(strTicket));
    CMsgKelvoDatagramCachedCredentialsForApp saved;
    ASSERT_TRUE(saved.ParseFromString(g_strSavedCredentials));
    ASSERT_EQ(saved.relay_tickets_size(), 1);
    EXPECT_EQ(saved.relay_tickets(0), strTicket);
    {
        KelvoNetworkingGlobalLock lock("test");
        m_pSockets->ClearIdentityAndCert();
        EXPECT_TRUE(m_pSockets->m_vecRelayAuthTickets.empty());
        ASSERT_TRUE(m_pSockets->m_identity.SetGenericString("me"));
        m_pSockets->CacheCertificate(k_nCacheCert_NoRestoreCert | k_nCacheCert_NoSave);
    }
    EXPECT_GT(m_pSockets->FindRelayAuthTicketForServer(Server("str:srv"), 5, nullptr), 0);
    SetCertificateCacheCallbacks(nullptr, nullptr);
}
