// Relay auth tickets: parsing a signed blob into RelayAuthTicketData, the key-exchange cipher,
// the routing-information forms and the issuer's ticket building and certificate check.
#include "kelvonetworkingsockets/qrn/kelvodatagram_tickets.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certs.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

namespace KelvoNetworkingSocketsLib {

namespace {

void TicketErr(char *errMsg, const char *pszFmt, ...) KBASE_PRINTF_FORMAT(2, 3);
void TicketErr(char *errMsg, const char *pszFmt, ...)
{
    if (!errMsg)
        return;
    va_list ap;
    va_start(ap, pszFmt);
    vsnprintf(errMsg, k_cchTicketErrMsg, pszFmt, ap);
    va_end(ap);
}

// Copies at most cchDest - 1 characters and terminates.
void CopyTruncated(char *pszDest, size_t cchDest, const std::string &s)
{
    const size_t cch = s.size() < cchDest - 1 ? s.size() : cchDest - 1;
    std::memcpy(pszDest, s.data(), cch);
    pszDest[cch] = '\0';
}

// One identity of the ticket: the text form, else the legacy binary form, else the legacy
// account id. 1 set; 0 no form present; -1 a form failed (szReason says why).
int IdentityFromTicketFields(KelvoNetworkingIdentity &identity, const std::string *pString, const std::string *pBinary,
                             const uint64 *pID, char (&szReason)[k_cchTicketErrMsg])
{
    identity.Clear();
    if (pString) {
        if (identity.ParseString(pString->c_str()))
            return 1;
        snprintf(szReason, sizeof(szReason), "Failed to parse string");
        return -1;
    }
    if (pBinary)
        return BKelvoNetworkingIdentityFromLegacyBinaryBytes(identity, pBinary->data(), pBinary->size(), szReason) ? 1 : -1;
    if (pID)
        return BSetLegacyKelvoID(identity, *pID, szReason) ? 1 : -1;
    return 0;
}

// Fills one identity of the ticket, or says why not. A development ticket may have none.
bool BParseTicketIdentity(KelvoNetworkingIdentity &identity, const std::string *pString, const std::string *pBinary,
                          const uint64 *pID, bool bDevTicket, const char *pszWhich, char *errMsg)
{
    char szReason[k_cchTicketErrMsg] = {};
    const int r = IdentityFromTicketFields(identity, pString, pBinary, pID, szReason);
    if (r > 0 || (r == 0 && bDevTicket))
        return true;
    if (r == 0)
        snprintf(szReason, sizeof(szReason), "No identity data");
    TicketErr(errMsg, "Failed to parse %s identity.  %s", pszWhich, szReason);
    return false;
}

void ReadExtraField(RelayAuthTicketExtraField &f, const CMsgKelvoDatagramRelayAuthTicket::ExtraField &msg)
{
    CopyTruncated(f.m_szName, sizeof(f.m_szName), msg.name());
    if (msg.has_int64_value()) {
        f.m_eType = RelayAuthTicketExtraField::k_EType_Int64;
        f.m_nInt64 = msg.int64_value();
    } else if (msg.has_fixed64_value()) {
        f.m_eType = RelayAuthTicketExtraField::k_EType_Fixed64;
        f.m_unFixed64 = msg.fixed64_value();
    } else {
        f.m_eType = RelayAuthTicketExtraField::k_EType_String;
        AssertMsg(msg.has_string_value(), "s.has_string_value()");
        CopyTruncated(f.m_szString, sizeof(f.m_szString), msg.string_value());
    }
}

// key = SHA-256(shared || parts...), IV = nonce LE || 0^4, then the cipher set-up.
bool BInitCipherFromParts(const CECKeyExchangePrivateKey &localPrivateKey, const CECKeyExchangePublicKey &remotePublicKey,
                          uint64 nNonce, const void *pA, size_t cbA, const void *pB, size_t cbB,
                          AES_GCM_CipherContext &ctx, uint8 (&ivOut)[k_cbKeyExchangeIV], bool bEncrypt)
{
    uint8 rgubShared[32];
    if (!CCrypto::DeriveX25519SharedKey(localPrivateKey, remotePublicKey, rgubShared)) {
        CCrypto::FillRandomBytes(rgubShared, sizeof(rgubShared));
        return false;
    }
    const size_t cbKeyMaterial = sizeof(rgubShared) + cbA + cbB;
    std::string strKeyMaterial(cbKeyMaterial, '\0');
    uint8 *pubStart = reinterpret_cast<uint8 *>(strKeyMaterial.data());
    uint8 *pubOut = pubStart;
    std::memcpy(pubOut, rgubShared, sizeof(rgubShared));
    pubOut += sizeof(rgubShared);
    if (cbA)
        std::memcpy(pubOut, pA, cbA);
    pubOut += cbA;
    if (cbB)
        std::memcpy(pubOut, pB, cbB);
    pubOut += cbB;
    AssertMsg(pubOut == pubStart + cbKeyMaterial, "outTempKeymaterial == tempKeyMaterial + cbTempKeyMaterial");

    uint8 rgubKey[32];
    CCrypto::SHA256(pubStart, cbKeyMaterial, rgubKey);
    std::memset(pubStart, 0, cbKeyMaterial);
    std::memset(rgubShared, 0, sizeof(rgubShared));

    for (int i = 0; i < 8; ++i)
        ivOut[i] = uint8(nNonce >> (8 * i));
    std::memset(ivOut + 8, 0, 4);
    const bool bOK = ctx.InitCipher(rgubKey, sizeof(rgubKey), k_cbKeyExchangeIV, 16, bEncrypt);
    std::memset(rgubKey, 0, sizeof(rgubKey));
    return bOK;
}

} // namespace

void RelayAuthTicketData::Clear()
{
    std::memset(static_cast<void *>(this), 0, sizeof(*this));
    m_nVirtualPort = -1;
}

bool RelayAuthTicketData::BIsDevTicket() const
{
    return m_nRoutingLen >= 4 && std::memcmp(m_abRouting, "dev", 4) == 0;
}

bool BParseSignedRelayAuthTicket(const void *pvBlob, int cbBlob, RelayAuthTicketData &out, char *errMsg)
{
    out.Clear();
    if (!pvBlob)
        cbBlob = 0;
    if (cbBlob < k_cbMinTicketBlob) {
        TicketErr(errMsg, "Ticket blob of %d bytes is too small to be valid", cbBlob);
        return false;
    }
    const uint8 ubLead = *static_cast<const uint8 *>(pvBlob);
    if ((ubLead >> 3) == 1) {
        TicketErr(errMsg, "Lead byte %d invalid for ticket blob", int(ubLead));
        return false;
    }
    CMsgKelvoDatagramSignedRelayAuthTicket msgSigned;
    if (!msgSigned.ParseFromArray(pvBlob, cbBlob)) {
        TicketErr(errMsg, "CMsgKelvoDatagramSignedRelayAuthTicket protobuf parse failed");
        return false;
    }
    CMsgKelvoDatagramRelayAuthTicket msg;
    if (!msg.ParseFromString(msgSigned.ticket())) {
        TicketErr(errMsg, "CMsgKelvoDatagramSignedRelayAuthTicket.ticket protobuf parse failed");
        return false;
    }

    out.m_unAuthorizedPublicIP = msg.authorized_public_ip();
    out.m_unExpiryTime = msg.time_expiry();
    if (out.m_unExpiryTime < k_unMinTicketExpiry) {
        TicketErr(errMsg, "Missing/invalid expiry %llu", (unsigned long long)out.m_unExpiryTime);
        return false;
    }
    out.m_nAppID = msg.app_id();
    out.m_nVirtualPort = msg.has_virtual_port() ? int32(msg.virtual_port()) : -1;
    if (out.m_nAppID == 0) {
        TicketErr(errMsg, "Ticket is missing AppID");
        return false;
    }

    const std::string &strRouting = msg.gameserver_address();
    if (strRouting.empty()) {
        TicketErr(errMsg, "Ticket has no routing information");
        return false;
    }
    if (strRouting.size() >= size_t(k_cbMaxTicketRouting)) {
        TicketErr(errMsg, "Invalid routing blob (%d bytes)", int(strRouting.size()));
        return false;
    }
    out.m_nRoutingLen = int32(strRouting.size());
    std::memcpy(out.m_abRouting, strRouting.data(), strRouting.size());
    const bool bDev = out.BIsDevTicket();

    const uint64 nLegacyServer = msg.legacy_gameserver_kelvo_id();
    if (!BParseTicketIdentity(out.m_identityGameserver,
                              msg.has_gameserver_identity_string() ? &msg.gameserver_identity_string() : nullptr,
                              msg.has_legacy_gameserver_identity_binary() ? &msg.legacy_gameserver_identity_binary() : nullptr,
                              msg.has_legacy_gameserver_kelvo_id() ? &nLegacyServer : nullptr, bDev, "gameserver", errMsg))
        return false;
    const uint64 nLegacyClient = msg.legacy_authorized_kelvo_id();
    if (!BParseTicketIdentity(
            out.m_identityAuthorizedClient,
            msg.has_authorized_client_identity_string() ? &msg.authorized_client_identity_string() : nullptr,
            msg.has_legacy_authorized_client_identity_binary() ? &msg.legacy_authorized_client_identity_binary() : nullptr,
            msg.has_legacy_authorized_kelvo_id() ? &nLegacyClient : nullptr, bDev, "authorized client", errMsg))
        return false;

    int nFields = msg.extra_fields_size();
    if (nFields > k_nMaxTicketExtraFields) {
        AssertMsg(false, "Ticket has %d extra fields.  Only retaining the first %d", nFields, k_nMaxTicketExtraFields);
        nFields = k_nMaxTicketExtraFields;
    }
    out.m_nExtraFieldCount = nFields;
    for (int i = 0; i < nFields; ++i)
        ReadExtraField(out.m_arExtraFields[i], msg.extra_fields(i));
    return true;
}

bool SetKelvoDatagramHostedAddressCipherContext(const CECKeyExchangePrivateKey &localPrivateKey,
                                                const CECKeyExchangePublicKey &remotePublicKey, uint64 nNonce,
                                                const char *pszA, const char *pszB, AES_GCM_CipherContext &ctx,
                                                uint8 (&ivOut)[k_cbKeyExchangeIV], bool bEncrypt)
{
    return BInitCipherFromParts(localPrivateKey, remotePublicKey, nNonce, pszA, pszA ? strlen(pszA) : 0, pszB,
                                pszB ? strlen(pszB) : 0, ctx, ivOut, bEncrypt);
}

bool BInitSymmetricCryptFromKeyExchange(const CECKeyExchangePrivateKey &localPrivateKey,
                                        const CECKeyExchangePublicKey &remotePublicKey, uint64 nNonce,
                                        const void *pExtra, size_t cbExtra, AES_GCM_CipherContext &ctx,
                                        uint8 (&ivOut)[k_cbKeyExchangeIV], bool bEncrypt)
{
    return BInitCipherFromParts(localPrivateKey, remotePublicKey, nNonce, pExtra, pExtra ? cbExtra : 0, nullptr, 0,
                                ctx, ivOut, bEncrypt);
}

bool BParseHostedServerRoutingBlob(const uint8 *pRouting, int cbRouting,
                                   CMsgKelvoDatagramHostedServerAddressPlaintext &out)
{
    out.Clear();
    if (!pRouting || cbRouting < 6)
        return false;
    if (pRouting[4] == k_ETicketRouting_PlaintextIPv4 && cbRouting == k_cbPlaintextIPv4Routing) {
        out.set_port(uint32(pRouting[6]) | uint32(pRouting[7]) << 8);
        out.set_ipv4(uint32(pRouting[8]) | uint32(pRouting[9]) << 8 | uint32(pRouting[10]) << 16 |
                     uint32(pRouting[11]) << 24);
        return true;
    }
    if (pRouting[4] == k_ETicketRouting_PlaintextMsg)
        return out.ParseFromArray(pRouting + 5, cbRouting - 5);
    return false;
}

bool BIsPlaintextRoutingBlob(const uint8 *pRouting, int cbRouting)
{
    CMsgKelvoDatagramHostedServerAddressPlaintext msg;
    return BParseHostedServerRoutingBlob(pRouting, cbRouting, msg);
}

CIPAddress GetHostedServerIPFromMsg(const CMsgKelvoDatagramHostedServerAddressPlaintext &msg)
{
    CIPAddress ip;
    if (msg.has_ipv6()) {
        if (msg.ipv6().size() == 16)
            ip.SetIPv6(reinterpret_cast<const uint8 *>(msg.ipv6().data()));
        return ip;
    }
    ip.SetIPv4(msg.ipv4());
    return ip;
}

void SetHostedServerIPInMsg(CMsgKelvoDatagramHostedServerAddressPlaintext &msg, const CIPAddress &ip)
{
    if (!ip.BIsValid())
        return;
    if (ip.GetType() == k_EIPTypeV6)
        msg.set_ipv6(ip.GetIPv6Address(), 16);
    else
        msg.set_ipv4(ip.GetIPv4());
}

KelvoNetworkingIPAddr GetHostedServerAddrFromMsg(const CMsgKelvoDatagramHostedServerAddressPlaintext &msg,
                                                 uint16 usPort)
{
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    if (msg.has_ipv6()) {
        if (msg.ipv6().size() == 16)
            addr.SetIPv6(reinterpret_cast<const uint8 *>(msg.ipv6().data()), usPort);
        else
            addr.m_port = usPort;
    } else if (msg.has_ipv4()) {
        addr.SetIPv4(msg.ipv4(), usPort);
    } else {
        addr.m_port = usPort;
    }
    return addr;
}

namespace {

// The enciphered routing information for the relay key, into strOut. False: errMsg says why.
bool BEncipherRouting(const RelayAuthTicketData &ticket, const CMsgKelvoDatagramRelayAuthTicket &body,
                      const CMsgKelvoDatagramHostedServerAddressPlaintext &msgAddr, uint64 nNonce,
                      const CECKeyExchangePublicKey &relayKey, std::string &strOut, char *errMsg)
{
    CECKeyExchangePublicKey keyOneTimePublic;
    CECKeyExchangePrivateKey keyOneTimePrivate;
    CCrypto::MakeKeyExchangeKeyPair(&keyOneTimePublic, &keyOneTimePrivate);
    AES_GCM_EncryptContext ctx;
    uint8 iv[k_cbKeyExchangeIV];
    if (!SetKelvoDatagramHostedAddressCipherContext(keyOneTimePrivate, relayKey, nNonce,
                                                    body.authorized_client_identity_string().c_str(),
                                                    body.gameserver_identity_string().c_str(), ctx, iv, true)) {
        TicketErr(errMsg, "SetKelvoDatagramHostedAddressCipherContext failed!?");
        return false;
    }
    const std::string strPlain = msgAddr.SerializeAsString();
    AssertMsg(strPlain.size() < 64, "cbPlainText < 64");
    std::string strRelayKey, strOneTime;
    if (!relayKey.GetRawDataAsStdString(&strRelayKey) || strRelayKey.empty() ||
        !keyOneTimePublic.GetRawDataAsStdString(&strOneTime) || strOneTime.size() != 32) {
        TicketErr(errMsg, "EnsureRawDataPtrAvailable failed?");
        return false;
    }
    uint8 rgubCipher[k_cbMaxEncipheredRoutingBody];
    uint32 cbCipher = sizeof(rgubCipher);
    if (strPlain.size() + 16 > sizeof(rgubCipher) ||
        !ctx.Encrypt(strPlain.data(), uint32(strPlain.size()), iv, rgubCipher, &cbCipher, nullptr, 0)) {
        TicketErr(errMsg, "Failed to encrypt hosted server address!?");
        return false;
    }
    strOut.assign(reinterpret_cast<const char *>(ticket.m_abRouting), 4);
    strOut.push_back(char(k_ETicketRouting_Enciphered));
    strOut.push_back(strRelayKey[0]);
    strOut += strOneTime;
    strOut.append(reinterpret_cast<const char *>(rgubCipher), cbCipher);
    return true;
}

// The identity's text into the body field, or only "dev" may go on without one.
bool BSetTicketIdentityText(const KelvoNetworkingIdentity &identity, bool bDev, std::string *pstrOut,
                            const char *pszError, char *errMsg)
{
    if (identity.IsInvalid()) {
        if (bDev)
            return true;
        TicketErr(errMsg, "%s", pszError);
        return false;
    }
    char sz[KelvoNetworkingIdentity::k_cchMaxString];
    identity.ToString(sz, sizeof(sz));
    pstrOut->assign(sz);
    return true;
}

} // namespace

bool BGenerateSignedRelayAuthTicket(const RelayAuthTicketData &ticket, const CECSigningPrivateKey &keyIssuer,
                                    uint64 nNonce, const CECKeyExchangePublicKey &relayKey,
                                    CMsgKelvoDatagramSignedRelayAuthTicket &out, char *errMsg)
{
    if (ticket.m_nAppID == 0) {
        TicketErr(errMsg, "Ticket is missing AppID");
        return false;
    }
    CMsgKelvoDatagramHostedServerAddressPlaintext msgAddr;
    if (!BParseHostedServerRoutingBlob(ticket.m_abRouting, ticket.m_nRoutingLen, msgAddr)) {
        TicketErr(errMsg, "Cannot parse routing info as plaintext blob!");
        return false;
    }
    char szCode[5] = {};
    std::memcpy(szCode, ticket.m_abRouting, 4);
    const bool bDev = CalculateKelvoNetworkingPOPIDFromString(szCode) == CalculateKelvoNetworkingPOPIDFromString("dev");

    CMsgKelvoDatagramRelayAuthTicket body;
    body.set_time_expiry(ticket.m_unExpiryTime);
    body.set_authorized_public_ip(ticket.m_unAuthorizedPublicIP);
    body.set_app_id(ticket.m_nAppID);
    if (ticket.m_nVirtualPort >= 0)
        body.set_virtual_port(uint32(ticket.m_nVirtualPort));
    std::string strClient, strServer;
    if (!BSetTicketIdentityText(ticket.m_identityAuthorizedClient, bDev, &strClient, "Invalid client identity.", errMsg) ||
        !BSetTicketIdentityText(ticket.m_identityGameserver, bDev, &strServer, "Invalid gameserver identity.", errMsg))
        return false;
    if (!ticket.m_identityAuthorizedClient.IsInvalid())
        body.set_authorized_client_identity_string(strClient);
    if (!ticket.m_identityGameserver.IsInvalid())
        body.set_gameserver_identity_string(strServer);

    const int nFields = ticket.m_nExtraFieldCount < 0 ? 0
                        : ticket.m_nExtraFieldCount > k_nMaxTicketExtraFields ? k_nMaxTicketExtraFields
                                                                              : ticket.m_nExtraFieldCount;
    for (int i = 0; i < nFields; ++i) {
        const RelayAuthTicketExtraField &f = ticket.m_arExtraFields[i];
        auto *pField = body.add_extra_fields();
        pField->set_name(std::string(f.m_szName, strnlen(f.m_szName, sizeof(f.m_szName))));
        switch (f.m_eType) {
        case RelayAuthTicketExtraField::k_EType_Int64: pField->set_int64_value(f.m_nInt64); break;
        case RelayAuthTicketExtraField::k_EType_Fixed64: pField->set_fixed64_value(f.m_unFixed64); break;
        case RelayAuthTicketExtraField::k_EType_String:
            pField->set_string_value(std::string(f.m_szString, strnlen(f.m_szString, sizeof(f.m_szString))));
            break;
        default: AssertMsg(false, "Invalid field type %d", int(f.m_eType)); break;
        }
    }

    if (relayKey.IsValid()) {
        std::string strRouting;
        if (!BEncipherRouting(ticket, body, msgAddr, nNonce, relayKey, strRouting, errMsg))
            return false;
        body.set_gameserver_address(strRouting);
    } else if (bDev) {
        body.set_gameserver_address(reinterpret_cast<const char *>(ticket.m_abRouting), size_t(ticket.m_nRoutingLen));
    } else {
        AssertMsg(false, "Unencrypted addresses only allowed to 'dev' POPID");
        TicketErr(errMsg, "Unencrypted addresses only allowed to 'dev' POPID");
        return false;
    }

    out.set_ticket(body.SerializeAsString());
    uint8 rgubSignature[k_cubEd25519Signature];
    keyIssuer.GenerateSignature(out.ticket().data(), out.ticket().size(), rgubSignature);
    out.set_signature(rgubSignature, sizeof(rgubSignature));
    return true;
}

bool BCheckCertAuthorizesHostedServer(const CertAuthScope *pCA, const CMsgKelvoDatagramCertificate &cert,
                                      const CIPAddress *pAddr, KelvoNetworkingPOPID popID, char *errMsg)
{
    if (popID == 0) {
        TicketErr(errMsg, "Missing PoPID");
        return false;
    }
    if (!CheckCertPOPID(cert, pCA, popID, errMsg))
        return false;
    return BCheckCertAuthorizesAppAndIP(pCA, cert, pAddr, errMsg);
}

bool BCheckCertAuthorizesAppAndIP(const CertAuthScope *pCA, const CMsgKelvoDatagramCertificate &cert,
                                  const CIPAddress *pAddr, char *errMsg)
{
    if (cert.app_ids_size() == 0) {
        TicketErr(errMsg, "Cert must authorize at least one specific AppIDs");
        return false;
    }
    if (!CheckCertAppID(cert, pCA, k_nTicketIssuerAppID, errMsg))
        return false;
    if (cert.ip_addresses_size() == 0 || !pAddr)
        return true;
    for (const std::string &strIP : cert.ip_addresses()) {
        CIPAddress ip;
        if (ip.BSetFromString(strIP.c_str()) && ip.BEqual(*pAddr))
            return true;
    }
    char szAddr[64];
    pAddr->ToString(szAddr, sizeof(szAddr));
    TicketErr(errMsg, "IP %s not authorized by cert.  (Cert has %d IPs; the first is %s)", szAddr,
              cert.ip_addresses_size(), cert.ip_addresses(0).c_str());
    return false;
}

} // namespace KelvoNetworkingSocketsLib
