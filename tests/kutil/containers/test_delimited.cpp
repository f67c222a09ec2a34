#include <gtest/gtest.h>

#include <string>

#include "kutil/utlbuffer.h"

static CUtlBuffer TextOf(const char *s)
{
    CUtlBuffer b(0, 0, BUFFER_TEXT);
    b.PutText(s);
    return b;
}

TEST(Delimited, CStringEscapes)
{
    CUtlCharConversion *c = GetCStringConversion();
    CUtlBuffer out(0, 0, BUFFER_TEXT);
    out.PutDelimitedString(c, "a\"b");
    EXPECT_EQ(std::string(out.String()), "\"a\\\"b\"");

    char dest[16];
    CUtlBuffer in = TextOf("\"a\\n\"");
    EXPECT_EQ(in.PeekDelimitedStringLength(c, true), 3);
    EXPECT_EQ(in.PeekDelimitedStringLength(c, false), 6);
    in.GetDelimitedString(c, dest, sizeof(dest));
    EXPECT_STREQ(dest, "a\n");

    CUtlBuffer cut = TextOf("\"abcd\"");
    cut.GetDelimitedString(c, dest, 3);
    EXPECT_STREQ(dest, "ab");

    CUtlBuffer unknown = TextOf("\\x");
    EXPECT_EQ(unknown.GetDelimitedChar(c), 0);
    EXPECT_EQ(unknown.GetChar(), 'x');

    CUtlBuffer none = TextOf("  abc");
    strcpy(dest, "keep");
    none.GetDelimitedString(c, dest, sizeof(dest));
    EXPECT_STREQ(dest, "keep");
    EXPECT_EQ(none.TellGet(), 2);
}

TEST(Delimited, NoEscapeTableReadsDelAsZero)
{
    CUtlCharConversion *n = GetNoEscConversion();
    CUtlBuffer in = TextOf("\"a\x7f" "b\"");
    char dest[8];
    in.GetDelimitedString(n, dest, sizeof(dest));
    EXPECT_EQ(dest[0], 'a');
    EXPECT_EQ(dest[1], 0);
}

TEST(Delimited, EveryByteValueRoundTrips)
{
    CUtlCharConversion *c = GetCStringConversion();
    char all[256];
    for (int i = 1; i < 256; ++i)
        all[i - 1] = char(i);
    all[255] = 0;
    CUtlBuffer b(0, 0, BUFFER_TEXT);
    b.PutDelimitedString(c, all);
    b.PutDelimitedChar(c, 0);
    char back[300];
    EXPECT_EQ(b.PeekDelimitedStringLength(c, true), 256);
    b.GetDelimitedString(c, back, sizeof(back));
    EXPECT_EQ(memcmp(back, all, 256), 0);
    EXPECT_EQ(b.GetDelimitedChar(c), 0);
    EXPECT_TRUE(b.IsValid());
}
