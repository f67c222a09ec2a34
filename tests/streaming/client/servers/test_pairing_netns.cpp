// Pairing end to end: the client (this process, with a real discovery socket) in a network
// namespace of its own, a demo host answering discovery, pairing and streaming requests in
// another, joined by a veth pair. Fresh preferences: the streaming request is answered
// Unauthorized, the test types the PIN the client shows into the host, the key exchange (or the
// escrow ticket) pairs both, the grant's session key equals the host's byte for byte, and the
// session client streams with it. The next request streams without pairing.
//
// Each case runs twice: the outer run (what ctest starts) re-executes this binary for that case
// under `unshare --net`; the inner run makes the host namespace with `ip netns add kl-...`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/servers/pairingkeystore.h"
#include "tests/common/netnssweep.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"
#include "tests/streaming/client/servers/pairingtestutil.h"

extern char **environ;

namespace
{
const char k_szInnerRunVariable[] = "KL_PAIRING_NETNS_OUTER";
const uint64 k_ulHost = 0x4b4c000000000cc3ull;
const uint64 k_ulHostKelvo = 0x0110000100000077ull;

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

int System(const std::string &sCommand)
{
	return system(("(" + sCommand + ") >/dev/null 2>&1").c_str());
}

// Written the way a user would type it: a private file.
void WritePrivate(const std::string &sPath, const std::string &sText)
{
	const int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	ASSERT_GE(fd, 0) << sPath;
	ASSERT_EQ(write(fd, sText.data(), sText.size()), ssize_t(sText.size()));
	close(fd);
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
	std::string Output() const { return ReadText(m_sOutput); }
	// Waits (polling, up to the bound) for the child to exit by itself; its exit status or -1.
	int Wait(int nMilliseconds)
	{
		int nStatus = 0;
		for (int i = 0; i < nMilliseconds / 10; ++i) {
			if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
				m_pid = -1;
				return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return -1;
	}
	void End()
	{
		if (m_pid <= 0)
			return;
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

class PairingInNamespaces : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (getenv(k_szInnerRunVariable))
			return;
		KL_SKIP_UNLESS_MACHINE_HAS("netns", testneeds::BMachineMakesNetworkNamespaces(),
		                           "the host runs in a network namespace of its own");
	}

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

	void MakeTopology(const std::vector<std::string> &vecHostOptions)
	{
		ASSERT_NE(NetworkNamespaceID(), std::string(getenv(k_szInnerRunVariable))) << "not in a namespace of its own";
		m_sNamespace = "kl-pair-" + std::to_string(getpid());
		RemoveNamespacesOfEndedProcesses("kl-pair");
		m_sWork = m_prefs.Path() + "work/";
		ASSERT_EQ(System("mkdir -p " + m_sWork), 0);
		ASSERT_EQ(System("ip link set lo up"), 0);
		ASSERT_EQ(System("ip netns add " + m_sNamespace), 0);
		m_bNamespace = true;
		const std::string sIn = "ip netns exec " + m_sNamespace + " ";
		ASSERT_EQ(System(sIn + "ip link set lo up"), 0);
		ASSERT_EQ(System("ip link add kpc type veth peer name kph"), 0);
		ASSERT_EQ(System("ip link set kph netns " + m_sNamespace), 0);
		ASSERT_EQ(System("ip addr add 10.72.1.1/24 broadcast 10.72.1.255 dev kpc"), 0);
		ASSERT_EQ(System(sIn + "ip addr add 10.72.1.2/24 broadcast 10.72.1.255 dev kph"), 0);
		ASSERT_EQ(System("ip link set kpc up"), 0);
		ASSERT_EQ(System(sIn + "ip link set kph up"), 0);
		std::vector<std::string> vecArgs = { "ip", "netns", "exec", m_sNamespace, std::string(KL_BINARY_DIR) + "/tools/demohost/demohost",
			"--address", "10.72.1.2", "--message-log", m_sWork + "stream.log", "--discovery", "--discovery-id", std::to_string(k_ulHost),
			"--discovery-kelvoid", std::to_string(k_ulHostKelvo), "--discovery-ip", "10.72.1.2", "--discovery-log", m_sWork + "host.log",
			"--pairing", "--pairing-store", m_sWork + "hostkeys", "--pairing-pin-file", m_sWork + "pin", "--pairing-grant-key-file",
			m_sWork + "granted", "--pairing-proof-file", m_sWork + "proof" };
		vecArgs.insert(vecArgs.end(), vecHostOptions.begin(), vecHostOptions.end());
		m_pHost = std::make_unique<CChildProcess>(vecArgs, m_sWork + "host.out");
		ASSERT_TRUE(BWaitReal([&] { return m_pHost->Output().find("answering discovery") != std::string::npos; }, 15000))
			<< m_pHost->Output();
	}

	void TearDown() override
	{
		m_pManager.reset();
		m_pHost.reset();
		if (m_bNamespace)
			System("ip netns del " + m_sNamespace);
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
	// Pumps the manager until the condition holds; the test clock moves a second each 300 ms of
	// real time, so the request's repeats come (the host may miss or answer any one of them).
	bool BPumpUntil(const std::function<bool()> &fnDone, int nMilliseconds = 20000)
	{
		int nPasses = 0;
		return BWaitReal(
			[&] {
				m_pManager->RunFrame();
				if (++nPasses % 30 == 0)
					m_clock.Advance(1);
				return fnDone();
			},
			nMilliseconds);
	}

	void StartClient()
	{
		m_pManager = std::make_unique<CServerManager>();
		m_pManager->AddDelegate(&m_delegate);
		m_pManager->EnableFullDiscovery();
		ASSERT_TRUE(m_pManager->BStart());
		ASSERT_TRUE(BPumpUntil([&] { return m_pManager->GetServers().count(k_ulHost) != 0; })) << m_pHost->Output();
	}

	std::string HostKey()
	{
		std::string sHex = ReadText(m_sWork + "granted");
		while (!sHex.empty() && (sHex.back() == '\n'))
			sHex.pop_back();
		return sHex;
	}

	// From a fresh client: pairs through the host, then gets a grant; the key is checked.
	void PairAndStream()
	{
		CPairingLogCapture log;
		StartClient();
		m_pManager->StartStreaming(k_ulHost, "");
		ASSERT_TRUE(BPumpUntil([&] { return m_pManager->GetState() == k_EStateAuthorizing; })) << ReadText(m_sWork + "host.log");
		// The host has no PIN yet: it answers InProgress, and the client keeps waiting.
		ASSERT_TRUE(BPumpUntil([&] { return ReadText(m_sWork + "host.log").find("waiting for the PIN") != std::string::npos; }));
		EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
		const std::string sPIN = m_pManager->GetPairingPIN();
		ASSERT_EQ(sPIN.size(), 4u);
		WritePrivate(m_sWork + "pin", sPIN + "\n");
		ASSERT_TRUE(BPumpUntil([&] { return m_pManager->GetState() == k_EStateStreaming; }))
			<< "state " << m_pManager->GetState() << "\n" << ReadText(m_sWork + "host.log");
		EXPECT_NE(ReadText(m_sWork + "host.log").find("pairing\tpaired\tsaved"), std::string::npos);
		CheckGrant();
		// The client's key file: 64 lower-case hex digits and a newline, private.
		const std::string sKeyFile = m_prefs.Path() + PairingKeyFileName(k_ulHost, k_ulHostKelvo);
		const std::string sText = ReadText(sKeyFile);
		ASSERT_EQ(sText.size(), 65u);
		EXPECT_EQ(sText.find_first_not_of("0123456789abcdef"), 64u);
		EXPECT_EQ(sText.back(), '\n');
		struct stat st;
		ASSERT_EQ(stat(sKeyFile.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0600u);
		for (const std::string &sLine : log.Lines()) {
			EXPECT_FALSE(BShowsPIN(sLine, sPIN)) << sLine;
			EXPECT_EQ(sLine.find(sText.substr(0, 64)), std::string::npos) << sLine;
			EXPECT_EQ(sLine.find(HostKey()), std::string::npos) << sLine;
		}
		for (const std::string &sLine : { ReadText(m_sWork + "host.log"), m_pHost->Output() }) {
			EXPECT_FALSE(BShowsPIN(sLine, "\t" + sPIN));
			EXPECT_EQ(sLine.find(HostKey()), std::string::npos);
		}
	}

	// The grant: the host's address at its stream port, the host's key byte for byte; the
	// session client streams with it.
	void CheckGrant()
	{
		ASSERT_EQ(m_pManager->GetState(), k_EStateStreaming);
		const std::vector<uint8> &key = m_pManager->GetSessionKey();
		ASSERT_EQ(key.size(), 32u);
		EXPECT_EQ(HexText(std::string(key.begin(), key.end())), HostKey());
		const CIPAndPort adr = m_pManager->GetStreamingServerAddress();
		EXPECT_EQ(AddressString(adr, true), "10.72.1.2");
		WritePrivate(m_sWork + "client.key", HexText(std::string(key.begin(), key.end())) + "\n");
		CChildProcess client({ std::string(KL_BINARY_DIR) + "/tools/demohost/demostreamclient", "--address", "10.72.1.2", "--port",
		                       std::to_string(adr.GetPort()), "--key-file", m_sWork + "client.key", "--seconds", "3" },
		                     m_sWork + "client.out");
		EXPECT_EQ(client.Wait(60000), 0) << ReadText(m_sWork + "client.out");
		EXPECT_NE(ReadText(m_sWork + "client.out").find("state Streaming"), std::string::npos) << ReadText(m_sWork + "client.out");
		unlink((m_sWork + "client.key").c_str());
	}

	// A new manager on the same preferences streams at once: no pairing.
	void StreamAgain()
	{
		m_pManager.reset();
		const size_t cAuthorizations = CountHostLines("pairing\tauthorization");
		StartClient();
		m_pManager->StartStreaming(k_ulHost, "");
		ASSERT_TRUE(BPumpUntil([&] { return m_pManager->GetState() == k_EStateStreaming || m_pManager->GetState() == k_EStateAuthorizing; }));
		EXPECT_EQ(m_pManager->GetState(), k_EStateStreaming);
		EXPECT_EQ(CountHostLines("pairing\tauthorization"), cAuthorizations);
		CheckGrant();
	}

	size_t CountHostLines(const std::string &s)
	{
		std::istringstream in(ReadText(m_sWork + "host.log"));
		size_t c = 0;
		for (std::string sLine; std::getline(in, sLine);)
			c += sLine.find(s) != std::string::npos;
		return c;
	}

	CTempPrefs m_prefs;
	CTestClock m_clock;
	std::string m_sNamespace, m_sWork;
	bool m_bNamespace = false;
	std::unique_ptr<CChildProcess> m_pHost;
	CRecordingDelegate m_delegate;
	std::unique_ptr<CServerManager> m_pManager;
};

TEST_F(PairingInNamespaces, KeyExchangeThenStreamingAndTheNextRunWithoutPairing)
{
	if (BRunOutside())
		return;
	MakeTopology({});
	PairAndStream();
	EXPECT_NE(ReadText(m_sWork + "host.log").find("pairing\tauthorization\tkey exchange"), std::string::npos);
	EXPECT_NE(ReadText(m_sWork + "host.log").find("pairing\tconfirmed\t0"), std::string::npos) << ReadText(m_sWork + "host.log");
	// The host asks for a proof with a key update: the answer checks out under the rotated key,
	// both sides file it, and the next run is granted with it.
	const std::string sKeyFile = m_prefs.Path() + PairingKeyFileName(k_ulHost, k_ulHostKelvo);
	const std::string sBefore = ReadText(sKeyFile);
	WritePrivate(m_sWork + "proof", "update\n");
	ASSERT_TRUE(BPumpUntil([&] { return CountHostLines("pairing\tproof\tok updated") == 1; })) << ReadText(m_sWork + "host.log");
	EXPECT_NE(ReadText(sKeyFile), sBefore);
	EXPECT_EQ(ReadText(sKeyFile).size(), 65u);
	StreamAgain();
}

TEST_F(PairingInNamespaces, EscrowTicketThenStreamingAndTheNextRunWithoutPairing)
{
	if (BRunOutside())
		return;
	const std::string sKeys = m_prefs.Path() + "escrow";
	ASSERT_EQ(System("mkdir -p '" + sKeys + "' && openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out '" + sKeys +
	                 "/private.pem' && openssl pkey -in '" + sKeys + "/private.pem' -pubout -outform DER | base64 -w 72 > '" + sKeys +
	                 "/public.txt'"),
	          0);
	ASSERT_TRUE(CServerManager::BSetUniversePublicKey(1, ReadText(sKeys + "/public.txt").c_str()));
	MakeTopology({ "--pairing-escrow-key", sKeys + "/private.pem" });
	PairAndStream();
	EXPECT_NE(ReadText(m_sWork + "host.log").find("pairing\tauthorization\tescrow"), std::string::npos);
	StreamAgain();
	CServerManager::ResetUniversePublicKeys();
}
} // namespace
