// klhosts: lists the streaming hosts on the local network as they come, change and go.
//
//   klhosts list [--seconds N] [--prefs FOLDER] [--known CLIENTID]...
//
// One line per change: "added", "updated" or "removed", the host's name, its client id, its
// address (the best one that answered) and whether streaming is on. Runs until interrupted, or
// for N seconds. --prefs keeps the client's files (device id, known-server records) in FOLDER
// instead of the preferences folder; --known asks for a host by its client id by unicast too.
//
//   klhosts art [options] ID...
//
// Adds games to the recent-games list, fetches their artwork and writes the collage (see
// klhosts_art.cpp).
#include <signal.h>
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
	void OnServerUpdated(uint64 ulClientID) override { Print(m_seen.insert(ulClientID).second ? "added" : "updated", ulClientID); }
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
};

int Usage()
{
	fprintf(stderr, "usage: klhosts list [--seconds N] [--prefs FOLDER] [--known CLIENTID]...\n"
	                "       [--service HOST:PORT [--service-ca PEMFILE]] [--no-lan]\n"
	                "  --service: reach hosts through the remote-client service whose directory is at HOST:PORT\n"
	                "       klhosts art [options] ID...\n");
	return 2;
}
} // namespace

int RunArtCommand(int argc, char **argv);

int main(int argc, char **argv)
{
	CCrypto::Init();
	if (argc >= 2 && strcmp(argv[1], "art") == 0)
		return RunArtCommand(argc - 2, argv + 2);
	if (argc < 2 || strcmp(argv[1], "list") != 0)
		return Usage();
	double flSeconds = 0;
	std::string sPrefs;
	std::vector<uint64> vecKnown;
	// Remote-client service options.
	std::string sService, sServiceCA;
	bool bLAN = true;
	for (int i = 2; i < argc; ++i) {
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

	CServerManager manager;
	CHostPrinter printer(&manager);
	manager.AddDelegate(&printer);
	for (uint64 ulID : vecKnown)
		manager.AddKnownServer(ulID);
	manager.EnableFullDiscovery();
	manager.SetLANDiscoveryEnabled(bLAN);
	if (!sService.empty()) {
		if (!BIsValidRemoteClientEndpoint(sService.c_str()))
			return Usage();
		SetWebAPIHost(k_EWebAPIHostPublic, sService.c_str());
		if (!sServiceCA.empty())
			SetWebRequestExtraCAFile(sServiceCA.c_str());
		SetRemoteClientSessionFactory(CreateRemoteClientSession);
	}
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
	manager.RemoveDelegate(&printer);
	manager.Stop();
	return 0;
}
