// CServerManager: the streaming request. One request is outstanding at a time, named by a random
// request id and repeated once a second until the host answers; the grant carries the host's
// session key encrypted under the pairing key. A host that does not know this device answers
// Unauthorized, which starts pairing by PIN; a paired host's grant ends in state 6, where the
// accessors below hold what the stream client needs.
#include <cstring>

#include "common/crypto/crypto.h"
#include "common/proto/remoteclientfields.h"
#include "kbase/dbg.h"
#include "streaming/client/servers/pairingkeystore.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
constexpr uint32 k_unMaxRequestID = 0x7FFFFFF;
// The longest session-key ciphertext handled (a 32-byte key is 64 bytes of ciphertext).
constexpr uint32 k_cubMaxEncryptedSessionKey = 1024;
constexpr uint32 k_cubMaxStreamingPIN = 256;

const char *StreamingResultName(int n)
{
	return ERemoteDeviceStreamingResult_IsValid(n) ? ERemoteDeviceStreamingResult_Name(ERemoteDeviceStreamingResult(n)).c_str()
	                                               : "unknown";
}
} // namespace

EStreamTransport CServerManager::GetStreamTransport() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_eStreamTransport;
}

uint64 CServerManager::GetStreamingKelvoID() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_ulStreamingKelvoID;
}

const CIPAndPort &CServerManager::GetStreamingServerAddress() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_StreamingServerAddress;
}

const std::string &CServerManager::GetStreamingRelayServer() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_strRelayServer;
}

const std::string &CServerManager::GetStreamingCert() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_strCert;
}

const std::vector<uint8> &CServerManager::GetSessionKey() const
{
	AssertMsg(BIsStreaming(), "BIsStreaming()");
	return m_bufSessionKey;
}

void CServerManager::StartStreaming(uint64 ulClientID, const char *pszPIN)
{
	if (m_eState == k_EStateStartingStreaming && ulClientID == m_ulTargetClientID)
		return;
	auto it = m_mapServers.find(ulClientID);
	if (it == m_mapServers.end()) {
		NotifyRequestFailed(k_EServerRequestResultNotConnected);
		return;
	}
	LogMessage("Starting Streaming\n");
	m_eState = k_EStateStartingStreaming;
	m_unStreamingRequestID = 1 + uint32(CCrypto::GenerateRandomNumber(k_unMaxRequestID - 1));
	m_ulTargetClientID = ulClientID;
	m_ulTargetKelvoID = it->second.m_ulKelvoID;
	m_bSecretUpdated = false;
	LoadPairingKey(ulClientID, m_ulTargetKelvoID, m_bufSecretKey);
	if (!BCreateStreamingPIN(pszPIN)) {
		StopStreaming(k_EServerRequestResultFailed);
		return;
	}
	SetRandomPairingPIN();
	SendStreamingRequest();
}

bool CServerManager::BCreateStreamingPIN(const char *pszPIN)
{
	WipePairingSecret(m_bufStreamingPIN.data(), m_bufStreamingPIN.size());
	m_bufStreamingPIN.clear();
	if (!pszPIN || !*pszPIN)
		return true;
	const size_t cchPIN = strnlen(pszPIN, k_cubMaxStreamingPIN + 1);
	std::string sPIN;
	if (cchPIN > k_cubMaxStreamingPIN || m_bufSecretKey.size() != k_cubRemoteClientPairingKey ||
	    !::BCreateStreamingPIN(pszPIN, m_bufSecretKey.data(), &sPIN)) {
		LogMessage("Can't create streaming PIN, symmetric encryption failed\n");
		return false;
	}
	m_bufStreamingPIN.assign(sPIN.begin(), sPIN.end());
	WipePairingSecret(&sPIN[0], sPIN.size());
	return true;
}

void CServerManager::SendStreamingRequest()
{
	if (!m_mapServers.count(m_ulTargetClientID)) {
		StopStreaming(k_EServerRequestResultNotConnected);
		return;
	}
	std::string sToken;
	if (!BCreateDeviceToken(m_ulTargetClientID, &sToken)) {
		StopStreaming(k_EServerRequestResultFailed);
		return;
	}
	CMsgRemoteDeviceStreamingRequest request;
	request.set_request_id(m_unStreamingRequestID);
	request.set_maximum_resolution_x(m_nMaxResolutionX);
	request.set_maximum_resolution_y(m_nMaxResolutionY);
	request.set_audio_channel_count(m_nAudioChannels);
	request.set_device_version(m_strDeviceVersion);
	request.set_device_token(sToken);
	request.set_pin(std::string(m_bufStreamingPIN.begin(), m_bufStreamingPIN.end()));
	request.set_enable_video_streaming(m_bEnableVideo);
	request.set_enable_audio_streaming(m_bEnableAudio);
	request.set_enable_input_streaming(m_bEnableInput);
	request.set_network_test(m_bNetworkTest);
	request.set_client_id(m_ulTargetClientID);
	request.add_supported_transport(k_EStreamTransportUDP);
	request.add_supported_transport(k_EStreamTransportQRN);
	request.set_restricted(m_bRestricted);
	request.set_form_factor(m_eFormFactor);
	request.set_gamepad_count(m_nGamepadCount);
	for (int32 i = 0; i < m_nGamepadCount && i < 64; ++i) {
		CMsgRemoteDeviceStreamingRequest_ReservedGamepad *pGamepad = request.add_gamepads();
		pGamepad->set_controller_type(2);
		pGamepad->set_controller_subtype(1);
	}
	request.set_gameid(m_ulGameID);
	request.set_stream_interface(m_eStreamInterface);
	request.set_maximum_framerate_numerator(m_nFramerateNumerator);
	request.set_maximum_framerate_denominator(m_nFramerateDenominator);
	request.set_display_hdr(m_bDisplayHDR);
	SendDiscoveryMessage(k_ERemoteDeviceStreamingRequest, request, m_ulTargetClientID, CIPAndPort());
	m_tRequestResend = NowSeconds() + 1;
}

void CServerManager::SendStreamingCancel()
{
	if (!m_mapServers.count(m_ulTargetClientID))
		return;
	CMsgRemoteDeviceStreamingCancelRequest msg;
	msg.set_request_id(m_unStreamingRequestID);
	SendDiscoveryMessage(k_ERemoteDeviceStreamingCancelRequest, msg, m_ulTargetClientID, CIPAndPort());
}

bool CServerManager::BDecryptSessionKey(const uint8 *pData, int cbData)
{
	WipePairingSecret(m_bufSessionKey.data(), m_bufSessionKey.size());
	m_bufSessionKey.clear();
	if (!pData || cbData <= 0 || uint32(cbData) > k_cubMaxEncryptedSessionKey || m_bufSecretKey.empty()) {
		LogMessage("Session key decryption failed\n");
		return false;
	}
	std::string sSessionKey;
	if (m_bufSecretKey.size() != k_cubRemoteClientPairingKey ||
	    !::BDecryptSessionKey(std::string(reinterpret_cast<const char *>(pData), size_t(cbData)), m_bufSecretKey.data(), &sSessionKey)) {
		LogMessage("Session key decryption failed\n");
		return false;
	}
	m_bufSessionKey.assign(sSessionKey.begin(), sSessionKey.end());
	WipePairingSecret(&sSessionKey[0], sSessionKey.size());
	return true;
}

void CServerManager::HandleStreamingResponse(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceStreamingResponse &msg)
{
	if (msg.request_id() == 0 || msg.request_id() != m_unStreamingRequestID) {
		LogMessage("Received stale response %s with request ID %u (expected %u)\n", StreamingResultName(msg.result()),
		           msg.request_id(), m_unStreamingRequestID);
		if (msg.result() == k_ERemoteDeviceStreamingInProgress) {
			CMsgRemoteDeviceStreamingCancelRequest cancel;
			cancel.set_request_id(msg.request_id());
			SendDiscoveryMessage(k_ERemoteDeviceStreamingCancelRequest, cancel, ulClientID, adrFrom);
		}
		return;
	}
	// The request id travels in clear, so anyone on the network may know it: only the host the
	// request went to may end it or say where to stream from.
	if (ulClientID == 0 || ulClientID != m_ulTargetClientID) {
		LogMessage("Received start streaming response %s from unexpected client ID %llu\n", StreamingResultName(msg.result()),
		           (unsigned long long)ulClientID);
		return;
	}
	LogMessage("Received start streaming response %s\n", StreamingResultName(msg.result()));
	switch (msg.result()) {
	case k_ERemoteDeviceStreamingSuccess: {
		m_eStreamTransport = msg.has_transport() ? msg.transport() : k_EStreamTransportUDP;
		m_strRelayServer = msg.relay_server();
		m_strCert = msg.cert();
		const KnownServer_t *pRecord = FindKnownServer(ulClientID);
		m_ulStreamingKelvoID = pRecord && !pRecord->m_vecKelvoIDs.empty() ? pRecord->m_vecKelvoIDs[0] : 0;
		m_StreamingServerAddress = adrFrom;
		if (adrFrom.BIsValid() && adrFrom.GetPort() != 0) {
			// A LAN grant: the stream goes to the sender's address at the port it names.
			if (msg.port() == 0 || msg.port() > 65535) {
				LogMessage("Received a grant with invalid port %u\n", msg.port());
				StopStreaming(k_EServerRequestResultFailed);
				return;
			}
			m_StreamingServerAddress = CIPAndPort(adrFrom.GetAddress(), uint16(msg.port()));
		}
		const std::string &sKey = msg.encrypted_session_key();
		if (!BDecryptSessionKey(reinterpret_cast<const uint8 *>(sKey.data()), int(sKey.size()))) {
			StopStreaming(k_EServerRequestResultFailed);
			return;
		}
		if (m_bufSessionKey.size() != k_nSymmetricKeyLen128 && m_bufSessionKey.size() != k_nSymmetricKeyLen256) {
			LogMessage("Received a session key of %u bytes\n", uint32(m_bufSessionKey.size()));
			WipePairingSecret(m_bufSessionKey.data(), m_bufSessionKey.size());
			m_bufSessionKey.clear();
			StopStreaming(k_EServerRequestResultFailed);
			return;
		}
		m_eState = k_EStateStreaming;
		return;
	}
	case k_ERemoteDeviceStreamingUnauthorized:
		SendAuthorizationRequest();
		return;
	case k_ERemoteDeviceStreamingBusy:
	case k_ERemoteDeviceStreamingInProgress:
		return;
	default:
		StopStreaming(GetStreamingResultCode(msg.result()));
		return;
	}
}

void CServerManager::RunRequestFrame()
{
	const int64 tNow = NowSeconds();
	if (tNow < m_tRequestResend)
		return;
	if (m_eState == k_EStateAuthorizing)
		SendAuthorizationRequest();
	else if (m_eState == k_EStateStartingStreaming)
		SendStreamingRequest();
}

void CServerManager::StopStreaming(EServerRequestResult eResult)
{
	if (m_eState == k_EStateIdle)
		return;
	LogMessage("Stopping Streaming, eResult = %d\n", int(eResult));
	if (eResult != k_EServerRequestResultOK)
		NotifyRequestFailed(eResult);
	if (m_eState != k_EStateOffline) {
		if (m_mapServers.count(m_ulTargetClientID)) {
			if (m_eState == k_EStateAuthorizing)
				SendAuthorizationCancel();
			else
				SendStreamingCancel();
		}
		m_eState = k_EStateIdle;
	}
	m_unStreamingRequestID = 0;
	m_ulTargetClientID = 0;
	m_ulTargetKelvoID = 0;
}
