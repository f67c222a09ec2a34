// CLogRepeatLimiter: the per-kind line budget of the stream client's log.
#include "streaming/client/player/logrepeatlimit.h"

#include <algorithm>
#include <cstring>

namespace {

// The first line of a run left out, as a report quotes it: no line ends, cut on a character
// boundary.
std::string Quote(const char *pszText)
{
    size_t cch = strlen(pszText);
    while (cch > 0 && (pszText[cch - 1] == '\n' || pszText[cch - 1] == '\r'))
        --cch;
    if (cch > k_cchLogReportQuote) {
        cch = k_cchLogReportQuote;
        while (cch > 0 && ((unsigned char)pszText[cch] & 0xC0) == 0x80)
            --cch;
    }
    return std::string(pszText, cch);
}

} // namespace

uint32 CLogRepeatLimiter::KindHash(int nPriority, const char *pszText)
{
    // FNV-1a over the priority and the text, a run of digits counting as one '#'.
    uint32 h = 2166136261u ^ (uint32)nPriority;
    bool bInDigits = false;
    for (const char *p = pszText; *p; ++p) {
        bool bDigit = *p >= '0' && *p <= '9';
        if (bDigit && bInDigits)
            continue;
        bInDigits = bDigit;
        h = (h ^ (uint8)(bDigit ? '#' : *p)) * 16777619u;
    }
    return h;
}

bool CLogRepeatLimiter::BWindowPassed(const Slot_t &slot, uint64 nNow)
{
    return nNow - slot.m_nWindowStart >= k_nLogWindowNanoseconds;
}

void CLogRepeatLimiter::Report(Slot_t &slot, std::vector<LogRepeatReport_t> *pvecReports)
{
    if (slot.m_nLeftOut == 0)
        return;
    pvecReports->push_back({slot.m_nPriority, "... (" + std::to_string(slot.m_nLeftOut) +
                                                  " similar lines left out: " + slot.m_sFirstLeftOut + ")"});
    slot.m_nLeftOut = 0;
    slot.m_sFirstLeftOut.clear();
}

void CLogRepeatLimiter::ReportPassedWindows(uint64 nNow, std::vector<LogRepeatReport_t> *pvecReports)
{
    if (nNow < m_nNextReport)
        return;
    m_nNextReport = UINT64_MAX;
    for (Slot_t &slot : m_rgSlots) {
        if (slot.m_nLeftOut == 0)
            continue;
        if (BWindowPassed(slot, nNow)) {
            Report(slot, pvecReports);
            slot.m_bUsed = false;
        } else {
            m_nNextReport = std::min(m_nNextReport, slot.m_nWindowStart + k_nLogWindowNanoseconds);
        }
    }
}

CLogRepeatLimiter::Slot_t &CLogRepeatLimiter::SlotForKind(uint32 nKind, uint64 nNow,
                                                          std::vector<LogRepeatReport_t> *pvecReports)
{
    for (int i = 0; i < k_nLogKindProbe; ++i) {
        Slot_t &slot = m_rgSlots[(nKind + i) % k_nLogKindSlots];
        if (slot.m_bUsed && slot.m_nKind == nKind)
            return slot;
    }
    for (int i = 0; i < k_nLogKindProbe; ++i) {
        Slot_t &slot = m_rgSlots[(nKind + i) % k_nLogKindSlots];
        if (!slot.m_bUsed || BWindowPassed(slot, nNow)) {
            Report(slot, pvecReports);
            slot.m_bUsed = true;
            slot.m_nKind = nKind;
            slot.m_nWindowStart = nNow;
            slot.m_nAdmitted = 0;
            return slot;
        }
    }
    return m_rgSlots[nKind % k_nLogKindSlots];
}

bool CLogRepeatLimiter::BAdmit(int nPriority, const char *pszText, uint64 nNowNanoseconds,
                               std::vector<LogRepeatReport_t> *pvecReports)
{
    if (!pszText)
        pszText = "";
    // The text is read outside the lock that every thread's lines share.
    const uint32 nKind = KindHash(nPriority, pszText);
    std::lock_guard<std::mutex> lock(m_Mutex);
    ReportPassedWindows(nNowNanoseconds, pvecReports);
    Slot_t &slot = SlotForKind(nKind, nNowNanoseconds, pvecReports);
    if (BWindowPassed(slot, nNowNanoseconds)) {
        Report(slot, pvecReports);
        slot.m_nWindowStart = nNowNanoseconds;
        slot.m_nAdmitted = 0;
    }
    if (slot.m_nAdmitted < k_nLogLinesPerWindow) {
        ++slot.m_nAdmitted;
        return true;
    }
    if (slot.m_nLeftOut++ == 0) {
        slot.m_nPriority = nPriority;
        slot.m_sFirstLeftOut = Quote(pszText);
        m_nNextReport = std::min(m_nNextReport, slot.m_nWindowStart + k_nLogWindowNanoseconds);
    }
    return false;
}

void CLogRepeatLimiter::Flush(std::vector<LogRepeatReport_t> *pvecReports)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Slot_t &slot : m_rgSlots) {
        Report(slot, pvecReports);
        slot.m_bUsed = false;
    }
    m_nNextReport = UINT64_MAX;
}
