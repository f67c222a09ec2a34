// The relay-capable sockets object: relay network access, the status notification, the
// authentication status that also weighs the network configuration, the universe from the
// certificate's identity, and the credential cache.
#include "kelvonetworkingsockets/clientlib/qrn/ckelvonetworkingsocketsqrn.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_auth.pb.h"

namespace KelvoNetworkingSocketsLib {

std::vector<CKelvoNetworkingSocketsQRN *> g_vecQRNSockets;

namespace {
FnCertCacheLoad s_pfnCertCacheLoad = nullptr;
FnCertCacheSave s_pfnCertCacheSave = nullptr;

// Identity text with every character but letters and digits replaced by "_".
void CacheKeyForIdentity(const KelvoNetworkingIdentity &identity, char (&szKey)[k_cchCertCacheKey])
{
    identity.ToString(szKey, sizeof(szKey));
    for (char *p = szKey; *p; ++p)
        if (!isalnum((unsigned char)*p))
            *p = '_';
}

bool BIsLoopbackIPIdentity(const KelvoNetworkingIdentity &identity)
{
    const KelvoNetworkingIPAddr *pAddr = identity.GetIPAddr();
    return pAddr && pAddr->IsLocalHost();
}

// The account universe of a platform account identity; 0 when it is not a valid one.
int UniverseOfIdentity(const KelvoNetworkingIdentity &identity)
{
    if (identity.m_eType != k_EKelvoNetworkingIdentityType_KelvoID)
        return 0;
    const uint64 id = identity.GetKelvoID64();
    return BIsValidKelvoID64(id) ? int(id >> 56) : 0;
}
} // namespace

void SetCertificateCacheCallbacks(FnCertCacheLoad pfnLoad, FnCertCacheSave pfnSave)
{
    KelvoNetworkingGlobalLock lock("SetCertificateCacheCallbacks");
    s_pfnCertCacheLoad = pfnLoad;
    s_pfnCertCacheSave = pfnSave;
}

CKelvoNetworkingSocketsQRN::CKelvoNetworkingSocketsQRN(CKelvoNetworkingUtilsQRN *pUtils, bool bGameServer)
    : CKelvoNetworkingSockets(pUtils), m_bGameServer(bGameServer)
{
    KelvoNetworkingGlobalLock lock("CKelvoNetworkingSocketsQRN");
    g_vecQRNSockets.push_back(this);
}

CKelvoNetworkingSocketsQRN::~CKelvoNetworkingSocketsQRN()
{
    KelvoNetworkingGlobalLock lock("~CKelvoNetworkingSocketsQRN");
    AssertMsg(!m_bHaveRelayNetworkRef, "!m_bHaveRelayNetworkRef");
    m_vecRelayAuthTickets.clear();
    g_vecQRNSockets.erase(std::remove(g_vecQRNSockets.begin(), g_vecQRNSockets.end(), this), g_vecQRNSockets.end());
}

bool CKelvoNetworkingSocketsQRN::BInitRelayNetworkAccess(char *errMsg)
{
    KelvoNetworkingGlobalLock lock("CKelvoNetworkingSocketsQRN::BInitRelayNetworkAccess");
    if (m_bHaveRelayNetworkRef)
        return true;
    if (!m_pKelvoNetworkingUtils) {
        snprintf(errMsg, 1024, "No ClientNetworkingUtils, cannot init QRN support");
        return false;
    }
    m_bHaveRelayNetworkRef = true;
    if (!QRNUtils()->BAddRelayNetworkRef(errMsg)) {
        m_bHaveRelayNetworkRef = false;
        return false;
    }
    CacheCertificate(k_nCacheCert_NoSave);
    return true;
}

void CKelvoNetworkingSocketsQRN::ReleaseRelayNetworkAccess()
{
    KelvoNetworkingGlobalLock lock("ReleaseRelayNetworkAccess");
    if (!m_bHaveRelayNetworkRef)
        return;
    m_bHaveRelayNetworkRef = false;
    ReleaseRelayNetworkRef();
}

void CKelvoNetworkingSocketsQRN::FreeResources()
{
    KelvoNetworkingGlobalLock lock("CKelvoNetworkingSocketsQRN::FreeResources");
    KillConnections();
    ReleaseRelayNetworkAccess();
    CKelvoNetworkingSockets::FreeResources();
}

void CKelvoNetworkingSocketsQRN::OnRelayNetworkStatusChanged(const KelvoRelayNetworkStatus_t &status)
{
    QueueCallback(k_nCallbackRelayNetworkStatusChanged, &status, int(sizeof(status)),
                  GlobalConfig::Callback_RelayNetworkStatusChanged.Get());
    UpdateAuthenticationStatus();
}

void CKelvoNetworkingSocketsQRN::RequestNetworkConfig(int64)
{
    QRNUtils()->BeginFetchNetworkConfig(false, false);
}

void CKelvoNetworkingSocketsQRN::UpdateAuthenticationStatus()
{
    const EKelvoNetworkingAvailability eCert = m_CertStatus.m_eAvail;
    KelvoNetAuthenticationStatus_t status = m_CertStatus;
    auto ReportConfig = [&status]() {
        status.m_eAvail = g_eAvailNetworkConfig;
        snprintf(status.m_debugMsg, sizeof(status.m_debugMsg), "%s", g_szAvailNetworkConfigText);
    };
    if (eCert == k_EKelvoNetworkingAvailability_NotAttempted) {
        status.m_eAvail = k_EKelvoNetworkingAvailability_NotAttempted;
        status.m_debugMsg[0] = '\0';
    } else if (eCert < -99) {
        // the certificate's failure
    } else if (g_eAvailNetworkConfig < -99) {
        ReportConfig();
    } else if (eCert == k_EKelvoNetworkingAvailability_OK && g_eAvailNetworkConfig != k_EKelvoNetworkingAvailability_OK) {
        ReportConfig();
    }
    SetAuthenticationStatus(status);
}

void CKelvoNetworkingSocketsQRN::DeduceUniverseFromCert(int nFlags)
{
    const int nUniverse = UniverseOfIdentity(m_identity);
    if (nUniverse != 0) {
        if (g_nPlatformUniverse == 0) {
            g_nPlatformUniverse = nUniverse;
            SpewMsg("Deduced universe %d from certificate\n", nUniverse);
        } else if (g_nPlatformUniverse != nUniverse) {
            char szIdentity[128];
            m_identity.ToString(szIdentity, sizeof(szIdentity));
            AssertMsg(false, "We think universe is %d, but our identity %s is from universe %d?", g_nPlatformUniverse,
                      szIdentity, nUniverse);
        }
    }
    CacheCertificate(nFlags | k_nCacheCert_NoSave);
}

bool CKelvoNetworkingSocketsQRN::SetCertificateAndCache(const void *pCert, int cbCert, char *errMsg, int nFlags)
{
    if (!InternalSetCertificate(pCert, cbCert, errMsg, -1))
        return false;
    CacheCertificate(nFlags | k_nCacheCert_NoRestoreCert);
    return true;
}

void CKelvoNetworkingSocketsQRN::ClearIdentityAndCert()
{
    CKelvoNetworkingSockets::ClearIdentityAndCert();
    m_vecRelayAuthTickets.clear();
}

void CKelvoNetworkingSocketsQRN::CacheCertificate(int nFlags)
{
    if (m_identity.IsInvalid() || BIsLoopbackIPIdentity(m_identity))
        return;
    if (!s_pfnCertCacheLoad || !s_pfnCertCacheSave)
        return;
    char szKey[k_cchCertCacheKey];
    CacheKeyForIdentity(m_identity, szKey);

    const int nNoRestore = k_nCacheCert_NoRestoreCert | k_nCacheCert_NoRestoreTickets;
    if ((nFlags & nNoRestore) != nNoRestore) {
        const void *pBlob = nullptr;
        int cbBlob = 0;
        void (*pfnRelease)(const void *) = nullptr;
        if (s_pfnCertCacheLoad(szKey, &pBlob, &cbBlob, &pfnRelease) && pBlob && cbBlob > 0) {
            CMsgKelvoDatagramCachedCredentialsForApp msgData;
            if (msgData.ParseFromArray(pBlob, cbBlob) && !(nFlags & k_nCacheCert_NoRestoreCert) && msgData.has_cert()) {
                AssertMsg(!msgData.has_private_key(), "!msgData.has_private_key()");
                char szErr[1024] = {};
                if (!SetCertificateAndCache(msgData.cert().data(), int(msgData.cert().size()), szErr, -1))
                    SpewWarning("Failed to set cached certificate.  %s", szErr);
            }
            // Relay auth tickets are not restored: this library accepts none.
        }
        if (pfnRelease && pBlob)
            pfnRelease(pBlob);
    }

    if (nFlags & k_nCacheCert_NoSave)
        return;
    CMsgKelvoDatagramCachedCredentialsForApp msgSave;
    AssertMsg(m_msgSignedCert.has_cert() == m_keyPrivateKey.IsValid(), "m_msgSignedCert.has_cert() == m_keyPrivateKey.IsValid()");
    if (m_msgSignedCert.has_cert() && m_keyPrivateKey.IsValid()) {
        CMsgKelvoDatagramCertificateSigned msgCert = m_msgSignedCert;
        std::string strKey;
        if (m_keyPrivateKey.GetRawDataAsStdString(&strKey))
            msgCert.set_private_key_data(strKey);
        msgSave.set_cert(msgCert.SerializeAsString());
    }
    for (const std::string &strTicket : m_vecRelayAuthTickets)
        msgSave.add_relay_tickets(strTicket);
    const std::string strBlob = msgSave.SerializeAsString();
    s_pfnCertCacheSave(szKey, strBlob.data(), int(strBlob.size()));
}

// ---- fixed answers ----

bool CKelvoNetworkingSocketsQRN::ReceivedRelayAuthTicket(const void *, int, void *) { return false; }

int CKelvoNetworkingSocketsQRN::FindRelayAuthTicketForServer(const KelvoNetworkingIdentity &, int, void *) { return 0; }

HKelvoNetConnection CKelvoNetworkingSocketsQRN::ConnectToHostedDedicatedServer(const KelvoNetworkingIdentity &, int, int,
                                                                               const KelvoNetworkingConfigOption_t *)
{
    AssertMsg(false, "false");
    return k_HKelvoNetConnection_Invalid;
}

uint16 CKelvoNetworkingSocketsQRN::GetHostedDedicatedServerPort() { return 0; }

KelvoNetworkingPOPID CKelvoNetworkingSocketsQRN::GetHostedDedicatedServerPOPID() { return 0; }

EResult CKelvoNetworkingSocketsQRN::GetHostedDedicatedServerAddress(void *)
{
    AssertMsg(false, "false");
    return k_EResultFail;
}

HKelvoListenSocket CKelvoNetworkingSocketsQRN::CreateHostedDedicatedServerListenSocket(int, int,
                                                                                       const KelvoNetworkingConfigOption_t *)
{
    AssertMsg(false, "false");
    return k_HKelvoListenSocket_Invalid;
}

EResult CKelvoNetworkingSocketsQRN::GetGameCoordinatorServerLogin(void *, int *, void *)
{
    AssertMsg(false, "false");
    return k_EResultFail;
}

} // namespace KelvoNetworkingSocketsLib
