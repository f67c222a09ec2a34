// The terminal's fold of repeated log lines.
#include "streaming/client/player/terminalrepeats.h"

#include <utility>

void CTerminalRepeats::ShowCount(const Recent_t &recent, std::vector<TerminalLine_t> *pvecShow)
{
    if (recent.m_cRepeats == 0)
        return;
    std::string sText = recent.m_sText;
    while (!sText.empty() && (sText.back() == '\n' || sText.back() == '\r'))
        sText.pop_back();
    pvecShow->push_back({recent.m_nPriority, "(" + std::to_string(recent.m_cRepeats) +
                                                 (recent.m_cRepeats == 1 ? " more time" : " more times") +
                                                 ", only in the log: " + sText + ")"});
}

void CTerminalRepeats::Line(int nPriority, const char *pszText, std::vector<TerminalLine_t> *pvecShow)
{
    const std::string sText = pszText ? pszText : "";
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_vecRecent.begin(); it != m_vecRecent.end(); ++it) {
        if (it->m_nPriority == nPriority && it->m_sText == sText) {
            // The line came last now: a line that keeps coming stays among the recent ones
            // however many different lines come between its comings.
            Recent_t recent = std::move(*it);
            ++recent.m_cRepeats;
            m_vecRecent.erase(it);
            m_vecRecent.push_back(std::move(recent));
            return;
        }
    }
    if (m_vecRecent.size() >= (size_t)k_nTerminalRecentLines) {
        ShowCount(m_vecRecent.front(), pvecShow);
        m_vecRecent.erase(m_vecRecent.begin());
    }
    m_vecRecent.push_back({nPriority, sText, 0});
    pvecShow->push_back({nPriority, sText});
}

void CTerminalRepeats::Flush(std::vector<TerminalLine_t> *pvecShow)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const Recent_t &recent : m_vecRecent)
        ShowCount(recent, pvecShow);
    m_vecRecent.clear();
}
