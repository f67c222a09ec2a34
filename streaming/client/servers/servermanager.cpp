// CServerManager: life cycle, discovery schedule, host table, frames and delegates.
#include "streaming/client/servers/servermanager.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <ctime>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "kbase/sysinfo.h"
#include "kutil/utlbuffer.h"
#include "tstdlib/strtools.h"
#include "streaming/common/discoveryframe.h"

namespace
{
PFNCreateRemoteClientSession g_pfnCreateRemoteClientSession = nullptr;

int RandomSeconds(int nLow, int nHigh)
{
	if (nHigh <= nLow)
		return nLow;
	return nLow + (int)CCrypto::GenerateRandomNumber((uint64)(nHigh - nLow));
}

CIPAndPort BroadcastAddress(uint16 usPort)
{
	CIPAddress adr;
	adr.SetIPv4(0xFFFFFFFFu);
	return CIPAndPort(adr, usPort);
}

std::string AddressText(const CIPAndPort &adr, bool bAddressOnly)
{
	char sz[128];
	adr.ToString(sz, sizeof(sz), bAddressOnly);
	return sz;
}

bool BIsHex(char ch)
{
	return V_HexCharToNibble(ch) >= 0;
}
} // namespace

void SetRemoteClientSessionFactory(PFNCreateRemoteClientSession pfnCreate)
{
	g_pfnCreateRemoteClientSession = pfnCreate;
}

PFNCreateRemoteClientSession GetRemoteClientSessionFactory()
{
	return g_pfnCreateRemoteClientSession;
}

std::string KnownServerIDToHex(uint64 ulID)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string s;
	for (int i = 0; i < 8; ++i) {
		const uint8 ub = uint8(ulID >> (8 * i));
		s.push_back(k_rgch[ub >> 4]);
		s.push_back(k_rgch[ub & 15]);
	}
	return s;
}

uint64 KnownServerIDFromHex(const char *pszHex)
{
	// Pairs of hex digits, first pair first; bytes not given stay 0.
	uint64 ulID = 0;
	for (int i = 0; i < 8 && pszHex && BIsHex(pszHex[0]) && BIsHex(pszHex[1]); ++i, pszHex += 2)
		ulID |= (uint64)(V_HexCharToNibble(pszHex[0]) * 16 + V_HexCharToNibble(pszHex[1])) << (8 * i);
	return ulID;
}

// ---- ServerInfo_t and the address order ----

bool ServerInfo_t::operator==(const ServerInfo_t &o) const
{
	return m_ulClientID == o.m_ulClientID && m_ulKelvoID == o.m_ulKelvoID && m_eOSType == o.m_eOSType &&
	       m_eUniverse == o.m_eUniverse && m_bKelvoMarlin == o.m_bKelvoMarlin &&
	       m_bSupportsStreaming == o.m_bSupportsStreaming && m_bStreamingEnabled == o.m_bStreamingEnabled &&
	       m_bGamesRunning == o.m_bGamesRunning && m_bScreenLocked == o.m_bScreenLocked &&
	       m_bBroadcastingActive == o.m_bBroadcastingActive && m_bFarcastActive == o.m_bFarcastActive &&
	       m_bVRActive == o.m_bVRActive && m_eVRLinkCaps == o.m_eVRLinkCaps && m_strHostname == o.m_strHostname &&
	       m_vecMACAddresses == o.m_vecMACAddresses;
}

bool BKnownServerAddressBefore(const KnownServerAddress_t &a, const KnownServerAddress_t &b)
{
	if (a.m_bResponded != b.m_bResponded)
		return a.m_bResponded;
	const bool bV4a = a.m_adr.GetType() == k_EIPTypeV4, bV4b = b.m_adr.GetType() == k_EIPTypeV4;
	if (bV4a != bV4b)
		return bV4a;
	if (a.m_bPublic != b.m_bPublic)
		return !a.m_bPublic;
	const int64 dt = a.m_tLastSeen - b.m_tLastSeen;
	if (dt > 3 || dt < -3)
		return dt > 0;
	if (bV4a && bV4b)
		return a.m_adr.GetIPv4() < b.m_adr.GetIPv4();
	return AddressText(a.m_adr, true) < AddressText(b.m_adr, true);
}

void SortKnownServerAddresses(std::vector<KnownServerAddress_t> *pvec)
{
	// Insertion sort: each element moves in front of the ones it comes before, one step at a time.
	// Well defined for an order that is not transitive, and never leaves the vector.
	std::vector<KnownServerAddress_t> &vec = *pvec;
	for (size_t i = 1; i < vec.size(); ++i) {
		KnownServerAddress_t item = vec[i];
		size_t j = i;
		while (j > 0 && BKnownServerAddressBefore(item, vec[j - 1])) {
			vec[j] = vec[j - 1];
			--j;
		}
		vec[j] = item;
	}
}

// ---- Life cycle ----

CServerManager::CServerManager()
{
	LoadPairedKelvoIDs();
	LoadClientIDMap();
}

CServerManager::~CServerManager()
{
	Stop();
}

int64 CServerManager::NowSeconds()
{
	return (int64)std::floor(GetTimeSeconds());
}

bool CServerManager::BCreateDiscoverySocket()
{
	m_pSocket.reset(new CDiscoverySocket);
	if (!m_pSocket->BCreate()) {
		m_pSocket.reset();
		return false;
	}
	return true;
}

bool CServerManager::BReceiveDatagram(CIPAndPort &adrFrom, CUtlBuffer &buf)
{
	return m_pSocket && m_pSocket->BReceive(adrFrom, buf);
}

bool CServerManager::BSendDatagram(const CUtlBuffer &buf, const CIPAndPort &adrTo)
{
	return m_pSocket && m_pSocket->BSend(buf, adrTo);
}

void CServerManager::DestroyDiscoverySocket()
{
	m_pSocket.reset();
}

bool CServerManager::BStart()
{
	Stop();
	m_tNextDiscoveryRound = 0;
	if (m_bLANDiscoveryEnabled) {
		if (!BCreateDiscoverySocket()) {
			LogMessage("ERROR: Unable to create discovery socket\n");
			return false;
		}
		m_bHaveSocket = true;
	}
	if (m_bRemoteClientServiceEnabled && g_pfnCreateRemoteClientSession) {
		m_pRemoteClientSession.reset(g_pfnCreateRemoteClientSession(this, 1, 0));
		if (m_pRemoteClientSession)
			m_pRemoteClientSession->BConnect();
	}
	m_eState = k_EStateIdle;
	RunFrame();
	return true;
}

void CServerManager::Stop()
{
	std::vector<uint64> vecIDs;
	for (const auto &entry : m_mapServers)
		vecIDs.push_back(entry.first);
	for (uint64 ulID : vecIDs)
		RemoveServer(ulID);
	m_setServiceServers.clear();
	if (m_bHaveSocket)
		DestroyDiscoverySocket();
	m_bHaveSocket = false;
	m_pRemoteClientSession.reset();
	m_eState = k_EStateOffline;
}

void CServerManager::RunFrame()
{
	if (m_eState == k_EStateOffline || m_bInRunFrame)
		return;
	m_bInRunFrame = true;

	if (m_pRemoteClientSession)
		m_pRemoteClientSession->RunFrame();

	if (m_bHaveSocket) {
		CIPAndPort adrFrom;
		CUtlBuffer buf;
		while (m_bHaveSocket && BReceiveDatagram(adrFrom, buf)) {
			if (!HandleDiscoveryPacket(adrFrom, buf, false))
				LogMessage("Invalid discovery response from %s, dropped\n", AddressText(adrFrom, false).c_str());
		}
	}

	RunRequestFrame();

	int64 tNow = NowSeconds();
	if (tNow >= m_tNextDiscoveryRound) {
		m_tNextDiscoveryRound = tNow + 12 + RandomSeconds(1, 5);
		++m_nDiscoverySeqNum;
		m_nDiscoverySends = 1;
		m_tNextDiscoverySend = tNow + RandomSeconds(1, 3);
		SendDiscovery();
	} else if (m_nDiscoverySends < 3 && tNow >= m_tNextDiscoverySend) {
		++m_nDiscoverySends;
		m_tNextDiscoverySend = tNow + RandomSeconds(4, 7);
		SendDiscovery();
	}

	tNow = NowSeconds();
	std::vector<uint64> vecExpired;
	for (const auto &[ulID, info] : m_mapServers)
		if (!m_setServiceServers.count(ulID) && tNow - info.m_tLastSeen > 29)
			vecExpired.push_back(ulID);
	for (uint64 ulID : vecExpired)
		RemoveServer(ulID);

	m_bInRunFrame = false;
}

// ---- Discovery control ----

void CServerManager::EnableFullDiscovery()
{
	++m_nBroadcastDiscovery;
	m_tNextDiscoveryRound = 0;
	RunFrame();
}

void CServerManager::DisableFullDiscovery()
{
	AssertMsg(m_nBroadcastDiscovery > 0, "m_nBroadcastDiscovery >= 0");
	if (m_nBroadcastDiscovery > 0)
		--m_nBroadcastDiscovery;
}

void CServerManager::RefreshServers()
{
	m_tNextDiscoveryRound = 0;
	RunFrame();
}

void CServerManager::ResetServerList()
{
	if (m_eState != k_EStateIdle)
		return;
	// Long ago on the kbase clock, whatever its reading (it counts from start-up).
	for (auto &entry : m_mapServers)
		entry.second.m_tLastSeen = INT64_MIN / 2;
	RefreshServers();
}

void CServerManager::AddKnownServer(uint64 ulClientID)
{
	if (std::find(m_vecKnownServers.begin(), m_vecKnownServers.end(), ulClientID) != m_vecKnownServers.end())
		return;
	m_vecKnownServers.push_back(ulClientID);
	m_tNextDiscoveryRound = 0;
}

void CServerManager::SendDiscovery()
{
	CMsgRemoteClientBroadcastDiscovery request;
	request.set_seq_num((uint32)m_nDiscoverySeqNum);
	for (uint64 ulID : m_vecKnownServers) {
		// Copied: a send may restart the manager and load more records.
		const std::vector<KnownServerAddress_t> vecAddresses = GetKnownServer(ulID)->m_vecAddresses;
		for (const KnownServerAddress_t &address : vecAddresses)
			SendDiscoveryMessage(k_ERemoteClientBroadcastMsgDiscovery, request, 0,
			                     CIPAndPort(address.m_adr.GetAddress(), k_nDiscoveryPort));
	}
	if (m_vecKnownServers.empty() && m_nBroadcastDiscovery <= 0)
		return;
	if (m_nBroadcastDiscovery == 0)
		for (uint64 ulID : m_vecKnownServers)
			request.add_client_ids(ulID);
	SendDiscoveryMessage(k_ERemoteClientBroadcastMsgDiscovery, request, 0, BroadcastAddress(k_nDiscoveryPort));
}

void CServerManager::WakeServer(uint64 ulClientID)
{
	const KnownServer_t record = *GetKnownServer(ulClientID);
	for (const std::string &sMAC : record.m_vecHardwareAddresses) {
		for (const KnownServerAddress_t &address : record.m_vecAddresses)
			SendMagicPacket(CIPAndPort(address.m_adr.GetAddress(), k_nWakeOnLANPort), sMAC.c_str());
		SendMagicPacket(BroadcastAddress(k_nWakeOnLANPort), sMAC.c_str());
	}
}

std::string CServerManager::BuildMagicPacket(const char *pszMACAddress)
{
	std::string sMAC;
	for (const char *p = pszMACAddress ? pszMACAddress : ""; *p;) {
		if (BIsHex(p[0]) && BIsHex(p[1])) {
			sMAC.push_back(char(V_HexCharToNibble(p[0]) * 16 + V_HexCharToNibble(p[1])));
			p += 2;
		} else {
			++p;
		}
	}
	std::string sPacket(6, char(0xFF));
	for (int i = 0; i < 16; ++i)
		sPacket += sMAC;
	return sPacket;
}

void CServerManager::SendMagicPacket(const CIPAndPort &adrTo, const char *pszMACAddress)
{
	const std::string sPacket = BuildMagicPacket(pszMACAddress);
	if (!BEnsureDiscoverySocket())
		return;
	CUtlBuffer buf;
	buf.Put(sPacket.data(), (int)sPacket.size());
	BSendDatagram(buf, adrTo);
	BSendDatagram(buf, adrTo);
}

// ---- Host table ----

const ServerInfo_t &CServerManager::GetServerInfo(uint64 ulClientID) const
{
	auto it = m_mapServers.find(ulClientID);
	return it == m_mapServers.end() ? m_emptyServerInfo : it->second;
}

void CServerManager::UpdateServer(uint64 ulClientID, const ServerInfo_t &info)
{
	auto it = m_mapServers.find(ulClientID);
	const bool bChanged = it == m_mapServers.end() || it->second != info;
	m_mapServers[ulClientID] = info;
	if (bChanged)
		ForEachDelegate([ulClientID](IServerManagerDelegate *p) { p->OnServerUpdated(ulClientID); });
}

void CServerManager::RemoveServer(uint64 ulClientID)
{
	if (!m_mapServers.erase(ulClientID))
		return;
	ForEachDelegate([ulClientID](IServerManagerDelegate *p) { p->OnServerRemoved(ulClientID); });
}

ServerInfo_t CServerManager::BuildServerInfo(uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status) const
{
	ServerInfo_t info;
	info.m_ulClientID = ulClientID;
	info.m_ulKelvoID = status.users_size() > 0 ? status.users(0).kelvoid() : 0;
	info.m_strHostname = status.hostname();
	info.m_eOSType = status.ostype();
	info.m_eUniverse = status.euniverse();
	info.m_tLastSeen = NowSeconds();
	info.m_nClockOffset = (int32)(uint32)(status.timestamp() - (uint32)time(nullptr));
	info.m_nVersion = status.version();
	info.m_bKelvoMarlin = status.kelvo_marlin();
	if (status.has_supported_services()) {
		info.m_bSupportsStreaming = (status.supported_services() & k_ERemoteClientServiceGameStreaming) != 0;
	} else {
		const int32 n = status.ostype();
		info.m_bSupportsStreaming = (n >= 9 && n <= 199) || (n >= -89 && n <= -3) || (n >= -203 && n <= -104);
	}
	info.m_bStreamingEnabled = info.m_bSupportsStreaming && (status.enabled_services() & k_ERemoteClientServiceGameStreaming);
	info.m_bGamesRunning = status.games_running();
	info.m_bScreenLocked = status.screen_locked();
	info.m_bBroadcastingActive = status.broadcasting_active();
	info.m_bFarcastActive = status.farcast_active();
	info.m_bVRActive = status.vr_active();
	info.m_eVRLinkCaps = status.vr_link_caps();
	if (info.m_eVRLinkCaps == k_EVRLinkCapsUnknown)
		info.m_eVRLinkCaps = OSTypeToPlatformType(status.ostype(), false) == 1 ? k_EVRLinkCapsAvailable : k_EVRLinkCapsUnimplemented;
	info.m_vecMACAddresses.assign(status.mac_addresses().begin(), status.mac_addresses().end());
	std::sort(info.m_vecMACAddresses.begin(), info.m_vecMACAddresses.end(),
	          [](const std::string &a, const std::string &b) { return strcmp(a.c_str(), b.c_str()) < 0; });
	if (info.m_vecMACAddresses.size() > k_cMaxKnownServerMACAddresses)
		info.m_vecMACAddresses.resize(k_cMaxKnownServerMACAddresses);
	return info;
}

void CServerManager::HandleStatus(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status,
                                  bool bFromRemoteService)
{
	if (!BMayCreateRecordForStatus(ulClientID))
		return;
	if (bFromRemoteService)
		m_setServiceServers.insert(ulClientID);
	const ServerInfo_t info = BuildServerInfo(ulClientID, status);
	KnownServer_t *pRecord = GetKnownServer(ulClientID);
	bool bChanged = false;
	if (!pRecord->m_bSeenThisSession) {
		pRecord->m_bSeenThisSession = true;
		ResetKnownServer(ulClientID);
		bChanged = true;
	}
	pRecord->m_tLastHeard = NowSeconds();
	// The first users are the most recent; past the bound the rest would only push them out.
	const int cUsers = std::min(status.users_size(), int(k_cMaxKnownServerKelvoIDs));
	for (int i = cUsers - 1; i >= 0; --i)
		bChanged |= BAddKnownServerKelvoID(ulClientID, status.users(i).kelvoid());
	CIPAddress adr;
	if (status.has_public_ip_address() && adr.BSetFromString(status.public_ip_address().c_str()) && adr.BIsValid())
		bChanged |= BAddKnownServerAddress(ulClientID, CIPAndPort(adr, 0), false, true);
	for (const std::string &sAddress : status.ip_addresses()) {
		CIPAddress adrReported;
		if (adrReported.BSetFromString(sAddress.c_str()) && adrReported.BIsValid())
			bChanged |= BAddKnownServerAddress(ulClientID, CIPAndPort(adrReported, 0), false, false);
	}
	if (adrFrom.BIsValid())
		bChanged |= BAddKnownServerAddress(ulClientID, adrFrom, true, false);
	if (pRecord->m_vecHardwareAddresses == info.m_vecMACAddresses) {
		if (bChanged)
			SaveServerFiles(ulClientID);
	} else {
		pRecord->m_vecHardwareAddresses = info.m_vecMACAddresses;
		SaveServerFiles(ulClientID);
	}
	UpdateServer(ulClientID, info);
}

void CServerManager::HandleOffline(uint64 ulClientID)
{
	RemoveServer(ulClientID);
	m_setServiceServers.erase(ulClientID);
}

void CServerManager::OnRemoteClientOffline(uint64 ulRemoteClientID)
{
	HandleOffline(ulRemoteClientID);
}

void CServerManager::HandleStreamingProgress(const CIPAndPort &, uint64, const CMsgRemoteDeviceStreamingProgress &msg)
{
	if (msg.request_id() == 0 || msg.request_id() != m_unStreamingRequestID) {
		LogMessage("Received stale progress with request ID %u (expected %u)\n", msg.request_id(), m_unStreamingRequestID);
		return;
	}
	LogMessage("Received start streaming progress %.2f%%\n", 100.0 * msg.progress());
	const float flProgress = msg.progress();
	ForEachDelegate([flProgress](IServerManagerDelegate *p) { p->OnStreamingProgress(flProgress); });
}

// The pairing answers, the streaming request's and the proof requests are in serverpairing.cpp,
// serverstreamrequest.cpp and pairingkeystore.cpp.

void CServerManager::NotifyRequestFailed(EServerRequestResult eResult)
{
	ForEachDelegate([eResult](IServerManagerDelegate *p) { p->OnRequestFailed(eResult); });
}

void CServerManager::NotifyPairingStarted()
{
	ForEachDelegate([](IServerManagerDelegate *p) { p->OnPairingStarted(); });
}

void CServerManager::NotifyAuthorizationSucceeded(uint64 ulClientID)
{
	ForEachDelegate([ulClientID](IServerManagerDelegate *p) { p->OnAuthorizationSucceeded(ulClientID); });
}

// ---- Frames ----

bool CServerManager::BEnsureDiscoverySocket()
{
	if (!m_bLANDiscoveryEnabled)
		return false;
	if (m_bHaveSocket)
		return true;
	return BStart();
}

void CServerManager::SendDiscoveryMessage(ERemoteClientBroadcastMsg eMsgType, const google::protobuf::MessageLite &body,
                                          uint64 ulTargetClientID, CIPAndPort adrTarget)
{
	CMsgRemoteClientBroadcastHeader header;
	header.set_client_id(GetClientID());
	header.set_msg_type(eMsgType);
	if ((!adrTarget.BIsValid() || adrTarget.GetPort() == 0) && ulTargetClientID != 0)
		adrTarget = GetServerAddress(ulTargetClientID);
	const bool bLAN = adrTarget.BIsValid() && adrTarget.GetPort() != 0;
	if (!bLAN) {
		std::string sToken;
		if (!BCreateDeviceToken(ulTargetClientID, &sToken)) {
			StopStreaming(k_EServerRequestResultFailed);
			return;
		}
		header.set_device_token(sToken);
	}
	std::string sFrame;
	if (!BBuildDiscoveryFrame(header, body, &sFrame))
		return;
	if (bLAN && BEnsureDiscoverySocket()) {
		CUtlBuffer buf;
		buf.Put(sFrame.data(), (int)sFrame.size());
		BSendDatagram(buf, adrTarget);
		return;
	}
	const KnownServer_t *pRecord = ulTargetClientID ? FindKnownServer(ulTargetClientID) : nullptr;
	if (BIsRemoteClientServiceConnected() && pRecord && !pRecord->m_vecKelvoIDs.empty())
		m_pRemoteClientSession->SendRemotePacket(pRecord->m_vecKelvoIDs[0], sFrame.data(), (uint32)sFrame.size());
}

bool CServerManager::HandleDiscoveryPacket(const CIPAndPort &adrFrom, CUtlBuffer &buf, bool bFromRemoteService)
{
	const int cubRemaining = buf.TellPut() - buf.TellGet();
	if (cubRemaining < 0)
		return false;
	CMsgRemoteClientBroadcastHeader header;
	const uint8 *pubBody = nullptr;
	uint32 cubBody = 0;
	if (!BParseDiscoveryFrame(static_cast<const uint8 *>(buf.Base()) + buf.TellGet(), (uint64)cubRemaining, &header, &pubBody,
	                          &cubBody))
		return false;
	const uint64 ulClientID = header.client_id();
	switch (header.msg_type()) {
	case k_ERemoteClientBroadcastMsgStatus: {
		CMsgRemoteClientBroadcastStatus status;
		if (!status.ParseFromArray(pubBody, (int)cubBody))
			return false;
		HandleStatus(adrFrom, ulClientID, status, bFromRemoteService);
		return true;
	}
	case k_ERemoteClientBroadcastMsgOffline:
		HandleOffline(ulClientID);
		return true;
	case k_ERemoteDeviceAuthorizationResponse: {
		CMsgRemoteDeviceAuthorizationResponse msg;
		if (!msg.ParseFromArray(pubBody, (int)cubBody) && !msg.has_result())
			msg.set_result(k_ERemoteDeviceAuthorizationFailed);
		HandleAuthorizationResponse(adrFrom, ulClientID, msg, bFromRemoteService);
		return true;
	}
	case k_ERemoteDeviceStreamingResponse: {
		CMsgRemoteDeviceStreamingResponse msg;
		if (!msg.ParseFromArray(pubBody, (int)cubBody) && !msg.has_result())
			msg.set_result(k_ERemoteDeviceStreamingFailed);
		HandleStreamingResponse(adrFrom, ulClientID, msg);
		return true;
	}
	case k_ERemoteDeviceProofRequest: {
		CMsgRemoteDeviceProofRequest msg;
		if (!msg.ParseFromArray(pubBody, (int)cubBody))
			return false;
		HandleProofRequest(adrFrom, ulClientID, msg);
		return true;
	}
	case k_ERemoteDeviceStreamingProgress: {
		CMsgRemoteDeviceStreamingProgress msg;
		if (!msg.ParseFromArray(pubBody, (int)cubBody))
			return false;
		HandleStreamingProgress(adrFrom, ulClientID, msg);
		return true;
	}
	default:
		return true;
	}
}

// ---- Delegates and the remote-client service ----

template <class F>
void CServerManager::ForEachDelegate(F f)
{
	// A copy of the list: a delegate may add or remove delegates (itself included) from inside
	// its call; each is called at most once, and not once removed.
	const std::vector<IServerManagerDelegate *> vecDelegates = m_vecDelegates;
	for (IServerManagerDelegate *p : vecDelegates)
		if (std::find(m_vecDelegates.begin(), m_vecDelegates.end(), p) != m_vecDelegates.end())
			f(p);
}

void CServerManager::AddDelegate(IServerManagerDelegate *pDelegate)
{
	if (pDelegate && std::find(m_vecDelegates.begin(), m_vecDelegates.end(), pDelegate) == m_vecDelegates.end())
		m_vecDelegates.push_back(pDelegate);
}

void CServerManager::RemoveDelegate(IServerManagerDelegate *pDelegate)
{
	auto it = std::find(m_vecDelegates.begin(), m_vecDelegates.end(), pDelegate);
	if (it != m_vecDelegates.end())
		m_vecDelegates.erase(it);
}

void CServerManager::SetLANDiscoveryEnabled(bool bEnabled)
{
	AssertMsg(m_eState == k_EStateOffline, "m_eState == k_EStateOffline");
	m_bLANDiscoveryEnabled = bEnabled;
}

void CServerManager::SetRemoteClientServiceEnabled(bool bEnabled)
{
	AssertMsg(m_eState == k_EStateOffline, "m_eState == k_EStateOffline");
	m_bRemoteClientServiceEnabled = bEnabled;
}

bool CServerManager::BIsRemoteClientServiceConnected() const
{
	return m_pRemoteClientSession && m_pRemoteClientSession->GetState() == k_ESessionStateConnected;
}

void CServerManager::OnRemoteClientSessionConnected()
{
	if (!BIsRemoteClientServiceConnected())
		return;
	LogMessage("Connected to Remote Client service with session %llu\n",
	           (unsigned long long)m_pRemoteClientSession->GetSessionID());
	const uint64 ulDeviceID = GetClientID();
	for (uint64 ulKelvoID : std::vector<uint64>(m_vecPairedKelvoIDs))
		if (m_pRemoteClientSession)
			m_pRemoteClientSession->RegisterStatusUpdate(ulKelvoID, ulDeviceID);
	ForEachDelegate([](IServerManagerDelegate *p) { p->OnRemoteClientServiceConnected(); });
}

void CServerManager::OnRemoteClientSessionDisconnected()
{
	LogMessage("Disconnected from Kelvo Remote Client service\n");
	m_setServiceServers.clear();
	if (m_eState == k_EStatePairingRemote)
		StopStreaming(k_EServerRequestResultNotConnected);
	ForEachDelegate([](IServerManagerDelegate *p) { p->OnRemoteClientServiceDisconnected(); });
}

void CServerManager::OnRemotePacket(const void *pData, uint32 cubData)
{
	CUtlBuffer buf(pData, (int)cubData, CUtlBuffer::READ_ONLY);
	if (!HandleDiscoveryPacket(CIPAndPort(), buf, true))
		LogMessage("Invalid discovery response from server, dropped\n");
}
