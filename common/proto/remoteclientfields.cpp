// The protected field contents of the discovery and pairing messages.
#include "common/proto/remoteclientfields.h"

#include <cstring>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvomessages_remoteclient_discovery.pb.h"

namespace
{
void Wipe(void *p, size_t cb)
{
	volatile uint8 *pub = static_cast<volatile uint8 *>(p);
	while (cb--)
		*pub++ = 0;
}

void WipeString(std::string *ps)
{
	if (!ps->empty())
		Wipe(ps->data(), ps->size());
	ps->clear();
}

bool BKeyLengthOK(uint32 cubKey)
{
	return cubKey == k_nSymmetricKeyLen128 || cubKey == k_nSymmetricKeyLen256;
}

void DeviceIDBytes(uint64 ulDeviceID, uint8 *pub8)
{
	for (int i = 0; i < 8; ++i)
		pub8[i] = uint8(ulDeviceID >> (8 * i));
}

bool BConstantTimeEqual(const uint8 *a, const uint8 *b, size_t cb)
{
	uint8 ubDiff = 0;
	for (size_t i = 0; i < cb; ++i)
		ubDiff |= uint8(a[i] ^ b[i]);
	return ubDiff == 0;
}
} // namespace

bool BRemoteClientEncrypt(const void *pData, uint32 cubData, const uint8 *pubKey, uint32 cubKey, std::string *pOut)
{
	pOut->clear();
	if (!pubKey || !BKeyLengthOK(cubKey) || (!pData && cubData))
		return false;
	uint32 cubOut = CCrypto::GetAESCBCEncryptedSize(cubData);
	std::string sOut(cubOut, '\0');
	static const uint8 k_ubEmpty = 0;
	if (!CCrypto::AESCBCEncrypt(cubData ? static_cast<const uint8 *>(pData) : &k_ubEmpty, cubData,
	                            reinterpret_cast<uint8 *>(sOut.data()), &cubOut, pubKey, cubKey))
		return false;
	sOut.resize(cubOut);
	*pOut = std::move(sOut);
	return true;
}

bool BRemoteClientDecrypt(const void *pData, uint32 cubData, const uint8 *pubKey, uint32 cubKey, std::string *pOut)
{
	pOut->clear();
	// An IV block and at least one cipher block, whole blocks only.
	if (!pData || !pubKey || !BKeyLengthOK(cubKey) || cubData < 2 * k_nSymmetricBlockSize ||
	    cubData % k_nSymmetricBlockSize != 0)
		return false;
	uint32 cubOut = cubData;
	std::string sOut(cubOut, '\0');
	if (!CCrypto::AESCBCDecrypt(static_cast<const uint8 *>(pData), cubData, reinterpret_cast<uint8 *>(sOut.data()),
	                            &cubOut, pubKey, cubKey) ||
	    cubOut > cubData) {
		WipeString(&sOut);
		return false;
	}
	sOut.resize(cubOut);
	*pOut = std::move(sOut);
	return true;
}

bool BCreateDeviceToken(uint64 ulDeviceID, const uint8 *pubPairingKey32, std::string *pToken)
{
	uint8 rgubID[8];
	DeviceIDBytes(ulDeviceID, rgubID);
	return BRemoteClientEncrypt(rgubID, sizeof(rgubID), pubPairingKey32, k_cubRemoteClientPairingKey, pToken);
}

bool BCreateDeviceTokenWithIV(uint64 ulDeviceID, const uint8 *pubPairingKey32, const uint8 *pubIV16, std::string *pToken)
{
	pToken->clear();
	if (!pubPairingKey32 || !pubIV16)
		return false;
	uint8 rgubID[8];
	DeviceIDBytes(ulDeviceID, rgubID);
	uint32 cubOut = CCrypto::GetAESCBCEncryptedSize(sizeof(rgubID));
	std::string sOut(cubOut, '\0');
	if (!CCrypto::AESCBCEncryptWithIV(rgubID, sizeof(rgubID), pubIV16, k_nSymmetricIVSize,
	                                  reinterpret_cast<uint8 *>(sOut.data()), &cubOut, pubPairingKey32,
	                                  k_cubRemoteClientPairingKey))
		return false;
	sOut.resize(cubOut);
	*pToken = std::move(sOut);
	return true;
}

bool BCreateStreamingPIN(const char *pszPIN, const uint8 *pubPairingKey32, std::string *pOut)
{
	pOut->clear();
	if (!pszPIN || !*pszPIN)
		return true;
	return BRemoteClientEncrypt(pszPIN, uint32(strlen(pszPIN)), pubPairingKey32, k_cubRemoteClientPairingKey, pOut);
}

void ComputePINMask(const char *pszPIN, uint8 *pubMask32)
{
	const char *psz = pszPIN ? pszPIN : "";
	CCrypto::SHA256(reinterpret_cast<const uint8 *>(psz), strlen(psz), pubMask32);
}

void MaskKeyWithPIN(const uint8 *pubKey32, const char *pszPIN, uint8 *pubOut32)
{
	uint8 rgubMask[k_cubRemoteClientPINMask];
	ComputePINMask(pszPIN, rgubMask);
	for (uint32 i = 0; i < k_cubRemoteClientAuthKey; ++i)
		pubOut32[i] = uint8(pubKey32[i] ^ rgubMask[i]);
	Wipe(rgubMask, sizeof(rgubMask));
}

bool BDeriveAuthorizationKey(const CECKeyExchangePrivateKey &privateKey, const std::string &sAuthKey, const char *pszPIN,
                             const std::string &sDeviceToken, uint64 ulDeviceID, uint8 *pubDerivedKey32,
                             ERemoteClientKeyExchangeFailure *pFailure)
{
	ERemoteClientKeyExchangeFailure eIgnored;
	ERemoteClientKeyExchangeFailure &eFailure = pFailure ? *pFailure : eIgnored;
	Wipe(pubDerivedKey32, k_cubRemoteClientPairingKey);
	eFailure = k_ERemoteClientKeyExchangeAuthKeySize;
	if (sAuthKey.size() != k_cubRemoteClientAuthKey)
		return false;
	uint8 rgubHostKey[k_cubRemoteClientAuthKey];
	MaskKeyWithPIN(reinterpret_cast<const uint8 *>(sAuthKey.data()), pszPIN, rgubHostKey);
	CECKeyExchangePublicKey hostKey;
	bool bOK = hostKey.SetRawDataAndWipeInput(rgubHostKey, sizeof(rgubHostKey));
	if (!bOK)
		eFailure = k_ERemoteClientKeyExchangeHostKeyUnusable;
	uint8 rgubDerived[k_cubRemoteClientPairingKey];
	if (bOK && !CCrypto::DeriveX25519SharedKey(privateKey, hostKey, rgubDerived)) {
		bOK = false;
		eFailure = k_ERemoteClientKeyExchangeDeriveFailed;
	}

	std::string sID;
	uint8 rgubID[8];
	DeviceIDBytes(ulDeviceID, rgubID);
	if (bOK && !(BRemoteClientDecrypt(sDeviceToken.data(), uint32(sDeviceToken.size()), rgubDerived,
	                                  k_cubRemoteClientPairingKey, &sID) &&
	             sID.size() == sizeof(rgubID) &&
	             BConstantTimeEqual(reinterpret_cast<const uint8 *>(sID.data()), rgubID, 8))) {
		bOK = false;
		eFailure = k_ERemoteClientKeyExchangeTokenMismatch;
	}
	if (bOK) {
		memcpy(pubDerivedKey32, rgubDerived, sizeof(rgubDerived));
		eFailure = k_ERemoteClientKeyExchangeOK;
	}
	Wipe(rgubDerived, sizeof(rgubDerived));
	return bOK;
}

bool BDecryptSessionKey(const std::string &sEncrypted, const uint8 *pubPairingKey32, std::string *pSessionKey)
{
	return BRemoteClientDecrypt(sEncrypted.data(), uint32(sEncrypted.size() > 0xFFFFFFFFu ? 0 : sEncrypted.size()),
	                            pubPairingKey32, k_cubRemoteClientPairingKey, pSessionKey);
}

void UpdatePairingKeyForProof(const uint8 *pubOldKey32, const std::string &sChallenge, uint8 *pubNewKey32)
{
	std::string sInput(reinterpret_cast<const char *>(pubOldKey32), k_cubRemoteClientPairingKey);
	sInput += sChallenge;
	uint8 rgubNew[k_cubSHA256Digest];
	CCrypto::SHA256(reinterpret_cast<const uint8 *>(sInput.data()), sInput.size(), rgubNew);
	memcpy(pubNewKey32, rgubNew, sizeof(rgubNew));
	Wipe(rgubNew, sizeof(rgubNew));
	WipeString(&sInput);
}

bool BCreateProofResponse(const std::string &sChallenge, const uint8 *pubPairingKey32, std::string *pResponse)
{
	if (sChallenge.size() > 0x7FFFFFF0u) {
		pResponse->clear();
		return false;
	}
	return BRemoteClientEncrypt(sChallenge.data(), uint32(sChallenge.size()), pubPairingKey32, k_cubRemoteClientPairingKey,
	                            pResponse);
}

bool BBuildKeyEscrowTicket(const RemoteClientEscrowTicket_t &ticket, const CRSAPublicKey &universeKey, std::string *pEncrypted)
{
	pEncrypted->clear();
	const char *pszName = ticket.m_pszDeviceName ? ticket.m_pszDeviceName : "";
	const char *pszModel = ticket.m_pszDeviceModel ? ticket.m_pszDeviceModel : "";
	const char *pszSerial = ticket.m_pszDeviceSerial ? ticket.m_pszDeviceSerial : "";
	if (strlen(pszName) > k_cchMaxEscrowDeviceName || strlen(pszModel) > k_cchMaxEscrowDeviceModel ||
	    strlen(pszSerial) > k_cchMaxEscrowDeviceSerial || !ticket.m_pubPairingKey32 || !universeKey.IsValid())
		return false;

	CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket msg;
	msg.set_password(ticket.m_pszPIN ? ticket.m_pszPIN : "");
	msg.set_identifier(ticket.m_ulDeviceID);
	msg.set_payload(ticket.m_pubPairingKey32, k_cubRemoteClientPairingKey);
	msg.set_usage(CMsgRemoteDeviceAuthorizationRequest::k_EKeyEscrowUsageStreamingDevice);
	msg.set_device_name(pszName);
	msg.set_device_model(pszModel);
	msg.set_device_serial(pszSerial);
	msg.set_device_provisioning_id(ticket.m_unProvisioningID);
	std::string sPlain;
	bool bOK = msg.SerializeToString(&sPlain);
	WipeString(msg.mutable_payload());
	WipeString(msg.mutable_password());

	std::string sOut(k_cubMaxEscrowTicketEncrypted, '\0');
	uint32 cubOut = k_cubMaxEscrowTicketEncrypted;
	bOK = bOK && !sPlain.empty() &&
	      CCrypto::RSAEncrypt(reinterpret_cast<const uint8 *>(sPlain.data()), uint32(sPlain.size()),
	                          reinterpret_cast<uint8 *>(sOut.data()), &cubOut, universeKey);
	WipeString(&sPlain);
	if (!bOK)
		return false;
	sOut.resize(cubOut);
	*pEncrypted = std::move(sOut);
	return true;
}

void ComputeTransportSignalToken(const std::string &sPayload, const uint8 *pubSessionKey, uint32 cubSessionKey,
                                 uint8 *pubToken32)
{
	// CCrypto writes nothing for an empty payload or key; leftover bytes must not go out as a token.
	if (!CCrypto::HMACSHA256(reinterpret_cast<const uint8 *>(sPayload.data()), sPayload.size(), pubSessionKey,
	                         cubSessionKey, pubToken32))
		Wipe(pubToken32, k_cubRemoteClientSignalToken);
}

bool BCheckTransportSignalToken(const std::string &sPayload, const std::string &sToken, const uint8 *pubSessionKey,
                                uint32 cubSessionKey)
{
	// Nothing can be proved about an empty payload or with no key: refused before any digest, so
	// a token is never compared with bytes that were not computed for it.
	if (sToken.size() != k_cubRemoteClientSignalToken || sPayload.empty() || !pubSessionKey || cubSessionKey == 0)
		return false;
	uint8 rgubToken[k_cubRemoteClientSignalToken];
	if (!CCrypto::HMACSHA256(reinterpret_cast<const uint8 *>(sPayload.data()), sPayload.size(), pubSessionKey,
	                         cubSessionKey, rgubToken))
		return false;
	const bool bOK = BConstantTimeEqual(rgubToken, reinterpret_cast<const uint8 *>(sToken.data()), sizeof(rgubToken));
	Wipe(rgubToken, sizeof(rgubToken));
	return bOK;
}
