// The terminal's fold of repeated log lines: a line that comes again while it is among the last
// few shown is counted, and the count is shown when it leaves them or at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streaming/client/player/terminalrepeats.h"

namespace {

// What the terminal shows for the lines, one text a line, then what the end shows.
std::vector<std::string> Shown(const std::vector<std::string> &vecLines)
{
    CTerminalRepeats repeats;
    std::vector<TerminalLine_t> vecShow;
    for (const std::string &s : vecLines)
        repeats.Line(4, s.c_str(), &vecShow);
    repeats.Flush(&vecShow);
    std::vector<std::string> vec;
    for (const TerminalLine_t &line : vecShow)
        vec.push_back(line.m_sText);
    return vec;
}

} // namespace

TEST(TerminalRepeatsRegressions, ARunOfOneLineIsShownOnceWithItsCount)
{
    const std::string sStart = "CStreamTransportClient starting Remote Client service connection\n";
    struct Row_t
    {
        std::vector<std::string> m_vecLines;
        std::vector<std::string> m_vecShown;
    } rows[] = {
        // The service restarted on every frame, a progress line every 2 s between.
        {{sStart, sStart, "Waiting 8 s\n", sStart, sStart, "Waiting 6 s\n", sStart},
         {sStart, "Waiting 8 s\n", "Waiting 6 s\n", "(4 more times, only in the log: " + sStart.substr(0, sStart.size() - 1) + ")"}},
        // Different lines are all shown, none counted.
        {{"a\n", "b\n", "c\n"}, {"a\n", "b\n", "c\n"}},
        // A line that left the recent ones is shown again; its count came when it left.
        {{"a\n", "a\n", "b\n", "c\n", "d\n", "e\n", "a\n"},
         {"a\n", "b\n", "c\n", "d\n", "(1 more time, only in the log: a)", "e\n", "a\n"}},
    };
    for (const Row_t &row : rows)
        EXPECT_EQ(Shown(row.m_vecLines), row.m_vecShown);
}

TEST(TerminalRepeatsRegressions, TheSameTextAtAnotherPriorityIsAnotherLine)
{
    CTerminalRepeats repeats;
    std::vector<TerminalLine_t> vecShow;
    repeats.Line(4, "x", &vecShow);
    repeats.Line(5, "x", &vecShow);
    repeats.Line(5, "x", &vecShow);
    repeats.Flush(&vecShow);
    ASSERT_EQ(vecShow.size(), 3u);
    EXPECT_EQ(vecShow[1].m_nPriority, 5);
    EXPECT_EQ(vecShow[2].m_nPriority, 5);
    EXPECT_EQ(vecShow[2].m_sText, "(1 more time, only in the log: x)");
}
