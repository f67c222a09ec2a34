// Small text pieces of the link-statistics dumps: a fraction as percent text, integers with
// comma-grouped digits, a data-center code as its characters, and the copy of a finished status
// text into a caller's buffer. Pure functions of their arguments; any thread.
#pragma once

#include <string>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

constexpr int k_cchLinkStatsPercentText = 32;
constexpr int k_cchCommaGrouped = 32;
constexpr int k_cchDataCenterCode = 5;

// flFraction (0..1) as percent: "???" when negative, "%.2f" below 9.5, "%.1f" below 99.5,
// else "%.0f".
void LinkStatsPercentText(char (&szBuf)[k_cchLinkStatsPercentText], float flFraction);
// n with a comma between groups of three digits, "-" in front when negative.
const char *CommaGrouped(char (&szBuf)[k_cchCommaGrouped], int64 n);
// The code's bits 23-16, 15-8, 7-0 and 31-24 as characters, NUL-terminated (a zero top byte
// ends the text after three).
void DataCenterCodeText(char (&szBuf)[k_cchDataCenterCode], uint32 nCode);
// Copies strText into pszBuf (cbBuf bytes): min(n, cbBuf) - 1 characters and a NUL, n being the
// text length + 1. Returns 0 when everything fit, else n (also without a buffer or with
// cbBuf <= 0, when nothing is written).
int CopyStatusText(const std::string &strText, char *pszBuf, int cbBuf);

} // namespace KelvoNetworkingSocketsLib
