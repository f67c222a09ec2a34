// The repeat limit of the stream client's log: which lines are one kind, the budget of a window,
// and the reports that stand for the lines left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "streaming/client/player/logrepeatlimit.h"

namespace {

constexpr uint64 k_nStart = 5000000000ull;

// Lets k_nLogLinesPerWindow lines of pszFirst through at nNow; true when all passed and no report
// came.
bool FillWindow(CLogRepeatLimiter &limiter, const char *pszFirst, uint64 nNow)
{
    std::vector<LogRepeatReport_t> vecReports;
    for (uint32 i = 0; i < k_nLogLinesPerWindow; ++i)
        if (!limiter.BAdmit(6, pszFirst, nNow, &vecReports))
            return false;
    return vecReports.empty();
}

struct KindCase
{
    const char *pszName;
    int nPriority;
    const char *pszText;
    bool bSameKind;
};

} // namespace

// A window full of "Refusing HID input reports of length 12": which next line is the same kind.
TEST(LogRepeatLimiter, LinesDifferingOnlyInNumbersAreOneKind)
{
    const KindCase cases[] = {
        {"same text", 6, "Refusing HID input reports of length 12\n", true},
        {"other number", 6, "Refusing HID input reports of length 4096\n", true},
        {"number of another width", 6, "Refusing HID input reports of length 7\n", true},
        {"other words", 6, "Failed to parse CHIDMessageToRemote\n", false},
        {"other priority", 5, "Refusing HID input reports of length 12\n", false},
        {"digits where letters were", 6, "Refusing HID input reports of length 12 x\n", false},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        CLogRepeatLimiter limiter;
        ASSERT_TRUE(FillWindow(limiter, "Refusing HID input reports of length 12\n", k_nStart));
        std::vector<LogRepeatReport_t> vecReports;
        EXPECT_EQ(limiter.BAdmit(c.nPriority, c.pszText, k_nStart + 1, &vecReports), !c.bSameKind);
        EXPECT_TRUE(vecReports.empty());
    }
}

// The lines past the budget are counted; the window's end (seen at the next line of any kind)
// gives one report at the first left-out line's priority, quoting it, and the kind starts over.
TEST(LogRepeatLimiter, WindowEndReportsTheCountAndStartsOver)
{
    CLogRepeatLimiter limiter;
    std::vector<LogRepeatReport_t> vecReports;
    ASSERT_TRUE(FillWindow(limiter, "Failed to parse CHIDMessageToRemote\n", k_nStart));
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(limiter.BAdmit(6, "Failed to parse CHIDMessageToRemote\n", k_nStart + k_nLogWindowNanoseconds - 1,
                                    &vecReports));
    EXPECT_TRUE(vecReports.empty()) << "reported before the window ended";

    // Another kind's line after the window: the report comes first, both lines pass.
    EXPECT_TRUE(limiter.BAdmit(4, "Session state Streaming -> Stopping", k_nStart + k_nLogWindowNanoseconds, &vecReports));
    ASSERT_EQ(vecReports.size(), 1u);
    EXPECT_EQ(vecReports[0].m_nPriority, 6);
    EXPECT_EQ(vecReports[0].m_sText, "... (1000 similar lines left out: Failed to parse CHIDMessageToRemote)");
    vecReports.clear();
    EXPECT_TRUE(FillWindow(limiter, "Failed to parse CHIDMessageToRemote\n", k_nStart + k_nLogWindowNanoseconds + 1));
}

// Flush reports every kind with lines left out, in one report each, and nothing for the others.
TEST(LogRepeatLimiter, FlushReportsEachKindOnceAndStartsOver)
{
    CLogRepeatLimiter limiter;
    std::vector<LogRepeatReport_t> vecReports;
    ASSERT_TRUE(FillWindow(limiter, "bad frame 1", k_nStart));
    ASSERT_TRUE(FillWindow(limiter, "bad packet 1", k_nStart));
    ASSERT_TRUE(limiter.BAdmit(6, "one healthy line", k_nStart, &vecReports));
    for (int i = 0; i < 3; ++i)
        limiter.BAdmit(6, ("bad frame " + std::to_string(i)).c_str(), k_nStart, &vecReports);
    limiter.BAdmit(6, "bad packet 9", k_nStart, &vecReports);
    limiter.Flush(&vecReports);
    ASSERT_EQ(vecReports.size(), 2u);
    std::vector<std::string> vecTexts = {vecReports[0].m_sText, vecReports[1].m_sText};
    std::sort(vecTexts.begin(), vecTexts.end());
    EXPECT_EQ(vecTexts[0], "... (1 similar lines left out: bad packet 9)");
    EXPECT_EQ(vecTexts[1], "... (3 similar lines left out: bad frame 0)");
    vecReports.clear();
    limiter.Flush(&vecReports);
    EXPECT_TRUE(vecReports.empty());
    EXPECT_TRUE(FillWindow(limiter, "bad frame 5", k_nStart));
}

// A host that varies its text gets no more than every slot's budget: lines of many kinds share
// k_nLogKindSlots budgets.
TEST(LogRepeatLimiter, ManyKindsShareTheSlotBudgets)
{
    CLogRepeatLimiter limiter;
    std::vector<LogRepeatReport_t> vecReports;
    uint64 nAdmitted = 0;
    const int nLines = (k_nLogKindSlots + 1) * (int)k_nLogLinesPerWindow;
    for (int i = 0; i < nLines; ++i) {
        std::string s = "Unknown device ";
        for (int n = i; n; n /= 26)
            s += (char)('a' + n % 26);
        nAdmitted += limiter.BAdmit(6, s.c_str(), k_nStart, &vecReports);
    }
    EXPECT_LE(nAdmitted, (uint64)k_nLogKindSlots * k_nLogLinesPerWindow);
    limiter.Flush(&vecReports);
    uint64 nLeftOut = 0;
    for (const LogRepeatReport_t &r : vecReports)
        nLeftOut += std::stoull(r.m_sText.substr(5));
    EXPECT_EQ(nAdmitted + nLeftOut, (uint64)nLines);
}

// The quote of a long line is cut on a character boundary, without its line end.
TEST(LogRepeatLimiter, ReportQuoteIsCutOnACharacterBoundary)
{
    CLogRepeatLimiter limiter;
    std::vector<LogRepeatReport_t> vecReports;
    std::string sLong(k_cchLogReportQuote - 1, 'x');
    sLong += "\xC3\xA9 and more\n";
    ASSERT_TRUE(FillWindow(limiter, sLong.c_str(), k_nStart));
    limiter.BAdmit(6, sLong.c_str(), k_nStart, &vecReports);
    limiter.Flush(&vecReports);
    ASSERT_EQ(vecReports.size(), 1u);
    EXPECT_EQ(vecReports[0].m_sText, "... (1 similar lines left out: " + std::string(k_cchLogReportQuote - 1, 'x') + ")");
}
