// Number readers and writers, hex text and path operations.
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "canary.h"
#include "tstdlib/strsplit.h"

TEST(StrNumbers, Readers)
{
    struct A
    {
        const char *text;
        int value;
        int consumed;
    } atoi_cases[] = {{"-0x1A", -26, 5}, {"'7", 55, 2}, {"+x", 0, 0}, {"12abc", 12, 2}, {"0x", 0, 1},
                      {" 5", 0, 0},      {"-7", -7, 2}, {"4294967297", 1, 10}};
    for (const A &a : atoi_cases) {
        const char *end = nullptr;
        EXPECT_EQ(V_atoi(a.text, &end), a.value) << a.text;
        EXPECT_EQ(end - a.text, a.consumed) << a.text;
    }
    struct F
    {
        const char *text;
        float value;
        int consumed;
    } atof_cases[] = {{"1.5e2", 150.0f, 5}, {"3.25.7", 3.25f, 4}, {".5", 0.5f, 2}, {"x", 0.0f, 0}, {"-2e-1", -0.2f, 5}};
    for (const F &f : atof_cases) {
        const char *end = nullptr;
        EXPECT_FLOAT_EQ(V_atof(f.text, &end), f.value) << f.text;
        EXPECT_EQ(end - f.text, f.consumed) << f.text;
    }
    EXPECT_EQ(V_atoi64("\t123"), 123);
    EXPECT_EQ(V_atoi64("-5"), 0);
    EXPECT_EQ(V_atoui64("0xFFFFFFFFFFFFFFFF"), ~0ull);
    const char *end = "x";
    EXPECT_EQ(V_atoi(nullptr, &end), 0);
    EXPECT_EQ(end, nullptr);
}

class StrPrettyPrint : public ::testing::Test
{
protected:
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(StrPrettyPrint, CLocaleAndEnglish)
{
    setlocale(LC_ALL, "C");
    EXPECT_STREQ(V_PrettyPrintSize(0, true, false, 2048), "2 KB");
    EXPECT_STREQ(V_PrettyPrintSize(0, true, false, 1024), "1024 bytes");
    EXPECT_STREQ(V_PrettyPrintSize(2, true, false, 1536), "1.50 KB");
    EXPECT_STREQ(V_PrettyPrintSize(2, false, true, 2500000), "2.50 Mbps");
    EXPECT_STREQ(V_PrettyPrintNumber(-1234567), "-1234567");
    // Far too large for the slot: cut to 31 characters, never past them.
    EXPECT_EQ(strlen(V_PrettyPrintSize(20, false, false, 3.0e38f)), 31u);
    ASSERT_NE(setlocale(LC_ALL, "en_US.UTF-8"), nullptr) << "the en_US.UTF-8 locale is missing (scripts/install-deps.sh generates it)";
    EXPECT_STREQ(V_PrettyPrintSize(0, true, false, 1024), "1,024 bytes");
    EXPECT_STREQ(V_PrettyPrintSize(0, false, false, 999), "999 bytes");
    EXPECT_STREQ(V_PrettyPrintNumber(-1234567), "-1,234,567");
    EXPECT_STREQ(V_PrettyPrintNumber(-1234567, 12), "  -1,234,567");
    EXPECT_STREQ(V_PrettyPrintNumber(999), "999");
    // The 8 slots rotate: the first of nine results is overwritten by the ninth.
    const char *first = V_PrettyPrintNumber(1);
    for (int i = 0; i < 7; ++i)
        V_PrettyPrintNumber(2);
    EXPECT_STREQ(first, "1");
    V_PrettyPrintNumber(3);
    EXPECT_STREQ(first, "3");
}

// A locale whose thousands separator takes three bytes (U+2009), built with localedef
// into a private folder: long numbers must be cut to the 31 characters of a slot, never past it,
// and never in the middle of a separator.
TEST_F(StrPrettyPrint, MultiByteSeparatorIsCutToTheSlot)
{
    char dir[] = "/tmp/kl-locale-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string src = std::string(dir) + "/wide";
    FILE *f = fopen(src.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("LC_CTYPE\ncopy \"en_US\"\nEND LC_CTYPE\n"
          "LC_NUMERIC\ndecimal_point \".\"\nthousands_sep \"<U2009>\"\ngrouping 3;3\nEND LC_NUMERIC\n"
          "LC_MONETARY\ncopy \"en_US\"\nEND LC_MONETARY\n",
          f);
    fclose(f);
    std::string cmd = "localedef -c -f UTF-8 -i " + src + " " + dir + "/kl_wide.UTF-8 >/dev/null 2>&1";
    int rc = system(cmd.c_str());
    setenv("LOCPATH", dir, 1);
    // localedef reports the categories the source leaves out; only the numeric and monetary
    // ones are used here.
    (void)rc;
    bool have = setlocale(LC_NUMERIC, "kl_wide.UTF-8") != nullptr && setlocale(LC_MONETARY, "kl_wide.UTF-8") != nullptr;
    if (have) {
        const char *sep = localeconv()->thousands_sep;
        ASSERT_EQ(strlen(sep), 3u);
        const char *text = V_PrettyPrintNumber(-9223372036854775807LL - 1);
        EXPECT_LE(strlen(text), 31u);
        EXPECT_TRUE(V_IsValidUTF8(text)) << "a separator was split";
        EXPECT_EQ(std::string(text).substr(0, 2), "-9");
        const char *size = V_PrettyPrintSize(0, false, false, 999999.0f);
        EXPECT_STREQ(size, "1\xE2\x80\x89" "000 KB");
        // Each thread has its own slots: results of another thread stay intact.
        const char *mine = V_PrettyPrintNumber(1234);
        std::thread([] {
            for (int i = 0; i < 16; ++i)
                V_PrettyPrintNumber(987654321);
        }).join();
        EXPECT_STREQ(mine, "1\xE2\x80\x89" "234");
    }
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    system((std::string("rm -rf ") + dir).c_str());
    EXPECT_TRUE(have) << "localedef could not build the test locale (scripts/install-deps.sh installs locales)";
}

TEST(StrNumbers, HexAndLists)
{
    CCanaryBuffer<uint8> bytes(4);
    V_hextobinary("abc", 3, bytes.Data(), 4);
    const uint8 expect[4] = {0xAB, 0, 0, 0};
    EXPECT_EQ(memcmp(bytes.Data(), expect, 4), 0);
    EXPECT_TRUE(bytes.GuardsIntact());
    V_hextobinaryW(L"0fZz10", 6, bytes.Data(), 2);
    EXPECT_EQ(bytes.Data()[0], 0x0F);
    EXPECT_EQ(bytes.Data()[1], 0x00);
    EXPECT_TRUE(bytes.GuardsIntact());
    const uint8 in[2] = {0x01, 0xFE};
    for (auto [size, text] : {std::pair<int, const char *>{5, "01fe"}, {4, "01"}, {2, ""}, {1, ""}}) {
        CCanaryBuffer<> out((size_t)size);
        V_binarytohex(in, 2, out.Data(), size);
        EXPECT_STREQ(out.Data(), text) << size;
        EXPECT_TRUE(out.GuardsIntact());
    }
    CCanaryBuffer<> none(0);
    V_binarytohex(in, 2, none.Data(), 0);
    EXPECT_TRUE(none.Untouched());
    EXPECT_TRUE(V_IsHexString("00aBfF", 6));
    EXPECT_FALSE(V_IsHexString("abc", 3));
    EXPECT_FALSE(V_IsHexString("zz", 2));

    CUtlVector<int32> v;
    EXPECT_EQ(V_StringToIntArray("1, 2,,3", ',', v), 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(V_StringToIntArray("1, ,2", ',', v), 3);
    EXPECT_EQ(v[1], 0);
    CUtlVector<int32> nums{5, -12, 300};
    EXPECT_STREQ(V_IntArrayToString(',', nums).Get(), "5,-12,300");
    CUtlVector<uint64> big{18446744073709551615ull, 7};
    EXPECT_STREQ(V_Uint64ArrayToString(';', big).Get(), "18446744073709551615;7");
    CUtlVector<int32> empty;
    EXPECT_TRUE(V_IntArrayToString(',', empty).IsEmpty());
}

TEST(StrPaths, SplittingTable)
{
    struct P
    {
        const char *in, *stripped;
        int ret;
    } strip[] = {{"a/b/c.txt", "a/b", 3}, {"name", "", 0}, {"/name", "", 0}};
    for (const P &p : strip) {
        char b[32];
        strcpy(b, p.in);
        EXPECT_EQ(V_StripFilename(b), p.ret);
        EXPECT_STREQ(b, p.stripped);
    }
    const char *path = "a/b/c.txt";
    EXPECT_EQ(V_UnqualifiedFileName(path), path + 4);
    EXPECT_EQ(V_UnqualifiedFileName("c.txt")[0], 'c');
    char out[32];
    EXPECT_TRUE(V_ExtractFilePath(path, out, sizeof(out)));
    EXPECT_STREQ(out, "a/b/");
    EXPECT_FALSE(V_ExtractFilePath("name", out, sizeof(out)));
    CCanaryBuffer<> small(3);
    V_ExtractFilePath(path, small.Data(), 3);
    EXPECT_STREQ(small.Data(), "a/");
    EXPECT_TRUE(small.GuardsIntact());

    struct B
    {
        const char *in, *base;
    } bases[] = {{"/x/y/archive.tar.gz", "archive.tar"}, {"a/b.d/name", "name"}, {"a/.hidden", ""}, {"", ""}};
    for (const B &b : bases) {
        V_FileBase(b.in, out, sizeof(out));
        EXPECT_STREQ(out, b.base) << b.in;
    }
    EXPECT_EQ(V_GetFileExtension("a.b/c"), nullptr);
    EXPECT_EQ(V_GetFileExtension("c."), nullptr);
    EXPECT_STREQ(V_GetFileExtension("c.txt"), "txt");

    char p1[32] = "a/b.c/d";
    V_DefaultExtension(p1, ".txt", sizeof(p1));
    EXPECT_STREQ(p1, "a/b.c/d.txt");
    char p2[32] = "d.cfg";
    V_DefaultExtension(p2, ".txt", sizeof(p2));
    EXPECT_STREQ(p2, "d.cfg");
    char p3[32] = "file.old";
    V_SetExtension(p3, "txt", sizeof(p3));
    EXPECT_STREQ(p3, "file.txt");
    char p4[32] = ".only";
    V_StripExtension(p4, p4, sizeof(p4));
    EXPECT_STREQ(p4, "");

    struct L
    {
        const char *in, *out;
        bool ok;
    } last[] = {{"a/b/c/", "a/b/", true}, {"abc", "./", true}, {"./", "./", false}};
    for (const L &l : last) {
        char b[16];
        strcpy(b, l.in);
        EXPECT_EQ(V_StripLastDir(b, sizeof(b)), l.ok) << l.in;
        EXPECT_STREQ(b, l.out);
    }
}

TEST(StrPaths, NormalisingAndComposing)
{
    struct R
    {
        const char *in, *out;
        bool ok;
    } dots[] = {{"./a//b/../c", "a/c", true}, {"a/...", "a/...", true}, {"..", "", false},
                {"a/./b/../c", "a/c", true},  {"/x/y/..", "/x", true},   {"a/..", "", true},
                {"../a", "", false},          {"/../a", "", false},      {"/a/..", "/", true},
                {"c:\\a\\..\\b", "c:/b", true}};
    for (const R &r : dots) {
        char b[64];
        bool ok = V_NormalizePath(b, sizeof(b), r.in, '/', false);
        EXPECT_EQ(ok, r.ok) << r.in;
        if (r.ok) {
            EXPECT_STREQ(b, r.out) << r.in;
        }
    }
    CCanaryBuffer<> four(4);
    strcpy(four.Data(), "abc");
    V_AppendSlash(four.Data(), 4);
    EXPECT_STREQ(four.Data(), "abc");
    EXPECT_TRUE(four.GuardsIntact());
    char five[5] = "abc";
    V_AppendSlash(five, 5);
    EXPECT_STREQ(five, "abc/");
    char composed[32];
    V_ComposeFileName("dir\\sub", "f.txt", composed, sizeof(composed));
    EXPECT_STREQ(composed, "dir/sub/f.txt");

    struct M
    {
        const char *full, *base, *rel;
    } rel[] = {{"/a/b/c/file", "/a/b/x/y", "../../c/file"},
               {"/a/b/c/file", "/a/b", "c/file"},
               {"/a/b/c/file", "/z/q", "../../a/b/c/file"},
               {"/a/b", "/a/b/", "."}};
    for (const M &m : rel) {
        char b[64];
        EXPECT_TRUE(V_MakeRelativePath(m.full, m.base, b, sizeof(b))) << m.full << " " << m.base;
        EXPECT_STREQ(b, m.rel);
    }
    CCanaryBuffer<> tiny(5);
    EXPECT_FALSE(V_MakeRelativePath("/a/b/c/file", "/z/q", tiny.Data(), 5));
    EXPECT_STREQ(tiny.Data(), "");
    EXPECT_TRUE(tiny.GuardsIntact());
    EXPECT_FALSE(V_MakeRelativePath("a", "b", composed, sizeof(composed)));

    char cwd[512];
    ASSERT_TRUE(V_GetCurrentDirectory(cwd, sizeof(cwd)));
    char abs[1024];
    V_MakeAbsolutePath(abs, sizeof(abs), "x/../y", "/base");
    EXPECT_STREQ(abs, "/base/y");
    V_MakeAbsolutePath(abs, sizeof(abs), "/already/./here", nullptr);
    EXPECT_STREQ(abs, "/already/here");
    V_MakeAbsolutePath(abs, sizeof(abs), "f", nullptr);
    EXPECT_EQ(std::string(abs), std::string(cwd) + "/f");

    EXPECT_FALSE(V_PathHasInvalidChars("a/b:c"));
    EXPECT_TRUE(V_FileNameHasInvalidChars("a/b:c"));
    EXPECT_TRUE(V_FileNameHasInvalidChars("ab", "b"));
    EXPECT_FALSE(V_FileNameHasInvalidChars("caf\xC3\xA9"));
    char name[] = "a?b\x01.txt";
    V_SanitizeFileName(name, '_');
    EXPECT_STREQ(name, "a_b_.txt");
    char illegal[] = "x:y*\xC3\xA9  ";
    V_StripIllegalFileNameChars(illegal, true);
    EXPECT_STREQ(illegal, "xy");
}

// The slash-fixing copy wrote its terminator behind count characters, one byte past a buffer of
// count bytes; count is the destination's capacity, terminator included, as everywhere else.
TEST(StrPathsRegressions, TheSlashFixingCopyStaysInItsBuffer)
{
    struct Case
    {
        const char *src;
        size_t cap;
        const char *expect;
    } cases[] = {{"a\\b\\c", 3, "a/"}, {"a\\b", 4, "a/b"}, {"\\\\x", 2, "/"}, {"abc", 1, ""}};
    for (const Case &c : cases) {
        CCanaryBuffer<> buf(c.cap);
        V_FixSlashesCopy(c.src, buf.Data(), c.cap);
        EXPECT_STREQ(buf.Data(), c.expect) << c.src << " " << c.cap;
        EXPECT_TRUE(buf.GuardsIntact()) << c.src << " " << c.cap;
    }
    CCanaryBuffer<> none(0);
    V_FixSlashesCopy("abc", none.Data(), 0);
    EXPECT_TRUE(none.Untouched());
}
