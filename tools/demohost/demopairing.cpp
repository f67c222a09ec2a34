// The demo host's side of pairing, streaming requests and proofs.
#include "tools/demohost/demopairing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "tools/demohost/demohostoptions.h"

namespace
{
struct CipherCtxFree
{
	void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
};
struct PKeyFree
{
	void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct PKeyCtxFree
{
	void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
};

void Wipe(std::string *ps)
{
	if (!ps->empty())
		OPENSSL_cleanse(&(*ps)[0], ps->size());
	ps->clear();
}

std::string Sha256(const std::string &s)
{
	unsigned char rgub[32];
	unsigned int cub = 0;
	EVP_Digest(s.data(), s.size(), rgub, &cub, EVP_sha256(), nullptr);
	return std::string(reinterpret_cast<char *>(rgub), 32);
}

std::string Xor(std::string a, const std::string &b)
{
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		a[i] = char(a[i] ^ b[i]);
	return a;
}

const EVP_CIPHER *Cipher(size_t cubKey, bool bCBC)
{
	if (cubKey == 16)
		return bCBC ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
	if (cubKey == 32)
		return bCBC ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
	return nullptr;
}

bool BCipher(const EVP_CIPHER *pCipher, bool bEncrypt, bool bPad, const std::string &sKey, const unsigned char *pIV,
             const std::string &sIn, std::string *pOut)
{
	std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
	if (!ctx || !pCipher ||
	    EVP_CipherInit_ex(ctx.get(), pCipher, nullptr, reinterpret_cast<const unsigned char *>(sKey.data()), pIV, bEncrypt ? 1 : 0) != 1)
		return false;
	EVP_CIPHER_CTX_set_padding(ctx.get(), bPad ? 1 : 0);
	std::string s(sIn.size() + 32, '\0');
	int cub1 = 0, cub2 = 0;
	if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(&s[0]), &cub1,
	                     reinterpret_cast<const unsigned char *>(sIn.data()), int(sIn.size())) != 1 ||
	    EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(&s[0]) + cub1, &cub2) != 1)
		return false;
	s.resize(size_t(cub1 + cub2));
	*pOut = s;
	return true;
}

// The wire's AES-CBC form: the random IV encrypted by itself (ECB), then CBC with PKCS#7 padding.
bool BEncrypt(const std::string &sPlain, const std::string &sKey, std::string *pOut)
{
	unsigned char rgubIV[16];
	if (RAND_bytes(rgubIV, sizeof(rgubIV)) != 1)
		return false;
	std::string sIVBlock, sBody;
	if (!BCipher(Cipher(sKey.size(), false), true, false, sKey, nullptr, std::string(reinterpret_cast<char *>(rgubIV), 16), &sIVBlock) ||
	    !BCipher(Cipher(sKey.size(), true), true, true, sKey, rgubIV, sPlain, &sBody))
		return false;
	*pOut = sIVBlock + sBody;
	return true;
}

bool BDecrypt(const std::string &sCipher, const std::string &sKey, std::string *pOut)
{
	if (sCipher.size() < 32 || sCipher.size() % 16 != 0)
		return false;
	std::string sIV;
	if (!BCipher(Cipher(sKey.size(), false), false, false, sKey, nullptr, sCipher.substr(0, 16), &sIV) || sIV.size() != 16)
		return false;
	return BCipher(Cipher(sKey.size(), true), false, true, sKey, reinterpret_cast<const unsigned char *>(sIV.data()), sCipher.substr(16),
	               pOut);
}

// X25519: a fresh host key pair, its public key, and SHA-256 of the secret shared with peer.
bool BKeyExchange(const std::string &sPeerPublic, std::string *pHostPublic, std::string *pSharedKey)
{
	std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree> kctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
	EVP_PKEY *pRaw = nullptr;
	if (!kctx || EVP_PKEY_keygen_init(kctx.get()) != 1 || EVP_PKEY_keygen(kctx.get(), &pRaw) != 1)
		return false;
	std::unique_ptr<EVP_PKEY, PKeyFree> hostKey(pRaw);
	unsigned char rgubPublic[32];
	size_t cubPublic = sizeof(rgubPublic);
	if (EVP_PKEY_get_raw_public_key(hostKey.get(), rgubPublic, &cubPublic) != 1 || cubPublic != 32)
		return false;
	std::unique_ptr<EVP_PKEY, PKeyFree> peer(EVP_PKEY_new_raw_public_key(
		EVP_PKEY_X25519, nullptr, reinterpret_cast<const unsigned char *>(sPeerPublic.data()), sPeerPublic.size()));
	if (!peer)
		return false;
	std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree> dctx(EVP_PKEY_CTX_new(hostKey.get(), nullptr));
	unsigned char rgubSecret[32];
	size_t cubSecret = sizeof(rgubSecret);
	if (!dctx || EVP_PKEY_derive_init(dctx.get()) != 1 || EVP_PKEY_derive_set_peer(dctx.get(), peer.get()) != 1 ||
	    EVP_PKEY_derive(dctx.get(), rgubSecret, &cubSecret) != 1 || cubSecret != 32)
		return false;
	*pSharedKey = Sha256(std::string(reinterpret_cast<char *>(rgubSecret), 32));
	OPENSSL_cleanse(rgubSecret, sizeof(rgubSecret));
	pHostPublic->assign(reinterpret_cast<char *>(rgubPublic), 32);
	return true;
}

// RSA-OAEP (SHA-1) in blocks of the modulus size.
bool BRSADecrypt(const std::string &sPEM, const std::string &sCipher, std::string *pOut)
{
	std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(sPEM.data(), int(sPEM.size())), &BIO_free);
	std::unique_ptr<EVP_PKEY, PKeyFree> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
	if (!key)
		return false;
	const size_t cubBlock = size_t(EVP_PKEY_get_size(key.get()));
	if (cubBlock == 0 || sCipher.empty() || sCipher.size() % cubBlock != 0)
		return false;
	std::string sPlain;
	for (size_t ib = 0; ib < sCipher.size(); ib += cubBlock) {
		std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
		if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1)
			return false;
		std::string sBlock(cubBlock, '\0');
		size_t cub = cubBlock;
		if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(&sBlock[0]), &cub,
		                     reinterpret_cast<const unsigned char *>(sCipher.data()) + ib, cubBlock) != 1)
			return false;
		sPlain.append(sBlock.data(), cub);
		Wipe(&sBlock);
	}
	*pOut = sPlain;
	return true;
}

std::string LittleEndian64(uint64 u)
{
	std::string s;
	for (int i = 0; i < 8; ++i)
		s.push_back(char(uint8(u >> (8 * i))));
	return s;
}

std::string Hex(const std::string &s)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string sHex;
	for (char ch : s) {
		sHex.push_back(k_rgch[uint8(ch) >> 4]);
		sHex.push_back(k_rgch[uint8(ch) & 15]);
	}
	return sHex;
}

bool BFromHex(const std::string &sHex, std::string *pOut)
{
	if (sHex.size() % 2)
		return false;
	std::string s;
	for (size_t i = 0; i < sHex.size(); i += 2) {
		unsigned int u = 0;
		if (sscanf(sHex.substr(i, 2).c_str(), "%2x", &u) != 1)
			return false;
		s.push_back(char(u));
	}
	*pOut = s;
	return true;
}

// A small text file read whole (at most 4 KiB), white space around it dropped.
bool BReadSmallFile(const std::string &sPath, std::string *pOut)
{
	std::ifstream in(sPath, std::ios::binary);
	if (!in)
		return false;
	char rgch[4096];
	in.read(rgch, sizeof(rgch));
	std::string s(rgch, size_t(in.gcount()));
	OPENSSL_cleanse(rgch, sizeof(rgch));
	const size_t ibStart = s.find_first_not_of(" \t\r\n");
	const size_t ibEnd = s.find_last_not_of(" \t\r\n");
	*pOut = ibStart == std::string::npos ? std::string() : s.substr(ibStart, ibEnd - ibStart + 1);
	Wipe(&s);
	return true;
}

} // namespace

bool BTakeDemoPairingOptions(std::vector<std::string> *pvecArgs, CDemoPairingOptions *pOptions, std::string *pError)
{
	std::vector<std::string> vecRest;
	std::vector<std::string> &vec = *pvecArgs;
	for (size_t i = 0; i < vec.size(); ++i) {
		const std::string &s = vec[i];
		if (s.rfind("--pairing", 0) != 0) {
			vecRest.push_back(s);
			continue;
		}
		pOptions->m_bEnabled = true;
		if (s == "--pairing")
			continue;
		if (i + 1 >= vec.size()) {
			*pError = s + " needs a value";
			return false;
		}
		const std::string &v = vec[++i];
		if (s == "--pairing-store")
			pOptions->m_sStoreFolder = v;
		else if (s == "--pairing-pin-file")
			pOptions->m_sPINFile = v;
		else if (s == "--pairing-escrow-key")
			pOptions->m_sEscrowKeyFile = v;
		else if (s == "--pairing-streaming-pin-file")
			pOptions->m_sStreamingPINFile = v;
		else if (s == "--pairing-proof-file")
			pOptions->m_sProofFile = v;
		else if (s == "--pairing-grant-key-file")
			pOptions->m_sGrantKeyFile = v;
		else if (s == "--pairing-session-key-bytes" && (v == "16" || v == "32"))
			pOptions->m_cubSessionKey = atoi(v.c_str());
		else if (s == "--pairing-busy" && BParseInteger(v, 0, 1000, &pOptions->m_nBusyRepeats))
			;
		else if (s == "--pairing-result" && BParseInteger(v, 0, 1000, &pOptions->m_nStreamResult))
			;
		else {
			*pError = "bad option " + s + " " + v;
			return false;
		}
	}
	if (pOptions->m_bEnabled && pOptions->m_sStoreFolder.empty()) {
		*pError = "--pairing needs --pairing-store DIR";
		return false;
	}
	vec = vecRest;
	return true;
}

const char *GetDemoPairingUsage()
{
	return "Pairing and streaming requests (with --discovery):\n"
	       "  --pairing                        answer pairing and streaming requests\n"
	       "  --pairing-store DIR              the host's pairing keys (made mode 0700)\n"
	       "  --pairing-pin-file PATH          the PIN typed on the host, read at each request\n"
	       "  --pairing-escrow-key PATH        PEM RSA private key: take the key from the escrow ticket\n"
	       "  --pairing-streaming-pin-file P   streaming needs the PIN in P\n"
	       "  --pairing-proof-file PATH        \"proof\" or \"update\" in it asks the device for a proof\n"
	       "  --pairing-session-key-bytes N    16 or 32 (default 32)\n"
	       "  --pairing-busy N                 answer the first N streaming requests Busy\n"
	       "  --pairing-result N               answer every streaming request with result N\n"
	       "  --pairing-grant-key-file PATH    write each granted session key there as hex (mode 0600)\n";
}

bool CDemoPairingHost::BInit(const CDemoPairingOptions &options, uint64 ulHostKelvoID, uint16 usStreamPort, Grant_t fnGrant,
                             std::string *pError)
{
	m_Options = options;
	m_ulKelvoID = ulHostKelvoID;
	m_usStreamPort = usStreamPort;
	m_fnGrant = std::move(fnGrant);
	if (mkdir(options.m_sStoreFolder.c_str(), 0700) != 0 && errno != EEXIST) {
		*pError = "cannot make " + options.m_sStoreFolder;
		return false;
	}
	chmod(options.m_sStoreFolder.c_str(), 0700);
	if (!options.m_sEscrowKeyFile.empty()) {
		std::ifstream in(options.m_sEscrowKeyFile, std::ios::binary);
		std::ostringstream ss;
		ss << in.rdbuf();
		m_sEscrowKeyPEM = ss.str();
		if (m_sEscrowKeyPEM.empty()) {
			*pError = "cannot read " + options.m_sEscrowKeyFile;
			return false;
		}
	}
	return true;
}

void CDemoPairingHost::Log(const std::string &sEvent, const std::string &sDetail)
{
	if (m_fnLog)
		m_fnLog("pairing\t" + sEvent + "\t" + sDetail);
}

bool CDemoPairingHost::BLoadKey(uint64 ulDeviceID, std::string *pKey) const
{
	std::string sHex;
	if (!BReadSmallFile(m_Options.m_sStoreFolder + "/" + Hex(LittleEndian64(ulDeviceID)) + ".key", &sHex))
		return false;
	const bool bOK = sHex.size() == 64 && BFromHex(sHex, pKey);
	Wipe(&sHex);
	return bOK;
}

bool CDemoPairingHost::BSaveKey(uint64 ulDeviceID, const std::string &sKey)
{
	return BWritePrivate(m_Options.m_sStoreFolder + "/" + Hex(LittleEndian64(ulDeviceID)) + ".key", sKey);
}

bool CDemoPairingHost::BWritePrivate(const std::string &sTarget, const std::string &sKey)
{
	std::string sTemp = sTarget + ".XXXXXX";
	const int fd = mkstemp(&sTemp[0]);
	if (fd < 0)
		return false;
	std::string sText = Hex(sKey) + "\n";
	bool bOK = fchmod(fd, 0600) == 0 && write(fd, sText.data(), sText.size()) == ssize_t(sText.size()) && fsync(fd) == 0;
	bOK = close(fd) == 0 && bOK && rename(sTemp.c_str(), sTarget.c_str()) == 0;
	if (!bOK)
		unlink(sTemp.c_str());
	Wipe(&sText);
	return bOK;
}

bool CDemoPairingHost::BHandleFrame(uint64 ulDeviceID, int nType, const std::string &sBody, const Reply_t &fnReply)
{
	switch (nType) {
	case k_ERemoteDeviceAuthorizationRequest:
		HandleAuthorizationRequest(ulDeviceID, sBody, fnReply);
		return true;
	case k_ERemoteDeviceAuthorizationConfirmed: {
		CMsgRemoteDeviceAuthorizationConfirmed msg;
		if (!msg.ParseFromString(sBody) || ulDeviceID != m_ulPairingDevice)
			return true;
		Log("confirmed", std::to_string(msg.result()));
		Wipe(&m_sLastAnswer);
		if (msg.result() == k_ERemoteDeviceAuthorizationSuccess && !m_sPendingKey.empty()) {
			Log("paired", BSaveKey(ulDeviceID, m_sPendingKey) ? "saved" : "not saved");
			Wipe(&m_sPendingKey);
			m_ulPairingDevice = 0;
		} else if (msg.result() == k_ERemoteDeviceAuthorizationDenied && ++m_nDenied >= 3) {
			Wipe(&m_sPendingKey);
			m_ulPairingDevice = 0;
		}
		return true;
	}
	case k_ERemoteDeviceAuthorizationCancelRequest:
		Log("authorization", "canceled");
		Wipe(&m_sPendingKey);
		m_ulPairingDevice = 0;
		return true;
	case k_ERemoteDeviceStreamingRequest:
		HandleStreamingRequest(ulDeviceID, sBody, fnReply);
		return true;
	case k_ERemoteDeviceStreamingCancelRequest: {
		CMsgRemoteDeviceStreamingCancelRequest msg;
		if (msg.ParseFromString(sBody) && msg.request_id() == m_unRequestID && ulDeviceID == m_ulRequestDevice) {
			Log("streaming", "canceled");
			m_unRequestID = 0;
			m_sGrantBody.clear();
		}
		return true;
	}
	case k_ERemoteDeviceProofResponse:
		HandleProofResponse(ulDeviceID, sBody);
		return true;
	default:
		return false;
	}
}

void CDemoPairingHost::HandleAuthorizationRequest(uint64 ulDeviceID, const std::string &sBody, const Reply_t &fnReply)
{
	CMsgRemoteDeviceAuthorizationRequest request;
	if (!request.ParseFromString(sBody) || ulDeviceID == 0)
		return;
	std::string sPIN;
	CMsgRemoteDeviceAuthorizationResponse response;
	if (m_Options.m_sPINFile.empty() || !BReadSmallFile(m_Options.m_sPINFile, &sPIN) || sPIN.empty()) {
		Log("authorization", "waiting for the PIN");
		response.set_result(k_ERemoteDeviceAuthorizationInProgress);
		fnReply(k_ERemoteDeviceAuthorizationResponse, response.SerializeAsString());
		return;
	}
	// The client repeats the request every 3 s until it has an answer. The same key with the same
	// PIN makes no second key exchange: until the device confirms the answer it may have lost,
	// the same answer goes again; after that the repeat is the device waiting for another PIN.
	if (ulDeviceID == m_ulPairingDevice && request.auth_key() == m_sLastAuthKey && sPIN == m_sLastPIN) {
		Wipe(&sPIN);
		if (!m_sLastAnswer.empty()) {
			Log("authorization", "answered again");
			fnReply(k_ERemoteDeviceAuthorizationResponse, m_sLastAnswer);
		}
		return;
	}
	if (ulDeviceID != m_ulPairingDevice)
		m_nDenied = 0;
	m_ulPairingDevice = ulDeviceID;
	m_sLastAuthKey = request.auth_key();
	Wipe(&m_sLastPIN);
	m_sLastPIN = sPIN;
	Wipe(&m_sPendingKey);
	response.set_result(k_ERemoteDeviceAuthorizationSuccess);
	response.set_kelvoid(m_ulKelvoID);
	if (!m_sEscrowKeyPEM.empty()) {
		std::string sTicket;
		CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket ticket;
		if (!BRSADecrypt(m_sEscrowKeyPEM, request.encrypted_request(), &sTicket) || !ticket.ParseFromString(sTicket) ||
		    ticket.identifier() != ulDeviceID || ticket.payload().size() != 32) {
			Log("authorization", "bad ticket");
			response.set_result(k_ERemoteDeviceAuthorizationFailed);
		} else if (ticket.password() != sPIN) {
			Log("authorization", "wrong PIN in the ticket");
			response.set_result(k_ERemoteDeviceAuthorizationDenied);
		} else {
			Log("authorization", "escrow");
			m_sPendingKey = ticket.payload();
			// Nothing to confirm in escrow mode: the key is filed at once.
			Log("paired", BSaveKey(ulDeviceID, m_sPendingKey) ? "saved" : "not saved");
			Wipe(&m_sPendingKey);
		}
		Wipe(&sTicket);
		Wipe(ticket.mutable_password());
		Wipe(ticket.mutable_payload());
	} else {
		const std::string sMask = Sha256(sPIN);
		std::string sHostPublic, sShared, sToken;
		if (request.auth_key().size() != 32 || !BKeyExchange(Xor(request.auth_key(), sMask), &sHostPublic, &sShared) ||
		    !BEncrypt(LittleEndian64(ulDeviceID), sShared, &sToken)) {
			Log("authorization", "key exchange failed");
			response.set_result(k_ERemoteDeviceAuthorizationFailed);
		} else {
			Log("authorization", "key exchange");
			response.set_auth_key(Xor(sHostPublic, sMask));
			response.set_device_token(sToken);
			m_sPendingKey = sShared;
		}
		Wipe(&sShared);
	}
	Wipe(&sPIN);
	Wipe(&m_sLastAnswer);
	m_sLastAnswer = response.SerializeAsString();
	fnReply(k_ERemoteDeviceAuthorizationResponse, m_sLastAnswer);
}

void CDemoPairingHost::HandleStreamingRequest(uint64 ulDeviceID, const std::string &sBody, const Reply_t &fnReply)
{
	CMsgRemoteDeviceStreamingRequest request;
	if (!request.ParseFromString(sBody) || ulDeviceID == 0)
		return;
	// What the client asked for, so a test checks the parameters as they arrived.
	Log("request", "resolution " + std::to_string(request.maximum_resolution_x()) + "x" +
	                   std::to_string(request.maximum_resolution_y()) + " refresh " +
	                   std::to_string(request.maximum_framerate_numerator()) + "/" +
	                   std::to_string(request.maximum_framerate_denominator()) + " speakers " +
	                   std::to_string(request.audio_channel_count()) + " gamepads " + std::to_string(request.gamepad_count()) +
	                   " network_test " + (request.network_test() ? "1" : "0"));
	CMsgRemoteDeviceStreamingResponse response;
	response.set_request_id(request.request_id());
	std::string sKey, sToken;
	if (!BLoadKey(ulDeviceID, &sKey) || !BDecrypt(request.device_token(), sKey, &sToken) || sToken != LittleEndian64(ulDeviceID)) {
		Log("streaming", "unauthorized");
		response.set_result(k_ERemoteDeviceStreamingUnauthorized);
		fnReply(k_ERemoteDeviceStreamingResponse, response.SerializeAsString());
		Wipe(&sKey);
		return;
	}
	// Repeats of a granted request get the same grant.
	if (request.request_id() == m_unRequestID && ulDeviceID == m_ulRequestDevice && !m_sGrantBody.empty()) {
		fnReply(k_ERemoteDeviceStreamingResponse, m_sGrantBody);
		Wipe(&sKey);
		return;
	}
	m_ulRequestDevice = ulDeviceID;
	m_unRequestID = request.request_id();
	std::string sPIN, sWanted;
	if (!m_Options.m_sStreamingPINFile.empty() && BReadSmallFile(m_Options.m_sStreamingPINFile, &sWanted) &&
	    (!BDecrypt(request.pin(), sKey, &sPIN) || sPIN != sWanted)) {
		Log("streaming", "PIN required");
		response.set_result(k_ERemoteDeviceStreamingPINRequired);
	} else if (m_Options.m_nStreamResult >= 0) {
		response.set_result(ERemoteDeviceStreamingResult(m_Options.m_nStreamResult));
	} else if (m_cRequests++ < m_Options.m_nBusyRepeats) {
		Log("streaming", "busy");
		response.set_result(k_ERemoteDeviceStreamingBusy);
	} else {
		std::string sSession(size_t(m_Options.m_cubSessionKey), '\0'), sEncrypted;
		RAND_bytes(reinterpret_cast<unsigned char *>(&sSession[0]), int(sSession.size()));
		if (!BEncrypt(sSession, sKey, &sEncrypted)) {
			response.set_result(k_ERemoteDeviceStreamingFailed);
		} else {
			response.set_result(k_ERemoteDeviceStreamingSuccess);
			response.set_port(m_usStreamPort);
			response.set_encrypted_session_key(sEncrypted);
			response.set_transport(k_EStreamTransportUDP);
			if (m_fnGrant)
				m_fnGrant(std::vector<uint8>(sSession.begin(), sSession.end()));
			if (!m_Options.m_sGrantKeyFile.empty())
				BWritePrivate(m_Options.m_sGrantKeyFile, sSession);
			m_sGrantBody = response.SerializeAsString();
			Log("streaming", "granted " + std::to_string(sSession.size()) + " byte key");
		}
		Wipe(&sSession);
	}
	Wipe(&sPIN);
	Wipe(&sWanted);
	Wipe(&sKey);
	fnReply(k_ERemoteDeviceStreamingResponse, response.SerializeAsString());
}

uint64 CDemoPairingHost::PollProof(std::string *pBody)
{
	std::string sWord;
	if (m_Options.m_sProofFile.empty() || !BReadSmallFile(m_Options.m_sProofFile, &sWord) || sWord.empty() ||
	    m_ulRequestDevice == 0)
		return 0;
	unlink(m_Options.m_sProofFile.c_str());
	m_bUpdate = sWord == "update";
	m_sChallenge.assign(32, '\0');
	RAND_bytes(reinterpret_cast<unsigned char *>(&m_sChallenge[0]), 32);
	CMsgRemoteDeviceProofRequest msg;
	msg.set_challenge(m_sChallenge);
	if (m_unRequestID)
		msg.set_request_id(m_unRequestID);
	msg.set_update_secret(m_bUpdate);
	*pBody = msg.SerializeAsString();
	Log("proof", m_bUpdate ? "asked with update" : "asked");
	return m_ulRequestDevice;
}

void CDemoPairingHost::HandleProofResponse(uint64 ulDeviceID, const std::string &sBody)
{
	CMsgRemoteDeviceProofResponse msg;
	std::string sKey, sPlain;
	if (!msg.ParseFromString(sBody) || ulDeviceID != m_ulRequestDevice || m_sChallenge.empty() || !BLoadKey(ulDeviceID, &sKey))
		return;
	std::string sCheckKey = sKey;
	if (msg.updated_secret())
		sCheckKey = Sha256(sKey + m_sChallenge);
	const bool bOK = BDecrypt(msg.response(), sCheckKey, &sPlain) && sPlain == m_sChallenge;
	Log("proof", std::string(bOK ? "ok" : "bad") + (msg.updated_secret() ? " updated" : ""));
	if (bOK && msg.updated_secret() && m_bUpdate)
		BSaveKey(ulDeviceID, sCheckKey);
	m_sChallenge.clear();
	Wipe(&sKey);
	Wipe(&sCheckKey);
}
