// CUtlString and CUtlSSOString: storage forms, growth, replacement and the moves between them.
#include <string>

#include <gtest/gtest.h>

#include "kutil/utlssostring.h"
#include "kutil/utlstring.h"

TEST(UtlString, SetFormatAndHex)
{
    CUtlString s;
    s.Set("");
    EXPECT_EQ(s.Access(), nullptr);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(s.Length(), 0);
    s.Set("abcdef");
    s.Set(s.Get() + 2);
    EXPECT_STREQ(s.Get(), "cdef");
    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_EQ(s.Access(), nullptr);
    const uint8 bytes[] = {0x00, 0xAB, 0xFF};
    s.AppendHex(bytes, 3, true);
    EXPECT_STREQ(s.Get(), "00abff");
    s.AppendHex(bytes, 3, false);
    EXPECT_STREQ(s.Get(), "00abff00ABFF");
    EXPECT_EQ(s.AppendFormat("-%d", 7), 2);
    EXPECT_STREQ(s.Get(), "00abff00ABFF-7");
    s.Append("!");
    EXPECT_TRUE(s.EndsWith("7!"));
    EXPECT_TRUE(s.StartsWithCaseless("00AB"));
    EXPECT_EQ(s.IndexOf("ABFF"), 8);
}

TEST(UtlString, ReplaceTrimTruncate)
{
    struct R
    {
        const char *value, *search, *repl, *result;
        int count;
        bool caseless;
    } cases[] = {{"aaaa", "aa", "b", "bb", 2, false}, {"abAB", "AB", "-", "--", 2, true},
                 {"abAB", "AB", "-", "ab-", 1, false}, {"xyz", "q", "r", "xyz", 0, false},
                 {"a.b.c", ".", "::", "a::b::c", 2, false}};
    for (const R &r : cases) {
        CUtlString s(r.value);
        EXPECT_EQ(r.caseless ? s.ReplaceCaseless(r.search, r.repl) : s.Replace(r.search, r.repl), r.count);
        EXPECT_STREQ(s.Get(), r.result);
    }
    CUtlString x("xxx");
    EXPECT_EQ(x.Replace("x", ""), 3);
    ASSERT_NE(x.Access(), nullptr) << "an empty result stays allocated";
    EXPECT_STREQ(x.Get(), "");
    CUtlString keep("abc");
    EXPECT_EQ(keep.Replace("", "z"), 0);
    EXPECT_STREQ(keep.Get(), "abc");

    CUtlString t("ab \t\n");
    EXPECT_EQ(t.TrimRight(), 2);
    EXPECT_STREQ(t.Get(), "ab");
    CUtlString w(" a b\tc ");
    EXPECT_EQ(w.RemoveWhitespace(), 4);
    EXPECT_STREQ(w.Get(), "abc");

    struct T
    {
        const char *text;
        uint32 chars, bytes;
        const char *result;
        bool ok;
    } trunc[] = {{"\xC3\xA9\xE2\x82\xAC", 10, 3, "\xC3\xA9", true}, {"\xC3\xA9\xE2\x82\xAC", 1, 10, "\xC3\xA9", true},
                 {"ab\x80" "cd", 10, 10, "ab", false},                 {"abc", 0, 5, "", true},
                 {"abcdef", 10, 4, "abcd", true}};
    for (const T &c : trunc) {
        CUtlString s(c.text);
        EXPECT_EQ(s.TruncateUTF8(c.chars, c.bytes), c.ok) << c.text;
        EXPECT_STREQ(s.Get(), c.result);
    }
}

TEST(UtlSSOString, InlineHeapAndGrowth)
{
    CUtlSSOString s;
    s.Append("12345678901234567890123");
    EXPECT_FALSE(s.IsHeap());
    EXPECT_EQ(s.RawBytes()[23], 0) << "mode byte is the terminator";
    EXPECT_EQ(s.Length(), 23u);
    s.Append("4");
    EXPECT_TRUE(s.IsHeap());
    EXPECT_EQ(s.Capacity(), 68u);
    EXPECT_STREQ(s.Get(), "123456789012345678901234");

    CUtlSSOString f;
    EXPECT_EQ(f.Format("%s", "0123456789"), 10);
    EXPECT_FALSE(f.IsHeap());
    f.Format("%s", "01234567890123456789");
    EXPECT_EQ(f.AppendFormat("%s", "abcdefghij"), 30);
    EXPECT_EQ(f.Capacity(), 77u);
    EXPECT_TRUE(f.SetLengthOrClear(0));
    EXPECT_FALSE(f.IsHeap());
    EXPECT_FALSE(f.SetLengthOrClear(0));

    CUtlSSOString b;
    b.Append("banana");
    EXPECT_EQ(b.RemoveChar('a'), 3);
    EXPECT_STREQ(b.Get(), "bnn");

    CUtlSSOString e;
    uint32 len = 9, cap = 9;
    char *block = e.Detach(&len, &cap);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], '\0');
    EXPECT_EQ(len, 0u);
    free(block);
}

TEST(UtlSSOString, ReplaceInPlaceAndIntoNewBlock)
{
    CUtlSSOString s;
    s.EnsureCapacity(0, false, 100);
    s.Append("banana");
    const char *before = s.Get();
    EXPECT_EQ(s.Replace("a", "xyz"), 3);
    EXPECT_EQ(s.Get(), before) << "enough capacity: rewritten in place";
    EXPECT_STREQ(s.Get(), "bxyznxyznxyz");
    EXPECT_EQ(s.Replace("xyz", "a"), 3);
    EXPECT_STREQ(s.Get(), "banana");

    CUtlSSOString inl;
    inl.Append("a-a-a-a-a");
    EXPECT_EQ(inl.Replace("a", "long"), 5);
    EXPECT_STREQ(inl.Get(), "long-long-long-long-long");
    EXPECT_EQ(inl.Capacity(), 24u) << "exactly the new length";
    EXPECT_EQ(inl.ReplaceCaseless("LONG", ""), 5);
    EXPECT_STREQ(inl.Get(), "----");
    EXPECT_EQ(inl.Replace("-", ""), 4);
    EXPECT_TRUE(inl.IsEmpty());
}

TEST(UtlSSOString, ErrorStateStopsChanges)
{
    CUtlSSOString s;
    s.Append("abc");
    s.SetError(false);
    EXPECT_TRUE(s.HasError());
    EXPECT_EQ(s.AppendFormat("%d", 12345), 0);
    EXPECT_STREQ(s.Get(), "abc");
    s.Append("more text that does not fit");
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(s.Replace("a", "b"), 0);
    EXPECT_EQ(s.Detach(), nullptr);
    // An oversize request also enters the error state.
    CUtlSSOString big;
    EXPECT_EQ(big.EnsureCapacity(0, false, 0x80000000u), nullptr);
    EXPECT_TRUE(big.HasError());
    big.ClearError();
    EXPECT_FALSE(big.HasError());
    big.Append("ok");
    EXPECT_STREQ(big.Get(), "ok");
}

TEST(UtlSSOString, MovesToAndFromUtlString)
{
    CUtlSSOString sso;
    sso.Append("a text longer than twenty-three characters");
    CUtlString s(std::move(sso));
    EXPECT_STREQ(s.Get(), "a text longer than twenty-three characters");
    EXPECT_TRUE(sso.IsEmpty());
    CUtlSSOString empty;
    CUtlString fromEmpty(std::move(empty));
    EXPECT_EQ(fromEmpty.Access(), nullptr);

    CUtlSSOString other;
    other.Append("short");
    s.Swap(other);
    EXPECT_STREQ(s.Get(), "short");
    EXPECT_STREQ(other.Get(), "a text longer than twenty-three characters");
    EXPECT_EQ(other.Capacity(), other.Length());
    CUtlString assigned;
    assigned = std::move(other);
    EXPECT_STREQ(assigned.Get(), "a text longer than twenty-three characters");
}

// Appending a string's own text to it read that text after the growth had moved it: from the
// inline characters, which the heap form's pointer and sizes had overwritten, or from the heap
// block the reallocation had freed. The own text is now taken as it was before the growth.
TEST(UtlSSOStringRegressions, AppendingOwnTextSurvivesTheGrowth)
{
    for (size_t nLength : {size_t(5), size_t(12), size_t(23), size_t(40), size_t(300)}) {
        std::string sText;
        for (size_t i = 0; i < nLength; ++i)
            sText += char('a' + i % 26);
        CUtlSSOString s;
        s.Set(sText.c_str());
        s.Append(s.Get(), s.Length());
        EXPECT_EQ(std::string(s.Get()), sText + sText) << nLength;
        // A tail of the own text, as Set already allowed.
        s.Append(s.Get() + nLength);
        EXPECT_EQ(std::string(s.Get()), sText + sText + sText) << nLength;
        EXPECT_FALSE(s.HasError());
    }
}

// The same for a formatted append whose arguments point into the string: they were read after
// the growth had moved the text.
TEST(UtlSSOStringRegressions, AppendFormatOfOwnTextSurvivesTheGrowth)
{
    for (size_t nLength : {size_t(9), size_t(40), size_t(300)}) {
        const std::string sText(nLength, 'q');
        CUtlSSOString s;
        s.Set(sText.c_str());
        const int nResult = s.AppendFormat("[%s|%s]", s.Get(), s.Get());
        const std::string sExpected = sText + "[" + sText + "|" + sText + "]";
        EXPECT_EQ(std::string(s.Get()), sExpected) << nLength;
        EXPECT_EQ(nResult, int(sExpected.size())) << nLength;
    }
}

// Formatting an empty text kept the old text (and failed an assertion): a Format replaces the
// contents whatever the new text is.
TEST(UtlSSOStringRegressions, FormattingAnEmptyTextEmptiesTheString)
{
    for (const char *pszOld : {"old", "a text longer than twenty-three characters"}) {
        CUtlSSOString s;
        s.Set(pszOld);
        EXPECT_EQ(s.Format("%s", ""), 0) << pszOld;
        EXPECT_TRUE(s.IsEmpty()) << pszOld;
        EXPECT_STREQ(s.Get(), "") << pszOld;
        EXPECT_FALSE(s.HasError());
    }
}
