// The terminal's fold of repeated log lines: a line that comes again while it is among the last
// few shown is counted, and the count is shown when it leaves them or at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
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
    };
    for (const Row_t &row : rows)
        EXPECT_EQ(Shown(row.m_vecLines), row.m_vecShown);

    // The service restarted while other lines come, more of them than the terminal keeps (each
    // progress line is new): the line stays one of the recent ones while it keeps coming.
    std::vector<std::string> vecRestarts = {sStart}, vecRestartsShown = {sStart};
    for (int i = 0; i < k_nTerminalRecentLines + 2; ++i) {
        vecRestarts.push_back("Waiting " + std::to_string(2 * i) + " s\n");
        vecRestartsShown.push_back(vecRestarts.back());
        vecRestarts.push_back(sStart);
    }
    vecRestartsShown.push_back("(" + std::to_string(k_nTerminalRecentLines + 2) +
                               " more times, only in the log: " + sStart.substr(0, sStart.size() - 1) + ")");
    EXPECT_EQ(Shown(vecRestarts), vecRestartsShown);

    // A line that left the recent ones, after as many other lines as the terminal keeps, is
    // shown again; its count came when it left.
    std::vector<std::string> vecLines = {"a\n", "a\n"}, vecShown = {"a\n"};
    for (int i = 0; i < k_nTerminalRecentLines; ++i) {
        vecLines.push_back("other " + std::to_string(i) + "\n");
        if (i == k_nTerminalRecentLines - 1)
            vecShown.push_back("(1 more time, only in the log: a)");
        vecShown.push_back(vecLines.back());
    }
    vecLines.push_back("a\n");
    vecShown.push_back("a\n");
    EXPECT_EQ(Shown(vecLines), vecShown);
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

// Log lines come from the session's, the audio's and the library's threads at once: every line
// is either shown or counted, once.
TEST(TerminalRepeatsRegressions, LinesFromManyThreadsAreEachShownOrCountedOnce)
{
    constexpr int k_cThreads = 4, k_cLines = 2000;
    CTerminalRepeats repeats;
    std::vector<std::vector<TerminalLine_t>> vecShownBy(k_cThreads);
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < k_cThreads; ++t)
        vecThreads.emplace_back([&, t] {
            // Two lines all threads share and one of the thread's own, so that lines leave the
            // recent ones and are counted while others come.
            const std::string sOwn = "own " + std::to_string(t) + "\n";
            for (int i = 0; i < k_cLines; ++i)
                repeats.Line(4, i % 3 == 0 ? sOwn.c_str() : i % 3 == 1 ? "shared a\n" : "shared b\n", &vecShownBy[t]);
        });
    for (std::thread &thread : vecThreads)
        thread.join();
    std::vector<TerminalLine_t> vecShown;
    for (const std::vector<TerminalLine_t> &vec : vecShownBy)
        vecShown.insert(vecShown.end(), vec.begin(), vec.end());
    repeats.Flush(&vecShown);
    uint64_t cLines = 0;
    for (const TerminalLine_t &line : vecShown) {
        const std::string &s = line.m_sText;
        cLines += s.rfind("(", 0) == 0 ? strtoull(s.c_str() + 1, nullptr, 10) : 1;
    }
    EXPECT_EQ(cLines, (uint64_t)k_cThreads * k_cLines);
}
