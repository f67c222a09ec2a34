// UI font family per language and the process-wide internal font state.
#include <cstring>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "tstdlib/langs.h"
#include "tstdlib/strtools.h"

namespace {
constexpr DownloadableFont_t k_DownloadableFonts[] = {
    { "ja_JP", "Noto Sans CJK JP", "NotoSansCJKjp-Regular.otf", "https://cdn.kelvo.example/kelvolink/fonts/NotoSansCJKjp-Regular.otf" },
    { "ko_KR", "Noto Sans CJK KR", "NotoSansCJKkr-Regular.otf", "https://cdn.kelvo.example/kelvolink/fonts/NotoSansCJKkr-Regular.otf" },
    { "th_TH", "Noto Sans Thai", "NotoSansThai-Regular.ttf", "https://cdn.kelvo.example/kelvolink/fonts/NotoSansThai-Regular.ttf" },
    { "zh_CN", "Noto Sans CJK SC", "NotoSansCJKsc-Regular.otf", "https://cdn-cn.kelvo.example/kelvolink/fonts/NotoSansCJKsc-Regular.otf" },
    { "zh_TW", "Noto Sans CJK TC", "NotoSansCJKtc-Regular.otf", "https://cdn-cn.kelvo.example/kelvolink/fonts/NotoSansCJKtc-Regular.otf" },
};

// The download hosts (settings); empty means the host named in the table's URL.
CUtlString &DownloadHost(bool bChina)
{
    static CUtlString s_Main, s_China;
    return bChina ? s_China : s_Main;
}

uint32 g_unFontGeneration = 0;
} // namespace

void GetFontForLocale(CUIFont &font, const char *pszLocale)
{
    font.m_strFamily.Clear();
    font.m_pDownloadable = nullptr;
    font.m_strLocalPath.Clear();
    font.m_strDownloadURL.Clear();
    const char *pszCode = GetSupportedLocaleCode(pszLocale);
    static const char *const k_RobotoPrefixes[] = { "bg", "el", "ru", "uk", "vi" };
    for (const char *pszPrefix : k_RobotoPrefixes) {
        if (V_strncmp(pszCode, pszPrefix, 2) == 0) {
            font.m_strFamily.Set("Roboto");
            return;
        }
    }
    for (const DownloadableFont_t &row : k_DownloadableFonts) {
        if (strcmp(pszCode, row.m_pszLocaleCode) == 0) {
            font.m_strFamily.Set(row.m_pszFamily);
            font.m_pDownloadable = &row;
            // Empty without a preferences folder: the font is then neither cached nor read.
            font.m_strLocalPath.Set(PrefFilePath(row.m_pszFileName).c_str());
            const CUtlString &strHost = DownloadHost(strncmp(row.m_pszLocaleCode, "zh_", 3) == 0);
            if (strHost.IsEmpty())
                font.m_strDownloadURL.Set(row.m_pszDownloadURL);
            else
                font.m_strDownloadURL.Format("https://%s/kelvolink/fonts/%s", strHost.Get(), row.m_pszFileName);
            return;
        }
    }
    font.m_strFamily.Set(k_pszDefaultUIFontFamily);
}

CUtlString &GetInternalFontFamily()
{
    static CUtlString s_Family;
    return s_Family;
}

CUtlBuffer &GetInternalFontData(bool bBold)
{
    static CUtlBuffer s_Regular, s_Bold;
    return bBold ? s_Bold : s_Regular;
}

void SetUIFontDownloadHost(bool bChina, const char *pszHost)
{
    DownloadHost(bChina).Set(pszHost);
}

bool CUIFont::BFontFileAvailable() const
{
    const char *pszPath = GetFontFilePath();
    return !pszPath || BFileExistsNonEmpty(pszPath);
}

uint32 GetInternalFontGeneration()
{
    return g_unFontGeneration;
}

void BumpInternalFontGeneration()
{
    ++g_unFontGeneration;
}

void ResetInternalFontCache()
{
    BumpInternalFontGeneration();
    GetInternalFontFamily().Clear();
    GetInternalFontData(false).Clear();
    GetInternalFontData(true).Clear();
}
