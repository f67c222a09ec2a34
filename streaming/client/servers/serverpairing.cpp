// CServerManager: pairing by PIN. Both roads (LAN and through the remote-client service) end in
// the same authorization request: an X25519 public key masked with SHA-256 of the PIN, and a
// key-escrow ticket (PIN, client id, the pairing key) RSA-encrypted for the universe's key
// holder. The host that the user typed the PIN into answers with its own masked public key and
// a device token encrypted under the shared key; a wrong PIN gives a different shared key, so
// the token does not decrypt. Three tries per PIN.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/crypto/crypto.h"
#include "common/proto/remoteclientfields.h"
#include "kbase/dbg.h"
#include "streaming/client/servers/pairingkeystore.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
constexpr int k_cchMaxDeviceName = int(k_cchMaxEscrowDeviceName);
constexpr int k_cchMaxDeviceModel = int(k_cchMaxEscrowDeviceModel);
constexpr int k_cchMaxDeviceSerial = int(k_cchMaxEscrowDeviceSerial);
constexpr int k_nMaxPINAttempts = 3;

// The universes' RSA-2048 public keys: universe 1, universe 2, and the one universes 3 and 4
// share. These defaults are keys of our own whose private halves were not kept; a deployment
// sets its key holder's keys.
const char *const k_rgszDefaultUniverseKeys[3] = {
	"MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAr2HyCulfwU09cBQxwpvjoqvcEoTw\n"
	"vPzY5RztI8BAQsA4WqskttEAj/J8J3sPY4eexPaZFvHeABio/hDhkEP2EM54O8apIFfiqUQA\n"
	"t2mOzOyHYRG7pwo8StkRuPoOmNBdlstzYd/P93JQYZYonJR4VuW5tNjmz2q+wbpGmoO+0+91\n"
	"U1tGvIsjw9oHOan3lxDaTFnKesYscCcI0BuzvM7T0VCXPMlnmOUqPtwIWz4SQAdjysvpkWX2\n"
	"c6X7mcOq5XhnZ4prAAOJtpc2Fl4n8hVUj5Lhh6SlGAj6qiNaQIZZ3FKfINuZ/y0C/N6pnHEt\n"
	"DC2GhJzU5dQ1SXBRvU4rJJhCGwIDAQAB\n",
	"MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA4idkHpjh8IeYe0CDIZ7VR42Ccm18\n"
	"lweYwdTuf2AWWRj29LAWu9B/+gLf5XgcnyVO7nvKdK/hCwCYVOCkHVMCgZApIfBn2vSNBCez\n"
	"JKbvLPXZerIANMwm2GbNDFZREikBFm/acfwD359Unw6g7D6Gwx1yDjmu6J+nRVIwxgK+t5SS\n"
	"QotCouskxZKr6kyq+fx352GgCdabt9ngNvzKRsvop36mTx1vRRvPgcVno76V1nMCvVl9c67N\n"
	"JHOa8kUn3jtdx/7ggOzeAL9aEQK0Mb/8ohtyjagPVGSnlqcQwB3q3JabqOq2b/s1Bjpr4TMF\n"
	"dNXhg/x9vRCT4d7j0PEIOvDeRQIDAQAB\n",
	"MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAvCXJhXvBBRIa34blkpST3kWTpNPD\n"
	"ugvnoxAaTOQYmansy95U8K45WiJEU8Wp/jt+7xcIj6OJiR5m2o4So0cWlNzoJW3JtNwEYfDo\n"
	"Fq5svK3zo4jyrN7NENCv+w/Vf5kM9wNwR3Kcy8E+Vrfq9/qd0IFppsyOuy5KXz5kDlFaeFSS\n"
	"AGve7eSw2ZtFG+BmAaGKwTLb21d8lnXa+lE0hyRO0eb1+oYakcg4rMaEBwISWWc+ooUI4D0m\n"
	"Ui1NXqaYlRb27r/RpwrCUslTPN6eheYgK5dRXm+5n7rz7ytupeu8Ki6Uax9jDLKlVKgW46yB\n"
	"uvSJH7wJNblVHYfY48ubTfQHRwIDAQAB\n",
};

std::mutex g_UniverseKeyMutex;
std::string g_rgsUniverseKeys[3] = { k_rgszDefaultUniverseKeys[0], k_rgszDefaultUniverseKeys[1], k_rgszDefaultUniverseKeys[2] };

int UniverseKeyIndex(int nUniverse)
{
	switch (nUniverse) {
	case 1:
		return 0;
	case 2:
		return 1;
	case 3:
	case 4:
		return 2;
	default:
		return -1;
	}
}

const char *AuthorizationResultName(int n)
{
	return ERemoteDeviceAuthorizationResult_IsValid(n) ? ERemoteDeviceAuthorizationResult_Name(ERemoteDeviceAuthorizationResult(n)).c_str()
	                                                   : "unknown";
}
} // namespace

bool CServerManager::BSetUniversePublicKey(int nUniverse, const char *pszBase64)
{
	const int i = UniverseKeyIndex(nUniverse);
	if (i < 0 || !pszBase64)
		return false;
	CRSAPublicKey key;
	if (!key.SetFromBase64String(pszBase64) || key.GetModulusBytes() == 0)
		return false;
	std::lock_guard<std::mutex> lock(g_UniverseKeyMutex);
	g_rgsUniverseKeys[i] = pszBase64;
	return true;
}

void CServerManager::ResetUniversePublicKeys()
{
	std::lock_guard<std::mutex> lock(g_UniverseKeyMutex);
	for (int i = 0; i < 3; ++i)
		g_rgsUniverseKeys[i] = k_rgszDefaultUniverseKeys[i];
}

EServerRequestResult CServerManager::GetAuthorizationResultCode(int nResult)
{
	// Authorization results 0..8; 1 outside.
	static const EServerRequestResult k_rgMap[] = {
		k_EServerRequestResultFailed,   // 0 success: not a failure code
		k_EServerRequestResultDenied,   // 1 denied
		k_EServerRequestResultNotLoggedIn,
		k_EServerRequestResultOffline,
		k_EServerRequestResultBusy,
		k_EServerRequestResultFailed,   // 5 in progress
		k_EServerRequestResultTimedOut, // 6
		k_EServerRequestResultFailed,   // 7 failed
		k_EServerRequestResultFailed,   // 8 canceled
	};
	if (nResult < 0 || nResult >= int(sizeof(k_rgMap) / sizeof(k_rgMap[0])))
		return k_EServerRequestResultFailed;
	return k_rgMap[nResult];
}

EServerRequestResult CServerManager::GetStreamingResultCode(int nResult)
{
	// Streaming results 0..15; 1 outside.
	static const EServerRequestResult k_rgMap[] = {
		k_EServerRequestResultFailed,                // 0 success
		k_EServerRequestResultFailed,                // 1 unauthorized
		k_EServerRequestResultScreenLocked,          // 2
		k_EServerRequestResultStreamingFailed,       // 3
		k_EServerRequestResultFailed,                // 4 busy
		k_EServerRequestResultFailed,                // 5 in progress
		k_EServerRequestResultCanceled,              // 6
		k_EServerRequestResultDriversNotInstalled,   // 7
		k_EServerRequestResultDisabled,              // 8
		k_EServerRequestResultBroadcastingActive,    // 9
		k_EServerRequestResultVRActive,              // 10
		k_EServerRequestResultPINRequired,           // 11
		k_EServerRequestResultTransportUnavailable,  // 12
		k_EServerRequestResultFailed,                // 13 invisible
		k_EServerRequestResultGameLaunchFailed,      // 14
		k_EServerRequestResultVRNotInstalled,        // 15
	};
	if (nResult < 0 || nResult >= int(sizeof(k_rgMap) / sizeof(k_rgMap[0])))
		return k_EServerRequestResultFailed;
	return k_rgMap[nResult];
}

// ---- PIN and key pair ----

void CServerManager::SetPairingPIN(uint32 unPIN)
{
	char sz[16];
	snprintf(sz, sizeof(sz), "%4.4u", unPIN);
	WipePairingSecret(&m_strPairingPIN[0], m_strPairingPIN.size());
	m_strPairingPIN = sz;
	WipePairingSecret(sz, sizeof(sz));
	CCrypto::MakeKeyExchangeKeyPair(&m_KeyExchangePublicKey, &m_KeyExchangePrivateKey);
	m_nPINAttempts = 0;
}

void CServerManager::SetRandomPairingPIN()
{
	uint32 unPIN = 0;
	do {
		uint32 unRandom = 0;
		CCrypto::FillRandomBytes(&unRandom, sizeof(unRandom));
		unPIN = unRandom % 10000;
	} while (unPIN == 0);
	SetPairingPIN(unPIN);
}

const std::string &CServerManager::GetPairingPIN() const
{
	AssertMsg(BIsAuthorizing(), "BIsAuthorizing()");
	return m_strPairingPIN;
}

// ---- The request ----

bool CServerManager::BCreateDeviceToken(uint64, std::string *pToken)
{
	pToken->clear();
	if (m_bufSecretKey.size() != k_cubRemoteClientPairingKey || !::BCreateDeviceToken(GetClientID(), m_bufSecretKey.data(), pToken)) {
		LogMessage("Can't create device token, symmetric encryption failed\n");
		return false;
	}
	return true;
}

bool CServerManager::BBuildAuthorizationRequest(int32 nUniverse, CMsgRemoteDeviceAuthorizationRequest *pRequest)
{
	if (m_strDeviceName.size() > size_t(k_cchMaxDeviceName)) {
		LogMessage("Device name too long, limited to %d characters\n", k_cchMaxDeviceName);
		return false;
	}
	if (m_strDeviceModel.size() > size_t(k_cchMaxDeviceModel)) {
		LogMessage("Device model too long, limited to %d characters\n", k_cchMaxDeviceModel);
		return false;
	}
	if (m_strDeviceSerial.size() > size_t(k_cchMaxDeviceSerial)) {
		LogMessage("Device serial too long, limited to %d characters\n", k_cchMaxDeviceSerial);
		return false;
	}

	const int iKey = UniverseKeyIndex(nUniverse);
	if (iKey < 0) {
		LogMessage("Don't know the public key for unknown universe %d\n", nUniverse);
		return false;
	}
	std::string sKeyText;
	{
		std::lock_guard<std::mutex> lock(g_UniverseKeyMutex);
		sKeyText = g_rgsUniverseKeys[iKey];
	}
	CRSAPublicKey rsaKey;
	RemoteClientEscrowTicket_t ticket;
	ticket.m_pszPIN = m_strPairingPIN.c_str();
	ticket.m_ulDeviceID = GetClientID();
	ticket.m_pubPairingKey32 = m_bufSecretKey.size() == k_cubRemoteClientPairingKey ? m_bufSecretKey.data() : nullptr;
	ticket.m_pszDeviceName = m_strDeviceName.c_str();
	ticket.m_pszDeviceModel = m_strDeviceModel.c_str();
	ticket.m_pszDeviceSerial = m_strDeviceSerial.c_str();
	ticket.m_unProvisioningID = m_unDeviceProvisioningID;
	std::string sEncrypted;
	if (!rsaKey.SetFromBase64String(sKeyText.c_str()) || !BBuildKeyEscrowTicket(ticket, rsaKey, &sEncrypted)) {
		LogMessage("Can't authorize, RSA encryption failed\n");
		return false;
	}

	std::string sToken;
	if (!BCreateDeviceToken(m_ulTargetClientID, &sToken))
		return false;
	pRequest->set_device_token(sToken);
	pRequest->set_request_id(m_unStreamingRequestID);
	pRequest->set_device_name(m_strDeviceName);
	pRequest->set_encrypted_request(sEncrypted);

	uint8 rgubPublic[k_cubRemoteClientAuthKey] = {};
	const uint32 cubPublic = m_KeyExchangePublicKey.GetRawData(nullptr);
	AssertMsg(cubPublic == k_cubSHA256Digest, "Key size and digest size don't match");
	if (cubPublic != k_cubRemoteClientAuthKey)
		return false;
	m_KeyExchangePublicKey.GetRawData(rgubPublic);
	uint8 rgubAuthKey[k_cubRemoteClientAuthKey];
	MaskKeyWithPIN(rgubPublic, m_strPairingPIN.c_str(), rgubAuthKey);
	pRequest->set_auth_key(rgubAuthKey, sizeof(rgubAuthKey));
	return true;
}

void CServerManager::SendAuthorizationRequest()
{
	auto it = m_mapServers.find(m_ulTargetClientID);
	if (it == m_mapServers.end()) {
		StopStreaming(k_EServerRequestResultNotConnected);
		return;
	}
	LogMessage("Sending authorization request to %llu\n", (unsigned long long)m_ulTargetClientID);
	m_eState = k_EStateAuthorizing;
	CMsgRemoteDeviceAuthorizationRequest request;
	if (!BBuildAuthorizationRequest(it->second.m_eUniverse, &request)) {
		StopStreaming(k_EServerRequestResultFailed);
		return;
	}
	SendDiscoveryMessage(k_ERemoteDeviceAuthorizationRequest, request, m_ulTargetClientID, CIPAndPort());
	m_tRequestResend = NowSeconds() + 3;
}

void CServerManager::SendAuthorizationConfirmed(const CIPAndPort &adrTo, uint64 ulClientID, ERemoteDeviceAuthorizationResult eResult)
{
	CMsgRemoteDeviceAuthorizationConfirmed msg;
	msg.set_result(eResult);
	SendDiscoveryMessage(k_ERemoteDeviceAuthorizationConfirmed, msg, ulClientID, adrTo);
}

void CServerManager::SendAuthorizationCancel()
{
	if (!m_mapServers.count(m_ulTargetClientID))
		return;
	LogMessage("Canceling authorization request\n");
	CMsgRemoteDeviceAuthorizationCancelRequest msg;
	SendDiscoveryMessage(k_ERemoteDeviceAuthorizationCancelRequest, msg, m_ulTargetClientID, CIPAndPort());
}

// ---- Internet pairing ----

void CServerManager::StartRemotePairing()
{
	m_eState = k_EStateStartingPairing;
	if (BIsRemoteClientServiceConnected())
		m_pRemoteClientSession->StartPairing();
	else
		StopStreaming(k_EServerRequestResultNotConnected);
}

void CServerManager::CancelPairing()
{
	if (!BIsRemoteClientServiceConnected() || (m_eState != k_EStateStartingPairing && m_eState != k_EStatePairingRemote))
		return;
	m_pRemoteClientSession->CancelPairing();
	StopStreaming(k_EServerRequestResultOK);
}

void CServerManager::OnPairingPIN(uint32 unPIN)
{
	if (!BIsRemoteClientServiceConnected())
		return;
	if (m_eState != k_EStateStartingPairing) {
		m_pRemoteClientSession->CancelPairing();
		return;
	}
	SetPairingPIN(unPIN);
	WipePairingSecret(m_bufSecretKey.data(), m_bufSecretKey.size());
	m_bufSecretKey.assign(k_cubPairingKey, 0);
	do
		CCrypto::FillRandomBytes(m_bufSecretKey.data(), m_bufSecretKey.size());
	while (m_bufSecretKey[0] == 0);
	CMsgRemoteDeviceAuthorizationRequest request;
	if (!BBuildAuthorizationRequest(m_pRemoteClientSession->GetUniverse(), &request)) {
		OnPairingFailed();
		return;
	}
	m_eState = k_EStatePairingRemote;
	const std::string sRequest = request.SerializeAsString();
	m_pRemoteClientSession->SetPairingInfo(GetClientID(), sRequest.data(), uint32(sRequest.size()));
	NotifyPairingStarted();
}

void CServerManager::OnPairingFailed()
{
	StopStreaming(k_EServerRequestResultFailed);
}

// ---- The host's answer ----

void CServerManager::HandleAuthorizationResponse(const CIPAndPort &adrFrom, uint64 ulClientID,
                                                 const CMsgRemoteDeviceAuthorizationResponse &msg, bool bFromRemoteService)
{
	const bool bFromTarget = ulClientID != 0 && ulClientID == m_ulTargetClientID;
	// Internet pairing takes the answer of whichever host the user typed the PIN into, but only
	// as the service session relays it: the request went nowhere else, so a datagram from the
	// LAN claiming to answer it is not a host's answer. A LAN request takes only its target's.
	// Both are decided before anything of the answer is used (another sender on the network
	// would otherwise end the pairing, use up the PIN's tries or reorder a host's account ids).
	const bool bRemoteAnswer = m_eState == k_EStatePairingRemote && bFromRemoteService;
	const bool bHandle = bRemoteAnswer || (m_eState == k_EStateAuthorizing && bFromTarget);
	if (bHandle && msg.result() == k_ERemoteDeviceAuthorizationSuccess) {
		const uint64 ulKelvoID = msg.kelvoid();
		if (msg.has_kelvoid()) {
			KnownServer_t *pRecord = GetKnownServer(ulClientID);
			if (pRecord->m_vecKelvoIDs.empty() || pRecord->m_vecKelvoIDs[0] != ulKelvoID) {
				auto &vec = pRecord->m_vecKelvoIDs;
				vec.erase(std::remove(vec.begin(), vec.end(), ulKelvoID), vec.end());
				vec.insert(vec.begin(), ulKelvoID);
				TrimKnownServerKelvoIDs(ulClientID, &vec);
				SaveServerFiles(ulClientID);
			}
		}
		if (msg.has_auth_key()) {
			ERemoteDeviceAuthorizationResult eResult = k_ERemoteDeviceAuthorizationFailed;
			const bool bOK = BHandleKeyExchangeAuthorization(ulClientID, ulKelvoID, msg, &eResult);
			m_bufLastAuthKey.assign(msg.auth_key().begin(), msg.auth_key().end());
			m_eLastAuthResult = eResult;
			SendAuthorizationConfirmed(adrFrom, ulClientID, eResult);
			if (!bOK)
				return;
			if (m_pRemoteClientSession)
				m_pRemoteClientSession->RegisterStatusUpdate(ulKelvoID, GetClientID());
		} else {
			// A host that keeps the escrowed key: the key sent in the ticket is the pairing key.
			if (m_eState == k_EStatePairingRemote)
				SavePairingKey(ulClientID, ulKelvoID, m_bufSecretKey);
			if (m_pRemoteClientSession)
				m_pRemoteClientSession->RegisterStatusUpdate(ulKelvoID, GetClientID());
		}
	}

	if (bRemoteAnswer) {
		LogMessage("Received an authorization response %s\n", AuthorizationResultName(msg.result()));
		if (msg.result() != k_ERemoteDeviceAuthorizationSuccess) {
			StopStreaming(GetAuthorizationResultCode(msg.result()));
		} else {
			NotifyAuthorizationSucceeded(ulClientID);
			StopStreaming(k_EServerRequestResultOK);
		}
		return;
	}
	if (m_eState == k_EStateAuthorizing && bFromTarget) {
		LogMessage("Received an authorization response %s\n", AuthorizationResultName(msg.result()));
		if (msg.result() == k_ERemoteDeviceAuthorizationInProgress)
			return;
		if (msg.result() != k_ERemoteDeviceAuthorizationSuccess) {
			StopStreaming(GetAuthorizationResultCode(msg.result()));
			return;
		}
		m_eState = k_EStateStartingStreaming;
		SendStreamingRequest();
		return;
	}
	LogMessage("Received authorization response %s from unexpected client ID %llu\n", AuthorizationResultName(msg.result()),
	           (unsigned long long)ulClientID);
	if (msg.has_auth_key())
		SendAuthorizationConfirmed(adrFrom, ulClientID, k_ERemoteDeviceAuthorizationCanceled);
}

bool CServerManager::BHandleKeyExchangeAuthorization(uint64 ulClientID, uint64 ulKelvoID,
                                                     const CMsgRemoteDeviceAuthorizationResponse &msg,
                                                     ERemoteDeviceAuthorizationResult *pResult)
{
	const std::string &sAuthKey = msg.auth_key();
	// std::equal: both may be empty, and memcmp may not be handed the null data of an empty key.
	if (std::equal(sAuthKey.begin(), sAuthKey.end(), m_bufLastAuthKey.begin(), m_bufLastAuthKey.end(),
	               [](char c, uint8 ub) { return uint8(c) == ub; })) {
		*pResult = m_eLastAuthResult;
		return false;
	}
	if (++m_nPINAttempts > k_nMaxPINAttempts) {
		LogMessage("BHandleKeyExchangeAuthorization: too many PIN attempts, aborting\n");
		*pResult = k_ERemoteDeviceAuthorizationDenied;
		StopStreaming(k_EServerRequestResultDenied);
		return false;
	}
	*pResult = k_ERemoteDeviceAuthorizationDenied;
	std::vector<uint8> sharedKey(k_cubRemoteClientPairingKey);
	ERemoteClientKeyExchangeFailure eFailure = k_ERemoteClientKeyExchangeOK;
	if (!BDeriveAuthorizationKey(m_KeyExchangePrivateKey, sAuthKey, m_strPairingPIN.c_str(), msg.device_token(), GetClientID(),
	                             sharedKey.data(), &eFailure)) {
		// A token that does not check is a wrong PIN typed on the host: no message.
		if (eFailure == k_ERemoteClientKeyExchangeAuthKeySize)
			LogMessage("BHandleKeyExchangeAuthorization: invalid auth key size\n");
		else if (eFailure == k_ERemoteClientKeyExchangeHostKeyUnusable)
			LogMessage("BHandleKeyExchangeAuthorization: couldn't use client public key\n");
		else if (eFailure == k_ERemoteClientKeyExchangeDeriveFailed)
			LogMessage("BHandleKeyExchangeAuthorization: key exchange failed\n");
		return false;
	}
	*pResult = k_ERemoteDeviceAuthorizationSuccess;
	WipePairingSecret(m_bufSecretKey.data(), m_bufSecretKey.size());
	m_bufSecretKey = std::move(sharedKey);
	SavePairingKey(ulClientID, ulKelvoID, m_bufSecretKey);
	return true;
}
