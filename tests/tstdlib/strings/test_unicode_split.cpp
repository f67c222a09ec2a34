// Unicode conversion rules, text cleaning, line breaks, UUIDs, splitting and quoting.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canary.h"
#include "tstdlib/strsplit.h"

TEST(StrUnicode, DecoderTable)
{
    struct D
    {
        const char *bytes;
        std::vector<int32> cps;
    } cases[] = {
        {"h\xC3\xA9", {0x68, 0xE9}},
        {"\xC0\xAF", {'?'}},
        {"\x80\x80", {'?', '?'}},
        {"\xED\xA0\xBD\xED\xB8\x80", {0x1F600}},
        {"\xED\xA0\x80" "A", {'?', 'A'}},
        {"\xF4\x90\x80\x80", {'?'}},
        {"\xEF\xBF\xBF", {'?'}},
        {"\xEF\xB7\x90", {'?'}},
        {"\xEF\xBF\xBD", {0xFFFD}},
        {"\xE2\x82", {'?'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
    };
    for (const D &d : cases) {
        wchar_t out[16];
        int r = V_UTF8ToUTF32(d.bytes, out, sizeof(out));
        ASSERT_EQ(r, (int)(d.cps.size() + 1) * 4) << d.bytes;
        for (size_t i = 0; i < d.cps.size(); ++i)
            EXPECT_EQ((int32)out[i], d.cps[i]) << i;
        EXPECT_EQ(V_UTF8ToUTF32(d.bytes, nullptr, 0), r) << "measuring agrees";
    }
    EXPECT_FALSE(V_IsValidUTF8("\xED\xA0\xBD\xED\xB8\x80"));
    EXPECT_TRUE(V_IsValidUTF8("h\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(V_UTF8CharCount("a\xFF\xC3\xA9"), 3);
}

TEST(StrUnicode, FlagsAndCapacities)
{
    wchar_t w[4];
    EXPECT_EQ(V_UTF8ToUTF32("a\xFF" "b", w, sizeof(w), STRINGCONVERT_FLAG_DROP_INVALID), 12);
    EXPECT_EQ(std::wstring(w), L"ab");
    EXPECT_EQ(V_UTF8ToUTF32("a\xFF" "b", nullptr, 0, STRINGCONVERT_FLAG_DROP_INVALID), 12);
    EXPECT_EQ(V_UTF8ToUTF32("a\xFF" "b", w, sizeof(w), STRINGCONVERT_FLAG_FAIL_ON_INVALID), 0);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(V_UTF8ToUTF32("a\xFF" "b", w, sizeof(w), 3), 12) << "drop wins over fail";
    EXPECT_EQ(V_UTF8ToUTF32("a\xFF" "b", w, sizeof(w)), 16);
    EXPECT_EQ(std::wstring(w), L"a?b");

    CCanaryBuffer<char> u8(4);
    EXPECT_EQ(V_UTF32ToUTF8(L"\u00E9\u00E9", u8.Data(), 4), 3);
    EXPECT_STREQ(u8.Data(), "\xC3\xA9");
    EXPECT_EQ(V_UTF32ToUTF8(L"\u00E9\u00E9", u8.Data(), 4, STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE), 5);
    EXPECT_TRUE(u8.GuardsIntact());

    CCanaryBuffer<uint16> u16(1);  // 3 bytes: one unit, taken by the terminator
    EXPECT_EQ(V_UTF8ToUTF16("a", u16.Data(), 3), 2);
    EXPECT_EQ(u16.Data()[0], 0);
    EXPECT_TRUE(u16.GuardsIntact());
    CCanaryBuffer<uint16> none(1);
    EXPECT_EQ(V_UTF8ToUTF16("a", none.Data(), 1), 0);
    EXPECT_TRUE(none.Untouched());
    CCanaryBuffer<wchar_t> none32(1);
    EXPECT_EQ(V_UTF8ToUTF32("a", none32.Data(), 3), 0);
    EXPECT_TRUE(none32.Untouched());

    const wchar_t counted[] = {L'a', 0, L'b'};
    char c8[8];
    EXPECT_EQ(V_UTF32ToUTF8Counted(counted, 3, c8, 8), 4);
    EXPECT_EQ(std::string(c8, 4), std::string("a\0b\0", 4));

    const uint16 lone[] = {0xDC00, 'x', 0};
    EXPECT_EQ(V_UTF16ToUTF32(lone, w, sizeof(w)), 12);
    EXPECT_EQ(std::wstring(w), L"?x");
    const uint16 pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(V_UTF16ToUTF32(pair, w, sizeof(w)), 8);
    EXPECT_EQ((int32)w[0], 0x1F600);

    EXPECT_EQ(V_UTF8ToUTF32(nullptr, w, sizeof(w)), 0);
    EXPECT_EQ(w[0], 0);

    char fix[] = "a\xC0\xAF\xED\xA0\xBD\xED\xB8\x80z";
    EXPECT_EQ(V_UTF8ToUTF8InPlace(fix), 8);
    EXPECT_STREQ(fix, "a?\xF0\x9F\x98\x80z");
}

TEST(StrUnicode, CleaningAndLineBreaks)
{
    char t[] = "  inner text\t";
    EXPECT_TRUE(V_UTF8TrimWhitespace(t));
    EXPECT_STREQ(t, "inner text");
    char same[] = "x y";
    EXPECT_FALSE(V_UTF8TrimWhitespace(same));
    char inv[] = "wo\xE2\x80\x8Br\xEF\xBB\xBF" "d";
    EXPECT_TRUE(V_UTF8RemoveInvisible(inv));
    EXPECT_STREQ(inv, "word");
    char ctl[] = "a\x01" "b\xE2\x80\xAE" "c";
    EXPECT_TRUE(V_UTF8RemoveControlChars(ctl));
    EXPECT_STREQ(ctl, "abc");
    std::string longText(3000, ' ');
    longText += "x";
    longText += std::string(10, ' ');
    EXPECT_TRUE(V_UTF8TrimWhitespace(longText.data()));
    EXPECT_STREQ(longText.c_str(), "x");

    char homo[16];
    EXPECT_EQ(V_ReplaceHomoglyphs("\xD0\xB0" "b\xCE\xBF", homo, sizeof(homo)), 3);
    EXPECT_STREQ(homo, "abo");

    EXPECT_TRUE(V_CanBreakLineBetween(0x4E00, 0x4E8C));
    EXPECT_FALSE(V_CanBreakLineBetween(0x4E00, 0x3002));
    EXPECT_FALSE(V_CanBreakLineBetween('a', 'b'));
    EXPECT_TRUE(V_CanBreakLineBetween(0x4E00, 'a'));
    EXPECT_TRUE(V_CanBreakLineBetween('a', 0));
    EXPECT_FALSE(V_CanEndLine(0x3008));
    EXPECT_FALSE(V_CanStartLine(0x31F5));
}

TEST(StrUnicode, UuidAndEditDistance)
{
    UUID_t a, b;
    ASSERT_TRUE(V_ConvertStringToUUID("{12345678-9abc-DEF0-1122-334455667788}", 1, &a));
    ASSERT_TRUE(V_ConvertStringToUUID("12345678-9abc-def0-1122-334455667788", 1, &b));
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
    EXPECT_EQ(a.m_unPart1, 0x12345678u);
    EXPECT_EQ(a.m_rgubPart4[7], 0x88);
    EXPECT_FALSE(V_ConvertStringToUUID("12345678", 2, &b));
    char s[40];
    EXPECT_FALSE(V_ConvertUUIDToString(&a, 2, s, 36));
    ASSERT_TRUE(V_ConvertUUIDToString(&a, 3, s, 33));
    EXPECT_STREQ(s, "123456789ABCDEF01122334455667788");
    wchar_t ws[40];
    ASSERT_TRUE(V_ConvertUUIDToStringW(&a, 0, ws, 39));
    EXPECT_EQ(std::wstring(ws), L"{12345678-9ABC-DEF0-1122-334455667788}");
    ASSERT_TRUE(V_ConvertStringToUUIDW(ws, 0, &b));
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);

    EXPECT_EQ(V_UTF8EditDistance("flaw", "lawn"), 2);
    EXPECT_EQ(V_UTF8EditDistance("", "abc"), 3);
    EXPECT_EQ(V_UTF8EditDistance("caf\xC3\xA9", "cafe"), 1);
    bool err = false;
    EXPECT_EQ(V_UTF8EditDistance("a\xFF", "ab", &err), INT_MAX);
    EXPECT_TRUE(err);

    char out[8];
    EXPECT_EQ(V_CP1252ToUTF8("\x80", 1, out, sizeof(out)), 4);
    EXPECT_STREQ(out, "\xE2\x82\xAC");
    EXPECT_EQ(V_CP1252ToUTF8("\x81", -1, out, sizeof(out)), 2);
    EXPECT_STREQ(out, "?");
}

static std::vector<std::string> Strings(const CUtlVector<CUtlString> &v)
{
    std::vector<std::string> r;
    for (int i = 0; i < v.Count(); ++i)
        r.push_back(v[i].Get());
    return r;
}

TEST(StrSplit, SeparatorsAndJoining)
{
    typedef std::vector<std::string> VS;
    const char *comma[] = {","};
    CUtlVector<CUtlString> out;
    V_SplitStringToUtlStrings("a,,b", comma, 1, out, false);
    EXPECT_EQ(Strings(out), (VS{"a", "b"}));
    V_SplitStringToUtlStrings("a,,b", comma, 1, out, true);
    EXPECT_EQ(Strings(out), (VS{"a", "", "b"}));
    V_SplitStringToUtlStrings("a,b,", comma, 1, out, true);
    EXPECT_EQ(Strings(out), (VS{"a", "b"}));
    const char *andSep[] = {"and"};
    V_SplitStringToUtlStrings("xANDyandz", andSep, 1, out);
    EXPECT_EQ(Strings(out), (VS{"x", "y", "z"}));
    const char *abFirst[] = {"ab", "a"}, *aFirst[] = {"a", "ab"};
    V_SplitStringToUtlStrings("1ab2", abFirst, 2, out);
    EXPECT_EQ(Strings(out), (VS{"1", "2"}));
    V_SplitStringToUtlStrings("1ab2", aFirst, 2, out);
    EXPECT_EQ(Strings(out), (VS{"1", "b2"}));

    CUtlVector<char *> raw;
    const char *space[] = {" "};
    V_SplitString("p q", space, 1, raw);
    ASSERT_EQ(raw.Count(), 2);
    EXPECT_STREQ(raw[1], "q");
    for (int i = 0; i < raw.Count(); ++i)
        delete[] raw[i];

    CUtlVector<CUtlString> pieces, seps;
    const char *two[] = {",", ";"};
    V_SplitStringKeepSeparators("a,;b;c", two, 2, pieces, seps);
    EXPECT_EQ(Strings(pieces), (VS{"a", "b", "c"}));
    EXPECT_EQ(Strings(seps), (VS{",;", ";"}));

    CUtlVector<const char *> join{"x", "", "y"};
    CUtlString joined;
    V_JoinStrings(joined, join, ",");
    EXPECT_STREQ(joined.Get(), "x,,y");
}

TEST(StrSplit, CommandLines)
{
    typedef std::vector<std::string> VS;
    CCanaryBuffer<> line(16);
    strcpy(line.Data(), "abc");
    EXPECT_EQ(V_QuoteArgPosix(line.Data(), 16, "it's"), 10u);
    EXPECT_STREQ(line.Data(), "abc 'it'\\''s'");
    EXPECT_EQ(V_QuoteArgPosix(line.Data(), 16, "toolong"), 0u);
    EXPECT_STREQ(line.Data(), "abc 'it'\\''s'");
    EXPECT_TRUE(line.GuardsIntact());

    CUtlVector<CUtlString> args;
    const char *text = "a 'b c' \"d\\\"e\" f\\ g";
    V_SplitCommandLinePosix(text, args);
    EXPECT_EQ(Strings(args), (VS{"a", "b c", "d\"e", "f g"}));
    const char *rest = nullptr;
    V_SplitCommandLinePosix(text, args, 2, &rest);
    EXPECT_EQ(Strings(args), (VS{"a", "b c"}));
    EXPECT_EQ(rest, strchr(text, '"'));
    V_SplitCommandLinePosix("x '' y", args);
    EXPECT_EQ(Strings(args), (VS{"x", "", "y"}));

    struct W
    {
        const char *arg, *quoted;
    } win[] = {{"C:\\dir\\file.txt", "C:\\dir\\file.txt"}, {"a b", "\"a b\""}, {"a b\\", "\"a b\\\\\""},
               {"", "\"\""}, {"q\"x", "\"q\\\"x\""}};
    for (const W &w : win) {
        char b[64] = "";
        EXPECT_EQ(V_QuoteArgWindows(b, sizeof(b), w.arg), strlen(w.quoted));
        EXPECT_STREQ(b, w.quoted);
        V_SplitCommandLineWindows(b, args);
        ASSERT_EQ(args.Count(), 1) << b;
        EXPECT_STREQ(args[0].Get(), w.arg);
    }

    char esc[8];
    EXPECT_TRUE(V_BackslashEscape(esc, sizeof(esc), "a\"$", true));
    EXPECT_STREQ(esc, "a\\\"\\$");
    EXPECT_FALSE(V_BackslashEscape(esc, 4, "it's", false));
    EXPECT_STREQ(esc, "it");
}

// Splitting with the separators kept emptied the vector of pieces but not the one of separators,
// so a second split into the same vectors paired each piece with the separator of the split
// before. Both start empty now.
TEST(StrSplitRegressions, ASecondSplitKeepsPiecesAndSeparatorsPaired)
{
    typedef std::vector<std::string> VS;
    CUtlVector<CUtlString> pieces, seps;
    const char *two[] = {",", ";"};
    V_SplitStringKeepSeparators("a,;b;c", two, 2, pieces, seps);
    V_SplitStringKeepSeparators("x;y", two, 2, pieces, seps);
    EXPECT_EQ(Strings(pieces), (VS{"x", "y"}));
    EXPECT_EQ(Strings(seps), (VS{";"}));
    V_SplitStringKeepSeparators(nullptr, two, 2, pieces, seps);
    EXPECT_EQ(pieces.Count(), 0);
    EXPECT_EQ(seps.Count(), 0);
}
