// Discovery end to end: the client (this process, with a real discovery socket) in a network
// namespace of its own, a demo host in each of two more, joined by veth pairs with an IPv4 /24
// each and link-local IPv6 without duplicate address detection. Broadcasts, ff02::1 and wake-up
// packets stay inside these namespaces, which each case makes and removes.
//
// Each case runs twice: the outer run (what ctest starts) re-executes this binary for that case
// under `unshare --net`; the inner run makes the two host namespaces with `ip netns add kl-...`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/netnssweep.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"
#include "tests/streaming/client/servers/servermanagertestutil.h"

extern char **environ;

namespace
{
const char k_szInnerRunVariable[] = "KL_DISCOVERY_NETNS_OUTER";
const uint64 k_ulHostA = 0x4b4c000000000aa1ull;
const uint64 k_ulHostB = 0x4b4c000000000bb2ull;
// Bound of a wait on real processes and packets: generous, as a slow (sanitized) build on a busy
// machine may take seconds where a plain one takes milliseconds. Waits poll and end at the event.
const int k_nSlowWaitMs = 60000;

std::string NetworkNamespaceID()
{
	struct stat st;
	if (stat("/proc/self/ns/net", &st) != 0)
		return std::string();
	return std::to_string((unsigned long long)st.st_ino);
}

std::string ReadText(const std::string &sPath)
{
	std::ifstream f(sPath);
	return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The lines of a host's discovery log, split at tabs.
std::vector<std::vector<std::string>> LogLines(const std::string &sPath)
{
	std::vector<std::vector<std::string>> vec;
	std::istringstream in(ReadText(sPath));
	for (std::string sLine; std::getline(in, sLine);) {
		std::vector<std::string> cols;
		std::istringstream c(sLine);
		for (std::string s; std::getline(c, s, '\t');)
			cols.push_back(s);
		vec.push_back(cols);
	}
	return vec;
}

int System(const std::string &sCommand)
{
	return system((sCommand + " >/dev/null 2>&1").c_str());
}

class CChildProcess
{
public:
	CChildProcess(const std::vector<std::string> &vecArgs, const std::string &sOutputPath) : m_sOutput(sOutputPath)
	{
		std::vector<std::string> vecCopy = vecArgs;
		std::vector<char *> vecArgv;
		for (std::string &s : vecCopy)
			vecArgv.push_back(s.data());
		vecArgv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, m_sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
		if (posix_spawnp(&m_pid, vecArgv[0], &actions, nullptr, vecArgv.data(), environ) != 0)
			m_pid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}
	~CChildProcess() { End(); }
	pid_t Pid() const { return m_pid; }
	std::string Output() const { return ReadText(m_sOutput); }
	void Signal(int nSignal)
	{
		if (m_pid > 0)
			kill(m_pid, nSignal);
	}
	// SIGTERM (after SIGCONT), then SIGKILL after 10 s; always reaped.
	void End()
	{
		if (m_pid <= 0)
			return;
		kill(m_pid, SIGCONT);
		kill(m_pid, SIGTERM);
		int nStatus = 0;
		for (int i = 0; i < 1000 && waitpid(m_pid, &nStatus, WNOHANG) == 0; ++i)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		if (waitpid(m_pid, &nStatus, WNOHANG) == 0) {
			kill(m_pid, SIGKILL);
			waitpid(m_pid, &nStatus, 0);
		}
		m_pid = -1;
	}

private:
	pid_t m_pid = -1;
	std::string m_sOutput;
};

struct Host_t
{
	std::string m_sNamespace, m_sAddress, m_sBroadcast, m_sLog, m_sFlags;
	uint64 m_ulClientID = 0;
	std::unique_ptr<CChildProcess> m_pProcess;
};

class DiscoveryInNamespaces : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (getenv(k_szInnerRunVariable))
			return;
		KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
		                           "the hosts run in network namespaces of their own");
	}

	// Outer run: the case again, in a namespace of its own.
	bool BRunOutside()
	{
		if (getenv(k_szInnerRunVariable))
			return false;
		const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
		bool bPassed = false;
		std::string sOutput = RunSelfInNewNamespace("--net", std::string(k_szInnerRunVariable) + "=" + NetworkNamespaceID(),
		                                            std::string(pInfo->test_suite_name()) + "." + pInfo->name(), 1, &bPassed);
		EXPECT_TRUE(bPassed) << sOutput;
		return true;
	}

	// Inner run: the two host namespaces, their links and hosts.
	void MakeTopology()
	{
		ASSERT_NE(NetworkNamespaceID(), std::string(getenv(k_szInnerRunVariable))) << "not in a namespace of its own";
		m_sTag = "kl-disc-" + std::to_string(getpid());
		RemoveNamespacesOfEndedProcesses("kl-disc");
		m_sWork = m_prefs.Path() + "work/";
		ASSERT_EQ(System("mkdir -p " + m_sWork), 0);
		ASSERT_EQ(System("sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0"), 0);
		ASSERT_EQ(System("ip link set lo up"), 0);
		const char *rgszSide[2] = { "a", "b" };
		for (int i = 0; i < 2; ++i) {
			Host_t &host = m_rgHosts[i];
			host.m_sNamespace = m_sTag + "-" + rgszSide[i];
			host.m_sAddress = "10.71." + std::to_string(i + 1) + ".2";
			host.m_sBroadcast = "10.71." + std::to_string(i + 1) + ".255";
			host.m_ulClientID = i == 0 ? k_ulHostA : k_ulHostB;
			host.m_sLog = m_sWork + rgszSide[i] + ".log";
			host.m_sFlags = m_sWork + rgszSide[i] + ".flags";
			const std::string sNS = host.m_sNamespace, sClientIf = std::string("kdc") + rgszSide[i],
			                  sHostIf = std::string("kdh") + rgszSide[i];
			ASSERT_EQ(System("ip netns add " + sNS), 0);
			m_vecNamespaces.push_back(sNS);
			const std::string sIn = "ip netns exec " + sNS + " ";
			ASSERT_EQ(System(sIn + "sysctl -qw net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0"), 0);
			ASSERT_EQ(System(sIn + "ip link set lo up"), 0);
			ASSERT_EQ(System("ip link add " + sClientIf + " type veth peer name " + sHostIf), 0);
			ASSERT_EQ(System("ip link set " + sHostIf + " netns " + sNS), 0);
			ASSERT_EQ(System("ip addr add 10.71." + std::to_string(i + 1) + ".1/24 broadcast " + host.m_sBroadcast + " dev " + sClientIf), 0);
			ASSERT_EQ(System(sIn + "ip addr add " + host.m_sAddress + "/24 broadcast " + host.m_sBroadcast + " dev " + sHostIf), 0);
			ASSERT_EQ(System("ip link set " + sClientIf + " up"), 0);
			ASSERT_EQ(System(sIn + "ip link set " + sHostIf + " up"), 0);
			std::ofstream(host.m_sFlags) << "";
			StartHost(&host);
		}
		// Link-local IPv6 on both links before the client sends.
		ASSERT_TRUE(BWaitReal([] { return RunCommandOutput("ip -6 addr show scope link | grep -c 'inet6 fe80'") == "2\n"; }, k_nSlowWaitMs));
	}

	void StartHost(Host_t *pHost)
	{
		std::vector<std::string> vecArgs = { "ip", "netns", "exec", pHost->m_sNamespace,
			std::string(KL_BINARY_DIR) + "/tools/demohost/demohost", "--address", pHost->m_sAddress, "--key",
			std::string(64, 'c'), "--discovery", "--discovery-id", std::to_string(pHost->m_ulClientID), "--discovery-name",
			pHost == &m_rgHosts[0] ? "Host A" : "Host B", "--discovery-ip", pHost->m_sAddress, "--discovery-mac",
			"02:00:00:00:00:0a", "--discovery-mac", "02-00-00-00-00-0B", "--discovery-flags-file", pHost->m_sFlags,
			"--discovery-log", pHost->m_sLog, "--discovery-wake" };
		pHost->m_pProcess = std::make_unique<CChildProcess>(vecArgs, pHost->m_sLog + ".out");
		ASSERT_TRUE(BWaitReal([&] { return pHost->m_pProcess->Output().find("answering discovery") != std::string::npos; }, k_nSlowWaitMs))
			<< pHost->m_pProcess->Output();
	}

	void TearDown() override
	{
		m_pManager.reset();
		for (Host_t &host : m_rgHosts)
			host.m_pProcess.reset();
		for (const std::string &sNS : m_vecNamespaces)
			System("ip netns del " + sNS);
	}

	static bool BWaitReal(const std::function<bool()> &fnDone, int nMilliseconds)
	{
		auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
		while (!fnDone()) {
			if (std::chrono::steady_clock::now() > tEnd)
				return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return true;
	}

	// Pumps the manager (test clock standing still) until the condition holds.
	bool BPumpUntil(const std::function<bool()> &fnDone, int nMilliseconds = k_nSlowWaitMs)
	{
		return BWaitReal(
			[&] {
				m_pManager->RunFrame();
				return fnDone();
			},
			nMilliseconds);
	}
	void PumpFor(int nMilliseconds)
	{
		BPumpUntil([] { return false; }, nMilliseconds);
	}

	void StartClient()
	{
		m_pManager = std::make_unique<CServerManager>();
		m_pManager->AddDelegate(&m_delegate);
	}

	bool BListed(uint64 ulID) const { return m_pManager->GetServers().count(ulID) != 0; }

	CTempPrefs m_prefs;
	CTestClock m_clock;
	std::string m_sTag, m_sWork;
	Host_t m_rgHosts[2];
	std::vector<std::string> m_vecNamespaces;
	CRecordingDelegate m_delegate;
	std::unique_ptr<CServerManager> m_pManager;
};

TEST_F(DiscoveryInNamespaces, FullDiscoveryFlagsExpiryAndOffline)
{
	if (BRunOutside())
		return;
	MakeTopology();
	StartClient();
	m_pManager->EnableFullDiscovery();
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BPumpUntil([&] { return BListed(k_ulHostA) && BListed(k_ulHostB); }));
	EXPECT_EQ(m_pManager->GetServerInfo(k_ulHostA).m_strHostname, "Host A");
	EXPECT_TRUE(m_pManager->GetServerInfo(k_ulHostB).m_bStreamingEnabled);
	EXPECT_EQ(AddressString(m_pManager->GetServerAddress(k_ulHostA), true), "10.71.1.2");

	// The first request was one broadcast: four copies, a directed IPv4 broadcast and ff02::1 on
	// each link, so each host saw one of each, naming nobody. One copy's answer lists a host; the
	// other copy may still be on its way to the host's log (a slow build on a busy machine).
	auto CountFirstRequestCopies = [](const Host_t &host, int *pcDirected, int *pcAllNodes) {
		*pcDirected = *pcAllNodes = 0;
		for (const auto &cols : LogLines(host.m_sLog)) {
			if (cols.size() < 4 || cols[0] != "discovery" || cols[3] != "1")
				continue;
			*pcDirected += cols[2] == host.m_sBroadcast;
			*pcAllNodes += cols[2] == "ff02::1";
			EXPECT_EQ(cols.size() > 4 ? cols[4] : "", "") << host.m_sLog;
		}
	};
	for (const Host_t &host : m_rgHosts) {
		int cDirected = 0, cAllNodes = 0;
		BWaitReal([&] {
			CountFirstRequestCopies(host, &cDirected, &cAllNodes);
			return cDirected >= 1 && cAllNodes >= 1;
		}, k_nSlowWaitMs);
		EXPECT_EQ(cDirected, 1) << ReadText(host.m_sLog);
		EXPECT_EQ(cAllNodes, 1) << ReadText(host.m_sLog);
	}

	// A flag switched on host A: one update. The same status again: none.
	const std::string sUpdatedA = "updated " + std::to_string(k_ulHostA);
	PumpFor(300);
	const size_t cUpdates = m_delegate.Count(sUpdatedA);
	std::ofstream(m_rgHosts[0].m_sFlags) << "games_running\n";
	m_pManager->RefreshServers();
	ASSERT_TRUE(BPumpUntil([&] { return m_pManager->GetServerInfo(k_ulHostA).m_bGamesRunning; }));
	PumpFor(500);
	EXPECT_EQ(m_delegate.Count(sUpdatedA), cUpdates + 1);
	const size_t cLines = LogLines(m_rgHosts[0].m_sLog).size();
	m_pManager->RefreshServers();
	ASSERT_TRUE(BWaitReal([&] { return LogLines(m_rgHosts[0].m_sLog).size() > cLines; }, k_nSlowWaitMs));
	PumpFor(500);
	EXPECT_EQ(m_delegate.Count(sUpdatedA), cUpdates + 1);

	// Host A stopped: still listed 29 s after its last status, gone at 30 s (test clock).
	m_rgHosts[0].m_pProcess->Signal(SIGSTOP);
	PumpFor(300);
	const int64 tLastA = m_pManager->GetServerInfo(k_ulHostA).m_tLastSeen;
	m_clock.Advance(double(tLastA + 29 - CServerManager::NowSeconds()));
	PumpFor(500);
	EXPECT_TRUE(BListed(k_ulHostA));
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 0u);
	m_clock.Advance(1);
	m_pManager->RunFrame();
	EXPECT_FALSE(BListed(k_ulHostA));
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostA)), 1u);
	EXPECT_TRUE(BListed(k_ulHostB));

	// Host B ends: its Offline removes it at once, the clock standing still.
	m_rgHosts[1].m_pProcess->End();
	ASSERT_TRUE(BPumpUntil([&] { return !BListed(k_ulHostB); }, k_nSlowWaitMs));
	EXPECT_EQ(m_delegate.Count("removed " + std::to_string(k_ulHostB)), 1u);
}

TEST_F(DiscoveryInNamespaces, KnownServerFoundByUnicastAndNamedInTheBroadcast)
{
	if (BRunOutside())
		return;
	MakeTopology();
	m_prefs.Write(KnownServerIDToHex(k_ulHostA) + "/network_addresses.txt", "10.71.1.2\n");
	StartClient();
	m_pManager->AddKnownServer(k_ulHostA);
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BPumpUntil([&] { return BListed(k_ulHostA); }));
	PumpFor(1000);
	EXPECT_FALSE(BListed(k_ulHostB));

	int cUnicast = 0, cNamedA = 0;
	for (const auto &cols : LogLines(m_rgHosts[0].m_sLog)) {
		if (cols.size() < 4 || cols[0] != "discovery" || cols[3] != "1")
			continue;
		if (cols[2] == "10.71.1.2") {
			++cUnicast;
			EXPECT_EQ(cols.size(), 4u); // no ids in a unicast request
		} else {
			ASSERT_EQ(cols.size(), 5u);
			EXPECT_EQ(cols[4], std::to_string(k_ulHostA));
			++cNamedA;
		}
	}
	EXPECT_EQ(cUnicast, 1) << ReadText(m_rgHosts[0].m_sLog);
	EXPECT_EQ(cNamedA, 2) << ReadText(m_rgHosts[0].m_sLog);
	// Host B heard the broadcast naming A only, and did not answer.
	int cHeardByB = 0;
	for (const auto &cols : LogLines(m_rgHosts[1].m_sLog))
		if (cols.size() == 5 && cols[0] == "discovery" && cols[3] == "1" && cols[4] == std::to_string(k_ulHostA))
			++cHeardByB;
	EXPECT_EQ(cHeardByB, 2) << ReadText(m_rgHosts[1].m_sLog);
}

TEST_F(DiscoveryInNamespaces, WakeServerSendsTwoPacketsPerMACToEachAddressAndTheBroadcast)
{
	if (BRunOutside())
		return;
	MakeTopology();
	StartClient();
	m_pManager->EnableFullDiscovery();
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_TRUE(BPumpUntil([&] { return BListed(k_ulHostA) && m_pManager->GetKnownServer(k_ulHostA)->m_vecAddresses.size() >= 2; }));
	PumpFor(300);
	const KnownServer_t record = *m_pManager->GetKnownServer(k_ulHostA);
	ASSERT_EQ(record.m_vecHardwareAddresses.size(), 2u);
	m_pManager->WakeServer(k_ulHostA);

	// Per MAC: two to each known address and two to each link's broadcast (IPv4 and ff02::1).
	const size_t cExpectedA = 2 * 2 * (record.m_vecAddresses.size() + 2);
	auto wakes = [](const Host_t &host) {
		std::vector<std::vector<std::string>> vec;
		for (const auto &cols : LogLines(host.m_sLog))
			if (cols.size() == 5 && cols[0] == "wake")
				vec.push_back(cols);
		return vec;
	};
	ASSERT_TRUE(BWaitReal([&] { return wakes(m_rgHosts[0]).size() >= cExpectedA && wakes(m_rgHosts[1]).size() >= 8; }, k_nSlowWaitMs))
		<< ReadText(m_rgHosts[0].m_sLog);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	std::map<std::string, int> mapTo;
	for (const auto &cols : wakes(m_rgHosts[0])) {
		EXPECT_EQ(cols[3], "102");
		EXPECT_TRUE(cols[4] == "02000000000a" || cols[4] == "02000000000b") << cols[4];
		++mapTo[cols[2] + " " + cols[4]];
	}
	EXPECT_EQ(wakes(m_rgHosts[0]).size(), cExpectedA);
	for (const char *pszMAC : { "02000000000a", "02000000000b" }) {
		for (const KnownServerAddress_t &address : record.m_vecAddresses) {
			std::string sTo = AddressString(address.m_adr, true);
			sTo = sTo.substr(0, sTo.find('%'));
			EXPECT_EQ(mapTo[sTo + " " + pszMAC], 2) << sTo;
		}
		EXPECT_EQ(mapTo[m_rgHosts[0].m_sBroadcast + " " + pszMAC], 2);
		EXPECT_EQ(mapTo[std::string("ff02::1 ") + pszMAC], 2);
	}
	// Host B gets the broadcast copies only.
	EXPECT_EQ(wakes(m_rgHosts[1]).size(), 8u);
}
} // namespace
