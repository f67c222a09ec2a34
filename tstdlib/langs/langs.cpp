#include "tstdlib/langs.h"

#include <cstring>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

namespace {

constexpr LanguageRow_t k_Languages[k_nSupportedLanguages] = {
    { "bulgarian", "bg_BG" }, { "czech", "cs_CZ" },     { "danish", "da_DK" },     { "german", "de_DE" },
    { "greek", "el_GR" },     { "english", "en_US" },   { "spanish", "es_ES" },    { "latam", "es_MX" },
    { "finnish", "fi_FI" },   { "french", "fr_FR" },    { "hungarian", "hu_HU" },  { "indonesian", "id_ID" },
    { "italian", "it_IT" },   { "japanese", "ja_JP" },  { "korean", "ko_KR" },     { "malay", "ms_MY" },
    { "norwegian", "nb_NO" }, { "dutch", "nl_NL" },     { "polish", "pl_PL" },     { "portuguese", "pt_PT" },
    { "brazilian", "pt_BR" }, { "romanian", "ro_RO" },  { "russian", "ru_RU" },    { "swedish", "sv_SE" },
    { "thai", "th_TH" },      { "turkish", "tr_TR" },   { "ukrainian", "uk_UA" },  { "vietnamese", "vi_VN" },
    { "schinese", "zh_CN" },  { "tchinese", "zh_TW" },
};

// The row for a locale text, or -1.
int FindLanguageRow(const char *pszLocale)
{
    if (!pszLocale || !*pszLocale)
        return -1;
    bool bAlias = false;
    if (strcmp(pszLocale, "es_419") == 0) {
        pszLocale = "es_MX";
        bAlias = true;
    } else if (strncmp(pszLocale, "zh-Hant", 7) == 0) {
        pszLocale = "zh_TW";
        bAlias = true;
    } else if (strncmp(pszLocale, "zh-Hans", 7) == 0) {
        pszLocale = "zh_CN";
        bAlias = true;
    }
    for (int i = 0; i < k_nSupportedLanguages; ++i)
        if ((!bAlias && strcmp(pszLocale, k_Languages[i].m_pszName) == 0) || strcmp(pszLocale, k_Languages[i].m_pszCode) == 0)
            return i;
    size_t n = strlen(pszLocale);
    if (n > 3) {
        const char five[6] = { pszLocale[0], pszLocale[1], '_', pszLocale[n - 2], pszLocale[n - 1], '\0' };
        for (int i = 0; i < k_nSupportedLanguages; ++i)
            if (strcmp(five, k_Languages[i].m_pszCode) == 0)
                return i;
    }
    if (n >= 2) {
        for (int i = 0; i < k_nSupportedLanguages; ++i)
            if (strncmp(pszLocale, k_Languages[i].m_pszCode, 2) == 0)
                return i;
    }
    return -1;
}

constexpr uint32 k_nMoMagic = 0x950412DE;
constexpr uint32 k_cubMoHeader = 20; // magic, revision, count, two table offsets

uint32 ReadWord(const uint8 *p)
{
    uint32 v;
    memcpy(&v, p, 4);
    return v;
}

// The string of table entry i when its length and offset lie inside the image and a NUL ends
// it there; null otherwise. Every check is done in 64 bits.
const char *CatalogString(const LocaleCatalogImage_t &img, uint32 nTableOffset, uint32 i)
{
    uint64 nEntry = uint64(nTableOffset) + uint64(i) * 8;
    if (nEntry + 8 > img.m_cubData)
        return nullptr;
    uint64 nLength = ReadWord(img.m_pData + nEntry);
    uint64 nOffset = ReadWord(img.m_pData + nEntry + 4);
    if (nOffset + nLength + 1 > img.m_cubData || img.m_pData[nOffset + nLength] != 0)
        return nullptr;
    return reinterpret_cast<const char *>(img.m_pData + nOffset);
}

} // namespace

const LanguageRow_t &GetSupportedLanguage(int i)
{
    Assert(i >= 0 && i < k_nSupportedLanguages);
    if (i < 0 || i >= k_nSupportedLanguages)
        i = 5;
    return k_Languages[i];
}

LocaleCatalog_t &GetCurrentLocale()
{
    static LocaleCatalog_t s_Current{};
    return s_Current;
}

bool BSetLocale(LocaleCatalog_t &catalog, const char *pszLocale)
{
    int i = FindLanguageRow(pszLocale);
    if (i < 0)
        return false;
    catalog.m_pszLocaleCode = k_Languages[i].m_pszCode;
    catalog.m_pCatalog = FindEmbeddedCatalog(k_Languages[i].m_pszCode);
    return true;
}

const char *GetSupportedLocaleCode(const char *pszLocale)
{
    if (!pszLocale) {
        const char *pszCurrent = GetCurrentLocale().m_pszLocaleCode;
        return pszCurrent ? pszCurrent : "en_US";
    }
    int i = FindLanguageRow(pszLocale);
    return i >= 0 ? k_Languages[i].m_pszCode : pszLocale;
}

namespace {

// The header of a catalogue image whose two tables lie wholly inside it; false for a null, short
// or foreign image.
struct CatalogTables_t {
    uint32 m_nStrings;
    uint32 m_nSourceTable;
    uint32 m_nTranslationTable;
};
bool BReadCatalogTables(const LocaleCatalogImage_t *pImg, CatalogTables_t &tables)
{
    if (!pImg || !pImg->m_pData || pImg->m_cubData < k_cubMoHeader)
        return false;
    const uint8 *p = pImg->m_pData;
    if (ReadWord(p) != k_nMoMagic)
        return false;
    tables.m_nStrings = ReadWord(p + 8);
    tables.m_nSourceTable = ReadWord(p + 12);
    tables.m_nTranslationTable = ReadWord(p + 16);
    return uint64(tables.m_nSourceTable) + uint64(tables.m_nStrings) * 8 <= pImg->m_cubData &&
           uint64(tables.m_nTranslationTable) + uint64(tables.m_nStrings) * 8 <= pImg->m_cubData;
}

} // namespace

uint32 GetCatalogMessageCount(const LocaleCatalogImage_t *pImage)
{
    CatalogTables_t tables;
    return BReadCatalogTables(pImage, tables) ? tables.m_nStrings : 0;
}

bool BGetCatalogMessage(const LocaleCatalogImage_t *pImage, uint32 i, const char **ppszSource,
                        const char **ppszTranslation)
{
    CatalogTables_t tables;
    if (!BReadCatalogTables(pImage, tables) || i >= tables.m_nStrings)
        return false;
    const char *pszSource = CatalogString(*pImage, tables.m_nSourceTable, i);
    const char *pszTranslation = CatalogString(*pImage, tables.m_nTranslationTable, i);
    if (!pszSource || !pszTranslation)
        return false;
    *ppszSource = pszSource;
    *ppszTranslation = pszTranslation;
    return true;
}

const char *Localize(const LocaleCatalog_t &catalog, const char *pszMessage)
{
    CatalogTables_t tables;
    if (!pszMessage || !*pszMessage || !BReadCatalogTables(catalog.m_pCatalog, tables))
        return pszMessage;
    for (uint32 i = 0; i < tables.m_nStrings; ++i) {
        const char *pszSource = CatalogString(*catalog.m_pCatalog, tables.m_nSourceTable, i);
        if (!pszSource || strcmp(pszSource, pszMessage) != 0)
            continue;
        const char *pszTranslation = CatalogString(*catalog.m_pCatalog, tables.m_nTranslationTable, i);
        return pszTranslation ? pszTranslation : pszMessage;
    }
    return pszMessage;
}
