// Arbitrary bytes as a directory list body (endpoint extraction and the host[:port] check) and as
// a websocket message from the remote-client service to an established session.
#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "kelvomessages_remoteclient_service_messages.pb.h"
#include "common/web/webrequest.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/remoteclientsession.h"

namespace
{
// A web request that is always open and hands the session what it is given.
class CFuzzWebRequest : public IWebRequest
{
public:
	void Release() override { m_fnCompletion = nullptr; }
	bool Start(const char *pszURL, const char *, WebRequestCompletion_t fnCompletion) override
	{
		m_fnCompletion = std::move(fnCompletion);
		m_eState = std::string(pszURL ? pszURL : "").rfind("wss://", 0) == 0 ? k_EWebRequestWebSocketOpen : k_EWebRequestDone;
		return true;
	}
	EWebRequestState GetState() override { return m_eState; }
	const CUtlVector<char *> &GetResponseHeaders() override { return m_vecHeaders; }
	CUtlBuffer &GetResponseBody() override { return m_bufBody; }
	uint32 Send(const void *, uint32 cubData) override { return cubData; }
	void Deliver(const uint8_t *pubData, size_t cubData)
	{
		m_bufBody.Clear();
		m_bufBody.Put(pubData, (int)cubData);
		if (m_fnCompletion)
			m_fnCompletion(this);
		m_bufBody.Clear();
	}
	void SetBody(const std::string &s)
	{
		m_bufBody.Clear();
		m_bufBody.Put(s.data(), (int)s.size());
	}
	~CFuzzWebRequest() override {}

private:
	EWebRequestState m_eState = k_EWebRequestIdle;
	WebRequestCompletion_t m_fnCompletion;
	CUtlVector<char *> m_vecHeaders;
	CUtlBuffer m_bufBody;
};

class CNullDelegate : public IRemoteClientSessionDelegate
{
public:
	void OnRemoteClientSessionConnected() override {}
	void OnRemoteClientSessionDisconnected() override {}
	void OnPairingPIN(uint32) override {}
	void OnPairingFailed() override {}
	void OnRemotePacket(const void *pData, uint32 cubData) override
	{
		// Touch every byte so a bad pointer or length shows.
		const uint8_t *p = (const uint8_t *)pData;
		for (uint32 i = 0; i < cubData; ++i)
			m_ubSum ^= p[i];
	}
	void OnRemoteClientOffline(uint64) override {}
	uint8_t m_ubSum = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	// The web worker stays up across inputs: without this reference every session's end would
	// stop it and wait out its sleep, and the next session start it again.
	CCURLRequestManager::GlobalAddRef();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pubData, size_t cubData)
{
	std::string strText((const char *)pubData, cubData);
	bool bAnyValid = false;
	for (const std::string &strEndpoint : ParseRemoteClientCMListBody(strText.c_str()))
		bAnyValid |= BIsValidRemoteClientEndpoint(strEndpoint.c_str());
	// Without a usable endpoint in the input the session is given one, so the input also
	// reaches an established session as a message.
	const std::string strList = bAnyValid ? strText : std::string("{\"endpoint\":\"cm.test:1\"}");
	CCMRemoteClient_ServerMessage create;
	create.set_result(1);
	create.mutable_create_session_response()->set_session_id(7);
	create.mutable_create_session_response()->set_euniverse(1);
	const std::string strCreate = create.SerializeAsString();

	CNullDelegate delegate;
	CFuzzWebRequest list, socket;
	int nCreated = 0;
	{
		CRemoteClientSession session(&delegate, 1, 0);
		session.SetWebRequestFactoryForTesting([&]() -> IWebRequest * { return nCreated++ == 0 ? &list : &socket; });
		session.BConnect();
		list.SetBody(strList);
		session.RunFrame();
		if (session.GetState() == CRemoteClientSession::k_ESessionStateConnecting) {
			session.RunFrame(); // open: the create-session request goes out
			socket.Deliver((const uint8_t *)strCreate.data(), strCreate.size());
			socket.Deliver(pubData, cubData);
			session.RunFrame();
			session.SendRemotePacket(1ull << 56, pubData, (uint32)cubData);
		}
	}
	return 0;
}
