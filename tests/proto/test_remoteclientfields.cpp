// The protected field rules of the discovery and pairing messages against outside references:
// the AES, X25519 and HMAC test vectors of NIST SP 800-38A, RFC 7748 and RFC 4231, the openssl
// command line (AES-CBC, RSA-OAEP decryption) and python's hashlib.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/proto/remoteclientfields.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "schematest.h"

namespace {

using schematest::CTempDir;
using schematest::FromHex;
using schematest::HexDigits;
using schematest::RunCommand;

const uint8 *U(const std::string &s)
{
	return reinterpret_cast<const uint8 *>(s.data());
}

// NIST SP 800-38A: the AES-256 key of F.2.5 (CBC) and the first plaintext block of F.1.5 (ECB),
// whose ECB encryption is F.1.5's first ciphertext block.
const std::string k_sSP800Key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string k_sSP800Block1 = FromHex("6bc1bee22e409f96e93d7e117393172a");
const uint64 k_ulDeviceID = 0x0102030405060708ull;

TEST(RemoteClientFields, DeviceTokenKnownAnswer)
{
	std::string sToken;
	ASSERT_TRUE(BCreateDeviceTokenWithIV(k_ulDeviceID, U(k_sSP800Key), U(k_sSP800Block1), &sToken));
	ASSERT_EQ(sToken.size(), k_cubRemoteClientDeviceToken);
	EXPECT_EQ(HexDigits(sToken.substr(0, 16)), "f3eed1bdb5d2a03c064b5a7e3db181f8");
	std::string sPlain;
	ASSERT_TRUE(BRemoteClientDecrypt(sToken.data(), uint32(sToken.size()), U(k_sSP800Key), 32, &sPlain));
	EXPECT_EQ(HexDigits(sPlain), "0807060504030201");

	// openssl's AES-256-CBC of the 8 id bytes under that IV is the rest of the token.
	std::string sOpenSSL;
	ASSERT_TRUE(RunCommand("openssl enc -aes-256-cbc -K " + HexDigits(k_sSP800Key) + " -iv " + HexDigits(k_sSP800Block1), sPlain, &sOpenSSL));
	EXPECT_EQ(HexDigits(sOpenSSL), HexDigits(sToken.substr(16)));

	// With a random IV: still 32 bytes, still the id, and a new IV each time.
	std::string sRandom1, sRandom2;
	ASSERT_TRUE(BCreateDeviceToken(k_ulDeviceID, U(k_sSP800Key), &sRandom1));
	ASSERT_TRUE(BCreateDeviceToken(k_ulDeviceID, U(k_sSP800Key), &sRandom2));
	EXPECT_EQ(sRandom1.size(), 32u);
	EXPECT_NE(sRandom1, sRandom2);
	ASSERT_TRUE(BRemoteClientDecrypt(sRandom1.data(), 32, U(k_sSP800Key), 32, &sPlain));
	EXPECT_EQ(HexDigits(sPlain), "0807060504030201");
}

TEST(RemoteClientFields, StreamingPINAndSessionKey)
{
	std::string sPIN;
	ASSERT_TRUE(BCreateStreamingPIN("1234", U(k_sSP800Key), &sPIN));
	EXPECT_EQ(sPIN.size(), 32u);
	std::string sPlain;
	ASSERT_TRUE(BRemoteClientDecrypt(sPIN.data(), uint32(sPIN.size()), U(k_sSP800Key), 32, &sPlain));
	EXPECT_EQ(sPlain, "1234");
	ASSERT_TRUE(BCreateStreamingPIN("", U(k_sSP800Key), &sPIN));
	EXPECT_TRUE(sPIN.empty());

	// A session key made by openssl in the field's layout (ECB of the IV, then CBC) decrypts.
	const std::string sSessionKey = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
	std::string sIVBlock, sCipher, sKey;
	ASSERT_TRUE(RunCommand("openssl enc -aes-256-ecb -nopad -K " + HexDigits(k_sSP800Key), k_sSP800Block1, &sIVBlock));
	ASSERT_TRUE(RunCommand("openssl enc -aes-256-cbc -K " + HexDigits(k_sSP800Key) + " -iv " + HexDigits(k_sSP800Block1), sSessionKey, &sCipher));
	ASSERT_EQ(sIVBlock.size() + sCipher.size(), 64u);
	ASSERT_TRUE(BDecryptSessionKey(sIVBlock + sCipher, U(k_sSP800Key), &sKey));
	EXPECT_EQ(HexDigits(sKey), HexDigits(sSessionKey));
	// Not whole blocks, or too short: refused.
	EXPECT_FALSE(BDecryptSessionKey((sIVBlock + sCipher).substr(0, 63), U(k_sSP800Key), &sKey));
	EXPECT_TRUE(sKey.empty());
	EXPECT_FALSE(BDecryptSessionKey(sIVBlock, U(k_sSP800Key), &sKey));
	EXPECT_FALSE(BDecryptSessionKey("", U(k_sSP800Key), &sKey));
}

TEST(RemoteClientFields, PINMask)
{
	uint8 rgubMask[32];
	ComputePINMask("1234", rgubMask);
	EXPECT_EQ(HexDigits(rgubMask, 32), "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
	uint8 rgubKey[32], rgubMasked[32], rgubBack[32];
	for (int i = 0; i < 32; ++i)
		rgubKey[i] = uint8(i * 7);
	MaskKeyWithPIN(rgubKey, "1234", rgubMasked);
	for (int i = 0; i < 32; ++i)
		EXPECT_EQ(rgubMasked[i], uint8(rgubKey[i] ^ rgubMask[i]));
	MaskKeyWithPIN(rgubMasked, "1234", rgubBack);
	EXPECT_EQ(HexDigits(rgubBack, 32), HexDigits(rgubKey, 32));
}

// RFC 7748 section 6.1: Alice (a) is this client, Bob (b) the host.
class KeyExchange : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string sPrivate = FromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
		ASSERT_TRUE(m_privateKey.SetRawDataAndWipeInput(sPrivate.data(), sPrivate.size()));
		const std::string sBobPublic = FromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
		m_sAuthKey = MaskedAuthKey(sBobPublic, "1234");
		m_sDerived = FromHex("dead45a1d43d6902aa9240b43c0d75a0b5fc750660590d6d45461cbfc4010684");
	}

	static std::string MaskedAuthKey(const std::string &sPublic, const char *pszPIN)
	{
		uint8 rgub[32];
		MaskKeyWithPIN(U(sPublic), pszPIN, rgub);
		return std::string(reinterpret_cast<const char *>(rgub), 32);
	}

	// The host's device token: cub bytes of an id, encrypted under the derived key.
	std::string Token(uint64 ulID, size_t cub) const
	{
		std::string sPlain;
		for (size_t i = 0; i < cub; ++i)
			sPlain.push_back(char(uint8(ulID >> (8 * (i % 8)))));
		std::string sToken;
		EXPECT_TRUE(BRemoteClientEncrypt(sPlain.data(), uint32(sPlain.size()), U(m_sDerived), 32, &sToken));
		return sToken;
	}

	CECKeyExchangePrivateKey m_privateKey;
	std::string m_sAuthKey, m_sDerived;
};

TEST_F(KeyExchange, DerivedKeyIsSHA256OfTheSharedSecret)
{
	uint8 rgubDerived[32];
	ASSERT_TRUE(BDeriveAuthorizationKey(m_privateKey, m_sAuthKey, "1234", Token(k_ulDeviceID, 8), k_ulDeviceID, rgubDerived));
	EXPECT_EQ(HexDigits(rgubDerived, 32), HexDigits(m_sDerived));
}

TEST_F(KeyExchange, RefusedResponses)
{
	// The low-order points 0 and 1 give an all-zero shared secret.
	const std::string sZero(32, '\0');
	std::string sOne(32, '\0');
	sOne[0] = 1;
	const struct
	{
		const char *pszName;
		std::string sAuthKey;
		const char *pszPIN;
		std::string sToken;
	} k_rgCases[] = {
		{ "token of 7 bytes", m_sAuthKey, "1234", Token(k_ulDeviceID, 7) },
		{ "token of 9 bytes", m_sAuthKey, "1234", Token(k_ulDeviceID, 9) },
		{ "token of another id", m_sAuthKey, "1234", Token(k_ulDeviceID + 1, 8) },
		{ "empty token", m_sAuthKey, "1234", "" },
		{ "31-byte auth key", m_sAuthKey.substr(0, 31), "1234", Token(k_ulDeviceID, 8) },
		{ "33-byte auth key", m_sAuthKey + "x", "1234", Token(k_ulDeviceID, 8) },
		{ "another PIN", m_sAuthKey, "1235", Token(k_ulDeviceID, 8) },
		{ "low-order point 0", MaskedAuthKey(sZero, "1234"), "1234", Token(k_ulDeviceID, 8) },
		{ "low-order point 1", MaskedAuthKey(sOne, "1234"), "1234", Token(k_ulDeviceID, 8) },
	};
	for (const auto &c : k_rgCases) {
		uint8 rgubDerived[32];
		memset(rgubDerived, 0xAA, sizeof(rgubDerived));
		EXPECT_FALSE(BDeriveAuthorizationKey(m_privateKey, c.sAuthKey, c.pszPIN, c.sToken, k_ulDeviceID, rgubDerived))
			<< c.pszName;
		EXPECT_EQ(HexDigits(rgubDerived, 32), std::string(64, '0')) << c.pszName;
	}
}

TEST(RemoteClientFields, ProofUpdateAndResponse)
{
	const std::string sOld = FromHex("1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100");
	const std::string sChallenge = "challenge bytes \x01\x02";
	uint8 rgubNew[32];
	UpdatePairingKeyForProof(U(sOld), sChallenge, rgubNew);
	std::string sPython;
	ASSERT_TRUE(RunCommand("/usr/bin/python3 -c 'import hashlib,sys; print(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())'",
		sOld + sChallenge, &sPython));
	EXPECT_EQ(HexDigits(rgubNew, 32) + "\n", sPython);

	std::string sResponse, sPlain;
	ASSERT_TRUE(BCreateProofResponse(sChallenge, rgubNew, &sResponse));
	EXPECT_EQ(sResponse.size(), CCrypto::GetAESCBCEncryptedSize(uint32(sChallenge.size())));
	ASSERT_TRUE(BRemoteClientDecrypt(sResponse.data(), uint32(sResponse.size()), rgubNew, 32, &sPlain));
	EXPECT_EQ(sPlain, sChallenge);
	// An empty challenge still gives one padded block behind the IV.
	ASSERT_TRUE(BCreateProofResponse("", rgubNew, &sResponse));
	EXPECT_EQ(sResponse.size(), 32u);
}

// RFC 4231 test case 2 as a transport signal: session key "Jefe".
TEST(RemoteClientFields, TransportSignalToken)
{
	const std::string sKey = "Jefe", sPayload = "what do ya want for nothing?";
	uint8 rgubToken[32];
	ComputeTransportSignalToken(sPayload, U(sKey), uint32(sKey.size()), rgubToken);
	EXPECT_EQ(HexDigits(rgubToken, 32), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
	const std::string sToken(reinterpret_cast<const char *>(rgubToken), 32);
	EXPECT_TRUE(BCheckTransportSignalToken(sPayload, sToken, U(sKey), uint32(sKey.size())));
	for (int iBit = 0; iBit < 256; iBit += 37) {
		std::string sFlipped = sToken;
		sFlipped[iBit / 8] = char(sFlipped[iBit / 8] ^ (1 << (iBit % 8)));
		EXPECT_FALSE(BCheckTransportSignalToken(sPayload, sFlipped, U(sKey), uint32(sKey.size()))) << iBit;
	}
	EXPECT_FALSE(BCheckTransportSignalToken(sPayload, sToken.substr(0, 31), U(sKey), uint32(sKey.size())));
	EXPECT_FALSE(BCheckTransportSignalToken(sPayload, sToken + "x", U(sKey), uint32(sKey.size())));
	EXPECT_FALSE(BCheckTransportSignalToken(sPayload + "!", sToken, U(sKey), uint32(sKey.size())));
}

class EscrowTicket : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_sKeyFile = m_dir.File("key.pem");
		std::string sOut;
		ASSERT_TRUE(RunCommand("openssl genrsa -out '" + m_sKeyFile + "' 2048", "", &sOut));
		std::string sPublic;
		ASSERT_TRUE(RunCommand("openssl rsa -in '" + m_sKeyFile + "' -pubout", "", &sPublic));
		ASSERT_TRUE(m_publicKey.LoadFromBuffer(sPublic.data(), sPublic.size()));
		for (int i = 0; i < 32; ++i)
			m_rgubPairingKey[i] = uint8(0xC0 + i);
	}

	// The ticket decrypted block by block with openssl, concatenated.
	bool BDecryptWithOpenSSL(const std::string &sEncrypted, std::string *pPlain)
	{
		pPlain->clear();
		for (size_t ib = 0; ib < sEncrypted.size(); ib += 256) {
			std::string sBlock;
			if (!RunCommand("openssl pkeyutl -decrypt -inkey '" + m_sKeyFile + "' -pkeyopt rsa_padding_mode:oaep",
				    sEncrypted.substr(ib, 256), &sBlock))
				return false;
			*pPlain += sBlock;
		}
		return true;
	}

	CTempDir m_dir;
	std::string m_sKeyFile;
	CRSAPublicKey m_publicKey;
	uint8 m_rgubPairingKey[32];
};

TEST_F(EscrowTicket, DecryptsByBlocksWithOpenSSL)
{
	const std::string sName(64, 'n'), sModel(64, 'm'), sSerial(32, 's');
	RemoteClientEscrowTicket_t ticket;
	ticket.m_pszPIN = "0042";
	ticket.m_ulDeviceID = 0xFEDCBA9876543210ull;
	ticket.m_pubPairingKey32 = m_rgubPairingKey;
	ticket.m_pszDeviceName = sName.c_str();
	ticket.m_pszDeviceModel = sModel.c_str();
	ticket.m_pszDeviceSerial = sSerial.c_str();
	ticket.m_unProvisioningID = 7;
	std::string sEncrypted;
	ASSERT_TRUE(BBuildKeyEscrowTicket(ticket, m_publicKey, &sEncrypted));
	// More than 214 bytes of ticket: two blocks of 256.
	EXPECT_EQ(sEncrypted.size(), 512u);
	std::string sPlain;
	ASSERT_TRUE(BDecryptWithOpenSSL(sEncrypted, &sPlain));
	CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket parsed;
	ASSERT_TRUE(parsed.ParseFromString(sPlain));
	EXPECT_EQ(parsed.password(), "0042");
	EXPECT_EQ(parsed.identifier(), 0xFEDCBA9876543210ull);
	EXPECT_EQ(HexDigits(parsed.payload()), HexDigits(m_rgubPairingKey, 32));
	EXPECT_TRUE(parsed.has_usage());
	EXPECT_EQ(parsed.usage(), CMsgRemoteDeviceAuthorizationRequest::k_EKeyEscrowUsageStreamingDevice);
	EXPECT_FALSE(parsed.has_timestamp());
	EXPECT_EQ(parsed.device_name(), sName);
	EXPECT_EQ(parsed.device_model(), sModel);
	EXPECT_EQ(parsed.device_serial(), sSerial);
	EXPECT_EQ(parsed.device_provisioning_id(), 7u);

	// A desktop computer: empty texts are still set; one block.
	RemoteClientEscrowTicket_t desktop;
	desktop.m_pszPIN = "1234";
	desktop.m_ulDeviceID = 5;
	desktop.m_pubPairingKey32 = m_rgubPairingKey;
	ASSERT_TRUE(BBuildKeyEscrowTicket(desktop, m_publicKey, &sEncrypted));
	EXPECT_EQ(sEncrypted.size(), 256u);
	ASSERT_TRUE(BDecryptWithOpenSSL(sEncrypted, &sPlain));
	ASSERT_TRUE(parsed.ParseFromString(sPlain));
	EXPECT_TRUE(parsed.has_device_name());
	EXPECT_EQ(parsed.device_model(), "");
	EXPECT_TRUE(parsed.has_device_provisioning_id());
}

TEST_F(EscrowTicket, OverlongTextsAreRefused)
{
	const std::string sLong65(65, 'x'), sSerial33(33, 'x');
	const struct
	{
		const char *pszName, *pszModel, *pszSerial;
	} k_rgCases[] = {
		{ sLong65.c_str(), "", "" },
		{ "", sLong65.c_str(), "" },
		{ "", "", sSerial33.c_str() },
	};
	for (const auto &c : k_rgCases) {
		RemoteClientEscrowTicket_t ticket;
		ticket.m_pszPIN = "1234";
		ticket.m_pubPairingKey32 = m_rgubPairingKey;
		ticket.m_pszDeviceName = c.pszName;
		ticket.m_pszDeviceModel = c.pszModel;
		ticket.m_pszDeviceSerial = c.pszSerial;
		std::string sEncrypted = "old";
		EXPECT_FALSE(BBuildKeyEscrowTicket(ticket, m_publicKey, &sEncrypted));
		EXPECT_TRUE(sEncrypted.empty());
	}
	// No usable key: refused.
	RemoteClientEscrowTicket_t ticket;
	ticket.m_pubPairingKey32 = m_rgubPairingKey;
	std::string sEncrypted;
	EXPECT_FALSE(BBuildKeyEscrowTicket(ticket, CRSAPublicKey(), &sEncrypted));
}

// With an empty payload or session key CCrypto writes no digest: the token made for it was
// whatever the caller's buffer held, and the check compared the received token with whatever
// its own stack held. Both are now refused outright: no token, all zeros out.
TEST(RemoteClientFieldsRegressions, NoTokenPassesForAnEmptyPayloadOrKey)
{
	const std::string sKey = "Jefe", sPayload = "what do ya want for nothing?";
	uint8 rgubToken[32];
	ComputeTransportSignalToken(sPayload, U(sKey), uint32(sKey.size()), rgubToken);
	const std::string sToken(reinterpret_cast<const char *>(rgubToken), 32);
	for (int i = 0; i < 4; ++i) {
		SCOPED_TRACE(i);
		ASSERT_TRUE(BCheckTransportSignalToken(sPayload, sToken, U(sKey), uint32(sKey.size())));
		EXPECT_FALSE(BCheckTransportSignalToken("", sToken, U(sKey), uint32(sKey.size())));
		ASSERT_TRUE(BCheckTransportSignalToken(sPayload, sToken, U(sKey), uint32(sKey.size())));
		EXPECT_FALSE(BCheckTransportSignalToken(sPayload, sToken, U(sKey), 0));
		EXPECT_FALSE(BCheckTransportSignalToken(sPayload, sToken, nullptr, 0));
	}
	// Nor does a sender get stale bytes as the token of an empty payload.
	uint8 rgubEmpty[32];
	memset(rgubEmpty, 0xA5, sizeof(rgubEmpty));
	ComputeTransportSignalToken("", U(sKey), uint32(sKey.size()), rgubEmpty);
	EXPECT_EQ(HexDigits(rgubEmpty, 32), std::string(64, '0'));
}

} // namespace
