// Overlay string keys, their English texts and the German catalogue.
#include <gtest/gtest.h>

#include <string>

#include "streaming/client/overlay/overlaystrings.h"
#include "tstdlib/langs.h"

namespace {

class OverlayStrings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BSetLocale(GetCurrentLocale(), "de_DE")); }
    void TearDown() override { BSetLocale(GetCurrentLocale(), "en_US"); }
};

} // namespace

TEST_F(OverlayStrings, KeysInAnyCaseGiveTheTranslation)
{
    EXPECT_STREQ(LocalizeOverlayString("menu_cancel"), "Abbrechen");
    EXPECT_STREQ(LocalizeOverlayString("MENU_CANCEL"), "Abbrechen");
    EXPECT_STREQ(LocalizeOverlayString("tray_cancel"), "Abbrechen");
    EXPECT_STREQ(LocalizeOverlayString("controller_instructions"), LocalizeOverlayString("keyboard_instructions"));
    EXPECT_STREQ(LocalizeOverlayString("controller_instructions"), "Drücke B zum Schließen");
}

TEST_F(OverlayStrings, UnknownAndEmptyKeysComeBackAsWritten)
{
    const char *pszKey = "menu_cancle";
    EXPECT_EQ(LocalizeOverlayString(pszKey), pszKey);
    EXPECT_STREQ(LocalizeOverlayString(""), "");
    EXPECT_STREQ(LocalizeOverlayString("Cancel"), "Cancel"); // an English text is not a key
}

TEST_F(OverlayStrings, EveryTextHasAGermanTranslation)
{
    const OverlayString_t *pTable = GetOverlayStringTable();
    for (int i = 0; i < k_nOverlayStrings; ++i) {
        const char *pszShown = LocalizeOverlayString(pTable[i].m_pszKey);
        EXPECT_STRNE(pszShown, pTable[i].m_pszEnglish) << pTable[i].m_pszKey;
        EXPECT_STRNE(pszShown, "") << pTable[i].m_pszKey;
    }
}

TEST(OverlayStringsEnglish, WithoutACatalogueTheEnglishTextIsShown)
{
    ASSERT_TRUE(BSetLocale(GetCurrentLocale(), "en_US"));
    EXPECT_STREQ(LocalizeOverlayString("FCTConnected_OK"), "Let's go!");
    EXPECT_STREQ(LocalizeOverlayString("inspector_TOOLTIP"), "Drag Me");
}
