// The relay-capable sockets object: the sockets interface with relay network access, the
// relay-aware authentication status, the universe taken from the certificate, the credential
// cache and the relay auth-ticket cache; the unsupported hosted-server entries report and return
// fixed results. Abstract: the program's class (kelvodatagram_streamingclient.h) gives the
// identity reset. The P2P entries are the base
// object's (kelvonetworkingsockets_p2p_api.cpp).
#pragma once

#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_tickets.h"

namespace KelvoNetworkingSocketsLib {

// CacheCertificate flags: skip restoring the certificate, skip restoring tickets, skip saving.
constexpr int k_nCacheCert_NoRestoreCert = 1;
constexpr int k_nCacheCert_NoRestoreTickets = 2;
constexpr int k_nCacheCert_NoSave = 4;
// The identity text used as a cache key is at most this long (terminator included).
constexpr int k_cchCertCacheKey = 248;

// The credential cache: load yields a blob (and the function that releases it), save stores
// one. Both run under the global lock. Installed by SetCertificateCacheCallbacks; the program
// installs none, so the cache is off.
typedef bool (*FnCertCacheLoad)(const char *pszKey, const void **ppBlob, int *pcbBlob, void (**ppfnRelease)(const void *));
typedef void (*FnCertCacheSave)(const char *pszKey, const void *pBlob, int cbBlob);
void SetCertificateCacheCallbacks(FnCertCacheLoad pfnLoad, FnCertCacheSave pfnSave);

// The relay auth-ticket cache holds at most this many tickets per sockets object.
constexpr int k_nMaxCachedRelayAuthTickets = 10;

// One cached ticket: the parsed ticket and the blob as received.
struct CachedRelayAuthTicket
{
    RelayAuthTicketData m_ticket;
    std::vector<uint8> m_vecBlob;
    // Zeroes the ticket (virtual port -1) and zeroes, then empties, the blob.
    void Clear();
};

class CKelvoNetworkingSocketsQRN : public CKelvoNetworkingSockets, public IRelayCapableObject
{
public:
    CKelvoNetworkingSocketsQRN(CKelvoNetworkingUtilsQRN *pUtils, bool bGameServer);

    // ---- relay network access (global lock held) ----
    // True at once when this object already holds its reference. False: errMsg (1024) says why,
    // no reference held.
    bool BInitRelayNetworkAccess(char *errMsg) override;
    void ReleaseRelayNetworkAccess();
    bool BHoldsRelayNetworkRef() const { return m_bHaveRelayNetworkRef; }

    // Queues callback 1281 with the record, then updates the authentication status.
    void OnRelayNetworkStatusChanged(const KelvoRelayNetworkStatus_t &status) override;

    // ---- sockets interface entries ----
    // Relay auth tickets (pOutParsedTicket: a RelayAuthTicketData, may be null). Take the global
    // lock. Received: adds the blob to the cache and saves the credentials; false only when the
    // blob does not parse. True copies the cached ticket for that server and port, which may be
    // an older one that was kept, to the out value.
    bool ReceivedRelayAuthTicket(const void *pvTicket, int cbTicket, void *pOutParsedTicket) override;
    // Seconds until the best cached ticket for the server and port expires; 0 when there is none
    // or it has expired, and then the out value is not written.
    int FindRelayAuthTicketForServer(const KelvoNetworkingIdentity &identityGameServer, int nRemoteVirtualPort,
                                     void *pOutParsedTicket) override;
    // Hosted servers are not supported: each reports and returns 0 or 2 (failure).
    HKelvoNetConnection ConnectToHostedDedicatedServer(const KelvoNetworkingIdentity &identityTarget,
                                                       int nRemoteVirtualPort, int nOptions,
                                                       const KelvoNetworkingConfigOption_t *pOptions) override;
    uint16 GetHostedDedicatedServerPort() override;
    KelvoNetworkingPOPID GetHostedDedicatedServerPOPID() override;
    EResult GetHostedDedicatedServerAddress(void *pRouting) override;
    HKelvoListenSocket CreateHostedDedicatedServerListenSocket(int nLocalVirtualPort, int nOptions,
                                                               const KelvoNetworkingConfigOption_t *pOptions) override;
    EResult GetGameCoordinatorServerLogin(void *pLoginInfo, int *pcbSignedBlob, void *pBlob) override;

    // ---- internal operations ----
    // Connections closed, relay reference released, then the base release.
    void FreeResources() override;
    // Starts a configuration fetch (not quiet, not forced).
    void RequestNetworkConfig(int64 usecNow) override;
    void UpdateAuthenticationStatus() override;
    void DeduceUniverseFromCert(int nFlags) override;
    // The base installation with flags -1; on success CacheCertificate(nFlags | 1). False:
    // errMsg (1024) says why, as the base leaves it.
    bool SetCertificateAndCache(const void *pCert, int cbCert, char *errMsg, int nFlags);
    // Base clearing, then the relay ticket cache emptied.
    void ClearIdentityAndCert() override;
    void CacheCertificate(int nFlags);

    // Global lock held. The entry that now holds the ticket for that server and port (the new
    // one, or an existing one that expires later), or null when the blob does not parse (the
    // cache is then unchanged). bSave: write the cached credentials afterwards.
    CachedRelayAuthTicket *AddRelayAuthTicketToCache(const void *pvTicket, int cbTicket, bool bSave);
    // Global lock held. Among the entries for the server whose port is nVirtualPort or -1 (a
    // port below 0 matches every entry), the one expiring last; the earlier one on a tie. Null:
    // none.
    CachedRelayAuthTicket *FindCachedRelayAuthTicket(const KelvoNetworkingIdentity &identityGameServer, int nVirtualPort);

    CKelvoNetworkingUtilsQRN *QRNUtils() const { return static_cast<CKelvoNetworkingUtilsQRN *>(m_pKelvoNetworkingUtils); }

    const bool m_bGameServer;
    // The relay auth-ticket cache in arrival order (oldest first), at most
    // k_nMaxCachedRelayAuthTickets entries.
    std::vector<CachedRelayAuthTicket> m_vecRelayAuthTickets;

protected:
    ~CKelvoNetworkingSocketsQRN() override;

private:
    // Clears every cached ticket (blobs zeroed) and empties the cache.
    void ClearRelayAuthTickets();

    bool m_bHaveRelayNetworkRef = false;
};

} // namespace KelvoNetworkingSocketsLib
