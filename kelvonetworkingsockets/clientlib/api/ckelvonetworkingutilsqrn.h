// The relay-capable utilities object: the utilities interface with the relay client plugged in
// (relay network access, status, ping locations, POP lists, pings to data centres, the network
// configuration fetch), manual polling and the process-wide ICE session factory. Abstract: the
// program's class (kelvodatagram_streamingclient.h) gives the HTTP request and the two
// platform entries.
#pragma once

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_httprequest.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"

namespace KelvoNetworkingSocketsLib {

class CKelvoNetworkingUtilsQRN : public CKelvoNetworkingUtils, public IRelayCapableObject
{
public:
    // Joins g_vecQRNUtils. The first construction in the process reads QRN_CLIENT_PORT: a value
    // 0..65535 becomes the global QRNClient_SingleSocket.
    CKelvoNetworkingUtilsQRN();
    // Releases the relay-network reference if held, leaves g_vecQRNUtils.
    ~CKelvoNetworkingUtilsQRN() override;

    // ---- relay-network access (global lock held) ----
    // Takes one relay-network reference. False: errMsg (1024) says why; the count is unchanged
    // and nothing the call made stays (a failed shared socket releases the low-level reference
    // and cancels the fetch it started).
    bool BAddRelayNetworkRef(char *errMsg);
    // Takes this object's reference once and reports the status. False: no reference (reported
    // through the assertion hook).
    virtual bool BInitRelayNetworkAccess();
    // The shared-socket choice when QRNClient_SingleSocket is -1: 0 (each relay its own socket).
    virtual int GetSharedSocketChoice() { return 0; }

    // ---- configuration fetch (global lock held) ----
    void BeginFetchNetworkConfig(bool bQuiet, bool bForce);
    void OnFetchNetworkConfigComplete(HTTPResponse_t *pResponse);
    void OnFetchNetworkConfigFailed(const char *pszError);
    // A new HTTP request for the URL (not started). Null: no request could be made.
    virtual CQRNHTTPRequest *CreateHTTPRequest(const char *pszURL) = 0;

    // ---- the utilities interface's relay operations ----
    // As IKelvoNetworkingUtils declares them (each one's failure is written there).
    EKelvoNetworkingAvailability GetRelayNetworkStatus(KelvoRelayNetworkStatus_t *pDetails) override;
    float GetLocalPingLocation(KelvoNetworkPingLocation_t &result) override;
    int EstimatePingBetweenLocations(const KelvoNetworkPingLocation_t &location1,
                                     const KelvoNetworkPingLocation_t &location2) override;
    int EstimatePingFromLocalHost(const KelvoNetworkPingLocation_t &remoteLocation) override;
    void ConvertPingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf, int cchBufSize) override;
    bool ParsePingLocationString(const char *pszString, KelvoNetworkPingLocation_t &result) override;
    bool CheckPingDataUpToDate(float flMaxAgeSeconds) override;
    int GetPingToDataCenter(KelvoNetworkingPOPID popID, KelvoNetworkingPOPID *pViaRelayPoP) override;
    int GetDirectPingToPOP(KelvoNetworkingPOPID popID) override;
    int GetPOPCount() override;
    int GetPOPList(KelvoNetworkingPOPID *list, int nListSz) override;
    // ---- route queries that never wait for the global lock ----
    // Any thread, global lock held or not; nothing in the program calls them. Each first makes
    // the cached routes usable (InternalCheckValidCachedRoutes: recomputed when the global lock
    // is free at once, else as last computed) and answers from them under the
    // "NetworkAndCachedRoutes" lock. False: the routes cannot be used yet (no ping data while a
    // measurement runs or the configuration is still being fetched), or an array is missing for
    // a count above 0; nothing is written.
    //
    // The local ping location from the cached routes; true when it holds at least one POP (else
    // it is cleared and the result is false).
    bool BGetCachedLocalPingLocation(KelvoNetworkPingLocation_t &result);
    // For each of nCount POP ids, what GetPingToDataCenter answers (pPings[i], and the relay POP
    // in pViaRelayPOPs[i] when that array is given), except that a ping-only POP answers its
    // cluster's direct ping as the routes were last computed (-2 when it had none then). False,
    // with nothing written, as the paragraph above says.
    bool BGetPingsToDataCenters(const KelvoNetworkingPOPID *pPOPIDs, int nCount, int *pPings,
                                KelvoNetworkingPOPID *pViaRelayPOPs);
    // For each of nCount ping locations, the estimated ping from this host (pPings[i]; -2 when no
    // POP of the location is usable here), as EstimatePingFromLocalHost answers. False, with
    // nothing written, as the paragraph above says.
    bool BEstimatePingsFromLocalHost(const KelvoNetworkPingLocation_t *pLocations, int nCount, int *pPings);

    void SetManualPollMode(bool bFlag) override;
    void Poll(int msMaxWaitTime) override;
    void SetICESessionFactory(IKelvoNetworkingICESessionFactory *pFactory) override;
    // Applies a relay network configuration JSON text. False: errMsg (1024) says why and the
    // configuration in use is unchanged.
    bool SetNetworkConfigText(const char *pszText, size_t cchText, char *errMsg) override;

    // Clears the application id and releases the relay-network reference if held.
    void FreeResources() override;

    bool BHoldsRelayNetworkRef() const { return m_bHaveRelayNetworkRef; }
    // The application id (global lock held).
    void SetApplicationID(uint32 nAppID) { m_nAppID = nAppID; }

private:
    bool m_bHaveRelayNetworkRef = false;
};

// ---- configuration URL and apply ----
// "%s/IKelvoApps/GetQRNConfig/v1?appid=%u%s" with the web-API base URL of the universe and the
// realm suffix. cbURL must be at least 256 (reported, and then the text is cut).
void BuildNetworkConfigURL(uint32 nAppID, char *pszURL, size_t cbURL, bool bOtherRealm);
// Applies a configuration blob. True: it parsed (newer or not); false with errMsg (1024) and
// the configuration, cluster data and CA store unchanged. Takes the global lock.
bool SetNetworkConfig(const void *pData, size_t cbData, char *errMsg);
// Applies a configuration blob of a test (nothing in the program calls it): as SetNetworkConfig,
// and a blob that does not parse is reported as the assertion "Failed to set test network
// config.  %s" with the parser's text; the configuration is then unchanged. Takes the global lock.
void SetTestNetworkConfig(const void *pData, size_t cbData);
// The shared relay socket's callback for datagrams from senders that are no router of ours:
// logged at verbose level and dropped. Global lock held.
void OnUnsolicitedRelayPacket(const RecvPktInfo_t &info, void *pContext);

} // namespace KelvoNetworkingSocketsLib
