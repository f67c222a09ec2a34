// The relay-capable sockets object: relay network access, the status notification, the
// authentication status that also weighs the network configuration, the universe from the
// certificate's identity, the credential cache and the relay auth-ticket cache.
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsocketsqrn.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kelvodatagram_messages_auth.pb.h"

namespace KelvoNetworkingSocketsLib {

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
    m_vecRelayAuthTickets.reserve(k_nMaxCachedRelayAuthTickets);
}

CKelvoNetworkingSocketsQRN::~CKelvoNetworkingSocketsQRN()
{
    KelvoNetworkingGlobalLock lock("~CKelvoNetworkingSocketsQRN");
    AssertMsg(!m_bHaveRelayNetworkRef, "!m_bHaveRelayNetworkRef");
    ClearRelayAuthTickets();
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
    ClearRelayAuthTickets();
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
            if (msgData.ParseFromArray(pBlob, cbBlob)) {
                if (!(nFlags & k_nCacheCert_NoRestoreCert) && msgData.has_cert()) {
                    AssertMsg(!msgData.has_private_key(), "!msgData.has_private_key()");
                    char szErr[1024] = {};
                    if (!SetCertificateAndCache(msgData.cert().data(), int(msgData.cert().size()), szErr, -1))
                        SpewWarning("Failed to set cached certificate.  %s", szErr);
                }
                if (!(nFlags & k_nCacheCert_NoRestoreTickets)) {
                    for (const std::string &strTicket : msgData.relay_tickets())
                        AddRelayAuthTicketToCache(strTicket.data(), int(strTicket.size()), false);
                }
            }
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
    for (const CachedRelayAuthTicket &entry : m_vecRelayAuthTickets)
        msgSave.add_relay_tickets(entry.m_vecBlob.data(), entry.m_vecBlob.size());
    const std::string strBlob = msgSave.SerializeAsString();
    s_pfnCertCacheSave(szKey, strBlob.data(), int(strBlob.size()));
}

// ---- relay auth tickets ----

void CachedRelayAuthTicket::Clear()
{
    m_ticket.Clear();
    if (!m_vecBlob.empty())
        std::memset(m_vecBlob.data(), 0, m_vecBlob.size());
    m_vecBlob.clear();
}

void CKelvoNetworkingSocketsQRN::ClearRelayAuthTickets()
{
    for (CachedRelayAuthTicket &entry : m_vecRelayAuthTickets)
        entry.Clear();
    m_vecRelayAuthTickets.clear();
}

namespace {
bool BSameIdentity(const KelvoNetworkingIdentity &a, const KelvoNetworkingIdentity &b)
{
    return a.m_eType == b.m_eType && a.m_cbSize == b.m_cbSize && a.m_cbSize >= 0 &&
           a.m_cbSize <= int(sizeof(a.m_reserved)) && std::memcmp(a.m_reserved, b.m_reserved, size_t(a.m_cbSize)) == 0;
}

void IdentityText(const KelvoNetworkingIdentity &identity, char (&sz)[KelvoNetworkingIdentity::k_cchMaxString])
{
    identity.ToString(sz, sizeof(sz));
}

// " name=value" for each extra field.
std::string ExtraFieldsText(const RelayAuthTicketData &ticket)
{
    std::string s;
    char sz[256];
    for (int i = 0; i < ticket.m_nExtraFieldCount && i < k_nMaxTicketExtraFields; ++i) {
        const RelayAuthTicketExtraField &f = ticket.m_arExtraFields[i];
        switch (f.m_eType) {
        case RelayAuthTicketExtraField::k_EType_String: snprintf(sz, sizeof(sz), " %s=%s", f.m_szName, f.m_szString); break;
        case RelayAuthTicketExtraField::k_EType_Int64:
            snprintf(sz, sizeof(sz), " %s=%lld", f.m_szName, (long long)f.m_nInt64);
            break;
        case RelayAuthTicketExtraField::k_EType_Fixed64:
            snprintf(sz, sizeof(sz), " %s=%llu", f.m_szName, (unsigned long long)f.m_unFixed64);
            break;
        default: AssertMsg(false, "Unknown extra field type %d", int(f.m_eType)); continue;
        }
        s += sz;
    }
    return s;
}
} // namespace

CachedRelayAuthTicket *CKelvoNetworkingSocketsQRN::AddRelayAuthTicketToCache(const void *pvTicket, int cbTicket, bool bSave)
{
    CachedRelayAuthTicket entryNew;
    char szErr[k_cchTicketErrMsg] = {};
    if (!BParseSignedRelayAuthTicket(pvTicket, cbTicket, entryNew.m_ticket, szErr)) {
        SpewWarning("Auth ticket failed to parse.  %s\n", szErr);
        return nullptr;
    }
    const RelayAuthTicketData &ticket = entryNew.m_ticket;
    char szServer[KelvoNetworkingIdentity::k_cchMaxString];
    IdentityText(ticket.m_identityGameserver, szServer);

    for (int i = int(m_vecRelayAuthTickets.size()) - 1; i >= 0; --i) {
        CachedRelayAuthTicket &entry = m_vecRelayAuthTickets[size_t(i)];
        if (!BSameIdentity(entry.m_ticket.m_identityGameserver, ticket.m_identityGameserver) ||
            entry.m_ticket.m_nVirtualPort != ticket.m_nVirtualPort)
            continue;
        if (ticket.m_unExpiryTime < entry.m_ticket.m_unExpiryTime) {
            SpewMsg("Already have a ticket for server '%s' vport %d with expiry at %u.  Discarding ticket with expiry at %u\n",
                    szServer, ticket.m_nVirtualPort, entry.m_ticket.m_unExpiryTime, ticket.m_unExpiryTime);
            entryNew.Clear();
            return &entry;
        }
        SpewMsg("Already have a ticket for server '%s' with older expiry %u.  Discarding and replacing with new ticket "
                "expiring at %u\n",
                szServer, entry.m_ticket.m_unExpiryTime, ticket.m_unExpiryTime);
        entry.Clear();
        m_vecRelayAuthTickets.erase(m_vecRelayAuthTickets.begin() + i);
    }

    if (int(m_vecRelayAuthTickets.size()) >= k_nMaxCachedRelayAuthTickets) {
        CachedRelayAuthTicket &oldest = m_vecRelayAuthTickets.front();
        char szOld[KelvoNetworkingIdentity::k_cchMaxString];
        IdentityText(oldest.m_ticket.m_identityGameserver, szOld);
        SpewVerbose("Discarding oldest QRN ticket for server %s.  Expiry=%u\n", szOld, oldest.m_ticket.m_unExpiryTime);
        oldest.Clear();
        m_vecRelayAuthTickets.erase(m_vecRelayAuthTickets.begin());
    }

    const uint8 *pub = static_cast<const uint8 *>(pvTicket);
    entryNew.m_vecBlob.assign(pub, pub + cbTicket);
    SpewVerbose("Adding QRN ticket for server %s vport %d to cache.  Expiry=%u\n", szServer, ticket.m_nVirtualPort,
                ticket.m_unExpiryTime);
    m_vecRelayAuthTickets.push_back(std::move(entryNew));
    entryNew.Clear();

    if (bSave)
        CacheCertificate(k_nCacheCert_NoRestoreCert | k_nCacheCert_NoRestoreTickets);
    return &m_vecRelayAuthTickets.back();
}

CachedRelayAuthTicket *CKelvoNetworkingSocketsQRN::FindCachedRelayAuthTicket(const KelvoNetworkingIdentity &identityGameServer,
                                                                             int nVirtualPort)
{
    CachedRelayAuthTicket *pBest = nullptr;
    for (CachedRelayAuthTicket &entry : m_vecRelayAuthTickets) {
        if (!BSameIdentity(entry.m_ticket.m_identityGameserver, identityGameServer))
            continue;
        if (nVirtualPort >= 0 && entry.m_ticket.m_nVirtualPort != nVirtualPort && entry.m_ticket.m_nVirtualPort != -1)
            continue;
        if (!pBest || entry.m_ticket.m_unExpiryTime > pBest->m_ticket.m_unExpiryTime)
            pBest = &entry;
    }
    return pBest;
}

bool CKelvoNetworkingSocketsQRN::ReceivedRelayAuthTicket(const void *pvTicket, int cbTicket, void *pOutParsedTicket)
{
    KelvoNetworkingGlobalLock lock(nullptr);
    CachedRelayAuthTicket *pEntry = AddRelayAuthTicketToCache(pvTicket, cbTicket, true);
    if (!pEntry)
        return false;
    const RelayAuthTicketData &ticket = pEntry->m_ticket;
    char szServer[KelvoNetworkingIdentity::k_cchMaxString];
    IdentityText(ticket.m_identityGameserver, szServer);
    SpewMsg("Received Kelvo datagram ticket for server %s vport %d.%s\n", szServer, ticket.m_nVirtualPort,
            ExtraFieldsText(ticket).c_str());
    if (pOutParsedTicket)
        std::memcpy(pOutParsedTicket, &ticket, sizeof(ticket));
    return true;
}

int CKelvoNetworkingSocketsQRN::FindRelayAuthTicketForServer(const KelvoNetworkingIdentity &identityGameServer,
                                                            int nRemoteVirtualPort, void *pOutParsedTicket)
{
    KelvoNetworkingGlobalLock lock(nullptr);
    const CachedRelayAuthTicket *pEntry = FindCachedRelayAuthTicket(identityGameServer, nRemoteVirtualPort);
    if (!pEntry)
        return 0;
    const int32 nSecondsLeft = int32(pEntry->m_ticket.m_unExpiryTime - uint32(QRNUtils()->GetTimeSecs()));
    if (nSecondsLeft <= 0)
        return 0;
    if (pOutParsedTicket)
        std::memcpy(pOutParsedTicket, &pEntry->m_ticket, sizeof(pEntry->m_ticket));
    return nSecondsLeft;
}

// ---- fixed answers ----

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
