// The remote-client session and the server manager against the stand-in service
// (tools/remoteclientservice, python3 with protoc-made classes) and a demo host, all on
// 127.0.0.1: the directory and wss with a test CA made here by openssl, registrations, relayed
// statuses and offline, a lost socket, the server-message switches, a fragmented message, and a
// transport signal whose HMAC the service checks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/web/webrequestmanager.h"
#include "streaming/client/servers/pairingkeystore.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/client/servers/servermanager.h"
#include "tests/common/childprocess.h"
#include "tests/common/realwait.h"
#include "tests/common/testwebca.h"
#include "tests/streaming/client/servers/remoteclientsessiontestutil.h"
#include "tests/streaming/client/servers/servermanagertestutil.h"
#include "tests/streaming/common/connection/testtransports.h"

extern char **environ;

namespace {

const uint64 k_ulHostClientID = 0x4b4c52454d4f5445ull;
const uint64 k_ulHostAccount = (1ull << 56) | 0x00100000000001ull;
const uint64 k_ulOtherUniverseAccount = (2ull << 56) | 0x00100000000002ull;
// Bounds of waits on the processes: python's start alone took over 20 s on the shared machine at
// a load of 60. They only keep a broken run from hanging.
const int k_nProcessStartBound = 120000;
const char k_szSignalKeyHex[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

using CProcess = CChildProcess;

int FreeUDPPort()
{
	int h = socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t cb = sizeof(sin);
	bind(h, (sockaddr *)&sin, sizeof(sin));
	getsockname(h, (sockaddr *)&sin, &cb);
	close(h);
	return ntohs(sin.sin_port);
}

// A transport that has one signal to send and records the signals handed back.
class CSignalTransport : public CTestTransportBase
{
public:
	EStreamTransportState UpdateConnection() override { return k_EStreamTransportStateConnecting; }
	bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override
	{
		if (m_vecOutgoing.empty())
			return false;
		pMsg->add_qrn(m_vecOutgoing.front());
		m_vecOutgoing.erase(m_vecOutgoing.begin());
		return true;
	}
	bool BHandleTransportSignal(const CTransportSignalMsg &msg) override
	{
		m_vecReceived.push_back(msg.qrn_size() ? msg.qrn(0) : std::string());
		return true;
	}
	bool BNeedsSignaling() override { return true; }
	CUtlString GetDescription() override { return CUtlString("signalled path"); }
	bool WaitForPackets(int) override { return false; }
	EStreamSendResult SendPacket(CStreamPacket *) override { return k_EStreamSendResultOK; }
	EStreamReceiveResult ReceivePacket(CStreamPacket **) override { return k_EStreamReceiveResultNoPacket; }
	uint16 GetBoundPort() override { return 0; }

	std::vector<std::string> m_vecOutgoing, m_vecReceived;
};

// The manager's events, pairing's among them, in order.
class CPairingRecordingDelegate : public CRecordingDelegate
{
public:
	void OnPairingStarted() override { m_vecEvents.push_back("pairing started"); }
	void OnAuthorizationSucceeded(uint64 ulClientID) override { m_vecEvents.push_back("authorized " + std::to_string(ulClientID)); }
	// Position of the first event equal to strEvent, or -1.
	int Find(const std::string &strEvent) const
	{
		for (size_t i = 0; i < m_vecEvents.size(); ++i)
			if (m_vecEvents[i] == strEvent)
				return (int)i;
		return -1;
	}
};

std::string HexOf(const std::vector<uint8> &vec)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string s;
	for (uint8 b : vec) {
		s.push_back(k_rgch[b >> 4]);
		s.push_back(k_rgch[b & 15]);
	}
	return s;
}

// Every file under a folder, for failure messages.
std::string ListFiles(const std::string &strFolder)
{
	std::string s;
	std::error_code ec;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(strFolder, ec))
		if (entry.is_regular_file(ec))
			s += entry.path().string().substr(strFolder.size()) + " ";
	return s;
}

std::string Trimmed(std::string s)
{
	while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
		s.pop_back();
	return s;
}

class RemoteClientServiceTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		char szDir[] = "/tmp/kl_rcservice_XXXXXX";
		ASSERT_NE(mkdtemp(szDir), nullptr);
		s_strDir = szDir;
		// A test CA and a server certificate it signs, for 127.0.0.1.
		const std::string d = s_strDir;
		ASSERT_TRUE(BMakeTestWebCA(d));
		// The key holder of escrowed pairing keys: the demo host holds the private half.
		std::string strCmd = "cd '" + d + "' && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out escrow.pem && "
		                     "openssl pkey -in escrow.pem -pubout -outform DER | base64 -w 72 > escrow.txt";
		ASSERT_EQ(system(("(" + strCmd + ") >/dev/null 2>&1").c_str()), 0);
		SetWebRequestExtraCAFile((d + "/ca.pem").c_str());
	}
	static void TearDownTestSuite()
	{
		SetWebRequestExtraCAFile(nullptr);
		SetWebAPIHost(k_EWebAPIHostPublic, "webapi.kelvo.invalid");
		if (!s_strDir.empty())
			system(("rm -rf '" + s_strDir + "'").c_str());
	}

	void SetUp() override
	{
		static int s_nTest = 0;
		m_strTag = s_strDir + "/t" + std::to_string(++s_nTest);
		m_strServiceLog = m_strTag + ".service.log";
	}
	void TearDown() override
	{
		m_pManager.reset();
		m_pHost.reset();
		m_pService.reset();
		CServerManager::ResetUniversePublicKeys();
	}

	void StartHost(const std::vector<std::string> &vecExtra = {})
	{
		m_nHostPort = FreeUDPPort();
		std::vector<std::string> vecArgs{std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", "127.0.0.1", "--key",
		                                 std::string(64, 'c'), "--discovery", "--discovery-port", std::to_string(m_nHostPort),
		                                 "--discovery-id", std::to_string(k_ulHostClientID), "--discovery-kelvoid",
		                                 std::to_string(k_ulHostAccount), "--discovery-name", "Far Host", "--discovery-log",
		                                 m_strTag + ".host.log"};
		vecArgs.insert(vecArgs.end(), vecExtra.begin(), vecExtra.end());
		m_pHost = std::make_unique<CProcess>(vecArgs, m_strTag + ".host.out");
		ASSERT_TRUE(BWaitReal([&] { return m_pHost->Output().find("answering discovery") != std::string::npos; }, k_nProcessStartBound))
		    << m_pHost->Output();
	}

	void StartService()
	{
		std::vector<std::string> vecArgs = {"/usr/bin/python3",
		                                    std::string(KL_SOURCE_DIR) + "/tools/remoteclientservice/remoteclientservice.py",
		                                    "--cert", s_strDir + "/server.pem", "--key", s_strDir + "/server.key",
		                                    "--proto-dir", std::string(KL_BINARY_DIR) + "/tools/remoteclientservice/py",
		                                    "--log", m_strServiceLog, "--host-client-id", std::to_string(k_ulHostClientID),
		                                    "--host-kelvoid", std::to_string(k_ulHostAccount), "--signal-key",
		                                    k_szSignalKeyHex};
		if (m_nHostPort) {
			vecArgs.push_back("--host-port");
			vecArgs.push_back(std::to_string(m_nHostPort));
		}
		m_pService = std::make_unique<CProcess>(vecArgs, m_strTag + ".service.out");
		std::string strLine;
		ASSERT_TRUE(BWaitReal(
		    [&] {
			    strLine = m_pService->Output();
			    return strLine.find("remoteclientservice https") != std::string::npos && strLine.find('\n') != std::string::npos;
		    },
		    k_nProcessStartBound))
		    << strLine;
		std::istringstream in(strLine.substr(strLine.find("remoteclientservice https")));
		std::string a, b, c, d;
		in >> a >> b >> m_nHTTPSPort >> c >> m_nWSSPort >> d >> m_nControlPort;
		ASSERT_GT(m_nControlPort, 0) << strLine;
		SetWebAPIHost(k_EWebAPIHostPublic, ("127.0.0.1:" + std::to_string(m_nHTTPSPort)).c_str());
	}

	void Command(const std::string &strCommand)
	{
		int h = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in sin{};
		sin.sin_family = AF_INET;
		sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		sin.sin_port = htons(uint16(m_nControlPort));
		sendto(h, strCommand.data(), strCommand.size(), 0, (sockaddr *)&sin, sizeof(sin));
		close(h);
		// The command is applied once the service logged it.
		ASSERT_TRUE(BWaitReal([&] { return ServiceLog().find("control " + strCommand) != std::string::npos; }, 60000));
	}
	std::string ServiceLog() const { return ReadFile(m_strServiceLog); }

	// Pumps fnPump until fnDone holds (real time, generous bound).
	static bool BPumpUntil(const std::function<void()> &fnPump, const std::function<bool()> &fnDone, int nMilliseconds = 90000)
	{
		return BWaitReal(
		    [&] {
			    fnPump();
			    return fnDone();
		    },
		    nMilliseconds);
	}

	// bPaired: the host's account (and one of universe 2) are among the paired accounts.
	void StartManager(bool bPaired = true)
	{
		if (bPaired)
			m_prefs.Write("paired_kelvoid.txt",
			              KnownServerIDToHex(k_ulHostAccount) + "\n" + KnownServerIDToHex(k_ulOtherUniverseAccount) + "\n");
		SetRemoteClientSessionFactory(CreateRemoteClientSession);
		m_pManager = std::make_unique<CServerManager>();
		m_pManager->SetLANDiscoveryEnabled(false);
		m_pManager->SetRemoteClientServiceEnabled(true);
		m_pManager->AddDelegate(&m_delegate);
		ASSERT_TRUE(m_pManager->BStart());
	}
	void PumpManager() { m_pManager->RunFrame(); }

	static std::string s_strDir;
	std::string m_strTag, m_strServiceLog;
	int m_nHostPort = 0, m_nHTTPSPort = 0, m_nWSSPort = 0, m_nControlPort = 0;
	std::unique_ptr<CProcess> m_pHost, m_pService;
	CTempPrefs m_prefs;
	CTestClock m_clock;
	CPairingRecordingDelegate m_delegate;
	std::unique_ptr<CServerManager> m_pManager;
};
std::string RemoteClientServiceTest::s_strDir;

TEST_F(RemoteClientServiceTest, ManagerConnectsRegistersAndFollowsRelayedHost)
{
	StartHost();
	StartService();
	StartManager();
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->BIsRemoteClientServiceConnected(); }))
	    << ServiceLog();
	EXPECT_EQ(m_delegate.Count("connected"), 1u);
	const std::string strLog = ServiceLog();
	EXPECT_EQ(CountText(strLog, "directory GET /IKelvoDirectory/GetCMListForConnect/v1/?cellid=0&cmtype=websockets"), 1);
	EXPECT_EQ(CountText(strLog, "websocket open /farcast/"), 1);
	EXPECT_EQ(CountText(strLog, "recv create_session_request"), 1);

	// Only the account of the session's universe is registered; the status the service relays
	// lists the demo host.
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->GetServers().count(k_ulHostClientID) != 0; }))
	    << ServiceLog();
	EXPECT_EQ(CountText(ServiceLog(), "registered account " + std::to_string(k_ulHostAccount)), 1);
	EXPECT_EQ(CountText(ServiceLog(), "registered account " + std::to_string(k_ulOtherUniverseAccount)), 0);
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostClientID).m_strHostname, "Far Host");
	EXPECT_GE(m_delegate.Count("updated " + std::to_string(k_ulHostClientID)), 1u);

	// Heard only through the service, the host stays past 60 s of silence...
	m_clock.Advance(70);
	for (int i = 0; i < 20; ++i)
		PumpManager();
	EXPECT_EQ(m_pManager->GetServers().count(k_ulHostClientID), 1u);
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostClientID)), 0u);

	// ... until the service says it went offline.
	m_pHost->End();
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->GetServers().count(k_ulHostClientID) == 0; }))
	    << ServiceLog();
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostClientID)), 1u);
	EXPECT_GE(CountText(ServiceLog(), "send offline"), 1);
	EXPECT_EQ(m_delegate.Count("disconnected"), 0u);
}

TEST_F(RemoteClientServiceTest, DroppedSocketDisconnectsOnceAndFetchesAgain)
{
	StartService();
	StartManager();
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->BIsRemoteClientServiceConnected(); }))
	    << ServiceLog();
	Command("drop");
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_delegate.Count("disconnected") == 1; })) << ServiceLog();
	// The new list fetch started in that same step.
	EXPECT_EQ(m_pManager->GetRemoteClientSession()->GetState(), (int)CRemoteClientSession::k_ESessionStateFetchingCMList);
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_delegate.Count("connected") == 2; })) << ServiceLog();
	EXPECT_EQ(m_delegate.Count("disconnected"), 1u);
	EXPECT_EQ(CountText(ServiceLog(), "directory GET"), 2);
	EXPECT_EQ(CountText(ServiceLog(), "recv create_session_request"), 2);
}

// Internet pairing through the service, with key exchange or with the key escrowed, then a
// streaming request that reaches the host only through the service.
class InternetPairingTest : public RemoteClientServiceTest, public ::testing::WithParamInterface<bool>
{
protected:
	void StartPairingHost()
	{
		m_strHostKeys = m_strTag + ".hostkeys";
		ASSERT_EQ(system(("mkdir -p '" + m_strHostKeys + "'").c_str()), 0);
		std::vector<std::string> vecArgs{"--pairing", "--pairing-store", m_strHostKeys, "--pairing-pin-file", m_strTag + ".pin",
		                                 "--pairing-grant-key-file", m_strTag + ".granted"};
		if (GetParam()) {
			vecArgs.push_back("--pairing-escrow-key");
			vecArgs.push_back(s_strDir + "/escrow.pem");
			ASSERT_TRUE(CServerManager::BSetUniversePublicKey(1, ReadFile(s_strDir + "/escrow.txt").c_str()));
		}
		StartHost(vecArgs);
	}
	int HostLines(const std::string &strLine) const { return CountText(ReadFile(m_strTag + ".host.log"), strLine); }
	std::string m_strHostKeys;
};

TEST_P(InternetPairingTest, PairsThroughTheServiceThenTheGrantComesBackRelayed)
{
	const bool bEscrow = GetParam();
	StartPairingHost();
	StartService();
	StartManager(false);
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->BIsRemoteClientServiceConnected(); }))
	    << ServiceLog();

	m_pManager->StartRemotePairing();
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingPairing);
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_delegate.Count("pairing started") == 1; })) << ServiceLog();
	ASSERT_EQ(m_pManager->GetState(), k_EStatePairingRemote);
	// The service keeps the request once it read it.
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return CountText(ServiceLog(), "recv set_pairing_info_request") == 1; }))
	    << ServiceLog();
	EXPECT_EQ(CountText(ServiceLog(), "recv start_pairing_request"), 1);
	// The PIN the service handed out is the one the device shows.
	const std::string strPIN = m_pManager->GetPairingPIN();
	EXPECT_EQ(CountText(ServiceLog(), "pin: " + strPIN), 1) << strPIN;

	// The user types it into the host.
	{
		std::ofstream(m_strTag + ".pin") << strPIN << "\n";
	}
	Command("pin " + strPIN);
	const std::string strAuthorized = "authorized " + std::to_string(k_ulHostClientID);
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_delegate.Count(strAuthorized) == 1; }))
	    << ServiceLog() << ReadFile(m_strTag + ".host.log");
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	EXPECT_EQ(HostLines(bEscrow ? "pairing\tauthorization\tescrow" : "pairing\tauthorization\tkey exchange"), 1);
	EXPECT_EQ(m_delegate.m_vecEvents.end(),
	          std::find_if(m_delegate.m_vecEvents.begin(), m_delegate.m_vecEvents.end(),
	                       [](const std::string &s) { return s.rfind("failed", 0) == 0; }));

	// Both sides filed the same key (the host once the device confirmed it, or at once in escrow
	// mode); the account is registered for status updates.
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return HostLines("pairing\tpaired\tsaved") == 1; }))
	    << ReadFile(m_strTag + ".host.log");
	const std::string strClientKey = m_prefs.Read(PairingKeyFileName(k_ulHostClientID, k_ulHostAccount));
	EXPECT_EQ(strClientKey.size(), 65u);
	EXPECT_EQ(strClientKey, ReadFile(m_strHostKeys + "/" + KnownServerIDToHex(m_pManager->GetClientID()) + ".key"));
	EXPECT_EQ(CountText(ServiceLog(), "recv remote_packet"), bEscrow ? 0 : 1) << "the confirmation of a key exchange";
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->GetServers().count(k_ulHostClientID) != 0; }))
	    << ServiceLog();
	EXPECT_GE(CountText(ServiceLog(), "registered account " + std::to_string(k_ulHostAccount)), 1);
	EXPECT_TRUE(m_pManager->BIsServiceServer(k_ulHostClientID));

	// The streaming request goes as a remote packet with the device token; the relayed grant
	// keeps the empty sender address and its session key is the host's.
	m_pManager->StartStreaming(k_ulHostClientID, "");
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); },
	                       [&] { return m_pManager->GetState() == k_EStateStreaming || m_pManager->GetState() == k_EStateIdle; }))
	    << ServiceLog() << ReadFile(m_strTag + ".host.log");
	ASSERT_EQ(m_pManager->GetState(), k_EStateStreaming);
	EXPECT_GE(CountText(ServiceLog(), "remote packet type 5 device_token set"), 1);
	EXPECT_EQ(CountText(ServiceLog(), "remote packet type 5 device_token unset"), 0);
	EXPECT_FALSE(m_pManager->GetStreamingServerAddress().BIsValid());
	EXPECT_EQ(HexOf(m_pManager->GetSessionKey()), Trimmed(ReadFile(m_strTag + ".granted")));
	EXPECT_EQ(m_pManager->GetStreamingKelvoID(), k_ulHostAccount);
	m_pManager->StopStreaming(k_EServerRequestResultOK);
}

INSTANTIATE_TEST_SUITE_P(KeyExchangeAndEscrow, InternetPairingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Escrow" : "KeyExchange"; });

TEST_F(RemoteClientServiceTest, SocketLostWhilePairingFailsTheRequestBeforeTheDisconnect)
{
	StartService();
	StartManager(false);
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->BIsRemoteClientServiceConnected(); }))
	    << ServiceLog();
	m_pManager->StartRemotePairing();
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_pManager->GetState() == k_EStatePairingRemote; }))
	    << ServiceLog();
	m_delegate.m_vecEvents.clear();
	Command("drop");
	ASSERT_TRUE(BPumpUntil([&] { PumpManager(); }, [&] { return m_delegate.Count("disconnected") == 1; })) << ServiceLog();
	EXPECT_EQ(m_delegate.m_vecEvents, (std::vector<std::string>{"failed 18", "disconnected"}));
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	// The new list fetch started in that same step.
	EXPECT_EQ(m_pManager->GetRemoteClientSession()->GetState(), (int)CRemoteClientSession::k_ESessionStateFetchingCMList);
}

// klhosts, with LAN discovery off: pairs through the service with a host it never heard, lists
// it as the service relays it, and asks it for a stream, whose grant comes back relayed.
TEST_F(RemoteClientServiceTest, KlhostsPairsListsAndAsksForAStreamThroughTheService)
{
	const std::string strHostKeys = m_strTag + ".hostkeys";
	ASSERT_EQ(system(("mkdir -p '" + strHostKeys + "' '" + m_strTag + ".prefs'").c_str()), 0);
	StartHost({"--pairing", "--pairing-store", strHostKeys, "--pairing-pin-file", m_strTag + ".pin", "--pairing-grant-key-file",
	           m_strTag + ".granted"});
	StartService();
	char szHost[32];
	snprintf(szHost, sizeof(szHost), "%016llx", (unsigned long long)k_ulHostClientID);
	auto klhosts = [&](const std::string &strCommand, std::vector<std::string> vecExtra, const std::string &strName) {
		std::vector<std::string> vecArgs{std::string(KL_BINARY_DIR) + "/tools/klhosts/klhosts", strCommand};
		vecArgs.insert(vecArgs.end(), vecExtra.begin(), vecExtra.end());
		for (const char *psz : {"--service", "", "--service-ca", "", "--no-lan", "--prefs", "", "--seconds", "240"})
			vecArgs.push_back(psz);
		const size_t i = vecArgs.size() - 9;
		vecArgs[i + 1] = "127.0.0.1:" + std::to_string(m_nHTTPSPort);
		vecArgs[i + 3] = s_strDir + "/ca.pem";
		vecArgs[i + 6] = m_strTag + ".prefs";
		return std::make_unique<CProcess>(vecArgs, m_strTag + "." + strName + ".out");
	};
	auto waitExit = [](CProcess &process) {
		int nExit = -2;
		EXPECT_TRUE(BWaitReal([&] { return process.BExited(&nExit); }, 180000)) << process.Output();
		return nExit;
	};

	// Pairing: the PIN the service handed out, typed into the host.
	const std::string strPINFile = m_strTag + ".klhosts.pin";
	std::unique_ptr<CProcess> pPair = klhosts("pair", {szHost, "--pin-file", strPINFile}, "pair");
	std::string strPIN;
	ASSERT_TRUE(BWaitReal([&] { return !(strPIN = Trimmed(ReadFile(strPINFile))).empty(); }, k_nProcessStartBound))
	    << pPair->Output() << ServiceLog();
	{
		std::ofstream(m_strTag + ".pin") << strPIN << "\n";
	}
	ASSERT_TRUE(BWaitReal([&] { return CountText(ServiceLog(), "recv set_pairing_info_request") == 1; }, k_nProcessStartBound)) << ServiceLog();
	Command("pin " + strPIN);
	EXPECT_EQ(waitExit(*pPair), 0) << pPair->Output() << ServiceLog();
	EXPECT_NE(pPair->Output().find(std::string("klhosts: paired with ") + szHost + " through the remote-client service"),
	          std::string::npos)
	    << pPair->Output();

	// The paired host is listed as the service relays it.
	std::unique_ptr<CProcess> pList = klhosts("list", {}, "list");
	ASSERT_TRUE(BWaitReal([&] { return pList->Output().find(std::string("added\tFar Host\t") + szHost) != std::string::npos; },
	                      k_nProcessStartBound))
	    << pList->Output() << ServiceLog();
	pList->End();

	// The streaming request goes through the service and the grant comes back relayed.
	std::unique_ptr<CProcess> pStream = klhosts("stream", {szHost}, "stream");
	EXPECT_EQ(waitExit(*pStream), 0) << pStream->Output() << "\npairing:\n" << pPair->Output() << "\nlist:\n"
	                                 << pList->Output() << "\nsettings: " << ListFiles(m_strTag + ".prefs") << ServiceLog();
	EXPECT_NE(pStream->Output().find("through the remote-client service\n"), std::string::npos) << pStream->Output();
	EXPECT_NE(pStream->Output().find("klhosts: granted through the remote-client service (transport 1, 32-byte session key)"),
	          std::string::npos)
	    << pStream->Output();
	EXPECT_GE(CountText(ServiceLog(), "remote packet type 5 device_token set"), 1);
	EXPECT_EQ(Trimmed(ReadFile(m_strTag + ".granted")).size(), 64u);
}

class RemoteClientSessionLive : public RemoteClientServiceTest
{
protected:
	void StartSession()
	{
		m_pSession = std::make_unique<CRemoteClientSession>(&m_sessionDelegate, 1, 0);
		ASSERT_TRUE(m_pSession->BConnect());
	}
	bool BPumpSessionUntil(const std::function<bool()> &fnDone, int nMilliseconds = 90000)
	{
		return BPumpUntil([&] { m_pSession->RunFrame(); }, fnDone, nMilliseconds);
	}
	void TearDown() override
	{
		m_pSession.reset();
		RemoteClientServiceTest::TearDown();
	}
	CSessionLogCapture m_log;
	CRecordingSessionDelegate m_sessionDelegate;
	std::unique_ptr<CRemoteClientSession> m_pSession;
};

TEST_F(RemoteClientSessionLive, ServerMessageSwitches)
{
	StartService();
	StartSession();
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_pSession->GetState() == 5; })) << ServiceLog();
	EXPECT_EQ(m_sessionDelegate.m_vecEvents, std::vector<std::string>{"connected"});
	m_sessionDelegate.m_vecEvents.clear();

	// A message of 100 KB in fragments arrives as one.
	Command("fragments 100000");
	ASSERT_TRUE(BPumpSessionUntil([&] { return !m_sessionDelegate.m_vecEvents.empty(); })) << ServiceLog();
	ASSERT_EQ(m_sessionDelegate.m_vecEvents.size(), 1u);
	const std::string &strEvent = m_sessionDelegate.m_vecEvents[0];
	ASSERT_EQ(strEvent.size(), std::string("packet ").size() + 100000);
	for (size_t i = 0; i < 100000; i += 997)
		ASSERT_EQ((uint8)strEvent[7 + i], uint8((i * 7) % 251)) << i;
	EXPECT_GE(CountText(ServiceLog(), "in 7 fragments"), 1);
	m_sessionDelegate.m_vecEvents.clear();

	// Junk and an empty oneof: a log line, nothing for the delegate.
	Command("junk");
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_log.Count("Failed parsing message from CM") == 1; }));
	Command("empty-oneof");
	m_pSession->StartPairing();
	ASSERT_TRUE(BPumpSessionUntil([&] { return !m_sessionDelegate.m_vecEvents.empty(); }));
	EXPECT_EQ(m_sessionDelegate.m_vecEvents.size(), 1u);
	EXPECT_EQ(m_sessionDelegate.m_vecEvents[0].rfind("pin ", 0), 0u) << m_sessionDelegate.m_vecEvents[0];
	m_sessionDelegate.m_vecEvents.clear();

	// A result other than 1: the pairing call is refused.
	Command("result 2");
	m_pSession->StartPairing();
	ASSERT_TRUE(BPumpSessionUntil([&] { return !m_sessionDelegate.m_vecEvents.empty(); }));
	EXPECT_EQ(m_sessionDelegate.m_vecEvents, std::vector<std::string>{"pairing failed"});
	EXPECT_EQ(m_log.Count("StartPairing failed"), 1);
	EXPECT_EQ(m_pSession->GetState(), 5);
}

TEST_F(RemoteClientSessionLive, RefusedCreateSessionWaitsAndDirectoryEndpointsAreTriedInOrder)
{
	StartService();
	Command("refuse-create on");
	// Two refused endpoints (nothing listens on the first), then the service.
	const int nDeadPort = FreeUDPPort();
	Command("list {\"endpoint\":\"127.0.0.1:" + std::to_string(nDeadPort) + "\"},{\"endpoint\":\"u@h\"},{\"endpoint\":\"127.0.0.1:{WSS}\"}");
	StartSession();
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_pSession->GetState() == 4; })) << ServiceLog();
	EXPECT_EQ(m_log.Matching("Connecting to"),
	          (std::vector<std::string>{"Connecting to wss://127.0.0.1:" + std::to_string(nDeadPort) + "/farcast/",
	                                    "Connecting to wss://127.0.0.1:" + std::to_string(m_nWSSPort) + "/farcast/"}));
	EXPECT_EQ(m_log.Count("Couldn't connect to Remote Client service"), 1);
	EXPECT_EQ(m_log.Count("Ignoring Remote Client service endpoint"), 1);
	EXPECT_TRUE(m_sessionDelegate.m_vecEvents.empty());

	// The wait runs on the test clock; then a new list, and this time the service says yes.
	Command("refuse-create off");
	m_clock.Advance(30);
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_pSession->GetState() == 5; })) << ServiceLog();
	EXPECT_EQ(CountText(ServiceLog(), "directory GET"), 2);
}

TEST_F(RemoteClientSessionLive, DirectoryWithoutEndpointsWaits)
{
	StartService();
	Command("list-status 404");
	StartSession();
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_pSession->GetState() == 4; })) << ServiceLog();
	EXPECT_EQ(m_log.Count("Connecting to"), 0);
}

// A discovery request sent as a remote packet reaches the demo host as a UDP datagram; its status
// answer comes back as a reply packet.
TEST_F(RemoteClientSessionLive, RemotePacketReachesHostAndAnswerComesBack)
{
	StartHost();
	StartService();
	StartSession();
	ASSERT_TRUE(BPumpSessionUntil([&] { return m_pSession->GetState() == 5; })) << ServiceLog();
	m_sessionDelegate.m_vecEvents.clear();
	CMsgRemoteClientBroadcastDiscovery request;
	request.set_seq_num(41);
	request.add_client_ids(k_ulHostClientID);
	const std::string strFrame = TestFrame(0x0102030405060708ull, 0, request.SerializeAsString());
	m_pSession->SendRemotePacket(k_ulHostAccount, strFrame.data(), (uint32)strFrame.size());
	ASSERT_TRUE(BPumpSessionUntil([&] { return !m_sessionDelegate.m_vecEvents.empty(); })) << ServiceLog();
	EXPECT_EQ(CountText(ServiceLog(), "remote packet type 0 device_token unset"), 1);

	// The answer is the host's status frame, as the host sent it.
	const std::string &strEvent = m_sessionDelegate.m_vecEvents[0];
	ASSERT_EQ(strEvent.rfind("packet ", 0), 0u) << strEvent;
	const std::string strPacket = strEvent.substr(7);
	ASSERT_GT(strPacket.size(), 12u);
	uint32 cubHeader = 0;
	memcpy(&cubHeader, strPacket.data() + 8, 4);
	ASSERT_LE(12 + cubHeader, strPacket.size());
	CMsgRemoteClientBroadcastHeader header;
	ASSERT_TRUE(header.ParseFromString(strPacket.substr(12, cubHeader)));
	EXPECT_EQ(header.client_id(), k_ulHostClientID);
	EXPECT_EQ(header.msg_type(), k_ERemoteClientBroadcastMsgStatus);
}

TEST_F(RemoteClientServiceTest, TransportSignalReachesServiceAndSignedReplyComesBack)
{
	StartService();
	std::vector<uint8> vecKey;
	for (size_t i = 0; i + 1 < sizeof(k_szSignalKeyHex); i += 2)
		vecKey.push_back((uint8)std::stoi(std::string(k_szSignalKeyHex + i, 2), nullptr, 16));
	CSignalTransport *pTransport = new CSignalTransport; // one reference, ours
	std::unique_ptr<CSignalTransport, void (*)(CSignalTransport *)> release(pTransport, [](CSignalTransport *p) { p->Release(); });
	pTransport->m_vecOutgoing.push_back("offer-1");
	{
		CStreamTransportClient client(pTransport, 1, 0, k_ulHostAccount, vecKey.data(), (uint32)vecKey.size());
		ASSERT_TRUE(BPumpUntil([&] { client.RunFrame(); }, [&] { return !pTransport->m_vecReceived.empty(); })) << ServiceLog();
		EXPECT_EQ(pTransport->m_vecReceived, std::vector<std::string>{"answer:offer-1"});
		EXPECT_EQ(CountText(ServiceLog(), "hmac ok"), 1);
		EXPECT_EQ(CountText(ServiceLog(), "hmac bad"), 0);
		EXPECT_EQ(client.GetPendingSignalCount(), 0u);
	}
}

// klhosts as a user runs it by hand: the service named is not there (a closed port), and a list
// that hears nobody.
TEST(KlhostsRegressions, AClosedServicePortEndsPairingWithAClearErrorAndAnEmptyListSaysSo)
{
	char szDir[] = "/tmp/kl-klhosts-XXXXXX";
	ASSERT_NE(mkdtemp(szDir), nullptr);
	const std::string strDir = szDir;
	// A port nothing listens on: bound once to learn a free number, then closed.
	int h = socket(AF_INET, SOCK_STREAM, 0);
	ASSERT_GE(h, 0);
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(bind(h, reinterpret_cast<sockaddr *>(&sin), sizeof(sin)), 0);
	socklen_t cb = sizeof(sin);
	ASSERT_EQ(getsockname(h, reinterpret_cast<sockaddr *>(&sin), &cb), 0);
	close(h);
	const std::string strKlhosts = std::string(KL_BINARY_DIR) + "/tools/klhosts/klhosts";
	const std::string strService = "127.0.0.1:" + std::to_string(ntohs(sin.sin_port));
	{
		CProcess pair({strKlhosts, "pair", "4b4c52454d4f5445", "--no-lan", "--service", strService, "--seconds", "600", "--prefs",
		               strDir + "/prefs"},
		              strDir + "/pair.out");
		int nExit = -2;
		// The tool gives up after its own bound of seconds; this only keeps a hang from lasting.
		ASSERT_TRUE(BWaitReal([&] { return pair.BExited(&nExit); }, k_nProcessStartBound)) << pair.Output();
		// A run that could not do its job (1 is for arguments it cannot use).
		EXPECT_EQ(nExit, 2) << pair.Output();
		EXPECT_NE(pair.Output().find("klhosts: the remote-client service at " + strService + " did not answer within"),
		          std::string::npos)
		    << pair.Output();
	}
	{
		CProcess list({strKlhosts, "list", "--no-lan", "--seconds", "1", "--prefs", strDir + "/prefs"}, strDir + "/list.out");
		int nExit = -2;
		ASSERT_TRUE(BWaitReal([&] { return list.BExited(&nExit); }, k_nProcessStartBound)) << list.Output();
		EXPECT_EQ(nExit, 0) << list.Output();
		EXPECT_NE(list.Output().find("klhosts: no hosts found"), std::string::npos) << list.Output();
	}
	ASSERT_EQ(system(("rm -rf '" + strDir + "'").c_str()), 0);
}

} // namespace
