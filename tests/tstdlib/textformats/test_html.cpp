// HTML text: the escape and unescape tables (entities checked against Python's html.entities),
// bracket stripping and the HTML-to-text conversion on small fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kutil/utlbuffer.h"
#include "tstdlib/html.h"
#include "tstdlib/strtools.h"

namespace {

std::string Unescape(const std::string &s, int cap = 256)
{
    char out[256];
    EXPECT_TRUE(V_UnescapeHTMLEntities(out, cap, s.c_str(), (int)s.size()));
    return out;
}

TEST(HTMLText, EscapeTable)
{
    struct {
        const char *in;
        bool spaces;
        int cap;
        const char *out;
        bool ok;
    } cases[] = {
        { "a<b", false, 64, "a&lt;b", true },
        { "a<b", false, 4, "a&l", false },
        { "a b\nc", true, 64, "a&nbsp;b<br>c", true },
        { "a b\nc", false, 64, "a b\nc", true },
        { "\"'&>", false, 64, "&quot;&#039;&amp;&gt;", true },
        { "abc", false, 4, "abc", true },
        { "abcd", false, 4, "abc", false },
    };
    for (auto &c : cases) {
        char out[64];
        EXPECT_EQ(V_EscapeHTML(out, c.cap, c.in, (int)strlen(c.in), c.spaces), c.ok) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    CUtlBuffer buf;
    EXPECT_TRUE(V_EscapeHTMLToBuffer(buf, "x <y>\n", true));
    EXPECT_EQ(std::string((const char *)buf.Base(), buf.TellPut()), "x&nbsp;&lt;y&gt;<br>");
}

TEST(HTMLText, UnescapeTable)
{
    EXPECT_EQ(Unescape("&lt;b&gt; &amp; &#x263A;"), "<b> & \xe2\x98\xba");
    EXPECT_EQ(Unescape("AT&T;"), "AT&T;");
    EXPECT_EQ(Unescape("&#65;&#0;&#X41;"), "A&#0;&#X41;");
    EXPECT_EQ(Unescape("&#66xyz;c"), "Bc");
    EXPECT_EQ(Unescape("no semicolon &amp"), "no semicolon &amp");
    EXPECT_EQ(Unescape("&nbsp;"), " ");
    EXPECT_EQ(Unescape("&AMP;"), "&AMP;");
    EXPECT_EQ(Unescape("&eacute;x", 3), "\xc3\xa9");
    EXPECT_EQ(Unescape("&eacute;x", 2), "x"); // an entity that does not fit is skipped
}

TEST(HTMLText, EntitiesAgainstPython)
{
    FILE *p = popen("python3 -c \"import html.entities as e\n"
                    "for n, c in sorted(e.name2codepoint.items()): print(n, c)\"",
                    "r");
    ASSERT_TRUE(p);
    char name[64];
    int cp, known = 0, decoded = 0;
    while (fscanf(p, "%63s %d", name, &cp) == 2) {
        ++known;
        std::string text = std::string("&") + name + ";";
        std::string out = Unescape(text);
        if (out == text)
            continue;
        ++decoded;
        // nbsp is decoded to a plain space on purpose.
        int expected = strcmp(name, "nbsp") == 0 ? 0x20 : cp;
        char utf8[8] = "";
        const wchar_t wide[2] = { (wchar_t)expected, 0 };
        V_UTF32ToUTF8(wide, utf8, sizeof(utf8));
        EXPECT_EQ(out, utf8) << name;
    }
    EXPECT_EQ(pclose(p), 0);
    EXPECT_GE(known, 250);
    EXPECT_EQ(decoded, 108 - 1); // every table entry but apos, which HTML 4 lacks
    EXPECT_EQ(Unescape("&apos;"), "'");
}

TEST(HTMLText, StripBracketTags)
{
    const char in[] = "  [b]bold[/b]   text ";
    char out[64];
    EXPECT_TRUE(V_StripBracketTags(out, sizeof(out), in, (int)strlen(in)));
    EXPECT_STREQ(out, "bold text ");
    EXPECT_TRUE(V_StripBracketTags(out, 5, in, (int)strlen(in)));
    EXPECT_STREQ(out, "bold");
}

TEST(HTMLText, HTMLToText)
{
    const char *allowed[] = { "b", "br" };
    struct {
        const char *html;
        int max;
        const char *text;
    } cases[] = {
        { "<p>Hello <b>big</b>   world</p><!-- note --><script>x<y</script>!", 100, "Hello <b>big</b> world !" },
        { "<ul><li>one<li>two.</ul>after", 100, "* one; * two. after" },
        { "<b>unclosed <i>text", 100, "<b>unclosed text</b>" },
        { "<a href='x>y'>link</a>", 100, "link " },
        { "caf\xc3\xa9 bar", 4, "caf\xc3\xa9..." },
        { "anything", 0, "..." },
        { "line<br>break", 100, "line<br>break" },
    };
    for (auto &c : cases) {
        CUtlBuffer buf;
        V_HTMLToText(buf, c.html, allowed, 2, nullptr, 0, c.max);
        ASSERT_GT(buf.TellPut(), 0);
        EXPECT_EQ(((const char *)buf.Base())[buf.TellPut() - 1], '\0');
        EXPECT_STREQ((const char *)buf.Base(), c.text) << c.html;
    }
}

} // namespace
