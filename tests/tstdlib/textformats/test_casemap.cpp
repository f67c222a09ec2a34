// Unicode case mapping: a sweep of every code point against an independent Python computation
// from the same Unicode data, and the string converters with expansions and final sigma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tstdlib/casemap.h"
#include "tstdlib/strtools.h"

namespace {

struct Expected {
    int32 upper, lower;
    std::vector<int32> fullUpper, fullLower;
};

std::vector<int32> SplitHex(const char *s)
{
    std::vector<int32> v;
    for (const char *p = s; *p;) {
        v.push_back((int32)strtol(p, const_cast<char **>(&p), 16));
        if (*p == '+')
            ++p;
    }
    return v;
}

std::vector<int32> Full(int32 cp, bool bUpper)
{
    CaseExpansion e{};
    int n = bUpper ? V_UnicodeCharToUpperFull(cp, &e) : V_UnicodeCharToLowerFull(cp, &e);
    return std::vector<int32>(e.items, e.items + n);
}

TEST(CaseMapping, SweepAgainstIndependentGenerator)
{
    FILE *p = popen("python3 " KL_SOURCE_DIR "/tests/tstdlib/textformats/casemap_reference.py", "r");
    ASSERT_TRUE(p);
    std::map<int32, Expected> expected;
    char line[256], fu[64], fl[64];
    unsigned cp, up, lo;
    while (fgets(line, sizeof(line), p))
        if (sscanf(line, "%x %x %x %63s %63s", &cp, &up, &lo, fu, fl) == 5)
            expected[(int32)cp] = { (int32)up, (int32)lo, SplitHex(fu), SplitHex(fl) };
    ASSERT_EQ(pclose(p), 0);
    ASSERT_GT(expected.size(), 2000u);
    int mismatches = 0;
    for (int32 c = 0; c <= 0x10FFFF && mismatches < 20; ++c) {
        auto it = expected.find(c);
        Expected e = it != expected.end() ? it->second : Expected{ c, c, { c }, { c } };
        if (V_UnicodeCharToUpper(c) != e.upper || V_UnicodeCharToLower(c) != e.lower || Full(c, true) != e.fullUpper ||
            Full(c, false) != e.fullLower) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "U+" << c << " upper " << V_UnicodeCharToUpper(c) << "/" << e.upper << " lower "
                          << V_UnicodeCharToLower(c) << "/" << e.lower;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::string Change(const char *in, int caseFlags)
{
    char out[256];
    int n = V_UTF8ChangeCase(in, out, sizeof(out), caseFlags);
    EXPECT_GT(n, 0);
    return out;
}

TEST(CaseMapping, StringConverters)
{
    EXPECT_EQ(Change("stra\xc3\x9f" "e", 9), "STRASSE");
    EXPECT_EQ(Change("stra\xc3\x9f" "e", 1), "STRA\xc3\x9f" "E");
    EXPECT_EQ(Change("\xef\xac\x83", 9), "FFI");
    EXPECT_EQ(Change("\xe1\xbe\xb7", 9), "\xce\x91\xcd\x82\xce\x99");
    EXPECT_EQ(Change("\xc4\xb0", 0), "\xc4\xb0");
    EXPECT_EQ(Change("\xc4\xb0", 8), "i\xcc\x87");
    EXPECT_EQ(Change("\xc3\xbf\xc4\x81\xc4\x80", 1), "\xc5\xb8\xc4\x80\xc4\x80");
    EXPECT_EQ(Change("\xe1\x8f\xb8", 1), "\xe1\x8f\xb0");     // U+13F8 -> U+13F0
    EXPECT_EQ(Change("\xe1\xb2\x80", 1), "\xe1\xb2\x80");     // U+1C80 is newer than 8.0
    EXPECT_EQ(Change("aB", 16), "ab");                        // Turkish flag ignored
    EXPECT_EQ(Change("aB", 2), "AB");                         // no operation of its own: simple upper
    EXPECT_EQ(Change("a\xff" "b", 1), "A?B");

    // An expansion cut in its middle is still counted in full when the size is asked for.
    char small[4];
    EXPECT_EQ(V_UTF8ChangeCase("\xef\xac\x83", small, sizeof(small), 9, STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE), 4);
    EXPECT_EQ(V_UTF8ChangeCase("\xef\xac\x83x", small, sizeof(small), 9, STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE), 5);
    EXPECT_STREQ(small, "FFI");
    EXPECT_EQ(V_UTF8ChangeCase("\xef\xac\x83", nullptr, 0, 9), 4);
    EXPECT_EQ(V_UTF8ChangeCase("a\xff", small, sizeof(small), 1, STRINGCONVERT_FLAG_FAIL_ON_INVALID), 0);
    EXPECT_EQ(V_UTF8ChangeCase("a\xff" "b", small, sizeof(small), 1, STRINGCONVERT_FLAG_DROP_INVALID), 3);
    EXPECT_STREQ(small, "AB");

    uint16 u16in[] = { 'a', 0 }, u16out[4];
    EXPECT_EQ(V_UTF16ChangeCase(u16in, u16out, 1, 1), 1);
    EXPECT_EQ(u16out[0], 0);
    uint16 u16ffi[] = { 0xFB03, 0 };
    EXPECT_EQ(V_UTF16ChangeCase(u16ffi, u16out, 4, 9), 4);
    EXPECT_EQ(u16out[2], 'I');
    wchar_t w32[] = { 0x1FB7, 0 }, w32out[8];
    EXPECT_EQ(V_UTF32ChangeCase(w32, w32out, 8, 9), 4);
    EXPECT_EQ(w32out[1], 0x342);

    EXPECT_FALSE(V_IsSupportedLetter(0x30));
    EXPECT_TRUE(V_IsSupportedLetter(0xFF10));
    EXPECT_TRUE(V_IsSupportedLetter(0xE50));
    EXPECT_TRUE(V_IsSupportedLetter(0x4E00));
    EXPECT_FALSE(V_IsSupportedLetter(0xFFDD));
    EXPECT_FALSE(V_IsSupportedLetter(0x10000));
}

TEST(CaseMapping, FinalSigma)
{
    const char *kOdos = "\xce\x9f\xce\x94\xce\x9f\xce\xa3"; // capital omicron delta omicron sigma
    std::string saved = setlocale(LC_CTYPE, nullptr);
    if (setlocale(LC_CTYPE, "C.UTF-8")) {
        EXPECT_EQ(Change(kOdos, 8), "\xce\xbf\xce\xb4\xce\xbf\xcf\x82");
        EXPECT_EQ(Change((std::string(kOdos) + ".").c_str(), 8), "\xce\xbf\xce\xb4\xce\xbf\xcf\x82.");
        EXPECT_EQ(Change((std::string(kOdos) + "\xce\x91").c_str(), 8), "\xce\xbf\xce\xb4\xce\xbf\xcf\x83\xce\xb1");
        EXPECT_EQ(Change((std::string(kOdos) + " x").c_str(), 8), "\xce\xbf\xce\xb4\xce\xbf\xcf\x82 x");
        EXPECT_EQ(Change("\xce\xa3", 8), "\xcf\x83");
        EXPECT_EQ(Change(" \xce\xa3", 8), " \xcf\x83");
        EXPECT_EQ(Change(kOdos, 0), "\xce\xbf\xce\xb4\xce\xbf\xcf\x83"); // simple form has no rule
    }
    setlocale(LC_CTYPE, "C");
    EXPECT_EQ(Change(kOdos, 8), "\xce\xbf\xce\xb4\xce\xbf\xcf\x83");
    setlocale(LC_CTYPE, saved.c_str());
}

} // namespace

#include "kutil/utlssostring.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

namespace {

TEST(CaseMapping, InPlaceContainers)
{
    CUtlSSOString sso;
    sso.Set("stra\xc3\x9f" "e");
    EXPECT_EQ(V_SSOStringChangeCase(sso, 9), 8);
    EXPECT_STREQ(sso.Get(), "STRASSE");

    // Longer than the local buffers: the heap path.
    std::string longText(3000, 'a');
    longText += "\xc3\x9f";
    CUtlString str;
    str.Set(longText.c_str());
    EXPECT_EQ(V_UtlStringChangeCase(str, 9), 3003);
    EXPECT_EQ(std::string(str.Get()), std::string(3000, 'A') + "SS");

    CUtlVector<wchar_t> empty;
    EXPECT_EQ(V_WideVectorChangeCase(empty, 0), 1);
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty[0], 0);

    CUtlVector<wchar_t> wide;
    for (int i = 0; i < 1500; ++i)
        wide.AddToTail(0xFB03);
    EXPECT_EQ(V_WideVectorChangeCase(wide, 9), 4501);
    ASSERT_EQ(wide.Count(), 4501);
    EXPECT_EQ(wide[4499], L'I');
    EXPECT_EQ(wide[4500], 0);
}

} // namespace

// A case change that failed on an invalid character (STRINGCONVERT_FLAG_FAIL_ON_INVALID) left
// what it had written so far in the destination, without a terminator. It empties the
// destination now, as the Unicode converters do.
TEST(CaseMappingRegressions, AFailedChangeLeavesAnEmptyDestination)
{
    for (int nCaseFlags : {0, 1, 8, 9}) {
        char sz[16];
        memset(sz, 'x', sizeof(sz));
        EXPECT_EQ(V_UTF8ChangeCase("abcdef\xff", sz, sizeof(sz), nCaseFlags, STRINGCONVERT_FLAG_FAIL_ON_INVALID), 0)
            << nCaseFlags;
        EXPECT_EQ(sz[0], '\0') << nCaseFlags;
        wchar_t wsz[16];
        const wchar_t rgBad[] = {L'a', L'b', wchar_t(0xD800), 0};
        wmemset(wsz, L'x', 16);
        EXPECT_EQ(V_UTF32ChangeCase(rgBad, wsz, 16, nCaseFlags, STRINGCONVERT_FLAG_FAIL_ON_INVALID), 0) << nCaseFlags;
        EXPECT_EQ(wsz[0], L'\0') << nCaseFlags;
    }
}
