// Text encodings of the crypto layer: upper-case hex, Base64 (RFC 4648) with optional line
// breaks, the URL-safe Base64 form without padding, and PEM armour (RFC 7468).
#include <cstring>
#include <new>

#include "common/crypto/crypto.h"
#include "common/crypto/crypto_internal.h"
#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlstring.h"
#include "tstdlib/strtools.h"
#include "tstdlib/url.h"

namespace {

const char k_rgchBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char k_rgchHexDigits[] = "0123456789ABCDEF";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool BIsBase64Whitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool BIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool CCrypto::HexEncode(const void *pData, uint32 cubData, char *pchEncodedData, uint32 cchEncodedData)
{
    Assert(pData);
    Assert(cubData);
    Assert(cchEncodedData > 0);
    Assert(pchEncodedData);
    if (cchEncodedData == 0 || !pchEncodedData)
        return false;
    if (static_cast<uint64>(cchEncodedData) < static_cast<uint64>(cubData) * 2 + 1) {
        AssertMsg(false, "cchEncodedData >= ( cubData * 2 ) + 1");
        pchEncodedData[0] = '\0';
        return false;
    }
    if (cubData && !pData) {
        pchEncodedData[0] = '\0';
        return false;
    }
    const uint8 *pub = static_cast<const uint8 *>(pData);
    for (uint32 i = 0; i < cubData; ++i) {
        pchEncodedData[2 * i] = k_rgchHexDigits[pub[i] >> 4];
        pchEncodedData[2 * i + 1] = k_rgchHexDigits[pub[i] & 0xF];
    }
    pchEncodedData[2 * static_cast<uint64>(cubData)] = '\0';
    return true;
}

bool CCrypto::HexDecode(const char *pchData, void *pDecodedData, uint32 *pcubDecodedData)
{
    Assert(pchData);
    Assert(pDecodedData);
    Assert(pcubDecodedData);
    Assert(pcubDecodedData && *pcubDecodedData);
    if (!pchData || !pDecodedData || !pcubDecodedData)
        return false;
    uint8 *pubOut = static_cast<uint8 *>(pDecodedData);
    uint32 cubCapacity = *pcubDecodedData;
    uint32 cubWritten = 0;
    int nHigh = -1;
    for (const char *pch = pchData; *pch; ++pch) {
        int nValue = V_HexCharToNibble(*pch);
        if (nValue < 0)
            continue;
        if (nHigh < 0) {
            nHigh = nValue;
            continue;
        }
        // The room is checked for a byte about to be written: text after the last digits that
        // fill the output exactly (a line end, a blank) is no overflow.
        if (cubWritten == cubCapacity) {
            AssertMsg(false, "CCrypto::HexDecode: insufficient output buffer (input length %u, output size %u)",
                      static_cast<uint32>(strlen(pchData)), cubCapacity);
            return false;
        }
        pubOut[cubWritten++] = static_cast<uint8>((nHigh << 4) | nValue);
        nHigh = -1;
    }
    *pcubDecodedData = cubWritten;
    return true;
}

uint32 CCrypto::Base64EncodedSize(uint64 cubData, const char *pszLineBreak)
{
    uint64 cGroups = (cubData + 2) / 3;
    uint64 cubSize = 4 * cGroups + 1;
    uint64 cchBreak = pszLineBreak ? strlen(pszLineBreak) : 0;
    if (cchBreak > 0)
        cubSize += cchBreak * (cGroups >= 1 ? (cGroups - 1) / 18 + 1 : 1);
    return cubSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32>(cubSize);
}

bool CCrypto::Base64Encode(const void *pData, uint32 cubData, char *pchEncodedData, uint32 *pcchEncodedData,
                           const char *pszLineBreak)
{
    if (!pcchEncodedData)
        return false;
    if (!pchEncodedData) {
        AssertMsg(*pcchEncodedData == 0, "NULL output buffer with non-zero size passed to Base64Encode");
        *pcchEncodedData = Base64EncodedSize(cubData, pszLineBreak);
        return true;
    }
    if (pszLineBreak && !*pszLineBreak)
        pszLineBreak = nullptr;
    uint64 cchBreak = pszLineBreak ? strlen(pszLineBreak) : 0;
    const uint8 *pub = static_cast<const uint8 *>(pData);
    if (cubData && !pub)
        return false;
    uint64 cchCapacity = *pcchEncodedData;
    uint64 ich = 0;
    uint32 iGroup = 0;

    auto Fail = [&]() {
        if (cchCapacity > 0)
            pchEncodedData[ich < cchCapacity ? ich : cchCapacity - 1] = '\0';
        *pcchEncodedData = Base64EncodedSize(cubData, pszLineBreak);
        AssertMsg(false, "CCrypto::Base64Encode: insufficient output buffer (up to n*4/3+5 bytes required, plus linebreaks)");
        return false;
    };

    for (uint32 iByte = 0; iByte < cubData; iByte += 3, ++iGroup) {
        bool bBreakBefore = pszLineBreak && iGroup > 0 && iGroup % 18 == 0;
        if (ich + (bBreakBefore ? cchBreak : 0) + 4 + cchBreak + 1 > cchCapacity)
            return Fail();
        if (bBreakBefore) {
            memcpy(pchEncodedData + ich, pszLineBreak, cchBreak);
            ich += cchBreak;
        }
        uint32 cubGroup = cubData - iByte < 3 ? cubData - iByte : 3;
        uint32 uGroup = static_cast<uint32>(pub[iByte]) << 16;
        if (cubGroup > 1)
            uGroup |= static_cast<uint32>(pub[iByte + 1]) << 8;
        if (cubGroup > 2)
            uGroup |= pub[iByte + 2];
        pchEncodedData[ich] = k_rgchBase64[(uGroup >> 18) & 0x3F];
        pchEncodedData[ich + 1] = k_rgchBase64[(uGroup >> 12) & 0x3F];
        pchEncodedData[ich + 2] = cubGroup > 1 ? k_rgchBase64[(uGroup >> 6) & 0x3F] : '=';
        pchEncodedData[ich + 3] = cubGroup > 2 ? k_rgchBase64[uGroup & 0x3F] : '=';
        ich += 4;
    }
    if (ich + cchBreak + 1 > cchCapacity)
        return Fail();
    if (pszLineBreak) {
        memcpy(pchEncodedData + ich, pszLineBreak, cchBreak);
        ich += cchBreak;
    }
    pchEncodedData[ich] = '\0';
    *pcchEncodedData = static_cast<uint32>(ich);
    return true;
}

bool CCrypto::Base64EncodeLines(const void *pData, uint32 cubData, char *pchEncodedData, uint64 cchEncodedData,
                                bool bInsertLineBreaks)
{
    const char *pszLineBreak = bInsertLineBreaks ? "\n" : nullptr;
    uint32 cchNeeded = Base64EncodedSize(cubData, pszLineBreak);
    if (cchEncodedData < cchNeeded)
        AssertMsg(false, "CCrypto::Base64Encode: insufficient output buffer for encoding, needed %d got %d\n",
                  static_cast<int>(cchNeeded), static_cast<int>(cchEncodedData));
    uint32 cch = cchEncodedData > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32>(cchEncodedData);
    return Base64Encode(pData, cubData, pchEncodedData, &cch, pszLineBreak);
}

char *CCrypto::Base64EncodeAlloc(char **ppchEncoded, const void *pData, uint32 cubData, const char *pszLineBreak)
{
    uint32 cch = Base64EncodedSize(cubData, pszLineBreak);
    char *pch = new char[cch];
    if (!Base64Encode(pData, cubData, pch, &cch, pszLineBreak))
        pch[0] = '\0';
    if (ppchEncoded)
        *ppchEncoded = pch;
    return pch;
}

bool CCrypto::Base64Decode(const char *pchData, uint64 cchDataMax, void *pDecodedData, uint32 *pcubDecodedData,
                           bool bIgnoreInvalidCharacters)
{
    Assert(pcubDecodedData);
    if (!pcubDecodedData)
        return false;
    if (!pchData) {
        *pcubDecodedData = 0;
        return true;
    }
    if (!pDecodedData)
        AssertMsg(*pcubDecodedData == 0, "NULL output buffer with non-zero size passed to Base64Decode");
    bool bCounting = pDecodedData == nullptr;
    uint8 *pubOut = static_cast<uint8 *>(pDecodedData);
    uint32 cubCapacity = *pcubDecodedData;
    if (cchDataMax == 0) {
        *pcubDecodedData = 0;
        return true;
    }

    uint32 cubWritten = 0;
    auto PutByte = [&](uint8 ub) {
        if (bCounting) {
            ++cubWritten;
            return true;
        }
        if (cubWritten >= cubCapacity)
            return false;
        pubOut[cubWritten++] = ub;
        return true;
    };
    auto Overflow = [&]() {
        AssertMsg(false, "CCrypto::Base64Decode: insufficient output buffer (up to n*3/4+2 bytes required)");
        *pcubDecodedData = cubCapacity;
        return false;
    };

    uint32 uAccum = 0;
    int cPending = 0;
    for (uint64 i = 0; i < cchDataMax && pchData[i]; ++i) {
        char c = pchData[i];
        if (c == '=')
            break;
        int nValue = Base64Value(c);
        if (nValue < 0) {
            if (BIsBase64Whitespace(c) || bIgnoreInvalidCharacters)
                continue;
            *pcubDecodedData = cubWritten;
            return false;
        }
        uAccum = (uAccum << 6) | static_cast<uint32>(nValue);
        if (++cPending == 4) {
            if (!PutByte(static_cast<uint8>(uAccum >> 16)) || !PutByte(static_cast<uint8>(uAccum >> 8)) ||
                !PutByte(static_cast<uint8>(uAccum)))
                return Overflow();
            cPending = 0;
            uAccum = 0;
        }
    }
    if (cPending == 2) {
        if (!PutByte(static_cast<uint8>(uAccum >> 4)))
            return Overflow();
    } else if (cPending == 3) {
        if (!PutByte(static_cast<uint8>(uAccum >> 10)) || !PutByte(static_cast<uint8>(uAccum >> 2)))
            return Overflow();
    }
    *pcubDecodedData = cubWritten;
    return true;
}

bool CCrypto::Base64DecodeString(const char *pszData, void *pDecodedData, uint32 *pcubDecodedData,
                                 bool bIgnoreInvalidCharacters)
{
    return Base64Decode(pszData, 0xFFFFFFFFu, pDecodedData, pcubDecodedData, bIgnoreInvalidCharacters);
}

void CCrypto::Base64UrlEncode(CUtlString &strOut, const void *pData, uint32 cubData)
{
    uint32 cch = Base64EncodedSize(cubData, nullptr);
    char *pch = new (std::nothrow) char[cch];
    if (!pch) {
        strOut.Clear();
        return;
    }
    if (!Base64Encode(pData, cubData, pch, &cch, nullptr))
        pch[0] = '\0';
    for (char *p = pch; *p; ++p) {
        if (*p == '+')
            *p = '-';
        else if (*p == '/')
            *p = '_';
        else if (*p == '=') {
            *p = '\0';
            break;
        }
    }
    if (*pch)
        strOut.Set(pch);
    else
        strOut.Clear();
    delete[] pch;
}

bool CCrypto::Base64UrlDecode(void *pDecodedData, uint32 *pcubDecodedData, const char *pchData, uint32 cchData)
{
    if (!pcubDecodedData || !pchData)
        return false;
    uint64 cch = cchData == 0xFFFFFFFFu ? strlen(pchData) : cchData;
    if (cch % 4 == 1)
        return false;
    if (cch == 0) {
        *pcubDecodedData = 0;
        return true;
    }
    uint64 cchPadded = cch + (cch % 4 == 2 ? 2 : cch % 4 == 3 ? 1 : 0);
    char *pchStd = new (std::nothrow) char[cchPadded + 1];
    if (!pchStd)
        return false;
    for (uint64 i = 0; i < cch; ++i) {
        char c = pchData[i];
        pchStd[i] = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    for (uint64 i = cch; i < cchPadded; ++i)
        pchStd[i] = '=';
    pchStd[cchPadded] = '\0';
    bool bResult = Base64Decode(pchStd, cchPadded, pDecodedData, pcubDecodedData, true);
    KCryptoWipe(pchStd, cchPadded + 1);
    delete[] pchStd;
    return bResult;
}

bool DecodeBase64ToBuffer(const char *pchData, uint32 cchData, CUtlBuffer &buf)
{
    uint64 cubRoom = static_cast<uint64>(cchData) * 3 / 4 + 1;
    if (cubRoom > 0x7FFFFFFF)
        return false;
    buf.EnsureCapacity(static_cast<int>(cubRoom));
    if (buf.Size() < static_cast<int>(cubRoom))
        return false;
    uint32 cubDecoded = static_cast<uint32>(cubRoom);
    if (!CCrypto::Base64Decode(pchData, cchData, buf.Base(), &cubDecoded, true))
        return false;
    buf.SeekPut(CUtlBuffer::SEEK_HEAD, static_cast<int>(cubDecoded));
    return true;
}

bool MatchPEMMarker(const char **ppch, const char *pchEnd, const char *pszKeyword, const char *pszLabel)
{
    const char *p = *ppch;
    auto AtEnd = [&]() { return p >= pchEnd || *p == '\0'; };

    while (!AtEnd() && BIsSpace(*p))
        ++p;
    if (AtEnd() || *p != '-')
        return false;
    while (!AtEnd() && *p == '-')
        ++p;
    while (!AtEnd() && (*p == ' ' || *p == '\t'))
        ++p;
    size_t cchKeyword = strlen(pszKeyword);
    if (AtEnd() || static_cast<size_t>(pchEnd - p) < cchKeyword || V_strnicmp(p, pszKeyword, cchKeyword) != 0)
        return false;
    p += cchKeyword;
    while (!AtEnd() && (*p == ' ' || *p == '\t'))
        ++p;
    const char *pchLabel = p;
    while (!AtEnd() && *p != '-') {
        if (*p == '\n' || *p == '\r')
            return false;
        ++p;
    }
    if (AtEnd())
        return false;
    if (pszLabel) {
        size_t cchLabel = strlen(pszLabel);
        if (static_cast<size_t>(p - pchLabel) < cchLabel || V_strnicmp(pchLabel, pszLabel, cchLabel) != 0)
            return false;
    }
    while (!AtEnd() && *p == '-')
        ++p;
    while (!AtEnd() && BIsSpace(*p))
        ++p;
    *ppch = p;
    return true;
}

const char *CCrypto::LocatePEMBody(const char *pchPEM, uint32 *pcch, const char *pszLabel)
{
    if (!pchPEM || !pcch || *pcch == 0)
        return nullptr;
    const char *pchEnd = pchPEM + *pcch;
    const char *pchBody = nullptr;
    for (const char *p = pchPEM; p < pchEnd && *p; ++p) {
        if (*p != '-' || (p > pchPEM && p[-1] == '-'))
            continue;
        const char *pCursor = p;
        if (MatchPEMMarker(&pCursor, pchEnd, "BEGIN", pszLabel)) {
            pchBody = pCursor;
            break;
        }
    }
    if (!pchBody || pchBody >= pchEnd || *pchBody == '\0')
        return nullptr;
    const char *pchBodyEnd = pchBody;
    while (pchBodyEnd < pchEnd && *pchBodyEnd && *pchBodyEnd != '-')
        ++pchBodyEnd;
    const char *pCursor = pchBodyEnd;
    if (pchBodyEnd >= pchEnd || *pchBodyEnd != '-' || !MatchPEMMarker(&pCursor, pchEnd, "END", pszLabel))
        return nullptr;
    *pcch = static_cast<uint32>(pchBodyEnd - pchBody);
    return pchBody;
}

bool CCrypto::WritePEM(char *pchPEMData, uint32 cchPEMData, uint32 *pcchPEMDataNeeded, const void *pData, uint32 cubData,
                       const char *pszLabel)
{
    return KCryptoWritePEM(pchPEMData, cchPEMData, pcchPEMDataNeeded, pData, cubData, pszLabel, "\r\n");
}

bool KCryptoWritePEM(char *pchPEMData, uint32 cchPEMData, uint32 *pcchPEMDataNeeded, const void *pData, uint32 cubData,
                     const char *pszLabel, const char *pszLineBreak)
{
    uint64 cchLabel = strlen(pszLabel);
    uint64 uRequiredBytes64 = 2 * cchLabel + static_cast<uint64>(CCrypto::Base64EncodedSize(cubData, pszLineBreak)) + 36;
    if (uRequiredBytes64 > 0xFFFFFFFFull)
        return false;
    uint32 uRequiredBytes = static_cast<uint32>(uRequiredBytes64);
    if (pcchPEMDataNeeded)
        *pcchPEMDataNeeded = uRequiredBytes;
    if (!pchPEMData)
        return true;
    if (cchPEMData < uRequiredBytes)
        return false;

    V_strncpy(pchPEMData, "-----BEGIN ", cchPEMData);
    V_strncat(pchPEMData, pszLabel, cchPEMData);
    V_strncat(pchPEMData, "-----", cchPEMData);
    V_strncat(pchPEMData, pszLineBreak, cchPEMData);
    size_t l = strlen(pchPEMData);
    uint32 cchBase64 = cchPEMData - static_cast<uint32>(l);
    bool bOK = CCrypto::Base64Encode(pData, cubData, pchPEMData + l, &cchBase64, pszLineBreak);
    V_strncat(pchPEMData, "-----END ", cchPEMData);
    V_strncat(pchPEMData, pszLabel, cchPEMData);
    V_strncat(pchPEMData, "-----", cchPEMData);
    V_strncat(pchPEMData, pszLineBreak, cchPEMData);
    l = strlen(pchPEMData);
    Assert(l <= uRequiredBytes);
    if (pcchPEMDataNeeded)
        *pcchPEMDataNeeded = static_cast<uint32>(l + 1);
    return bOK;
}
