// klhosts: lists the streaming hosts on the local network as they come, change and go, pairs
// with one and streams from it.
//
//   klhosts list [--seconds N] [--prefs FOLDER] [--known CLIENTID]...
//   klhosts pair CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH]
//   klhosts stream CLIENTID [--seconds N] [--prefs FOLDER] [--pin-file PATH] [--streaming-pin-file PATH]
//   klhosts --help | --version
//
// One line per change: "added", "updated" or "removed", the host's name, its client id, its
// address (the best one that answered) and whether streaming is on. Runs for N seconds (10 by
// default, 0: until interrupted). --prefs keeps the client's files (device id, known-server
// records) in FOLDER instead of the preferences folder; --known asks for a host by its client id
// (the hex form list prints) by unicast too. The options are a table (k_rgKlhostsOptions) that
// the parser and --help read ("klhosts CMD --help" lists the command's own). Exit status: 0 done;
// 1 arguments that cannot be used (the error names what is wrong); 2 a run that could not do its
// job (no host found or answering, pairing or the stream failed).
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
//
//   klhosts add ADDRESS [--seconds N] [--prefs FOLDER]
//
// Asks the host at ADDRESS by unicast and makes it a known host of kelvolink (see
// klhosts_add.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "streaming/client/servers/discoverysocket.h"
#include "streaming/client/servers/servermanager.h"
#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "streaming/client/servers/remoteclientsession.h"
#include "streaming/client/player/streamingclientoptions.h"
#include "tools/klhosts/klhostsstream.h"
#include "tstdlib/strtools.h"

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
		m_answered.insert(ulClientID);
		Print(m_seen.insert(ulClientID).second ? "added" : "updated", ulClientID);
	}
	bool BFoundAny() const { return m_bFoundAny; }
	bool BAnswered(uint64 ulClientID) const { return m_answered.count(ulClientID) != 0; }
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
	// Every host heard in this run, also those removed since.
	std::set<uint64> m_answered;
	bool m_bFoundAny = false;
};

// The commands' options, one row each: the parser finds an option here, and --help lists the rows.
enum EKlhostsOption
{
	k_EKlhostsOptionSeconds,
	k_EKlhostsOptionPrefs,
	k_EKlhostsOptionKnown,
	k_EKlhostsOptionPINFile,
	k_EKlhostsOptionStreamingPINFile,
	k_EKlhostsOptionService,
	k_EKlhostsOptionServiceCA,
	k_EKlhostsOptionNoLAN,
};
// Exit status of every command: arguments that cannot be used, and a run that could not do its
// job.
constexpr int k_nExitBadArguments = 1;
constexpr int k_nExitFailed = 2;

// Which commands take an option (add's --seconds and --prefs are read by its own parser, in
// klhosts_add.cpp; the table gives their help).
constexpr unsigned k_fList = 1, k_fPair = 2, k_fStream = 4, k_fAdd = 8;
struct KlhostsOption_t
{
	EKlhostsOption m_eOption;
	const char *m_pszName;
	const char *m_pszValue; // null: no value
	unsigned m_fCommands;
	const char *m_pszHelp;
};
const KlhostsOption_t k_rgKlhostsOptions[] = {
	{k_EKlhostsOptionSeconds, "--seconds", "N", k_fList | k_fPair | k_fStream | k_fAdd,
	 "how long to look, pair or stream (list: 10, 0 until interrupted; pair and stream: 60 to find the host, "
	 "stream: 5 of streaming; add: 10 for an answer)"},
	{k_EKlhostsOptionPrefs, "--prefs", "FOLDER", k_fList | k_fPair | k_fStream | k_fAdd,
	 "keep this client's files (device id, known hosts, pairing keys) in FOLDER"},
	{k_EKlhostsOptionKnown, "--known", "CLIENTID", k_fList, "ask for this host by unicast too (the id as klhosts prints it)"},
	{k_EKlhostsOptionPINFile, "--pin-file", "PATH", k_fPair | k_fStream, "write the pairing PIN to PATH (0600) for a script"},
	{k_EKlhostsOptionStreamingPINFile, "--streaming-pin-file", "PATH", k_fStream, "the streaming PIN the host may ask for"},
	{k_EKlhostsOptionService, "--service", "HOST:PORT", k_fList | k_fPair | k_fStream,
	 "reach hosts through the remote-client service whose directory is at HOST:PORT"},
	{k_EKlhostsOptionServiceCA, "--service-ca", "PEMFILE", k_fList | k_fPair | k_fStream,
	 "one more authority for the service's certificate"},
	{k_EKlhostsOptionNoLAN, "--no-lan", nullptr, k_fList | k_fPair | k_fStream,
	 "no LAN discovery (list still asks the known hosts at their addresses, without broadcasts)"},
};
// How long list looks without --seconds.
constexpr double k_flDefaultListSeconds = 10.0;
// How long pair and stream look for the host without --seconds.
constexpr double k_flDefaultRequestSeconds = 60.0;

// The usage line of each command, and the name that selects it.
struct KlhostsCommand_t
{
	const char *m_pszName;
	unsigned m_fCommand;
	const char *m_pszUsage;
	const char *m_pszWhat;
};
const KlhostsCommand_t k_rgKlhostsCommands[] = {
	{"list", k_fList, "klhosts list [OPTION]...",
	 "lists the streaming hosts as they come, change and go (one line each: added, updated or removed, name,\n"
	 "client id, address, streaming on or off), and at the end the known hosts that did not answer"},
	{"pair", k_fPair, "klhosts pair CLIENTID [OPTION]...", "pairs with a host by PIN"},
	{"stream", k_fStream, "klhosts stream CLIENTID [OPTION]...",
	 "pairs where needed and streams from the host with the granted session key"},
	{"art", 0,
	 "klhosts art [--prefs FOLDER] [--out FILE.png] [--size WxH] [--universe N] [--realm N]\n"
	 "                   [--webapi-host HOST[:PORT]] [--image-host HOST[:PORT]] [--ca-file PEM] ID...",
	 "fetches games' artwork and writes the start-up screen's collage"},
	{"add", k_fAdd, "klhosts add ADDRESS [OPTION]...",
	 "asks the host at ADDRESS by unicast and makes it a known host of kelvolink"},
};

const char k_szKlhostsExitStatus[] =
	"Exit status: 0 done; 1 arguments that cannot be used; 2 a run that could not do its job (no host\n"
	"found or answering, pairing or the stream failed, a file that could not be written).\n";

// The options of the commands in fCommands, one line each, with the commands that take them when
// more than one command is shown.
void PrintOptionRows(unsigned fCommands, bool bNameCommands)
{
	for (const KlhostsOption_t &option : k_rgKlhostsOptions) {
		if (!(option.m_fCommands & fCommands))
			continue;
		std::string sCommands;
		for (const KlhostsCommand_t &command : k_rgKlhostsCommands)
			if (option.m_fCommands & command.m_fCommand)
				sCommands += (sCommands.empty() ? "" : ", ") + std::string(command.m_pszName);
		std::string sName = std::string(option.m_pszName) + (option.m_pszValue ? std::string(" ") + option.m_pszValue : "");
		printf("  %-26s %s%s\n", sName.c_str(), option.m_pszHelp, bNameCommands ? (" (" + sCommands + ")").c_str() : "");
	}
}

void PrintHelp()
{
	const char *pszLead = "Usage: ";
	for (const KlhostsCommand_t &command : k_rgKlhostsCommands) {
		printf("%s%s\n", pszLead, command.m_pszUsage);
		pszLead = "       ";
	}
	printf("       klhosts --help | --version | COMMAND --help\n"
	       "Lists the streaming hosts on the local network as they come, change and go (one line each:\n"
	       "added, updated or removed, name, client id, address, streaming on or off); pairs with one by\n"
	       "PIN; streams from it with the granted session key; art fetches games' artwork; add asks a host\n"
	       "at ADDRESS by unicast and makes it a known host of kelvolink. CLIENTID is the 16 hex digits\n"
	       "list prints.\n%s\nOptions (the commands that take them):\n",
	       k_szKlhostsExitStatus);
	PrintOptionRows(k_fList | k_fPair | k_fStream | k_fAdd, true);
}

// "klhosts CMD --help": the command's usage, what it does and its own options.
void PrintCommandHelp(const KlhostsCommand_t &command)
{
	printf("Usage: %s\n%c%s.\n%s", command.m_pszUsage, toupper((unsigned char)command.m_pszWhat[0]), command.m_pszWhat + 1,
	       k_szKlhostsExitStatus);
	if (command.m_fCommand) {
		printf("\nOptions:\n");
		PrintOptionRows(command.m_fCommand, false);
	}
}

const KlhostsOption_t *FindKlhostsOption(const char *pszName)
{
	for (const KlhostsOption_t &option : k_rgKlhostsOptions)
		if (!strcmp(option.m_pszName, pszName))
			return &option;
	return nullptr;
}

// A usage error: the message, the pointer to --help; exit status k_nExitBadArguments.
int UsageError(const char *pszFormat, const char *pszArg, const char *pszMore = "")
{
	fprintf(stderr, "klhosts: ");
	fprintf(stderr, pszFormat, pszArg, pszMore);
	fprintf(stderr, " (klhosts --help lists the commands and options)\n");
	return k_nExitBadArguments;
}

// A client id as klhosts prints it: hex digits (up to 16, "0x" allowed), not 0. False otherwise.
bool BParseClientID(const char *psz, uint64 *pul)
{
	char *pEnd = nullptr;
	errno = 0;
	const size_t cch = strlen(psz) - (strncasecmp(psz, "0x", 2) == 0 ? 2 : 0);
	*pul = strtoull(psz, &pEnd, 16);
	return errno == 0 && *psz && *pEnd == '\0' && cch <= 16 && *pul != 0 && psz[0] != '-';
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
// While pair and stream wait, a line at least this often says what for.
constexpr double k_flWaitLinePeriod = 2.0;

// What a pair or stream request waits for at this moment, for its progress line.
std::string DescribeRequestWait(CServerManager &manager, uint64 ulHost, bool bRequested, bool bRemotePairing)
{
	char szHost[32];
	snprintf(szHost, sizeof(szHost), "%016" PRIx64, ulHost);
	if (bRemotePairing)
		return "the PIN to be typed into the host, through the remote-client service";
	if (!bRequested)
		return std::string("host ") + szHost + " to answer";
	switch (manager.GetState()) {
	case k_EStateAuthorizing:
		return "the PIN to be typed into the host";
	case k_EStateStartingStreaming:
		return "the host to start the stream";
	default:
		return std::string("host ") + szHost + " to answer the request";
	}
}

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
		return k_nExitFailed;
	}
	const double flStart = GetTimeSeconds();
	const double flLook = flSeconds > 0 ? flSeconds : k_flDefaultRequestSeconds;
	const double flEnd = flStart + flLook;
	printf("klhosts: looking for %016" PRIx64 "%s%s for up to %.0f s\n", ulHost, bLAN ? " on the local network" : "",
	       bService ? (bLAN ? " and through the remote-client service" : " through the remote-client service") : "", flLook);
	fflush(stdout);
	bool bRequested = false, bPINShown = false, bPaired = false, bServiceGivenUp = false;
	// Pairing through the service: started once the service is up and the host was not heard.
	bool bRemotePairing = false, bRemotePaired = false, bPairedShown = false;
	double flServiceConnected = 0;
	std::string sStreamingPIN = sStreamingPINFile.empty() ? std::string() : ReadSmallText(sStreamingPINFile);
	int nResult = k_nExitFailed;
	double flNextWaitLine = flStart + k_flWaitLinePeriod;
	while (!g_bStop && GetTimeSeconds() < flEnd) {
		if (GetTimeSeconds() >= flNextWaitLine) {
			flNextWaitLine += k_flWaitLinePeriod;
			printf("klhosts: waiting for %s (giving up in %.0f s)\n",
			       DescribeRequestWait(manager, ulHost, bRequested, bRemotePairing).c_str(), flEnd - GetTimeSeconds());
			fflush(stdout);
		}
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
				nResult = RunKlhostsStream(key, manager.GetStreamingServerAddress(), flSeconds > 0 ? flSeconds : 5, &g_bStop) == 0
				              ? 0
				              : k_nExitFailed;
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

namespace
{
// The hosts whose known-server records are in the preferences folder (one folder each, named by
// KnownServerIDToHex, holding network_addresses.txt): klhosts add files them, and kelvolink asks
// them directly. An unreadable folder gives none.
std::vector<uint64> ReadKnownHostIDs()
{
	std::vector<uint64> vecIDs;
	std::error_code ec;
	for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(GetPrefPath(), ec)) {
		const std::string sName = entry.path().filename().string();
		if (sName.size() != 16 || !V_IsHexString(sName.c_str(), (int)sName.size()) ||
		    !std::filesystem::exists(entry.path() / "network_addresses.txt", ec))
			continue;
		const uint64 ulID = KnownServerIDFromHex(sName.c_str());
		if (ulID != 0 && KnownServerIDToHex(ulID) == sName)
			vecIDs.push_back(ulID);
	}
	std::sort(vecIDs.begin(), vecIDs.end());
	return vecIDs;
}

// After list: one line for each known host that did not answer, with the address it was asked at.
void PrintSilentKnownHosts(CServerManager &manager, const CHostPrinter &printer, const std::vector<uint64> &vecKnown)
{
	for (uint64 ulID : vecKnown) {
		if (printer.BAnswered(ulID))
			continue;
		const KnownServer_t *pRecord = manager.FindKnownServer(ulID);
		char szAddress[128] = "-";
		if (pRecord && !pRecord->m_vecAddresses.empty())
			pRecord->m_vecAddresses[0].m_adr.GetAddress().ToString(szAddress, sizeof(szAddress));
		printf("known\t-\t%016" PRIx64 "\t%s\tdid not answer\n", ulID, szAddress);
	}
}
} // namespace

int RunArtCommand(int argc, char **argv);
int RunAddCommand(int argc, char **argv);

int main(int argc, char **argv)
{
	for (int i = 1; i < argc; ++i) {
		if (!strcmp(argv[i], "--help")) {
			for (const KlhostsCommand_t &command : k_rgKlhostsCommands) {
				if (i > 1 && !strcmp(argv[1], command.m_pszName)) {
					PrintCommandHelp(command);
					return 0;
				}
			}
			PrintHelp();
			return 0;
		}
		if (!strcmp(argv[i], "--version")) {
			printf("klhosts %s\n", GetKelvoLinkVersionText());
			return 0;
		}
	}
	CCrypto::Init();
	if (argc >= 2 && strcmp(argv[1], "art") == 0)
		return RunArtCommand(argc - 2, argv + 2);
	if (argc >= 2 && strcmp(argv[1], "add") == 0)
		return RunAddCommand(argc - 2, argv + 2);
	if (argc < 2)
		return UsageError("%s%s", "a command is needed: list, pair, stream, art or add");
	const bool bList = strcmp(argv[1], "list") == 0;
	const bool bPair = strcmp(argv[1], "pair") == 0, bStream = strcmp(argv[1], "stream") == 0;
	if (!bList && !bPair && !bStream)
		return UsageError("'%s' is no command: list, pair, stream, art or add%s", argv[1]);
	const unsigned fCommand = bList ? k_fList : bPair ? k_fPair : k_fStream;
	double flSeconds = -1;
	std::string sPrefs, sPINFile, sStreamingPINFile;
	std::vector<uint64> vecKnown;
	// Remote-client service options.
	std::string sService, sServiceCA;
	bool bLAN = true;
	uint64 ulHost = 0;
	int iFirst = 2;
	if (!bList) {
		if (argc < 3 || !BParseClientID(argv[2], &ulHost))
			return UsageError("%s needs the host's client id (16 hex digits, as klhosts list prints it)%s", argv[1]);
		iFirst = 3;
	}
	for (int i = iFirst; i < argc; ++i) {
		const KlhostsOption_t *pOption = FindKlhostsOption(argv[i]);
		if (!pOption || !(pOption->m_fCommands & fCommand))
			return UsageError("%s takes no option '%s'", argv[1], argv[i]);
		const char *pszValue = nullptr;
		if (pOption->m_pszValue) {
			if (i + 1 >= argc)
				return UsageError("%s needs a value (%s)", argv[i], pOption->m_pszValue);
			pszValue = argv[++i];
		}
		switch (pOption->m_eOption) {
		case k_EKlhostsOptionNoLAN:
			bLAN = false;
			break;
		case k_EKlhostsOptionService:
			sService = pszValue;
			break;
		case k_EKlhostsOptionServiceCA:
			sServiceCA = pszValue;
			break;
		case k_EKlhostsOptionSeconds: {
			char *pEnd = nullptr;
			flSeconds = strtod(pszValue, &pEnd);
			if (pEnd == pszValue || *pEnd || !(flSeconds >= 0 && flSeconds <= 1e7))
				return UsageError("--seconds takes a number of seconds, not '%s'%s", pszValue);
			break;
		}
		case k_EKlhostsOptionPrefs:
			sPrefs = pszValue;
			if (sPrefs.empty() || sPrefs.back() != '/')
				sPrefs += '/';
			break;
		case k_EKlhostsOptionPINFile:
			sPINFile = pszValue;
			break;
		case k_EKlhostsOptionStreamingPINFile:
			sStreamingPINFile = pszValue;
			break;
		case k_EKlhostsOptionKnown: {
			uint64 ulID = 0;
			if (!BParseClientID(pszValue, &ulID))
				return UsageError("--known takes a client id (16 hex digits, as klhosts list prints it), not '%s'%s", pszValue);
			vecKnown.push_back(ulID);
			break;
		}
		}
	}
	if (!sPrefs.empty())
		SetPrefPathOverrideForTesting(sPrefs.c_str());
	signal(SIGINT, OnSignal);
	signal(SIGTERM, OnSignal);
	if (!sService.empty()) {
		if (!BIsValidRemoteClientEndpoint(sService.c_str()))
			return UsageError("--service takes HOST:PORT, not '%s'%s", sService.c_str());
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
	for (uint64 ulID : ReadKnownHostIDs())
		if (std::find(vecKnown.begin(), vecKnown.end(), ulID) == vecKnown.end())
			vecKnown.push_back(ulID);
	for (uint64 ulID : vecKnown)
		manager.AddKnownServer(ulID);
	manager.EnableFullDiscovery();
	// Without the LAN no broadcast goes out, but the known hosts are still asked at their
	// addresses, as kelvolink asks them.
	if (!bLAN)
		SetDiscoveryBroadcastsEnabled(false);
	manager.SetLANDiscoveryEnabled(bLAN || !vecKnown.empty());
	manager.SetRemoteClientServiceEnabled(!sService.empty());
	if (!manager.BStart()) {
		fprintf(stderr, "klhosts: cannot open the discovery socket\n");
		return k_nExitFailed;
	}
	if (flSeconds < 0)
		flSeconds = k_flDefaultListSeconds;
	if (flSeconds > 0)
		printf("klhosts: looking for hosts for %.0f s (client id %016" PRIx64 ")\n", flSeconds, manager.GetClientID());
	else
		printf("klhosts: looking for hosts until interrupted (client id %016" PRIx64 ")\n", manager.GetClientID());
	fflush(stdout);
	const double flEnd = GetTimeSeconds() + flSeconds;
	while (!g_bStop && (flSeconds <= 0 || GetTimeSeconds() < flEnd)) {
		manager.RunFrame();
		usleep(100 * 1000);
	}
	PrintSilentKnownHosts(manager, printer, vecKnown);
	if (!printer.BFoundAny())
		printf("klhosts: %s%s\n", vecKnown.empty() ? "no hosts found" : "no host answered",
		       !sService.empty() && !manager.BIsRemoteClientServiceConnected()
		           ? " (the remote-client service did not connect either)" : "");
	manager.RemoveDelegate(&printer);
	manager.Stop();
	return 0;
}
