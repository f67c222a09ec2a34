// URL text: encoder and decoder tables and a round trip against Python's urllib.parse, URL
// splitting, query rewriting, and host extraction and domain checks (including hosts hidden
// behind invalid characters).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tstdlib/strtools.h"
#include "tstdlib/url.h"

namespace {

int g_nAsserts = 0;
bool CountAssert(const char *, const char *, int)
{
    ++g_nAsserts;
    return true;
}

struct AssertCounter {
    AssertCounter() { g_nAsserts = 0; SetAssertHookForTesting(CountAssert); }
    ~AssertCounter() { SetAssertHookForTesting(nullptr); }
};

TEST(URLText, EncodeTable)
{
    struct {
        const char *in;
        bool plus;
        int capacity;
        const char *out;
        int asserts;
    } cases[] = {
        { "a b&c", true, 64, "a+b%26c", 0 },
        { "a b&c", false, 64, "a%20b%26c", 0 },
        { "~", false, 64, "%7E", 0 },
        { "abc", false, 9, "abc", 1 },  // size warning, still encodes
        { "abc", false, 5, "abc", 1 },
        { "abc", false, 4, "", 2 },     // no room for the terminator
        { "a&", false, 4, "", 2 },      // no room for the escape
        { "Az09-._", false, 64, "Az09-._", 0 },
    };
    for (auto &c : cases) {
        AssertCounter counter;
        char out[64];
        memset(out, 'x', sizeof(out));
        V_URLEncode(out, c.capacity, c.in, (int)strlen(c.in), c.plus);
        EXPECT_STREQ(out, c.out) << c.in << " cap " << c.capacity;
        EXPECT_EQ(g_nAsserts, c.asserts) << c.in << " cap " << c.capacity;
    }
    char zero[8];
    V_URLEncodeRaw(zero, sizeof(zero), "\0a", 2);
    EXPECT_STREQ(zero, "%00a");
    CUtlString s;
    V_URLEncodeToString(s, "x y", 3);
    EXPECT_STREQ(s.Get(), "x+y");
    EXPECT_EQ(V_NibbleToHexChar(11), 'B');
    EXPECT_EQ(V_HexCharToNibble('f'), 15);
    EXPECT_EQ(V_HexCharToNibble('G'), -1);
}

TEST(URLText, DecodeTable)
{
    struct {
        const char *in;
        bool plus;
        const char *out;
        int len;
    } cases[] = {
        { "a+b%41%zz%", true, "a bA%zz", 7 },
        { "a+b", false, "a+b", 3 },
        { "%4", false, "", 0 },
        { "x%41", false, "xA", 2 },
        { "%zz%4g", false, "%zz%4g", 6 },
    };
    for (auto &c : cases) {
        char out[32];
        int n = V_URLDecode(out, sizeof(out), c.in, (int)strlen(c.in), c.plus);
        EXPECT_EQ(n, c.len) << c.in;
        EXPECT_EQ(std::string(out, n), c.out) << c.in;
    }
    char nul[8];
    EXPECT_EQ(V_URLDecodeRaw(nul, sizeof(nul), "a%00b", 5), 3);
    EXPECT_EQ(memcmp(nul, "a\0b", 3), 0);
    AssertCounter counter;
    char small[2] = { 'q', 'q' };
    EXPECT_EQ(V_URLDecodePlusAsSpace(small, 2, "abc", 3), 0);
    EXPECT_EQ(small[0], 'q');
    EXPECT_EQ(g_nAsserts, 1);
}

TEST(URLText, RoundTripAgainstPython)
{
    std::mt19937 rng(99);
    std::vector<std::string> inputs;
    for (int i = 0; i < 200; ++i) {
        std::string s;
        int n = rng() % 24;
        for (int k = 0; k < n; ++k)
            s += static_cast<char>(1 + rng() % 255);
        inputs.push_back(s);
    }
    std::string dataPath = std::string(KL_BINARY_DIR) + "/url_roundtrip.txt";
    {
        std::ofstream f(dataPath, std::ios::binary);
        for (auto &s : inputs) {
            char enc[128];
            V_URLEncodePlusForSpace(enc, sizeof(enc), s.data(), (int)s.size());
            f << enc << '\n';
            char dec[128];
            int n = V_URLDecodePlusAsSpace(dec, sizeof(dec), enc, (int)strlen(enc));
            ASSERT_EQ(std::string(dec, n), s);
        }
    }
    // Python leaves "~" unescaped; this encoder escapes it. Otherwise the texts agree, and
    // Python decodes ours back to the original bytes.
    std::string hexPath = dataPath + ".hex";
    std::string cmd = "python3 -c \"import sys, urllib.parse as u\n"
                      "out = open(sys.argv[2], 'w')\n"
                      "for line in open(sys.argv[1], 'rb').read().split(b'\\n')[:-1]:\n"
                      "    raw = u.unquote_to_bytes(line.replace(b'+', b' '))\n"
                      "    ok = u.quote_plus(raw, safe='').replace('~', '%7E') == line.decode()\n"
                      "    out.write('x' + raw.hex() + (' ok' if ok else ' differs') + '\\n')\n"
                      "\" " + dataPath + " " + hexPath;
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream f(hexPath);
    std::string hex, verdict;
    size_t i = 0;
    while (f >> hex >> verdict) {
        ASSERT_LT(i, inputs.size());
        std::string bytes;
        for (size_t k = 1; k + 1 < hex.size(); k += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        EXPECT_EQ(bytes, inputs[i]);
        EXPECT_EQ(verdict, "ok") << i;
        ++i;
    }
    EXPECT_EQ(i, inputs.size());
}

TEST(URLText, ParseURL)
{
    char url[] = "kelvolink://h/first/last?alpha=1&beta&Cert=x%2By;gamma=";
    CUtlVector<const char *> comps;
    CURLParameters parms;
    ASSERT_TRUE(V_ParseURL(url, comps, parms));
    ASSERT_EQ(comps.Count(), 3);
    EXPECT_STREQ(comps[0], "h");
    EXPECT_STREQ(comps[1], "first");
    EXPECT_STREQ(comps[2], "last");
    EXPECT_STREQ(url, "kelvolink");
    EXPECT_STREQ(parms.Find("alpha"), "1");
    EXPECT_TRUE(parms.BHasKey("beta"));
    EXPECT_EQ(parms.Find("beta"), nullptr);
    EXPECT_STREQ(parms.Find("cert"), "x%2By");
    EXPECT_STREQ(parms.Find("GAMMA"), "");
    EXPECT_FALSE(parms.BHasKey("delta"));
    EXPECT_EQ(parms.Count(), 4);

    char noScheme[] = "h/x?a=1";
    CUtlVector<const char *> c2;
    CURLParameters p2;
    EXPECT_FALSE(V_ParseURL(noScheme, c2, p2));

    char emptyKey[] = "scheme://h/x?=1";
    CUtlVector<const char *> c3;
    CURLParameters p3;
    EXPECT_FALSE(V_ParseURL(emptyKey, c3, p3));
    ASSERT_EQ(c3.Count(), 2);
    EXPECT_STREQ(c3[0], "h");
    EXPECT_STREQ(c3[1], "x");

    char dup[] = "s://h?k=1&K=2";
    CUtlVector<const char *> c4;
    CURLParameters p4;
    ASSERT_TRUE(V_ParseURL(dup, c4, p4));
    EXPECT_EQ(p4.Count(), 1);
    EXPECT_STREQ(p4.Find("k"), "2");

    CURLQueryStringParameters q;
    V_ParseQueryString("https://x/y?a=1=2&&b&A=3", "https://", q);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_STREQ(q.Find("a")->Get(), "3");
    EXPECT_STREQ(q.Find("b")->Get(), "");
    CURLQueryStringParameters none;
    V_ParseQueryString("http://x/y?a=1", "https://", none);
    EXPECT_EQ(none.Count(), 0);
}

TEST(URLText, SetQueryParam)
{
    struct {
        const char *url;
        const char *out;
    } cases[] = {
        { "scheme://h/p?a=1&b=2", "scheme://h/p?a=9&b=2" },
        { "scheme://h/p?b=2&A=1", "scheme://h/p?b=2&a=9" },
        { "scheme://h/p", "scheme://h/p?a=9" },
        { "h/p", "h/p&a=9" },
        { "", "a=9" },
    };
    for (auto &c : cases) {
        char url[64];
        strcpy(url, c.url);
        V_URLSetQueryParamInt("a", 9, url, sizeof(url));
        EXPECT_STREQ(url, c.out) << c.url;
    }
    char tiny[16] = "s://h";
    V_URLSetQueryParam("name", "longvalue", tiny, sizeof(tiny));
    EXPECT_EQ(strlen(tiny), 15u);
}

TEST(URLText, HostsAndDomains)
{
    struct {
        const char *url;
        const char *host; // null: rejected
    } hosts[] = {
        { "https://user:pa55@www.good.example:8443/path?q", "www.good.example" },
        { "https://good.example", "good.example" },
        { "kelvo://openurl/https://good.example/x", "good.example" },
        { "KELVO://OPENURL_EXTERNAL/https://good.example/x", "good.example" },
        { "good.example/path", "good.example" },
        { "https://user%21x@good.example/", "good.example" },
        { "https://a..b.example/", nullptr },
        { "https://", nullptr },
        { "?x", nullptr },
        { "", nullptr },
        { "https://bad host.example/", nullptr },
        { "https://bad_host.example/", nullptr },
        // Text before an at sign must not hide the host a browser would go to.
        { "https://evil\\@good.example/", nullptr },
        { "https://evil.example\\@good.example/", nullptr },
        { "https://evil.example\\.good.example/", nullptr },
        { "https://evil\"@good.example/", nullptr },
        { "https://evil<x>@good.example/", nullptr },
        { "https://evil\t@good.example/", nullptr },
        // A browser takes this for user information and visits good.example as well.
        { "https://evil\xe2\x80\x8b@good.example/", "good.example" },
    };
    for (auto &c : hosts) {
        char host[256];
        bool ok = V_ExtractHostFromURL(c.url, host, sizeof(host));
        EXPECT_EQ(ok, c.host != nullptr) << c.url;
        if (c.host) {
            EXPECT_STREQ(host, c.host) << c.url;
        }
    }

    struct {
        const char *url;
        const char *domain;
        bool has;
    } domains[] = {
        { "https://good.example/", "good.example", true },
        { "https://www.good.example/", "good.example", true },
        { "https://www.good.example/", ".good.example", true },
        { "https://WWW.GOOD.EXAMPLE/", "good.example", true },
        { "https://notgood.example/", "good.example", false },
        { "https://good.example.evil/", "good.example", false },
        { "https://evil\\@good.example/", "good.example", false },
        { "https://evil\\@www.good.example/", "good.example", false },
        { "https://evil.example\\.good.example/", "good.example", false },
        { "https://user@good.example/", "good.example", true },
        { "https://good.example/", "", false },
    };
    for (auto &c : domains)
        EXPECT_EQ(V_BURLHasDomain(c.url, c.domain), c.has) << c.url << " in " << c.domain;

    EXPECT_TRUE(V_IsCloseURL("KELVO://close"));
    EXPECT_TRUE(V_IsCloseURL("kelvo://close/"));
    EXPECT_FALSE(V_IsCloseURL("kelvo://closed"));
    CUtlString ext;
    EXPECT_TRUE(V_GetExternalURL("kelvo://openurl_external/https://x.example/", ext));
    EXPECT_STREQ(ext.Get(), "https://x.example/");
    EXPECT_FALSE(V_GetExternalURL("kelvo://openurl/https://x.example/", ext));

    EXPECT_STREQ(V_GetBaseDomain("a.b.example.com"), "example.com");
    EXPECT_STREQ(V_GetBaseDomain("example.com"), "example.com");
    EXPECT_EQ(V_GetBaseDomain("localhost"), nullptr);
    EXPECT_EQ(V_GetBaseDomain(".com"), nullptr);
    EXPECT_STREQ(V_GetParentDomain("a.b.example.com"), "b.example.com");
    EXPECT_EQ(V_GetParentDomain("com."), nullptr);
    EXPECT_EQ(V_GetParentDomain("localhost"), nullptr);

    int len = -1;
    EXPECT_TRUE(V_IsValidHostNameChar("\xc3\xa9", &len));
    EXPECT_EQ(len, 2);
    EXPECT_FALSE(V_IsValidHostNameChar("\xe2\x80\x8b", &len)); // invisible
    EXPECT_FALSE(V_IsValidHostNameChar("\xc3", &len));
    EXPECT_EQ(len, 0);
    EXPECT_TRUE(V_IsValidHostNameChar("\xf0\x9f\x98\x80", &len));
    EXPECT_EQ(len, 4);
    EXPECT_FALSE(V_IsValidURLChar(" ", &len));
    EXPECT_TRUE(V_IsValidURLChar("\x85", &len));
    EXPECT_TRUE(V_IsValidURLChar("~", &len));
    EXPECT_FALSE(V_IsValidURLChar("\x7f", &len));
}

} // namespace

// Setting a parameter that is not the last one kept only the first 259 characters of the query
// after it: the parameters beyond were lost without a word. The whole rest is kept now, as far as
// the URL buffer holds it.
TEST(URLTextRegressions, SettingAParameterKeepsTheWholeRestOfTheQuery)
{
    std::string sTail;
    for (int i = 0; i < 60; ++i)
        sTail += "&p" + std::to_string(i) + "=v" + std::to_string(i);
    ASSERT_GT(sTail.size(), 300u);
    const std::string sURL = "scheme://h/p?a=1" + sTail;
    std::vector<char> buf(sURL.size() + 16);
    memcpy(buf.data(), sURL.c_str(), sURL.size() + 1);
    V_URLSetQueryParamInt("a", 42, buf.data(), int(buf.size()));
    EXPECT_EQ(std::string(buf.data()), "scheme://h/p?a=42" + sTail);
}
