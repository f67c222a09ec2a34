// UI languages: the locale table with aliases and fallbacks, a catalogue compiled by msgfmt from
// our own .po file, and catalogue images whose lengths and offsets point outside the image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tstdlib/langs.h"

namespace {

TEST(Languages, LocaleTable)
{
    struct {
        const char *text;
        const char *code; // null: not supported
    } cases[] = {
        { "german", "de_DE" },   { "de_DE", "de_DE" },     { "es_419", "es_MX" },    { "zh-Hant-HK", "zh_TW" },
        { "zh-Hans", "zh_CN" },  { "pt-BR", "pt_BR" },     { "de_AT.UTF-8", "de_DE" }, { "pt_BR.UTF-8", "pt_PT" },
        { "zh_TW.UTF-8", "zh_CN" }, { "en_GB", "en_US" },  { "latam", "es_MX" },     { "tchinese", "zh_TW" },
        { "C", nullptr },        { "POSIX", nullptr },     { "xx_YY", nullptr },     { "", nullptr },
    };
    for (auto &c : cases) {
        LocaleCatalog_t cat{ "prev", nullptr };
        bool ok = BSetLocale(cat, c.text);
        EXPECT_EQ(ok, c.code != nullptr) << c.text;
        if (c.code) {
            EXPECT_STREQ(cat.m_pszLocaleCode, c.code) << c.text;
            EXPECT_STREQ(GetSupportedLocaleCode(c.text), c.code) << c.text;
        } else {
            EXPECT_STREQ(cat.m_pszLocaleCode, "prev") << c.text; // unchanged on failure
            EXPECT_STREQ(GetSupportedLocaleCode(c.text), c.text) << c.text;
        }
    }
    LocaleCatalog_t cat{};
    EXPECT_FALSE(BSetLocale(cat, nullptr));
    EXPECT_FALSE(BSetLocale(cat, "German")); // names are case-sensitive and "Ge" starts no code
    EXPECT_STREQ(GetSupportedLanguage(0).m_pszCode, "bg_BG");
    EXPECT_STREQ(GetSupportedLanguage(k_nSupportedLanguages - 1).m_pszName, "tchinese");
}

TEST(Languages, CatalogueTranslates)
{
    LocaleCatalog_t none{};
    EXPECT_STREQ(Localize(none, "Streaming paused"), "Streaming paused");
    EXPECT_STREQ(GetSupportedLocaleCode(nullptr), GetCurrentLocale().m_pszLocaleCode ? GetCurrentLocale().m_pszLocaleCode : "en_US");

    LocaleCatalog_t de{};
    ASSERT_TRUE(BSetLocale(de, "german"));
    ASSERT_NE(de.m_pCatalog, nullptr);
    EXPECT_STREQ(Localize(de, "Streaming paused"), "Streaming angehalten");
    EXPECT_STREQ(Localize(de, "Press %s to show the menu"), "Dr\xc3\xbc" "cke %s, um das Men\xc3\xbc anzuzeigen");
    EXPECT_STREQ(Localize(de, "Not translated"), "Not translated");
    EXPECT_STREQ(Localize(de, ""), "");
    EXPECT_EQ(Localize(de, nullptr), nullptr);

    LocaleCatalog_t fr{};
    ASSERT_TRUE(BSetLocale(fr, "fr_FR"));
    EXPECT_STREQ(Localize(fr, "Streaming paused"), "Streaming paused");
}

// A minimal one-string image: header, the two tables, then "key\0" and "val\0".
std::vector<uint8> MakeImage()
{
    std::vector<uint8> img(28 + 16 + 8, 0);
    auto put = [&](size_t at, uint32 v) { memcpy(&img[at], &v, 4); };
    put(0, 0x950412DE);
    put(8, 1);
    put(12, 28);
    put(16, 36);
    put(28, 3);
    put(32, 44);
    put(36, 3);
    put(40, 48);
    memcpy(&img[44], "key", 4);
    memcpy(&img[48], "val", 4);
    return img;
}

TEST(Languages, CatalogueBoundsChecked)
{
    {
        std::vector<uint8> img = MakeImage();
        LocaleCatalogImage_t image{ img.data(), (uint32)img.size() };
        LocaleCatalog_t cat{ "xx", &image };
        EXPECT_STREQ(Localize(cat, "key"), "val");
    }
    struct {
        size_t at;
        uint32 value;
    } faults[] = {
        { 0, 0xDE120495 },  // other byte order
        { 8, 0x20000000 },  // string count far beyond the image
        { 12, 0xFFFFFFF8 }, // source table offset past the end
        { 16, 0xFFFFFFFC }, // translation table offset past the end
        { 28, 0xFFFFFFFF }, // source length past the end
        { 32, 0xFFFFFFF0 }, // source offset past the end
        { 36, 0x7FFFFFFF }, // translation length past the end
        { 40, 50 },         // translation offset whose string runs past the end
        { 36, 2 },          // translation length whose end is not a NUL
    };
    for (auto &f : faults) {
        std::vector<uint8> img = MakeImage();
        memcpy(&img[f.at], &f.value, 4);
        // Exact-size heap copy, so that any read past the end is caught.
        std::vector<uint8> exact(img);
        LocaleCatalogImage_t image{ exact.data(), (uint32)exact.size() };
        LocaleCatalog_t cat{ "xx", &image };
        EXPECT_STREQ(Localize(cat, "key"), "key") << "field at " << f.at;
    }
    std::vector<uint8> img = MakeImage();
    for (uint32 size = 0; size < img.size(); ++size) {
        std::vector<uint8> cut(img.begin(), img.begin() + size);
        LocaleCatalogImage_t image{ cut.data(), size };
        LocaleCatalog_t cat{ "xx", &image };
        EXPECT_STREQ(Localize(cat, "key"), "key") << size;
    }
}

} // namespace
