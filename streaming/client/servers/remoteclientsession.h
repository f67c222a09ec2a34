// CRemoteClientSession: one websocket connection to the remote-client web service, the Internet
// rendezvous through which this device reaches hosts outside its LAN.
//
// It fetches a connection-manager list from the web directory, opens "wss://ENDPOINT/farcast/" on
// one endpoint after another, creates a service session and then carries pairing calls, status
// registrations and discovery-format packets both ways. When nothing works it waits 10-30 s (the
// kbase clock) and starts over. Every service event goes to one IRemoteClientSessionDelegate.
//
// Threads: the websocket's received-data completion runs on the web-request worker thread and only
// appends to the received FIFO under m_mutex; everything else, every delegate call included,
// happens on the thread that calls RunFrame.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "streaming/client/servers/endpointtext.h"
#include "common/web/webrequest.h"
#include "kbase/threadsync.h"
#include "kbase/ktypes.h"
#include "streaming/client/servers/remoteclientsessioninterface.h"
#include "streaming/common/streamtransportclient.h"

class CCMRemoteClient_ClientMessage;
class CMsgRemoteDeviceAuthorizationRequest;

class CRemoteClientSession : public IRemoteClientSession
{
public:
	enum ESessionState
	{
		k_ESessionStateIdle = 0,
		k_ESessionStateFetchingCMList = 1,
		k_ESessionStateConnecting = 2,
		k_ESessionStateCreatingSession = 3,
		k_ESessionStateConnectionFailed = 4,
		k_ESessionStateConnected = 5,
	};

	// Received websocket messages kept at most before the pump handles them; a message that would
	// pass either bound is dropped with a log line (the service's own messages are small).
	// The directory's endpoint list is a few KiB; a longer reply ends the request as failed.
	static constexpr uint32 k_cubMaxCMListBody = 1024 * 1024;
	static constexpr size_t k_cMaxQueuedMessages = 1024;
	static constexpr uint64 k_cubMaxQueuedBytes = 64ull * 1024 * 1024;

	CRemoteClientSession(IRemoteClientSessionDelegate *pDelegate, int nUniverse, int nRealm);
	~CRemoteClientSession() override;
	CRemoteClientSession(const CRemoteClientSession &) = delete;
	CRemoteClientSession &operator=(const CRemoteClientSession &) = delete;

	// Starts fetching the directory's list; asserts outside the idle and connection-failed
	// states and starts anyway. Always true: what fails later is retried 10-30 s on.
	bool BConnect() override;
	// Drops the list request, the endpoints and the websocket with what it received; idle.
	void Disconnect() override;
	// Nothing when called from inside itself (a delegate's call). Handles the received messages
	// queued when it began; later ones wait for the next call.
	void RunFrame() override;

	ESessionState GetSessionState() const { return m_eState; }
	// As GetSessionState; the two state numberings agree.
	int GetState() const override { return (int)m_eState; }
	uint64 GetSessionID() const override { return m_ulSessionID; }
	int GetUniverse() const override { return m_eUniverse; }

	// The calls to the service are dropped without a word while not connected (state 5), and a
	// status registration also for an account of another universe. A refusal by the service
	// comes back as OnPairingFailed (pairing calls) or a log line (relayed packets).
	void StartPairing() override;
	void SetPairingInfo(uint64 ulDeviceID, const CMsgRemoteDeviceAuthorizationRequest &request);
	// The same with the authorization request already serialised.
	void SetPairingInfo(uint64 ulDeviceID, const void *pRequest, uint32 cubRequest) override;
	void CancelPairing() override;
	void RegisterStatusUpdate(uint64 ulKelvoID, uint64 ulDeviceID) override;
	void UnregisterStatusUpdate(uint64 ulKelvoID);
	void SendRemotePacket(uint64 ulKelvoID, const void *pData, uint32 cubData) override;

	// Where web requests come from (CreateWebRequest unless a test gives its own).
	void SetWebRequestFactoryForTesting(std::function<IWebRequest *()> fnCreate) { m_fnCreateWebRequest = std::move(fnCreate); }
	float GetRetryTimeForTesting() const { return m_flRetryTime; }
	// What waits: endpoints not tried yet, received messages not handled yet (0 when none).
	size_t GetQueuedEndpointCountForTesting();
	size_t GetQueuedMessageCountForTesting();

private:
	void Think();
	void FetchCMList();
	void ParseCMList();
	void StartConnectingWebSocket();
	void RetryLater();
	void CloseWebSocket();
	void SendCreateSessionRequest();
	void ReceiveMessages();
	void HandleMessage(const std::string &strMessage);
	void SendMessage(const CCMRemoteClient_ClientMessage &msg);
	void OnWebSocketData(IWebRequest *pRequest);
	// Null when the factory makes none; the step that asked then fails over to the next
	// endpoint or the retry.
	IWebRequest *NewWebRequest();

	IRemoteClientSessionDelegate *m_pDelegate;
	uint64 m_ulSessionID = 0;
	int32 m_eUniverse;
	int32 m_eRealm;
	ESessionState m_eState = k_ESessionStateIdle;
	float m_flRetryTime = 0.0f;
	bool m_bInRunFrame = false;
	IWebRequest *m_pCMListRequest = nullptr;
	std::deque<std::string> m_queueEndpoints;
	IWebRequest *m_pWebSocket = nullptr;
	CThreadMutex m_mutex;
	std::deque<std::string> m_queueReceived;
	uint64 m_cubQueuedReceived = 0;
	std::function<IWebRequest *()> m_fnCreateWebRequest;
};

// Endpoints of a connection-manager list body in text order: every "endpoint":" up to the next
// double quote, verbatim; an entry without its closing quote is skipped. None for a null body or
// one without the key.
std::vector<std::string> ParseRemoteClientCMListBody(const char *pszBody);

// The factory the server manager is given (SetRemoteClientSessionFactory); never null.
IRemoteClientSession *CreateRemoteClientSession(IRemoteClientSessionDelegate *pDelegate, int nUniverse, int nRealm);

// The stream client's transport signalling runs over its own session of the service.
typedef CStreamTransportClientT<CRemoteClientSession, IRemoteClientSessionDelegate> CStreamTransportClient;
