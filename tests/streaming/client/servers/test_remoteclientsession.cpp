// The remote-client session on the test clock, with web requests that the test drives: the
// directory list and the endpoint attempts, the retry wait, what may be sent in which state, the
// handling of every server message, the received-message bound, and the endpoint check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/web/webrequestmanager.h"
#include "kbase/testclock.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvomessages_remoteclient_service_messages.pb.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "tests/streaming/client/servers/remoteclientsessiontestutil.h"

namespace {

const uint64 k_nSecond = 1000000000ull;
const uint64 k_ulUniverse1Account = (1ull << 56) | 0x10000001ull;
const uint64 k_ulUniverse2Account = (2ull << 56) | 0x10000001ull;

// A web request whose state, body and deliveries the test sets. The worker mutex stands for the
// web layer's own: completions run under it and Release takes it, so no completion runs after
// Release returns.
class CFakeWebRequest : public IWebRequest
{
public:
	explicit CFakeWebRequest(std::mutex *pWorkerMutex) : m_pWorkerMutex(pWorkerMutex) {}
	~CFakeWebRequest() override {}

	void Release() override
	{
		std::lock_guard<std::mutex> lock(*m_pWorkerMutex);
		m_bReleased = true;
	}
	bool Start(const char *pszURL, const char *, WebRequestCompletion_t fnCompletion) override
	{
		m_strURL = pszURL ? pszURL : "";
		m_fnCompletion = std::move(fnCompletion);
		if (m_bRefuseStart)
			return false;
		m_eState = m_strURL.rfind("wss://", 0) == 0 ? k_EWebRequestWebSocketConnecting : k_EWebRequestRunning;
		return true;
	}
	EWebRequestState GetState() override { return m_eState; }
	const CUtlVector<char *> &GetResponseHeaders() override { return m_vecHeaders; }
	CUtlBuffer &GetResponseBody() override { return m_bufBody; }
	uint32 Send(const void *pData, uint32 cubData) override
	{
		m_vecSent.emplace_back((const char *)pData, cubData);
		return cubData;
	}

	void SetMaxResponseBodySize(uint32 cubMax) override { m_cubMaxBody = cubMax; }
	// As the web layer ends a transfer: a body over the limit set stops where the limit is and
	// the request fails.
	void Finish(EWebRequestState eState, const std::string &strBody)
	{
		m_bufBody.Clear();
		const bool bTooLong = strBody.size() > m_cubMaxBody;
		m_bufBody.Put(strBody.data(), (int)(bTooLong ? m_cubMaxBody : strBody.size()));
		m_eState = bTooLong ? k_EWebRequestFailed : eState;
	}
	// One whole websocket message, as the worker delivers it.
	bool Deliver(const std::string &strMessage)
	{
		std::lock_guard<std::mutex> lock(*m_pWorkerMutex);
		if (m_bReleased || !m_fnCompletion)
			return false;
		m_bufBody.Clear();
		m_bufBody.Put(strMessage.data(), (int)strMessage.size());
		m_fnCompletion(this);
		m_bufBody.Clear();
		return true;
	}
	std::vector<CCMRemoteClient_ClientMessage> SentMessages() const
	{
		std::vector<CCMRemoteClient_ClientMessage> vec;
		for (const std::string &s : m_vecSent) {
			vec.emplace_back();
			EXPECT_TRUE(vec.back().ParseFromString(s));
		}
		return vec;
	}

	std::string m_strURL;
	EWebRequestState m_eState = k_EWebRequestIdle;
	bool m_bReleased = false;
	bool m_bRefuseStart = false;
	uint32 m_cubMaxBody = 0x7FFFFFFF;
	std::vector<std::string> m_vecSent;

private:
	std::mutex *m_pWorkerMutex;
	WebRequestCompletion_t m_fnCompletion;
	CUtlVector<char *> m_vecHeaders;
	CUtlBuffer m_bufBody;
};

std::string ServerMessage(int nResult, const std::function<void(CCMRemoteClient_ServerMessage *)> &fnFill)
{
	CCMRemoteClient_ServerMessage msg;
	if (nResult >= 0)
		msg.set_result(nResult);
	if (fnFill)
		fnFill(&msg);
	return msg.SerializeAsString();
}

std::string CreateSessionAnswer(int nResult, uint64 ulSessionID = 77, int nUniverse = 1)
{
	return ServerMessage(nResult, [&](CCMRemoteClient_ServerMessage *p) {
		p->mutable_create_session_response()->set_session_id(ulSessionID);
		p->mutable_create_session_response()->set_euniverse(nUniverse);
	});
}

std::string ListBody(const std::vector<std::string> &vecEndpoints)
{
	std::string s = "{\"response\":{\"serverlist\":[";
	for (size_t i = 0; i < vecEndpoints.size(); ++i)
		s += std::string(i ? "," : "") + "{\"endpoint\":\"" + vecEndpoints[i] + "\",\"legacy_endpoint\":\"x\"}";
	return s + "],\"success\":true}}";
}

// The fixture's delegate; a test may act from inside the packet callback, on the pump's thread.
struct CHookedSessionDelegate : CRecordingSessionDelegate
{
	void OnRemotePacket(const void *pData, uint32 cubData) override
	{
		CRecordingSessionDelegate::OnRemotePacket(pData, cubData);
		if (m_fnOnPacket)
			m_fnOnPacket();
	}
	std::function<void()> m_fnOnPacket;
};

class RemoteClientSessionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		KbaseSetTestClockNanoseconds(1000 * k_nSecond);
		SetWebAPIHost(k_EWebAPIHostPublic, "directory.test");
		m_pSession = std::make_unique<CRemoteClientSession>(&m_delegate, 1, 0);
		m_pSession->SetWebRequestFactoryForTesting([this]() -> IWebRequest * {
			m_vecRequests.push_back(std::make_unique<CFakeWebRequest>(&m_workerMutex));
			if (m_bRefuseNextStart) {
				m_vecRequests.back()->m_bRefuseStart = true;
				m_bRefuseNextStart = false;
			}
			return m_vecRequests.back().get();
		});
	}
	void TearDown() override
	{
		m_pSession.reset();
		for (auto &p : m_vecRequests)
			EXPECT_TRUE(p->m_bReleased) << p->m_strURL;
		KbaseClearTestClock();
	}

	CFakeWebRequest *Last() { return m_vecRequests.empty() ? nullptr : m_vecRequests.back().get(); }
	int CountListRequests() const
	{
		int n = 0;
		for (auto &p : m_vecRequests)
			n += p->m_strURL.find("/IKelvoDirectory/GetCMListForConnect/v1/") != std::string::npos;
		return n;
	}
	int State() const { return m_pSession->GetState(); }

	// Connect, answer the list with these endpoints, run one frame.
	void ConnectWithList(const std::vector<std::string> &vecEndpoints)
	{
		ASSERT_TRUE(m_pSession->BConnect());
		ASSERT_EQ(State(), 1);
		Last()->Finish(k_EWebRequestDone, ListBody(vecEndpoints));
		m_pSession->RunFrame();
	}
	// From idle to a created session on one endpoint; returns its websocket.
	CFakeWebRequest *Establish()
	{
		ConnectWithList({"cm1.test:443"});
		CFakeWebRequest *pSocket = Last();
		EXPECT_EQ(State(), 2);
		pSocket->m_eState = k_EWebRequestWebSocketOpen;
		m_pSession->RunFrame();
		EXPECT_EQ(State(), 3);
		EXPECT_TRUE(pSocket->Deliver(CreateSessionAnswer(1, 77, 1)));
		m_pSession->RunFrame();
		EXPECT_EQ(State(), 5);
		EXPECT_EQ(m_pSession->GetSessionID(), 77u);
		m_delegate.m_vecEvents.clear();
		pSocket->m_vecSent.clear();
		return pSocket;
	}

	CSessionLogCapture m_log;
	CHookedSessionDelegate m_delegate;
	std::mutex m_workerMutex;
	std::vector<std::unique_ptr<CFakeWebRequest>> m_vecRequests;
	bool m_bRefuseNextStart = false;
	std::unique_ptr<CRemoteClientSession> m_pSession;
};

TEST_F(RemoteClientSessionTest, ConnectsThroughListAndCreatesSession)
{
	ASSERT_TRUE(m_pSession->BConnect());
	EXPECT_EQ(Last()->m_strURL,
	          "https://directory.test/IKelvoDirectory/GetCMListForConnect/v1/?cellid=0&cmtype=websockets");
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 1) << "still running";
	Last()->Finish(k_EWebRequestDone, ListBody({"cm1.test:443"}));
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 2);
	CFakeWebRequest *pSocket = Last();
	EXPECT_EQ(pSocket->m_strURL, "wss://cm1.test:443/farcast/");
	m_pSession->RunFrame();
	EXPECT_TRUE(pSocket->m_vecSent.empty()) << "nothing is sent before the socket is open";
	pSocket->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	ASSERT_EQ(pSocket->SentMessages().size(), 1u);
	EXPECT_TRUE(pSocket->SentMessages()[0].has_create_session_request());
	EXPECT_EQ(State(), 3);
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());
	pSocket->Deliver(CreateSessionAnswer(1, 0x1122334455667788ull, 1));
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 5);
	EXPECT_EQ(m_pSession->GetSessionID(), 0x1122334455667788ull);
	EXPECT_EQ(m_delegate.m_vecEvents, std::vector<std::string>{"connected"});
}

TEST_F(RemoteClientSessionTest, ThreeRefusedEndpointsInTextOrderThenWait)
{
	ConnectWithList({"cm1.test:1", "cm2.test:2", "cm3.test:3"});
	for (int i = 0; i < 3; ++i) {
		ASSERT_EQ(State(), 2);
		Last()->m_eState = k_EWebRequestFailed;
		m_pSession->RunFrame();
	}
	EXPECT_EQ(m_log.Matching("Connecting to"),
	          (std::vector<std::string>{"Connecting to wss://cm1.test:1/farcast/", "Connecting to wss://cm2.test:2/farcast/",
	                                    "Connecting to wss://cm3.test:3/farcast/"}));
	ASSERT_EQ(State(), 4);
	float flWait = m_pSession->GetRetryTimeForTesting() - 1000.0f;
	EXPECT_GE(flWait, 10.0f);
	EXPECT_LT(flWait, 30.0f);
	EXPECT_TRUE(m_delegate.m_vecEvents.empty()) << "failed attempts are not disconnects";

	// Just before the retry time nothing happens; at it a new list is fetched.
	KbaseAdvanceTestClockNanoseconds(uint64((flWait - 0.5f) * 1e9));
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 4);
	EXPECT_EQ(CountListRequests(), 1);
	KbaseAdvanceTestClockNanoseconds(k_nSecond);
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 1);
	EXPECT_EQ(CountListRequests(), 2);
}

TEST_F(RemoteClientSessionTest, RetryWaitIsSpreadBetweenTenAndThirtySeconds)
{
	float flMin = 100.0f, flMax = 0.0f;
	for (int i = 0; i < 200; ++i) {
		m_pSession->Disconnect();
		ConnectWithList({});
		ASSERT_EQ(State(), 4);
		float flWait = m_pSession->GetRetryTimeForTesting() - 1000.0f;
		flMin = std::min(flMin, flWait);
		flMax = std::max(flMax, flWait);
	}
	EXPECT_GE(flMin, 10.0f);
	EXPECT_LT(flMax, 30.0f);
	EXPECT_LT(flMin, 14.0f);
	EXPECT_GT(flMax, 26.0f);
}

TEST_F(RemoteClientSessionTest, ListWithoutEndpointsGoesStraightToWait)
{
	struct Case_t
	{
		const char *pszName;
		EWebRequestState eState;
		std::string strBody;
		bool bRefuseStart;
	} rgCases[] = {
	    {"empty list", k_EWebRequestDone, ListBody({}), false},
	    {"404", k_EWebRequestFailed, "<html>not here</html>", false},
	    {"no directory", k_EWebRequestFailed, "", false},
	    {"request not started", k_EWebRequestIdle, "", true},
	    {"only refused endpoints", k_EWebRequestDone, ListBody({"a/b", "u@h"}), false},
	};
	for (const Case_t &c : rgCases) {
		SCOPED_TRACE(c.pszName);
		m_pSession->Disconnect();
		m_log.Clear();
		size_t cRequests = m_vecRequests.size();
		m_bRefuseNextStart = c.bRefuseStart;
		ASSERT_TRUE(m_pSession->BConnect());
		Last()->Finish(c.eState, c.strBody);
		m_pSession->RunFrame();
		EXPECT_EQ(State(), 4);
		EXPECT_EQ(m_vecRequests.size(), cRequests + 1) << "no websocket was opened";
		EXPECT_EQ(m_log.Count("Connecting to"), 0);
	}
}

TEST_F(RemoteClientSessionTest, UnclosedEndpointIsSkipped)
{
	ASSERT_TRUE(m_pSession->BConnect());
	Last()->Finish(k_EWebRequestDone, "{\"endpoint\":\"cm1.test:1\"},{\"endpoint\":\"cm2.test:2");
	m_pSession->RunFrame();
	EXPECT_EQ(m_log.Matching("Connecting to"), std::vector<std::string>{"Connecting to wss://cm1.test:1/farcast/"});
	EXPECT_EQ(m_pSession->GetQueuedEndpointCountForTesting(), 0u);
}

TEST_F(RemoteClientSessionTest, ListBodyParsing)
{
	struct Case_t
	{
		const char *pszBody;
		std::vector<std::string> vecExpected;
	} rgCases[] = {
	    {"", {}},
	    {"{}", {}},
	    {"\"endpoint\":\"a\"\"endpoint\":\"b\"", {"a", "b"}},
	    {"\"endpoint\":\"a\\u003a1\"", {"a\\u003a1"}},               // taken verbatim, no unescaping
	    {"\"endpoint\": \"spaced\",\"endpoint\":\"x\"", {"x"}},        // only the exact text counts
	    {"\"endpoint\":\"\"", {""}},                                  // empty value, refused later
	    {"\"endpoint\":\"open", {}},                                  // no closing quote
	    {"\"endpoint\":\"a\",\"endpoint\":\"open", {"a"}},
	};
	for (const Case_t &c : rgCases)
		EXPECT_EQ(ParseRemoteClientCMListBody(c.pszBody), c.vecExpected) << c.pszBody;
	EXPECT_TRUE(ParseRemoteClientCMListBody(nullptr).empty());
}

TEST_F(RemoteClientSessionTest, CreateSessionRefusalWaitsThenFetchesKeepingUntriedEndpointsFirst)
{
	ConnectWithList({"cm1.test:1", "cm2.test:2", "cm3.test:3"});
	Last()->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	ASSERT_EQ(State(), 3);
	Last()->Deliver(CreateSessionAnswer(2));
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 4);
	EXPECT_EQ(m_log.Count("Couldn't connect to Remote Client service"), 1);
	EXPECT_EQ(m_pSession->GetQueuedEndpointCountForTesting(), 2u);
	EXPECT_TRUE(m_vecRequests.back()->m_bReleased) << "the refused socket is closed";
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());

	KbaseAdvanceTestClockNanoseconds(30 * k_nSecond);
	m_pSession->RunFrame();
	ASSERT_EQ(State(), 1);
	m_log.Clear();
	Last()->Finish(k_EWebRequestDone, ListBody({"cm4.test:4"}));
	m_pSession->RunFrame();
	for (int i = 0; i < 2; ++i) {
		Last()->m_eState = k_EWebRequestFailed;
		m_pSession->RunFrame();
	}
	EXPECT_EQ(m_log.Matching("Connecting to"),
	          (std::vector<std::string>{"Connecting to wss://cm2.test:2/farcast/", "Connecting to wss://cm3.test:3/farcast/",
	                                    "Connecting to wss://cm4.test:4/farcast/"}));
}

TEST_F(RemoteClientSessionTest, SocketClosedWhileCreatingTriesNextEndpoint)
{
	ConnectWithList({"cm1.test:1", "cm2.test:2"});
	Last()->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	ASSERT_EQ(State(), 3);
	Last()->m_eState = k_EWebRequestDone;
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 2);
	EXPECT_EQ(Last()->m_strURL, "wss://cm2.test:2/farcast/");
}

TEST_F(RemoteClientSessionTest, CallsOutsideTheSessionSendNothing)
{
	CMsgRemoteDeviceAuthorizationRequest request;
	request.set_device_token("token");
	request.set_encrypted_request("x");
	auto callAll = [&]() {
		m_pSession->SendRemotePacket(k_ulUniverse1Account, "abc", 3);
		m_pSession->StartPairing();
		m_pSession->SetPairingInfo(5, request);
		m_pSession->SetPairingInfo(5, "r", 1);
		m_pSession->CancelPairing();
		m_pSession->RegisterStatusUpdate(k_ulUniverse1Account, 5);
		m_pSession->UnregisterStatusUpdate(k_ulUniverse1Account);
	};
	callAll(); // idle: no socket at all
	ConnectWithList({"cm1.test:1"});
	CFakeWebRequest *pSocket = Last();
	callAll(); // connecting
	EXPECT_TRUE(pSocket->m_vecSent.empty());
	pSocket->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	callAll(); // creating the session
	ASSERT_EQ(pSocket->m_vecSent.size(), 1u) << "only the create-session request";
	EXPECT_TRUE(pSocket->SentMessages()[0].has_create_session_request());
}

TEST_F(RemoteClientSessionTest, MessagesSentWhenConnected)
{
	CFakeWebRequest *pSocket = Establish();
	CMsgRemoteDeviceAuthorizationRequest request;
	request.set_device_token("token");
	request.set_encrypted_request("sealed");
	m_pSession->StartPairing();
	m_pSession->SetPairingInfo(0xABCDull, request);
	m_pSession->CancelPairing();
	m_pSession->RegisterStatusUpdate(k_ulUniverse2Account, 5); // another universe: nothing
	m_pSession->RegisterStatusUpdate(k_ulUniverse1Account, 5);
	m_pSession->UnregisterStatusUpdate(k_ulUniverse1Account);
	m_pSession->SendRemotePacket(k_ulUniverse1Account, "\x00\x01\xff", 3);

	std::vector<CCMRemoteClient_ClientMessage> vec = pSocket->SentMessages();
	ASSERT_EQ(vec.size(), 6u);
	EXPECT_EQ(vec[0].start_pairing_request().session_id(), 77u);
	EXPECT_EQ(vec[1].set_pairing_info_request().session_id(), 77u);
	EXPECT_EQ(vec[1].set_pairing_info_request().device_id(), 0xABCDull);
	CMsgRemoteDeviceAuthorizationRequest parsed;
	ASSERT_TRUE(parsed.ParseFromString(vec[1].set_pairing_info_request().request()));
	EXPECT_EQ(parsed.encrypted_request(), "sealed");
	EXPECT_EQ(vec[2].cancel_pairing_request().session_id(), 77u);
	const CRemoteClient_RegisterStatusUpdate_Notification &reg = vec[3].register_status_update();
	EXPECT_EQ(reg.session_id(), 77u);
	EXPECT_EQ(reg.kelvoid(), k_ulUniverse1Account);
	EXPECT_EQ(reg.device_id(), 5u);
	EXPECT_TRUE(reg.has_disable_polling() && reg.disable_polling());
	EXPECT_EQ(vec[4].unregister_status_update().kelvoid(), k_ulUniverse1Account);
	EXPECT_EQ(vec[5].remote_packet().session_id(), 77u);
	EXPECT_EQ(vec[5].remote_packet().kelvoid(), k_ulUniverse1Account);
	EXPECT_EQ(vec[5].remote_packet().payload(), std::string("\x00\x01\xff", 3));
}

TEST_F(RemoteClientSessionTest, UniverseReportedByServiceDecidesRegistrations)
{
	ConnectWithList({"cm1.test:1"});
	CFakeWebRequest *pSocket = Last();
	pSocket->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	pSocket->Deliver(CreateSessionAnswer(1, 9, 2));
	m_pSession->RunFrame();
	ASSERT_EQ(State(), 5);
	EXPECT_EQ(m_pSession->GetUniverse(), 2);
	pSocket->m_vecSent.clear();
	m_pSession->RegisterStatusUpdate(k_ulUniverse1Account, 5);
	EXPECT_TRUE(pSocket->m_vecSent.empty());
	m_pSession->RegisterStatusUpdate(k_ulUniverse2Account, 5);
	EXPECT_EQ(pSocket->m_vecSent.size(), 1u);
}

TEST_F(RemoteClientSessionTest, ServerMessagesTable)
{
	auto pin = [](CCMRemoteClient_ServerMessage *p) { p->mutable_start_pairing_response()->set_pin(4321); };
	auto info = [](CCMRemoteClient_ServerMessage *p) { p->mutable_set_pairing_info_response(); };
	auto cancel = [](CCMRemoteClient_ServerMessage *p) { p->mutable_cancel_pairing_response(); };
	auto replies = [](CCMRemoteClient_ServerMessage *p) {
		p->mutable_reply_packet()->add_payload("one");
		p->mutable_reply_packet()->add_payload("two");
		p->mutable_reply_packet()->add_payload("three");
	};
	auto offline = [](CCMRemoteClient_ServerMessage *p) { p->mutable_offline()->set_remote_client_id(99); };
	struct Case_t
	{
		const char *pszName;
		std::string strMessage;
		std::vector<std::string> vecEvents;
		const char *pszLog;
	} rgCases[] = {
	    {"pin ok", ServerMessage(1, pin), {"pin 4321"}, nullptr},
	    {"pin refused", ServerMessage(2, pin), {"pairing failed"}, "StartPairing failed"},
	    {"pin, no result", ServerMessage(-1, pin), {"pairing failed"}, "StartPairing failed"},
	    {"pairing info ok", ServerMessage(1, info), {}, nullptr},
	    {"pairing info refused", ServerMessage(8, info), {"pairing failed"}, "SetPairingInfo failed"},
	    {"cancel ok", ServerMessage(1, cancel), {}, nullptr},
	    {"cancel refused", ServerMessage(2, cancel), {"pairing failed"}, "CancelPairing failed"},
	    {"replies ok", ServerMessage(1, replies), {"packet one", "packet two", "packet three"}, nullptr},
	    {"replies refused", ServerMessage(2, replies), {}, "GetReplies failed"},
	    {"offline ok", ServerMessage(1, offline), {"offline 99"}, nullptr},
	    {"offline, other result", ServerMessage(5, offline), {"offline 99"}, nullptr},
	    {"empty oneof", ServerMessage(1, nullptr), {}, nullptr},
	    {"junk", std::string("\xff\xff\xff\xff\x0f", 5), {}, "Failed parsing message from CM"},
	};
	CFakeWebRequest *pSocket = Establish();
	for (const Case_t &c : rgCases) {
		SCOPED_TRACE(c.pszName);
		m_log.Clear();
		m_delegate.m_vecEvents.clear();
		ASSERT_TRUE(pSocket->Deliver(c.strMessage));
		m_pSession->RunFrame();
		EXPECT_EQ(m_delegate.m_vecEvents, c.vecEvents);
		for (const char *pszLine : {"StartPairing failed", "SetPairingInfo failed", "CancelPairing failed", "GetReplies failed",
		                            "Failed parsing message from CM"})
			EXPECT_EQ(m_log.Count(pszLine), c.pszLog && std::string(c.pszLog) == pszLine ? 1 : 0) << pszLine;
		EXPECT_EQ(State(), 5);
	}
}

TEST_F(RemoteClientSessionTest, PairingAnswerWhileCreatingSessionIsDispatched)
{
	ConnectWithList({"cm1.test:1"});
	CFakeWebRequest *pSocket = Last();
	pSocket->m_eState = k_EWebRequestWebSocketOpen;
	m_pSession->RunFrame();
	ASSERT_EQ(State(), 3);
	pSocket->Deliver(ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_start_pairing_response()->set_pin(55); }));
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents, std::vector<std::string>{"pin 55"});
	EXPECT_EQ(State(), 3);
}

TEST_F(RemoteClientSessionTest, LostSessionReportsOnceAndFetchesAtOnce)
{
	CFakeWebRequest *pSocket = Establish();
	pSocket->Deliver(ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_offline()->set_remote_client_id(1); }));
	pSocket->m_eState = k_EWebRequestDone;
	int cLists = CountListRequests();
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents, std::vector<std::string>{"disconnected"}) << "queued messages of a lost socket are dropped";
	EXPECT_EQ(State(), 1);
	EXPECT_EQ(CountListRequests(), cLists + 1);
	EXPECT_EQ(m_pSession->GetSessionID(), 0u);
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents.size(), 1u);
}

TEST_F(RemoteClientSessionTest, DisconnectReleasesEverythingWithoutDelegateCall)
{
	CFakeWebRequest *pSocket = Establish();
	m_pSession->Disconnect();
	EXPECT_TRUE(pSocket->m_bReleased);
	EXPECT_EQ(State(), 0);
	EXPECT_EQ(m_pSession->GetSessionID(), 0u);
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());
	EXPECT_FALSE(pSocket->Deliver(ServerMessage(1, nullptr))) << "no completion after release";
	m_pSession->RunFrame();
	EXPECT_EQ(State(), 0);
}

TEST_F(RemoteClientSessionTest, ReceivedMessagesAreBounded)
{
	CFakeWebRequest *pSocket = Establish();
	const std::string strPacket =
	    ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_reply_packet()->add_payload("p"); });
	for (size_t i = 0; i < CRemoteClientSession::k_cMaxQueuedMessages + 10; ++i)
		pSocket->Deliver(strPacket);
	EXPECT_EQ(m_pSession->GetQueuedMessageCountForTesting(), CRemoteClientSession::k_cMaxQueuedMessages);
	EXPECT_EQ(m_log.Count("too many messages waiting"), 10);
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents.size(), CRemoteClientSession::k_cMaxQueuedMessages);
	EXPECT_EQ(m_pSession->GetQueuedMessageCountForTesting(), 0u);
	pSocket->Deliver(strPacket);
	EXPECT_EQ(m_pSession->GetQueuedMessageCountForTesting(), 1u) << "room again once drained";

	// The byte bound: a few large messages fill it before the count does.
	const std::string strLarge(CRemoteClientSession::k_cubMaxQueuedBytes / 4, 'x');
	int cAccepted = 0;
	for (int i = 0; i < 6; ++i)
		if (pSocket->Deliver(strLarge) && m_pSession->GetQueuedMessageCountForTesting() == size_t(cAccepted + 2))
			++cAccepted;
	EXPECT_EQ(cAccepted, 3);
}

// A pass handles the messages queued when it began. What arrives while it handles them (here one
// more for each one handled, as from a service that floods) waits for the next pass, so the
// owner's frame ends.
class RemoteClientSessionPumpRegressions : public RemoteClientSessionTest
{
};

TEST_F(RemoteClientSessionPumpRegressions, PassHandlesWhatWasQueuedWhenItBegan)
{
	CFakeWebRequest *pSocket = Establish();
	const std::string strPacket =
	    ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_reply_packet()->add_payload("p"); });
	int cQueuedFromCallback = 0;
	m_delegate.m_fnOnPacket = [&]() {
		// Bounded, so that a pass that drains until the queue is empty ends too (and fails below).
		if (cQueuedFromCallback < 1000 && pSocket->Deliver(strPacket))
			++cQueuedFromCallback;
	};
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(pSocket->Deliver(strPacket));
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents.size(), 3u);
	EXPECT_EQ(m_pSession->GetQueuedMessageCountForTesting(), 3u);
	m_pSession->RunFrame();
	EXPECT_EQ(m_delegate.m_vecEvents.size(), 6u);
	EXPECT_EQ(m_pSession->GetQueuedMessageCountForTesting(), 3u);
	EXPECT_EQ(cQueuedFromCallback, 6);
	m_delegate.m_fnOnPacket = nullptr;
}

// Messages queued from another thread (as the web worker does) while the pump drains them, then
// the session destroyed while that thread still delivers. While the pump runs, the worker keeps at
// most a few messages ahead of the passes: unpaced it filled the queue faster than a pass handled
// it under ThreadSanitizer, and each of the 2000 passes then handled a full queue (minutes, and
// gigabytes of events and "too many messages" lines). Once the pump stops, it delivers unpaced.
TEST_F(RemoteClientSessionTest, WorkerQueuesWhilePumpDrainsAndSessionGoes)
{
	CFakeWebRequest *pSocket = Establish();
	const std::string strPacket =
	    ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_reply_packet()->add_payload("p"); });
	const int k_cAheadPerPass = 8;
	std::atomic<bool> bStop{false};
	std::atomic<bool> bUnpaced{false};
	std::atomic<int> cPasses{0};
	std::atomic<int> cDelivered{0};
	std::thread worker([&]() {
		while (!bStop.load()) {
			const bool bRoom = bUnpaced.load() || cDelivered.load() < (cPasses.load() + 1) * k_cAheadPerPass;
			if (bRoom && pSocket->Deliver(strPacket))
				cDelivered.fetch_add(1);
			else
				std::this_thread::yield();
		}
	});
	// Pumps until the worker delivered enough and the pump handled some of it: on a busy machine
	// the worker may deliver all of it in one burst after the pump's last pass, so the count of
	// passes alone proves nothing. The real-time bound only keeps a broken run from hanging.
	const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	for (int i = 0; i < 2000 || cDelivered.load() < 200 || m_delegate.m_vecEvents.empty(); ++i) {
		m_pSession->RunFrame();
		cPasses.fetch_add(1);
		if (std::chrono::steady_clock::now() > tEnd)
			break;
	}
	bUnpaced = true;
	m_pSession.reset(); // releases the socket while the worker may be delivering
	EXPECT_TRUE(pSocket->m_bReleased);
	bStop = true;
	worker.join();
	EXPECT_GE(cDelivered.load(), 200);
	EXPECT_LE(m_delegate.m_vecEvents.size(), (size_t)cDelivered.load());
	EXPECT_GT(m_delegate.m_vecEvents.size(), 0u);
}

// A delegate that disconnects the session from inside a callback stops the handling of what the
// old socket left queued.
TEST_F(RemoteClientSessionTest, DelegateMayDisconnectFromCallback)
{
	struct CDisconnecting : CRecordingSessionDelegate
	{
		CRemoteClientSession *m_pSession = nullptr;
		void OnRemoteClientOffline(uint64 ul) override
		{
			CRecordingSessionDelegate::OnRemoteClientOffline(ul);
			m_pSession->Disconnect();
			m_pSession->RunFrame(); // re-entry is refused
		}
	} delegate;
	CRemoteClientSession session(&delegate, 1, 0);
	std::vector<std::unique_ptr<CFakeWebRequest>> vecRequests;
	session.SetWebRequestFactoryForTesting([&]() -> IWebRequest * {
		vecRequests.push_back(std::make_unique<CFakeWebRequest>(&m_workerMutex));
		return vecRequests.back().get();
	});
	delegate.m_pSession = &session;
	session.BConnect();
	vecRequests.back()->Finish(k_EWebRequestDone, ListBody({"cm1.test:1"}));
	session.RunFrame();
	CFakeWebRequest *pSocket = vecRequests.back().get();
	pSocket->m_eState = k_EWebRequestWebSocketOpen;
	session.RunFrame();
	pSocket->Deliver(CreateSessionAnswer(1));
	pSocket->Deliver(ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_offline()->set_remote_client_id(3); }));
	pSocket->Deliver(ServerMessage(1, [](CCMRemoteClient_ServerMessage *p) { p->mutable_offline()->set_remote_client_id(4); }));
	session.RunFrame();
	EXPECT_EQ(delegate.m_vecEvents, (std::vector<std::string>{"connected", "offline 3"}));
	EXPECT_EQ(session.GetState(), 0);
	session.Disconnect();
}

} // namespace

// An endpoint from the directory goes verbatim into the websocket URL, so only host[:port] is
// taken; anything else is skipped with a log line and the next endpoint is tried.
TEST(RemoteClientSessionRegressions, EndpointMustBeHostAndPort)
{
	struct Case_t
	{
		const char *pszEndpoint;
		bool bValid;
	} rgCases[] = {
	    {"127.0.0.1:27017", true},
	    {"cm-01.ext1.example.test:443", true},
	    {"cmhost", true},
	    {"[::1]:8443", true},
	    {"[2001:db8::5]", true},
	    {"h:1", true},
	    {"h:65535", true},
	    {"a/b", false},
	    {"h:99999", false},
	    {"h:65536", false},
	    {"h:0", false},
	    {"h:", false},
	    {"u@h", false},
	    {"h?x", false},
	    {"h#x", false},
	    {" ", false},
	    {"h :1", false},
	    {"", false},
	    {":443", false},
	    {"h:1:2", false},
	    {"h:-1", false},
	    {"h:+1", false},
	    {"[::1", false},
	    {"[::1]x", false},
	    {"[not-an-address]:1", false},
	    {"[]:1", false},
	    {"h\\u002fx", false},
	    {"h%2fx", false},
	};
	for (const Case_t &c : rgCases)
		EXPECT_EQ(BIsValidRemoteClientEndpoint(c.pszEndpoint), c.bValid) << "'" << c.pszEndpoint << "'";
	EXPECT_FALSE(BIsValidRemoteClientEndpoint(nullptr));
	EXPECT_FALSE(BIsValidRemoteClientEndpoint(std::string(400, 'a').c_str()));
}

TEST(RemoteClientSessionRegressions, RefusedEndpointsAreSkippedWithLogLine)
{
	KbaseSetTestClockNanoseconds(1000 * k_nSecond);
	CSessionLogCapture log;
	CRecordingSessionDelegate delegate;
	std::mutex workerMutex;
	std::vector<std::unique_ptr<CFakeWebRequest>> vecRequests;
	{
		CRemoteClientSession session(&delegate, 1, 0);
		session.SetWebRequestFactoryForTesting([&]() -> IWebRequest * {
			vecRequests.push_back(std::make_unique<CFakeWebRequest>(&workerMutex));
			return vecRequests.back().get();
		});
		session.BConnect();
		vecRequests.back()->Finish(k_EWebRequestDone, ListBody({"a/b", "h:99999", "u@h", "h?x", "h#x", " ", "", "cm.test:9"}));
		session.RunFrame();
		EXPECT_EQ(log.Count("Ignoring Remote Client service endpoint"), 7);
		EXPECT_EQ(log.Matching("Connecting to"), std::vector<std::string>{"Connecting to wss://cm.test:9/farcast/"});
		EXPECT_EQ(session.GetQueuedEndpointCountForTesting(), 0u);
	}
	KbaseClearTestClock();
}

TEST(RemoteClientSessionRegressions, TheDirectoryReplyIsReadWithALimitAndOnlyWhenWhole)
{
	KbaseSetTestClockNanoseconds(1000 * k_nSecond);
	SetWebAPIHost(k_EWebAPIHostPublic, "directory.test");
	const std::string sList = ListBody({"cm.test:9"});
	struct Case_t
	{
		const char *pszName;
		EWebRequestState eState;
		std::string sBody;
		bool bConnects;
	} rgCases[] = {
	    {"just under the limit", k_EWebRequestDone, sList + std::string(CRemoteClientSession::k_cubMaxCMListBody - sList.size(), ' '), true},
	    {"one byte over", k_EWebRequestDone, sList + std::string(CRemoteClientSession::k_cubMaxCMListBody - sList.size() + 1, ' '), false},
	    {"many MiB", k_EWebRequestDone, sList + std::string(8u << 20, ' '), false},
	    {"a list in a failed reply", k_EWebRequestFailed, sList, false},
	};
	for (const Case_t &c : rgCases) {
		SCOPED_TRACE(c.pszName);
		CSessionLogCapture log;
		CRecordingSessionDelegate delegate;
		std::mutex workerMutex;
		std::vector<std::unique_ptr<CFakeWebRequest>> vecRequests;
		CRemoteClientSession session(&delegate, 1, 0);
		session.SetWebRequestFactoryForTesting([&]() -> IWebRequest * {
			vecRequests.push_back(std::make_unique<CFakeWebRequest>(&workerMutex));
			return vecRequests.back().get();
		});
		ASSERT_TRUE(session.BConnect());
		vecRequests.back()->Finish(c.eState, c.sBody);
		session.RunFrame();
		EXPECT_EQ(session.GetState(), c.bConnects ? 2 : 4);
		EXPECT_EQ(log.Count("Connecting to"), c.bConnects ? 1 : 0);
		session.Disconnect();
	}
	KbaseClearTestClock();
}
