// CTerminalRepeats: keeps a line that comes again and again off the terminal. A session that
// cannot reach a service restarts it on every frame while its signals wait and logs each start:
// the log file keeps every line, and the terminal shows such a line once, then how many more
// times it came. A line counts as a repeat while it is one of the k_nTerminalRecentLines
// different lines that came last, so the lines that come between (a progress line every 2 s,
// another failing request) do not end its run; its count is shown when k_nTerminalRecentLines
// other lines came after it, or at Flush.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr int k_nTerminalRecentLines = 8;

// A line for the terminal, at the priority of the line it stands for.
struct TerminalLine_t
{
    int m_nPriority;
    std::string m_sText;
};

class CTerminalRepeats
{
public:
    // Decides one line: *pvecShow gets what to show now, in order (the counts of lines that
    // leave the recent ones, then this line unless it is a repeat). Any thread; never fails.
    void Line(int nPriority, const char *pszText, std::vector<TerminalLine_t> *pvecShow);
    // Appends the count of every recent line that came again since it was shown, and forgets
    // them all. Any thread.
    void Flush(std::vector<TerminalLine_t> *pvecShow);

private:
    struct Recent_t
    {
        int m_nPriority = 0;
        std::string m_sText;
        uint64_t m_cRepeats = 0;
    };
    // The count line of a recent line that came again; nothing for one that did not.
    static void ShowCount(const Recent_t &recent, std::vector<TerminalLine_t> *pvecShow);

    std::mutex m_Mutex;
    // The line that came last at the end; at most k_nTerminalRecentLines.
    std::vector<Recent_t> m_vecRecent;
};
