// CLogRepeatLimiter: keeps a flood of one kind of log line out of the stream client's log. A
// faulty or hostile host can make the client log one line per bad message, millions of them; a
// healthy stream logs a few hundred lines in all, and a lossy one a line per dropped frame. A line's kind is its priority and its text
// with every run of digits set aside (ids, sizes and addresses vary, the sentence does not).
// Each kind has a slot of its own, found among k_nLogKindProbe slots from its hash, and a slot
// lets k_nLogLinesPerWindow lines through in each window of k_nLogWindowNanoseconds from its
// first line; later lines are counted and left out. When the window has passed (noticed at the
// next line of any kind) or on Flush, a slot with lines left out gives one report:
// "... (N similar lines left out: <the first one>)". A kind that finds all its slots held by
// other kinds in their window shares the first one's budget, so a host that varies its text
// still gets at most k_nLogKindSlots * k_nLogLinesPerWindow lines a window.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kbase/ktypes.h"

constexpr int k_nLogKindSlots = 256;
constexpr int k_nLogKindProbe = 4;
// A stream through a lossy network logs a line per dropped frame: 150 in 10 s at 3% loss, and
// at most the frame rate's 600 a window at 60 frames a second. A flood goes on far past that.
constexpr uint32 k_nLogLinesPerWindow = 1000;
constexpr uint64 k_nLogWindowNanoseconds = 10ull * 1000000000ull;
// A report quotes at most this much of the first line it stands for.
constexpr size_t k_cchLogReportQuote = 160;

// A line that stands for lines left out, at the priority of the first of them.
struct LogRepeatReport_t
{
    int m_nPriority;
    std::string m_sText;
};

class CLogRepeatLimiter
{
public:
    // Decides one line of priority nPriority logged at nNowNanoseconds (boot clock). True: pass
    // it on; false: it was counted and must be left out. Either way reports of slots whose window
    // has passed are appended to *pvecReports, to be passed on before this line. Any thread.
    bool BAdmit(int nPriority, const char *pszText, uint64 nNowNanoseconds, std::vector<LogRepeatReport_t> *pvecReports);
    // Appends a report for every slot with lines left out and starts every slot over. Any thread.
    void Flush(std::vector<LogRepeatReport_t> *pvecReports);

private:
    struct Slot_t
    {
        bool m_bUsed = false;
        uint32 m_nKind = 0;
        uint64 m_nWindowStart = 0;
        uint32 m_nAdmitted = 0;
        uint64 m_nLeftOut = 0;
        int m_nPriority = 0;
        std::string m_sFirstLeftOut;
    };
    // The kind of a line: FNV-1a of its priority and text, a run of digits counting as one '#'
    // (never fails).
    static uint32 KindHash(int nPriority, const char *pszText);
    // Whether the slot's window is over at nNow.
    static bool BWindowPassed(const Slot_t &slot, uint64 nNow);
    // The kind's slot: its own, else a free one or one whose window has passed (its count
    // reported, then claimed with a new window), else the first one it may use (shared); never
    // fails.
    Slot_t &SlotForKind(uint32 nKind, uint64 nNow, std::vector<LogRepeatReport_t> *pvecReports);
    static void Report(Slot_t &slot, std::vector<LogRepeatReport_t> *pvecReports);
    // Reports every slot with lines left out whose window has passed, once the first such window
    // has.
    void ReportPassedWindows(uint64 nNow, std::vector<LogRepeatReport_t> *pvecReports);

    std::mutex m_Mutex;
    Slot_t m_rgSlots[k_nLogKindSlots];
    // When the first window of a slot with lines left out ends (UINT64_MAX: none has any).
    uint64 m_nNextReport = UINT64_MAX;
};
