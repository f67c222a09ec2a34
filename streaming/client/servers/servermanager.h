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
// True when a goes before b; false for two equal addresses, so the sort keeps their order.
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

// The hex form of an id in file and folder names: its 8 bytes least significant first, 16
// lower-case digits (never fails).
std::string KnownServerIDToHex(uint64 ulID);
// Reads up to 8 hex digit pairs (either case) and stops at the first pair that is not one: the
// bytes not given stay 0, so 0 when the text is null or does not start with a pair.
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
	// Stops first, then makes the discovery socket (when LAN discovery is on) and the
	// remote-client session (when the service is on and a factory is installed), goes idle and
	// runs one frame. False, after "ERROR: Unable to create discovery socket", when the socket
	// cannot be made: the manager stays offline with no session. A session that does not
	// connect does not fail the start.
	bool BStart();
	// The pump: the session's frame, every waiting datagram, the request repeats, the discovery
	// round and the expiry of silent hosts. Nothing while offline or when called from inside
	// itself (a delegate's call); an invalid datagram is dropped with a log line.
	void RunFrame();
	// Removes every host (each delegate hears OnServerRemoved), closes the socket and the
	// session; offline afterwards. Calling it again does nothing more.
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
	// The host's description, or an empty one when the host is not in the table (client id 0).
	// The reference holds until the table next changes.
	const ServerInfo_t &GetServerInfo(uint64 ulClientID) const;
	const std::map<uint64, ServerInfo_t> &GetServers() const { return m_mapServers; }
	// Stores the description; the delegates hear OnServerUpdated only when the host is new or
	// something but its last-seen time, clock offset or version changed.
	void UpdateServer(uint64 ulClientID, const ServerInfo_t &info);
	// Whether the host was heard through the remote-client service since the service last
	// connected (such a host does not expire; false after a disconnection or its offline note).
	bool BIsServiceServer(uint64 ulClientID) const { return m_setServiceServers.count(ulClientID) != 0; }

	// ---- Delegates and switches ----
	// A null delegate, or one already added, is ignored; removing one not added does nothing.
	// Either may be called from inside a delegate's call.
	void AddDelegate(IServerManagerDelegate *pDelegate);
	void RemoveDelegate(IServerManagerDelegate *pDelegate);
	// Only while offline (asserted; set anyway otherwise); the next BStart uses them.
	void SetLANDiscoveryEnabled(bool bEnabled);
	void SetRemoteClientServiceEnabled(bool bEnabled);
	bool BIsRemoteClientServiceEnabled() const { return m_bRemoteClientServiceEnabled; }
	// Whether a session exists and is connected (state 5); false while offline.
	bool BIsRemoteClientServiceConnected() const;
	// Null while offline, with the service switched off, or without a session factory.
	IRemoteClientSession *GetRemoteClientSession() { return m_pRemoteClientSession.get(); }
	void SetDeviceName(const char *pszName) { m_strDeviceName = pszName ? pszName : ""; }
	const std::string &GetDeviceName() const { return m_strDeviceName; }

	// ---- Identity and known-server records ----
	// This device's id, never 0: the one held, else the 16 hex digits of device_id.txt, else a
	// new random id written there. A failed write is logged by the file layer and not retried;
	// the id holds for this run and the next run makes another. A device_id.txt that holds no
	// id is first kept as device_id.txt.bad, and a warning says that every host must be paired
	// again and why (the hosts know the device by its id); TakeDeviceIDRenewal tells the shell.
	uint64 GetClientID();
	// Once after GetClientID replaced an unreadable device_id.txt: true, with the path the old
	// file is kept at (empty when it could not be moved); false every other time.
	bool TakeDeviceIDRenewal(std::string *psKeptAs);
	void SetClientID(uint64 ulClientID) { m_ulClientID = ulClientID; }
	// The id a host was renumbered to by the one-time client id map, otherwise ulClientID
	// itself.
	uint64 TranslateClientID(uint64 ulClientID) const;
	// Adds an account id not yet listed and rewrites paired_kelvoid.txt; a listed id changes
	// nothing. A failed write is logged by the file layer; the list in memory keeps the id.
	void AddPairedKelvoID(uint64 ulKelvoID);
	const std::vector<uint64> &GetPairedKelvoIDs() const { return m_vecPairedKelvoIDs; }
	void SavePairedKelvoIDs();
	// Never null: the host's record, its files read (or an empty record made) on first use.
	KnownServer_t *GetKnownServer(uint64 ulClientID);
	// Null when no record of the host is loaded; reads no files.
	const KnownServer_t *FindKnownServer(uint64 ulClientID) const;
	// Writes the record's account ids (only when they differ from what is on disk), addresses
	// and MAC addresses (each only when there are some). Nothing for a host with no record; a
	// failed write is logged by the file layer and the ids are written again next time.
	void SaveServerFiles(uint64 ulClientID);
	// Forgets the addresses that never answered and the MAC addresses (once per run per host).
	void ResetKnownServer(uint64 ulClientID);
	// True when the id was new: put first, the list then cut to its bound. False for id 0 and for
	// an id already listed, which trades places with the first (nothing to save).
	bool BAddKnownServerKelvoID(uint64 ulClientID, uint64 ulKelvoID);
	// True when the address (compared without its port) was new and was added; a full list first
	// drops its oldest address that never answered, else its oldest. False for a known address,
	// which is updated instead: answered now with adr's port (bResponded), public (bPublic). The
	// list is sorted into send order either way.
	bool BAddKnownServerAddress(uint64 ulClientID, const CIPAndPort &adr, bool bResponded, bool bPublic);
	// The record's first address when it has answered; otherwise an invalid address (the caller
	// then goes through the remote-client service).
	CIPAndPort GetServerAddress(uint64 ulClientID);

	// ---- Wire ----
	// Sends one discovery frame: by the LAN socket to adrTarget (or the host's answered address),
	// else through the service to the host's first account. A frame for the service that gets no
	// device token ends the request (StopStreaming(k_EServerRequestResultFailed)); one that does
	// not serialise is logged and dropped; with no socket and no connected service (or no account
	// id for the host) it is dropped without a word. A LAN frame whose socket cannot be had goes
	// to the service without a token.
	void SendDiscoveryMessage(ERemoteClientBroadcastMsg eMsgType, const google::protobuf::MessageLite &body,
	                          uint64 ulTargetClientID, CIPAndPort adrTarget);
	// False: the frame is invalid (the caller logs it).
	bool HandleDiscoveryPacket(const CIPAndPort &adrFrom, CUtlBuffer &buf, bool bFromRemoteService);
	// Sends the wake-up packet twice; nothing when the discovery socket cannot be had.
	void SendMagicPacket(const CIPAndPort &adrTo, const char *pszMACAddress);
	// The wake-up packet for a MAC text: 6 bytes 0xFF, then the parsed address 16 times. Only the
	// text's hex pairs count (separators are skipped); a null text or one without pairs gives
	// the 6 bytes 0xFF alone.
	static std::string BuildMagicPacket(const char *pszMACAddress);

	// ---- Requests ----
	void StopStreaming(EServerRequestResult eResult);
	void NotifyRequestFailed(EServerRequestResult eResult);
	void NotifyPairingStarted();
	void NotifyAuthorizationSucceeded(uint64 ulClientID);
	uint32 GetStreamingRequestID() const { return m_unStreamingRequestID; }

	// ---- Pairing by PIN (serverpairing.cpp) ----
	// Whether a PIN pairing is under way (Internet pairing, or a LAN authorization request).
	bool BIsAuthorizing() const { return m_eState == k_EStatePairingRemote || m_eState == k_EStateAuthorizing; }
	// Whether a grant has arrived (state 6) and the streaming accessors hold it.
	bool BIsStreaming() const { return m_eState == k_EStateStreaming; }
	// The PIN as four digits, a fresh key-exchange key pair and three new tries; the old PIN is
	// wiped.
	void SetPairingPIN(uint32 unPIN);
	void SetRandomPairingPIN();
	// Asserts outside a pairing and returns the PIN anyway (empty if none was set yet).
	const std::string &GetPairingPIN() const;
	// Asks the service for a PIN; without a connected service the request ends at once
	// (StopStreaming(k_EServerRequestResultNotConnected)).
	void StartRemotePairing();
	// Nothing unless an Internet pairing is starting or under way with the service connected.
	void CancelPairing();
	// Ends the request with NotConnected when the target left the host table, and with Failed
	// when the request cannot be built; otherwise sends it and repeats it 3 s later.
	void SendAuthorizationRequest();
	// Fills the authorization request for a host of that universe. False, with a log line and
	// pRequest possibly partly filled, when the device name, model or serial is over its limit,
	// the universe has no key holder key, the escrow ticket's RSA encryption fails or the device
	// token cannot be made (no 32-byte pairing key).
	bool BBuildAuthorizationRequest(int32 nUniverse, CMsgRemoteDeviceAuthorizationRequest *pRequest);
	void SendAuthorizationConfirmed(const CIPAndPort &adrTo, uint64 ulClientID, ERemoteDeviceAuthorizationResult eResult);
	// Nothing when the target is not in the host table.
	void SendAuthorizationCancel();
	// The failure code for a host's authorization or streaming result: the matching code, or
	// k_EServerRequestResultFailed for success, for a result with no code of its own and for a
	// value out of range.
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
	// Starts the request to a host in the host table (a request already going to it is left
	// alone). A host not in the table: the delegates hear OnRequestFailed(NotConnected) and the
	// state is unchanged; a streaming PIN that cannot be made ends the request with Failed.
	void StartStreaming(uint64 ulClientID, const char *pszPIN);
	// The PIN encrypted under the pairing key, for the request; the previous one is wiped first.
	// True with no PIN for a null or empty text. False, after "Can't create streaming PIN,
	// symmetric encryption failed", with no PIN kept: longer than 256 characters, no 32-byte
	// pairing key, or the encryption failed.
	bool BCreateStreamingPIN(const char *pszPIN);
	// Ends the request with NotConnected when the target left the host table and with Failed
	// when no device token can be made; otherwise sends it and repeats it 1 s later.
	void SendStreamingRequest();
	// Nothing when the target is not in the host table.
	void SendStreamingCancel();
	// Decrypts a grant's session key under the pairing key; the previous key is wiped first.
	// False, after "Session key decryption failed", with no key kept: no data, more than 1024
	// bytes, no 32-byte pairing key, or it does not decrypt.
	bool BDecryptSessionKey(const uint8 *pData, int cbData);
	// What the grant said. Each asserts outside state 6 and returns what the last grant left:
	// the defaults (empty or invalid) when none came, and an empty key when its key did not
	// decrypt or had the wrong size.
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
	// Writes the key file, keeps the host's record however many unpaired ones come, and adds the
	// account to the paired list; logs "Saved persistent client key ..." once written. A failed
	// write logs "Couldn't write" with the path instead, and the key then lasts only for this run.
	void SavePairingKey(uint64 ulClientID, uint64 ulKelvoID, const std::vector<uint8> &key);
	// The key of the host and account, else the legacy key of the host; with neither (or a file
	// that holds no key) a new random key, saved as SavePairingKey does. Never leaves key empty.
	void LoadPairingKey(uint64 ulClientID, uint64 ulKelvoID, std::vector<uint8> &key);
	const std::vector<uint8> &GetPairingKeyForTesting() const { return m_bufSecretKey; }

	// ---- IRemoteClientSessionDelegate ----
	void OnRemoteClientSessionConnected() override;
	void OnRemoteClientSessionDisconnected() override;
	void OnPairingPIN(uint32 unPIN) override;
	void OnPairingFailed() override;
	void OnRemotePacket(const void *pData, uint32 cubData) override;
	void OnRemoteClientOffline(uint64 ulRemoteClientID) override;

	// Whole seconds of the kbase clock, rounded down (never fails; not the wall clock).
	static int64 NowSeconds();

protected:
	// The discovery socket's three uses, overridden by tests that run without a network.
	// Create: false when no socket can be made (logged; none kept). Receive: false when there is
	// no socket or nothing waits. Send: false when there is no socket or no copy went out.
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
	// Checks a key-exchange answer and, when its token decrypts under the shared key, makes that
	// the pairing key and saves it (true, *pResult Success). False otherwise, *pResult saying what
	// to confirm to the host: the last answer's result for the same answer again; Denied for a
	// wrong PIN (no log line) or a key that is unusable (logged); Denied after the third try,
	// which also ends the pairing (StopStreaming(Denied)).
	bool BHandleKeyExchangeAuthorization(uint64 ulClientID, uint64 ulKelvoID, const CMsgRemoteDeviceAuthorizationResponse &msg,
	                                     ERemoteDeviceAuthorizationResult *pResult);
	// The pump's part of the pairing and streaming requests: the 3 s and 1 s repeats.
	void RunRequestFrame();

private:
	// Whether the discovery socket is there, restarting the manager (BStart, which clears the
	// host table) when it is not. False when LAN discovery is off or the restart failed.
	bool BEnsureDiscoverySocket();
	void SendDiscovery();
	void HandleStatus(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status,
	                  bool bFromRemoteService);
	void HandleOffline(uint64 ulClientID);
	void HandleStreamingProgress(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceStreamingProgress &msg);
	void RemoveServer(uint64 ulClientID);
	// A status as a host description, last seen now (never fails; at most 8 MAC addresses).
	ServerInfo_t BuildServerInfo(uint64 ulClientID, const CMsgRemoteClientBroadcastStatus &status) const;
	// Whether a key file exists for one of the record's account ids (the legacy place is not
	// looked at).
	bool BHasPairingKeyFiles(uint64 ulClientID, const KnownServer_t &record) const;
	// Whether a status of this host may be kept. True for a host loaded or listed, or with a key
	// file; any other counts as unpaired, and when the unpaired records are full one silent
	// unpaired record gives way. False, with nothing kept and nothing logged, when none can.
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
	bool m_bDeviceIDRenewed = false; // until TakeDeviceIDRenewal
	std::string m_sDeviceIDKeptAs;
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
