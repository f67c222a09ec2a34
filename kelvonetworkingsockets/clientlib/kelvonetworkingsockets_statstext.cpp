// Small text pieces of the link-statistics dumps (see the header).
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_statstext.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace KelvoNetworkingSocketsLib {

void LinkStatsPercentText(char (&szBuf)[k_cchLinkStatsPercentText], float flFraction)
{
    const float flPct = flFraction * 100.0f;
    if (flPct < 0.0f)
        std::snprintf(szBuf, sizeof(szBuf), "???");
    else if (flPct < 9.5f)
        std::snprintf(szBuf, sizeof(szBuf), "%.2f", double(flPct));
    else if (flPct < 99.5f)
        std::snprintf(szBuf, sizeof(szBuf), "%.1f", double(flPct));
    else
        std::snprintf(szBuf, sizeof(szBuf), "%.0f", double(flPct));
}

const char *CommaGrouped(char (&szBuf)[k_cchCommaGrouped], int64 n)
{
    // Digits from the end of the buffer backwards, in unsigned arithmetic (INT64_MIN included).
    uint64 u = n < 0 ? uint64(0) - uint64(n) : uint64(n);
    char *p = szBuf + sizeof(szBuf) - 1;
    *p = '\0';
    int nDigits = 0;
    do {
        if (nDigits > 0 && nDigits % 3 == 0)
            *--p = ',';
        *--p = char('0' + u % 10);
        u /= 10;
        ++nDigits;
    } while (u > 0);
    if (n < 0)
        *--p = '-';
    std::memmove(szBuf, p, size_t(szBuf + sizeof(szBuf) - p));
    return szBuf;
}

void DataCenterCodeText(char (&szBuf)[k_cchDataCenterCode], uint32 nCode)
{
    szBuf[0] = char(nCode >> 16);
    szBuf[1] = char(nCode >> 8);
    szBuf[2] = char(nCode);
    szBuf[3] = char(nCode >> 24);
    szBuf[4] = '\0';
}

int CopyStatusText(const std::string &strText, char *pszBuf, int cbBuf)
{
    const int64 n = int64(strText.size()) + 1;
    if (!pszBuf || cbBuf <= 0)
        return int(std::min<int64>(n, INT32_MAX));
    const int64 cbCopy = std::min<int64>(n, cbBuf) - 1;
    std::memcpy(pszBuf, strText.data(), size_t(cbCopy));
    pszBuf[cbCopy] = '\0';
    return n <= cbBuf ? 0 : int(std::min<int64>(n, INT32_MAX));
}

} // namespace KelvoNetworkingSocketsLib
