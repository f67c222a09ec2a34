// The protected contents of the discovery and pairing fields, as pure functions: what the server
// manager and the transport signalling put into a field and what they check on receipt, so that
// both ends of every field agree.
//
// "Encrypted under a key" is CCrypto::AESCBCEncrypt: a fresh random IV, sent as one AES-ECB block,
// then the AES-CBC ciphertext with PKCS#7 padding; n input bytes give (n & ~15) + 32 bytes.
// Every pairing key here is 32 bytes. Temporaries holding key material are zeroed after use.
#pragma once

#include <string>

#include "kbase/ktypes.h"
#include "common/crypto/cryptokeys.h"

constexpr uint32 k_cubRemoteClientPairingKey = 32;
constexpr uint32 k_cubRemoteClientPINMask = 32;
constexpr uint32 k_cubRemoteClientAuthKey = 32;
constexpr uint32 k_cubRemoteClientDeviceToken = 32; // 8 bytes of device id, encrypted
constexpr uint32 k_cubRemoteClientSignalToken = 32;
// Limits of the key-escrow ticket: texts longer than these are refused, and the encrypted ticket
// (256-byte blocks for an RSA-2048 key) may take at most 1024 bytes.
constexpr uint32 k_cchMaxEscrowDeviceName = 64;
constexpr uint32 k_cchMaxEscrowDeviceModel = 64;
constexpr uint32 k_cchMaxEscrowDeviceSerial = 32;
constexpr uint32 k_cubMaxEscrowTicketEncrypted = 1024;

// Encrypts or decrypts cubData bytes under a 16- or 32-byte key; false (output empty) when the
// cipher fails, the key length is wrong or, on decryption, the padding does not check.
bool BRemoteClientEncrypt(const void *pData, uint32 cubData, const uint8 *pubKey, uint32 cubKey, std::string *pOut);
bool BRemoteClientDecrypt(const void *pData, uint32 cubData, const uint8 *pubKey, uint32 cubKey, std::string *pOut);

// Device token (header field 5, authorization request field 1, streaming request field 7): the
// client's device id as 8 bytes, least significant first, encrypted under the host's pairing key.
// The IV form takes a given 16-byte IV instead of a random one (known-answer checks). False,
// with the token emptied, when the key (or IV) is null or the cipher fails.
bool BCreateDeviceToken(uint64 ulDeviceID, const uint8 *pubPairingKey32, std::string *pToken);
bool BCreateDeviceTokenWithIV(uint64 ulDeviceID, const uint8 *pubPairingKey32, const uint8 *pubIV16, std::string *pToken);

// Streaming PIN (streaming request field 8): the PIN text without a terminator, encrypted under
// the pairing key; an empty or null PIN gives an empty field (true).
bool BCreateStreamingPIN(const char *pszPIN, const uint8 *pubPairingKey32, std::string *pOut);

// PIN mask: SHA-256 of the PIN text. Masking XORs a 32-byte X25519 public key with it (the
// authorization request's auth_key, and the inverse on the host's answer).
void ComputePINMask(const char *pszPIN, uint8 *pubMask32);
void MaskKeyWithPIN(const uint8 *pubKey32, const char *pszPIN, uint8 *pubOut32);

// Key exchange of an authorization response that carries auth_key: the host's public key is
// auth_key XOR the PIN mask; the derived key is SHA-256 of the X25519 secret of our private key
// and that key; the response's device token must decrypt under the derived key to exactly the 8
// bytes of our device id. False (output zeroed) when auth_key is not 32 bytes, the shared secret
// is degenerate (a low-order point), or the token does not check.
// pFailure, when given, says which step failed (k_ERemoteClientKeyExchangeOK on success).
enum ERemoteClientKeyExchangeFailure
{
	k_ERemoteClientKeyExchangeOK = 0,
	k_ERemoteClientKeyExchangeAuthKeySize = 1,
	k_ERemoteClientKeyExchangeHostKeyUnusable = 2,
	k_ERemoteClientKeyExchangeDeriveFailed = 3,
	k_ERemoteClientKeyExchangeTokenMismatch = 4,
};
// False, with the derived key zeroed and *pFailure set, on any of the failures above.
bool BDeriveAuthorizationKey(const CECKeyExchangePrivateKey &privateKey, const std::string &sAuthKey, const char *pszPIN,
                             const std::string &sDeviceToken, uint64 ulDeviceID, uint8 *pubDerivedKey32,
                             ERemoteClientKeyExchangeFailure *pFailure = nullptr);

// Session key (streaming response field 4): decrypted under the host's pairing key. False, with
// the key emptied, as BRemoteClientDecrypt fails (a field of 4 GiB or more counts as empty).
bool BDecryptSessionKey(const std::string &sEncrypted, const uint8 *pubPairingKey32, std::string *pSessionKey);

// Proof: an update makes the new pairing key SHA-256(old key || challenge); the response field is
// the challenge encrypted under the key in force after that step.
// The update cannot fail; the response is false, emptied, when the key is null, the cipher
// fails or the challenge is longer than 2 GiB less 16 bytes.
void UpdatePairingKeyForProof(const uint8 *pubOldKey32, const std::string &sChallenge, uint8 *pubNewKey32);
bool BCreateProofResponse(const std::string &sChallenge, const uint8 *pubPairingKey32, std::string *pResponse);

// Key-escrow ticket (authorization request field 3): the serialized ticket {PIN text, device id,
// pairing key, usage "streaming device", device name, model, serial, provisioning id}, RSA-OAEP
// encrypted in blocks under the universe's public key. Refused (false, nothing built) when the
// name or model is over 64 bytes, the serial over 32, the key unusable or the result over 1024
// bytes. Null texts count as empty.
struct RemoteClientEscrowTicket_t
{
	const char *m_pszPIN = nullptr;
	uint64 m_ulDeviceID = 0;
	const uint8 *m_pubPairingKey32 = nullptr;
	const char *m_pszDeviceName = nullptr;
	const char *m_pszDeviceModel = nullptr;
	const char *m_pszDeviceSerial = nullptr;
	uint32 m_unProvisioningID = 0;
};
// False, with *pEncrypted empty, on any refusal above or when serializing or RSA fails.
bool BBuildKeyEscrowTicket(const RemoteClientEscrowTicket_t &ticket, const CRSAPublicKey &universeKey, std::string *pEncrypted);

// Transport signal token: HMAC-SHA-256 of the payload keyed with the stream's session key; a
// receiver accepts only a token of exactly 32 bytes equal in all of them (compared in constant time).
// An empty payload or key proves nothing: its token is all zeros and the check is false for it.
void ComputeTransportSignalToken(const std::string &sPayload, const uint8 *pubSessionKey, uint32 cubSessionKey,
                                 uint8 *pubToken32);
bool BCheckTransportSignalToken(const std::string &sPayload, const std::string &sToken, const uint8 *pubSessionKey,
                                uint32 cubSessionKey);
