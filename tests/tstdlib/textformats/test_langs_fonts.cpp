// UI font family per language and the internal font cache reset.
#include <gtest/gtest.h>

#include <string>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "tstdlib/langs.h"

namespace {

TEST(LanguageFonts, FamilyPerLocale)
{
    SetPrefPathOverrideForTesting("/tmp/kl-prefs-test/");
    CUIFont font;
    GetFontForLocale(font, "uk_UA");
    EXPECT_STREQ(font.m_strFamily.Get(), "Roboto");
    EXPECT_EQ(font.m_pDownloadable, nullptr);

    GetFontForLocale(font, "ko_KR");
    EXPECT_STREQ(font.m_strFamily.Get(), "Noto Sans CJK KR");
    ASSERT_NE(font.m_pDownloadable, nullptr);
    EXPECT_EQ(std::string(font.m_strLocalPath.Get()), std::string(GetPrefPath()) + "NotoSansCJKkr-Regular.otf");
    EXPECT_NE(std::string(font.m_pDownloadable->m_pszDownloadURL).find("/kelvolink/fonts/NotoSansCJKkr-Regular.otf"), std::string::npos);

    GetFontForLocale(font, "fr_FR");
    EXPECT_STREQ(font.m_strFamily.Get(), "Rareze Sans");
    EXPECT_EQ(font.m_pDownloadable, nullptr);
    EXPECT_TRUE(font.m_strLocalPath.IsEmpty());

    GetFontForLocale(font, "tchinese"); // reduced to its code first
    EXPECT_STREQ(font.m_strFamily.Get(), "Noto Sans CJK TC");
    SetPrefPathOverrideForTesting(nullptr);
}

TEST(LanguageFonts, ResetInternalFontCache)
{
    GetInternalFontFamily().Set("Some Family");
    GetInternalFontData(false).Put("abc", 3);
    GetInternalFontData(true).Put("defg", 4);
    ResetInternalFontCache();
    EXPECT_TRUE(GetInternalFontFamily().IsEmpty());
    EXPECT_EQ(GetInternalFontData(false).TellPut(), 0);
    EXPECT_EQ(GetInternalFontData(true).TellPut(), 0);
}

} // namespace
