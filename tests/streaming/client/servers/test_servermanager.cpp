// The server manager without a network: received frames and their checks, the discovery
// schedule, the host table and its expiry, the delegates and the remote-client service's side.
// Its socket is a pair of queues and its clock the test clock.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/discoverysocket.h"
#include "tests/streaming/client/servers/servermanagertestutil.h"

CRecordingSession *CRecordingSession::s_pLast = nullptr;

namespace
{
const uint64 k_ulHostA = 0x1111111111111111ull;
const uint64 k_ulHostB = 0x2222222222222222ull;
const uint64 k_ulKelvoA = 0x0110000100000011ull;

std::string StatusBody(const char *pszName = "host", int nOSType = 16, uint32 unServices = 2)
{
	CMsgRemoteClientBroadcastStatus status;
	status.set_hostname(pszName);
	status.set_ostype(nOSType);
	status.set_supported_services(unServices);
	status.set_enabled_services(unServices);
	status.add_users()->set_kelvoid(k_ulKelvoA);
	return status.SerializeAsString();
}

struct Decoded_t
{
	CMsgRemoteClientBroadcastHeader header;
	CMsgRemoteClientBroadcastDiscovery request;
};

// A sent discovery request, taken apart here without the manager's codec.
bool BDecodeRequest(const std::string &s, Decoded_t *p)
{
	auto u32 = [&](size_t at) {
		return uint32(uint8(s[at])) | uint32(uint8(s[at + 1])) << 8 | uint32(uint8(s[at + 2])) << 16 | uint32(uint8(s[at + 3])) << 24;
	};
	if (s.size() < 16 || u32(0) != 0xFFFFFFFFu || u32(4) != 0xA05F4C21u)
		return false;
	const uint32 cubHeader = u32(8);
	if (16 + size_t(cubHeader) > s.size() || !p->header.ParseFromString(s.substr(12, cubHeader)))
		return false;
	const uint32 cubBody = u32(12 + cubHeader);
	return 16 + size_t(cubHeader) + cubBody == s.size() && p->request.ParseFromString(s.substr(16 + cubHeader));
}

class ServerManager : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SetRemoteClientSessionFactory(nullptr);
		m_pManager = std::make_unique<CTestServerManager>();
		m_pManager->SetClientID(0x0102030405060708ull);
		m_pManager->AddDelegate(&m_delegate);
	}
	void TearDown() override
	{
		m_pManager.reset();
		SetRemoteClientSessionFactory(nullptr);
	}

	// Handles one frame as the socket would deliver it.
	bool BHandle(const std::string &sFrame, const char *pszFrom = "10.0.0.9:27036")
	{
		CUtlBuffer buf;
		if (!sFrame.empty())
			buf.Put(sFrame.data(), int(sFrame.size()));
		return m_pManager->HandleDiscoveryPacket(TestAddress(pszFrom), buf, false);
	}

	CTempPrefs m_prefs;
	CTestClock m_clock;
	CRecordingDelegate m_delegate;
	std::unique_ptr<CTestServerManager> m_pManager;
};

// ---- Received frames ----

TEST_F(ServerManager, InvalidFramesAreRefused)
{
	const std::string sGood = TestFrame(k_ulHostA, 1, StatusBody());
	std::vector<std::pair<std::string, std::string>> vecCases;
	for (size_t cub = 0; cub <= 11; ++cub)
		vecCases.emplace_back(std::to_string(cub) + " bytes", sGood.substr(0, cub));
	std::string s = sGood;
	s[0] = char(0xFE);
	vecCases.emplace_back("wrong marker", s);
	s = sGood;
	s[7] = char(0xA1);
	vecCases.emplace_back("wrong magic", s);
	auto withHeaderLength = [&](uint32 n) {
		std::string t = sGood;
		for (int i = 0; i < 4; ++i)
			t[8 + i] = char(uint8(n >> (8 * i)));
		return t;
	};
	vecCases.emplace_back("H = 0", withHeaderLength(0));
	vecCases.emplace_back("H = 0x80000000", withHeaderLength(0x80000000u));
	vecCases.emplace_back("H = 0xFFFFFFFF", withHeaderLength(0xFFFFFFFFu));
	vecCases.emplace_back("H past the end", withHeaderLength(uint32(sGood.size())));
	const std::string sHeaderOnly = TestFrame(k_ulHostA, 1, "", false);
	for (int cb = 1; cb <= 3; ++cb)
		vecCases.emplace_back(std::to_string(cb) + " bytes after the header", sHeaderOnly + std::string(size_t(cb), '\0'));
	vecCases.emplace_back("a byte past the body", sGood + "x");
	vecCases.emplace_back("body length one short", TestFrame(k_ulHostA, 1, StatusBody()).substr(0, sGood.size() - 1));
	vecCases.emplace_back("client id 0", TestFrame(0, 1, StatusBody()));
	vecCases.emplace_back("no client id", TestFrame(k_ulHostA, 1, StatusBody(), true, false));
	vecCases.emplace_back("status that does not parse", TestFrame(k_ulHostA, 1, "\x22\x05x"));
	vecCases.emplace_back("proof request that does not parse", TestFrame(k_ulHostA, 7, "\x10\x01"));
	vecCases.emplace_back("progress that does not parse", TestFrame(k_ulHostA, 13, std::string("\x15\x00\x00\x00\x3f", 5)));
	for (const auto &[sName, sFrame] : vecCases) {
		EXPECT_FALSE(BHandle(sFrame)) << sName;
	}
	EXPECT_TRUE(m_pManager->GetServers().empty());
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());
	EXPECT_EQ(m_pManager->m_cProofRequests, 0);
}

TEST_F(ServerManager, ValidFramesAndWhatTheyDo)
{
	// A frame ending after the header is a status with every field unset; so is B = 0.
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 1, "", false)));
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostB, 1, "", true)));
	ASSERT_EQ(m_pManager->GetServers().size(), 2u);
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostA).m_eOSType, 0);
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostA).m_strHostname, "");
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostA).m_ulKelvoID, 0u);

	// Responses that do not parse still arrive, with the failure results.
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 4, "\x11\x01")));
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 6, "\x08\x05")));
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 4, "\x08\x05")));
	ASSERT_EQ(m_pManager->m_vecAuthorizationResults.size(), 2u);
	EXPECT_EQ(m_pManager->m_vecAuthorizationResults[0].second, 7);
	EXPECT_EQ(m_pManager->m_vecAuthorizationResults[1].second, 5);
	ASSERT_EQ(m_pManager->m_vecStreamingResults.size(), 1u);
	EXPECT_EQ(m_pManager->m_vecStreamingResults[0].second, 3);
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 7, "\x0a\x01x")));
	EXPECT_EQ(m_pManager->m_cProofRequests, 1);

	// Types the manager does not handle: accepted, nothing changes.
	const std::vector<std::string> vecBefore = m_delegate.m_vecEvents;
	for (int nType : { 0, 3, 5, 8, 9, 10, 11, 12, 14, 15, 16, 99 })
		EXPECT_TRUE(BHandle(TestFrame(0x3333, nType, "\x08\x01"))) << nType;
	EXPECT_EQ(m_delegate.m_vecEvents, vecBefore);
	EXPECT_EQ(m_pManager->GetServers().size(), 2u);

	// Stale progress (no request) is only logged.
	EXPECT_TRUE(BHandle(TestFrame(k_ulHostA, 13, std::string("\x08\x05\x15\x00\x00\x00\x3f", 7))));
	EXPECT_EQ(m_delegate.m_vecEvents, vecBefore);
}

// With broadcasts switched off a broadcast goes nowhere and fails, and a unicast on loopback
// still arrives (a real socket: nothing leaves the machine either way).
TEST(DiscoverySocket, BroadcastsSwitchedOffLeaveUnicastsAlone)
{
	const int hListen = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	ASSERT_GE(hListen, 0);
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(bind(hListen, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)), 0);
	socklen_t cubSin = sizeof(sin);
	ASSERT_EQ(getsockname(hListen, reinterpret_cast<sockaddr *>(&sin), &cubSin), 0);

	CDiscoverySocket sock;
	ASSERT_TRUE(sock.BCreate());
	CIPAddress adrBroadcast;
	adrBroadcast.SetIPv4(0xFFFFFFFFu);
	CIPAddress adrLoopback;
	adrLoopback.SetIPv4(0x7F000001u);
	const CIPAndPort adrTo(adrLoopback, ntohs(sin.sin_port));
	CUtlBuffer buf;
	buf.Put("ping", 4);

	SetDiscoveryBroadcastsEnabled(false);
	EXPECT_TRUE(sock.GetSendDestinations(CIPAndPort(adrBroadcast, k_nDiscoveryPort)).empty());
	EXPECT_FALSE(sock.BSend(buf, CIPAndPort(adrBroadcast, k_nDiscoveryPort)));
	EXPECT_EQ(sock.GetSendDestinations(adrTo).size(), 1u);
	EXPECT_TRUE(sock.BSend(buf, adrTo));
	SetDiscoveryBroadcastsEnabled(true);
	EXPECT_FALSE(sock.GetSendDestinations(CIPAndPort(adrBroadcast, k_nDiscoveryPort)).empty());

	pollfd pfd{hListen, POLLIN, 0};
	ASSERT_EQ(poll(&pfd, 1, 60000), 1);
	char sz[16] = {};
	EXPECT_EQ(recv(hListen, sz, sizeof(sz), 0), 4);
	EXPECT_EQ(std::string(sz, 4), "ping");
	close(hListen);
}

TEST(ServerManagerWake, MagicPacketFromMACText)
{
	const std::string sMAC = std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6);
	std::string sExpected(6, char(0xFF));
	for (int i = 0; i < 16; ++i)
		sExpected += sMAC;
	EXPECT_EQ(CServerManager::BuildMagicPacket("00:1A:2b-3C4d5E"), sExpected);
	EXPECT_EQ(CServerManager::BuildMagicPacket("001a2b3c4d5e"), sExpected);
	EXPECT_EQ(CServerManager::BuildMagicPacket("0:00:1a:2b3c4d5e"), sExpected); // a lone digit is skipped
	EXPECT_EQ(CServerManager::BuildMagicPacket(""), std::string(6, char(0xFF)));
	EXPECT_EQ(CServerManager::BuildMagicPacket("xyz:-"), std::string(6, char(0xFF)));
	EXPECT_EQ(CServerManager::BuildMagicPacket(nullptr), std::string(6, char(0xFF)));
}

// ---- Schedule ----

TEST_F(ServerManager, KnownServerGetsUnicastsAndIsNamedInTheBroadcast)
{
	m_prefs.Write(KnownServerIDToHex(k_ulHostA) + "/network_addresses.txt", "192.168.7.20\nfe80::1%3\n");
	m_pManager->AddKnownServer(k_ulHostA);
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_EQ(m_pManager->m_vecSent.size(), 3u);
	std::vector<std::string> vecTo;
	for (const SentDatagram_t &sent : m_pManager->m_vecSent) {
		Decoded_t d;
		ASSERT_TRUE(BDecodeRequest(sent.m_sBytes, &d));
		EXPECT_EQ(d.header.client_id(), 0x0102030405060708ull);
		EXPECT_EQ(d.header.msg_type(), k_ERemoteClientBroadcastMsgDiscovery);
		EXPECT_FALSE(d.header.has_device_token());
		EXPECT_EQ(d.request.seq_num(), 1u);
		EXPECT_EQ(sent.m_adr.GetPort(), 27036);
		vecTo.push_back(AddressString(sent.m_adr, true));
		const bool bBroadcast = sent.m_adr.BIsBroadcast();
		ASSERT_EQ(d.request.client_ids_size(), bBroadcast ? 1 : 0);
		if (bBroadcast) {
			EXPECT_EQ(d.request.client_ids(0), k_ulHostA);
		}
	}
	EXPECT_EQ(vecTo[0], "192.168.7.20");
	EXPECT_EQ(vecTo[1].find("fe80::1"), 0u);
	EXPECT_EQ(vecTo[2], "255.255.255.255");

	// Full discovery: the broadcast names nobody; the unicasts still go.
	m_pManager->m_vecSent.clear();
	m_pManager->EnableFullDiscovery();
	ASSERT_EQ(m_pManager->m_vecSent.size(), 3u);
	Decoded_t d;
	ASSERT_TRUE(BDecodeRequest(m_pManager->m_vecSent[2].m_sBytes, &d));
	EXPECT_EQ(d.request.client_ids_size(), 0);
	EXPECT_EQ(d.request.seq_num(), 2u);
}

TEST_F(ServerManager, NothingBeforeStartAndNoBroadcastWithoutAnyone)
{
	m_pManager->EnableFullDiscovery();
	m_pManager->RunFrame();
	EXPECT_TRUE(m_pManager->m_vecSent.empty());
	m_pManager->DisableFullDiscovery();
	ASSERT_TRUE(m_pManager->BStart());
	EXPECT_TRUE(m_pManager->m_vecSent.empty());
}

TEST_F(ServerManager, ThreeRequestsARoundThenTheNextRound)
{
	m_pManager->EnableFullDiscovery();
	ASSERT_TRUE(m_pManager->BStart());
	// Second by second over many rounds: when each request went and with which seq_num.
	std::vector<std::pair<int, uint32>> vecSends; // (second, seq_num)
	for (int nSecond = 0; nSecond <= 300; ++nSecond) {
		m_pManager->RunFrame();
		for (const SentDatagram_t &sent : m_pManager->m_vecSent) {
			Decoded_t d;
			ASSERT_TRUE(BDecodeRequest(sent.m_sBytes, &d));
			vecSends.emplace_back(nSecond, d.request.seq_num());
		}
		m_pManager->m_vecSent.clear();
		m_clock.Advance(1);
	}
	std::map<uint32, std::vector<int>> mapRounds;
	for (const auto &[nSecond, unSeq] : vecSends)
		mapRounds[unSeq].push_back(nSecond);
	ASSERT_GE(mapRounds.size(), 17u);
	uint32 unExpected = 1;
	int nPreviousStart = -1;
	for (const auto &[unSeq, vecSeconds] : mapRounds) {
		EXPECT_EQ(unSeq, unExpected++);
		if (unSeq == mapRounds.rbegin()->first)
			break; // the last round may be cut off
		ASSERT_EQ(vecSeconds.size(), 3u) << "round " << unSeq;
		EXPECT_GE(vecSeconds[1] - vecSeconds[0], 1);
		EXPECT_LE(vecSeconds[1] - vecSeconds[0], 3);
		EXPECT_GE(vecSeconds[2] - vecSeconds[1], 4);
		EXPECT_LE(vecSeconds[2] - vecSeconds[1], 7);
		if (nPreviousStart >= 0) {
			EXPECT_GE(vecSeconds[0] - nPreviousStart, 13) << "round " << unSeq;
			EXPECT_LE(vecSeconds[0] - nPreviousStart, 17) << "round " << unSeq;
		}
		nPreviousStart = vecSeconds[0];
	}
}

// ---- The host table ----

TEST_F(ServerManager, StatusBecomesAServerInfo)
{
	struct Case_t
	{
		const char *pszName;
		bool bHasSupported;
		uint32 unSupported, unEnabled;
		int nOSType;
		int nVRLinkCaps; // -1: absent
		bool bSupports, bEnabled;
		int nVRLinkCapsRead;
	};
	const Case_t k_rgCases[] = {
		{ "supports, not enabled", true, 2, 0, 16, -1, true, false, 1 },
		{ "supports and enabled", true, 2, 2, 16, -1, true, true, 1 },
		{ "other services only", true, 5, 7, 16, -1, false, false, 1 },
		{ "ostype 5", false, 0, 2, 5, -1, false, false, 1 },
		{ "ostype -150", false, 0, 2, -150, -1, true, true, 2 },
		{ "ostype -203", false, 0, 2, -203, 0, true, true, 2 },
		{ "ostype -204", false, 0, 2, -204, 0, false, false, 2 },
		{ "ostype -104", false, 0, 2, -104, -1, true, true, 2 },
		{ "ostype -103", false, 0, 2, -103, -1, false, false, 2 },
		{ "ostype -89", false, 0, 2, -89, -1, true, true, 2 },
		{ "ostype -90", false, 0, 2, -90, -1, false, false, 2 },
		{ "ostype -3", false, 0, 2, -3, -1, true, true, 2 },
		{ "ostype -2", false, 0, 2, -2, -1, false, false, 2 },
		{ "ostype 9", false, 0, 2, 9, -1, true, true, 1 },
		{ "ostype 8", false, 0, 2, 8, -1, false, false, 1 },
		{ "ostype 199", false, 0, 2, 199, -1, true, true, 1 },
		{ "ostype 200", false, 0, 2, 200, -1, false, false, 1 },
		{ "VR link caps kept", true, 2, 2, -150, 3, true, true, 3 },
	};
	uint64 ulID = 0x100;
	for (const Case_t &c : k_rgCases) {
		CMsgRemoteClientBroadcastStatus status;
		if (c.bHasSupported)
			status.set_supported_services(c.unSupported);
		status.set_enabled_services(c.unEnabled);
		status.set_ostype(c.nOSType);
		if (c.nVRLinkCaps >= 0)
			status.set_vr_link_caps(EVRLinkCaps(c.nVRLinkCaps));
		ASSERT_TRUE(BHandle(TestFrame(++ulID, 1, status.SerializeAsString())));
		const ServerInfo_t &info = m_pManager->GetServerInfo(ulID);
		EXPECT_EQ(info.m_ulClientID, ulID) << c.pszName;
		EXPECT_EQ(info.m_bSupportsStreaming, c.bSupports) << c.pszName;
		EXPECT_EQ(info.m_bStreamingEnabled, c.bEnabled) << c.pszName;
		EXPECT_EQ(info.m_eVRLinkCaps, c.nVRLinkCapsRead) << c.pszName;
	}

	// The other fields, and MAC addresses sorted.
	CMsgRemoteClientBroadcastStatus status;
	status.set_hostname("Living room");
	status.set_version(9);
	status.set_euniverse(1);
	status.set_games_running(true);
	status.set_screen_locked(true);
	status.set_vr_active(true);
	status.set_farcast_active(true);
	status.set_broadcasting_active(true);
	status.set_kelvo_marlin(true);
	status.add_users()->set_kelvoid(5);
	status.add_users()->set_kelvoid(6);
	status.add_mac_addresses("bb");
	status.add_mac_addresses("AA");
	status.add_mac_addresses("aa");
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, status.SerializeAsString())));
	const ServerInfo_t &info = m_pManager->GetServerInfo(k_ulHostA);
	EXPECT_EQ(info.m_strHostname, "Living room");
	EXPECT_EQ(info.m_nVersion, 9);
	EXPECT_EQ(info.m_eUniverse, 1);
	EXPECT_EQ(info.m_ulKelvoID, 5u);
	EXPECT_TRUE(info.m_bGamesRunning && info.m_bScreenLocked && info.m_bVRActive && info.m_bFarcastActive &&
		info.m_bBroadcastingActive && info.m_bKelvoMarlin);
	EXPECT_EQ(info.m_vecMACAddresses, (std::vector<std::string>{ "AA", "aa", "bb" }));
	EXPECT_EQ(m_pManager->GetServerInfo(0x9999).m_eOSType, -1);
}

TEST_F(ServerManager, UpdatesOnlyOnChangeAndExpiryAt30Seconds)
{
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody("a"))));
	EXPECT_EQ(m_delegate.Count("updated " + std::to_string(k_ulHostA)), 1u);
	m_clock.Advance(10);
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody("a"))));
	EXPECT_EQ(m_delegate.Count("updated " + std::to_string(k_ulHostA)), 1u);
	CMsgRemoteClientBroadcastStatus status;
	ASSERT_TRUE(status.ParseFromString(StatusBody("a")));
	status.set_games_running(true);
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, status.SerializeAsString())));
	EXPECT_EQ(m_delegate.Count("updated " + std::to_string(k_ulHostA)), 2u);

	// 29 s after the last status the host stays; at 30 s it goes.
	m_clock.Advance(29);
	m_pManager->RunFrame();
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 1u);
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 0u);
	m_clock.Advance(1);
	m_pManager->RunFrame();
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 0u);
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 1u);
}

TEST_F(ServerManager, OfflineAndStopRemoveHosts)
{
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody())));
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostB, 1, StatusBody())));
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 2, "")));
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 0u);
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 1u);
	// An offline for a host that is not listed calls nobody.
	const size_t cEvents = m_delegate.m_vecEvents.size();
	ASSERT_TRUE(BHandle(TestFrame(0x5555, 2, "")));
	EXPECT_EQ(m_delegate.m_vecEvents.size(), cEvents);
	m_pManager->Stop();
	EXPECT_TRUE(m_pManager->GetServers().empty());
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostB)), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateOffline);
}

TEST_F(ServerManager, ResetServerListDropsLANHostsAtOnce)
{
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody())));
	m_pManager->ResetServerList();
	EXPECT_TRUE(m_pManager->GetServers().empty());
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 1u);
}

// A flood of statuses claiming new client ids makes at most 64 records of hosts we hold no pairing
// key for; a paired host still gets in.
TEST_F(ServerManager, RecordsOfUnpairedHostsAreCapped)
{
	ASSERT_TRUE(m_pManager->BStart());
	for (uint64 ulID = 1; ulID <= 100; ++ulID)
		ASSERT_TRUE(BHandle(TestFrame(0x7000 + ulID, 1, StatusBody())));
	EXPECT_EQ(m_pManager->GetServers().size(), k_cMaxUnpairedKnownServers);
	EXPECT_FALSE(m_prefs.Exists(KnownServerIDToHex(0x7000 + 65) + "/kelvoid.txt"));
	m_prefs.Write(KnownServerIDToHex(k_ulHostB) + "/kelvoid.txt", KnownServerIDToHex(k_ulKelvoA) + "\n");
	m_prefs.Write(KnownServerIDToHex(k_ulHostB) + "/" + KnownServerIDToHex(k_ulKelvoA) + "/secret_key.txt", std::string(64, 'a'));
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostB, 1, StatusBody())));
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostB), 1u);
	// So does a host the shell asked for.
	m_pManager->AddKnownServer(0x8888);
	ASSERT_TRUE(BHandle(TestFrame(0x8888, 1, StatusBody())));
	EXPECT_EQ(m_pManager->GetServers().count(0x8888), 1u);
}

TEST_F(ServerManager, AddressesAndMACsPerHostAreCapped)
{
	ASSERT_TRUE(m_pManager->BStart());
	for (int nRound = 0; nRound < 5; ++nRound) {
		CMsgRemoteClientBroadcastStatus status;
		for (int i = 0; i < 10; ++i)
			status.add_ip_addresses("10.1." + std::to_string(nRound) + "." + std::to_string(i + 1));
		for (int i = 0; i < 12; ++i)
			status.add_mac_addresses("02:00:00:00:0" + std::to_string(nRound) + ":" + std::to_string(10 + i));
		ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, status.SerializeAsString()), "10.9.9.9:27036"));
		m_clock.Advance(5);
	}
	const KnownServer_t *pRecord = m_pManager->FindKnownServer(k_ulHostA);
	ASSERT_TRUE(pRecord);
	EXPECT_EQ(pRecord->m_vecAddresses.size(), k_cMaxKnownServerAddresses);
	EXPECT_EQ(pRecord->m_vecHardwareAddresses.size(), k_cMaxKnownServerMACAddresses);
	// The sender that answered is kept, and first; the newest reported ones are kept.
	EXPECT_EQ(AddressString(pRecord->m_vecAddresses[0].m_adr, true), "10.9.9.9");
	EXPECT_TRUE(pRecord->m_vecAddresses[0].m_bResponded);
	EXPECT_EQ(AddressString(pRecord->m_vecAddresses[1].m_adr, true).rfind("10.1.4.", 0), 0u);
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostA).m_vecMACAddresses.size(), k_cMaxKnownServerMACAddresses);
}

// ---- Delegates ----

class CSelfRemovingDelegate : public IServerManagerDelegate
{
public:
	CServerManager *m_pManager = nullptr;
	int m_cCalls = 0;
	void OnServerUpdated(uint64) override
	{
		++m_cCalls;
		m_pManager->RemoveDelegate(this);
	}
};

class CCountingDelegate : public IServerManagerDelegate
{
public:
	int m_cCalls = 0;
	void OnServerUpdated(uint64) override { ++m_cCalls; }
};

TEST_F(ServerManager, DelegatesAddedTwiceCalledOnceAndRemovalDuringTheWalk)
{
	CCountingDelegate first, last;
	CSelfRemovingDelegate self;
	self.m_pManager = m_pManager.get();
	m_pManager->AddDelegate(&first);
	m_pManager->AddDelegate(&first);
	m_pManager->AddDelegate(&self);
	m_pManager->AddDelegate(&last);
	IServerManagerDelegate defaults; // overrides nothing
	m_pManager->AddDelegate(&defaults);
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody())));
	EXPECT_EQ(first.m_cCalls, 1);
	EXPECT_EQ(self.m_cCalls, 1);
	EXPECT_EQ(last.m_cCalls, 1);
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostB, 1, StatusBody())));
	EXPECT_EQ(first.m_cCalls, 2);
	EXPECT_EQ(self.m_cCalls, 1);
	EXPECT_EQ(last.m_cCalls, 2);
	m_pManager->RemoveDelegate(&self); // not in the list: nothing changes
	m_pManager->RemoveDelegate(&first);
	m_pManager->RemoveDelegate(&last);
	m_pManager->RemoveDelegate(&defaults);
}

// A delegate that destroys another one from inside its call: the other is not called afterwards.
class CDestroyingDelegate : public IServerManagerDelegate
{
public:
	CServerManager *m_pManager = nullptr;
	std::unique_ptr<CCountingDelegate> m_pVictim;
	void OnServerUpdated(uint64) override
	{
		if (m_pVictim) {
			m_pManager->RemoveDelegate(m_pVictim.get());
			m_pVictim.reset();
		}
	}
};

TEST_F(ServerManager, DelegateDestroyedDuringTheWalkIsNotCalled)
{
	CDestroyingDelegate killer;
	killer.m_pManager = m_pManager.get();
	killer.m_pVictim = std::make_unique<CCountingDelegate>();
	m_pManager->AddDelegate(&killer);
	m_pManager->AddDelegate(killer.m_pVictim.get());
	ASSERT_TRUE(BHandle(TestFrame(k_ulHostA, 1, StatusBody())));
	EXPECT_FALSE(killer.m_pVictim);
	m_pManager->RemoveDelegate(&killer);
}

// ---- The remote-client service ----

TEST_F(ServerManager, ServiceSessionRegistersAndRelays)
{
	m_pManager->AddPairedKelvoID(k_ulKelvoA);
	m_pManager->AddPairedKelvoID(0x0110000100000022ull);
	SetRemoteClientSessionFactory(&CRecordingSession::Create);
	ASSERT_TRUE(m_pManager->BStart());
	CRecordingSession *pSession = CRecordingSession::s_pLast;
	ASSERT_TRUE(pSession);
	EXPECT_EQ(pSession->m_nUniverse, 1);
	EXPECT_EQ(pSession->m_nRealm, 0);
	EXPECT_EQ(pSession->m_cConnects, 1);
	EXPECT_GE(pSession->m_cFrames, 1);

	// Not yet connected: the callback does nothing.
	m_pManager->OnRemoteClientSessionConnected();
	EXPECT_TRUE(pSession->m_vecRegistered.empty());
	pSession->m_nState = k_ESessionStateConnected;
	m_pManager->OnRemoteClientSessionConnected();
	ASSERT_EQ(pSession->m_vecRegistered.size(), 2u);
	EXPECT_EQ(pSession->m_vecRegistered[0].first, k_ulKelvoA);
	EXPECT_EQ(pSession->m_vecRegistered[0].second, 0x0102030405060708ull);
	EXPECT_EQ(m_delegate.Count("connected"), 1u);

	// A status relayed through the service lists the host, which then never expires by time.
	const std::string sStatus = TestFrame(k_ulHostA, 1, StatusBody());
	m_pManager->OnRemotePacket(sStatus.data(), uint32(sStatus.size()));
	EXPECT_TRUE(m_pManager->BIsServiceServer(k_ulHostA));
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 1u);
	m_pManager->OnRemotePacket("junk", 4); // logged and dropped
	m_clock.Advance(100);
	m_pManager->RunFrame();
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 1u);

	// A message to it goes through the service, with a device token, to its first account id.
	CMsgRemoteDeviceStreamingCancelRequest cancel;
	cancel.set_request_id(5);
	m_pManager->SendDiscoveryMessage(k_ERemoteDeviceStreamingCancelRequest, cancel, k_ulHostA, CIPAndPort());
	ASSERT_EQ(pSession->m_vecPackets.size(), 1u);
	EXPECT_EQ(pSession->m_vecPackets[0].first, k_ulKelvoA);
	Decoded_t d;
	ASSERT_TRUE(BDecodeRequest(pSession->m_vecPackets[0].second, &d));
	EXPECT_EQ(d.header.device_token(), std::string(32, 'T'));
	EXPECT_EQ(d.header.msg_type(), k_ERemoteDeviceStreamingCancelRequest);
	// No token: nothing sent, and the request would end with result 1; with none outstanding
	// (state 1) ending it reports nothing.
	m_pManager->m_bDeviceTokenOK = false;
	m_pManager->SendDiscoveryMessage(k_ERemoteDeviceStreamingCancelRequest, cancel, k_ulHostA, CIPAndPort());
	EXPECT_EQ(pSession->m_vecPackets.size(), 1u);
	EXPECT_EQ(m_delegate.Count("failed 1"), 0u);

	// Losing the service empties the service hosts: they expire like LAN hosts.
	m_pManager->OnRemoteClientSessionDisconnected();
	EXPECT_EQ(m_delegate.Count("disconnected"), 1u);
	EXPECT_FALSE(m_pManager->BIsServiceServer(k_ulHostA));
	m_pManager->RunFrame();
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 0u);

	// The service's offline notice drops a host at once.
	m_pManager->OnRemotePacket(sStatus.data(), uint32(sStatus.size()));
	m_pManager->OnRemoteClientOffline(k_ulHostA);
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostA), 0u);
	EXPECT_FALSE(m_pManager->BIsServiceServer(k_ulHostA));

	// Without the service, a message to a host with no answered address is dropped silently.
	pSession->m_nState = k_ESessionStateIdle;
	m_pManager->m_bDeviceTokenOK = true;
	m_pManager->SendDiscoveryMessage(k_ERemoteDeviceStreamingCancelRequest, cancel, k_ulHostA, CIPAndPort());
	EXPECT_EQ(pSession->m_vecPackets.size(), 1u);
}

TEST_F(ServerManager, SwitchesChangeOnlyWhileOffline)
{
	m_pManager->SetLANDiscoveryEnabled(false);
	ASSERT_TRUE(m_pManager->BStart());
	EXPECT_FALSE(m_pManager->BHaveDiscoverySocket());
	m_pManager->SetLANDiscoveryEnabled(true); // asserts, and takes effect at the next start
	EXPECT_FALSE(m_pManager->BHaveDiscoverySocket());
	ASSERT_TRUE(m_pManager->BStart());
	EXPECT_TRUE(m_pManager->BHaveDiscoverySocket());
}

} // namespace
