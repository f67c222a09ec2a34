// The CA key store: the process-wide set of CA public keys with the certificates that
// authorize them, the root key (a deployment setting, empty by default: the store then has
// no root and trusts no chain), the lazily recalculated trust of every key with its effective
// scope, and the checks that judge a presented certificate against the store.
//
// The store is global and has no lock of its own: every caller holds the library's global
// lock. Error texts go to the caller's buffer of k_cchCertErrMsg characters.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"

namespace KelvoNetworkingSocketsLib {

// A sorted set of 32-bit ids without duplicates; the single kInvalidItem means all ids.
struct CertScopeSet
{
    static constexpr uint32 kInvalidItem = 0xFFFFFFFFu;
    static constexpr size_t k_nInlineItems = 8;
    std::vector<uint32> m_vecItems;

    CertScopeSet() { m_vecItems.reserve(k_nInlineItems); }
    bool IsAll() const { return m_vecItems.size() == 1 && m_vecItems[0] == kInvalidItem; }
    bool IsEmpty() const { return m_vecItems.empty(); }
    void SetAll() { m_vecItems.assign(1, kInvalidItem); }
    void SetEmpty() { m_vecItems.clear(); }
    void SetItems(const uint32 *pItems, int nItems);
    // Whether x is in the set (true for every id in the all-ids set); asking about kInvalidItem
    // itself is asserted.
    bool HasItem(uint32 x) const;
    void SetIntersection(const CertScopeSet &a, const CertScopeSet &b);
};

struct CertAuthScope
{
    static constexpr int64 k_timeNever = INT64_MAX;
    CertScopeSet m_pops;
    CertScopeSet m_apps;
    int64 m_timeExpiry = 0;
    // Whether the scope grants nothing: no expiry time, or no POP or no application in it.
    bool IsEmpty() const { return m_timeExpiry == 0 || m_pops.IsEmpty() || m_apps.IsEmpty(); }
    void SetEmpty()
    {
        m_pops.SetEmpty();
        m_apps.SetEmpty();
        m_timeExpiry = 0;
    }
};

enum ETrust
{
    k_ETrust_Revoked = -3,
    k_ETrust_NotTrusted = -2,
    k_ETrust_UnknownWorking = -1,
    k_ETrust_Unknown = 0,
    k_ETrust_Trusted = 1,
    k_ETrust_Hardcoded = 2,
};

struct CertStoreCertEntry
{
    std::string m_status_msg;
    std::string m_signed_data;
    uint64 m_ca_key_id = 0;
    std::string m_signature;
    CertAuthScope m_authScope;
    int64 m_timeCreated = 0;

    // Takes the signed certificate apart and builds its scope. False: errMsg says why and
    // keyPublicOut may be set.
    bool SetupFromSignedCert(const CMsgKelvoDatagramCertificateSigned &msgSigned, CECSigningPublicKey &keyPublicOut,
                             char *errMsg);
};

struct CertStoreKeyEntry
{
    ETrust m_eTrust = k_ETrust_Unknown;
    CECSigningPublicKey m_keyPublic;
    uint64 m_keyID = 0;
    std::string m_status_msg;
    std::vector<CertStoreCertEntry> m_vecCerts;
    CertAuthScope m_effectiveAuthScope;
    int m_idxNewestValidCert = -1;

    // Evaluates this key, and first every signer up its chains whose trust is unknown, when its
    // own trust is unknown; a walk without recursion, however long the chain.
    void UpdateTrust();
    // Judges this key's certificates once each signer is settled (or on the walk: a cycle);
    // sets its trust, scope and status.
    void EvaluateWithSettledSigners();
};

// The root key as one line of OpenSSH public-key text ("ssh-ed25519 <Base64> ID<key id>"),
// or null / "" for none (the default). Takes effect when the store is next cleared or empty.
void CertStore_SetHardcodedRootKey(const char *pszOpenSSHText);

// False: errMsg says why; the store is as it was (apart from the root key installation).
bool CertStore_AddCertFromBase64(const char *pszBase64, char *errMsg);
void CertStore_AddKeyRevocation(uint64 keyID);
// Raises a debug assertion for every key that is neither trusted nor revoked.
void CertStore_Check();
void CertStore_Clear();
// A diagnostic dump of every key, its scope and certificates.
void CertStore_Print(std::ostream &out);
// Null when the store has no such key. The entry stays valid until the store next changes.
CertStoreKeyEntry *CertStore_FindKey(uint64 keyID);
void CertStore_EnsureHardcodedRootKey();
void CertStore_RecalculateTrust();
void CertStore_SetAllowedClockSkew(int csecs);

// The checks. A returned scope belongs to the store and is valid until the store next changes;
// null means refused, with errMsg saying why.
const CertAuthScope *CertStore_CheckCASignature(const std::string &signedData, uint64 caKeyID,
                                                const std::string &signature, int64 timeNow, char *errMsg);
// On a failure of the CA-signature step bodyOut is untouched.
const CertAuthScope *CertStore_CheckCert(const CMsgKelvoDatagramCertificateSigned &msgSigned,
                                         CMsgKelvoDatagramCertificate &bodyOut, int64 timeNow, char *errMsg);
const CertAuthScope *CertStore_CheckPublicKeyID(uint64 keyID, int64 timeNow, char *errMsg);
// A null scope: only the certificate's own list counts. False: errMsg says why.
bool CheckCertAppID(const CMsgKelvoDatagramCertificate &body, const CertAuthScope *pScope, uint32 nAppID,
                    char *errMsg);
bool CheckCertPOPID(const CMsgKelvoDatagramCertificate &body, const CertAuthScope *pScope, uint32 nPOPID,
                    char *errMsg);

// The text of a POP id: its characters in order up to the first zero; empty when the first
// one is zero.
std::string POPIDToString(uint32 nPOPID);

} // namespace KelvoNetworkingSocketsLib
