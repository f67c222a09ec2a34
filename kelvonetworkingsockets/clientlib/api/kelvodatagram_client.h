// The process-wide entry points of the library's client objects: create, find and destroy the
// one client sockets object and the one utils object; the universe, realm, application id,
// environment-override and root-key setters; and the program's concrete classes (the streaming
// client's sockets and utils objects, whose HTTP requests travel over common/web). The WebRTC
// ICE module's names and the module loader come with the ICE set-up's header.
#pragma once

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsocketsqrn.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"

namespace KelvoNetworkingSocketsLib {

// The streaming client's application id: the app id of its utils object, its certificate and
// its relay network configuration requests.
constexpr uint32 k_nStreamingClientAppID = 5000;

// Creates the client sockets object once. True also when it already exists (errMsg then says
// "KelvoDatagram_InitClient called more than once."). False: errMsg (1024) says why, no object.
// Any thread; takes the global lock.
bool KelvoDatagramClient_Init(char *errMsg);
// Destroys the client sockets object if any; then the utils object when no initialised sockets
// object remains. Any thread; takes the global lock.
void KelvoDatagramClient_Kill();
// As KelvoDatagramClient_Init and _Kill for the game-server object (nothing in the program
// calls them).
bool KelvoDatagramServer_Init(char *errMsg);
void KelvoDatagramServer_Kill();

// The utils object, created on first use (both names do the same). Any thread: the pointer is
// read without the lock first (atomically) and created under it. Never null.
CKelvoNetworkingUtilsQRN *CreateKelvoNetworkingUtils();
CKelvoNetworkingUtilsQRN *GetKelvoNetworkingUtils();
// The client or game-server sockets object; null before its _Init succeeded or after _Kill.
// Take the global lock.
CKelvoNetworkingSocketsQRN *GetKelvoNetworkingSocketsClient();
CKelvoNetworkingSocketsQRN *GetKelvoNetworkingSocketsGameServer();
// The client object when it holds its low-level reference, else the game-server one under the
// same condition, else null. Global lock held.
CKelvoNetworkingSocketsQRN *GetInitializedKelvoNetworkingSockets();

// Takes the global lock. A second, different id is reported and then stored.
void SetAppID(uint32 nAppID);
// Takes the global lock. A change of a known universe or realm is reported, then stored.
void SetUniverseAndRealm(bool bChinaRealm, int nUniverse);
void KelvoDatagram_SetEnvVar(const char *pszName, const char *pszValue);
// The certificate store's trusted root: one line of OpenSSH public-key text ("ssh-ed25519
// <Base64> ID<key id>"), null or "" for none (the default: no key is built in). Takes effect when
// the store is next empty or cleared, so it is set before the first certificate or configuration
// is applied. Takes the global lock.
void KelvoDatagram_SetRootKeyText(const char *pszOpenSSHText);
// This library has no messages interface: both report and return null.
void *KelvoNetworkingMessages_LibV2();
void *KelvoGameServerNetworkingMessages_LibV2();
// Applies a configuration blob under the global lock (nothing in the program calls it), as
// SetNetworkConfig: false with errMsg (1024) and the configuration unchanged.
bool KelvoDatagram_SetNetworkConfig(const void *pData, size_t cbData, char *errMsg);
// The configuration URL of the utils object's app id, built once. Takes the global lock. Never
// null; the text is cut (reported) when it does not fit its 256-byte buffer.
const char *KelvoDatagram_GetNetworkConfigURL();

// ---- the program's concrete classes ----

class CKelvoNetworkingUtilsStreamingClient : public CKelvoNetworkingUtilsQRN
{
public:
    // App id k_nStreamingClientAppID.
    CKelvoNetworkingUtilsStreamingClient();
    void PlatformReserved1() override {}
    void PlatformReserved2() override {}
    // A new, unstarted request for the URL through the program's web-request manager; never
    // null.
    CQRNHTTPRequest *CreateHTTPRequest(const char *pszURL) override;
};

class CKelvoNetworkingSocketsStreamingClient : public CKelvoNetworkingSocketsQRN
{
public:
    explicit CKelvoNetworkingSocketsStreamingClient(CKelvoNetworkingUtilsQRN *pUtils);
    // Registration and low-level reference, then a reference on the web-request manager (its
    // thread runs while this object can make HTTP requests). False: errMsg (1024) says why,
    // nothing taken.
    bool BInit(char *errMsg);
    // Identity: the IPv6 loopback ::1 with port 0.
    void ResetIdentityState() override;
    // The relay-capable release, then the web-request manager reference.
    void FreeResources() override;

private:
    bool m_bHaveWebRef = false;
};

// A new utils object of the program's class; never null.
CKelvoNetworkingUtilsStreamingClient *NewKelvoNetworkingUtilsStreamingClient();
// Asserts !bGameServer and builds the client object anyway. Null: errMsg (1024) says why.
CKelvoNetworkingSocketsQRN *CreateKelvoNetworkingSocketsStreamingClient(bool bGameServer, char *errMsg);

} // namespace KelvoNetworkingSocketsLib
