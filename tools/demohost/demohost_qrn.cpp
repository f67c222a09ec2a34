// The demo host's accepting side of the relay and P2P stream transport: signal frames checked
// with the session key and handed to the networking library, the accepted connection followed,
// and the library's answers sent back as signed signal frames.
#include "tools/demohost/demohost_qrn.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/crypto/crypto.h"
#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kelvomessages_farcast.pb.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"
#include "kelvonetworkingsockets/ikelvonetworkingsignaling.h"
#include "tools/common/knl_pkifile.h"
#include "tools/demohost/demohost_knl.h"

using namespace KelvoNetworkingSocketsLib;

namespace
{
constexpr size_t k_nMaxQueuedFrames = 64;
constexpr int k_msPoll = 10;
constexpr int k_cubToken = 32;
constexpr int k_nTransportSignalType = 12;
// The connection options the host sets: the null cipher offered first; ICE off, or every
// candidate kind allowed when an implementation is chosen.
constexpr int32 k_nUnencryptedOfferNullFirst = 2;
constexpr int32 k_nICEAllCandidateKinds = 0x7fffffff;
// As long as a stream transport's connection may take to connect.
constexpr int32 k_msTimeoutInitial = 20000;
// The stream's send rate, as the stream transports set it (100 MiB/s both ways).
constexpr int32 k_nStreamSendRate = 104857600;

// The relay network configuration document of the file applied to the library client, and the
// measurement of its routers started. False with a reason (unreadable, or refused).
bool BApplyConfigFile(const std::string &sPath, std::string *pError)
{
	std::ifstream f(sPath, std::ios::binary);
	const std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	char szErr[1024] = {};
	if (!f || sText.empty()) {
		*pError = "qrn: cannot read " + sPath;
		return false;
	}
	CKelvoNetworkingUtilsQRN *pUtils = GetKelvoNetworkingUtils();
	if (!pUtils->SetNetworkConfigText(sText.data(), sText.size(), szErr)) {
		*pError = std::string("qrn: relay network configuration: ") + szErr;
		return false;
	}
	pUtils->CheckPingDataUpToDate(1e9f);
	return true;
}

const char *StateName(int eState)
{
	switch (eState) {
	case k_EKelvoNetworkingConnectionState_Connecting: return "Connecting";
	case k_EKelvoNetworkingConnectionState_FindingRoute: return "FindingRoute";
	case k_EKelvoNetworkingConnectionState_Connected: return "Connected";
	case k_EKelvoNetworkingConnectionState_ClosedByPeer: return "ClosedByPeer";
	case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally: return "ProblemDetectedLocally";
	default: return "None";
	}
}
} // namespace

// What the host's thread and the library's signaling object share: the pending outgoing qrn
// entries and the reply path. The signaling object holds a reference, so it outlives the host
// safely when the library releases it late.
struct CDemoQRNState
{
	std::mutex m_mutex;
	CTransportSignalMsg m_msgPending;
	std::deque<std::pair<std::string, CDemoQRNHost::Reply_t>> m_queueFrames;
	CDemoQRNHost::Reply_t m_fnReply;
	HKelvoNetConnection m_hConnection = k_HKelvoNetConnection_Invalid;
	IKelvoNetworkingSockets *m_pSockets = nullptr;
	// The ICE choice and servers of the options (set before the thread starts, then only read).
	CDemoQRNOptions m_options;
};

namespace
{
class CDemoQRNSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
	explicit CDemoQRNSignaling(std::shared_ptr<CDemoQRNState> pState) : m_pState(std::move(pState)) {}
	// Library thread, with its lock held: the entry waits for the host's thread.
	bool SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *pMsg, int cbMsg) override
	{
		if (!pMsg || cbMsg <= 0)
			return false;
		std::lock_guard<std::mutex> lock(m_pState->m_mutex);
		m_pState->m_msgPending.add_qrn(pMsg, size_t(cbMsg));
		return true;
	}
	void Release() override { delete this; }

private:
	std::shared_ptr<CDemoQRNState> m_pState;
};

// The context of one frame's entries: one accepted connection at a time.
class CDemoQRNContext final : public IKelvoNetworkingSignalingRecvContext
{
public:
	CDemoQRNContext(std::shared_ptr<CDemoQRNState> pState, std::function<void(const std::string &)> fnLog)
	    : m_pState(std::move(pState)), m_fnLog(std::move(fnLog))
	{
	}
	IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, const KelvoNetworkingIdentity &,
	                                                      int) override
	{
		if (m_pState->m_hConnection != k_HKelvoNetConnection_Invalid) {
			m_fnLog("qrn connect request refused already connected");
			return nullptr;
		}
		const CDemoQRNOptions &options = m_pState->m_options;
		const int32 nUnencrypted = k_nUnencryptedOfferNullFirst, nTimeout = k_msTimeoutInitial;
		const int32 nICE = options.m_nICEImplementation ? k_nICEAllCandidateKinds : 0;
		IKelvoNetworkingUtils *pUtils = GetKelvoNetworkingUtils();
		const auto fnSetInt = [&](EKelvoNetworkingConfigValue e, const int32 &n) {
			pUtils->SetConfigValue(e, k_EKelvoNetworkingConfigScope_Connection, intptr_t(hConn), k_EKelvoNetworkingConfigType_Int32,
			                       &n);
		};
		const auto fnSetText = [&](EKelvoNetworkingConfigValue e, const std::string &s) {
			if (!s.empty())
				pUtils->SetConfigValue(e, k_EKelvoNetworkingConfigScope_Connection, intptr_t(hConn),
				                       k_EKelvoNetworkingConfigType_String, s.c_str());
		};
		fnSetInt(k_EKelvoNetworkingConfig_Unencrypted, nUnencrypted);
		fnSetInt(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, nICE);
		fnSetInt(k_EKelvoNetworkingConfig_TimeoutInitial, nTimeout);
		fnSetInt(k_EKelvoNetworkingConfig_SendRateMin, k_nStreamSendRate);
		fnSetInt(k_EKelvoNetworkingConfig_SendRateMax, k_nStreamSendRate);
		if (options.m_nICEImplementation) {
			fnSetInt(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation, options.m_nICEImplementation);
			fnSetText(k_EKelvoNetworkingConfig_P2P_STUN_ServerList, options.m_sSTUNServers);
			fnSetText(k_EKelvoNetworkingConfig_P2P_TURN_ServerList, options.m_sTURNServers);
			fnSetText(k_EKelvoNetworkingConfig_P2P_TURN_UserList, options.m_sTURNUsers);
			fnSetText(k_EKelvoNetworkingConfig_P2P_TURN_PassList, options.m_sTURNPasswords);
		}
		const EResult r = m_pState->m_pSockets->AcceptConnection(hConn);
		if (r != k_EResultOK) {
			m_fnLog("qrn connect request refused AcceptConnection " + std::to_string(int(r)));
			return nullptr;
		}
		m_pState->m_hConnection = hConn;
		m_fnLog("qrn connect request accepted");
		return new CDemoQRNSignaling(m_pState);
	}
	// A rejection goes back like any other signal.
	void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *pMsg, int cbMsg) override
	{
		m_fnLog("qrn rejection sent");
		CDemoQRNSignaling(m_pState).SendSignal(0, KelvoNetConnectionInfo_t{}, pMsg, cbMsg);
	}

private:
	std::shared_ptr<CDemoQRNState> m_pState;
	std::function<void(const std::string &)> m_fnLog;
};
} // namespace

bool BTakeDemoQRNOptions(std::vector<std::string> *pvecArgs, CDemoQRNOptions *pOptions, std::string *pError)
{
	std::vector<std::string> vecRest;
	std::vector<std::string> &vec = *pvecArgs;
	for (size_t i = 0; i < vec.size(); ++i) {
		const std::string &s = vec[i];
		if (s == "--qrn") {
			pOptions->m_bEnabled = true;
			continue;
		}
		static const char *const k_rgpszValued[] = { "--qrn-pki",  "--qrn-leaf", "--qrn-appid",     "--qrn-webapi",   "--qrn-ice-impl",
		                                             "--qrn-stun", "--qrn-turn", "--qrn-turn-user", "--qrn-turn-pass", "--qrn-config",
		                                             "--qrn-log",  "--qrn-webapi-ca" };
		if (std::find(std::begin(k_rgpszValued), std::end(k_rgpszValued), s) == std::end(k_rgpszValued)) {
			vecRest.push_back(s);
			continue;
		}
		if (i + 1 >= vec.size()) {
			*pError = s + " needs a value";
			return false;
		}
		const std::string &v = vec[++i];
		if (s == "--qrn-pki")
			pOptions->m_sPKIDir = v;
		else if (s == "--qrn-leaf")
			pOptions->m_sLeaf = v;
		else if (s == "--qrn-webapi")
			pOptions->m_sWebAPIHost = v;
		else if (s == "--qrn-webapi-ca")
			pOptions->m_sWebAPICAFile = v;
		else if (s == "--qrn-config")
			pOptions->m_sConfigFile = v;
		else if (s == "--qrn-log")
			pOptions->m_nLogLevel = int32(std::strtol(v.c_str(), nullptr, 10));
		else if (s == "--qrn-stun")
			pOptions->m_sSTUNServers = v;
		else if (s == "--qrn-turn")
			pOptions->m_sTURNServers = v;
		else if (s == "--qrn-turn-user")
			pOptions->m_sTURNUsers = v;
		else if (s == "--qrn-turn-pass")
			pOptions->m_sTURNPasswords = v;
		else if (s == "--qrn-ice-impl") {
			pOptions->m_nICEImplementation = int32(std::strtol(v.c_str(), nullptr, 10));
			if (pOptions->m_nICEImplementation != 1 && pOptions->m_nICEImplementation != 2) {
				*pError = "--qrn-ice-impl is 1 (own) or 2 (module)";
				return false;
			}
		} else
			pOptions->m_nAppID = uint32(std::strtoul(v.c_str(), nullptr, 10));
	}
	if (pOptions->m_bEnabled && (pOptions->m_sPKIDir.empty() || pOptions->m_sLeaf.empty())) {
		*pError = "--qrn needs --qrn-pki DIR and --qrn-leaf NAME";
		return false;
	}
	vec.swap(vecRest);
	return true;
}

const char *GetDemoQRNUsage()
{
	return "Relay and P2P stream transport, accepting side (signals on the discovery port):\n"
	       "  --qrn                        accept a connect request in transport signal frames; the\n"
	       "                               stream runs over that connection (no UDP stream port)\n"
	       "  --qrn-pki DIR                test PKI (DIR/pki.txt): trusted root and signing CA\n"
	       "  --qrn-leaf NAME              the PKI leaf whose certificate the host presents\n"
	       "  --qrn-appid N                application id of the library client (730)\n"
	       "  --qrn-webapi HOST:PORT       web API host of the relay network configuration\n"
	       "  --qrn-webapi-ca FILE         PEM file of that host's certificate authority\n"
	       "  --qrn-config FILE            the relay network configuration document to use (its\n"
	       "                               routers are measured at start)\n"
	       "  --qrn-log N                  the library's lines of detail level N and below (and its\n"
	       "                               P2P connection lines up to N) on standard error\n"
	       "  --qrn-ice-impl N             ICE on the connection: 1 the library's own, 2 the module (off)\n"
	       "  --qrn-stun LIST              its STUN servers (comma-separated)\n"
	       "  --qrn-turn LIST              its TURN servers, with --qrn-turn-user and --qrn-turn-pass LIST\n";
}

bool CDemoQRNHost::BStart(const CDemoQRNOptions &options, const std::vector<uint8> &vecSessionKey,
                          std::function<void(const std::string &)> fnLog, std::string *pError)
{
	m_vecKey = vecSessionKey;
	m_fnLog = std::move(fnLog);
	const auto manifest = knltest::ReadPKIManifest(options.m_sPKIDir);
	char szErr[1024] = {};
	if (!knltest::BTrustTestPKI(manifest, szErr)) {
		*pError = std::string("qrn: the PKI's root or CA: ") + szErr;
		return false;
	}
	if (!options.m_sWebAPIHost.empty()) {
		SetWebAPIHost(k_EWebAPIHostPublic, options.m_sWebAPIHost.c_str());
		SetWebAPIHost(k_EWebAPIHostChina, options.m_sWebAPIHost.c_str());
	}
	if (!options.m_sWebAPICAFile.empty())
		SetWebRequestConfigCAFile(options.m_sWebAPICAFile.c_str());
	SetUniverseAndRealm(false, 1);
	SetAppID(options.m_nAppID);
	GetKelvoNetworkingUtils()->SetManualPollMode(true);
	if (options.m_nLogLevel > 0) {
		const int32 nLevel = options.m_nLogLevel;
		GetKelvoNetworkingUtils()->SetDebugOutputFunction(int(nLevel), LogDemoHostLibraryLine);
		GetKelvoNetworkingUtils()->SetConfigValue(k_EKelvoNetworkingConfig_LogLevel_P2PRendezvous, k_EKelvoNetworkingConfigScope_Global,
		                                          0, k_EKelvoNetworkingConfigType_Int32, &nLevel);
	}
	if (!KelvoDatagramClient_Init(szErr)) {
		*pError = std::string("qrn: library client: ") + szErr;
		return false;
	}
	if (!options.m_sConfigFile.empty() && !BApplyConfigFile(options.m_sConfigFile, pError)) {
		KelvoDatagramClient_Kill();
		return false;
	}
	IKelvoNetworkingSockets *pSockets = GetKelvoNetworkingSocketsClient();
	if (!knltest::BSetTestPKILeaf(*pSockets, manifest, options.m_sLeaf, szErr)) {
		*pError = std::string("qrn: certificate: ") + szErr;
		KelvoDatagramClient_Kill();
		return false;
	}
	pSockets->InitAuthentication();
	m_pState = std::make_shared<CDemoQRNState>();
	m_pState->m_pSockets = pSockets;
	m_pState->m_options = options;
	m_pStream = new CDemoKNLConnections(pSockets);
	m_thread = std::thread([this] { Run(); });
	return true;
}

void CDemoQRNHost::OnSignalFrame(const std::string &sBody, Reply_t fnReply)
{
	if (!m_pState)
		return;
	{
		std::lock_guard<std::mutex> lock(m_pState->m_mutex);
		if (m_pState->m_queueFrames.size() < k_nMaxQueuedFrames) {
			m_pState->m_queueFrames.emplace_back(sBody, std::move(fnReply));
			return;
		}
	}
	Log("qrn signal dropped: too many waiting");
}

void CDemoQRNHost::Stop()
{
	if (!m_thread.joinable())
		return;
	m_bStop = true;
	m_thread.join();
	m_pStream->ForgetAllConnections();
	if (m_pState->m_hConnection != k_HKelvoNetConnection_Invalid)
		m_pState->m_pSockets->CloseConnection(m_pState->m_hConnection, 0, "host stopping", false);
	m_pState->m_hConnection = k_HKelvoNetConnection_Invalid;
	KelvoDatagramClient_Kill();
	// As knlecho ends: the relay network's records (clusters, routers, pings) are the library's
	// process-wide state, which the kill keeps; without this they stayed allocated to the end
	// and LeakSanitizer reported them for every host ended by a test.
	ResetRelayClientGlobals();
}

CDemoQRNHost::~CDemoQRNHost()
{
	Stop();
	if (m_pStream)
		m_pStream->Release();
}

IStreamTransport *CDemoQRNHost::GetStreamTransport() const { return m_pStream; }

void CDemoQRNHost::Log(const std::string &sLine)
{
	if (m_fnLog)
		m_fnLog(sLine);
}

void CDemoQRNHost::Run()
{
	IKelvoNetworkingUtils *pUtils = GetKelvoNetworkingUtils();
	while (!m_bStop) {
		pUtils->Poll(k_msPoll);
		std::deque<std::pair<std::string, Reply_t>> queue;
		{
			std::lock_guard<std::mutex> lock(m_pState->m_mutex);
			queue.swap(m_pState->m_queueFrames);
		}
		for (auto &[sBody, fnReply] : queue) {
			{
				std::lock_guard<std::mutex> lock(m_pState->m_mutex);
				m_pState->m_fnReply = fnReply;
			}
			HandleSignal(sBody);
		}
		FollowConnection();
		m_pStream->BReceiveWaiting();
		SendPendingSignals();
	}
}

void CDemoQRNHost::HandleSignal(const std::string &sBody)
{
	CMsgRemoteDeviceStreamTransportSignal signal;
	uint8 rgubToken[k_cubToken];
	const bool bParsed = signal.ParseFromString(sBody);
	const std::string &sPayload = signal.payload();
	const bool bGood = bParsed && !m_vecKey.empty() && signal.token().size() == size_t(k_cubToken) &&
	                   CCrypto::HMACSHA256(reinterpret_cast<const uint8 *>(sPayload.data()), sPayload.size(), m_vecKey.data(),
	                                       m_vecKey.size(), rgubToken) &&
	                   std::memcmp(rgubToken, signal.token().data(), k_cubToken) == 0;
	CTransportSignalMsg msg;
	if (!bGood || !msg.ParseFromString(sPayload)) {
		Log("qrn signal hmac bad");
		return;
	}
	Log("qrn signal hmac ok, " + std::to_string(msg.qrn_size()) + " entries");
	CDemoQRNContext context(m_pState, m_fnLog);
	for (const std::string &sEntry : msg.qrn()) {
		if (!m_pState->m_pSockets->ReceivedP2PCustomSignal(sEntry.data(), int(sEntry.size()), &context)) {
			Log("qrn entry refused by the library");
			break;
		}
	}
}

void CDemoQRNHost::SendPendingSignals()
{
	CTransportSignalMsg msg;
	Reply_t fnReply;
	{
		std::lock_guard<std::mutex> lock(m_pState->m_mutex);
		if (m_pState->m_msgPending.qrn_size() == 0 || !m_pState->m_fnReply)
			return;
		msg.Swap(&m_pState->m_msgPending);
		fnReply = m_pState->m_fnReply;
	}
	CMsgRemoteDeviceStreamTransportSignal signal;
	signal.set_payload(msg.SerializeAsString());
	uint8 rgubToken[k_cubToken];
	if (!CCrypto::HMACSHA256(reinterpret_cast<const uint8 *>(signal.payload().data()), signal.payload().size(), m_vecKey.data(),
	                         m_vecKey.size(), rgubToken)) {
		Log("qrn signal not signed: no session key");
		return;
	}
	signal.set_token(rgubToken, k_cubToken);
	fnReply(k_nTransportSignalType, signal.SerializeAsString());
}

void CDemoQRNHost::FollowConnection()
{
	const HKelvoNetConnection hConn = m_pState->m_hConnection;
	if (hConn == k_HKelvoNetConnection_Invalid)
		return;
	KelvoNetConnectionInfo_t info;
	if (!m_pState->m_pSockets->GetConnectionInfo(hConn, &info))
		info.m_eState = k_EKelvoNetworkingConnectionState_None;
	if (info.m_eState != m_eLastState) {
		m_eLastState = info.m_eState;
		Log(std::string("qrn connection state ") + StateName(info.m_eState) + " " + info.m_szConnectionDescription);
		// The stream runs over the connection from now on, addressed as the library has its peer.
		if (info.m_eState == k_EKelvoNetworkingConnectionState_Connected && m_pStream->BAddConnection(hConn, info.m_addrRemote))
			Log("qrn stream over the connection");
	}
	if (info.m_eState == k_EKelvoNetworkingConnectionState_ClosedByPeer ||
	    info.m_eState == k_EKelvoNetworkingConnectionState_ProblemDetectedLocally ||
	    info.m_eState == k_EKelvoNetworkingConnectionState_None) {
		Log("qrn connection ended " + std::to_string(info.m_eEndReason) + " " + info.m_szEndDebug);
		m_pStream->ForgetConnection(hConn);
		m_pState->m_pSockets->CloseConnection(hConn, 0, nullptr, false);
		m_pState->m_hConnection = k_HKelvoNetConnection_Invalid;
		m_eLastState = -1;
	}
}
