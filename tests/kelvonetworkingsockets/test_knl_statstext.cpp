// The link-statistics text: percent text, comma grouping, data-center codes, the copy of a
// status text into a caller's buffer, the lifetime text's rules, and the detailed status of
// three fixed records against their expected texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_status.h"
#include "knl_assertlog.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

TEST(KnlStatsText, PercentText)
{
    const std::pair<float, const char *> rows[] = {
        {0.004f, "0.40"}, {0.25f, "25.0"}, {0.0999f, "10.0"}, {0.999f, "100"}, {-1.0f, "???"}, {0.0f, "0.00"}};
    for (const auto &[fl, psz] : rows) {
        char sz[k_cchLinkStatsPercentText];
        LinkStatsPercentText(sz, fl);
        EXPECT_STREQ(sz, psz) << fl;
    }
}

TEST(KnlStatsText, CommaGrouping)
{
    const std::pair<int64, const char *> rows[] = {{7, "7"},
                                                   {999, "999"},
                                                   {1000, "1,000"},
                                                   {1234567, "1,234,567"},
                                                   {-1234, "-1,234"},
                                                   {0, "0"},
                                                   {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto &[n, psz] : rows) {
        char sz[k_cchCommaGrouped];
        EXPECT_STREQ(CommaGrouped(sz, n), psz) << n;
    }
}

TEST(KnlStatsText, DataCenterCodes)
{
    char sz[k_cchDataCenterCode];
    DataCenterCodeText(sz, ('a' << 16) | ('b' << 8) | 'c');
    EXPECT_STREQ(sz, "abc");
    DataCenterCodeText(sz, (uint32('d') << 24) | ('a' << 16) | ('b' << 8) | 'c');
    EXPECT_STREQ(sz, "abcd");
}

TEST(KnlStatsText, CopyIntoCallerBuffer)
{
    const std::string strText = "End-to-end connection: connected\n";
    const int n = int(strText.size()) + 1;
    EXPECT_EQ(CopyStatusText(strText, nullptr, 100), n);
    char buf[100];
    EXPECT_EQ(CopyStatusText(strText, buf, 0), n);
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(CopyStatusText(strText, buf, 10), n);
    EXPECT_EQ(std::string(buf, 10), strText.substr(0, 9) + '\0');
    EXPECT_EQ(buf[10], 'x');
    EXPECT_EQ(CopyStatusText(strText, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, strText.c_str());
}

std::string LifetimeText(const LinkStatsLifetime &s)
{
    CUtlBuffer buf(0, 0, CUtlBuffer::TEXT_BUFFER);
    LinkStatsLifetimeToText("> ", s, buf);
    return std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut()));
}

LinkStatsLifetime EmptyLifetime()
{
    LinkStatsLifetime s;
    s.Clear();
    return s;
}

TEST(KnlStatsText, LifetimeWithoutSequencedPacketsHasOnlyTheTotals)
{
    LinkStatsLifetime s = EmptyLifetime();
    s.m_nPacketsSent = 1234567;
    s.m_nBytesSent = 1000;
    s.m_nPacketsRecv = -1234;
    s.m_nBytesRecv = 7;
    EXPECT_EQ(LifetimeText(s), "> Totals\n"
                               ">     Sent:  1,234,567 pkts           1,000 bytes\n"
                               ">     Recv:     -1,234 pkts               7 bytes\n"
                               "> No ping distribution available.  (0 samples)\n"
                               "> No connection quality distribution available.  (0 measurement intervals)\n"
                               "> Latency variance histogram not available\n");
}

TEST(KnlStatsText, PingDistributionNeedsFiveSamplesAndNtiles)
{
    LinkStatsLifetime s = EmptyLifetime();
    s.m_nPingHistogram[0] = 3;
    s.m_nPingHistogram[8] = 1;
    EXPECT_NE(LifetimeText(s).find("> No ping distribution available.  (4 samples)\n"), std::string::npos);
    // Five samples, but fewer than two percentile samples: every n-tile is -1.
    s.m_nPingHistogram[4] = 1;
    std::string strText = LifetimeText(s);
    EXPECT_NE(strText.find("> Ping histogram: (5 total samples)\n"
                           ">          0-25    25-50    50-75   75-100  100-125  125-150  150-200  200-300     300+\n"
                           ">             3        0        0        0        1        0        0        0        1\n"
                           ">         60.0%     0.0%     0.0%     0.0%    20.0%     0.0%     0.0%     0.0%    20.0%\n"
                           "> No connection"),
              std::string::npos)
        << strText;
    // The n-tiles present, in order, each in its column.
    s.m_nPingNtile50th = 31;
    s.m_nPingNtile98th = 250;
    strText = LifetimeText(s);
    EXPECT_NE(strText.find("> Ping distribution:\n"
                           ">    50th   98th\n"
                           ">    31ms  250ms\n"),
              std::string::npos)
        << strText;
}

TEST(KnlStatsText, MultipathMismatchIsReportedAndPrinted)
{
    knltest::CAssertLog asserts;
    LinkStatsLifetime s = EmptyLifetime();
    s.m_nPktsRecvSequenced = 10;
    s.m_nMultipathRecvSequenced[0] = 6;
    s.m_nMultipathRecvSequenced[1] = 3;
    s.m_nMultipathRecvLater[0] = 1000;
    const std::string strText = LifetimeText(s);
    EXPECT_TRUE(asserts.BSaw("multipath seq bookkeeping error 6 + 3 != 10"));
    EXPECT_NE(strText.find(">     Recv w seq:         10 pkts\n"
                           ">     Dropped   :          0 pkts   0.00%\n"),
              std::string::npos)
        << strText;
    EXPECT_NE(strText.find(">     Pth0 w seq:          6 pkts\n"
                           ">     Pth1 w seq:          3 pkts\n"
                           ">     Pth0 later:      1,000 pkts\n"
                           ">     Pth1 later:          0 pkts\n"),
              std::string::npos)
        << strText;
    // Consistent counts: silent.
    asserts.Clear();
    s.m_nMultipathRecvSequenced[1] = 4;
    LifetimeText(s);
    EXPECT_EQ(asserts.Count(), 0u);
}

TEST(KnlStatsText, PrintIntoCallerBuffers)
{
    DetailedConnectionStatus status;
    ClearDetailedConnectionStatus(status);
    status.m_connectionInfo.m_eState = k_EKelvoNetworkingConnectionState_Connecting;
    const std::string strText = "End-to-end connection: connecting\n";
    const int n = int(strText.size()) + 1;
    EXPECT_EQ(PrintDetailedConnectionStatus(status, nullptr, 0), n);
    char buf[200];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(PrintDetailedConnectionStatus(status, buf, 0), n);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(PrintDetailedConnectionStatus(status, buf, 10), n);
    EXPECT_EQ(std::string(buf, 10), strText.substr(0, 9) + '\0');
    EXPECT_EQ(PrintDetailedConnectionStatus(status, buf, sizeof(buf)), 0);
    EXPECT_EQ(std::string(buf), strText);
}

TEST(KnlStatsText, StatesAvailabilitiesAndRelayCode)
{
    DetailedConnectionStatus status;
    ClearDetailedConnectionStatus(status);
    EXPECT_EQ(status.m_nPrimaryRelayBackPing, -1);
    EXPECT_EQ(status.m_nBackupRelayFrontPing, -1);
    EXPECT_EQ(status.m_nBackupRelayBackPing, -1);
    EXPECT_EQ(status.m_linkStatsEndToEnd.m_flAgeLatestRemote, -1.0f);
    EXPECT_EQ(status.m_linkStatsPrimaryRelay.m_lifetime.m_nPingNtile5th, -1);
    const struct
    {
        int m_eState;
        const char *m_pszLine;
    } rows[] = {
        {0, "End-to-end connection: closed, reason code 1001.  (%s bye)\n"},
        {2, "End-to-end connection: performing rendezvous\n"},
        {3, "End-to-end connection: connected\n"},
        {4, "End-to-end connection: closed by remote host, reason code 1001.  (%s bye)\n"},
        {5, "End-to-end connection: closed due to problem detected locally, reason code 1001.  (%s bye)\n"},
        {9, "End-to-end connection: BUG: invalid state 9!\n"},
    };
    char buf[1024];
    for (const auto &r : rows) {
        ClearDetailedConnectionStatus(status);
        status.m_connectionInfo.m_eState = r.m_eState;
        status.m_connectionInfo.m_eEndReason = 1001;
        std::strcpy(status.m_connectionInfo.m_szEndDebug, "%s bye");
        ASSERT_EQ(PrintDetailedConnectionStatus(status, buf, sizeof(buf)), 0);
        EXPECT_STREQ(buf, r.m_pszLine);
    }
    ClearDetailedConnectionStatus(status);
    status.m_connectionInfo.m_eState = 1;
    status.m_eNetworkConfigAvailability = k_EKelvoNetworkingAvailability_Retrying;
    status.m_eRouterAvailability = k_EKelvoNetworkingAvailability_Failed;
    status.m_connectionInfo.m_idPOPRelay = (uint32('d') << 24) | ('a' << 16) | ('b' << 8) | 'c';
    ASSERT_EQ(PrintDetailedConnectionStatus(status, buf, sizeof(buf)), 0);
    EXPECT_STREQ(buf, "Network configuration: Retrying\n"
                      "   Cannot communicate with relays without network config."
                      "Router network: Failed\n"
                      "End-to-end connection: connecting\n"
                      "Communicating via relay in 'abcd'\n");
}

// ---- three fixed records and the texts they must print ----

uint32 Code(const char *psz)
{
    return (uint32(uint8(psz[0])) << 16) | (uint32(uint8(psz[1])) << 8) | uint8(psz[2]);
}

void FillOurStats(LinkStats &stats)
{
    LinkStatsInstantaneous &r = stats.m_latest;
    r.m_flOutPacketsPerSec = 123.44f;
    r.m_flOutBytesPerSec = 150000.0f;
    r.m_flInPacketsPerSec = 98.7f;
    r.m_flInBytesPerSec = 65536.0f;
    r.m_nPingMS = 23;
    r.m_flPacketsDroppedPct = 0.004f;
    r.m_flPacketsWeirdSequenceNumberPct = 0.001f;
    r.m_usecMaxJitter = 1500;
    r.m_nSendRate = 262144;
    r.m_nPendingBytes = 12345;
    LinkStatsLifetime &l = stats.m_lifetime;
    l.m_nConnectedSeconds = 3600;
    l.m_nPacketsSent = 444000;
    l.m_nBytesSent = 500000000;
    l.m_nPacketsRecv = 355000;
    l.m_nBytesRecv = 400000000;
    l.m_nPktsRecvSequenced = 354000;
    l.m_nPktsRecvDropped = 1234;
    l.m_nPktsRecvOutOfOrder = 56;
    l.m_nPktsRecvOutOfOrderCorrected = 12;
    l.m_nPktsRecvDuplicate = 3;
    l.m_nPktsRecvLurch = 1;
    const int arPing[] = {100, 200, 50, 10, 5, 0, 1, 0, 2};
    const int arQuality[] = {700, 20, 5, 3, 1, 0, 0, 0, 1};
    const int arJitter[] = {5000, 300, 100, 20, 5, 1};
    std::memcpy(l.m_nPingHistogram, arPing, sizeof(arPing));
    std::memcpy(l.m_nQualityHistogram, arQuality, sizeof(arQuality));
    std::memcpy(l.m_nJitterHistogram, arJitter, sizeof(arJitter));
    l.m_nPingNtile5th = 12;
    l.m_nPingNtile50th = 22;
    l.m_nPingNtile75th = 30;
    l.m_nPingNtile95th = 60;
    l.m_nPingNtile98th = 110;
    l.m_nQualityNtile50th = 100;
    l.m_nQualityNtile25th = 100;
    l.m_nQualityNtile5th = 99;
    l.m_nQualityNtile2nd = 97;
}

// The peer's figures as they arrive: rates without send rate and pending bytes, a lifetime
// with four ping samples and nothing sequenced.
void FillPeerStats(LinkStats &stats)
{
    LinkStatsInstantaneous &r = stats.m_latestRemote;
    r.m_flOutPacketsPerSec = 98.7f;
    r.m_flOutBytesPerSec = 64000.0f;
    r.m_flInPacketsPerSec = 123.4f;
    r.m_flInBytesPerSec = 149000.0f;
    r.m_nPingMS = 24;
    r.m_flPacketsDroppedPct = 0.0f;
    r.m_flPacketsWeirdSequenceNumberPct = 0.0f;
    stats.m_flAgeLatestRemote = 2.5f;
    LinkStatsLifetime &l = stats.m_lifetimeRemote;
    l.m_nConnectedSeconds = 3590;
    l.m_nPacketsSent = 355100;
    l.m_nBytesSent = 400001024;
    l.m_nPacketsRecv = 443000;
    l.m_nBytesRecv = 499999744;
    l.m_nPingHistogram[1] = 4;
    stats.m_flAgeLifetimeRemote = 17.25f;
}

DetailedConnectionStatus DirectWithRemoteStats()
{
    DetailedConnectionStatus status;
    ClearDetailedConnectionStatus(status);
    status.m_connectionInfo.m_eState = k_EKelvoNetworkingConnectionState_Connected;
    status.m_connectionInfo.m_idPOPRemote = Code("sea");
    FillOurStats(status.m_linkStatsEndToEnd);
    FillPeerStats(status.m_linkStatsEndToEnd);
    return status;
}

DetailedConnectionStatus DirectWithoutRemoteStats()
{
    DetailedConnectionStatus status;
    ClearDetailedConnectionStatus(status);
    status.m_connectionInfo.m_eState = k_EKelvoNetworkingConnectionState_ClosedByPeer;
    status.m_connectionInfo.m_eEndReason = 1000;
    std::strcpy(status.m_connectionInfo.m_szEndDebug, "Session ended");
    LinkStats &stats = status.m_linkStatsEndToEnd;
    stats.m_latest.m_flOutPacketsPerSec = 0.5f;
    stats.m_latest.m_flOutBytesPerSec = 512.0f;
    stats.m_latest.m_nPingMS = -1;
    stats.m_latest.m_usecMaxJitter = 250;
    stats.m_latest.m_nPendingBytes = 0;
    LinkStatsLifetime &l = stats.m_lifetime;
    l.m_nPacketsSent = 7;
    l.m_nBytesSent = 999;
    l.m_nPacketsRecv = 6;
    l.m_nBytesRecv = 1000;
    l.m_nPktsRecvSequenced = 6;
    l.m_bMultipathSendEnabled = true;
    l.m_nMultipathRecvSequenced[0] = 2;
    l.m_nMultipathRecvSequenced[1] = 4;
    l.m_nMultipathRecvLater[1] = 1;
    l.m_nPingHistogram[0] = 5;
    l.m_nPingNtile50th = -1;
    l.m_nJitterHistogram[0] = 2;
    return status;
}

DetailedConnectionStatus RelayedWithBackup()
{
    DetailedConnectionStatus status;
    ClearDetailedConnectionStatus(status);
    status.m_connectionInfo.m_eState = k_EKelvoNetworkingConnectionState_Connected;
    status.m_connectionInfo.m_idPOPRemote = (uint32('2') << 24) | Code("fra");
    status.m_connectionInfo.m_idPOPRelay = Code("ams");
    status.m_eNetworkConfigAvailability = k_EKelvoNetworkingAvailability_OK;
    status.m_eRouterAvailability = k_EKelvoNetworkingAvailability_Attempting;
    std::strcpy(status.m_szPrimaryRelayName, "relay-ams1");
    status.m_nPrimaryRelayBackPing = 31;
    LinkStats &relay = status.m_linkStatsPrimaryRelay;
    relay.m_latest.m_flOutPacketsPerSec = 60.0f;
    relay.m_latest.m_flOutBytesPerSec = 70000.0f;
    relay.m_latest.m_flInPacketsPerSec = 59.94f;
    relay.m_latest.m_flInBytesPerSec = 69999.0f;
    relay.m_latest.m_nPingMS = 12;
    relay.m_latest.m_flPacketsDroppedPct = 0.25f;
    relay.m_latest.m_flPacketsWeirdSequenceNumberPct = 0.0999f;
    relay.m_lifetime.m_nPacketsSent = 1200;
    relay.m_lifetime.m_nBytesSent = 1400000;
    relay.m_lifetime.m_nPacketsRecv = 1199;
    relay.m_lifetime.m_nBytesRecv = 1399000;
    relay.m_lifetime.m_nQualityHistogram[0] = 3;
    relay.m_lifetime.m_nQualityHistogram[2] = 2;
    relay.m_lifetime.m_nQualityNtile50th = 100;
    relay.m_lifetime.m_nQualityNtile25th = 97;
    std::strcpy(status.m_szBackupRelayName, "relay-ams2");
    status.m_nBackupRelayFrontPing = 14;
    status.m_nBackupRelayBackPing = 35;
    return status;
}

std::string Printed(const DetailedConnectionStatus &status)
{
    const int n = PrintDetailedConnectionStatus(status, nullptr, 0);
    std::vector<char> buf(size_t(std::max(n, 1)));
    EXPECT_EQ(PrintDetailedConnectionStatus(status, buf.data(), n), 0);
    return std::string(buf.data());
}

const char *const k_pszGoldenDirect = R"(End-to-end connection: connected
    Remote host is in data center 'sea'
    Current rates:
        Sent: 123.4 pkts/sec 146.5 K/sec
        Recv:  98.7 pkts/sec  64.0 K/sec
        Ping:23ms    Max latency variance: 1.5ms
        Quality:  100%  (Dropped:0.40%  WeirdSeq:0.10%)
        Est avail bandwidth: 256.0KB/s  
        Bytes buffered: 12,345
    Lifetime stats:
        Totals
            Sent:    444,000 pkts     500,000,000 bytes
            Recv:    355,000 pkts     400,000,000 bytes
            Recv w seq:    354,000 pkts
            Dropped   :      1,234 pkts   0.35%
            OutOfOrder:         56 pkts   0.02%
            OOOFixed  :         12 pkts   0.00%
            Duplicate :          3 pkts   0.00%
            SeqLurch  :          1 pkts   0.00%
        Ping histogram: (368 total samples)
                 0-25    25-50    50-75   75-100  100-125  125-150  150-200  200-300     300+
                  100      200       50       10        5        0        1        0        2
                27.2%    54.3%    13.6%     2.7%     1.4%     0.0%     0.3%     0.0%     0.5%
        Ping distribution:
            5th   50th   75th   95th   98th
           12ms   22ms   30ms   60ms  110ms
        Connection quality histogram: (730 measurement intervals)
            perfect    99+  97-99  95-97  90-95  75-90  50-75    <50   dead
                700     20      5      3      1      0      0      0      1
              95.9%   2.7%   0.7%   0.4%   0.1%   0.0%   0.0%   0.0%   0.1%
        Connection quality distribution:
          50th  25th   5th   2nd
          100%  100%   99%   97%
        Latency variance histogram: (5426 total measurements)
                  <1     1-2     2-5    5-10   10-20     >20
                5000     300     100      20       5       1
               92.1%    5.5%    1.8%    0.4%    0.1%    0.0%
    Rate stats received from remote host 2.5s ago:
        Sent:  98.7 pkts/sec  62.5 K/sec
        Recv: 123.4 pkts/sec 145.5 K/sec
        Ping:24ms    Max latency variance: ???ms
        Quality:  100%  (Dropped:0.00%  WeirdSeq:0.00%)
        Bytes buffered: 0
    Lifetime stats received from remote host 17.2s ago:
        Totals
            Sent:    355,100 pkts     400,001,024 bytes
            Recv:    443,000 pkts     499,999,744 bytes
        No ping distribution available.  (4 samples)
        No connection quality distribution available.  (0 measurement intervals)
        Latency variance histogram not available
)";

const char *const k_pszGoldenDirectNoRemote = R"(End-to-end connection: closed by remote host, reason code 1000.  (Session ended)
    Current rates:
        Sent:   0.5 pkts/sec   0.5 K/sec
        Recv:   0.0 pkts/sec   0.0 K/sec
        Ping:???ms    Max latency variance: 0.2ms
        Bytes buffered: 0
    Lifetime stats:
        Totals
            Sent:          7 pkts             999 bytes
            Recv:          6 pkts           1,000 bytes
            Recv w seq:          6 pkts
            Dropped   :          0 pkts   0.00%
            OutOfOrder:          0 pkts   0.00%
            OOOFixed  :          0 pkts   0.00%
            Duplicate :          0 pkts   0.00%
            SeqLurch  :          0 pkts   0.00%
            Pth0 w seq:          2 pkts
            Pth1 w seq:          4 pkts
            Pth0 later:          0 pkts
            Pth1 later:          1 pkts
        Ping histogram: (5 total samples)
                 0-25    25-50    50-75   75-100  100-125  125-150  150-200  200-300     300+
                    5        0        0        0        0        0        0        0        0
               100.0%     0.0%     0.0%     0.0%     0.0%     0.0%     0.0%     0.0%     0.0%
        No connection quality distribution available.  (0 measurement intervals)
        Latency variance histogram: (2 total measurements)
                  <1     1-2     2-5    5-10   10-20     >20
                   2       0       0       0       0       0
              100.0%    0.0%    0.0%    0.0%    0.0%    0.0%
    No rate stats received from remote host
    No lifetime stats received from remote host
)";

const char *const k_pszGoldenRelayed = R"(Router network: Attempting
End-to-end connection: connected
    Remote host is in data center 'fra2'
Primary router: relay-ams1  Ping = 12+31=43 (front+back=total)
    Current rates:
        Sent:  60.0 pkts/sec  68.4 K/sec
        Recv:  59.9 pkts/sec  68.4 K/sec
        Ping:12ms    Max latency variance: ???ms
        Quality: 65.0%  (Dropped:25.0%  WeirdSeq:10.0%)
        Bytes buffered: 0
    Lifetime stats:
        Totals
            Sent:      1,200 pkts       1,400,000 bytes
            Recv:      1,199 pkts       1,399,000 bytes
        No ping distribution available.  (0 samples)
        Connection quality histogram: (5 measurement intervals)
            perfect    99+  97-99  95-97  90-95  75-90  50-75    <50   dead
                  3      0      2      0      0      0      0      0      0
              60.0%   0.0%  40.0%   0.0%   0.0%   0.0%   0.0%   0.0%   0.0%
        Connection quality distribution:
          50th  25th
          100%   97%
        Latency variance histogram not available
    No rate stats received from remote host
    No lifetime stats received from remote host
Backup router: relay-ams2  Ping = 14+35=49 (front+back=total)
)";

TEST(KnlStatsText, GoldenTexts)
{
    EXPECT_EQ(Printed(DirectWithRemoteStats()), k_pszGoldenDirect);
    EXPECT_EQ(Printed(DirectWithoutRemoteStats()), k_pszGoldenDirectNoRemote);
    EXPECT_EQ(Printed(RelayedWithBackup()), k_pszGoldenRelayed);
    // A direct connection has no router lines.
    EXPECT_EQ(Printed(DirectWithRemoteStats()).find("router"), std::string::npos);
}

} // namespace
