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

#include "common/crypto/cryptokeys.h"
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
	int64 m_tLastHeard = 0;      // when the last status of the host was handled (0: never in this run)
	std::vector<uint64> m_vecKelvoIDs;
	// What kelvoid.txt holds as far as this run knows, so an unchanged list is not written again.
	bool m_bKelvoIDsOnDisk = false;
	std::vector<uint64> m_vecKelvoIDsOnDisk;
	std::vector<KnownServerAddress_t> m_vecAddresses;
	std::vector<std::string> m_vecHardwareAddresses;
};

// The hex form of an id in file and folder names: its 8 bytes least significant first.
std::string KnownServerIDToHex(uint64 ulID);
uint64 KnownServerIDFromHex(const char *pszHex);

// Limits on what hosts on the LAN can make us keep: records of hosts we hold no pairing key for,
// account ids, addresses per record and MAC addresses per host. When the unpaired records are
// full, the one of a host that went silent (left the host table) longest ago gives way to a new
// host; records of paired hosts are never given up. A host's account ids keep the newest, apart
// from ids we hold a pairing key under, which are the last to go.
constexpr size_t k_cMaxUnpairedKnownServers = 64;
constexpr size_t k_cMaxKnownServerKelvoIDs = 64;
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
	bool BIsRemoteClientServiceEnabled() const { return m_bRemoteClientServiceEnabled; }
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

	// ---- Requests ----
	void StopStreaming(EServerRequestResult eResult);
	void NotifyRequestFailed(EServerRequestResult eResult);
	void NotifyPairingStarted();
	void NotifyAuthorizationSucceeded(uint64 ulClientID);
	uint32 GetStreamingRequestID() const { return m_unStreamingRequestID; }

	// ---- Pairing by PIN (serverpairing.cpp) ----
	bool BIsAuthorizing() const { return m_eState == k_EStatePairingRemote || m_eState == k_EStateAuthorizing; }
	bool BIsStreaming() const { return m_eState == k_EStateStreaming; }
	void SetPairingPIN(uint32 unPIN);
	void SetRandomPairingPIN();
	const std::string &GetPairingPIN() const;
	void StartRemotePairing();
	void CancelPairing();
	void SendAuthorizationRequest();
	bool BBuildAuthorizationRequest(int32 nUniverse, CMsgRemoteDeviceAuthorizationRequest *pRequest);
	void SendAuthorizationConfirmed(const CIPAndPort &adrTo, uint64 ulClientID, ERemoteDeviceAuthorizationResult eResult);
	void SendAuthorizationCancel();
	static EServerRequestResult GetAuthorizationResultCode(int nResult);
	static EServerRequestResult GetStreamingResultCode(int nResult);
	// The RSA public key of a universe (1, 2, or 3 for the key universes 3 and 4 share) as the
	// Base64 text of its DER SubjectPublicKeyInfo; process-wide. False when it does not load.
	static bool BSetUniversePublicKey(int nUniverse, const char *pszBase64);
	static void ResetUniversePublicKeys();
	void SetDeviceModel(const char *psz) { m_strDeviceModel = psz ? psz : ""; }
	void SetDeviceSerial(const char *psz) { m_strDeviceSerial = psz ? psz : ""; }
	void SetDeviceProvisioningID(uint32 un) { m_unDeviceProvisioningID = un; }
	int32 GetPINAttempts() const { return m_nPINAttempts; }
	uint64 GetTargetClientID() const { return m_ulTargetClientID; }

	// ---- Streaming request (serverstreamrequest.cpp) ----
	void StartStreaming(uint64 ulClientID, const char *pszPIN);
	bool BCreateStreamingPIN(const char *pszPIN);
	void SendStreamingRequest();
	void SendStreamingCancel();
	bool BDecryptSessionKey(const uint8 *pData, int cbData);
	EStreamTransport GetStreamTransport() const;
	uint64 GetStreamingKelvoID() const;
	const CIPAndPort &GetStreamingServerAddress() const;
	const std::string &GetStreamingRelayServer() const;
	const std::string &GetStreamingCert() const;
	const std::vector<uint8> &GetSessionKey() const;

	// Request parameters, set by the caller right before StartStreaming.
	int32 m_nMaxResolutionX = 0, m_nMaxResolutionY = 0;
	int32 m_nAudioChannels = 2;
	std::string m_strDeviceVersion;
	bool m_bEnableVideo = true, m_bEnableAudio = true, m_bEnableInput = true;
	bool m_bNetworkTest = false;
	bool m_bRestricted = false;
	EStreamDeviceFormFactor m_eFormFactor = EStreamDeviceFormFactor(4);
	int32 m_nGamepadCount = 0;
	uint64 m_ulGameID = 0;
	EStreamInterface m_eStreamInterface = EStreamInterface(0);
	int32 m_nFramerateNumerator = 0, m_nFramerateDenominator = 0;
	bool m_bDisplayHDR = false;

	// ---- Pairing key store and proof (pairingkeystore.cpp) ----
	void SavePairingKey(uint64 ulClientID, uint64 ulKelvoID, const std::vector<uint8> &key);
	void LoadPairingKey(uint64 ulClientID, uint64 ulKelvoID, std::vector<uint8> &key);
	const std::vector<uint8> &GetPairingKeyForTesting() const { return m_bufSecretKey; }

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

	// Answers of the pairing and streaming requests and the host's proof requests.
	// bFromRemoteService: the answer came through the remote-client session, not the LAN socket;
	// only such an answer can end Internet pairing.
	virtual void HandleAuthorizationResponse(const CIPAndPort &adrFrom, uint64 ulClientID,
	                                         const CMsgRemoteDeviceAuthorizationResponse &msg, bool bFromRemoteService);
	virtual void HandleStreamingResponse(const CIPAndPort &adrFrom, uint64 ulClientID,
	                                     const CMsgRemoteDeviceStreamingResponse &msg);
	virtual void HandleProofRequest(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceProofRequest &msg);
	// This device's client id AES-CBC-encrypted under the pairing key (32 bytes); false ends the
	// request. ulClientID is the host the token goes to.
	virtual bool BCreateDeviceToken(uint64 ulClientID, std::string *pToken);
	bool BHandleKeyExchangeAuthorization(uint64 ulClientID, uint64 ulKelvoID, const CMsgRemoteDeviceAuthorizationResponse &msg,
	                                     ERemoteDeviceAuthorizationResult *pResult);
	// The pump's part of the pairing and streaming requests: the 3 s and 1 s repeats.
	void RunRequestFrame();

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
	// Gives up the record of the unpaired host that is not listed and was heard from longest ago,
	// with its files. False when every unpaired record belongs to a listed host (nothing changed).
	bool BEvictSilentUnpairedRecord();
	// Cuts a host's account ids to k_cMaxKnownServerKelvoIDs, dropping from the oldest end the ids
	// without a pairing key first.
	void TrimKnownServerKelvoIDs(uint64 ulClientID, std::vector<uint64> *pvecKelvoIDs) const;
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

	// ---- Pairing, streaming request and key store ----
	std::string m_strDeviceModel, m_strDeviceSerial;
	uint32 m_unDeviceProvisioningID = 0;
	std::string m_strPairingPIN;
	CECKeyExchangePublicKey m_KeyExchangePublicKey;
	CECKeyExchangePrivateKey m_KeyExchangePrivateKey;
	int32 m_nPINAttempts = 0;
	std::vector<uint8> m_bufSecretKey;
	std::vector<uint8> m_bufLastAuthKey;
	ERemoteDeviceAuthorizationResult m_eLastAuthResult = k_ERemoteDeviceAuthorizationFailed;
	uint64 m_ulTargetClientID = 0;
	uint64 m_ulTargetKelvoID = 0;
	int64 m_tRequestResend = 0;
	bool m_bSecretUpdated = false;
	std::vector<uint8> m_bufStreamingPIN;
	EStreamTransport m_eStreamTransport = k_EStreamTransportUDP;
	uint64 m_ulStreamingKelvoID = 0;
	CIPAndPort m_StreamingServerAddress;
	std::string m_strRelayServer, m_strCert;
	std::vector<uint8> m_bufSessionKey;
};
