// The CA key store and the certificate checks made against it: keys in insertion order, the
// root key from its setting, revocations, lazy trust evaluation with cycle detection and scope
// intersection along each chain, and the expiry, signature and app / POP authorization rules.
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "common/crypto/crypto.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Keys in the order they were added (entries are never removed one by one), and by id.
struct CertStore
{
    std::vector<std::unique_ptr<CertStoreKeyEntry>> m_vecKeys;
    std::unordered_map<uint64, size_t> m_mapIndex;
    bool m_bTrustValid = false;
    int m_csecAllowedClockSkew = 86400;
    std::string m_strRootKeyText;

    CertStoreKeyEntry *Find(uint64 id)
    {
        auto it = m_mapIndex.find(id);
        return it == m_mapIndex.end() ? nullptr : m_vecKeys[it->second].get();
    }
    CertStoreKeyEntry *Insert(uint64 id)
    {
        m_vecKeys.push_back(std::make_unique<CertStoreKeyEntry>());
        m_mapIndex[id] = m_vecKeys.size() - 1;
        m_vecKeys.back()->m_keyID = id;
        return m_vecKeys.back().get();
    }
    void Clear()
    {
        m_vecKeys.clear();
        m_mapIndex.clear();
        m_bTrustValid = false;
    }
};

CertStore &Store()
{
    static CertStore s_store;
    return s_store;
}

bool BTimeExceeded(int64 timeNow, int64 timeLimit, int csecSkew)
{
    return timeNow - timeLimit > int64(std::max(csecSkew, 0));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scope sets
// ---------------------------------------------------------------------------------------------

void CertScopeSet::SetItems(const uint32 *pItems, int nItems)
{
    m_vecItems.assign(pItems, pItems + std::max(nItems, 0));
    std::sort(m_vecItems.begin(), m_vecItems.end());
    m_vecItems.erase(std::unique(m_vecItems.begin(), m_vecItems.end()), m_vecItems.end());
}

bool CertScopeSet::HasItem(uint32 x) const
{
    if (IsAll())
        return true;
    AssertMsg(x != kInvalidItem, "x != kInvalidItem");
    auto it = std::lower_bound(m_vecItems.begin(), m_vecItems.end(), x);
    return it != m_vecItems.end() && *it == x;
}

void CertScopeSet::SetIntersection(const CertScopeSet &a, const CertScopeSet &b)
{
    if (a.IsAll()) {
        m_vecItems = b.m_vecItems;
        return;
    }
    if (b.IsAll()) {
        m_vecItems = a.m_vecItems;
        return;
    }
    std::vector<uint32> out;
    out.reserve(std::min(a.m_vecItems.size(), b.m_vecItems.size()));
    std::set_intersection(a.m_vecItems.begin(), a.m_vecItems.end(), b.m_vecItems.begin(), b.m_vecItems.end(),
                          std::back_inserter(out));
    m_vecItems.swap(out);
}

std::string POPIDToString(uint32 nPOPID)
{
    const char sz[5] = {char(nPOPID >> 16), char(nPOPID >> 8), char(nPOPID), char(nPOPID >> 24), 0};
    return std::string(sz, strnlen(sz, 4));
}

// ---------------------------------------------------------------------------------------------
// Adding, revoking, clearing
// ---------------------------------------------------------------------------------------------

void CertStore_SetHardcodedRootKey(const char *pszOpenSSHText)
{
    Store().m_strRootKeyText = pszOpenSSHText ? pszOpenSSHText : "";
}

void CertStore_EnsureHardcodedRootKey()
{
    CertStore &s = Store();
    if (!s.m_vecKeys.empty() || s.m_strRootKeyText.empty())
        return;
    auto pKey = std::make_unique<CertStoreKeyEntry>();
    const bool bOK = pKey->m_keyPublic.ParseSSHPublicKeyText(s.m_strRootKeyText.c_str(), s.m_strRootKeyText.size());
    AssertMsg(bOK, "bOK");
    if (!bOK)
        return; // a root that does not parse is no root: nothing is trusted
    pKey->m_eTrust = k_ETrust_Hardcoded;
    pKey->m_effectiveAuthScope.m_pops.SetAll();
    pKey->m_effectiveAuthScope.m_apps.SetAll();
    pKey->m_effectiveAuthScope.m_timeExpiry = CertAuthScope::k_timeNever;
    const uint64 id = CalculatePublicKeyID(pKey->m_keyPublic);
    char szCheck[32];
    std::snprintf(szCheck, sizeof(szCheck), "ID%" PRIu64, id);
    AssertMsg(strcasestr(s.m_strRootKeyText.c_str(), szCheck) != nullptr,
              "V_stristr( KELVONETWORKINGSOCKETS_HARDCODED_ROOT_CA_KEY, checkID ) != NULL");
    CertStoreKeyEntry *p = s.Insert(id);
    p->m_eTrust = pKey->m_eTrust;
    p->m_keyPublic.CopyFrom(pKey->m_keyPublic);
    p->m_effectiveAuthScope = pKey->m_effectiveAuthScope;
}

static void SetScopeSet(CertScopeSet &set, const google::protobuf::RepeatedField<uint32> &items)
{
    if (items.empty())
        set.SetAll();
    else
        set.SetItems(items.data(), items.size());
}

bool CertStoreCertEntry::SetupFromSignedCert(const CMsgKelvoDatagramCertificateSigned &msgSigned,
                                             CECSigningPublicKey &keyPublicOut, char *errMsg)
{
    m_signed_data = msgSigned.cert();
    m_signature = msgSigned.ca_signature();
    m_ca_key_id = msgSigned.ca_key_id();
    if (m_signed_data.empty()) {
        CertErrPrintf(errMsg, "No data");
        return false;
    }
    if (m_signature.size() != k_cubEd25519Signature) {
        CertErrPrintf(errMsg, "Invalid signature length");
        return false;
    }
    CMsgKelvoDatagramCertificate body;
    if (!body.ParseFromString(m_signed_data)) {
        CertErrPrintf(errMsg, "Cert failed protobuf parse");
        return false;
    }
    if (body.has_identity_string() || body.has_legacy_identity_binary() || body.has_legacy_kelvo_id()) {
        CertErrPrintf(errMsg, "Cert is bound to particular identity; doesn't go in the cert store");
        return false;
    }
    if (body.key_type() != CMsgKelvoDatagramCertificate_EKeyType_ED25519) {
        CertErrPrintf(errMsg, "Only ED25519 public key supported");
        return false;
    }
    if (!keyPublicOut.SetRawData(body.key_data().data(), body.key_data().size())) {
        CertErrPrintf(errMsg, "Invalid public key");
        return false;
    }
    if (!body.has_time_expiry() || body.time_expiry() == 0) {
        CertErrPrintf(errMsg, "Cert has no expiry");
        return false;
    }
    m_authScope.m_timeExpiry = body.time_expiry();
    SetScopeSet(m_authScope.m_pops, body.gameserver_datacenter_ids());
    SetScopeSet(m_authScope.m_apps, body.app_ids());
    m_timeCreated = body.time_created();
    return true;
}

// The entry the certificate's key goes in: found, filled in (a revocation placeholder) or new.
// Null on a collision of ids, with errMsg set.
static CertStoreKeyEntry *KeyEntryForCert(uint64 keyID, const CECSigningPublicKey &key, char *errMsg)
{
    CertStore &s = Store();
    CertStoreKeyEntry *pKey = s.Find(keyID);
    if (!pKey) {
        pKey = s.Insert(keyID);
        pKey->m_keyPublic.CopyFrom(key);
        return pKey;
    }
    if (pKey->m_keyPublic == key)
        return pKey;
    if (!pKey->m_keyPublic.IsValid()) {
        AssertMsg(pKey->m_eTrust == k_ETrust_Revoked, "pKey->m_eTrust == k_ETrust_Revoked");
        pKey->m_keyPublic.CopyFrom(key);
        return pKey;
    }
    CertErrPrintf(errMsg, "Key collision on key ID %lld!?  Almost certainly a bug.", (long long)keyID);
    AssertMsg(false, "Key collision on key ID %lld!?  Almost certainly a bug.", (long long)keyID);
    return nullptr;
}

bool CertStore_AddCertFromBase64(const char *pszBase64, char *errMsg)
{
    CertStore_EnsureHardcodedRootKey();
    CMsgKelvoDatagramCertificateSigned msgSigned;
    if (!ParseCertFromBase64(pszBase64, pszBase64 ? std::strlen(pszBase64) : 0, msgSigned, errMsg))
        return false;
    CertStoreCertEntry cert;
    CECSigningPublicKey key;
    if (!cert.SetupFromSignedCert(msgSigned, key, errMsg))
        return false;
    CertStoreKeyEntry *pKey = KeyEntryForCert(CalculatePublicKeyID(key), key, errMsg);
    if (!pKey)
        return false;
    for (const CertStoreCertEntry &c : pKey->m_vecCerts) {
        if (c.m_signature != cert.m_signature)
            continue;
        AssertMsg(cert.m_signed_data == c.m_signed_data, "cert.m_signed_data == c.m_signed_data");
        AssertMsg(cert.m_ca_key_id == c.m_ca_key_id, "cert.m_ca_key_id == c.m_ca_key_id");
        AssertMsg(cert.m_timeCreated == c.m_timeCreated, "cert.m_timeCreated == c.m_timeCreated");
        return true;
    }
    pKey->m_vecCerts.push_back(std::move(cert));
    Store().m_bTrustValid = false;
    return true;
}

void CertStore_AddKeyRevocation(uint64 keyID)
{
    CertStore &s = Store();
    CertStoreKeyEntry *pKey = s.Find(keyID);
    if (pKey) {
        if (pKey->m_eTrust == k_ETrust_Revoked)
            return;
        if (pKey->m_eTrust == k_ETrust_Hardcoded)
            AssertMsg(false, "WARNING: Hardcoded trust key is in revocation list.  We won't be able to trust "
                             "anything, ever!");
    } else {
        pKey = s.Insert(keyID);
        pKey->m_effectiveAuthScope.SetEmpty();
    }
    pKey->m_eTrust = k_ETrust_Revoked;
    pKey->m_status_msg = "Revoked";
    s.m_bTrustValid = false;
}

void CertStore_Clear()
{
    Store().Clear();
}

CertStoreKeyEntry *CertStore_FindKey(uint64 keyID)
{
    return Store().Find(keyID);
}

void CertStore_SetAllowedClockSkew(int csecs)
{
    AssertMsg(csecs >= 0, "csecs >= 0");
    Store().m_csecAllowedClockSkew = csecs;
}

// ---------------------------------------------------------------------------------------------
// Trust
// ---------------------------------------------------------------------------------------------

void CertStore_RecalculateTrust()
{
    CertStore &s = Store();
    for (auto &p : s.m_vecKeys)
        if (p->m_eTrust != k_ETrust_Revoked && p->m_eTrust != k_ETrust_Hardcoded)
            p->m_eTrust = k_ETrust_Unknown;
    for (auto &p : s.m_vecKeys)
        p->UpdateTrust();
    s.m_bTrustValid = true;
}

static void PrepareStoreForQuery()
{
    CertStore_EnsureHardcodedRootKey();
    if (!Store().m_bTrustValid)
        CertStore_RecalculateTrust();
}

// The certificate's candidate scope under its signer; its status when it gives none.
static bool BEvaluateCert(const CertStoreKeyEntry &key, CertStoreCertEntry &cert, CertAuthScope &scopeOut)
{
    char sz[k_cchCertErrMsg];
    CertStoreKeyEntry *pSigner = Store().Find(cert.m_ca_key_id);
    const unsigned long long idSigner = cert.m_ca_key_id;
    if (!pSigner) {
        std::snprintf(sz, sizeof(sz), "CA key %llu is not known", idSigner);
    } else if (pSigner == &key) {
        std::snprintf(sz, sizeof(sz), "Trusted root is hardcoded, cannot add more self-signed certs");
    } else if (pSigner->m_eTrust == k_ETrust_UnknownWorking) {
        std::snprintf(sz, sizeof(sz), "Cycle detected in trust chain!  (Cert for key %llu, signed by CA key %llu)",
                      (unsigned long long)CalculatePublicKeyID(key.m_keyPublic), idSigner);
    } else {
        // The walk in UpdateTrust settles every signer before the certificates it signed.
        AssertMsg(pSigner->m_eTrust != k_ETrust_Unknown, "pSigner->m_eTrust != k_ETrust_Unknown");
        if (pSigner->m_eTrust < k_ETrust_Trusted) {
            std::snprintf(sz, sizeof(sz), "CA key %llu not trusted.  %s", idSigner, pSigner->m_status_msg.c_str());
        } else if (!pSigner->m_keyPublic.VerifySignature(cert.m_signed_data.data(), cert.m_signed_data.size(),
                                                         reinterpret_cast<const uint8 *>(cert.m_signature.data()))) {
            std::snprintf(sz, sizeof(sz), "Failed signature verification (against CA key %llu)", idSigner);
        } else {
            const CertAuthScope &signer = pSigner->m_effectiveAuthScope;
            scopeOut.m_pops.SetIntersection(signer.m_pops, cert.m_authScope.m_pops);
            scopeOut.m_apps.SetIntersection(signer.m_apps, cert.m_authScope.m_apps);
            scopeOut.m_timeExpiry = std::min(signer.m_timeExpiry, cert.m_authScope.m_timeExpiry);
            if (scopeOut.m_apps.IsEmpty())
                std::snprintf(sz, sizeof(sz), "All apps excluded by auth chain!");
            else if (scopeOut.m_pops.IsEmpty())
                std::snprintf(sz, sizeof(sz), "All pops excluded by auth chain!");
            else
                return true;
        }
    }
    cert.m_status_msg = sz;
    return false;
}

// The first certificate of key at or after idxCert whose signer is still to be evaluated; its
// signer through ppSigner. False when every signer is settled (or is on the walk: a cycle).
static bool BFindUnsettledSigner(const CertStoreKeyEntry &key, size_t &idxCert, CertStoreKeyEntry **ppSigner)
{
    for (; idxCert < key.m_vecCerts.size(); ++idxCert) {
        CertStoreKeyEntry *pSigner = Store().Find(key.m_vecCerts[idxCert].m_ca_key_id);
        if (pSigner && pSigner != &key && pSigner->m_eTrust == k_ETrust_Unknown) {
            *ppSigner = pSigner;
            return true;
        }
    }
    return false;
}

void CertStoreKeyEntry::UpdateTrust()
{
    if (m_eTrust != k_ETrust_Unknown) {
        AssertMsg(m_eTrust != k_ETrust_UnknownWorking, "pKey->m_eTrust != k_ETrust_UnknownWorking");
        return;
    }
    // A depth-first walk up the signers on a stack of our own (a chain of CA certificates can be
    // as long as a document makes it): a key is marked UnknownWorking while it is on the walk, so
    // a signer met again there is a cycle, and it is evaluated once all its signers are settled.
    struct WalkStep {
        CertStoreKeyEntry *m_pKey;
        size_t m_idxCert;
    };
    std::vector<WalkStep> vecWalk;
    m_eTrust = k_ETrust_UnknownWorking;
    vecWalk.push_back({ this, 0 });
    while (!vecWalk.empty()) {
        WalkStep &step = vecWalk.back();
        CertStoreKeyEntry *pSigner = nullptr;
        if (BFindUnsettledSigner(*step.m_pKey, step.m_idxCert, &pSigner)) {
            ++step.m_idxCert;
            pSigner->m_eTrust = k_ETrust_UnknownWorking;
            vecWalk.push_back({ pSigner, 0 }); // step is not used after this
            continue;
        }
        CertStoreKeyEntry *pKey = step.m_pKey;
        vecWalk.pop_back();
        pKey->EvaluateWithSettledSigners();
    }
}

void CertStoreKeyEntry::EvaluateWithSettledSigners()
{
    m_idxNewestValidCert = -1;
    if (m_vecCerts.empty()) {
        AssertMsg(false, "false");
        m_eTrust = k_ETrust_NotTrusted;
        m_status_msg = "No certs?";
        return;
    }
    for (size_t i = 0; i < m_vecCerts.size(); ++i) {
        CertStoreCertEntry &cert = m_vecCerts[i];
        AssertMsg(!cert.m_authScope.IsEmpty(), "!cert.m_authScope.IsEmpty()");
        cert.m_status_msg.clear();
        CertAuthScope scope;
        if (!BEvaluateCert(*this, cert, scope))
            continue;
        if (m_idxNewestValidCert < 0 || m_vecCerts[size_t(m_idxNewestValidCert)].m_timeCreated < cert.m_timeCreated) {
            m_effectiveAuthScope = scope;
            m_idxNewestValidCert = int(i);
        }
    }
    if (m_idxNewestValidCert < 0) {
        m_eTrust = k_ETrust_NotTrusted;
        m_effectiveAuthScope.SetEmpty();
        if (m_vecCerts.size() == 1) {
            m_status_msg = m_vecCerts[0].m_status_msg;
        } else {
            char sz[k_cchCertErrMsg];
            std::snprintf(sz, sizeof(sz), "None of %d certs trusted.  (E.g.: %s)", int(m_vecCerts.size()),
                          m_vecCerts[0].m_status_msg.c_str());
            m_status_msg = sz;
        }
        return;
    }
    m_eTrust = k_ETrust_Trusted;
    m_status_msg.clear();
    AssertMsg(!m_effectiveAuthScope.IsEmpty(), "!pKey->m_effectiveAuthScope.IsEmpty()");
}

void CertStore_Check()
{
    PrepareStoreForQuery();
    for (auto &p : Store().m_vecKeys)
        if (p->m_eTrust < k_ETrust_Trusted && p->m_eTrust != k_ETrust_Revoked)
            AssertMsg(false, "Key %llu not trusted: %s", (unsigned long long)p->m_keyID, p->m_status_msg.c_str());
}

// ---------------------------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------------------------

// The local-time text of a time; "never" where the conversion cannot take it (the root's
// never-expiring scope), so the rest of the dump is not lost.
static std::string LocalTimeText(int64 t)
{
    struct tm tmLocal;
    const time_t tt = time_t(t);
    char sz[64];
    if (int64(tt) != t || !localtime_r(&tt, &tmLocal) || !std::strftime(sz, sizeof(sz), "%a %b %e %H:%M:%S %Y", &tmLocal))
        return "never";
    return sz;
}

static std::string ScopeSetText(const CertScopeSet &set, bool bPOPs)
{
    if (set.IsEmpty())
        return "(none)";
    if (set.IsAll())
        return "(any)";
    std::string s;
    for (uint32 x : set.m_vecItems) {
        if (!s.empty())
            s += ",";
        s += bPOPs ? POPIDToString(x) : std::to_string(x);
    }
    return s;
}

static void PrintScope(std::ostream &out, const char *pszPrefix, const CertAuthScope &scope)
{
    out << pszPrefix << "AppIDs . . : " << ScopeSetText(scope.m_apps, false) << "\n";
    out << pszPrefix << "POPs . . . : " << ScopeSetText(scope.m_pops, true) << "\n";
    out << pszPrefix << "Expires. . : " << LocalTimeText(scope.m_timeExpiry) << "\n";
}

static void PrintCert(std::ostream &out, const char *pszPrefix, const CertStoreCertEntry &cert)
{
    out << pszPrefix << "Cert signed by CA " << cert.m_ca_key_id << "  "
        << (cert.m_status_msg.empty() ? "OK" : cert.m_status_msg) << "\n";
    out << pszPrefix << "Created " << LocalTimeText(cert.m_timeCreated) << "\n";
    PrintScope(out, (std::string(pszPrefix) + "  ").c_str(), cert.m_authScope);
}

void CertStore_Print(std::ostream &out)
{
    PrepareStoreForQuery();
    for (auto &p : Store().m_vecKeys) {
        out << "Public key " << p->m_keyID << " " << (p->m_status_msg.empty() ? "OK" : p->m_status_msg) << "\n";
        PrintScope(out, "  ", p->m_effectiveAuthScope);
        if (p->m_idxNewestValidCert >= 0)
            PrintCert(out, "  ", p->m_vecCerts[size_t(p->m_idxNewestValidCert)]);
        else if (p->m_vecCerts.empty())
            out << "  (No valid certs)\n";
        else
            for (const CertStoreCertEntry &c : p->m_vecCerts)
                PrintCert(out, "  ", c);
    }
}

// ---------------------------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------------------------

const CertAuthScope *CertStore_CheckCASignature(const std::string &signedData, uint64 caKeyID,
                                                const std::string &signature, int64 timeNow, char *errMsg)
{
    PrepareStoreForQuery();
    if (signedData.empty()) {
        CertErrPrintf(errMsg, "No signed data");
        return nullptr;
    }
    if (signature.empty()) {
        CertErrPrintf(errMsg, "No signature");
        return nullptr;
    }
    if (caKeyID == 0) {
        CertErrPrintf(errMsg, "Missing CA Key ID");
        return nullptr;
    }
    CertStoreKeyEntry *pKey = Store().Find(caKeyID);
    if (!pKey) {
        CertErrPrintf(errMsg, "CA key %llu is not known to us", (unsigned long long)caKeyID);
        return nullptr;
    }
    AssertMsg(pKey->m_eTrust != k_ETrust_UnknownWorking && pKey->m_eTrust != k_ETrust_Unknown,
              "pKey->m_eTrust != k_ETrust_UnknownWorking && pKey->m_eTrust != k_ETrust_Unknown");
    if (pKey->m_eTrust < k_ETrust_Trusted) {
        CertErrPrintf(errMsg, "CA key %llu is not trusted.  %s", (unsigned long long)caKeyID, pKey->m_status_msg.c_str());
        return nullptr;
    }
    if (BTimeExceeded(timeNow, pKey->m_effectiveAuthScope.m_timeExpiry, Store().m_csecAllowedClockSkew)) {
        CertErrPrintf(errMsg, "CA key %llu (or an antecedent) expired %lld seconds ago!", (unsigned long long)caKeyID,
                      (long long)(timeNow - pKey->m_effectiveAuthScope.m_timeExpiry));
        return nullptr;
    }
    if (signature.size() != k_cubEd25519Signature) {
        CertErrPrintf(errMsg, "Signature has invalid length");
        return nullptr;
    }
    if (!pKey->m_keyPublic.VerifySignature(signedData.data(), signedData.size(),
                                           reinterpret_cast<const uint8 *>(signature.data()))) {
        CertErrPrintf(errMsg, "Signature verification failed");
        return nullptr;
    }
    return &pKey->m_effectiveAuthScope;
}

const CertAuthScope *CertStore_CheckCert(const CMsgKelvoDatagramCertificateSigned &msgSigned,
                                         CMsgKelvoDatagramCertificate &bodyOut, int64 timeNow, char *errMsg)
{
    const CertAuthScope *pScope =
        CertStore_CheckCASignature(msgSigned.cert(), msgSigned.ca_key_id(), msgSigned.ca_signature(), timeNow, errMsg);
    if (!pScope)
        return nullptr;
    if (!bodyOut.ParseFromString(msgSigned.cert())) {
        CertErrPrintf(errMsg, "Cert failed protobuf parse");
        return nullptr;
    }
    const int64 timeExpiry = bodyOut.time_expiry();
    if (BTimeExceeded(timeNow, timeExpiry, Store().m_csecAllowedClockSkew)) {
        CertErrPrintf(errMsg, "Cert expired %lld seconds ago at %lld (current time %lld)",
                      (long long)(timeNow - timeExpiry), (long long)timeExpiry, (long long)timeNow);
        return nullptr;
    }
    if (bodyOut.key_type() != CMsgKelvoDatagramCertificate_EKeyType_ED25519) {
        CertErrPrintf(errMsg, "Cert has invalid key type %d", int(bodyOut.key_type()));
        return nullptr;
    }
    const uint64 keyID = CalculatePublicKeyID_Ed25519(bodyOut.key_data().data(), bodyOut.key_data().size());
    if (keyID == 0) {
        CertErrPrintf(errMsg, "Cert has invalid public key");
        return nullptr;
    }
    if (const CertStoreKeyEntry *pPubKey = Store().Find(keyID)) {
        if (pPubKey->m_eTrust <= k_ETrust_NotTrusted) {
            AssertMsg(!pPubKey->m_status_msg.empty(), "!m_status_msg.empty()");
            if (pPubKey->m_eTrust == k_ETrust_Revoked) {
                CertErrPrintf(errMsg, "Cert has untrusted public key.  %s", pPubKey->m_status_msg.c_str());
                return nullptr;
            }
        }
    }
    return pScope;
}

const CertAuthScope *CertStore_CheckPublicKeyID(uint64 keyID, int64 timeNow, char *errMsg)
{
    PrepareStoreForQuery();
    const CertStoreKeyEntry *pKey = Store().Find(keyID);
    if (pKey && pKey->m_eTrust == k_ETrust_Revoked) {
        CertErrPrintf(errMsg, "Key public ID%llu has been revoked!", (unsigned long long)keyID);
        return nullptr;
    }
    if (pKey && pKey->m_eTrust >= k_ETrust_Trusted) {
        const int64 t = pKey->m_effectiveAuthScope.m_timeExpiry;
        if (!BTimeExceeded(timeNow, t, Store().m_csecAllowedClockSkew))
            return &pKey->m_effectiveAuthScope;
        CertErrPrintf(errMsg, "Public key ID%llu expired at %llu (%.1f hours ago).", (unsigned long long)keyID,
                      (unsigned long long)t, double(timeNow - t) / 3600.0);
        return nullptr;
    }
    CertErrPrintf(errMsg, "Cert store does not contain chain authorizing public key ID%llu.", (unsigned long long)keyID);
    return nullptr;
}

// The three authorization rules shared by application and POP ids; fnText renders an id.
template <typename F>
static bool BCheckScopedID(const google::protobuf::RepeatedField<uint32> &listed, const CertScopeSet *pScope, uint32 id,
                           const char *pszWhat, F fnText, char *errMsg)
{
    const std::string strID = fnText(id);
    if (listed.empty()) {
        if (!pScope || pScope->HasItem(id))
            return true;
        CertErrPrintf(errMsg, "Cert is not restricted by %s, but CA trust chain is, and does not authorize %s", pszWhat,
                      strID.c_str());
        return false;
    }
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) {
        if (!pScope || pScope->HasItem(id))
            return true;
        CertErrPrintf(errMsg, "Cert allows %s %s, but CA trust chain does not", pszWhat, strID.c_str());
        return false;
    }
    const std::string strFirst = fnText(listed.Get(0));
    if (listed.size() == 1)
        CertErrPrintf(errMsg, "Cert is not authorized for %s %s, only %s", pszWhat, strID.c_str(), strFirst.c_str());
    else
        CertErrPrintf(errMsg, "Cert is not authorized for %s %s, only %s (and %d more)", pszWhat, strID.c_str(),
                      strFirst.c_str(), listed.size() - 1);
    return false;
}

bool CheckCertAppID(const CMsgKelvoDatagramCertificate &body, const CertAuthScope *pScope, uint32 nAppID, char *errMsg)
{
    return BCheckScopedID(body.app_ids(), pScope ? &pScope->m_apps : nullptr, nAppID, "appid",
                          [](uint32 x) { return std::to_string(x); }, errMsg);
}

bool CheckCertPOPID(const CMsgKelvoDatagramCertificate &body, const CertAuthScope *pScope, uint32 nPOPID, char *errMsg)
{
    return BCheckScopedID(body.gameserver_datacenter_ids(), pScope ? &pScope->m_pops : nullptr, nPOPID, "POPID",
                          POPIDToString, errMsg);
}

} // namespace KelvoNetworkingSocketsLib
