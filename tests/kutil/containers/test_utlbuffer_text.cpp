#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kutil/utlbuffer.h"

static std::string Contents(const CUtlBuffer &b)
{
    return std::string(static_cast<const char *>(b.Base()), size_t(b.TellMaxPut()));
}

TEST(UtlBufferText, TypedValuesWrittenAsText)
{
    struct Case
    {
        void (*put)(CUtlBuffer &);
        const char *text;
    } cases[] = {
        {[](CUtlBuffer &b) { b.PutInt(7); }, "7"},
        {[](CUtlBuffer &b) { b.PutInt(-12); }, "-12"},
        {[](CUtlBuffer &b) { b.PutInt16(-3); }, "-3"},
        {[](CUtlBuffer &b) { b.PutUint8(200); }, "200"},
        {[](CUtlBuffer &b) { b.PutUint16(65535); }, "65535"},
        {[](CUtlBuffer &b) { b.PutUint32(4000000000u); }, "4000000000"},
        {[](CUtlBuffer &b) { b.PutInt64(-9000000000LL); }, "-9000000000"},
        {[](CUtlBuffer &b) { b.PutUint64(~0ull); }, "18446744073709551615"},
        {[](CUtlBuffer &b) { b.PutFloat(1.0f); }, "1"},
        {[](CUtlBuffer &b) { b.PutFloat(0.5f); }, "0.5"},
        {[](CUtlBuffer &b) { b.PutFloat(-0.0f); }, "-0"},
        {[](CUtlBuffer &b) { b.PutFloat(0.0f); }, "0"},
        {[](CUtlBuffer &b) { b.PutDouble(0.1); }, "0.100000000000000006"},
    };
    for (const Case &c : cases) {
        CUtlBuffer b(0, 0, BUFFER_TEXT);
        c.put(b);
        EXPECT_EQ(Contents(b), c.text);
    }
}

TEST(UtlBufferText, BinaryByteOrders)
{
    struct Case
    {
        int flags;
        uint8 bytes[4];
    } cases[] = {
        {0, {4, 3, 2, 1}},
        {BUFFER_BIG_ENDIAN, {1, 2, 3, 4}},
        {BUFFER_BIG_ENDIAN | BUFFER_HOST_ORDER, {4, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        CUtlBuffer b(0, 0, c.flags);
        b.PutInt(0x01020304);
        ASSERT_EQ(b.TellPut(), 4);
        EXPECT_EQ(memcmp(b.Base(), c.bytes, 4), 0) << c.flags;
        b.PutInt64(-5);
        b.PutUint16(0xBEEF);
        b.PutDouble(2.5);
        b.PutFloat(-1.25f);
        EXPECT_EQ(b.GetInt(), 0x01020304);
        EXPECT_EQ(b.GetInt64(), -5);
        EXPECT_EQ(b.GetUint16(), 0xBEEF);
        EXPECT_EQ(b.GetDouble(), 2.5);
        EXPECT_EQ(b.GetFloat(), -1.25f);
        EXPECT_EQ(b.GetUint8(), 0);
        EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);
    }
}

TEST(UtlBufferText, TextNumbersReadBack)
{
    const char data[] = "  12 34";
    CUtlBuffer b(data, int(strlen(data)), BUFFER_TEXT | BUFFER_READ_ONLY); // no NUL behind the data
    EXPECT_EQ(b.GetInt(), 12);
    EXPECT_EQ(b.GetInt(), 34);
    EXPECT_EQ(b.GetInt(), 0);
    EXPECT_EQ(b.GetErrorFlags(), BUFFER_GET_OVERFLOW);

    CUtlBuffer t(0, 0, BUFFER_TEXT);
    t.Printf("%s", "-7 ff 4000000000 -9000000000 0.25 x");
    EXPECT_EQ(t.GetInt(), -7);
    EXPECT_EQ(t.GetIntHex(), 0xff);
    EXPECT_EQ(t.GetUint32(), 4000000000u);
    EXPECT_EQ(t.GetInt64(), -9000000000LL);
    EXPECT_EQ(t.GetDouble(), 0.25);
    EXPECT_EQ(t.GetInt(), 0); // not a number: 0, cursor stays
    EXPECT_TRUE(t.IsValid());
    char c = 0;
    EXPECT_EQ(t.Scanf(" %c", &c), 1);
    EXPECT_EQ(c, 'x');
}

TEST(UtlBufferText, LinesOverCRLF)
{
    const char data[] = "a\r\nb";
    CUtlBuffer b(data, 4, BUFFER_TEXT | BUFFER_READ_ONLY);
    char line[10];
    EXPECT_TRUE(b.GetLine(line, 10));
    EXPECT_STREQ(line, "a");
    EXPECT_TRUE(b.GetLine(line, 10));
    EXPECT_STREQ(line, "b");
    EXPECT_FALSE(b.GetLine(line, 10));

    const char longer[] = "abcdefgh\n";
    CUtlBuffer l(longer, 9, BUFFER_TEXT | BUFFER_READ_ONLY);
    EXPECT_TRUE(l.GetLine(line, 4));
    EXPECT_STREQ(line, "abc");
    EXPECT_TRUE(l.GetLine(line, 4));
    EXPECT_STREQ(line, "def");
}

TEST(UtlBufferText, IndentationAndStringForms)
{
    struct Case
    {
        int flags;
        int tabs;
        const char *expect;
    } cases[] = {
        {BUFFER_TEXT, 2, "x\n\t\ty"},
        {BUFFER_TEXT | BUFFER_NO_AUTO_TABS, 2, "x\ny"},
    };
    for (const Case &c : cases) {
        CUtlBuffer b(0, 0, c.flags);
        b.SetTabDepth(c.tabs);
        b.PutString("x\ny");
        EXPECT_EQ(Contents(b), c.expect);
    }
    CUtlBuffer bin, txt(0, 0, BUFFER_TEXT);
    bin.PutString("abc");
    txt.PutString("abc");
    EXPECT_EQ(bin.TellPut(), 4);
    EXPECT_EQ(txt.TellPut(), 3);
}

TEST(UtlBufferText, GetStringFastAndTruncatedGetStringSkipsTheRest)
{
    const uint8 bytes[] = {'a', 'b', 0, 'c', 'd'};
    CUtlBuffer b(bytes, 5, BUFFER_READ_ONLY);
    EXPECT_STREQ(b.GetStringFast(), "ab");
    EXPECT_EQ(b.TellGet(), 3);
    EXPECT_EQ(b.GetStringFast(), nullptr);

    // One rule for a string longer than the destination: keep what fits, return false, and
    // consume the whole string (and its NUL in binary mode) so the next read starts after it.
    CUtlBuffer bin;
    bin.PutString("abcdef");
    bin.PutString("gh");
    char s[4];
    EXPECT_FALSE(bin.GetString(s, 4));
    EXPECT_STREQ(s, "abc");
    EXPECT_TRUE(bin.GetString(s, 4));
    EXPECT_STREQ(s, "gh");

    CUtlBuffer txt(0, 0, BUFFER_TEXT);
    txt.PutString("abcdef gh");
    EXPECT_FALSE(txt.GetString(s, 4));
    EXPECT_STREQ(s, "abc");
    EXPECT_TRUE(txt.GetString(s, 4));
    EXPECT_STREQ(s, "gh");
}

TEST(UtlBufferText, ScanfStringIsBoundedByTheDestination)
{
    CUtlBuffer t(0, 0, BUFFER_TEXT);
    t.PutString("name=averyveryverylongtoken 5");
    char small[6];
    memset(small, 'Z', sizeof(small));
    int n = 0;
    EXPECT_EQ(t.Scanf("name=%s %d", small, int(sizeof(small)), &n), 2);
    EXPECT_STREQ(small, "avery");
    EXPECT_EQ(n, 5);
}

TEST(UtlBufferText, TokensCommentsAndCRLFConversion)
{
    CUtlBuffer t(0, 0, BUFFER_TEXT);
    t.PutString("// note\n  KEY  value here ;rest");
    EXPECT_TRUE(t.SkipLineComment());
    char tok[32];
    EXPECT_TRUE(t.ParseToken("key", ";", tok, sizeof(tok)));
    EXPECT_STREQ(tok, "value here");
    EXPECT_FALSE(t.ParseToken("nope", ";", tok, sizeof(tok)));
    EXPECT_STREQ(tok, "");
    EXPECT_TRUE(t.SkipToToken("REST"));

    CUtlBuffer crlf(0, 0, BUFFER_TEXT | BUFFER_CONTAINS_CRLF);
    crlf.PutString("a\r\nb");
    CUtlBuffer lf(0, 0, BUFFER_TEXT);
    EXPECT_TRUE(crlf.ConvertCRLF(lf));
    EXPECT_EQ(Contents(lf), "a\nb");
    EXPECT_EQ(lf.TellPut(), 3);
    CUtlBuffer back(0, 0, BUFFER_TEXT | BUFFER_CONTAINS_CRLF);
    EXPECT_TRUE(lf.ConvertCRLF(back));
    EXPECT_EQ(Contents(back), "a\r\nb");
    CUtlBuffer same(0, 0, BUFFER_TEXT);
    EXPECT_FALSE(lf.ConvertCRLF(same));
}
