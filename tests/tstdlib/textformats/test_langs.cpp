// UI languages: the locale table with aliases and fallbacks, a catalogue compiled by msgfmt from
// our own .po file, catalogue images whose lengths and offsets point outside the image, and every
// language's catalogue against the source strings the player and the overlays pass to Localize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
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
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        EXPECT_EQ(GetCatalogMessageCount(&image), 1u);
        ASSERT_TRUE(BGetCatalogMessage(&image, 0, &pszSource, &pszTranslation));
        EXPECT_STREQ(pszSource, "key");
        EXPECT_STREQ(pszTranslation, "val");
        EXPECT_FALSE(BGetCatalogMessage(&image, 1, &pszSource, &pszTranslation));
        EXPECT_EQ(GetCatalogMessageCount(nullptr), 0u);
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
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        EXPECT_FALSE(BGetCatalogMessage(&image, 0, &pszSource, &pszTranslation)) << "field at " << f.at;
        EXPECT_EQ(pszSource, nullptr);
    }
    std::vector<uint8> img = MakeImage();
    for (uint32 size = 0; size < img.size(); ++size) {
        std::vector<uint8> cut(img.begin(), img.begin() + size);
        LocaleCatalogImage_t image{ cut.data(), size };
        LocaleCatalog_t cat{ "xx", &image };
        EXPECT_STREQ(Localize(cat, "key"), "key") << size;
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        EXPECT_FALSE(BGetCatalogMessage(&image, 0, &pszSource, &pszTranslation)) << size;
    }
}

// The printf conversions of a text in order, each from its '%' to its conversion letter; "%%"
// is text, not a conversion.
std::vector<std::string> Conversions(const char *psz)
{
    std::vector<std::string> out;
    for (const char *p = psz; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char *pEnd = p + 1;
        while (*pEnd && strchr("-+ #0123456789.*hlLqjzt", *pEnd))
            ++pEnd;
        out.emplace_back(p, *pEnd ? pEnd + 1 : pEnd);
        if (!*pEnd)
            break;
        p = pEnd;
    }
    return out;
}

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool BValidUTF8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0 || i + n + 1 > s.size())
            return false;
        uint32 cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        static const uint32 k_rgMin[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < k_rgMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// What is wrong with a language's catalogue against the source strings: no catalogue, a source
// string it lacks or leaves empty, a translation whose printf conversions differ from the source
// string's (the player formats with the translation), or a translation that is not UTF-8.
std::vector<std::string> CatalogueFaults(const LocaleCatalogImage_t *pImage, const std::vector<std::string> &sources)
{
    if (!pImage)
        return { "no catalogue" };
    std::map<std::string, std::string> messages;
    for (uint32 i = 0; i < GetCatalogMessageCount(pImage); ++i) {
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        if (BGetCatalogMessage(pImage, i, &pszSource, &pszTranslation))
            messages.emplace(pszSource, pszTranslation);
    }
    std::vector<std::string> faults;
    for (const std::string &source : sources) {
        auto it = messages.find(source);
        if (it == messages.end() || it->second.empty())
            faults.push_back("missing \"" + source + "\"");
        else if (Conversions(it->second.c_str()) != Conversions(source.c_str()))
            faults.push_back("conversions differ in \"" + it->second + "\"");
        else if (!BValidUTF8(it->second))
            faults.push_back("not UTF-8: \"" + source + "\"");
    }
    return faults;
}

// The source strings, from the English catalogue the build extracts from the code.
std::vector<std::string> ReadSourceStrings()
{
    std::ifstream in(KL_LOCALIZE_SOURCES_MO, std::ios::binary);
    std::vector<uint8> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LocaleCatalogImage_t image{ data.data(), (uint32)data.size() };
    std::vector<std::string> sources;
    for (uint32 i = 0; i < GetCatalogMessageCount(&image); ++i) {
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        if (BGetCatalogMessage(&image, i, &pszSource, &pszTranslation) && *pszSource)
            sources.emplace_back(pszSource);
    }
    return sources;
}

TEST(LanguagesRegressions, TheCatalogueCheckFindsEachFault)
{
    EXPECT_EQ(CatalogueFaults(nullptr, { "key" }), std::vector<std::string>{ "no catalogue" });
    std::vector<uint8> img = MakeImage();
    LocaleCatalogImage_t image{ img.data(), (uint32)img.size() };
    EXPECT_TRUE(CatalogueFaults(&image, { "key" }).empty());
    EXPECT_EQ(CatalogueFaults(&image, { "key", "lock" }), std::vector<std::string>{ "missing \"lock\"" });
    memcpy(&img[44], "k%s", 4); // the source takes a string, its translation "val" none
    EXPECT_EQ(CatalogueFaults(&image, { "k%s" }), std::vector<std::string>{ "conversions differ in \"val\"" });
    memcpy(&img[48], "\xC0\xAFl", 4); // an overlong '/'
    EXPECT_EQ(CatalogueFaults(&image, { "k%s" }).size(), 1u);
    memcpy(&img[44], "key", 4);
    EXPECT_EQ(CatalogueFaults(&image, { "key" }), std::vector<std::string>{ "not UTF-8: \"key\"" });

    EXPECT_EQ(Conversions("%2.2f%% (%s) %0.0f kbit/s %dx%d"), (std::vector<std::string>{ "%2.2f", "%s", "%0.0f", "%d", "%d" }));
}

TEST(LanguagesRegressions, EveryLanguageHasACatalogueWithEverySourceString)
{
    std::vector<std::string> sources = ReadSourceStrings();
    // The extraction found the code's strings (the overlay table, the tips, the statistics lines).
    ASSERT_GT(sources.size(), 100u);
    for (const char *pszKnown : { "Stop Streaming", "Press F6 or GUIDE+Y to toggle stats display", "Hold START to control remote session",
                                  "You are now connected to a remote computer, playing %s via Kelvo Farcast.", "encode" })
        EXPECT_NE(std::find(sources.begin(), sources.end(), pszKnown), sources.end()) << pszKnown;
    for (int i = 0; i < k_nSupportedLanguages; ++i) {
        const LanguageRow_t &row = GetSupportedLanguage(i);
        const LocaleCatalogImage_t *pImage = FindEmbeddedCatalog(row.m_pszCode);
        for (const std::string &fault : CatalogueFaults(pImage, sources))
            ADD_FAILURE() << row.m_pszCode << ": " << fault;
        // The language's own selection reaches the same catalogue, and Localize translates through it.
        LocaleCatalog_t cat{};
        ASSERT_TRUE(BSetLocale(cat, row.m_pszName));
        EXPECT_EQ(cat.m_pCatalog, pImage) << row.m_pszCode;
        const char *pszSource = nullptr, *pszTranslation = nullptr;
        for (uint32 m = 0; pImage && BGetCatalogMessage(pImage, m, &pszSource, &pszTranslation); ++m)
            if (*pszSource) {
                EXPECT_STREQ(Localize(cat, pszSource), pszTranslation) << row.m_pszCode;
            }
    }
}

} // namespace
