// The connection's crypto handshake and data decryption: our certificate and signed crypt
// info, the checks of the peer's pair, cipher choice and the key schedule (X25519, then HKDF
// with HMAC-SHA-256 over both ends' nonces, ids, certificates and crypt infos), and the
// per-packet path that rebuilds the packet number, decrypts and accounts the packet.
//
// Everything runs with the connection's lock held. No key, IV or secret is ever logged.
#include <algorithm>
#include <cstdio>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// Zeroes its buffer when it goes, so every return path wipes the secret.
template <size_t N> struct SecretBytes
{
    uint8 m_data[N] = {};
    ~SecretBytes() { SecureZero(m_data, N); }
    static void SecureZero(void *p, size_t cb)
    {
        volatile uint8 *v = static_cast<volatile uint8 *>(p);
        while (cb--)
            *v++ = 0;
    }
};

int Fail(char *errMsg, int nReason, const char *pszText)
{
    std::snprintf(errMsg, k_cchCertErrMsg, "%s", pszText);
    return nReason;
}

void AppendLE32(std::string &s, uint32 v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char(v >> (8 * i)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Local crypto
// ---------------------------------------------------------------------------------------------

void CKelvoNetworkConnectionBase::ChooseLocalCiphers()
{
    AssertMsg(m_msgCryptLocal.ciphers_size() == 0, "m_msgCryptLocal.ciphers_size() == 0");
    m_msgCryptLocal.clear_ciphers();
    ConfigValue<int32> &v = m_connectionConfig.Unencrypted;
    if (!v.IsSet())
        v.Set(v.Get());
    v.Lock();
    switch (v.Get()) {
    default:
        AssertMsg(false, "Unexpected value for 'Unencrypted' config value");
        [[fallthrough]];
    case 0:
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
        break;
    case 1:
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_NULL);
        break;
    case 2:
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_NULL);
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_AES_256_GCM);
        break;
    case 3:
        m_msgCryptLocal.add_ciphers(k_EKelvoNetworkingSocketsCipher_NULL);
        break;
    }
}

void CKelvoNetworkConnectionBase::SignLocalCryptInfo()
{
    AssertMsg(m_msgCryptLocal.ciphers_size() > 0, "m_msgCryptLocal.ciphers_size() > 0");
    AssertMsg(m_keyPrivate.IsValid(), "m_keyPrivate.IsValid()");
    AssertMsg(!m_msgSignedCryptLocal.has_info(), "!m_msgSignedCryptLocal.has_info()");
    m_msgCryptLocal.set_protocol_version(k_nCurrentProtocolVersion);
    CECKeyExchangePublicKey keyPublic;
    CCrypto::MakeKeyExchangeKeyPair(&keyPublic, &m_keyExchangePrivateLocal);
    m_msgCryptLocal.set_key_type(CMsgKelvoDatagramSessionCryptInfo_EKeyType_CURVE25519);
    keyPublic.GetRawDataAsStdString(m_msgCryptLocal.mutable_key_data());
    uint64 nonce = 0;
    CCrypto::FillRandomBytes(&nonce, sizeof(nonce));
    m_msgCryptLocal.set_nonce(nonce);
    const std::string info = m_msgCryptLocal.SerializeAsString();
    uint8 sig[k_cubEd25519Signature];
    m_keyPrivate.GenerateSignature(info.data(), info.size(), sig);
    m_msgSignedCryptLocal.set_info(info);
    m_msgSignedCryptLocal.set_signature(sig, sizeof(sig));
}

void CKelvoNetworkConnectionBase::SetLocalCert(const CMsgKelvoDatagramCertificateSigned &msgSignedCert,
                                               const CECSigningPrivateKey &keyPrivate, bool bCertHasIdentity)
{
    AssertMsg(msgSignedCert.has_cert(), "msgSignedCert.has_cert()");
    AssertMsg(keyPrivate.IsValid(), "keyPrivate.IsValid()");
    m_keyPrivate.CopyFrom(keyPrivate);
    m_msgSignedCertLocal = msgSignedCert;
    m_bLocalCertHasIdentity = bCertHasIdentity;
    if (!m_bConnectionInitiatedRemotely) {
        ChooseLocalCiphers();
        SignLocalCryptInfo();
    }
}

void CKelvoNetworkConnectionBase::UseUnsignedLocalCert()
{
    CECSigningPublicKey keyPublic;
    CECSigningPrivateKey keyPrivate;
    CCrypto::MakeSigningKeyPair(&keyPublic, &keyPrivate);
    CMsgKelvoDatagramCertificate body;
    body.set_key_type(CMsgKelvoDatagramCertificate_EKeyType_ED25519);
    keyPublic.GetRawDataAsStdString(body.mutable_key_data());
    if (m_identityLocal.m_eType == k_EKelvoNetworkingIdentityType_KelvoID && m_identityLocal.GetKelvoID64() != 0)
        body.set_legacy_kelvo_id(m_identityLocal.GetKelvoID64());
    char err[k_cchCertErrMsg] = {};
    if (!KelvoNetworkingIdentityToProtobufMsg(m_identityLocal, body.mutable_identity_string(),
                                              body.mutable_legacy_identity_binary(), err))
        AssertMsg(false, "Failed to serialize identity to message.  %s", err);
    body.add_app_ids(m_pKelvoNetworkingSocketsInterface->GetAppID());
    CMsgKelvoDatagramCertificateSigned msgSigned;
    msgSigned.set_cert(body.SerializeAsString());
    SetLocalCert(msgSigned, keyPrivate, true);
}

bool CKelvoNetworkConnectionBase::BEnsureLocalCrypto(int64)
{
    AssertMsg(GetState() == k_EKelvoNetworkingConnectionState_None ||
                  GetState() == k_EKelvoNetworkingConnectionState_Connecting,
              "GetState() == k_EKelvoNetworkingConnectionState_None || GetState() == "
              "k_EKelvoNetworkingConnectionState_Connecting");
    if (m_msgSignedCertLocal.has_cert())
        return true;
    if (BIsLocalHostIdentity(m_identityLocal)) {
        UseUnsignedLocalCert();
        return true;
    }
    IConnectionSocketsInterface *pInterface = m_pKelvoNetworkingSocketsInterface;
    const int s = pInterface->GetSecondsUntilCertExpiry();
    if (s > 0) {
        SpewVerbose("[%s] Our cert expires in %d seconds.\n", m_szDescription, s);
        SetLocalCert(pInterface->GetSignedCert(), pInterface->GetCertPrivateKey(), pInterface->BCertHasIdentity());
        return true;
    }
    if (AllowLocalUnsignedCert() == k_nAllowUnsignedCert_Allow) {
        UseUnsignedLocalCert();
        return true;
    }
    ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_InternalError, "Need a cert authority!");
    AssertMsg(false, "false");
    return false;
}

void CKelvoNetworkConnectionBase::ClearCrypto()
{
    m_eNegotiatedCipher = k_EKelvoNetworkingSocketsCipher_INVALID;
    m_cbCryptOverhead = k_cbKelvoNetworkingSocketsAESGCMTagSize;
    m_keyExchangePrivateLocal.Wipe();
    m_msgCryptLocal.Clear();
    m_msgSignedCryptLocal.Clear();
    m_bCryptKeysValid = false;
    delete m_pEncryptContext;
    m_pEncryptContext = nullptr;
    delete m_pDecryptContext;
    m_pDecryptContext = nullptr;
    SecretBytes<1>::SecureZero(m_ivSend, sizeof(m_ivSend));
    SecretBytes<1>::SecureZero(m_ivRecv, sizeof(m_ivRecv));
}

void CKelvoNetworkConnectionBase::OnInterfaceCertReady()
{
    ConnectionScopeLock lock(*m_pLock);
    if (GetState() != k_EKelvoNetworkingConnectionState_Connecting || m_msgSignedCertLocal.has_cert())
        return;
    IConnectionSocketsInterface *pInterface = m_pKelvoNetworkingSocketsInterface;
    SetLocalCert(pInterface->GetSignedCert(), pInterface->GetCertPrivateKey(), pInterface->BCertHasIdentity());
    SetNextThinkTimeASAP();
}

void CKelvoNetworkConnectionBase::OnCertRequestFailed(int nReason, const char *pszText)
{
    ConnectionScopeLock lock(*m_pLock);
    if ((GetState() != k_EKelvoNetworkingConnectionState_None &&
         GetState() != k_EKelvoNetworkingConnectionState_Connecting) ||
        m_msgSignedCertLocal.has_cert())
        return;
    const int nAllow = AllowLocalUnsignedCert();
    if (nAllow != k_nAllowUnsignedCert_Refuse) {
        if (nAllow == k_nAllowUnsignedCert_Warn)
            SpewWarning("[%s] Continuing with self-signed cert.\n", m_szDescription);
        UseUnsignedLocalCert();
        SetNextThinkTimeASAP();
        return;
    }
    SpewWarning("[%s] Cannot use unsigned cert; failing connection.\n", m_szDescription);
    ConnectionState_ProblemDetectedLocally(nReason, "Cert failure: %s", pszText ? pszText : "");
}

// ---------------------------------------------------------------------------------------------
// The peer's pair
// ---------------------------------------------------------------------------------------------

// The identity the peer's certificate names (none when it names the local host). 0 or 4003.
static int RemoteCertIdentity(const CMsgKelvoDatagramCertificate &body, KelvoNetworkingIdentity &identity, char *errMsg)
{
    identity.Clear();
    char szInner[k_cchCertErrMsg] = {};
    if (KelvoNetworkingIdentityFromCertBody(identity, body, szInner) < 0) {
        CertErrPrintf(errMsg, "Bad cert identity.  %s", szInner);
        return k_EKelvoNetConnectionEnd_Remote_BadCert;
    }
    if (BIsLocalHostIdentity(identity))
        identity.Clear();
    return 0;
}

// Certificate identity against the identity we believe the peer has. 0 or 4003.
static int CheckRemoteCertIdentity(const CMsgKelvoDatagramCertificate &body, const KelvoNetworkingIdentity &identityCert,
                            const KelvoNetworkingIdentity &identityRemote, bool bCASigned, char *errMsg)
{
    char szRemote[128];
    identityRemote.ToString(szRemote, sizeof(szRemote));
    if (!identityCert.IsInvalid()) {
        if (!(identityCert == identityRemote)) {
            char szCert[128];
            identityCert.ToString(szCert, sizeof(szCert));
            CertErrPrintf(errMsg, "Cert was issued to %s, not %s", szCert, szRemote);
            return k_EKelvoNetConnectionEnd_Remote_BadCert;
        }
        if (body.app_ids_size() == 0)
            return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCert, "Cert must be bound to an AppID.");
        return 0;
    }
    if (!bCASigned)
        return 0;
    if (identityRemote.m_eType != k_EKelvoNetworkingIdentityType_KelvoID ||
        KelvoIDAccountType(identityRemote.GetKelvoID64()) != k_nKelvoIDAccountTypeAnonGameServer) {
        CertErrPrintf(errMsg, "Certs with no identity can only by anonymous gameservers, not %s", szRemote);
        return k_EKelvoNetConnectionEnd_Remote_BadCert;
    }
    if (body.gameserver_datacenter_ids_size() == 0)
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCert, "Cert with no identity must be scoped to PoPID.");
    return 0;
}

int CKelvoNetworkConnectionBase::RecvCryptoHandshake(const CMsgKelvoDatagramCertificateSigned &msgCert,
                                                     const CMsgKelvoDatagramSessionCryptInfoSigned &msgSessionInfo,
                                                     bool bServer, char *errMsg)
{
    if (m_bCryptKeysValid) {
        AssertMsg(m_eNegotiatedCipher != k_EKelvoNetworkingSocketsCipher_INVALID,
                  "m_eNegotiatedCipher != k_EKelvoNetworkingSocketsCipher_INVALID");
        return 0;
    }
    AssertMsg(m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID,
              "m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID");
    if (!msgCert.has_cert() || !msgSessionInfo.has_info())
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Crypto handshake missing cert or session data");
    m_sCertRemote = msgCert.cert();
    m_sCryptRemote = msgSessionInfo.info();

    // The certificate and its CA chain.
    const CertAuthScope *pScope = nullptr;
    bool bParsed = false;
    if (msgCert.has_ca_signature()) {
        char szCheck[k_cchCertErrMsg] = {};
        pScope = CertStore_CheckCert(msgCert, m_msgCertRemote,
                                     m_pKelvoNetworkingSocketsInterface->GetTimeSecs(), szCheck);
        bParsed = pScope != nullptr;
        if (!pScope) {
            const int nAllow = AllowRemoteUnsignedCert();
            if (nAllow == k_nAllowUnsignedCert_Warn)
                SpewMsg("[%s] Ignore cert failure (%s)  Connection is not secure.\n", m_szDescription, szCheck);
            else if (nAllow != k_nAllowUnsignedCert_Allow) {
                CertErrPrintf(errMsg, "Bad cert: %s", szCheck);
                return k_EKelvoNetConnectionEnd_Remote_BadCert;
            }
        }
    }
    if (!bParsed && !m_msgCertRemote.ParseFromString(m_sCertRemote))
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Cert failed protobuf decode");

    KelvoNetworkingIdentity identityCert;
    if (int r = RemoteCertIdentity(m_msgCertRemote, identityCert, errMsg))
        return r;
    if (int r = CheckRemoteCertIdentity(m_msgCertRemote, identityCert, m_identityRemote, msgCert.has_ca_signature(), errMsg))
        return r;
    if (int r = CheckRemoteCert(pScope, errMsg))
        return r;
    if (!BCheckSignature(m_sCryptRemote, m_msgCertRemote.key_type(), m_msgCertRemote.key_data(),
                         msgSessionInfo.signature(), errMsg))
        return k_EKelvoNetConnectionEnd_Remote_BadCrypt;
    m_bRemoteCertVerified = pScope != nullptr;
    if (!m_msgCryptRemote.ParseFromString(m_sCryptRemote))
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Crypt info failed protobuf decode");

    // Protocol version.
    const uint32 v = m_msgCryptRemote.protocol_version();
    if (v < k_nMinRequiredProtocolVersion) {
        CertErrPrintf(errMsg, "Peer is running old software and needs to be updated.  (V%u, >=V%u is required)", v,
                      k_nMinRequiredProtocolVersion);
        return k_EKelvoNetConnectionEnd_Remote_BadProtocolVersion;
    }
    const uint32 vOld = Tracker_PeerProtocolVersion(*this);
    if (vOld != 0 && vOld != v) {
        CertErrPrintf(errMsg, "Claiming protocol V%u now, but earlier was using V%u", v, vOld);
        return k_EKelvoNetConnectionEnd_Remote_BadProtocolVersion;
    }
    Tracker_SetPeerProtocolVersion(*this, v);
    if (m_senderState.NumLanes() > 1 && v < k_nMinProtocolVersionMultiLane)
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadProtocolVersion,
                    "Peer is using old protocol and cannot receive multiple lanes");

    // Where the sequence numbers start.
    AssertMsg(Tracker_NextSendPktNum(*this) >= 1, "m_statsEndToEnd.m_nNextSendSequenceNumber >= 1");
    AssertMsg(Tracker_MaxRecvPktNum(*this) >= 0, "m_statsEndToEnd.m_nMaxRecvPktNum >= 0");
    if (v >= k_nMinProtocolVersionFirstPktNum2) {
        if (Tracker_NextSendPktNum(*this) == 1)
            Tracker_SetNextSendPktNum(*this, 2);
        if (Tracker_MaxRecvPktNum(*this) == 0)
            Tracker_InitMaxRecvPktNum(*this, 1);
    }
    m_receiverState.InitPacketGapMap(Tracker_MaxRecvPktNum(*this), m_statsEndToEnd.m_usecTimeLastRecvSeq);

    if (m_msgCryptRemote.ciphers_size() == 0)
        m_msgCryptRemote.add_ciphers(k_EKelvoNetworkingSocketsCipher_AES_256_GCM);

    if (!m_msgSignedCertLocal.has_cert()) {
        const int nAllow = AllowLocalUnsignedCert();
        if (nAllow == k_nAllowUnsignedCert_Refuse)
            return Fail(errMsg, k_EKelvoNetConnectionEnd_Misc_InternalError,
                        "We don't have cert, and self-signed certs not allowed");
        if (nAllow == k_nAllowUnsignedCert_Warn)
            SpewWarning("[%s] Continuing with self-signed cert.\n", m_szDescription);
        UseUnsignedLocalCert();
    }
    if (m_bConnectionInitiatedRemotely)
        return 0;
    if (m_msgCryptRemote.ciphers_size() != 1)
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Server must select exactly only one cipher!");
    return NegotiateCipherAndKeys(bServer, errMsg);
}

bool CKelvoNetworkConnectionBase::BRecvCryptoHandshake(const CMsgKelvoDatagramCertificateSigned &msgCert,
                                                       const CMsgKelvoDatagramSessionCryptInfoSigned &msgSessionInfo,
                                                       bool bServer)
{
    char errMsg[k_cchCertErrMsg] = {};
    const int r = RecvCryptoHandshake(msgCert, msgSessionInfo, bServer, errMsg);
    if (r == 0)
        return true;
    ConnectionState_ProblemDetectedLocally(r, "%s", errMsg);
    return false;
}

int CKelvoNetworkConnectionBase::CheckRemoteCert(const CertAuthScope *pCACertAuthScope, char *errMsg)
{
    if (!CheckCertAppID(m_msgCertRemote, pCACertAuthScope,
                        m_pKelvoNetworkingSocketsInterface->GetAppID(), errMsg))
        return k_EKelvoNetConnectionEnd_Remote_BadCert;
    if (pCACertAuthScope)
        return 0;
    switch (AllowRemoteUnsignedCert()) {
    case k_nAllowUnsignedCert_Warn:
        SpewMsg("[%s] Remote host is using an unsigned cert.  Allowing connection, but it's not secure!\n",
                m_szDescription);
        return 0;
    case k_nAllowUnsignedCert_Allow:
        return 0;
    default:
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCert, "Unsigned certs are not allowed");
    }
}

// ---------------------------------------------------------------------------------------------
// Cipher and keys
// ---------------------------------------------------------------------------------------------

// The cipher both lists hold, in our order of preference; INVALID when none.
static EKelvoNetworkingSocketsCipher ChooseCipher(const CMsgKelvoDatagramSessionCryptInfo &local,
                                                  const CMsgKelvoDatagramSessionCryptInfo &remote)
{
    for (int i = 0; i < local.ciphers_size(); ++i)
        for (int j = 0; j < remote.ciphers_size(); ++j)
            if (local.ciphers(i) == remote.ciphers(j))
                return local.ciphers(i);
    return k_EKelvoNetworkingSocketsCipher_INVALID;
}

// The context bytes of the key expansion, in their fixed order.
static std::string KeyExpansionContext(bool bServer, const CKelvoNetworkConnectionBase &c)
{
    const std::string &certLocal = c.m_msgSignedCertLocal.cert(), &cryptLocal = c.m_msgSignedCryptLocal.info();
    const std::string &certServer = bServer ? certLocal : c.m_sCertRemote;
    const std::string &certClient = bServer ? c.m_sCertRemote : certLocal;
    const std::string &cryptServer = bServer ? cryptLocal : c.m_sCryptRemote;
    const std::string &cryptClient = bServer ? c.m_sCryptRemote : cryptLocal;
    std::string s;
    s.reserve(8 + k_cbKeyDerivationLabel + certServer.size() + certClient.size() + cryptServer.size() +
              cryptClient.size());
    AppendLE32(s, bServer ? c.m_unConnectionIDRemote : c.m_unConnectionIDLocal);
    AppendLE32(s, bServer ? c.m_unConnectionIDLocal : c.m_unConnectionIDRemote);
    s.append(k_szKeyDerivationLabel, k_cbKeyDerivationLabel);
    s += certServer;
    s += certClient;
    s += cryptServer;
    s += cryptClient;
    return s;
}

// HKDF-Expand (RFC 5869) with HMAC-SHA-256: four 32-byte blocks of output.
void HKDFExpandSHA256x4(const uint8 *pPRK, const std::string &info, uint8 (*pBlocks)[32])
{
    std::string msg;
    for (int i = 1; i <= 4; ++i) {
        msg.clear();
        if (i > 1)
            msg.append(reinterpret_cast<const char *>(pBlocks[i - 2]), 32);
        msg += info;
        msg.push_back(char(i));
        CCrypto::HMACSHA256(reinterpret_cast<const uint8 *>(msg.data()), msg.size(), pPRK, 32, pBlocks[i - 1]);
    }
    std::fill(msg.begin(), msg.end(), '\0');
}

int CKelvoNetworkConnectionBase::NegotiateCipherAndKeys(bool bServer, char *errMsg)
{
    // A server normally signs only now, with its one choice; the ends of an in-process pair
    // have both signed at creation already.
    const bool bSignNow = bServer && !m_msgSignedCryptLocal.has_info();
    if (bSignNow) {
        AssertMsg(m_msgCryptLocal.ciphers_size() == 0, "m_msgCryptLocal.ciphers_size() == 0");
        if (m_msgCryptLocal.ciphers_size() == 0)
            ChooseLocalCiphers();
    }
    AssertMsg(m_msgCryptLocal.ciphers_size() > 0, "m_msgCryptLocal.ciphers_size() > 0");
    AssertMsg(m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID,
              "m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_INVALID");
    const EKelvoNetworkingSocketsCipher eCipher = ChooseCipher(m_msgCryptLocal, m_msgCryptRemote);
    if (eCipher != k_EKelvoNetworkingSocketsCipher_NULL && eCipher != k_EKelvoNetworkingSocketsCipher_AES_256_GCM)
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Failed to negotiate mutually-agreeable cipher");
    m_eNegotiatedCipher = eCipher;
    m_cbCryptOverhead = eCipher == k_EKelvoNetworkingSocketsCipher_NULL ? 0 : k_cbKelvoNetworkingSocketsAESGCMTagSize;
    RefreshPacketSizeLimits(true);
    if (bSignNow) {
        m_msgCryptLocal.clear_ciphers();
        m_msgCryptLocal.add_ciphers(eCipher);
        SignLocalCryptInfo();
    }
    AssertMsg(m_msgSignedCryptLocal.has_info(), "m_msgSignedCryptLocal.has_info()");
    m_keyPrivate.Wipe();

    if (m_msgCryptRemote.key_type() != CMsgKelvoDatagramSessionCryptInfo_EKeyType_CURVE25519) {
        CertErrPrintf(errMsg, "Unsupported DH key type %d", int(m_msgCryptRemote.key_type()));
        return k_EKelvoNetConnectionEnd_Remote_BadCrypt;
    }
    CECKeyExchangePublicKey keyRemote;
    if (!keyRemote.SetRawData(m_msgCryptRemote.key_data().data(), m_msgCryptRemote.key_data().size()))
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Invalid DH key");
    SecretBytes<32> shared;
    const bool bShared = CCrypto::DeriveX25519SharedKey(m_keyExchangePrivateLocal, keyRemote, shared.m_data);
    m_keyExchangePrivateLocal.Wipe();
    if (!bShared)
        return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Key exchange failed");

    // Extract: the server's nonce, then the client's, each little-endian.
    uint8 nonces[16];
    const uint64 nonceServer = bServer ? m_msgCryptLocal.nonce() : m_msgCryptRemote.nonce();
    const uint64 nonceClient = bServer ? m_msgCryptRemote.nonce() : m_msgCryptLocal.nonce();
    for (int i = 0; i < 8; ++i) {
        nonces[i] = uint8(nonceServer >> (8 * i));
        nonces[8 + i] = uint8(nonceClient >> (8 * i));
    }
    SecretBytes<32> prk;
    CCrypto::HMACSHA256(nonces, sizeof(nonces), shared.m_data, 32, prk.m_data);
    SecretBytes<32 * 4> expanded;
    std::string context = KeyExpansionContext(bServer, *this);
    uint8(*pBlocks)[32] = reinterpret_cast<uint8(*)[32]>(expanded.m_data);
    HKDFExpandSHA256x4(prk.m_data, context, pBlocks);
    std::fill(context.begin(), context.end(), '\0');

    // Client to server: key T1, IV T3; server to client: key T2, IV T4.
    const uint8 *pKeySend = bServer ? pBlocks[1] : pBlocks[0];
    const uint8 *pKeyRecv = bServer ? pBlocks[0] : pBlocks[1];
    std::memcpy(m_ivSend, bServer ? pBlocks[3] : pBlocks[2], k_cbAESGCMIV);
    std::memcpy(m_ivRecv, bServer ? pBlocks[2] : pBlocks[3], k_cbAESGCMIV);
    OnSessionKeysDerived(pKeySend, pKeyRecv);

    delete m_pEncryptContext;
    m_pEncryptContext = nullptr;
    delete m_pDecryptContext;
    m_pDecryptContext = nullptr;
    if (eCipher == k_EKelvoNetworkingSocketsCipher_AES_256_GCM) {
        m_pEncryptContext = new AES_GCM_EncryptContext;
        m_pDecryptContext = new AES_GCM_DecryptContext;
        if (!m_pEncryptContext->InitCipher(pKeySend, k_cbAESGCMKey, k_cbAESGCMIV, k_cbKelvoNetworkingSocketsAESGCMTagSize,
                                           true) ||
            !m_pDecryptContext->InitCipher(pKeyRecv, k_cbAESGCMKey, k_cbAESGCMIV, k_cbKelvoNetworkingSocketsAESGCMTagSize,
                                           false))
            return Fail(errMsg, k_EKelvoNetConnectionEnd_Remote_BadCrypt, "Error initializing crypto");
    }
    m_sCertRemote.clear();
    m_sCryptRemote.clear();
    SetDescription();
    m_bCryptKeysValid = true;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Data decryption and receive accounting
// ---------------------------------------------------------------------------------------------

// Adds n to the first eight IV bytes read as a little-endian number (wrapping); the last four
// stay. Adding -n restores it.
static void AddToIV(uint8 *pIV, uint64 n)
{
    uint64 x = 0;
    for (int i = 7; i >= 0; --i)
        x = (x << 8) | pIV[i];
    x += n;
    for (int i = 0; i < 8; ++i)
        pIV[i] = uint8(x >> (8 * i));
}

bool CKelvoNetworkConnectionBase::EncryptDataChunk(int64 nPktNum, const void *pPlain, int cbPlain,
                                                   uint8 (&encrypted)[k_cbSNPEncryptOutputBuffer], int &cbEncrypted)
{
    cbEncrypted = 0;
    if (!m_bCryptKeysValid || !m_pEncryptContext || cbPlain < 0) {
        AssertMsg(false, "No send cipher for cipher %d", int(m_eNegotiatedCipher));
        return false;
    }
    uint32 cbOut = sizeof(encrypted);
    AddToIV(m_ivSend, uint64(nPktNum));
    const bool bOK = m_pEncryptContext->Encrypt(pPlain, uint32(cbPlain), m_ivSend, encrypted, &cbOut, nullptr, 0);
    AddToIV(m_ivSend, uint64(0) - uint64(nPktNum));
    if (!bOK || int64(cbOut) < int64(cbPlain) || cbOut > uint32(k_cbSNPMaxEncryptedPayloadSend)) {
        AssertMsg(false, "[%s] AES encrypt of packet %lld failed (%d bytes in, %u out)", m_szDescription,
                  (long long)nPktNum, cbPlain, cbOut);
        return false;
    }
    cbEncrypted = int(cbOut);
    return true;
}

bool CKelvoNetworkConnectionBase::DecryptDataChunk(uint16 nWirePktNum, int cbPacket, const void *pChunk, int cbChunk,
                                                   RecvPacketContext_t &ctx)
{
    if (!m_bCryptKeysValid) {
        AssertMsg(false, "m_bCryptKeysValid");
        return false;
    }
    const EKelvoNetworkingConnectionState w = m_eConnectionWireState;
    if (w != k_EKelvoNetworkingConnectionState_Connecting && w != k_EKelvoNetworkingConnectionState_FindingRoute &&
        w != k_EKelvoNetworkingConnectionState_Connected) {
        AssertMsg(false, "BStateIsActive()");
        return false;
    }
    if (Tracker_MaxRecvPktNum(*this) <= 0 && Tracker_PeerProtocolVersion(*this) >= k_nMinProtocolVersionFirstPktNum2)
        AssertMsg(false, "[%s] packet number not properly initialized!", m_szDescription);

    // The window decides; a refused number is counted and goes no further.
    const int64 n = Tracker_CheckRecvPktNum(*this, nWirePktNum, ctx.m_idxMultiPath);
    ctx.m_nPktNum = n;
    if (n <= 0) {
        Tracker_CountRefusedPacket(*this, cbPacket);
        return false;
    }

    if (m_eNegotiatedCipher == k_EKelvoNetworkingSocketsCipher_NULL) {
        ctx.m_pPlainText = pChunk;
        ctx.m_cbPlainText = cbChunk;
    } else {
        if (!m_pDecryptContext) {
            AssertMsg(false, "Bogus cipher %d", int(m_eNegotiatedCipher));
            return false;
        }
        uint32 cbPlain = sizeof(ctx.m_decrypted);
        AddToIV(m_ivRecv, uint64(n));
        const bool bOK = cbChunk >= 0 && m_pDecryptContext->Decrypt(pChunk, uint32(cbChunk), m_ivRecv, ctx.m_decrypted,
                                                                    &cbPlain, nullptr, 0);
        AddToIV(m_ivRecv, uint64(0) - uint64(n));
        if (!bOK) {
            if (BRateLimitedWarningAllowed(ctx.m_usecNow))
                SpewWarning("[%s] Packet %lld (0x%x) decrypt failed (tampering/spoofing/bug)! mpath%d", m_szDescription,
                            (long long)n, unsigned(nWirePktNum), ctx.m_idxMultiPath);
            Tracker_CountRefusedPacket(*this, cbPacket);
            return false;
        }
        ctx.m_pPlainText = ctx.m_decrypted;
        ctx.m_cbPlainText = int(cbPlain);
    }

    const int64 nMax = Tracker_MaxRecvPktNum(*this);
    if (n - nMax > k_nMaxPktNumLurch) {
        ConnectionState_ProblemDetectedLocally(k_EKelvoNetConnectionEnd_Misc_Generic, "Pkt number lurch by %lld; %04x->%04x",
                                               (long long)(n - nMax), unsigned(uint16(nMax)), unsigned(nWirePktNum));
        return false;
    }
    Tracker_CountReceivedPacket(*this, cbPacket, ctx.m_usecNow);
    return true;
}

void CKelvoNetworkConnectionBase::RecordPipePacketReceived(int64 usecNow, int cbPacket, uint16 nWirePktNum)
{
    const int64 n = Tracker_CheckRecvPktNum(*this, nWirePktNum, 0);
    // Pipe numbers grow by one per delivery, so a number that is not new cannot come; it is
    // only counted.
    if (n > 0)
        Tracker_RecordRecvPktNum(*this, n, usecNow, UINT32_MAX, 0);
    Tracker_CountReceivedPacket(*this, cbPacket, usecNow);
    Tracker_RecordPing(*this, 0, usecNow);
}

void CKelvoNetworkConnectionBase::ProcessEndToEndPing(int nPingMS, const RecvPacketContext_t &ctx)
{
    Tracker_RecordPing(*this, nPingMS, ctx.m_usecNow);
}

} // namespace KelvoNetworkingSocketsLib
