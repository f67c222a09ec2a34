// klhosts: lists the streaming hosts on the local network as they come, change and go, pairs
// with one and streams from it.
//
//   klhosts list [--seconds N] [--prefs FOLDER] [--known CLIENTID]...
//   klhosts pair CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH]
//   klhosts stream CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH] [--streaming-pin-file PATH]
//
// One line per change: "added", "updated" or "removed", the host's name, its client id, its
// address (the best one that answered) and whether streaming is on. Runs until interrupted, or
// for N seconds. --prefs keeps the client's files (device id, known-server records) in FOLDER
// instead of the preferences folder; --known asks for a host by its client id by unicast too.
//
// pair and stream ask the host to stream. A host that does not know this device asks for
// pairing: the PIN to type into the host is shown on the terminal, or written to --pin-file
// (mode 0600) for a script to type it. With --service HOST:PORT (the remote-client service's
// directory; --service-ca adds a CA file) hosts of paired accounts are heard through the service
// too, and a host not heard within a few seconds of the service connecting is paired with
// through the service: the service hands out the PIN, which the user types into the host.
// --no-lan turns LAN discovery off. pair stops once paired; stream goes on to the grant and
// runs the stream in this process for N seconds (default 5) with the granted session key, which
// never leaves the process. --streaming-pin-file holds the streaming PIN a host may require.
//
//   klhosts art [options] ID...
//
// Adds games to the recent-games list, fetches their artwork and writes the collage (see
// klhosts_art.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "streaming/client/servers/servermanager.h"
#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "tools/klhosts/klhostsstream.h"

namespace
{
volatile sig_atomic_t g_bStop = 0;
void OnSignal(int) { g_bStop = 1; }

class CHostPrinter : public IServerManagerDelegate
{
public:
	explicit CHostPrinter(CServerManager *pManager) : m_pManager(pManager) {}

	void OnRemoteClientServiceConnected() override { printf("klhosts: remote-client service connected\n"), fflush(stdout); }
	void OnRemoteClientServiceDisconnected() override { printf("klhosts: remote-client service lost\n"), fflush(stdout); }
	void OnServerUpdated(uint64 ulClientID) override
	{
		m_bFoundAny = true;
		Print(m_seen.insert(ulClientID).second ? "added" : "updated", ulClientID);
	}
	bool BFoundAny() const { return m_bFoundAny; }
	void OnServerRemoved(uint64 ulClientID) override
	{
		m_seen.erase(ulClientID);
		printf("removed\t%016" PRIx64 "\n", ulClientID);
		fflush(stdout);
	}

private:
	void Print(const char *pszWhat, uint64 ulClientID)
	{
		const ServerInfo_t &info = m_pManager->GetServerInfo(ulClientID);
		char szAddress[128];
		m_pManager->GetServerAddress(ulClientID).ToString(szAddress, sizeof(szAddress), true);
		// The host name is the host's text: printed with control characters replaced.
		std::string sName = info.m_strHostname.substr(0, 64);
		for (char &ch : sName)
			if ((unsigned char)ch < 0x20 || ch == 0x7F)
				ch = '?';
		printf("%s\t%s\t%016" PRIx64 "\t%s\tstreaming %s%s%s\n", pszWhat, sName.c_str(), ulClientID, szAddress,
		       info.m_bStreamingEnabled ? "on" : "off", info.m_bGamesRunning ? ", games running" : "",
		       info.m_bScreenLocked ? ", screen locked" : "");
		fflush(stdout);
	}

	CServerManager *m_pManager;
	std::set<uint64> m_seen;
	bool m_bFoundAny = false;
};

int Usage()
{
	fprintf(stderr, "usage: klhosts list [--seconds N] [--prefs FOLDER] [--known CLIENTID]...\n"
	                "       klhosts pair CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH]\n"
	                "       klhosts stream CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH] [--streaming-pin-file PATH]\n"
	                "  each also takes [--service HOST:PORT [--service-ca PEMFILE]] [--no-lan]\n"
	                "  --service: reach hosts through the remote-client service whose directory is at HOST:PORT\n"
	                "       klhosts art [options] ID...\n");
	return 2;
}

class CRequestPrinter : public IServerManagerDelegate
{
public:
	EServerRequestResult m_eFailed = k_EServerRequestResultOK;
	bool m_bFailed = false;
	bool m_bServiceConnected = false;
	uint64 m_ulAuthorized = 0;
	void OnRemoteClientServiceConnected() override
	{
		m_bServiceConnected = true;
		printf("klhosts: remote-client service connected\n");
		fflush(stdout);
	}
	void OnRemoteClientServiceDisconnected() override
	{
		m_bServiceConnected = false;
		printf("klhosts: remote-client service lost\n");
		fflush(stdout);
	}
	void OnAuthorizationSucceeded(uint64 ulClientID) override { m_ulAuthorized = ulClientID; }
	void OnRequestFailed(EServerRequestResult eResult) override
	{
		m_bFailed = true;
		m_eFailed = eResult;
	}
	void OnStreamingProgress(float flProgress) override
	{
		printf("klhosts: host starting the stream, %.0f%%\n", 100.0 * flProgress);
		fflush(stdout);
	}
};

bool BWritePrivateText(const std::string &sPath, const std::string &sText)
{
	const int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0)
		return false;
	const bool bOK = fchmod(fd, 0600) == 0 && write(fd, sText.data(), sText.size()) == ssize_t(sText.size());
	return close(fd) == 0 && bOK;
}

std::string ReadSmallText(const std::string &sPath)
{
	FILE *p = fopen(sPath.c_str(), "r");
	if (!p)
		return std::string();
	char sz[256] = "";
	if (!fgets(sz, sizeof(sz), p))
		sz[0] = 0;
	fclose(p);
	std::string s = sz;
	while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
		s.pop_back();
	return s;
}

// Shows the pairing PIN on the terminal or writes it to sPINFile; false when it cannot be written.
bool BShowPIN(CServerManager &manager, const std::string &sPINFile, const char *pszWho)
{
	if (sPINFile.empty()) {
		printf("klhosts: %s; type this PIN into the host: %s\n", pszWho, manager.GetPairingPIN().c_str());
	} else if (!BWritePrivateText(sPINFile, manager.GetPairingPIN() + "\n")) {
		fprintf(stderr, "klhosts: cannot write %s\n", sPINFile.c_str());
		return false;
	} else {
		printf("klhosts: %s; the PIN to type into it is in %s\n", pszWho, sPINFile.c_str());
	}
	fflush(stdout);
	return true;
}

// How long a host the service should relay has to show up before pairing through the service
// starts: the statuses of paired accounts follow the connection within a second or two.
constexpr double k_flServiceHostWait = 3.0;
// How long the remote-client service may take to connect when it is the only road to the host:
// the directory answers at once and the websocket opens within a second or two when the service
// is there; a closed port or a wrong address would otherwise only end with --seconds.
constexpr double k_flServiceConnectWait = 10.0;

int RequestMain(bool bStream, uint64 ulHost, double flSeconds, const std::string &sPINFile, const std::string &sStreamingPINFile,
                const std::string &sService, bool bLAN)
{
	bool bService = !sService.empty();
	CServerManager manager;
	CRequestPrinter printer;
	manager.AddDelegate(&printer);
	manager.AddKnownServer(ulHost);
	manager.EnableFullDiscovery();
	manager.SetLANDiscoveryEnabled(bLAN);
	manager.SetRemoteClientServiceEnabled(bService);
	if (!manager.BStart()) {
		fprintf(stderr, "klhosts: cannot open the discovery socket\n");
		return 1;
	}
	const double flStart = GetTimeSeconds();
	const double flEnd = flStart + (flSeconds > 0 ? flSeconds : 60);
	bool bRequested = false, bPINShown = false, bPaired = false, bServiceGivenUp = false;
	// Pairing through the service: started once the service is up and the host was not heard.
	bool bRemotePairing = false, bRemotePaired = false, bPairedShown = false;
	double flServiceConnected = 0;
	std::string sStreamingPIN = sStreamingPINFile.empty() ? std::string() : ReadSmallText(sStreamingPINFile);
	int nResult = 1;
	while (!g_bStop && GetTimeSeconds() < flEnd) {
		manager.RunFrame();
		if (printer.m_bServiceConnected && flServiceConnected == 0)
			flServiceConnected = GetTimeSeconds();
		if (bService && flServiceConnected == 0 && !bRequested && GetTimeSeconds() > flStart + k_flServiceConnectWait) {
			fprintf(stderr, "klhosts: the remote-client service at %s did not answer within %.0f s%s\n", sService.c_str(),
			        k_flServiceConnectWait, bLAN ? "; looking on the LAN only" : "");
			if (!bLAN) {
				bServiceGivenUp = true;
				break;
			}
			bService = false; // said once; the LAN may still find the host
		}
		// The host files a key-exchange key only once our confirmation reached it. The
		// confirmation goes out on the service's socket before the registration for the host's
		// status, so the first relayed status shows it arrived; leaving earlier could close the
		// socket with it still queued.
		if (bRemotePaired && !bPairedShown && manager.GetServers().count(ulHost)) {
			bPairedShown = true;
			printf("klhosts: paired with %016" PRIx64 " through the remote-client service\n", ulHost);
			fflush(stdout);
			if (!bStream) {
				nResult = 0;
				break;
			}
		}
		if (!bRequested && !bRemotePairing && manager.GetServers().count(ulHost)) {
			printf("klhosts: asking %016" PRIx64 " to stream%s\n", ulHost,
			       manager.BIsServiceServer(ulHost) ? " through the remote-client service" : "");
			fflush(stdout);
			manager.StartStreaming(ulHost, sStreamingPIN.c_str());
			bRequested = true;
		}
		if (!bRequested && !bRemotePairing && !bRemotePaired && flServiceConnected != 0 &&
		    GetTimeSeconds() > flServiceConnected + k_flServiceHostWait) {
			printf("klhosts: %016" PRIx64 " not heard; pairing through the remote-client service\n", ulHost);
			fflush(stdout);
			bRemotePairing = true;
			manager.StartRemotePairing();
		}
		if (bRemotePairing && manager.GetState() == k_EStatePairingRemote && !bPINShown) {
			bPINShown = true;
			if (!BShowPIN(manager, sPINFile, "pairing through the remote-client service"))
				break;
		}
		if (bRemotePairing && printer.m_ulAuthorized != 0) {
			bRemotePairing = false;
			bRemotePaired = true;
			bPINShown = false;
			if (printer.m_ulAuthorized != ulHost) {
				fprintf(stderr, "klhosts: the PIN was typed into another host than %016" PRIx64 "\n", ulHost);
				break;
			}
		}
		if (manager.GetState() == k_EStateAuthorizing && !bPINShown) {
			bPINShown = true;
			if (!BShowPIN(manager, sPINFile, "the host asks to pair"))
				break;
		}
		if (bPINShown && !bPaired && manager.GetState() >= k_EStateStartingStreaming) {
			bPaired = true;
			printf("klhosts: paired\n");
			fflush(stdout);
			if (!bStream) {
				manager.StopStreaming(k_EServerRequestResultOK);
				nResult = 0;
				break;
			}
		}
		if (manager.GetState() == k_EStateStreaming) {
			if (!bStream) {
				printf("klhosts: already paired\n");
				manager.StopStreaming(k_EServerRequestResultOK);
				nResult = 0;
			} else if (!manager.GetStreamingServerAddress().BIsValid()) {
				// A grant relayed by the service names no address: the stream needs a transport
				// the host and the service set up, which this tool does not run.
				printf("klhosts: granted through the remote-client service (transport %d, %u-byte session key); "
				       "no host address to stream from\n",
				       int(manager.GetStreamTransport()), unsigned(manager.GetSessionKey().size()));
				fflush(stdout);
				manager.StopStreaming(k_EServerRequestResultOK);
				nResult = 0;
			} else {
				const std::vector<uint8> &key = manager.GetSessionKey();
				char szAddress[128];
				manager.GetStreamingServerAddress().ToString(szAddress, sizeof(szAddress), false);
				printf("klhosts: granted, streaming from %s with a %u-byte session key\n", szAddress, unsigned(key.size()));
				fflush(stdout);
				nResult = RunKlhostsStream(key, manager.GetStreamingServerAddress(), flSeconds > 0 ? flSeconds : 5, &g_bStop);
				manager.StopStreaming(k_EServerRequestResultOK);
			}
			break;
		}
		if (printer.m_bFailed) {
			fprintf(stderr, "klhosts: the request failed with code %d\n", int(printer.m_eFailed));
			break;
		}
		usleep(50 * 1000);
	}
	if (!bRequested && !bRemotePaired && !bServiceGivenUp)
		fprintf(stderr, "klhosts: host %016" PRIx64 " not found\n", ulHost);
	manager.RemoveDelegate(&printer);
	manager.Stop();
	return nResult;
}
} // namespace

int RunArtCommand(int argc, char **argv);
int RunAddCommand(int argc, char **argv);

int main(int argc, char **argv)
{
	CCrypto::Init();
	if (argc >= 2 && strcmp(argv[1], "art") == 0)
		return RunArtCommand(argc - 2, argv + 2);
	if (argc >= 2 && strcmp(argv[1], "add") == 0)
		return RunAddCommand(argc - 2, argv + 2);
	if (argc < 2)
		return Usage();
	const bool bList = strcmp(argv[1], "list") == 0;
	const bool bPair = strcmp(argv[1], "pair") == 0, bStream = strcmp(argv[1], "stream") == 0;
	if (!bList && !bPair && !bStream)
		return Usage();
	double flSeconds = 0;
	std::string sPrefs, sPINFile, sStreamingPINFile;
	std::vector<uint64> vecKnown;
	// Remote-client service options.
	std::string sService, sServiceCA;
	bool bLAN = true;
	uint64 ulHost = 0;
	int iFirst = 2;
	if (!bList) {
		char *pEnd = nullptr;
		if (argc < 3 || !(ulHost = strtoull(argv[2], &pEnd, 16)) || *pEnd)
			return Usage();
		iFirst = 3;
	}
	for (int i = iFirst; i < argc; ++i) {
		if (!strcmp(argv[i], "--no-lan")) {
			bLAN = false;
			continue;
		}
		if (i + 1 >= argc)
			return Usage();
		char *pEnd = nullptr;
		if (!strcmp(argv[i], "--service") || !strcmp(argv[i], "--service-ca")) {
			(!strcmp(argv[i], "--service") ? sService : sServiceCA) = argv[i + 1];
			++i;
			continue;
		}
		if (!strcmp(argv[i], "--seconds")) {
			flSeconds = strtod(argv[++i], &pEnd);
		} else if (!strcmp(argv[i], "--prefs")) {
			sPrefs = argv[++i];
			if (sPrefs.empty() || sPrefs.back() != '/')
				sPrefs += '/';
			pEnd = (char *)"";
		} else if (!bList && !strcmp(argv[i], "--pin-file")) {
			sPINFile = argv[++i];
			pEnd = (char *)"";
		} else if (bStream && !strcmp(argv[i], "--streaming-pin-file")) {
			sStreamingPINFile = argv[++i];
			pEnd = (char *)"";
		} else if (!strcmp(argv[i], "--known")) {
			vecKnown.push_back(strtoull(argv[++i], &pEnd, 0));
		} else {
			return Usage();
		}
		if (!pEnd || *pEnd)
			return Usage();
	}
	if (!sPrefs.empty())
		SetPrefPathOverrideForTesting(sPrefs.c_str());
	signal(SIGINT, OnSignal);
	signal(SIGTERM, OnSignal);
	if (!sService.empty()) {
		if (!BIsValidRemoteClientEndpoint(sService.c_str()))
			return Usage();
		SetWebAPIHost(k_EWebAPIHostPublic, sService.c_str());
		if (!sServiceCA.empty())
			SetWebRequestExtraCAFile(sServiceCA.c_str());
		SetRemoteClientSessionFactory(CreateRemoteClientSession);
	}
	if (!bList)
		return RequestMain(bStream, ulHost, flSeconds, sPINFile, sStreamingPINFile, sService, bLAN);

	CServerManager manager;
	CHostPrinter printer(&manager);
	manager.AddDelegate(&printer);
	for (uint64 ulID : vecKnown)
		manager.AddKnownServer(ulID);
	manager.EnableFullDiscovery();
	manager.SetLANDiscoveryEnabled(bLAN);
	manager.SetRemoteClientServiceEnabled(!sService.empty());
	if (!manager.BStart()) {
		fprintf(stderr, "klhosts: cannot open the discovery socket\n");
		return 1;
	}
	printf("klhosts: looking for hosts (client id %016" PRIx64 ")\n", manager.GetClientID());
	fflush(stdout);
	const double flEnd = GetTimeSeconds() + flSeconds;
	while (!g_bStop && (flSeconds <= 0 || GetTimeSeconds() < flEnd)) {
		manager.RunFrame();
		usleep(100 * 1000);
	}
	if (!printer.BFoundAny())
		printf("klhosts: no hosts found%s\n", !sService.empty() && !manager.BIsRemoteClientServiceConnected()
		                                        ? " (the remote-client service did not connect either)" : "");
	manager.RemoveDelegate(&printer);
	manager.Stop();
	return 0;
}
