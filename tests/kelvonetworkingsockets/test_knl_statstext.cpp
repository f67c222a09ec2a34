// Text pieces of the link-statistics dumps: percent text, comma grouping, data-center codes and
// the copy of a status text into a caller's buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_statstext.h"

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

} // namespace
