// klhosts add: makes a host known to kelvolink by its address, for networks where discovery
// broadcasts do not reach it (another subnet, a VPN, a loopback address of its own).
//
//   klhosts add ADDRESS [--seconds N] [--prefs FOLDER]
//
// Asks ADDRESS for its status by unicast on the discovery port, once a second for N seconds
// (default 10), and takes the first host that answers from that address. The server manager
// files the host's known-server record (its client id's folder with network_addresses.txt) in
// the preferences folder as for any host heard; then the host becomes the shell's active host
// in its settings store (activeHostClientID, activeHostName, activeHostSet), which is what makes
// the shell's discovery ask it directly. When the active host changes, the last network test's
// result (the old host's), where there is one, is emptied, as choosing a computer in the shell
// does.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "kbase/platformtime.h"
#include "streaming/client/servers/discoverysocket.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
// How long the host may take to answer by default: a host that is up answers the first request
// within a round trip; ten one-second repeats ride out a lost datagram or a host starting up.
constexpr double k_flAddDefaultSeconds = 10.0;
constexpr double k_flAddRequestInterval = 1.0;

// The shell's settings store (the names CShellApplication gives its QCoreApplication).
constexpr const char *k_pszShellOrganization = "Tarvo Corporation";
constexpr const char *k_pszShellApplication = "KelvoLink";

// The first host heard whose answer came from the address asked.
class CAnswerWatch : public IServerManagerDelegate
{
public:
	CAnswerWatch(CServerManager *pManager, const CIPAddress &adr) : m_pManager(pManager), m_adr(adr) {}
	void OnServerUpdated(uint64 ulClientID) override
	{
		if (m_ulClientID)
			return;
		const KnownServer_t *pRecord = m_pManager->FindKnownServer(ulClientID);
		if (!pRecord)
			return;
		for (const KnownServerAddress_t &address : pRecord->m_vecAddresses)
			if (address.m_bResponded && address.m_adr.GetAddress().BEqual(m_adr))
				m_ulClientID = ulClientID;
	}
	uint64 m_ulClientID = 0;

private:
	CServerManager *m_pManager;
	CIPAddress m_adr;
};

// Exit status: arguments that cannot be used, and a run that could not do its job (as every
// klhosts command).
constexpr int k_nAddExitBadArguments = 1;
constexpr int k_nAddExitFailed = 2;
// While it waits, a line at least this often says what for.
constexpr double k_flAddWaitLinePeriod = 2.0;

int AddUsage()
{
	fprintf(stderr, "usage: klhosts add ADDRESS [--seconds N] [--prefs FOLDER] (klhosts add --help says more)\n");
	return k_nAddExitBadArguments;
}

// The host's name as a settings value and a terminal line: control characters replaced.
std::string PrintableName(const std::string &sName)
{
	std::string s = sName.substr(0, 64);
	for (char &ch : s)
		if ((unsigned char)ch < 0x20 || ch == 0x7F)
			ch = '?';
	return s;
}

// Makes ulClientID the shell's active host. False (with a message) when the store cannot be
// written; the record is filed either way.
bool BSetShellActiveHost(uint64 ulClientID, const std::string &sName)
{
	QSettings settings(QSettings::NativeFormat, QSettings::UserScope, k_pszShellOrganization, k_pszShellApplication);
	const bool bChanged = settings.value("activeHostClientID", 0).toULongLong() != ulClientID;
	settings.setValue("activeHostClientID", (qulonglong)ulClientID);
	settings.setValue("activeHostName", QString::fromStdString(sName));
	settings.setValue("activeHostSet", true);
	settings.sync();
	if (settings.status() != QSettings::NoError) {
		fprintf(stderr, "klhosts: cannot write kelvolink's settings (%s)\n", settings.fileName().toUtf8().constData());
		return false;
	}
	const std::string sStats = std::string(GetPrefPath()) + "streaming_stats.bin";
	if (bChanged && BFileExistsNonEmpty(sStats.c_str())) {
		CUtlBuffer empty;
		if (!BWriteFile(GetPrefPath(), "streaming_stats.bin", empty))
			fprintf(stderr, "klhosts: cannot empty the last network test's result\n");
	}
	return true;
}
} // namespace

// argv[0] is the address. Returns the exit code: 0 added, 1 usage, 2 no answer or nothing written.
int RunAddCommand(int argc, char **argv)
{
	if (argc < 1)
		return AddUsage();
	uint16 usPort = 0;
	CIPAddress adr;
	if (!adr.BSetFromString(argv[0], &usPort) || !adr.BIsValid() || (usPort != 0 && usPort != k_nDiscoveryPort)) {
		fprintf(stderr, "klhosts: %s is not a host address (hosts answer on port %u, which needs no mention)\n", argv[0],
		        unsigned(k_nDiscoveryPort));
		return AddUsage();
	}
	double flSeconds = k_flAddDefaultSeconds;
	for (int i = 1; i < argc; ++i) {
		if (i + 1 >= argc)
			return AddUsage();
		if (!strcmp(argv[i], "--seconds")) {
			char *pEnd = nullptr;
			flSeconds = strtod(argv[++i], &pEnd);
			if (!pEnd || *pEnd || !(flSeconds > 0))
				return AddUsage();
		} else if (!strcmp(argv[i], "--prefs")) {
			static std::string s_sPrefs;
			s_sPrefs = argv[++i];
			if (s_sPrefs.empty() || s_sPrefs.back() != '/')
				s_sPrefs += '/';
			SetPrefPathOverrideForTesting(s_sPrefs.c_str());
		} else {
			return AddUsage();
		}
	}

	int nQtArgc = 1;
	char szName[] = "klhosts";
	char *rgQtArgv[] = {szName, nullptr};
	QCoreApplication app(nQtArgc, rgQtArgv);

	char szAddress[64];
	adr.ToString(szAddress, sizeof(szAddress));
	CServerManager manager;
	CAnswerWatch watch(&manager, adr);
	manager.AddDelegate(&watch);
	manager.SetRemoteClientServiceEnabled(false);
	// Only ADDRESS is asked: no discovery broadcast goes out.
	SetDiscoveryBroadcastsEnabled(false);
	if (!manager.BStart()) {
		fprintf(stderr, "klhosts: cannot open the discovery socket\n");
		manager.RemoveDelegate(&watch);
		return k_nAddExitFailed;
	}
	printf("klhosts: asking %s\n", szAddress);
	fflush(stdout);
	const double flEnd = GetTimeSeconds() + flSeconds;
	double flNextRequest = 0;
	double flNextWaitLine = GetTimeSeconds() + k_flAddWaitLinePeriod;
	while (!watch.m_ulClientID && GetTimeSeconds() < flEnd) {
		if (GetTimeSeconds() >= flNextWaitLine) {
			flNextWaitLine += k_flAddWaitLinePeriod;
			printf("klhosts: waiting for a host to answer at %s (giving up in %.0f s)\n", szAddress,
			       flEnd - GetTimeSeconds());
			fflush(stdout);
		}
		if (GetTimeSeconds() >= flNextRequest) {
			CMsgRemoteClientBroadcastDiscovery request;
			manager.SendDiscoveryMessage(k_ERemoteClientBroadcastMsgDiscovery, request, 0, CIPAndPort(adr, k_nDiscoveryPort));
			flNextRequest = GetTimeSeconds() + k_flAddRequestInterval;
		}
		manager.RunFrame();
		usleep(50 * 1000);
	}
	manager.RemoveDelegate(&watch);
	const uint64 ulClientID = watch.m_ulClientID;
	const std::string sName = ulClientID ? PrintableName(manager.GetServerInfo(ulClientID).m_strHostname) : std::string();
	manager.Stop();
	if (!ulClientID) {
		fprintf(stderr, "klhosts: no Kelvo host answered at %s within %.0f s\n", szAddress, flSeconds);
		return k_nAddExitFailed;
	}
	if (!BSetShellActiveHost(ulClientID, sName))
		return k_nAddExitFailed;
	printf("added\t%s\t%016" PRIx64 "\t%s\tkelvolink asks it directly from now on\n", sName.c_str(), ulClientID, szAddress);
	// The one id in its three written forms, each where it is used.
	printf("klhosts: its record is %s%s/ (the folder is named by the id's bytes, least significant first); "
	       "kelvolink's settings hold it as activeHostClientID=%" PRIu64 "\n",
	       GetPrefPath(), KnownServerIDToHex(ulClientID).c_str(), ulClientID);
	return 0;
}
