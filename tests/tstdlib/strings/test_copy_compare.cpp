// Bounded copy/format and compare/search/trim behaviour.
#include <climits>
#include <clocale>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "canary.h"
#include "kutil/utlstring.h"
#include "tstdlib/strtools.h"

TEST(StrCopy, StrncpyCutsTerminatesAndNeverPassesCapacity)
{
    struct Case
    {
        const char *src;
        size_t cap;
        const char *expect;
    } cases[] = {{"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abcdef", 1, ""}, {"", 3, ""}, {"abcdef", 7, "abcdef"}};
    for (const Case &c : cases) {
        CCanaryBuffer<> buf(c.cap);
        buf.Fill('Z');
        V_strncpy(buf.Data(), c.src, c.cap);
        EXPECT_STREQ(buf.Data(), c.expect) << c.src << " cap " << c.cap;
        EXPECT_TRUE(buf.GuardsIntact());
        // Bytes after the terminator keep their old values.
        for (size_t i = strlen(c.expect) + 1; i < c.cap; ++i)
            EXPECT_EQ(buf.Data()[i], 'Z');
    }
    CCanaryBuffer<> none(0);
    V_strncpy(none.Data(), "abc", 0);
    EXPECT_TRUE(none.Untouched());
    V_strncpy(nullptr, "abc", 0);  // capacity 0 with no buffer: nothing happens
}

static int Fmt(char *p, uint64 cap, bool *pTrunc, const char *fmt, ...)
{
    va_list a;
    va_start(a, fmt);
    int r = V_vsnprintfRet(p, cap, fmt, a, pTrunc);
    va_end(a);
    return r;
}

TEST(StrCopy, FormattingReturnsCharactersInBuffer)
{
    struct Case
    {
        size_t cap;
        int ret;
        bool truncated;
    } cases[] = {{4, 3, true}, {5, 4, true}, {6, 5, false}, {1, 0, true}};
    for (const Case &c : cases) {
        CCanaryBuffer<> buf(c.cap);
        bool trunc = !c.truncated;
        EXPECT_EQ(Fmt(buf.Data(), c.cap, &trunc, "%s", "hello"), c.ret);
        EXPECT_EQ(trunc, c.truncated) << c.cap;
        EXPECT_EQ(std::string(buf.Data()), std::string("hello").substr(0, (size_t)c.ret));
        EXPECT_TRUE(buf.GuardsIntact());
        CCanaryBuffer<> b2(c.cap);
        EXPECT_EQ(V_snprintf(b2.Data(), c.cap, "%s", "hello"), c.ret);
        EXPECT_TRUE(b2.GuardsIntact());
    }
    CCanaryBuffer<> zero(0);
    EXPECT_EQ(V_snprintf(zero.Data(), 0, "%s", "x"), 0);
    EXPECT_TRUE(zero.Untouched());
}

TEST(StrCopy, ConcatenationAndCursors)
{
    CCanaryBuffer<> b(6);
    strcpy(b.Data(), "abc");
    V_strncat(b.Data(), "defgh", 6);
    EXPECT_STREQ(b.Data(), "abcde");
    strcpy(b.Data(), "abc");
    V_strncat(b.Data(), "defgh", 6, 1);
    EXPECT_STREQ(b.Data(), "abcd");
    strcpy(b.Data(), "abcde");
    V_strncat(b.Data(), "x", 6);
    EXPECT_STREQ(b.Data(), "abcde");
    EXPECT_TRUE(b.GuardsIntact());

    // Unterminated buffer: the formatted append refuses and writes nothing.
    CCanaryBuffer<> full(4);
    memset(full.Data(), 'q', 4);
    char before[4];
    memcpy(before, full.Data(), 4);
    EXPECT_EQ(V_snprintfcat(full.Data(), 4, "%d", 1), -1);
    EXPECT_EQ(memcmp(before, full.Data(), 4), 0);
    EXPECT_TRUE(full.GuardsIntact());

    CCanaryBuffer<> cb(5);
    uint64 cursor = 0;
    for (const char *piece : {"ab", "cd", "ef"})
        V_StrCopyAt(cb.Data(), piece, 5, &cursor);
    EXPECT_STREQ(cb.Data(), "abcd");
    EXPECT_EQ(cursor, 4u);
    cursor = 0;
    for (const char *piece : {"ab", "cd", "ef"})
        V_StrCopyAtCounted(cb.Data(), piece, 5, &cursor);
    EXPECT_STREQ(cb.Data(), "abcd");
    EXPECT_EQ(cursor, 6u);
    EXPECT_TRUE(cb.GuardsIntact());

    char *pEnd = cb.Data() + 5;
    EXPECT_EQ(V_snprintfAtCursor(cb.Data(), pEnd, 5, "%s", "zz"), pEnd);
    char *p = V_snprintfAtCursor(cb.Data(), cb.Data(), 5, "%s", "12");
    p = V_snprintfAtCursor(cb.Data(), p, 5, "%s", "345");
    EXPECT_STREQ(cb.Data(), "1234");
    EXPECT_TRUE(cb.GuardsIntact());

    char *dup = V_strndup("hello", 2);
    EXPECT_STREQ(dup, "he");
    delete[] dup;
    dup = V_strndup("hello", -1);
    EXPECT_STREQ(dup, "hello");
    delete[] dup;
    EXPECT_EQ(V_strnlen("abc", 2), -1);
    EXPECT_EQ(V_strnlen("abc", 4), 3);
    EXPECT_EQ(V_strnlen(nullptr, 4), -1);
}

TEST(StrCopy, WideCopiesRespectByteCapacities)
{
    CCanaryBuffer<wchar_t> w(1);
    V_wcsncpy(w.Data(), L"abc", 3);  // less than one character of room: nothing at all
    EXPECT_TRUE(w.Untouched());
    CCanaryBuffer<wchar_t> w3(3);
    V_wcsncpy(w3.Data(), L"abcdef", 12);
    EXPECT_STREQ(w3.Data(), L"ab");
    V_wcsncpy(w3.Data(), L"a", 12);
    V_wcscat(w3.Data(), L"xyz", 12);
    EXPECT_STREQ(w3.Data(), L"ax");
    EXPECT_TRUE(w3.GuardsIntact());
}

TEST(StrCopy, MemcpyLargeMatchesMemcpy)
{
    std::mt19937 rng(1234);
    std::vector<uint8> src(3 * 1024 * 1024 + 200), dst(src.size() + 64), ref(dst.size());
    for (auto &b : src)
        b = (uint8)rng();
    for (int round = 0; round < 60; ++round) {
        size_t n = (round < 20) ? rng() % 2048 : rng() % (3 * 1024 * 1024);
        size_t so = rng() % 64, dof = rng() % 64;
        for (int path = 0; path < 2; ++path) {
            std::fill(dst.begin(), dst.end(), 0xCC);
            std::fill(ref.begin(), ref.end(), 0xCC);
            if (path == 0)
                V_memcpyLarge(dst.data() + dof, src.data() + so, n);
            else
                V_memcpyLargeStreaming(dst.data() + dof, src.data() + so, n);
            memcpy(ref.data() + dof, src.data() + so, n);
            ASSERT_EQ(dst, ref) << "size " << n << " path " << path;
        }
    }
}

TEST(StrCompare, CompareTable)
{
    EXPECT_EQ(V_strnicmp("Hello", "hELLO", INT_MAX), 0);
    EXPECT_EQ(V_strnicmp("a", "B", INT_MAX), -1);
    EXPECT_EQ(V_strnicmp("\xC3", "a", INT_MAX), -1);
    EXPECT_EQ(V_strnicmp("ab", "abc", INT_MAX), -1);
    EXPECT_EQ(V_strncmp("abc", "abd", 2), 0);
    EXPECT_EQ(V_strncmp("abc", "abd", 3), -1);
    EXPECT_EQ(V_strncmp("\x80", "a", 1), -1);
    EXPECT_EQ(V_strncmp(nullptr, "a", 0), 0);
    EXPECT_EQ(V_ComparePath("a\\b", "A/B"), 0);
    EXPECT_EQ(V_StrCmpToShorter("abc", "ab"), 0);
    EXPECT_EQ(V_StrCmpToShorter("", "xyz"), 0);
    EXPECT_EQ(V_wcsicmp(L"abc", L"ABC"), 0);
    EXPECT_EQ(V_wcsnicmp(L"abcx", L"ABCy", 3), 0);
    EXPECT_EQ(V_wcsicmp(L"ab", L"abc"), -1);
}

TEST(StrCompare, SearchTable)
{
    const char *hay = "abcdef";
    EXPECT_EQ(V_stristr(hay, ""), nullptr);
    EXPECT_EQ(V_stristr(hay, "CD"), hay + 2);
    EXPECT_EQ(V_strirstr(hay, ""), hay + 6);
    const char *abab = "abab";
    EXPECT_EQ(V_strirstr(abab, "AB"), abab + 2);
    EXPECT_EQ(V_strnistr(hay, "cd", 3), nullptr);
    EXPECT_EQ(V_strnistr(hay, "cd", 4), hay + 2);
    const char *file = "file.TXT";
    EXPECT_EQ(V_FindSuffixCaseless(file, ".txt"), file + 4);
    EXPECT_EQ(V_FindSuffix(file, ".txt"), nullptr);
    EXPECT_STREQ(V_AfterPrefixCaseless("HelloWorld", "hello"), "World");
    EXPECT_EQ(V_AfterPrefix("HelloWorld", "hello"), nullptr);
    EXPECT_TRUE(V_StrInCommaList("Two", "one,two,three"));
    EXPECT_FALSE(V_StrInCommaList("tw", "one,two"));
    EXPECT_FALSE(V_StrInCommaList("two", "one, two"));
    EXPECT_EQ(V_StrIndexOf("hello", "ll"), 2);
    EXPECT_EQ(V_StrIndexOfChar("hello", 'z'), -1);
}

TEST(StrCompare, WildcardsAndTrimming)
{
    struct W
    {
        const char *pattern, *text;
        bool caseSensitive, expect;
    } wild[] = {{"a*c", "abbbc", true, true},       {"a?c", "ac", true, false},
                {"*.txt", "notes.TXT", true, false}, {"*.txt", "notes.TXT", false, true},
                {"**", "", true, true},              {"a*", "b", true, false}};
    for (const W &w : wild)
        EXPECT_EQ(V_WildcardMatch(w.pattern, w.text, w.caseSensitive), w.expect) << w.pattern << " " << w.text;
    EXPECT_TRUE(V_MatchHostWildcard("*.example", "a.example"));
    EXPECT_FALSE(V_MatchHostWildcard("*.example", "a.b.example"));
    EXPECT_FALSE(V_MatchHostWildcard("a.*", "a.b.c"));

    char t[] = "  x y  ";
    EXPECT_EQ(V_StrTrim(t), 3);
    EXPECT_STREQ(t, "x y");
    char ts[] = " \tx ";
    EXPECT_EQ(V_StrTrimSpaces(ts), 2);
    EXPECT_STREQ(ts, "\tx");
    for (const char *num : {"-12.5", "", "+", "1..2"})
        EXPECT_TRUE(V_StringIsNumber(num)) << num;
    EXPECT_FALSE(V_StringIsNumber("1e5"));

    struct S
    {
        int start, end;
        const char *expect;
    } slices[] = {{-3, 5, "llo"}, {4, 2, ""}, {0, 2, "he"}, {1, -1, "ell"}, {7, 9, ""}};
    for (const S &s : slices) {
        CCanaryBuffer<> b(8);
        V_StrSlice("hello", s.start, s.end, b.Data(), 8);
        EXPECT_STREQ(b.Data(), s.expect) << s.start << "," << s.end;
        EXPECT_TRUE(b.GuardsIntact());
    }
    CCanaryBuffer<> small(3);
    V_StrSlice("hello", 0, 5, small.Data(), 3);
    EXPECT_STREQ(small.Data(), "he");
    EXPECT_TRUE(small.GuardsIntact());
    char right[8];
    V_StrRight("hello", 2, right, 8);
    EXPECT_STREQ(right, "lo");
    V_StrLeft("hello", 0, right, 8);
    EXPECT_STREQ(right, "");

    CCanaryBuffer<> out7(7);
    EXPECT_FALSE(V_StrSubst("banana", "a", "xy", 0, out7.Data(), 7, true));
    EXPECT_STREQ(out7.Data(), "bxynxy");
    EXPECT_TRUE(out7.GuardsIntact());
    CCanaryBuffer<> out10(10);
    EXPECT_TRUE(V_StrSubst("banana", "A", "xy", 0, out10.Data(), 10, false));
    EXPECT_STREQ(out10.Data(), "bxynxynxy");
    EXPECT_TRUE(V_StrSubst("banana", "a", "xy", 1, out10.Data(), 10, true));
    EXPECT_STREQ(out10.Data(), "bxynana");
    char inplace[12] = "banana";
    EXPECT_TRUE(V_StrSubstInPlace(inplace, 12, "an", "", true));
    EXPECT_STREQ(inplace, "ba");

    EXPECT_STREQ(V_SkipArticle("The Game"), "Game");
    EXPECT_STREQ(V_SkipArticle("Another"), "Another");
    EXPECT_STREQ(V_SkipArticle("an apple"), "apple");
    EXPECT_EQ(wcscmp(V_SkipArticleW(L"THE end"), L"end"), 0);
    CUtlString sortable;
    EXPECT_TRUE(V_MakeSortableName("The \"Best\" Game", &sortable));
    EXPECT_STREQ(sortable.Get(), "Best\" Game");
    EXPECT_FALSE(V_MakeSortableName("Plain", &sortable));

    char lower[] = "MiXeD\xC3\x89";
    V_strlower(lower);
    EXPECT_STREQ(lower, "mixed\xC3\x89");
    EXPECT_TRUE(V_HasNoUpperCase(lower));
}

// A conversion that cannot be encoded (a wide character beyond Unicode, or bytes that are no
// text in the C locale) stops the C library's formatting with an error after the text before
// it. The bounded forms then claimed a full buffer of characters, most of them never written;
// they give the text that was written now, and call it cut.
static int WideFmt(wchar_t *p, uint64 cap, const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int r = V_vsnwprintf(p, cap, fmt, args);
    va_end(args);
    return r;
}

TEST(StrCopyRegressions, AnEncodingErrorGivesTheTextWritten)
{
    const wchar_t rgBeyondUnicode[] = {wchar_t(0x110000), 0};
    CCanaryBuffer<> buf(32);
    bool bTruncated = false;
    const int r = Fmt(buf.Data(), 32, &bTruncated, "ab%lscd", rgBeyondUnicode);
    EXPECT_EQ(r, int(strlen(buf.Data())));
    EXPECT_LE(r, 2);
    EXPECT_TRUE(bTruncated);
    EXPECT_TRUE(buf.GuardsIntact());
    CCanaryBuffer<> plain(32);
    const int rPlain = V_snprintf(plain.Data(), 32, "ab%lscd", rgBeyondUnicode);
    EXPECT_EQ(rPlain, int(strlen(plain.Data())));

    wchar_t wsz[32];
    const int rw = WideFmt(wsz, 32, L"ab%hscd", "\xff\xfe");
    EXPECT_EQ(rw, int(wcslen(wsz)));
    EXPECT_LE(rw, 2);
    // A wide text cut by the room is still its cut length.
    EXPECT_EQ(WideFmt(wsz, 4, L"%ls", L"abcdef"), 3);
    EXPECT_STREQ(wsz, L"abc");
}

// A slice end past the text wrapped around it (end modulo the length), so the slice of "hello"
// from 0 to 6 was "h" and V_StrLeft of 10 characters gave "". An end past the text now stops at
// its end, as V_StrRight already did for a count past it.
TEST(StrCompareRegressions, ASliceEndPastTheTextStopsAtItsEnd)
{
    struct S
    {
        int start, end;
        const char *expect;
    } slices[] = {{0, 6, "hello"}, {0, 100, "hello"}, {2, 9, "llo"}, {-2, 7, "lo"}, {7, 9, ""}, {0, 5, "hello"}};
    for (const S &s : slices) {
        CCanaryBuffer<> b(8);
        V_StrSlice("hello", s.start, s.end, b.Data(), 8);
        EXPECT_STREQ(b.Data(), s.expect) << s.start << "," << s.end;
        EXPECT_TRUE(b.GuardsIntact());
    }
    char left[8];
    for (int nCount : {5, 6, 10}) {
        V_StrLeft("hello", nCount, left, sizeof(left));
        EXPECT_STREQ(left, "hello") << nCount;
    }
    V_StrLeft("hello", 3, left, sizeof(left));
    EXPECT_STREQ(left, "hel");
}
