// The demo host's LAN discovery responder: what a real host's discovery service does, enough for
// the client's discovery to be tested end to end inside network namespaces.
//
// It listens on UDP 27036 (an IPv4 socket and an IPv6-only one, so the directed IPv4 broadcast,
// ff02::1 and unicast copies each arrive once and can be told apart), answers every discovery
// request whose client_ids is empty or names its own id with a status unicast to the sender, and
// sends an Offline datagram to every client it answered when it stops. The status flags are read
// from a flags file at each answer, so a test can switch them while the host runs. Optionally it
// counts wake-up packets on UDP 9. Every datagram it takes is logged, one tab-separated line:
//   discovery \t <from> \t <to> \t <seq_num> \t <client_ids, comma-separated>
//   wake      \t <from> \t <to> \t <bytes> \t <MAC as 12 hex digits, or "invalid">
//   other     \t <from> \t <to> \t <bytes>
// It runs on a thread of its own.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kbase/ktypes.h"

struct CDemoDiscoveryOptions
{
	bool m_bEnabled = false;
	uint64 m_ulClientID = 0x4b4c44454d4f4831ull; // fixed, non-zero
	uint64 m_ulKelvoID = 0x0110000100000001ull;  // universe 1 in the top 8 bits
	std::string m_sHostname = "demohost";
	int m_nOSType = 16;
	int m_nVersion = 8;
	std::vector<std::string> m_vecMACAddresses;
	std::vector<std::string> m_vecIPAddresses;
	std::string m_sFlagsFile; // words: screen_locked games_running vr_active farcast_active broadcasting_active no_streaming
	std::string m_sLog;       // empty: standard output
	bool m_bWake = false;     // count wake-up packets on UDP 9
	int m_nPort = 27036;
	// An IPv4 address to listen on alone (no IPv6 socket); empty: every address. A host on a
	// loopback address of its own shares port 27036 with no other listener.
	std::string m_sBindAddress;
};

// Takes the --discovery options out of argv (they are the responder's; the rest is the stream
// host's): --discovery, --discovery-id N, --discovery-kelvoid N, --discovery-name NAME,
// --discovery-ostype N, --discovery-mac TEXT (repeatable), --discovery-ip ADDRESS (repeatable),
// --discovery-flags-file PATH, --discovery-log PATH, --discovery-wake, --discovery-port N,
// --discovery-bind ADDRESS. False with a reason.
bool BTakeDemoDiscoveryOptions(std::vector<std::string> *pvecArgs, CDemoDiscoveryOptions *pOptions, std::string *pError);
const char *GetDemoDiscoveryUsage();

class CDemoPairingHost;
class CDemoQRNHost;

class CDemoDiscoveryResponder
{
public:
	// Frames other than discovery requests go to the pairing host (before BStart; not owned).
	void SetPairingHost(CDemoPairingHost *pPairing) { m_pPairing = pPairing; }
	// Transport signal frames (type 12) go to the relay and P2P transport's host (before
	// BStart; not owned).
	void SetQRNHost(CDemoQRNHost *pQRN) { m_pQRN = pQRN; }
	~CDemoDiscoveryResponder() { Stop(); }
	// Binds the sockets and starts the thread; false with a reason.
	bool BStart(const CDemoDiscoveryOptions &options, std::string *pError);
	// Sends Offline to the clients answered so far, then ends the thread.
	void Stop();

private:
	void Run();
	void HandleDatagram(int hSocket, const uint8 *pubData, size_t cubData, const void *pFrom, unsigned cubFrom,
	                    const std::string &sTo);
	void Log(const std::string &sLine);

	CDemoDiscoveryOptions m_Options;
	int m_hSocket4 = -1, m_hSocket6 = -1, m_hWake4 = -1, m_hWake6 = -1;
	std::thread m_thread;
	std::atomic<bool> m_bStop{ false };
	FILE *m_pLog = nullptr;
	// Clients answered: socket and socket address bytes, for the Offline datagrams.
	std::set<std::pair<int, std::string>> m_setClients;

	// Pairing: the host, and where each device's last frame came from (socket, address bytes).
	CDemoPairingHost *m_pPairing = nullptr;
	CDemoQRNHost *m_pQRN = nullptr;
	std::map<uint64, std::pair<int, std::string>> m_mapDeviceAddresses;
};
