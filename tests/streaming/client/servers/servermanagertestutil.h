// Helpers of the server manager tests: a temporary preferences folder, the test clock, frames
// made here with the generated classes (not with the manager's codec), a manager whose socket is
// a pair of queues, a recording delegate and a recording remote-client session.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "kbase/files.h"
#include "kbase/testclock.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/servermanager.h"

inline std::string TestFrame(uint64 ulClientID, int nType, const std::string &sBody, bool bWithBodyLength = true,
                             bool bWithClientID = true)
{
	CMsgRemoteClientBroadcastHeader header;
	if (bWithClientID)
		header.set_client_id(ulClientID);
	std::string sHeader = header.SerializePartialAsString();
	// msg_type by hand: numbers outside the enumeration too.
	sHeader.push_back(0x10);
	for (uint32 n = uint32(nType); ; n >>= 7) {
		if (n < 0x80) {
			sHeader.push_back(char(n));
			break;
		}
		sHeader.push_back(char(0x80 | (n & 0x7F)));
	}
	auto put = [](std::string *p, uint32 n) {
		for (int i = 0; i < 4; ++i)
			p->push_back(char(uint8(n >> (8 * i))));
	};
	std::string s;
	put(&s, 0xFFFFFFFFu);
	put(&s, 0xA05F4C21u);
	put(&s, uint32(sHeader.size()));
	s += sHeader;
	if (bWithBodyLength) {
		put(&s, uint32(sBody.size()));
		s += sBody;
	}
	return s;
}

inline CIPAndPort TestAddress(const char *pszText, uint16 usPort = 0)
{
	CIPAddress adr;
	uint16 usParsed = 0;
	EXPECT_TRUE(adr.BSetFromString(pszText, &usParsed)) << pszText;
	return CIPAndPort(adr, usPort ? usPort : usParsed);
}

inline std::string AddressString(const CIPAndPort &adr, bool bAddressOnly = false)
{
	char sz[128];
	adr.ToString(sz, sizeof(sz), bAddressOnly);
	return sz;
}

class CTempPrefs
{
public:
	CTempPrefs()
	{
		char szDir[] = "/tmp/kl_servers_XXXXXX";
		if (mkdtemp(szDir))
			m_sPath = std::string(szDir) + "/";
		SetPrefPathOverrideForTesting(m_sPath.c_str());
	}
	~CTempPrefs()
	{
		SetPrefPathOverrideForTesting(nullptr);
		if (!m_sPath.empty())
			std::system(("rm -rf '" + m_sPath + "'").c_str());
	}
	const std::string &Path() const { return m_sPath; }
	void Write(const std::string &sName, const std::string &sText) const
	{
		std::system(("mkdir -p \"$(dirname '" + m_sPath + sName + "')\"").c_str());
		std::ofstream(m_sPath + sName, std::ios::binary) << sText;
	}
	std::string Read(const std::string &sName) const
	{
		std::ifstream in(m_sPath + sName, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	bool Exists(const std::string &sName) const { return access((m_sPath + sName).c_str(), F_OK) == 0; }

private:
	std::string m_sPath;
};

// The test clock for the duration of a test, starting at a whole second.
class CTestClock
{
public:
	explicit CTestClock(uint64 nSeconds = 1000) { KbaseSetTestClockNanoseconds(nSeconds * 1000000000ull); }
	~CTestClock() { KbaseClearTestClock(); }
	void Advance(double flSeconds) { KbaseAdvanceTestClockNanoseconds(uint64(flSeconds * 1e9)); }
};

struct SentDatagram_t
{
	std::string m_sBytes;
	CIPAndPort m_adr;
};

// A manager without a network: what it sends is recorded, what it receives comes from a queue.
class CTestServerManager : public CServerManager
{
public:
	std::vector<SentDatagram_t> m_vecSent;
	std::deque<std::pair<CIPAndPort, std::string>> m_queueIncoming;
	std::vector<std::pair<uint64, int>> m_vecAuthorizationResults, m_vecStreamingResults;
	int m_cProofRequests = 0;
	bool m_bDeviceTokenOK = true;

	void Receive(const CIPAndPort &adr, const std::string &sFrame) { m_queueIncoming.emplace_back(adr, sFrame); }
	using CServerManager::BHaveDiscoverySocket;

protected:
	bool BCreateDiscoverySocket() override { return true; }
	void DestroyDiscoverySocket() override {}
	bool BReceiveDatagram(CIPAndPort &adrFrom, CUtlBuffer &buf) override
	{
		if (m_queueIncoming.empty())
			return false;
		adrFrom = m_queueIncoming.front().first;
		buf.Clear();
		buf.Put(m_queueIncoming.front().second.data(), int(m_queueIncoming.front().second.size()));
		m_queueIncoming.pop_front();
		return true;
	}
	bool BSendDatagram(const CUtlBuffer &buf, const CIPAndPort &adrTo) override
	{
		m_vecSent.push_back({ std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut())), adrTo });
		return true;
	}
	void HandleAuthorizationResponse(const CIPAndPort &, uint64 ulClientID, const CMsgRemoteDeviceAuthorizationResponse &msg,
	                                 bool) override
	{
		m_vecAuthorizationResults.emplace_back(ulClientID, int(msg.result()));
	}
	void HandleStreamingResponse(const CIPAndPort &, uint64 ulClientID, const CMsgRemoteDeviceStreamingResponse &msg) override
	{
		m_vecStreamingResults.emplace_back(ulClientID, int(msg.result()));
	}
	void HandleProofRequest(const CIPAndPort &, uint64, const CMsgRemoteDeviceProofRequest &) override { ++m_cProofRequests; }
	bool BCreateDeviceToken(uint64, std::string *pToken) override
	{
		*pToken = m_bDeviceTokenOK ? std::string(32, 'T') : std::string();
		return m_bDeviceTokenOK;
	}
};

class CRecordingDelegate : public IServerManagerDelegate
{
public:
	std::vector<std::string> m_vecEvents;
	void OnRemoteClientServiceConnected() override { m_vecEvents.push_back("connected"); }
	void OnRemoteClientServiceDisconnected() override { m_vecEvents.push_back("disconnected"); }
	void OnServerUpdated(uint64 ulClientID) override { m_vecEvents.push_back("updated " + std::to_string(ulClientID)); }
	void OnServerRemoved(uint64 ulClientID) override { m_vecEvents.push_back("removed " + std::to_string(ulClientID)); }
	void OnRequestFailed(EServerRequestResult eResult) override { m_vecEvents.push_back("failed " + std::to_string(int(eResult))); }
	void OnStreamingProgress(float flProgress) override { m_vecEvents.push_back("progress " + std::to_string(flProgress)); }
	size_t Count(const std::string &sEvent) const
	{
		size_t c = 0;
		for (const std::string &s : m_vecEvents)
			c += s == sEvent;
		return c;
	}
};

// A remote-client session that records what the manager asks of it.
class CRecordingSession : public IRemoteClientSession
{
public:
	static CRecordingSession *s_pLast;
	static IRemoteClientSession *Create(IRemoteClientSessionDelegate *pDelegate, int nUniverse, int nRealm)
	{
		CRecordingSession *p = new CRecordingSession;
		p->m_pDelegate = pDelegate;
		p->m_nUniverse = nUniverse;
		p->m_nRealm = nRealm;
		s_pLast = p;
		return p;
	}
	~CRecordingSession() override
	{
		if (s_pLast == this)
			s_pLast = nullptr;
	}
	bool BConnect() override
	{
		++m_cConnects;
		return true;
	}
	void Disconnect() override { m_nState = k_ESessionStateIdle; }
	void RunFrame() override { ++m_cFrames; }
	int GetState() const override { return m_nState; }
	uint64 GetSessionID() const override { return 777; }
	void RegisterStatusUpdate(uint64 ulKelvoID, uint64 ulDeviceID) override { m_vecRegistered.emplace_back(ulKelvoID, ulDeviceID); }
	void SendRemotePacket(uint64 ulKelvoID, const void *pData, uint32 cubData) override
	{
		m_vecPackets.emplace_back(ulKelvoID, std::string(static_cast<const char *>(pData), cubData));
	}

	void SetPairingInfo(uint64, const void *pRequest, uint32 cubRequest) override
	{
		m_sPairingRequest.assign(static_cast<const char *>(pRequest), cubRequest);
	}

	IRemoteClientSessionDelegate *m_pDelegate = nullptr;
	std::string m_sPairingRequest;
	int m_nUniverse = -1, m_nRealm = -1, m_nState = k_ESessionStateIdle, m_cConnects = 0, m_cFrames = 0;
	std::vector<std::pair<uint64, uint64>> m_vecRegistered;
	std::vector<std::pair<uint64, std::string>> m_vecPackets;
};
