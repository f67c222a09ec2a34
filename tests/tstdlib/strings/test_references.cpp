// Random inputs checked against independent references: Python's shlex, posixpath, codecs and
// uuid (through reference.py), and a plain dynamic-programming edit distance.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tstdlib/strsplit.h"

namespace {

std::string Hex(const std::string &s)
{
    static const char *d = "0123456789abcdef";
    std::string r;
    for (unsigned char c : s) {
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

std::string Unhex(const std::string &h)
{
    std::string r;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        r += (char)std::stoi(h.substr(i, 2), nullptr, 16);
    return r;
}

std::vector<std::string> SplitComma(const std::string &s)
{
    std::vector<std::string> r;
    if (s.empty())
        return r;
    size_t pos = 0;
    for (;;) {
        size_t c = s.find(',', pos);
        r.push_back(Unhex(s.substr(pos, c == std::string::npos ? std::string::npos : c - pos)));
        if (c == std::string::npos)
            return r;
        pos = c + 1;
    }
}

// Runs the reference over a batch of (mode, input) pairs and returns its answer lines.
std::vector<std::string> AskReference(const std::vector<std::pair<std::string, std::string>> &queries)
{
    char inPath[] = "/tmp/kl-strref-XXXXXX";
    int fd = mkstemp(inPath);
    EXPECT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    for (const auto &q : queries)
        fprintf(f, "%s %s\n", q.first.c_str(), Hex(q.second).c_str());
    fclose(f);
    std::string cmd = std::string("python3 ") + KL_SOURCE_DIR + "/tests/tstdlib/strings/reference.py < " + inPath;
    FILE *p = popen(cmd.c_str(), "r");
    std::vector<std::string> lines;
    if (p) {
        char buf[65536];
        while (fgets(buf, sizeof(buf), p)) {
            std::string l(buf);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            lines.push_back(l);
        }
        pclose(p);
    }
    unlink(inPath);
    EXPECT_EQ(lines.size(), queries.size()) << "reference.py failed";
    return lines;
}

std::string RandomUTF8(std::mt19937 &rng, int maxChars)
{
    static const int32 pools[][2] = {{0x20, 0x7E}, {0xA0, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFDCF}, {0x10000, 0x10FFFD}};
    std::string s;
    int n = (int)(rng() % (unsigned)(maxChars + 1));
    for (int i = 0; i < n; ++i) {
        const auto &pool = pools[rng() % 5];
        int32 cp = pool[0] + (int32)(rng() % (unsigned)(pool[1] - pool[0] + 1));
        if (!V_IsValidCodePoint(cp))
            cp = 'x';
        char b[4];
        s.append(b, (size_t)V_UTF32CharToUTF8(cp, b));
    }
    return s;
}

}  // namespace

TEST(StrReference, PosixCommandLineAgreesWithShlexAndRoundTrips)
{
    std::mt19937 rng(42);
    const char alphabet[] = "ab '\"\\$` \tx\n*;";
    std::vector<std::pair<std::string, std::string>> queries;
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) {
        std::string s;
        int n = (int)(rng() % 16);
        for (int k = 0; k < n; ++k)
            s += alphabet[rng() % (sizeof(alphabet) - 1)];
        // Where the two rule sets differ, shlex is no reference: it has no line continuation and
        // keeps the backslash before $ and ` inside double quotes.
        if (s.find("\\\n") != std::string::npos || s.find("\\$") != std::string::npos ||
            s.find("\\`") != std::string::npos)
            continue;
        lines.push_back(s);
        queries.push_back({"shlex", s});
    }
    auto answers = AskReference(queries);
    ASSERT_EQ(answers.size(), lines.size());
    int compared = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (answers[i] == "ERR")
            continue;  // unterminated quote or trailing backslash: shlex refuses
        CUtlVector<CUtlString> args;
        V_SplitCommandLinePosix(lines[i].c_str(), args);
        std::vector<std::string> mine;
        for (int k = 0; k < args.Count(); ++k)
            mine.push_back(args[k].Get());
        EXPECT_EQ(mine, SplitComma(answers[i])) << "line: [" << lines[i] << "]";
        ++compared;
    }
    EXPECT_GT(compared, 50);

    // Any argument list quoted and split again comes back unchanged.
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> argv;
        CUtlSSOString line;
        int n = (int)(rng() % 6);
        for (int k = 0; k < n; ++k) {
            std::string a;
            int len = (int)(rng() % 30);
            for (int j = 0; j < len; ++j)
                a += (char)(1 + rng() % 255);
            argv.push_back(a);
            V_AppendCommandLineArg(line, a.c_str(), false);
        }
        CUtlVector<CUtlString> args;
        V_SplitCommandLinePosix(line.Get(), args);
        ASSERT_EQ(args.Count(), (int)argv.size());
        for (int k = 0; k < args.Count(); ++k)
            EXPECT_EQ(std::string(args[k].Get()), argv[(size_t)k]);
    }
}

TEST(StrReference, RemoveDotSlashesAgreesWithNormpathAndNeverClimbs)
{
    std::mt19937 rng(7);
    const char *segs[] = {"a", "b", ".", "..", "name", "...", ".x"};
    std::vector<std::pair<std::string, std::string>> queries;
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        std::string p = (rng() % 3 == 0) ? "/" : "";
        int n = 1 + (int)(rng() % 6);
        for (int k = 0; k < n; ++k) {
            if (k)
                p += "/";
            p += segs[rng() % 7];
        }
        if (rng() % 4 == 0)
            p += "/";
        paths.push_back(p);
        queries.push_back({"normpath", p});
    }
    auto answers = AskReference(queries);
    ASSERT_EQ(answers.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string expect = Unhex(answers[i]);
        std::vector<char> buf(paths[i].begin(), paths[i].end());
        buf.push_back('\0');
        bool ok = V_RemoveDotSlashes(buf.data(), '/');
        bool climbs = expect == ".." || expect.rfind("../", 0) == 0;
        if (!ok) {
            // Refused: only when the path (or a prefix of it) climbs above its start.
            bool prefixClimbs = false;
            int depth = 0;
            std::string seg;
            std::string rest = paths[i] + "/";
            for (char c : rest) {
                if (c != '/') {
                    seg += c;
                    continue;
                }
                if (seg == "..")
                    --depth;
                else if (!seg.empty() && seg != ".")
                    ++depth;
                if (depth < 0)
                    prefixClimbs = true;
                seg.clear();
            }
            EXPECT_TRUE(prefixClimbs || climbs) << paths[i];
            continue;
        }
        std::string mine(buf.data());
        EXPECT_EQ(mine.find("/../"), std::string::npos) << paths[i];
        EXPECT_NE(mine.rfind("../", 0), 0u) << paths[i];
        if (mine.size() > 1 && mine.back() == '/')
            mine.pop_back();
        if (mine.empty())
            mine = ".";
        if (mine == "/.")
            continue;  // too short for the trailing-dot rule, where normpath gives "/"
        EXPECT_EQ(mine, expect) << paths[i];
    }
}

TEST(StrReference, ConversionsAgreeWithCodecs)
{
    std::mt19937 rng(99);
    std::vector<std::pair<std::string, std::string>> queries;
    std::vector<std::string> texts, pages;
    for (int i = 0; i < 200; ++i) {
        std::string t = RandomUTF8(rng, 40);
        texts.push_back(t);
        queries.push_back({"utf16", t});
        queries.push_back({"utf32", t});
    }
    for (int i = 0; i < 50; ++i) {
        std::string b;
        for (int k = 0; k < 1 + (int)(rng() % 700); ++k)
            b += (char)(1 + rng() % 255);
        pages.push_back(b);
        queries.push_back({"cp1252", b});
        queries.push_back({"cp437", b});
    }
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += (char)c;
    pages.push_back(everyByte);
    queries.push_back({"cp1252", everyByte});
    queries.push_back({"cp437", everyByte});
    auto answers = AskReference(queries);
    ASSERT_EQ(answers.size(), queries.size());
    size_t q = 0;
    for (const std::string &t : texts) {
        std::string u16 = Unhex(answers[q++]), u32 = Unhex(answers[q++]);
        int need16 = V_UTF8ToUTF16(t.c_str(), nullptr, 0);
        ASSERT_EQ(need16, (int)u16.size() + 2);
        std::vector<uint16> w16((size_t)need16 / 2);
        ASSERT_EQ(V_UTF8ToUTF16(t.c_str(), w16.data(), need16), need16);
        EXPECT_EQ(memcmp(w16.data(), u16.data(), u16.size()), 0);
        int need32 = V_UTF8ToUTF32(t.c_str(), nullptr, 0);
        ASSERT_EQ(need32, (int)u32.size() + 4);
        std::vector<wchar_t> w32((size_t)need32 / 4);
        V_UTF8ToUTF32(t.c_str(), w32.data(), need32);
        EXPECT_EQ(memcmp(w32.data(), u32.data(), u32.size()), 0);
        // And back again through every pair of encodings.
        std::vector<char> back(t.size() + 1);
        EXPECT_EQ(V_UTF16ToUTF8(w16.data(), back.data(), (int)back.size()), (int)back.size());
        EXPECT_EQ(std::string(back.data()), t);
        EXPECT_EQ(V_UTF32ToUTF8(w32.data(), back.data(), (int)back.size()), (int)back.size());
        EXPECT_EQ(std::string(back.data()), t);
        std::vector<uint16> w16b((size_t)need16 / 2);
        EXPECT_EQ(V_UTF32ToUTF16(w32.data(), w16b.data(), need16), need16);
        EXPECT_EQ(w16b, w16);
        EXPECT_EQ(V_UTF8CharCount(t.c_str()), (int)(u32.size() / 4));
        EXPECT_TRUE(V_IsValidUTF8(t.c_str()));
    }
    for (const std::string &b : pages) {
        std::string e1252 = Unhex(answers[q++]), e437 = Unhex(answers[q++]);
        std::vector<char> out(b.size() * 3 + 1);
        EXPECT_EQ(V_CP1252ToUTF8(b.c_str(), (int)b.size(), out.data(), (int)out.size()), (int)e1252.size() + 1);
        EXPECT_EQ(std::string(out.data()), e1252);
        EXPECT_EQ(V_CP437ToUTF8(b.c_str(), -1, out.data(), (int)out.size()), (int)e437.size() + 1);
        EXPECT_EQ(std::string(out.data()), e437);
    }
}

TEST(StrReference, UuidTextAgreesWithPythonUuid)
{
    std::mt19937 rng(5);
    std::vector<std::pair<std::string, std::string>> queries;
    std::vector<std::string> raws;
    for (int i = 0; i < 50; ++i) {
        std::string r;
        for (int k = 0; k < 16; ++k)
            r += (char)(rng() & 255);
        raws.push_back(r);
        queries.push_back({"uuid", r});
    }
    auto answers = AskReference(queries);
    ASSERT_EQ(answers.size(), raws.size());
    for (size_t i = 0; i < raws.size(); ++i) {
        const uint8 *b = (const uint8 *)raws[i].data();
        UUID_t u;
        u.m_unPart1 = (uint32)b[0] << 24 | (uint32)b[1] << 16 | (uint32)b[2] << 8 | b[3];
        u.m_unPart2 = (uint16)(b[4] << 8 | b[5]);
        u.m_unPart3 = (uint16)(b[6] << 8 | b[7]);
        memcpy(u.m_rgubPart4, b + 8, 8);
        auto forms = SplitComma(answers[i]);
        ASSERT_EQ(forms.size(), 3u);
        const int textForm[3] = {2, 0, 3};
        for (int f = 0; f < 3; ++f) {
            char s[40];
            ASSERT_TRUE(V_ConvertUUIDToString(&u, textForm[f], s, sizeof(s)));
            EXPECT_EQ(std::string(s), forms[(size_t)f]);
            UUID_t back;
            ASSERT_TRUE(V_ConvertStringToUUID(s, textForm[f], &back));
            EXPECT_EQ(memcmp(&back, &u, sizeof(u)), 0);
        }
    }
}

static int ReferenceEditDistance(const std::u32string &a, const std::u32string &b)
{
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = (int)i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = (int)j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
}

TEST(StrReference, EditDistanceAgreesWithPlainDynamicProgramming)
{
    std::mt19937 rng(3);
    const char32_t letters[] = {U'a', U'b', U'c', U'\u00E9', U'\u4E00', U'\U0001F600'};
    for (int round = 0; round < 300; ++round) {
        std::u32string a, b;
        for (int k = (int)(rng() % 12); k > 0; --k)
            a += letters[rng() % 6];
        for (int k = (int)(rng() % 12); k > 0; --k)
            b += letters[rng() % 6];
        auto toUtf8 = [](const std::u32string &s) {
            std::string r;
            for (char32_t c : s) {
                char buf[4];
                r.append(buf, (size_t)V_UTF32CharToUTF8((int32)c, buf));
            }
            return r;
        };
        EXPECT_EQ(V_UTF8EditDistance(toUtf8(a).c_str(), toUtf8(b).c_str()), ReferenceEditDistance(a, b));
    }
}
