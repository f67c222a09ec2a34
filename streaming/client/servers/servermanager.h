// CServerManager: finds the host PCs on the local network and keeps the table of them.
//
// Discovery rounds (12 s + 1-5 s apart, up to three requests each with one seq_num) go by unicast
// to every address a known host ever had and by broadcast on every local network; each host's
// status becomes a ServerInfo_t in the host table, and a host silent for 30 s leaves it (hosts
// heard through the remote-client service do not expire while the service is up). Per host a
// known-server record (account ids, addresses in send order, MAC addresses) is kept on disk in
// the preferences folder. Panels hear of changes through IServerManagerDelegate.
//
// Everything runs on the caller's (the shell's main) thread; RunFrame is the pump. Times are
// whole seconds of the kbase clock (the test-clock seam), so a wall-clock step neither stalls the
// rounds nor expires the hosts; only the hosts' clock offset reads the wall clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <google/protobuf/message_lite.h>

#include "kbase/ktypes.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "kutil/ipaddress.h"
#include "streaming/client/servers/discoverysocket.h"
#include "streaming/client/servers/remoteclientsessioninterface.h"

class CUtlBuffer;

enum EServerManagerState
{
	k_EStateOffline = 0,
	k_EStateIdle = 1,
	k_EStateStartingPairing = 2,
	k_EStatePairingRemote = 3,
	k_EStateAuthorizing = 4,
	k_EStateStartingStreaming = 5,
	k_EStateStreaming = 6,
};

enum EServerRequestResult
{
	k_EServerRequestResultOK = 0,
	k_EServerRequestResultFailed = 1,
	k_EServerRequestResultDenied = 2,
	k_EServerRequestResultNotLoggedIn = 3,
	k_EServerRequestResultOffline = 4,
	k_EServerRequestResultBusy = 5,
	k_EServerRequestResultTimedOut = 6,
	k_EServerRequestResultCanceled = 7,
	k_EServerRequestResultDisabled = 8,
	k_EServerRequestResultDriversNotInstalled = 9,
	k_EServerRequestResultVRNotInstalled = 10,
	k_EServerRequestResultScreenLocked = 11,
	k_EServerRequestResultBroadcastingActive = 12,
	k_EServerRequestResultVRActive = 13,
	k_EServerRequestResultPINRequired = 14,
	k_EServerRequestResultTransportUnavailable = 15,
	k_EServerRequestResultStreamingFailed = 16,
	k_EServerRequestResultGameLaunchFailed = 17,
	k_EServerRequestResultNotConnected = 18,
};

// Callbacks of the panels; every operation has an empty default.
class IServerManagerDelegate
{
public:
	virtual void OnRemoteClientServiceConnected() {}
	virtual void OnRemoteClientServiceDisconnected() {}
	virtual void OnPairingStarted() {}
	virtual void OnAuthorizationSucceeded(uint64 ulClientID) { (void)ulClientID; }
	virtual void OnServerUpdated(uint64 ulClientID) { (void)ulClientID; }
	virtual void OnServerRemoved(uint64 ulClientID) { (void)ulClientID; }
	virtual void OnRequestFailed(EServerRequestResult eResult) { (void)eResult; }
	virtual void OnStreamingProgress(float flProgress) { (void)flProgress; }
};

// The description of one host, built from its status.
struct ServerInfo_t
{
	uint64 m_ulClientID = 0;
	uint64 m_ulKelvoID = 0;
	std::string m_strHostname;
	int32 m_eOSType = -1;
	int32 m_eUniverse = 0;
	int64 m_tLastSeen = 0;
	int32 m_nClockOffset = 0;
	int32 m_nVersion = 0;
	bool m_bKelvoMarlin = false;
	bool m_bSupportsStreaming = false;
	bool m_bStreamingEnabled = false;
	bool m_bGamesRunning = false;
	bool m_bScreenLocked = false;
	bool m_bBroadcastingActive = false;
	bool m_bFarcastActive = false;
	bool m_bVRActive = false;
	int32 m_eVRLinkCaps = 0;
	std::vector<std::string> m_vecMACAddresses;

	// Everything but the last-seen time, the clock offset and the version.
	bool operator==(const ServerInfo_t &other) const;
	bool operator!=(const ServerInfo_t &other) const { return !(*this == other); }
};

struct KnownServerAddress_t
{
	bool m_bResponded = false;
	bool m_bPublic = false;
	int64 m_tLastSeen = 0;
	CIPAndPort m_adr;
};

// Send order of two addresses: answered first, IPv4 first, not public first, the newer first when
// more than 3 s apart, then the smaller address. The fourth rule leaves pairs within 3 s to the
// fifth, so the order is not transitive; lists are sorted with an insertion sort, never std::sort.
bool BKnownServerAddressBefore(const KnownServerAddress_t &a, const KnownServerAddress_t &b);
void SortKnownServerAddresses(std::vector<KnownServerAddress_t> *pvec);

struct KnownServer_t
{
	bool m_bSeenThisSession = false;
	bool m_bFromOutside = false; // made only because a host claimed the id in a status
	std::vector<uint64> m_vecKelvoIDs;
	std::vector<KnownServerAddress_t> m_vecAddresses;
	std::vector<std::string> m_vecHardwareAddresses;
};

// The hex form of an id in file and folder names: its 8 bytes least significant first.
std::string KnownServerIDToHex(uint64 ulID);
uint64 KnownServerIDFromHex(const char *pszHex);

// Limits on what hosts on the LAN can make us keep: records of hosts we hold no pairing key for,
// addresses per record and MAC addresses per host.
constexpr size_t k_cMaxUnpairedKnownServers = 64;
constexpr size_t k_cMaxKnownServerAddresses = 16;
constexpr size_t k_cMaxKnownServerMACAddresses = 8;

class CServerManager : public IRemoteClientSessionDelegate
{
public:
	CServerManager();
	virtual ~CServerManager();
	CServerManager(const CServerManager &) = delete;
	CServerManager &operator=(const CServerManager &) = delete;

	// ---- Life cycle ----
	bool BStart();
	void RunFrame();
	void Stop();
	EServerManagerState GetState() const { return m_eState; }

	// ---- Discovery control ----
	void EnableFullDiscovery();
	void DisableFullDiscovery();
	void RefreshServers();
	void ResetServerList();
	void AddKnownServer(uint64 ulClientID);
	void WakeServer(uint64 ulClientID);

	// ---- Host table ----
	const ServerInfo_t &GetServerInfo(uint64 ulClientID) const;
	const std::map<uint64, ServerInfo_t> &GetServers() const { return m_mapServers; }
	void UpdateServer(uint64 ulClientID, const ServerInfo_t &info);
	bool BIsServiceServer(uint64 ulClientID) const { return m_setServiceServers.count(ulClientID) != 0; }

	// ---- Delegates and switches ----
	void AddDelegate(IServerManagerDelegate *pDelegate);
	void RemoveDelegate(IServerManagerDelegate *pDelegate);
	void SetLANDiscoveryEnabled(bool bEnabled);
	void SetRemoteClientServiceEnabled(bool bEnabled);
	bool BIsRemoteClientServiceConnected() const;
	IRemoteClientSession *GetRemoteClientSession() { return m_pRemoteClientSession.get(); }
	void SetDeviceName(const char *pszName) { m_strDeviceName = pszName ? pszName : ""; }
	const std::string &GetDeviceName() const { return m_strDeviceName; }

	// ---- Identity and known-server records ----
	uint64 GetClientID();
	void SetClientID(uint64 ulClientID) { m_ulClientID = ulClientID; }
	uint64 TranslateClientID(uint64 ulClientID) const;
	void AddPairedKelvoID(uint64 ulKelvoID);
	const std::vector<uint64> &GetPairedKelvoIDs() const { return m_vecPairedKelvoIDs; }
	void SavePairedKelvoIDs();
	KnownServer_t *GetKnownServer(uint64 ulClientID);
	const KnownServer_t *FindKnownServer(uint64 ulClientID) const;
	void SaveServerFiles(uint64 ulClientID);
	void ResetKnownServer(uint64 ulClientID);
	bool BAddKnownServerKelvoID(uint64 ulClientID, uint64 ulKelvoID);
	bool BAddKnownServerAddress(uint64 ulClientID, const CIPAndPort &adr, bool bResponded, bool bPublic);
	CIPAndPort GetServerAddress(uint64 ulClientID);

	// ---- Wire ----
	void SendDiscoveryMessage(ERemoteClientBroadcastMsg eMsgType, const google::protobuf::MessageLite &body,
	                          uint64 ulTargetClientID, CIPAndPort adrTarget);
	// False: the frame is invalid (the caller logs it).
	bool HandleDiscoveryPacket(const CIPAndPort &adrFrom, CUtlBuffer &buf, bool bFromRemoteService);
	void SendMagicPacket(const CIPAndPort &adrTo, const char *pszMACAddress);
	// The wake-up packet for a MAC text: 6 bytes 0xFF, then the parsed address 16 times.
	static std::string BuildMagicPacket(const char *pszMACAddress);

	// ---- Requests (the pairing and streaming parts build on these) ----
	void StopStreaming(EServerRequestResult eResult);
	void NotifyRequestFailed(EServerRequestResult eResult);
	uint32 GetStreamingRequestID() const { return m_unStreamingRequestID; }

	// ---- IRemoteClientSessionDelegate ----
	void OnRemoteClientSessionConnected() override;
	void OnRemoteClientSessionDisconnected() override;
	void OnPairingPIN(uint32 unPIN) override;
	void OnPairingFailed() override;
	void OnRemotePacket(const void *pData, uint32 cubData) override;
	void OnRemoteClientOffline(uint64 ulRemoteClientID) override;

	static int64 NowSeconds();

protected:
	// The discovery socket's three uses, overridden by tests that run without a network.
	virtual bool BCreateDiscoverySocket();
	virtual bool BReceiveDatagram(CIPAndPort &adrFrom, CUtlBuffer &buf);
	virtual bool BSendDatagram(const CUtlBuffer &buf, const CIPAndPort &adrTo);
	virtual void DestroyDiscoverySocket();
	bool BHaveDiscoverySocket() const { return m_bHaveSocket; }

	// Answers of the pairing and streaming requests; nothing here yet.
	virtual void HandleAuthorizationResponse(const CIPAndPort &adrFrom, uint64 ulClientID,
	                                         const CMsgRemoteDeviceAuthorizationResponse &msg);
	virtual void HandleStreamingResponse(const CIPAndPort &adrFrom, uint64 ulClientID,
	                                     const CMsgRemoteDeviceStreamingResponse &msg);
	virtual void HandleProofRequest(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceProofRequest &msg);
	// The device token for the service route; false ends the request.
	virtual bool BCreateDeviceToken(uint64 ulClientID, std::string *pToken);

private:
	bool BEnsureDiscoverySocket();
	void SendDiscovery();
	void HandleStatus(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status,
	                  bool bFromRemoteService);
	void HandleOffline(uint64 ulClientID);
	void HandleStreamingProgress(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceStreamingProgress &msg);
	void RemoveServer(uint64 ulClientID);
	ServerInfo_t BuildServerInfo(uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status) const;
	bool BHasPairingKeyFiles(uint64 ulClientID, const KnownServer_t &record) const;
	bool BMayCreateRecordForStatus(uint64 ulClientID);
	void LoadPairedKelvoIDs();
	void LoadClientIDMap();
	void LoadServerFiles(uint64 ulClientID);

	template <class F>
	void ForEachDelegate(F f);

	EServerManagerState m_eState = k_EStateOffline;
	bool m_bLANDiscoveryEnabled = true;
	bool m_bRemoteClientServiceEnabled = true;
	uint64 m_ulClientID = 0;
	std::unique_ptr<IRemoteClientSession> m_pRemoteClientSession;
	std::unique_ptr<CDiscoverySocket> m_pSocket;
	bool m_bHaveSocket = false;
	int m_nBroadcastDiscovery = 0;
	int m_nDiscoverySeqNum = 0;
	int64 m_tNextDiscoveryRound = 0;
	std::vector<uint64> m_vecKnownServers;
	int m_nDiscoverySends = 0;
	int64 m_tNextDiscoverySend = 0;
	std::map<uint64, ServerInfo_t> m_mapServers;
	std::unordered_set<uint64> m_setServiceServers;
	ServerInfo_t m_emptyServerInfo;
	bool m_bInRunFrame = false;
	std::vector<IServerManagerDelegate *> m_vecDelegates;
	std::string m_strDeviceName = "Streaming Client";
	std::vector<uint64> m_vecPairedKelvoIDs;
	std::unordered_map<uint64, KnownServer_t> m_mapKnownServers;
	std::unordered_map<uint64, uint64> m_mapClientIDs;
	uint32 m_unStreamingRequestID = 0;
};
