// The sockets interface object's own identity, certificate and private key, the certificate
// and authentication status, and the callback queue through which status changes reach the
// application's thread.
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <new>

#include "common/crypto/crypto.h"

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingsockets.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutils.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaynetwork.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"

namespace KelvoNetworkingSocketsLib {

static void SetStatusText(KelvoNetAuthenticationStatus_t &status, EKelvoNetworkingAvailability eAvail, const char *psz)
{
    status.m_eAvail = eAvail;
    std::snprintf(status.m_debugMsg, sizeof(status.m_debugMsg), "%s", psz);
}

static void CopyErr(char *errMsg, const char *psz)
{
    if (errMsg)
        std::snprintf(errMsg, k_cchCertErrMsg, "%s", psz);
}

// ---------------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkingSockets::QueueCallback(int nCallback, const void *pvData, int cbData, void *fnCallback)
{
    if (!fnCallback)
        return;
    if (cbData < 0 || cbData > k_cbMaxCallbackData || (cbData > 0 && !pvData)) {
        AssertMsg(false, "Callback doesn't fit!");
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutexPendingCallbacks);
    if (m_vecPendingCallbacks.size() > k_nPendingCallbacksWarn)
        AssertMsg(false, "Callbacks backing up and not being checked.  Need to check them more frequently!");
    m_vecPendingCallbacks.emplace_back();
    QueuedCallback &q = m_vecPendingCallbacks.back();
    q.m_nCallback = nCallback;
    q.m_fnCallback = fnCallback;
    std::memset(q.m_data, 0, sizeof(q.m_data));
    if (cbData > 0)
        std::memcpy(q.m_data, pvData, size_t(cbData));
}

// Calls the application's function through its own type, void(*)(Record *), with a pointer to
// the record's data (the payload at its start, zeros after it): a call through any other
// function type is undefined. The queue's memcpy into the byte buffer made the record there.
template <typename Record>
static void CallWithRecord(QueuedCallback &q)
{
    static_assert(sizeof(Record) <= k_cbMaxCallbackData, "record fits the queue's buffer");
    static_assert(alignof(Record) <= alignof(QueuedCallback), "the buffer is aligned for the record");
    Record *pRecord = std::launder(reinterpret_cast<Record *>(q.m_data));
    reinterpret_cast<void (*)(Record *)>(q.m_fnCallback)(pRecord);
}

void CKelvoNetworkingSockets::RunCallbacks()
{
    // No library lock is held while the application's functions run: they may call back in.
    std::vector<QueuedCallback> vec;
    {
        std::lock_guard<std::mutex> lock(m_mutexPendingCallbacks);
        vec.swap(m_vecPendingCallbacks);
    }
    for (QueuedCallback &q : vec) {
        switch (q.m_nCallback) {
        case k_nCallbackConnectionStatusChanged:
            CallWithRecord<KelvoNetConnectionStatusChangedCallback_t>(q);
            break;
        case k_nCallbackAuthStatusChanged:
            CallWithRecord<KelvoNetAuthenticationStatus_t>(q);
            break;
        case k_nCallbackRelayNetworkStatusChanged:
            CallWithRecord<KelvoRelayNetworkStatus_t>(q);
            break;
        default:
            AssertMsg(false, "Unknown callback type %d!", q.m_nCallback);
            break;
        }
    }
}

size_t CKelvoNetworkingSockets::PendingCallbackCountForTesting()
{
    std::lock_guard<std::mutex> lock(m_mutexPendingCallbacks);
    return m_vecPendingCallbacks.size();
}

// ---------------------------------------------------------------------------------------------
// Status
// ---------------------------------------------------------------------------------------------

EKelvoNetworkingAvailability CKelvoNetworkingSockets::InitAuthentication()
{
    KelvoNetworkingGlobalLock lock("InitAuthentication");
    RequestNetworkConfig(GetLocalTimestampUsec());
    return m_AuthenticationStatus.m_eAvail;
}

EKelvoNetworkingAvailability CKelvoNetworkingSockets::GetAuthenticationStatus(KelvoNetAuthenticationStatus_t *pStatus)
{
    KelvoNetworkingGlobalLock lock;
    lock.Lock(nullptr);
    if (pStatus)
        *pStatus = m_AuthenticationStatus;
    return m_AuthenticationStatus.m_eAvail;
}

void CKelvoNetworkingSockets::UpdateAuthenticationStatus()
{
    SetAuthenticationStatus(m_CertStatus);
}

void CKelvoNetworkingSockets::SetAuthenticationStatus(const KelvoNetAuthenticationStatus_t &status)
{
    const bool bAvailChanged = status.m_eAvail != m_AuthenticationStatus.m_eAvail;
    if (!bAvailChanged && std::strncmp(status.m_debugMsg, m_AuthenticationStatus.m_debugMsg,
                                       sizeof(status.m_debugMsg)) == 0)
        return;
    m_AuthenticationStatus = status;
    m_AuthenticationStatus.m_debugMsg[sizeof(m_AuthenticationStatus.m_debugMsg) - 1] = '\0';
    if (m_identity.IsInvalid())
        ResetIdentityState();
    if (!bAvailChanged)
        return;
    if (BSpewLevelEnabled(k_ESpewLevel_Msg)) {
        char szIdentity[128];
        m_identity.ToString(szIdentity, sizeof(szIdentity));
        SpewMsg("AuthStatus (%s):  %s  (%s)", szIdentity, GetAvailabilityString(m_AuthenticationStatus.m_eAvail),
                m_AuthenticationStatus.m_debugMsg);
    }
    QueueCallback(k_nCallbackAuthStatusChanged, &m_AuthenticationStatus, int(sizeof(m_AuthenticationStatus)),
                  GlobalConfig::Callback_AuthStatusChanged.Get());
}

void CKelvoNetworkingSockets::SetCertStatus(EKelvoNetworkingAvailability eAvail, const char *pszFmt, ...)
{
    char szText[sizeof(m_CertStatus.m_debugMsg)];
    va_list ap;
    va_start(ap, pszFmt);
    std::vsnprintf(szText, sizeof(szText), pszFmt, ap);
    va_end(ap);
    if (eAvail == k_EKelvoNetworkingAvailability_OK)
        m_bHadCert = true;
    else if (eAvail == k_EKelvoNetworkingAvailability_Failed && m_bHadCert)
        eAvail = k_EKelvoNetworkingAvailability_Previously;
    if (eAvail == m_CertStatus.m_eAvail && strcasecmp(szText, m_CertStatus.m_debugMsg) == 0)
        return;
    SetStatusText(m_CertStatus, eAvail, szText);
    UpdateAuthenticationStatus();
}

// ---------------------------------------------------------------------------------------------
// Identity
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkingSockets::ClearIdentityAndCert()
{
    std::memset(&m_identity, 0, sizeof(m_identity));
    m_msgSignedCert.Clear();
    m_msgCert.Clear();
    m_keyPrivateKey.Wipe();
    SetStatusText(m_CertStatus, k_EKelvoNetworkingAvailability_DependencyUnavailable, "No certificate authority");
    m_AuthenticationStatus = m_CertStatus;
    m_bHadCert = false;
}

void CKelvoNetworkingSockets::ResetIdentity(const KelvoNetworkingIdentity *pIdentity)
{
    KelvoNetworkingGlobalLock lock("ResetIdentity");
    KillConnections();
    ClearIdentityAndCert();
    if (pIdentity) {
        m_identity = *pIdentity;
        if (!m_identity.IsInvalid() && !BIsLocalHostIdentity(m_identity))
            DeduceUniverseFromCert(4);
    }
}

bool CKelvoNetworkingSockets::BIsLocalIdentity(const KelvoNetworkingIdentity &identity)
{
    if (m_identity.IsInvalid())
        ResetIdentityState();
    return identity == m_identity;
}

int CKelvoNetworkingSockets::GetSecondsUntilCertExpiry() const
{
    if (!m_msgSignedCert.has_cert())
        return INT_MIN;
    AssertMsg(m_msgSignedCert.has_ca_signature(), "m_msgSignedCert.has_ca_signature()");
    AssertMsg(m_msgCert.has_key_data(), "m_msgCert.has_key_data()");
    AssertMsg(m_msgCert.has_time_expiry(), "m_msgCert.has_time_expiry()");
    const int64 s = int64(m_msgCert.time_expiry()) - m_pKelvoNetworkingUtils->GetTimeSecs();
    return s < INT_MIN ? INT_MIN : s > INT_MAX ? INT_MAX : int(s);
}

bool CKelvoNetworkingSockets::BCertHasIdentity() const
{
    AssertMsg(m_msgSignedCert.has_cert(), "m_msgSignedCert.has_cert()");
    AssertMsg(m_msgCert.has_key_data(), "m_msgCert.has_key_data()");
    return m_msgCert.has_identity_string() || m_msgCert.has_legacy_identity_binary() || m_msgCert.has_legacy_kelvo_id();
}

// ---------------------------------------------------------------------------------------------
// Certificates
// ---------------------------------------------------------------------------------------------

bool CKelvoNetworkingSockets::SetCertificate(const void *pCertificate, int cbCertificate, char *errMsg)
{
    KelvoNetworkingGlobalLock lock("SetCertificate");
    return InternalSetCertificate(pCertificate, cbCertificate, errMsg, 0);
}

// Our private key from the blob or the one we hold. False: errMsg says why.
static bool BTakePrivateKey(const CMsgKelvoDatagramCertificateSigned &msgSigned, CECSigningPrivateKey &key,
                            char *errMsg)
{
    if (!msgSigned.has_private_key_data()) {
        if (!key.IsValid()) {
            CopyErr(errMsg, "Cannot set cert.  No private key?");
            return false;
        }
        return true;
    }
    const std::string &data = msgSigned.private_key_data();
    if (key.IsValid()) {
        if (!key.BRawDataEquals(data.data(), data.size())) {
            CopyErr(errMsg, "Private key mismatch");
            return false;
        }
        return true;
    }
    if (!key.SetRawData(data.data(), data.size())) {
        CopyErr(errMsg, "Invalid private key");
        return false;
    }
    return true;
}

bool CKelvoNetworkingSockets::InternalSetCertificate(const void *pCert, int cbCert, char *errMsg, int nFlags)
{
    CMsgKelvoDatagramCertificateSigned msgSigned;
    if (!pCert || cbCert <= 0 || !msgSigned.ParseFromArray(pCert, cbCert)) {
        CopyErr(errMsg, "CMsgKelvoDatagramCertificateSigned failed protobuf parse");
        return false;
    }
    CMsgKelvoDatagramCertificate body;
    char szCheck[k_cchCertErrMsg] = {};
    const CertAuthScope *pScope =
        CertStore_CheckCert(msgSigned, body, m_pKelvoNetworkingUtils->GetTimeSecs(), szCheck);
    if (!pScope) {
        SpewWarning("SetCertificate: We are not currently able to verify our own cert!  %s.  Continuing anyway!",
                    szCheck);
        body.Clear();
        if (!body.ParseFromString(msgSigned.cert()))
            body.Clear();
    }

    KelvoNetworkingIdentity identityCert;
    identityCert.Clear();
    char szIdentityErr[k_cchCertErrMsg] = {};
    if (KelvoNetworkingIdentityFromCertBody(identityCert, body, szIdentityErr) < 0) {
        CertErrPrintf(errMsg, "Cert has invalid identity.  %s", szIdentityErr);
        return false;
    }
    const bool bAdopt = m_identity.IsInvalid() || BIsLocalHostIdentity(m_identity);
    if (!bAdopt && !(identityCert == m_identity)) {
        char szCert[128], szOurs[128];
        identityCert.ToString(szCert, sizeof(szCert));
        m_identity.ToString(szOurs, sizeof(szOurs));
        CertErrPrintf(errMsg, "Cert is for identity '%s'.  We are '%s'", szCert, szOurs);
        return false;
    }
    if (body.key_type() != CMsgKelvoDatagramCertificate_EKeyType_ED25519 || body.key_data().size() != 32) {
        CopyErr(errMsg, "Cert has invalid public key");
        return false;
    }
    if (!BTakePrivateKey(msgSigned, m_keyPrivateKey, errMsg))
        return false;
    if (std::memcmp(m_keyPrivateKey.GetPublicKeyRawData(), body.key_data().data(), 32) != 0) {
        CopyErr(errMsg, "Cert public key does not match our private key");
        return false;
    }
    const uint32 nAppID = m_pKelvoNetworkingUtils->GetAppID();
    if (!CheckCertAppID(body, pScope, nAppID, szCheck)) {
        CertErrPrintf(errMsg, "Cert does not authorize us for App %u", nAppID);
        return false;
    }
    const bool bAdopted = bAdopt && !identityCert.IsInvalid();
    if (bAdopted) {
        m_identity = identityCert;
        char sz[128];
        m_identity.ToString(sz, sizeof(sz));
        SpewMsg("Local identity established from certificate.  We are '%s'\n", sz);
    }
    msgSigned.clear_private_key_data();
    m_msgSignedCert = msgSigned;
    m_msgCert = body;
    if (GetSecondsUntilCertExpiry() < 1)
        AssertMsg(false, "Cert already invalid / expired?");
    if (bAdopted)
        DeduceUniverseFromCert(nFlags | 1);
    SetCertStatus(k_EKelvoNetworkingAvailability_OK, "OK");
    RequestNetworkConfig(GetLocalTimestampUsec());
    return true;
}

bool CKelvoNetworkingSockets::SetCertAndPrivateKeyText(const char *pszCert, size_t cchCert, const char *pszKey,
                                                       size_t cchKey)
{
    m_msgCert.Clear();
    m_msgSignedCert.Clear();
    m_keyPrivateKey.Wipe();
    // The loader wipes the text it is given: hand it a copy.
    std::string strKey(pszKey ? pszKey : "", pszKey ? cchKey : 0);
    const bool bKeyOK = m_keyPrivateKey.LoadFromBuffer(strKey.data(), strKey.size());
    std::fill(strKey.begin(), strKey.end(), '\0');
    if (!bKeyOK) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "Invalid private key");
        return false;
    }
    char err[k_cchCertErrMsg] = {};
    if (!ParseCertFromPEM(pszCert, pszCert ? cchCert : 0, m_msgSignedCert, err)) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "%s", err);
        return false;
    }
    if (!m_msgSignedCert.has_cert() || !m_msgCert.ParseFromString(m_msgSignedCert.cert())) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "Invalid cert");
        return false;
    }
    if (!m_msgCert.has_time_expiry() || !m_msgCert.has_key_data() ||
        m_msgCert.key_type() != CMsgKelvoDatagramCertificate_EKeyType_ED25519) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "Invalid cert or unsupported public key type");
        return false;
    }
    CECSigningPublicKey keyPublic;
    if (!keyPublic.SetRawData(m_msgCert.key_data().data(), m_msgCert.key_data().size())) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "Invalid public key");
        return false;
    }
    if (!m_keyPrivateKey.MatchesPublicKey(keyPublic)) {
        SetCertStatus(k_EKelvoNetworkingAvailability_Failed, "Private key doesn't match public key from cert");
        return false;
    }
    SetCertStatus(k_EKelvoNetworkingAvailability_OK, "OK");
    return true;
}

bool CKelvoNetworkingSockets::GetCertificateRequest(int *pcbBlob, void *pBlob, char *errMsg)
{
    KelvoNetworkingGlobalLock lock("GetCertificateRequest");
    if (!pcbBlob) {
        CopyErr(errMsg, "No size given");
        return false;
    }
    CECSigningPublicKey keyPublic;
    if (m_keyPrivateKey.IsValid())
        m_keyPrivateKey.GetPublicKey(&keyPublic);
    else
        CCrypto::MakeSigningKeyPair(&keyPublic, &m_keyPrivateKey);
    CMsgKelvoDatagramCertificateRequest msgRequest;
    CMsgKelvoDatagramCertificate &cert = *msgRequest.mutable_cert();
    cert.set_key_type(CMsgKelvoDatagramCertificate_EKeyType_ED25519);
    std::string strKey;
    keyPublic.GetRawDataAsStdString(&strKey);
    cert.set_key_data(strKey);
    if (m_identity.IsInvalid())
        ResetIdentityState();
    if (!m_identity.IsInvalid() && !BIsLocalHostIdentity(m_identity)) {
        if (m_identity.m_eType == k_EKelvoNetworkingIdentityType_KelvoID && m_identity.GetKelvoID64() != 0)
            cert.set_legacy_kelvo_id(m_identity.GetKelvoID64());
        char err[k_cchCertErrMsg] = {};
        if (!KelvoNetworkingIdentityToProtobufMsg(m_identity, cert.mutable_identity_string(),
                                                  cert.mutable_legacy_identity_binary(), err))
            AssertMsg(false, "Failed to serialize identity to message.  %s", err);
    }
    if (const KelvoNetworkingPOPID pop = GetHostedDedicatedServerPOPID())
        cert.add_gameserver_datacenter_ids(pop);
    const int cbNeeded = int(msgRequest.ByteSizeLong());
    if (pBlob) {
        if (*pcbBlob < cbNeeded) {
            CertErrPrintf(errMsg, "%d byte buffer not big enough; %d bytes required", *pcbBlob, cbNeeded);
            *pcbBlob = cbNeeded;
            return false;
        }
        msgRequest.SerializeWithCachedSizesToArray(static_cast<uint8 *>(pBlob));
    }
    *pcbBlob = cbNeeded;
    return true;
}

} // namespace KelvoNetworkingSocketsLib
