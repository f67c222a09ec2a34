// STUN messages: building, parsing with integrity and fingerprint checks, address attributes,
// CRC-32, the long-term credential key, and the retransmitting request.
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_stun.h"

#include <openssl/crypto.h>
#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <cstring>
#include <mutex>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/ice/kelvonetworkingsockets_ice_session.h"
#include "kelvonetworkingsockets/clientlib/core/kelvonetworkingsockets_lowlevel.h"

namespace KelvoNetworkingSocketsLib {

static constexpr int k_cbSTUNAttrHeader = 4;
static constexpr int k_cbSHA1Integrity = 20;
static constexpr int k_cbSHA256Integrity = 32;
static constexpr int k_cbFingerprint = 4;

static int Padded(int cb) { return (cb + 3) & ~3; }

const STUNAttribute *STUNResult::Find(uint16 nType) const
{
    for (int i = 0; i < m_nAttributes; ++i)
        if (m_pAttributes[i].m_nType == nType)
            return &m_pAttributes[i];
    return nullptr;
}

int STUNResult::ErrorCode() const
{
    const STUNAttribute *pErr = Find(k_nSTUNAttr_ErrorCode);
    if (!pErr || pErr->m_cbLength < 4)
        return 0;
    return pErr->m_pValue[2] * 100 + pErr->m_pValue[3];
}

bool BReadSTUNHeader(const void *pMsg, int cbMsg, STUNHeader *pOut)
{
    const uint8 *p = static_cast<const uint8 *>(pMsg);
    if (cbMsg < k_cbSTUNHeader || (p[0] & 0xC0) != 0 || STUNGetU32(p + 4) != k_nSTUNMagicCookie)
        return false;
    pOut->m_nType = uint16(STUNGetU16(p));
    pOut->m_cbLength = uint16(STUNGetU16(p + 2));
    pOut->m_nCookie = k_nSTUNMagicCookie;
    memcpy(pOut->m_rgubTransactionID, p + 8, k_cbSTUNTransactionID);
    return true;
}

int WriteSTUNAddressValue(uint8 *pOut, const CIPAndPort &addr, const uint8 *pTransactionID)
{
    uint16 nPort = addr.GetPort();
    if (pTransactionID)
        nPort ^= uint16(k_nSTUNMagicCookie >> 16);
    pOut[0] = 0;
    STUNPutU16(pOut + 2, nPort);
    if (addr.GetType() == k_EIPTypeV4) {
        pOut[1] = 1;
        STUNPutU32(pOut + 4, pTransactionID ? addr.GetIPv4() ^ k_nSTUNMagicCookie : addr.GetIPv4());
        return 8;
    }
    AssertMsg(addr.GetType() == k_EIPTypeV6, "localAddr.GetType() == k_EIPTypeV6");
    pOut[1] = 2;
    addr.GetIPv6Bytes(pOut + 4);
    if (pTransactionID) {
        uint8 rgubMask[16];
        STUNPutU32(rgubMask, k_nSTUNMagicCookie);
        memcpy(rgubMask + 4, pTransactionID, k_cbSTUNTransactionID);
        for (int i = 0; i < 16; ++i)
            pOut[4 + i] ^= rgubMask[i];
    }
    return 20;
}

// Appends one attribute with its padding; false when it does not fit.
static bool AppendAttribute(uint8 *pOut, int cbOut, int &cb, uint32 nType, const void *pValue, int cbValue)
{
    if (cbValue < 0 || cbValue > 0xFFFF || int64(cb) + k_cbSTUNAttrHeader + Padded(cbValue) > cbOut)
        return false;
    STUNPutU16(pOut + cb, nType);
    STUNPutU16(pOut + cb + 2, uint32(cbValue));
    if (cbValue > 0)
        memcpy(pOut + cb + k_cbSTUNAttrHeader, pValue, size_t(cbValue));
    memset(pOut + cb + k_cbSTUNAttrHeader + cbValue, 0, size_t(Padded(cbValue) - cbValue));
    cb += k_cbSTUNAttrHeader + Padded(cbValue);
    return true;
}

// The integrity attribute: the HMAC covers the message so far with the length field already
// counting the attribute itself.
static bool AppendIntegrity(uint8 *pOut, int cbOut, int &cb, uint32 nFlags, const uint8 *pKey, int cbKey)
{
    const bool bSHA1 = (nFlags & k_nSTUNBuild_IntegritySHA1) != 0;
    const int cbMac = bSHA1 ? k_cbSHA1Integrity : k_cbSHA256Integrity;
    if (cb + k_cbSTUNAttrHeader + cbMac > cbOut)
        return false;
    STUNPutU16(pOut + 2, uint32(cb + k_cbSTUNAttrHeader + cbMac - k_cbSTUNHeader));
    uint8 rgubMac[k_cbSHA256Integrity];
    bool bOK = bSHA1 ? CCrypto::HMACSHA1(pOut, uint64(cb), pKey, uint64(cbKey), rgubMac)
                     : CCrypto::HMACSHA256(pOut, uint64(cb), pKey, uint64(cbKey), rgubMac);
    return bOK && AppendAttribute(pOut, cbOut, cb, bSHA1 ? k_nSTUNAttr_MessageIntegrity : k_nSTUNAttr_MessageIntegritySHA256,
                                  rgubMac, cbMac);
}

int BuildSTUNMessage(uint8 *pOut, int cbOut, uint16 nType, uint32 nFlags, const uint8 *pTransactionID,
                     const CIPAndPort &addr, const uint8 *pKey, int cbKey, const STUNAttribute *pExtra, int nExtra)
{
    if (cbOut < k_cbSTUNHeader)
        return 0;
    STUNPutU16(pOut, nType);
    STUNPutU16(pOut + 2, 0);
    STUNPutU32(pOut + 4, k_nSTUNMagicCookie);
    memcpy(pOut + 8, pTransactionID, k_cbSTUNTransactionID);
    int cb = k_cbSTUNHeader;
    if (!(nFlags & k_nSTUNBuild_NoAddress)) {
        const bool bPlain = (nFlags & k_nSTUNBuild_MappedAddress) != 0;
        uint8 rgubAddr[20];
        int cbAddr = WriteSTUNAddressValue(rgubAddr, addr, bPlain ? nullptr : pTransactionID);
        if (!AppendAttribute(pOut, cbOut, cb, bPlain ? k_nSTUNAttr_MappedAddress : k_nSTUNAttr_XorMappedAddress,
                             rgubAddr, cbAddr))
            return 0;
    }
    for (int i = 0; i < nExtra; ++i)
        if (!AppendAttribute(pOut, cbOut, cb, pExtra[i].m_nType, pExtra[i].m_pValue, int(pExtra[i].m_cbLength)))
            return 0;
    if (pKey && cbKey > 0 && !AppendIntegrity(pOut, cbOut, cb, nFlags, pKey, cbKey))
        return 0;
    if (!(nFlags & k_nSTUNBuild_NoFingerprint)) {
        if (cb + k_cbSTUNAttrHeader + k_cbFingerprint > cbOut)
            return 0;
        STUNPutU16(pOut + 2, uint32(cb + k_cbSTUNAttrHeader + k_cbFingerprint - k_cbSTUNHeader));
        uint8 rgubCrc[4];
        STUNPutU32(rgubCrc, STUNCrc32(pOut, cb) ^ k_nSTUNFingerprintXor);
        AppendAttribute(pOut, cbOut, cb, k_nSTUNAttr_Fingerprint, rgubCrc, 4);
    }
    STUNPutU16(pOut + 2, uint32(cb - k_cbSTUNHeader));
    return cb;
}

// Checks an integrity attribute at nOffset: HMAC of the bytes before it, with the length field
// made to end at this attribute (in a copy; the received message stays as it is).
static bool BVerifyIntegrity(const uint8 *pMsg, int nOffset, const STUNAttribute &attr, const uint8 *pKey, int cbKey)
{
    const bool bSHA1 = attr.m_nType == k_nSTUNAttr_MessageIntegrity;
    const uint32 cbMac = bSHA1 ? k_cbSHA1Integrity : k_cbSHA256Integrity;
    if (attr.m_cbLength != cbMac || !pKey || cbKey <= 0)
        return false;
    uint8 rgubCopy[k_cbSTUNMaxParse];
    memcpy(rgubCopy, pMsg, size_t(nOffset));
    STUNPutU16(rgubCopy + 2, uint32(nOffset + k_cbSTUNAttrHeader + int(cbMac) - k_cbSTUNHeader));
    uint8 rgubMac[k_cbSHA256Integrity];
    bool bOK = bSHA1 ? CCrypto::HMACSHA1(rgubCopy, uint64(nOffset), pKey, uint64(cbKey), rgubMac)
                     : CCrypto::HMACSHA256(rgubCopy, uint64(nOffset), pKey, uint64(cbKey), rgubMac);
    return bOK && CRYPTO_memcmp(rgubMac, attr.m_pValue, cbMac) == 0;
}

bool ParseSTUNAttributes(const void *pMsgIn, int cbMsg, const uint8 *pKey, int cbKey, std::vector<STUNAttribute> &vecOut)
{
    const uint8 *pMsg = static_cast<const uint8 *>(pMsgIn);
    if (cbMsg < k_cbSTUNHeader || cbMsg > k_cbSTUNMaxParse)
        return false;
    int nOffset = k_cbSTUNHeader;
    while (nOffset + k_cbSTUNAttrHeader <= cbMsg) {
        STUNAttribute attr;
        attr.m_nType = STUNGetU16(pMsg + nOffset);
        attr.m_cbLength = STUNGetU16(pMsg + nOffset + 2);
        attr.m_pValue = pMsg + nOffset + k_cbSTUNAttrHeader;
        if (int64(nOffset) + k_cbSTUNAttrHeader + Padded(int(attr.m_cbLength)) > cbMsg)
            break;
        vecOut.push_back(attr);
        if (attr.m_nType == k_nSTUNAttr_MessageIntegrity || attr.m_nType == k_nSTUNAttr_MessageIntegritySHA256) {
            if (!BVerifyIntegrity(pMsg, nOffset, attr, pKey, cbKey))
                return false;
        } else if (attr.m_nType == k_nSTUNAttr_Fingerprint) {
            if (attr.m_cbLength != k_cbFingerprint ||
                (STUNCrc32(pMsg, nOffset) ^ k_nSTUNFingerprintXor) != STUNGetU32(attr.m_pValue))
                return false;
        }
        nOffset += k_cbSTUNAttrHeader + Padded(int(attr.m_cbLength));
    }
    return true;
}

// The address value of any type; the XOR is undone when pTransactionID is given.
static bool DecodeAddressValue(const STUNAttribute &attr, const uint8 *pTransactionID, CIPAndPort *pOut)
{
    const uint8 *p = attr.m_pValue;
    const bool bV4 = attr.m_cbLength == 8 && p[1] == 1;
    const bool bV6 = attr.m_cbLength == 20 && p[1] == 2;
    if (!bV4 && !bV6)
        return false;
    uint16 nPort = uint16(STUNGetU16(p + 2));
    if (pTransactionID)
        nPort ^= uint16(k_nSTUNMagicCookie >> 16);
    CIPAddress ip;
    if (bV4) {
        ip.SetIPv4(pTransactionID ? STUNGetU32(p + 4) ^ k_nSTUNMagicCookie : STUNGetU32(p + 4));
    } else {
        uint8 rgubAddr[16];
        memcpy(rgubAddr, p + 4, 16);
        if (pTransactionID) {
            uint8 rgubMask[16];
            STUNPutU32(rgubMask, k_nSTUNMagicCookie);
            memcpy(rgubMask + 4, pTransactionID, k_cbSTUNTransactionID);
            for (int i = 0; i < 16; ++i)
                rgubAddr[i] ^= rgubMask[i];
        }
        ip.SetIPv6(rgubAddr, 0);
    }
    *pOut = CIPAndPort(ip, nPort);
    return true;
}

bool DecodeSTUNMappedAddress(const STUNAttribute &attr, CIPAndPort *pOut)
{
    return attr.m_nType == k_nSTUNAttr_MappedAddress && DecodeAddressValue(attr, nullptr, pOut);
}

bool DecodeSTUNXorMappedAddress(const STUNAttribute &attr, const uint8 *pTransactionID, CIPAndPort *pOut)
{
    return attr.m_nType == k_nSTUNAttr_XorMappedAddress && DecodeAddressValue(attr, pTransactionID, pOut);
}

bool DecodeSTUNXorAddress(const STUNAttribute &attr, const uint8 *pTransactionID, CIPAndPort *pOut)
{
    return DecodeAddressValue(attr, pTransactionID, pOut);
}

uint32 STUNCrc32(const void *pData, int cbData)
{
    static uint32 s_rgunTable[256];
    static std::once_flag s_once;
    if (cbData <= 0)
        return 0;
    std::call_once(s_once, [] {
        for (uint32 i = 0; i < 256; ++i) {
            uint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            s_rgunTable[i] = c;
        }
    });
    const uint8 *p = static_cast<const uint8 *>(pData);
    uint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < cbData; ++i)
        crc = s_rgunTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool STUNSASLprep(const char *pszText, std::string &sOut)
{
    sOut.clear();
    const size_t cchIn = strnlen(pszText, k_cchSTUNMaxCredential + 1);
    if (cchIn > size_t(k_cchSTUNMaxCredential))
        return false;
    UErrorCode err = U_ZERO_ERROR;
    UChar rgwchIn[k_cchSTUNMaxCredential + 1];
    int32_t cwchIn = 0;
    u_strFromUTF8(rgwchIn, k_cchSTUNMaxCredential + 1, &cwchIn, pszText, int32_t(cchIn), &err);
    if (U_FAILURE(err))
        return false;
    UStringPrepProfile *pProfile = usprep_openByType(USPREP_RFC4013_SASLPREP, &err);
    if (U_FAILURE(err))
        return false;
    UChar rgwchOut[4 * k_cchSTUNMaxCredential];
    int32_t cwchOut = usprep_prepare(pProfile, rgwchIn, cwchIn, rgwchOut, 4 * k_cchSTUNMaxCredential,
                                     USPREP_DEFAULT, nullptr, &err);
    usprep_close(pProfile);
    if (U_FAILURE(err))
        return false;
    char rgchOut[4 * k_cchSTUNMaxCredential];
    int32_t cchOut = 0;
    u_strToUTF8(rgchOut, sizeof(rgchOut), &cchOut, rgwchOut, cwchOut, &err);
    if (U_FAILURE(err) || cchOut > k_cchSTUNMaxCredential)
        return false;
    sOut.assign(rgchOut, size_t(cchOut));
    return true;
}

bool ComputeSTUNLongTermKey(const char *pszUser, const char *pszRealm, const char *pszPassword, uint8 *pOut16)
{
    std::string sPassword;
    if (!STUNSASLprep(pszPassword, sPassword))
        return false;
    std::string sInput = std::string(pszUser) + ":" + pszRealm + ":" + sPassword;
    bool bOK = CCrypto::MD5(reinterpret_cast<const uint8 *>(sInput.data()), sInput.size(), pOut16);
    // The joined text holds the password: clear it before the memory is given back.
    OPENSSL_cleanse(sInput.data(), sInput.size());
    OPENSSL_cleanse(sPassword.data(), sPassword.size());
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// The retransmitting request
// ---------------------------------------------------------------------------------------------

CKelvoNetworkingSocketsSTUNRequest::CKelvoNetworkingSocketsSTUNRequest(ICELocalInterface *pInterface)
    : m_pInterface(pInterface)
{
    CCrypto::FillRandomBytes(m_rgubTransactionID, sizeof(m_rgubTransactionID));
}

CKelvoNetworkingSocketsSTUNRequest::~CKelvoNetworkingSocketsSTUNRequest()
{
    if (!m_vecKey.empty())
        OPENSSL_cleanse(m_vecKey.data(), m_vecKey.size());
}

static void CountSend(uint16 nType)
{
    if (nType == k_nSTUN_BindingRequest)
        ++g_ICECounters.binding_req_send;
    else if (nType == k_nSTUN_AllocateRequest)
        ++g_ICECounters.allocate_send;
    else if (nType == k_nSTUN_RefreshRequest)
        ++g_ICECounters.refresh_send;
}

static void CountRetransmit(uint16 nType)
{
    switch (nType) {
    case k_nSTUN_BindingRequest: ++g_ICECounters.binding_req_retx; break;
    case k_nSTUN_AllocateRequest: ++g_ICECounters.allocate_retx; break;
    case k_nSTUN_RefreshRequest: ++g_ICECounters.refresh_retx; break;
    case k_nSTUN_CreatePermissionRequest: ++g_ICECounters.create_permission_retx; break;
    default: AssertMsg(false, "Untracked STUN retransmit type 0x%x", nType); break;
    }
}

void CKelvoNetworkingSocketsSTUNRequest::Send(uint16 nType, uint32 nFlags, FSTUNCallback fnCallback,
                                              const STUNAttribute *pExtra, int nExtra, const CIPAndPort &addrTarget)
{
    m_nMessageType = nType;
    m_fnCallback = std::move(fnCallback);
    m_addrTarget = addrTarget;
    m_nTransmissions = 0;
    m_nTransmissionLimit = k_nSTUNMaxTransmissions;
    m_usecLastTransmit = 0;
    int64 cbNeeded = k_cbSTUNFixedOverhead;
    for (int i = 0; i < nExtra; ++i)
        cbNeeded += int64(pExtra[i].m_cbLength) + 4;
    m_cbMessage = 0;
    if (cbNeeded <= k_cbSTUNMaxMessage)
        m_cbMessage = BuildSTUNMessage(m_rgubMessage, k_cbSTUNMaxMessage, nType, nFlags, m_rgubTransactionID,
                                       m_pInterface->m_addrLocal, m_vecKey.data(), int(m_vecKey.size()), pExtra, nExtra);
    CountSend(nType);
    SetNextThinkTime(GetLocalTimestampUsec());
}

void CKelvoNetworkingSocketsSTUNRequest::Retransmit()
{
    m_nTransmissions = 0;
    SetNextThinkTime(GetLocalTimestampUsec());
}

void CKelvoNetworkingSocketsSTUNRequest::Think(int64 usecNow)
{
    if (m_nTransmissions >= m_nTransmissionLimit) {
        char szTarget[64];
        m_addrTarget.ToString(szTarget, sizeof(szTarget));
        if (m_pInterface->LogLevel() >= k_ESpewLevel_Verbose)
            SpewVerbose("ICE: STUN request 0x%x to %s timed out.\n", m_nMessageType, szTarget);
        Finish(STUNResult{this, usecNow, nullptr, 0, nullptr});
        return;
    }
    ++m_nTransmissions;
    m_usecWait = m_nTransmissions == 1 ? k_usecSTUNFirstWait : m_usecWait * 3 / 2;
    iovec_t chunk{m_rgubMessage, size_t(m_cbMessage)};
    if (!m_pInterface->SendPacket(1, &chunk, m_cbMessage, m_addrTarget, m_addrRelay)) {
        Finish(STUNResult{this, usecNow, nullptr, 0, nullptr});
        return;
    }
    m_usecLastTransmit = usecNow;
    if (m_nTransmissions > 1)
        CountRetransmit(m_nMessageType);
    SetNextThinkTime(usecNow + m_usecWait);
}

void CKelvoNetworkingSocketsSTUNRequest::OnResponse(const RecvPktInfo_t &info, const STUNHeader &header)
{
    std::vector<STUNAttribute> vecAttrs;
    bool bOK = ParseSTUNAttributes(info.m_pPkt, info.m_cbPkt, m_vecKey.data(), int(m_vecKey.size()), vecAttrs);
    // A success answer to a keyed request must prove it knows the key: matching by transaction id
    // alone would let anyone who saw the request answer it. Error answers may come without
    // integrity (a 438 carries none) and are only ever read as errors.
    if (bOK && !m_vecKey.empty() && (header.m_nType & k_nSTUNClassMask) != k_nSTUNClassError) {
        bool bKeyed = false;
        for (const STUNAttribute &a : vecAttrs)
            bKeyed |= a.m_nType == k_nSTUNAttr_MessageIntegrity || a.m_nType == k_nSTUNAttr_MessageIntegritySHA256;
        bOK = bKeyed;
    }
    if (!bOK) {
        if (m_pInterface->LogLevel() >= k_ESpewLevel_Verbose) {
            char szTarget[64];
            m_addrTarget.ToString(szTarget, sizeof(szTarget));
            SpewVerbose("ICE: Dropping STUN response 0x%x from %s: attribute parse or integrity failure.\n",
                        m_nMessageType, szTarget);
        }
        return;
    }
    if (header.m_nType == k_nSTUN_BindingSuccess)
        ++g_ICECounters.binding_resp_recv;
    Finish(STUNResult{this, info.m_usecNow, &header, int(vecAttrs.size()), vecAttrs.data()});
}

void CKelvoNetworkingSocketsSTUNRequest::Finish(const STUNResult &result)
{
    ClearNextThinkTime();
    FSTUNCallback fn = std::move(m_fnCallback);
    if (fn)
        fn(result);
    delete this;
}

} // namespace KelvoNetworkingSocketsLib
