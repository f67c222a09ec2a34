// Hex, Base64 (RFC 4648) and PEM text.
#include <cstring>

#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlstring.h"
#include "test_crypto_helpers.h"

namespace {

std::string Encode(const std::vector<uint8> &data, const char *pszBreak)
{
    uint32 cch = CCrypto::Base64EncodedSize(data.size(), pszBreak);
    std::string str(cch, '\0');
    if (!CCrypto::Base64Encode(data.data(), static_cast<uint32>(data.size()), str.data(), &cch, pszBreak))
        return "false";
    str.resize(cch);
    return str;
}

std::string Decode(const char *psz, bool bIgnoreInvalid)
{
    uint8 rgub[64];
    uint32 cub = sizeof(rgub);
    if (!CCrypto::Base64Decode(psz, strlen(psz), rgub, &cub, bIgnoreInvalid))
        return "false";
    return std::string(reinterpret_cast<char *>(rgub), cub);
}

} // namespace

TEST(CryptoText, HexEncodeDecode)
{
    const uint8 rgub[2] = { 0x0F, 0xA0 };
    char rgch[8];
    ASSERT_TRUE(CCrypto::HexEncode(rgub, 2, rgch, 5));
    EXPECT_STREQ("0FA0", rgch);
    CAssertRecorder recorder;
    EXPECT_FALSE(CCrypto::HexEncode(rgub, 2, rgch, 4));
    EXPECT_STREQ("", rgch);

    struct Case { const char *pszText; const char *pszHex; };
    for (const Case &c : { Case{ "0f a0", "0fa0" }, Case{ "0F:A0", "0fa0" }, Case{ "0fa", "0f" }, Case{ "", "" } }) {
        uint8 rgubOut[4];
        uint32 cub = sizeof(rgubOut);
        ASSERT_TRUE(CCrypto::HexDecode(c.pszText, rgubOut, &cub)) << c.pszText;
        EXPECT_EQ(c.pszHex, ToHex(rgubOut, cub)) << c.pszText;
    }
    uint8 rgubOne[1];
    uint32 cubOne = 1;
    EXPECT_FALSE(CCrypto::HexDecode("0FA0", rgubOne, &cubOne));
    EXPECT_TRUE(recorder.Saw("CCrypto::HexDecode: insufficient output buffer (input length 4, output size 1)"));
}

TEST(CryptoText, Base64Rfc4648AndLineBreaks)
{
    struct Case { const char *pszPlain; const char *pszBase64; };
    const Case k_rgCases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
                               { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
    for (const Case &c : k_rgCases) {
        EXPECT_EQ(c.pszBase64, Encode(Bytes(c.pszPlain), nullptr));
        EXPECT_EQ(c.pszPlain, Decode(c.pszBase64, false));
    }
    EXPECT_EQ(1u, CCrypto::Base64EncodedSize(0, nullptr));
    EXPECT_EQ(3u, CCrypto::Base64EncodedSize(0, "\r\n"));
    EXPECT_EQ(7u, CCrypto::Base64EncodedSize(1, "\r\n"));
    EXPECT_EQ(75u, CCrypto::Base64EncodedSize(54, "\r\n"));
    EXPECT_EQ(81u, CCrypto::Base64EncodedSize(57, "\r\n"));

    std::string str57 = Encode(std::vector<uint8>(57, 0xA5), "\r\n");
    ASSERT_EQ(80u, str57.size());
    EXPECT_EQ("\r\n", str57.substr(72, 2));
    EXPECT_EQ("\r\n", str57.substr(78, 2));
    EXPECT_EQ(std::string::npos, str57.substr(0, 72).find('\r'));
    EXPECT_EQ("\r\n", Encode({}, "\r\n"));

    uint32 cchQuery = 0;
    EXPECT_TRUE(CCrypto::Base64Encode("abc", 3, nullptr, &cchQuery, nullptr));
    EXPECT_EQ(5u, cchQuery);
    CAssertRecorder recorder;
    char rgchSmall[4];
    uint32 cchSmall = sizeof(rgchSmall);
    EXPECT_FALSE(CCrypto::Base64Encode("abc", 3, rgchSmall, &cchSmall, nullptr));
    EXPECT_EQ(5u, cchSmall);
}

TEST(CryptoText, Base64DecodeVariants)
{
    struct Case { const char *pszText; bool bIgnore; const char *pszExpected; };
    const Case k_rgCases[] = {
        { "QUJD", false, "ABC" },      { "QU JD", false, "ABC" }, { "QUJD=QUJD", false, "ABC" },
        { "QU*JD", false, "false" },   { "QU*JD", true, "ABC" },  { "QQ", false, "A" },
        { "Q", false, "" },            { "QU\r\nJD\t", false, "ABC" },
    };
    for (const Case &c : k_rgCases)
        EXPECT_EQ(c.pszExpected, Decode(c.pszText, c.bIgnore)) << c.pszText;
    uint32 cubCount = 0;
    EXPECT_TRUE(CCrypto::Base64Decode("Zm9vYmFy", 8, nullptr, &cubCount, false));
    EXPECT_EQ(6u, cubCount);
    CAssertRecorder recorder;
    uint8 rgub[4];
    uint32 cub = 4;
    EXPECT_FALSE(CCrypto::Base64Decode("Zm9vYmFy", 8, rgub, &cub, false));
    EXPECT_EQ(4u, cub);
    EXPECT_EQ("foob", std::string(reinterpret_cast<char *>(rgub), 4));
}

TEST(CryptoText, Base64UrlSafe)
{
    const uint8 rgub[2] = { 0xFB, 0xFF };
    CUtlString str;
    CCrypto::Base64UrlEncode(str, rgub, 2);
    EXPECT_STREQ("-_8", str.Get());
    uint8 rgubOut[4];
    uint32 cub = sizeof(rgubOut);
    ASSERT_TRUE(CCrypto::Base64UrlDecode(rgubOut, &cub, "-_8", 0xFFFFFFFFu));
    EXPECT_EQ("fbff", ToHex(rgubOut, cub));
    cub = sizeof(rgubOut);
    EXPECT_FALSE(CCrypto::Base64UrlDecode(rgubOut, &cub, "abcde", 5));
    cub = sizeof(rgubOut);
    EXPECT_TRUE(CCrypto::Base64UrlDecode(rgubOut, &cub, "", 0xFFFFFFFFu));
    EXPECT_EQ(0u, cub);

    CUtlBuffer buf;
    ASSERT_TRUE(DecodeBase64ToBuffer("Zm9v YmFy", 9, buf));
    EXPECT_EQ(6, buf.TellPut());
    EXPECT_EQ(0, memcmp(buf.Base(), "foobar", 6));
}

TEST(CryptoText, PemLocateAndWrite)
{
    const char *k_rgpszFound[] = {
        "-----BEGIN PUBLIC KEY-----\nQUJD\n-----END PUBLIC KEY-----\n",
        "junk\n  -----begin   public key-----\r\nQUJD\r\n-----  End public KEY -----",
        "----- BEGIN PUBLIC KEY EXTRA-----\nQUJD\n-----END PUBLIC KEY-----\n",
    };
    for (const char *psz : k_rgpszFound) {
        uint32 cch = static_cast<uint32>(strlen(psz));
        const char *pchBody = CCrypto::LocatePEMBody(psz, &cch, "PUBLIC KEY");
        ASSERT_NE(nullptr, pchBody) << psz;
        EXPECT_EQ("QUJD", std::string(pchBody, cch).substr(0, 4)) << psz;
        EXPECT_EQ("ABC", Decode(std::string(pchBody, cch).c_str(), false));
    }
    const char *pszPublic = k_rgpszFound[0];
    uint32 cch = static_cast<uint32>(strlen(pszPublic));
    EXPECT_EQ(nullptr, CCrypto::LocatePEMBody(pszPublic, &cch, "PRIVATE KEY"));
    const char *pszNoEnd = "-----BEGIN PUBLIC KEY-----\nQUJD\n";
    cch = static_cast<uint32>(strlen(pszNoEnd));
    EXPECT_EQ(nullptr, CCrypto::LocatePEMBody(pszNoEnd, &cch, "PUBLIC KEY"));

    std::vector<uint8> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8>(i * 3);
    uint32 cchNeeded = 0;
    ASSERT_TRUE(CCrypto::WritePEM(nullptr, 0, &cchNeeded, data.data(), 100, "TEST DATA"));
    std::string pem(cchNeeded, '\0');
    EXPECT_FALSE(CCrypto::WritePEM(pem.data(), cchNeeded - 1, nullptr, data.data(), 100, "TEST DATA"));
    ASSERT_TRUE(CCrypto::WritePEM(pem.data(), cchNeeded, &cchNeeded, data.data(), 100, "TEST DATA"));
    pem.resize(cchNeeded - 1);
    EXPECT_EQ(0u, pem.find("-----BEGIN TEST DATA-----\r\n"));
    EXPECT_EQ(pem.size() - 25, pem.find("-----END TEST DATA-----\r\n"));
    cch = static_cast<uint32>(pem.size());
    const char *pchBody = CCrypto::LocatePEMBody(pem.c_str(), &cch, "TEST DATA");
    ASSERT_NE(nullptr, pchBody);
    uint8 rgubBack[128];
    uint32 cubBack = sizeof(rgubBack);
    ASSERT_TRUE(CCrypto::Base64Decode(pchBody, cch, rgubBack, &cubBack, false));
    ASSERT_EQ(100u, cubBack);
    EXPECT_EQ(0, memcmp(rgubBack, data.data(), 100));
}
