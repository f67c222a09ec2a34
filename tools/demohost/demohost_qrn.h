// The demo host's accepting side of the relay and P2P stream transport (--qrn): transport signal
// frames (type 12) that reach its discovery port are checked with the session key, their qrn
// entries go to the networking library, which offers a connect request to this host's receive
// context; the host accepts it, and the library's answers go back as signal frames of its own,
// signed the same way, to where the last frame came from. Every step is logged:
//   qrn signal hmac ok|bad, N entries
//   qrn connect request accepted|refused <reason>
//   qrn connection state <name> <description>
//   qrn connection ended <reason> <text>
// Once the connection is Connected the stream runs over it (GetStreamTransport): one stream
// packet per unreliable library message, as demohost --knl carries them.
// It runs on a thread of its own with the process-wide library client, whose certificate and
// trusted root come from a test PKI (--qrn-pki DIR --qrn-leaf NAME). The accepted connection runs
// without ICE unless --qrn-ice-impl names an implementation; then every candidate kind is allowed
// and only the STUN and TURN servers given are used (none by default). With --qrn-config FILE the
// library client uses that relay network configuration and measures its routers from the start,
// so the connection can be relayed.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kbase/ktypes.h"

class CDemoKNLConnections;
class IStreamTransport;

struct CDemoQRNOptions
{
	bool m_bEnabled = false;
	std::string m_sPKIDir;
	std::string m_sLeaf;
	uint32 m_nAppID = 730;
	// Where the library client fetches its relay network configuration (a test's loopback
	// address); empty: the built-in hosts.
	std::string m_sWebAPIHost;
	// The PEM file of that host's certificate authority; empty: only the built-in bundle.
	std::string m_sWebAPICAFile;
	// The relay network configuration document (a file) the library client uses; empty: none
	// (the client fetches one when it needs it).
	std::string m_sConfigFile;
	// The library's lines up to this detail level go to standard error; 0: none.
	int32 m_nLogLevel = 0;
	// ICE on the accepted connection: 0 off, else the implementation (1 the library's own, 2 the
	// module), with these servers (empty: none).
	int32 m_nICEImplementation = 0;
	std::string m_sSTUNServers, m_sTURNServers, m_sTURNUsers, m_sTURNPasswords;
};

// Takes --qrn, --qrn-pki DIR, --qrn-leaf NAME, --qrn-appid N, --qrn-webapi HOST:PORT, --qrn-webapi-ca
// FILE, --qrn-config
// FILE, --qrn-log N and the ICE options (--qrn-ice-impl N, --qrn-stun, --qrn-turn, --qrn-turn-user,
// --qrn-turn-pass LIST) out of argv. False with a reason (a missing value, an implementation other than 1 or 2, or --qrn
// without a PKI and leaf).
bool BTakeDemoQRNOptions(std::vector<std::string> *pvecArgs, CDemoQRNOptions *pOptions, std::string *pError);
const char *GetDemoQRNUsage();

struct CDemoQRNState;

class CDemoQRNHost
{
public:
	// Sends a frame body of a type to where the last signal frame came from (any thread).
	typedef std::function<void(int nType, const std::string &sBody)> Reply_t;

	~CDemoQRNHost();
	// Starts the library client with the PKI's certificate and the thread. False with a reason;
	// nothing is left running.
	bool BStart(const CDemoQRNOptions &options, const std::vector<uint8> &vecSessionKey,
	            std::function<void(const std::string &)> fnLog, std::string *pError);
	// A transport signal frame's body (responder thread): queued for the host's thread (at most
	// 64 waiting; more are dropped with a log line).
	void OnSignalFrame(const std::string &sBody, Reply_t fnReply);
	// Closes the connection and ends the thread and the library client; the stream transport
	// carries nothing afterwards.
	void Stop();
	// The stream's transport over the accepted connection once it is Connected (null before
	// BStart); the caller takes its own reference. Packets are received on the host's thread and
	// sent from any.
	IStreamTransport *GetStreamTransport() const;

private:
	void Run();
	void HandleSignal(const std::string &sBody);
	void SendPendingSignals();
	void FollowConnection();
	void Log(const std::string &sLine);

	std::shared_ptr<CDemoQRNState> m_pState;
	CDemoKNLConnections *m_pStream = nullptr;
	std::vector<uint8> m_vecKey;
	std::function<void(const std::string &)> m_fnLog;
	std::thread m_thread;
	std::atomic<bool> m_bStop{ false };
	int m_eLastState = -1;
};
