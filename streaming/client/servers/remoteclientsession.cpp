// The remote-client websocket session: directory list, endpoint attempts, service session,
// pairing calls, status registrations and relayed packets.
#include "streaming/client/servers/remoteclientsession.h"

#include <arpa/inet.h>
#include <cstring>

#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/randomstream.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvomessages_remoteclient_service_messages.pb.h"
#include "kutil/utlbuffer.h"

namespace {

const char k_szEndpointKey[] = "\"endpoint\":\"";
const int k_nResultOK = 1;
// An endpoint is a host name or address with a port: nothing longer is real.
const size_t k_cchMaxEndpoint = 300;

float NowSeconds() { return (float)GetTimeSeconds(); }

bool BIsNameChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

bool BIsValidRemoteClientEndpoint(const char *pszEndpoint)
{
	if (!pszEndpoint)
		return false;
	std::string s(pszEndpoint);
	if (s.empty() || s.size() > k_cchMaxEndpoint)
		return false;
	std::string strHost;
	std::string strPort;
	bool bHavePort = false;
	if (s[0] == '[') {
		size_t nClose = s.find(']');
		if (nClose == std::string::npos)
			return false;
		strHost = s.substr(1, nClose - 1);
		in6_addr addr;
		if (strHost.empty() || strHost.size() >= INET6_ADDRSTRLEN || inet_pton(AF_INET6, strHost.c_str(), &addr) != 1)
			return false;
		std::string strRest = s.substr(nClose + 1);
		if (!strRest.empty()) {
			if (strRest[0] != ':')
				return false;
			bHavePort = true;
			strPort = strRest.substr(1);
		}
	} else {
		size_t nColon = s.find(':');
		strHost = s.substr(0, nColon);
		if (nColon != std::string::npos) {
			bHavePort = true;
			strPort = s.substr(nColon + 1);
		}
		if (strHost.empty())
			return false;
		for (char c : strHost)
			if (!BIsNameChar(c))
				return false;
	}
	if (bHavePort) {
		if (strPort.empty() || strPort.size() > 5)
			return false;
		uint32 unPort = 0;
		for (char c : strPort) {
			if (c < '0' || c > '9')
				return false;
			unPort = unPort * 10 + uint32(c - '0');
		}
		if (unPort < 1 || unPort > 65535)
			return false;
	}
	return true;
}

std::vector<std::string> ParseRemoteClientCMListBody(const char *pszBody)
{
	std::vector<std::string> vecEndpoints;
	if (!pszBody)
		return vecEndpoints;
	const size_t cchKey = sizeof(k_szEndpointKey) - 1;
	const char *p = pszBody;
	while ((p = strstr(p, k_szEndpointKey)) != nullptr) {
		const char *pszStart = p + cchKey;
		const char *pszEnd = strchr(pszStart, '"');
		if (!pszEnd)
			break; // no closing quote: this entry is skipped, and no other can follow it
		vecEndpoints.emplace_back(pszStart, size_t(pszEnd - pszStart));
		p = pszEnd + 1;
	}
	return vecEndpoints;
}

IRemoteClientSession *CreateRemoteClientSession(IRemoteClientSessionDelegate *pDelegate, int nUniverse, int nRealm)
{
	return new CRemoteClientSession(pDelegate, nUniverse, nRealm);
}

CRemoteClientSession::CRemoteClientSession(IRemoteClientSessionDelegate *pDelegate, int nUniverse, int nRealm)
    : m_pDelegate(pDelegate), m_eUniverse(nUniverse), m_eRealm(nRealm)
{
	CCURLRequestManager::GlobalAddRef();
}

CRemoteClientSession::~CRemoteClientSession()
{
	Disconnect();
	CCURLRequestManager::GlobalRelease();
}

IWebRequest *CRemoteClientSession::NewWebRequest()
{
	return m_fnCreateWebRequest ? m_fnCreateWebRequest() : CreateWebRequest();
}

size_t CRemoteClientSession::GetQueuedEndpointCountForTesting()
{
	return m_queueEndpoints.size();
}

size_t CRemoteClientSession::GetQueuedMessageCountForTesting()
{
	AUTO_LOCK(m_mutex);
	return m_queueReceived.size();
}

bool CRemoteClientSession::BConnect()
{
	AssertMsg(m_eState == k_ESessionStateIdle || m_eState == k_ESessionStateConnectionFailed,
	          "m_eState == k_ESessionStateIdle || m_eState == k_ESessionStateConnectionFailed");
	if (BWebSocketsSupported())
		FetchCMList();
	return true;
}

void CRemoteClientSession::Disconnect()
{
	// The worker calls completions with its own mutex held, so web requests are released
	// outside m_mutex; once Release returns no completion of that request runs any more.
	if (m_pCMListRequest) {
		m_pCMListRequest->Release();
		m_pCMListRequest = nullptr;
	}
	m_queueEndpoints.clear();
	CloseWebSocket();
	m_eState = k_ESessionStateIdle;
}

void CRemoteClientSession::RunFrame()
{
	if (m_bInRunFrame)
		return;
	m_bInRunFrame = true;
	Think();
	m_bInRunFrame = false;
}

void CRemoteClientSession::Think()
{
	switch (m_eState) {
	case k_ESessionStateIdle:
		break;
	case k_ESessionStateFetchingCMList:
		if (m_pCMListRequest && m_pCMListRequest->GetState() == k_EWebRequestRunning)
			break;
		ParseCMList();
		break;
	case k_ESessionStateConnecting: {
		EWebRequestState eWeb = m_pWebSocket ? m_pWebSocket->GetState() : k_EWebRequestFailed;
		if (eWeb == k_EWebRequestWebSocketConnecting || eWeb == k_EWebRequestRunning)
			break;
		if (eWeb == k_EWebRequestWebSocketOpen)
			SendCreateSessionRequest();
		else
			StartConnectingWebSocket();
		break;
	}
	case k_ESessionStateCreatingSession:
		if (m_pWebSocket && m_pWebSocket->GetState() == k_EWebRequestWebSocketOpen)
			ReceiveMessages();
		else
			StartConnectingWebSocket();
		break;
	case k_ESessionStateConnectionFailed:
		if (NowSeconds() >= m_flRetryTime)
			BConnect();
		break;
	case k_ESessionStateConnected:
		if (m_pWebSocket && m_pWebSocket->GetState() == k_EWebRequestWebSocketOpen) {
			ReceiveMessages();
		} else {
			m_pDelegate->OnRemoteClientSessionDisconnected();
			Disconnect();
			BConnect();
		}
		break;
	}
}

void CRemoteClientSession::FetchCMList()
{
	m_eState = k_ESessionStateFetchingCMList;
	if (m_pCMListRequest) {
		m_pCMListRequest->Release();
		m_pCMListRequest = nullptr;
	}
	CUtlString strURL = GetWebAPIBaseURL(m_eUniverse, false, m_eRealm);
	strURL.Append("/IKelvoDirectory/GetCMListForConnect/v1/?cellid=0&cmtype=websockets");
	m_pCMListRequest = NewWebRequest();
	if (m_pCMListRequest) {
		m_pCMListRequest->SetMaxResponseBodySize(k_cubMaxCMListBody);
		m_pCMListRequest->Start(strURL.Get(), nullptr, nullptr);
	}
}

void CRemoteClientSession::ParseCMList()
{
	if (m_pCMListRequest) {
		// Only a whole reply is read: a failed one (an error page, a body over the limit that was
		// cut off) names no endpoints.
		CUtlBuffer &buf = m_pCMListRequest->GetResponseBody();
		const bool bDone = m_pCMListRequest->GetState() == k_EWebRequestDone;
		std::string strBody((const char *)buf.Base(), bDone && buf.Base() ? (size_t)buf.TellMaxPut() : 0);
		for (std::string &strEndpoint : ParseRemoteClientCMListBody(strBody.c_str())) {
			// The endpoint goes into a URL: anything but host[:port] could change its meaning.
			if (!BIsValidRemoteClientEndpoint(strEndpoint.c_str())) {
				LogMessage("Ignoring Remote Client service endpoint that is not host[:port]\n");
				continue;
			}
			m_queueEndpoints.push_back(std::move(strEndpoint));
		}
		m_pCMListRequest->Release();
		m_pCMListRequest = nullptr;
	}
	if (m_queueEndpoints.empty())
		RetryLater();
	else
		StartConnectingWebSocket();
}

void CRemoteClientSession::CloseWebSocket()
{
	if (m_pWebSocket) {
		m_pWebSocket->Release();
		m_pWebSocket = nullptr;
	}
	{
		AUTO_LOCK(m_mutex);
		m_queueReceived.clear();
		m_cubQueuedReceived = 0;
	}
	m_ulSessionID = 0;
}

void CRemoteClientSession::StartConnectingWebSocket()
{
	CloseWebSocket();
	m_eState = k_ESessionStateConnecting;
	if (m_queueEndpoints.empty()) {
		RetryLater();
		return;
	}
	std::string strEndpoint = m_queueEndpoints.front();
	m_queueEndpoints.pop_front();
	std::string strURL = "wss://" + strEndpoint + "/farcast/";
	LogMessage("Connecting to %s\n", strURL.c_str());
	m_pWebSocket = NewWebRequest();
	if (m_pWebSocket)
		m_pWebSocket->Start(strURL.c_str(), nullptr, [this](IWebRequest *pRequest) { OnWebSocketData(pRequest); });
}

void CRemoteClientSession::RetryLater()
{
	CloseWebSocket();
	m_eState = k_ESessionStateConnectionFailed;
	m_flRetryTime = NowSeconds() + 10.0f + RandomFloat(0.0f, 1.0f) * 20.0f;
}

void CRemoteClientSession::SendCreateSessionRequest()
{
	m_eState = k_ESessionStateCreatingSession;
	CCMRemoteClient_ClientMessage msg;
	msg.mutable_create_session_request();
	SendMessage(msg);
}

// Worker thread, with the worker's mutex held.
void CRemoteClientSession::OnWebSocketData(IWebRequest *pRequest)
{
	CUtlBuffer &buf = pRequest->GetResponseBody();
	if (!buf.Base() || buf.TellMaxPut() <= 0)
		return;
	uint64 cubMessage = (uint64)buf.TellMaxPut();
	AUTO_LOCK(m_mutex);
	if (m_queueReceived.size() >= k_cMaxQueuedMessages || m_cubQueuedReceived + cubMessage > k_cubMaxQueuedBytes) {
		LogMessage("Remote Client service message dropped: too many messages waiting\n");
		return;
	}
	m_queueReceived.emplace_back((const char *)buf.Base(), (size_t)cubMessage);
	m_cubQueuedReceived += cubMessage;
}

// Pumping thread. Handles the messages that were queued when the pass began, one at a time;
// what the worker queues meanwhile waits for the next pass. Draining until the FIFO is empty
// never ended while the worker queued as fast as this thread handled (a flooding service), and
// the owner's frame (the GUI thread's) with it.
void CRemoteClientSession::ReceiveMessages()
{
	size_t cToHandle;
	{
		AUTO_LOCK(m_mutex);
		cToHandle = m_queueReceived.size();
	}
	for (; cToHandle > 0; --cToHandle) {
		std::string strMessage;
		{
			AUTO_LOCK(m_mutex);
			if (m_queueReceived.empty())
				return;
			strMessage.swap(m_queueReceived.front());
			m_queueReceived.pop_front();
			m_cubQueuedReceived -= strMessage.size();
		}
		HandleMessage(strMessage);
		// A delegate may have disconnected this session; what is left belonged to that socket.
		if (m_eState != k_ESessionStateCreatingSession && m_eState != k_ESessionStateConnected)
			return;
	}
}

void CRemoteClientSession::HandleMessage(const std::string &strMessage)
{
	CCMRemoteClient_ServerMessage msg;
	if (!msg.ParseFromString(strMessage)) {
		LogMessage("Failed parsing message from CM\n");
		return;
	}
	const bool bOK = msg.result() == k_nResultOK;
	switch (msg.Message_case()) {
	case CCMRemoteClient_ServerMessage::kCreateSessionResponse:
		if (bOK) {
			m_ulSessionID = msg.create_session_response().session_id();
			m_eUniverse = msg.create_session_response().euniverse();
			m_eState = k_ESessionStateConnected;
			m_pDelegate->OnRemoteClientSessionConnected();
		} else {
			LogMessage("Couldn't connect to Remote Client service\n");
			RetryLater();
		}
		break;
	case CCMRemoteClient_ServerMessage::kStartPairingResponse:
		if (bOK) {
			m_pDelegate->OnPairingPIN(msg.start_pairing_response().pin());
		} else {
			LogMessage("StartPairing failed\n");
			m_pDelegate->OnPairingFailed();
		}
		break;
	case CCMRemoteClient_ServerMessage::kSetPairingInfoResponse:
		if (!bOK) {
			LogMessage("SetPairingInfo failed\n");
			m_pDelegate->OnPairingFailed();
		}
		break;
	case CCMRemoteClient_ServerMessage::kCancelPairingResponse:
		if (!bOK) {
			LogMessage("CancelPairing failed\n");
			m_pDelegate->OnPairingFailed();
		}
		break;
	case CCMRemoteClient_ServerMessage::kReplyPacket:
		if (!bOK) {
			LogMessage("GetReplies failed\n");
			break;
		}
		for (const std::string &strPayload : msg.reply_packet().payload())
			m_pDelegate->OnRemotePacket(strPayload.data(), (uint32)strPayload.size());
		break;
	case CCMRemoteClient_ServerMessage::kOffline:
		m_pDelegate->OnRemoteClientOffline(msg.offline().remote_client_id());
		break;
	case CCMRemoteClient_ServerMessage::MESSAGE_NOT_SET:
		break;
	}
}

void CRemoteClientSession::SendMessage(const CCMRemoteClient_ClientMessage &msg)
{
	AssertMsg(m_pWebSocket, "m_pWebSocket");
	if (!m_pWebSocket)
		return;
	std::string strData = msg.SerializeAsString();
	m_pWebSocket->Send(strData.data(), (uint32)strData.size());
}

void CRemoteClientSession::StartPairing()
{
	if (m_eState != k_ESessionStateConnected)
		return;
	CCMRemoteClient_ClientMessage msg;
	msg.mutable_start_pairing_request()->set_session_id(m_ulSessionID);
	SendMessage(msg);
}

void CRemoteClientSession::SetPairingInfo(uint64 ulDeviceID, const CMsgRemoteDeviceAuthorizationRequest &request)
{
	std::string strRequest = request.SerializePartialAsString();
	SetPairingInfo(ulDeviceID, strRequest.data(), (uint32)strRequest.size());
}

void CRemoteClientSession::SetPairingInfo(uint64 ulDeviceID, const void *pRequest, uint32 cubRequest)
{
	if (m_eState != k_ESessionStateConnected)
		return;
	CCMRemoteClient_ClientMessage msg;
	CRemoteClient_SetPairingInfo_Request *pInfo = msg.mutable_set_pairing_info_request();
	pInfo->set_session_id(m_ulSessionID);
	pInfo->set_device_id(ulDeviceID);
	if (pRequest && cubRequest)
		pInfo->set_request(pRequest, cubRequest);
	SendMessage(msg);
}

void CRemoteClientSession::CancelPairing()
{
	if (m_eState != k_ESessionStateConnected)
		return;
	CCMRemoteClient_ClientMessage msg;
	msg.mutable_cancel_pairing_request()->set_session_id(m_ulSessionID);
	SendMessage(msg);
}

void CRemoteClientSession::RegisterStatusUpdate(uint64 ulKelvoID, uint64 ulDeviceID)
{
	if (m_eState != k_ESessionStateConnected || (int32)(ulKelvoID >> 56) != m_eUniverse)
		return;
	CCMRemoteClient_ClientMessage msg;
	CRemoteClient_RegisterStatusUpdate_Notification *pNote = msg.mutable_register_status_update();
	pNote->set_session_id(m_ulSessionID);
	pNote->set_kelvoid(ulKelvoID);
	pNote->set_device_id(ulDeviceID);
	pNote->set_disable_polling(true);
	SendMessage(msg);
}

void CRemoteClientSession::UnregisterStatusUpdate(uint64 ulKelvoID)
{
	if (m_eState != k_ESessionStateConnected)
		return;
	CCMRemoteClient_ClientMessage msg;
	CRemoteClient_UnregisterStatusUpdate_Notification *pNote = msg.mutable_unregister_status_update();
	pNote->set_session_id(m_ulSessionID);
	pNote->set_kelvoid(ulKelvoID);
	SendMessage(msg);
}

void CRemoteClientSession::SendRemotePacket(uint64 ulKelvoID, const void *pData, uint32 cubData)
{
	if (m_eState != k_ESessionStateConnected)
		return;
	CCMRemoteClient_ClientMessage msg;
	CRemoteClient_RemotePacket_Notification *pNote = msg.mutable_remote_packet();
	pNote->set_session_id(m_ulSessionID);
	pNote->set_kelvoid(ulKelvoID);
	if (pData && cubData)
		pNote->set_payload(pData, cubData);
	SendMessage(msg);
}
