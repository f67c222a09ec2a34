// The link-statistics text and the detailed connection status (see the header).
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace KelvoNetworkingSocketsLib {

namespace {

constexpr const char *k_pszLeaderIndent = "    ";

template <size_t N> int64 SumOf(const int (&ar)[N])
{
    int64 t = 0;
    for (int n : ar)
        t += n;
    return t;
}

// Appends printf output to a fixed line, keeping it NUL-terminated and within its size.
template <size_t N> void AppendToLine(char (&szLine)[N], const char *pszFmt, int nValue)
{
    const size_t cch = std::strlen(szLine);
    if (cch + 1 < N)
        std::snprintf(szLine + cch, N - cch, pszFmt, nValue);
}
template <size_t N> void AppendToLine(char (&szLine)[N], const char *pszFmt, const char *pszValue)
{
    const size_t cch = std::strlen(szLine);
    if (cch + 1 < N)
        std::snprintf(szLine + cch, N - cch, pszFmt, pszValue);
}

// One n-tile of a distribution block: its label and its value in the record (-1: none).
struct NtileEntry
{
    const char *m_pszLabel;
    int m_nValue;
};

// The labels and values lines of the n-tiles present, under pszTitle; nothing when none is.
template <size_t N>
void NtileBlockToText(const char *pszLeader, const char *pszTitle, const NtileEntry (&arEntries)[N],
                      const char *pszLabelFmt, const char *pszValueFmt, CUtlBuffer &buf)
{
    char szLabels[k_cchLinkStatsNtileLine] = {};
    char szValues[k_cchLinkStatsNtileLine] = {};
    bool bAny = false;
    for (const NtileEntry &e : arEntries) {
        if (e.m_nValue < 0)
            continue;
        AppendToLine(szLabels, pszLabelFmt, e.m_pszLabel);
        AppendToLine(szValues, pszValueFmt, e.m_nValue);
        bAny = true;
    }
    if (!bAny)
        return;
    buf.Printf("%s%s\n", pszLeader, pszTitle);
    buf.Printf("%s%s\n", pszLeader, szLabels);
    buf.Printf("%s%s\n", pszLeader, szValues);
}

void SequenceLinesToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    char sz[k_cchCommaGrouped];
    buf.Printf("%s    Recv w seq:%11s pkts\n", pszLeader, CommaGrouped(sz, s.m_nPktsRecvSequenced));
    const double f = 100.0 / double(s.m_nPktsRecvSequenced + s.m_nPktsRecvDropped);
    const struct
    {
        const char *m_pszFmt;
        int64 m_n;
    } arLines[] = {
        {"%s    Dropped   :%11s pkts%7.2f%%\n", s.m_nPktsRecvDropped},
        {"%s    OutOfOrder:%11s pkts%7.2f%%\n", s.m_nPktsRecvOutOfOrder},
        {"%s    OOOFixed  :%11s pkts%7.2f%%\n", s.m_nPktsRecvOutOfOrderCorrected},
        {"%s    Duplicate :%11s pkts%7.2f%%\n", s.m_nPktsRecvDuplicate},
        {"%s    SeqLurch  :%11s pkts%7.2f%%\n", s.m_nPktsRecvLurch},
    };
    for (const auto &line : arLines)
        buf.Printf(line.m_pszFmt, pszLeader, CommaGrouped(sz, line.m_n), double(line.m_n) * f);
}

void MultipathLinesToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    const int64 *arSeq = s.m_nMultipathRecvSequenced;
    if (arSeq[0] + arSeq[1] != s.m_nPktsRecvSequenced)
        AssertMsg(false, "multipath seq bookkeeping error %lld + %lld != %lld", (long long)arSeq[0],
                  (long long)arSeq[1], (long long)s.m_nPktsRecvSequenced);
    char sz[k_cchCommaGrouped];
    buf.Printf("%s    Pth0 w seq:%11s pkts\n", pszLeader, CommaGrouped(sz, arSeq[0]));
    buf.Printf("%s    Pth1 w seq:%11s pkts\n", pszLeader, CommaGrouped(sz, arSeq[1]));
    buf.Printf("%s    Pth0 later:%11s pkts\n", pszLeader, CommaGrouped(sz, s.m_nMultipathRecvLater[0]));
    buf.Printf("%s    Pth1 later:%11s pkts\n", pszLeader, CommaGrouped(sz, s.m_nMultipathRecvLater[1]));
}

// The texts of one nine-bucket histogram block and the n-tile block after it.
struct HistogramTexts
{
    const char *m_pszNone;      // fewer than five samples (leader, total)
    const char *m_pszTitle;     // (leader, total)
    const char *m_pszColumns;   // (leader)
    const char *m_pszCounts;    // (leader, nine counts)
    const char *m_pszPercents;  // (leader, nine percentages)
    const char *m_pszNtileTitle;
    const char *m_pszNtileLabelFmt, *m_pszNtileValueFmt;
};

constexpr int k_nMinDistributionSamples = 5;

template <size_t NNtiles>
void HistogramBlockToText(const char *pszLeader, const int (&h)[9], const HistogramTexts &texts,
                          const NtileEntry (&arNtiles)[NNtiles], CUtlBuffer &buf)
{
    const int64 t = SumOf(h);
    if (t < k_nMinDistributionSamples) {
        buf.Printf(texts.m_pszNone, pszLeader, (long long)t);
        return;
    }
    const double f = 100.0 / double(t);
    buf.Printf(texts.m_pszTitle, pszLeader, (long long)t);
    buf.Printf(texts.m_pszColumns, pszLeader);
    buf.Printf(texts.m_pszCounts, pszLeader, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8]);
    buf.Printf(texts.m_pszPercents, pszLeader, h[0] * f, h[1] * f, h[2] * f, h[3] * f, h[4] * f, h[5] * f, h[6] * f,
               h[7] * f, h[8] * f);
    NtileBlockToText(pszLeader, texts.m_pszNtileTitle, arNtiles, texts.m_pszNtileLabelFmt, texts.m_pszNtileValueFmt,
                     buf);
}

void PingDistributionToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    static const HistogramTexts k_texts = {
        "%sNo ping distribution available.  (%lld samples)\n",
        "%sPing histogram: (%lld total samples)\n",
        "%s         0-25    25-50    50-75   75-100  100-125  125-150  150-200  200-300     300+\n",
        "%s    %9d%9d%9d%9d%9d%9d%9d%9d%9d\n",
        "%s    %8.1f%%%8.1f%%%8.1f%%%8.1f%%%8.1f%%%8.1f%%%8.1f%%%8.1f%%%8.1f%%\n",
        "Ping distribution:",
        "%7s",
        "%5dms",
    };
    const NtileEntry arNtiles[] = {{"5th", s.m_nPingNtile5th},
                                   {"50th", s.m_nPingNtile50th},
                                   {"75th", s.m_nPingNtile75th},
                                   {"95th", s.m_nPingNtile95th},
                                   {"98th", s.m_nPingNtile98th}};
    HistogramBlockToText(pszLeader, s.m_nPingHistogram, k_texts, arNtiles, buf);
}

void QualityDistributionToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    static const HistogramTexts k_texts = {
        "%sNo connection quality distribution available.  (%lld measurement intervals)\n",
        "%sConnection quality histogram: (%lld measurement intervals)\n",
        "%s    perfect    99+  97-99  95-97  90-95  75-90  50-75    <50   dead\n",
        "%s    %7d%7d%7d%7d%7d%7d%7d%7d%7d\n",
        "%s    %6.1f%%%6.1f%%%6.1f%%%6.1f%%%6.1f%%%6.1f%%%6.1f%%%6.1f%%%6.1f%%\n",
        "Connection quality distribution:",
        "%6s",
        "%5d%%",
    };
    const NtileEntry arNtiles[] = {{"50th", s.m_nQualityNtile50th},
                                   {"25th", s.m_nQualityNtile25th},
                                   {"5th", s.m_nQualityNtile5th},
                                   {"2nd", s.m_nQualityNtile2nd}};
    HistogramBlockToText(pszLeader, s.m_nQualityHistogram, k_texts, arNtiles, buf);
}

void JitterHistogramToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    const int *h = s.m_nJitterHistogram;
    const int64 t = SumOf(s.m_nJitterHistogram);
    if (t < 1) {
        buf.Printf("%sLatency variance histogram not available\n", pszLeader);
        return;
    }
    const double f = 100.0 / double(t);
    buf.Printf("%sLatency variance histogram: (%lld total measurements)\n", pszLeader, (long long)t);
    buf.Printf("%s          <1     1-2     2-5    5-10   10-20     >20\n", pszLeader);
    buf.Printf("%s    %8d%8d%8d%8d%8d%8d\n", pszLeader, h[0], h[1], h[2], h[3], h[4], h[5]);
    buf.Printf("%s    %7.1f%%%7.1f%%%7.1f%%%7.1f%%%7.1f%%%7.1f%%\n", pszLeader, h[0] * f, h[1] * f, h[2] * f, h[3] * f,
               h[4] * f, h[5] * f);
}

void ConnectionStateToText(const KelvoNetConnectionInfo_t &info, CUtlBuffer &buf)
{
    switch (info.m_eState) {
    case k_EKelvoNetworkingConnectionState_None:
        buf.Printf("End-to-end connection: closed, reason code %d.  (%s)\n", info.m_eEndReason, info.m_szEndDebug);
        break;
    case k_EKelvoNetworkingConnectionState_Connecting:
        buf.Printf("End-to-end connection: connecting\n");
        break;
    case k_EKelvoNetworkingConnectionState_FindingRoute:
        buf.Printf("End-to-end connection: performing rendezvous\n");
        break;
    case k_EKelvoNetworkingConnectionState_Connected:
        buf.Printf("End-to-end connection: connected\n");
        break;
    case k_EKelvoNetworkingConnectionState_ClosedByPeer:
        buf.Printf("End-to-end connection: closed by remote host, reason code %d.  (%s)\n", info.m_eEndReason,
                   info.m_szEndDebug);
        break;
    case k_EKelvoNetworkingConnectionState_ProblemDetectedLocally:
        buf.Printf("End-to-end connection: closed due to problem detected locally, reason code %d.  (%s)\n",
                   info.m_eEndReason, info.m_szEndDebug);
        break;
    default:
        buf.Printf("End-to-end connection: BUG: invalid state %d!\n", info.m_eState);
        break;
    }
}

void RelayLinesToText(const DetailedConnectionStatus &status, CUtlBuffer &buf)
{
    if (status.m_szPrimaryRelayName[0]) {
        const int nFrontPing = status.m_linkStatsPrimaryRelay.m_latest.m_nPingMS;
        buf.Printf("Primary router: %s", status.m_szPrimaryRelayName);
        if (status.m_nPrimaryRelayBackPing < 0)
            buf.Printf("  Ping to relay = %d\n", nFrontPing);
        else
            buf.Printf("  Ping = %d+%d=%d (front+back=total)\n", nFrontPing, status.m_nPrimaryRelayBackPing,
                       nFrontPing + status.m_nPrimaryRelayBackPing);
        LinkStatsToText(k_pszLeaderIndent, status.m_linkStatsPrimaryRelay, buf);
        if (status.m_szBackupRelayName[0])
            buf.Printf("Backup router: %s  Ping = %d+%d=%d (front+back=total)\n", status.m_szBackupRelayName,
                       status.m_nBackupRelayFrontPing, status.m_nBackupRelayBackPing,
                       status.m_nBackupRelayFrontPing + status.m_nBackupRelayBackPing);
    } else if (status.m_connectionInfo.m_idPOPRelay != 0) {
        char szCode[k_cchDataCenterCode];
        DataCenterCodeText(szCode, status.m_connectionInfo.m_idPOPRelay);
        buf.Printf("Communicating via relay in '%s'\n", szCode);
    }
}

// A name from a fixed field, NUL-terminated whatever its writer left.
template <size_t N> void TerminateName(char (&sz)[N]) { sz[N - 1] = '\0'; }

} // namespace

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

void LinkStatsInstantaneousToText(const char *pszLeader, const LinkStatsInstantaneous &s, CUtlBuffer &buf)
{
    buf.Printf("%sSent:%6.1f pkts/sec%6.1f K/sec\n", pszLeader, double(s.m_flOutPacketsPerSec),
               double(s.m_flOutBytesPerSec) / 1024.0);
    buf.Printf("%sRecv:%6.1f pkts/sec%6.1f K/sec\n", pszLeader, double(s.m_flInPacketsPerSec),
               double(s.m_flInBytesPerSec) / 1024.0);
    if (s.m_nPingMS >= 0 || s.m_usecMaxJitter >= 0) {
        char szPing[32] = "???";
        char szJitter[32] = "???";
        if (s.m_nPingMS >= 0)
            std::snprintf(szPing, sizeof(szPing), "%d", s.m_nPingMS);
        if (s.m_usecMaxJitter >= 0)
            std::snprintf(szJitter, sizeof(szJitter), "%.1f", double(s.m_usecMaxJitter) * 0.001);
        buf.Printf("%sPing:%sms    Max latency variance: %sms\n", pszLeader, szPing, szJitter);
    }
    if (s.m_flPacketsDroppedPct >= 0.0f && s.m_flPacketsWeirdSequenceNumberPct >= 0.0f) {
        char szQuality[k_cchLinkStatsPercentText], szDropped[k_cchLinkStatsPercentText],
            szWeird[k_cchLinkStatsPercentText];
        LinkStatsPercentText(szQuality, 1.0f - s.m_flPacketsDroppedPct - s.m_flPacketsWeirdSequenceNumberPct);
        LinkStatsPercentText(szDropped, s.m_flPacketsDroppedPct);
        LinkStatsPercentText(szWeird, s.m_flPacketsWeirdSequenceNumberPct);
        buf.Printf("%sQuality:%5s%%  (Dropped:%4s%%  WeirdSeq:%4s%%)\n", pszLeader, szQuality, szDropped, szWeird);
    }
    if (s.m_nSendRate > 0)
        buf.Printf("%sEst avail bandwidth: %.1fKB/s  \n", pszLeader, double(s.m_nSendRate) / 1024.0);
    if (s.m_nPendingBytes >= 0) {
        char sz[k_cchCommaGrouped];
        buf.Printf("%sBytes buffered: %s\n", pszLeader, CommaGrouped(sz, s.m_nPendingBytes));
    }
}

void LinkStatsLifetimeToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf)
{
    char szPkts[k_cchCommaGrouped], szBytes[k_cchCommaGrouped];
    buf.Printf("%sTotals\n", pszLeader);
    buf.Printf("%s    Sent:%11s pkts %15s bytes\n", pszLeader, CommaGrouped(szPkts, s.m_nPacketsSent),
               CommaGrouped(szBytes, s.m_nBytesSent));
    buf.Printf("%s    Recv:%11s pkts %15s bytes\n", pszLeader, CommaGrouped(szPkts, s.m_nPacketsRecv),
               CommaGrouped(szBytes, s.m_nBytesRecv));
    if (s.m_nPktsRecvSequenced > 0) {
        SequenceLinesToText(pszLeader, s, buf);
        if (s.m_nMultipathRecvSequenced[1] > 0)
            MultipathLinesToText(pszLeader, s, buf);
    }
    PingDistributionToText(pszLeader, s, buf);
    QualityDistributionToText(pszLeader, s, buf);
    JitterHistogramToText(pszLeader, s, buf);
}

void LinkStatsToText(const char *pszLeader, const LinkStats &stats, CUtlBuffer &buf)
{
    const std::string strInner = std::string(pszLeader) + k_pszLeaderIndent;
    const char *pszInner = strInner.c_str();
    buf.Printf("%sCurrent rates:\n", pszLeader);
    LinkStatsInstantaneousToText(pszInner, stats.m_latest, buf);
    buf.Printf("%sLifetime stats:\n", pszLeader);
    LinkStatsLifetimeToText(pszInner, stats.m_lifetime, buf);
    if (stats.m_flAgeLatestRemote < 0.0f) {
        buf.Printf("%sNo rate stats received from remote host\n", pszLeader);
    } else {
        buf.Printf("%sRate stats received from remote host %.1fs ago:\n", pszLeader, double(stats.m_flAgeLatestRemote));
        LinkStatsInstantaneousToText(pszInner, stats.m_latestRemote, buf);
    }
    if (stats.m_flAgeLifetimeRemote < 0.0f) {
        buf.Printf("%sNo lifetime stats received from remote host\n", pszLeader);
    } else {
        buf.Printf("%sLifetime stats received from remote host %.1fs ago:\n", pszLeader,
                   double(stats.m_flAgeLifetimeRemote));
        LinkStatsLifetimeToText(pszInner, stats.m_lifetimeRemote, buf);
    }
}

void ClearDetailedConnectionStatus(DetailedConnectionStatus &status)
{
    status = DetailedConnectionStatus{};
    status.m_linkStatsEndToEnd.Clear();
    status.m_linkStatsPrimaryRelay.Clear();
    status.m_nPrimaryRelayBackPing = -1;
    status.m_nBackupRelayFrontPing = -1;
    status.m_nBackupRelayBackPing = -1;
}

int PrintDetailedConnectionStatus(const DetailedConnectionStatus &statusIn, char *pszBuf, int cbBuf)
{
    // The texts come from fixed fields that other code filled: a copy with their ends sealed.
    DetailedConnectionStatus status = statusIn;
    TerminateName(status.m_connectionInfo.m_szEndDebug);
    TerminateName(status.m_szPrimaryRelayName);
    TerminateName(status.m_szBackupRelayName);

    CUtlBuffer buf(0, k_cbDetailedStatusTextInitial, CUtlBuffer::TEXT_BUFFER);
    const int eConfig = status.m_eNetworkConfigAvailability;
    if (eConfig != k_EKelvoNetworkingAvailability_OK && eConfig != 0) {
        buf.Printf("Network configuration: %s\n", GetAvailabilityString(EKelvoNetworkingAvailability(eConfig)));
        buf.Printf("   Cannot communicate with relays without network config.");
    }
    const int eRouter = status.m_eRouterAvailability;
    if (eRouter != k_EKelvoNetworkingAvailability_OK && eRouter != 0)
        buf.Printf("Router network: %s\n", GetAvailabilityString(EKelvoNetworkingAvailability(eRouter)));
    ConnectionStateToText(status.m_connectionInfo, buf);
    if (status.m_connectionInfo.m_idPOPRemote != 0) {
        char szCode[k_cchDataCenterCode];
        DataCenterCodeText(szCode, status.m_connectionInfo.m_idPOPRemote);
        buf.Printf("    Remote host is in data center '%s'\n", szCode);
    }
    if (status.m_linkStatsEndToEnd.m_lifetime.m_nPacketsSent > 0)
        LinkStatsToText(k_pszLeaderIndent, status.m_linkStatsEndToEnd, buf);
    RelayLinesToText(status, buf);
    return CopyStatusText(std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut())), pszBuf, cbBuf);
}

} // namespace KelvoNetworkingSocketsLib
