// The link-statistics text behind GetDetailedConnectionStatus: the detailed status record that
// the connection, the message protocol and the transport fill, its clear and print, the text of
// one link's statistics (rates, lifetime totals and histograms, the peer's figures), and the
// small pieces those texts are made of (percent text, comma-grouped integers, data-center
// codes, the copy into a caller's buffer). Pure functions of their arguments; any thread.
#pragma once

#include <string>

#include "kelvonetworkingsockets/kelvonetworkingmessages.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_stats.h"
#include "kutil/utlbuffer.h"

namespace KelvoNetworkingSocketsLib {

constexpr int k_cchLinkStatsPercentText = 32;
constexpr int k_cchCommaGrouped = 32;
constexpr int k_cchDataCenterCode = 5;
constexpr int k_cchDetailedStatusRelayName = 64;
// The text buffer's first allocation; it grows when a text is longer.
constexpr int k_cbDetailedStatusTextInitial = 8192;
// GetDetailedConnectionStatus adds this to a needed size, leaving room for the text to grow
// before the caller asks again.
constexpr int k_cbDetailedStatusSizeSlack = 1024;
// The longest n-tile labels or values line of the lifetime text.
constexpr int k_cchLinkStatsNtileLine = 256;

// A connection's status at one moment, filled under the locks and printed after them.
struct DetailedConnectionStatus
{
    KelvoNetConnectionInfo_t m_connectionInfo;
    // The kind of transport, set by the transport (0 while none says); not printed.
    int m_eTransportKind;
    // Availabilities (EKelvoNetworkingAvailability values; 0 never asked, 100 OK).
    int m_eNetworkConfigAvailability;
    int m_eRouterAvailability;
    LinkStats m_linkStatsEndToEnd;
    // Message counters of the message protocol; not printed.
    int64 m_nReliableMessagesSent, m_nUnreliableMessagesSent;
    int64 m_nReliableMessagesRecv, m_nUnreliableMessagesRecv;
    // The relay in use (empty name: not relayed) and the backup relay.
    char m_szPrimaryRelayName[k_cchDetailedStatusRelayName];
    KelvoNetworkingIPAddr m_addrPrimaryRelay;
    LinkStats m_linkStatsPrimaryRelay;
    int m_nPrimaryRelayBackPing;
    char m_szBackupRelayName[k_cchDetailedStatusRelayName];
    KelvoNetworkingPOPID m_idBackupRelayPOP;
    KelvoNetworkingIPAddr m_addrBackupRelay;
    int m_nBackupRelayFrontPing, m_nBackupRelayBackPing;
};

// Zeroes the record, clears both link statistics and sets the three relay pings to -1 (none).
void ClearDetailedConnectionStatus(DetailedConnectionStatus &status);
// The status as text into pszBuf (cbBuf bytes): as much as fits and a NUL. Returns 0 when
// everything fit, else the size the whole text needs with its NUL (also without a buffer or
// with cbBuf <= 0, when nothing is written).
int PrintDetailedConnectionStatus(const DetailedConnectionStatus &status, char *pszBuf, int cbBuf);

// The texts of one link's statistics, each line led by pszLeader, appended to buf (text mode).
void LinkStatsToText(const char *pszLeader, const LinkStats &stats, CUtlBuffer &buf);
void LinkStatsInstantaneousToText(const char *pszLeader, const LinkStatsInstantaneous &s, CUtlBuffer &buf);
void LinkStatsLifetimeToText(const char *pszLeader, const LinkStatsLifetime &s, CUtlBuffer &buf);

// flFraction (0..1) as percent: "???" when negative, "%.2f" below 9.5, "%.1f" below 99.5,
// else "%.0f".
void LinkStatsPercentText(char (&szBuf)[k_cchLinkStatsPercentText], float flFraction);
// n with a comma between groups of three digits, "-" in front when negative; returns szBuf.
// Never fails: every int64 fits (INT64_MIN takes 27 of the 32 bytes).
const char *CommaGrouped(char (&szBuf)[k_cchCommaGrouped], int64 n);
// The code's bits 23-16, 15-8, 7-0 and 31-24 as characters, NUL-terminated (a zero top byte
// ends the text after three).
void DataCenterCodeText(char (&szBuf)[k_cchDataCenterCode], uint32 nCode);
// Copies strText into pszBuf (cbBuf bytes): min(n, cbBuf) - 1 characters and a NUL, n being the
// text length + 1. Returns 0 when everything fit, else n (also without a buffer or with
// cbBuf <= 0, when nothing is written).
int CopyStatusText(const std::string &strText, char *pszBuf, int cbBuf);

} // namespace KelvoNetworkingSocketsLib
