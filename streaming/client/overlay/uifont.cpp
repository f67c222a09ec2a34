// The process-wide UI font store: the built-in default family (an enciphered package), the
// second built-in family (two faces linked in as they are) and downloaded font files.
#include "streaming/client/overlay/uifont.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/uifontpackage.h"
#include "uifontfile_format.pb.h"

namespace {

CUtlString &PackageFileName(int nStyle)
{
    static CUtlString s_Regular(k_pszUIFontPackageRegularName), s_Bold(k_pszUIFontPackageBoldName);
    return nStyle == 1 ? s_Bold : s_Regular;
}

int g_nPackageLoads = 0;

// The machine's font file standing in for a downloadable family whose file is missing.
struct SystemFace_t
{
    std::string m_sFamily;
    std::string m_sPath;
    int m_nIndex = 0;
};
SystemFace_t g_SystemFace;
// The face of the file the store holds.
int g_nStoreFaceIndex = 0;

// Empties both buffers of the store. Fonts opened from it must be closed first: the count of
// reloads moves, so their owners find out.
void EmptyStore()
{
    BumpInternalFontGeneration();
    GetInternalFontData(false).Clear();
    GetInternalFontData(true).Clear();
    g_nStoreFaceIndex = 0;
}

// fontconfig's language tag for a locale code: the language alone ("ja_JP" is "ja"), except
// Chinese, whose scripts differ by territory ("zh_TW" is "zh-tw").
std::string FontconfigLanguage(const char *pszLocaleCode)
{
    std::string s = pszLocaleCode ? pszLocaleCode : "";
    for (char &c : s)
        c = c == '_' ? '-' : (char)tolower((unsigned char)c);
    if (s.compare(0, 3, "zh-") != 0)
        s = s.substr(0, s.find('-'));
    return s;
}

// Whether the matched font is the family asked for, or covers the language exactly.
bool BMatchServes(FcPattern *pMatch, const char *pszFamily, const std::string &sLanguage)
{
    FcChar8 *pszName = nullptr;
    for (int i = 0; FcPatternGetString(pMatch, FC_FAMILY, i, &pszName) == FcResultMatch; ++i)
        if (strcmp((const char *)pszName, pszFamily) == 0)
            return true;
    FcLangSet *pLanguages = nullptr;
    return FcPatternGetLangSet(pMatch, FC_LANG, 0, &pLanguages) == FcResultMatch &&
           FcLangSetHasLang(pLanguages, (const FcChar8 *)sLanguage.c_str()) == FcLangEqual;
}

// fontconfig's best font for the family and language: its file and face. False when fontconfig
// has no configuration or its best match serves neither.
bool BFindSystemFace(const char *pszFamily, const std::string &sLanguage, std::string *pPath, int *pIndex)
{
    FcPattern *pPattern = FcPatternCreate();
    if (!pPattern)
        return false;
    FcPatternAddString(pPattern, FC_FAMILY, (const FcChar8 *)pszFamily);
    FcPatternAddString(pPattern, FC_LANG, (const FcChar8 *)sLanguage.c_str());
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult eResult = FcResultNoMatch;
    FcPattern *pMatch = FcFontMatch(nullptr, pPattern, &eResult);
    FcPatternDestroy(pPattern);
    if (!pMatch)
        return false;
    bool bFound = false;
    FcChar8 *pszFile = nullptr;
    int nIndex = 0;
    if (BMatchServes(pMatch, pszFamily, sLanguage) && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch &&
        BFileExistsNonEmpty((const char *)pszFile)) {
        if (FcPatternGetInteger(pMatch, FC_INDEX, 0, &nIndex) != FcResultMatch)
            nIndex = 0;
        *pPath = (const char *)pszFile;
        *pIndex = nIndex;
        bFound = true;
    }
    FcPatternDestroy(pMatch);
    return bFound;
}

// The package is linked into the program's read-only data and read whole once per family load;
// the faces it holds are copied into the store's buffers. Its pages are handed back afterwards
// so that the whole package (ten faces, two of them used) does not stay resident for the life of
// the process; a later load reads them from the executable file again.
void ReleasePackagePages(const UIFontBlob_t &blob)
{
    const uintptr_t uPage = (uintptr_t)sysconf(_SC_PAGESIZE);
    if (!blob.m_pData || uPage == 0 || (uPage & (uPage - 1)) != 0)
        return;
    const uintptr_t uStart = ((uintptr_t)blob.m_pData + uPage - 1) & ~(uPage - 1);
    const uintptr_t uEnd = ((uintptr_t)blob.m_pData + blob.m_cubData) & ~(uPage - 1);
    if (uEnd > uStart)
        madvise((void *)uStart, uEnd - uStart, MADV_DONTNEED);
}

// Appends the package's regular and bold faces to the two buffers. False (logged) when the
// package, an entry or a deciphered entry does not parse: the buffers then hold what came
// before the bad entry.
bool BLoadPackageFrom(const UIFontBlob_t &blob, CUtlBuffer &regular, CUtlBuffer &bold)
{
    ++g_nPackageLoads;
    CUIFontFilePackagePB package;
    if (!blob.m_pData || !package.ParseFromArray(blob.m_pData, (int)blob.m_cubData)) {
        LogMessage("Couldn't parse internal fonts\n");
        return false;
    }
    std::vector<uint8> plain;
    for (int i = 0; i < package.encrypted_font_files_size(); ++i) {
        const std::string &enc = package.encrypted_font_files(i).encrypted_contents();
        plain.resize(enc.size() ? enc.size() : 1);
        uint32 cubPlain = (uint32)enc.size();
        if (!CCrypto::AESCBCDecrypt((const uint8 *)enc.data(), (uint32)enc.size(), plain.data(), &cubPlain,
                                    GetUIFontPackageKey(), k_cubUIFontPackageKey)) {
            LogMessage("Couldn't extract internal font %d\n", i);
            return false;
        }
        CUIFontFilePB file;
        if (!file.ParseFromArray(plain.data(), (int)cubPlain)) {
            LogMessage("Couldn't parse internal font %d\n", i);
            return false;
        }
        const std::string &data = file.opentype_font_data();
        if (file.font_file_name() == PackageFileName(0).Get())
            regular.Put(data.data(), (int)data.size());
        else if (file.font_file_name() == PackageFileName(1).Get())
            bold.Put(data.data(), (int)data.size());
    }
    return true;
}

bool BLoadPackage(CUtlBuffer &regular, CUtlBuffer &bold)
{
    UIFontBlob_t blob = GetBuiltInFontPackage();
    bool bLoaded = BLoadPackageFrom(blob, regular, bold);
    ReleasePackagePages(blob);
    return bLoaded;
}

// The default family's faces apart from the store, for the characters another family has no
// glyph for: filled once and never emptied, so fonts opened over them stay valid for the
// process.
struct FallbackFaces_t
{
    CUtlBuffer m_Regular, m_Bold;
    bool m_bLoaded = false;
};
FallbackFaces_t g_Fallback;

} // namespace

void SetInternalFontFileName(const char *pszName, int nStyle)
{
    if (nStyle == 0 || nStyle == 1)
        PackageFileName(nStyle).Set(pszName);
}

int GetUIFontPackageLoadCountForTesting()
{
    return g_nPackageLoads;
}

void CUIFont::LoadFontData()
{
    CUtlString &strLoaded = GetInternalFontFamily();
    if (strcmp(GetFamilyName(), strLoaded.Get()) == 0)
        return;
    EmptyStore();
    if (const char *pszPath = GetFontFilePath()) {
        // The family's own file when it is there; else the machine's font registered for it.
        if (!BFontFileAvailable() && g_SystemFace.m_sFamily == GetFamilyName()) {
            pszPath = g_SystemFace.m_sPath.c_str();
            g_nStoreFaceIndex = g_SystemFace.m_nIndex;
        }
        if (!BReadFileFromPath(pszPath, GetInternalFontData(false)))
            LogMessage("Couldn't load %s\n", pszPath);
        strLoaded.Set(GetFamilyName());
        return;
    }
    if (m_strFamily == "Roboto") {
        UIFontBlob_t medium = GetBuiltInRobotoMedium(), bold = GetBuiltInRobotoBold();
        GetInternalFontData(false).Put(medium.m_pData, (int)medium.m_cubData);
        GetInternalFontData(true).Put(bold.m_pData, (int)bold.m_cubData);
    } else if (m_strFamily == k_pszDefaultUIFontFamily) {
        if (!BLoadPackage(GetInternalFontData(false), GetInternalFontData(true)))
            return;
    }
    strLoaded.Set(GetFamilyName());
}

SDL_RWops *CUIFont::OpenFontStream(int nStyle)
{
    LoadFontData();
    CUtlBuffer &bold = GetInternalFontData(true);
    CUtlBuffer &buf = (nStyle == 1 && bold.TellPut() > 0) ? bold : GetInternalFontData(false);
    return SDL_RWFromConstMem(buf.Base(), buf.TellPut());
}

SDL_RWops *OpenFallbackFontStream(int nStyle)
{
    if (!g_Fallback.m_bLoaded) {
        g_Fallback.m_Regular.Clear();
        g_Fallback.m_Bold.Clear();
        if (!BLoadPackage(g_Fallback.m_Regular, g_Fallback.m_Bold)) {
            SDL_SetError("the built-in font package does not load");
            return nullptr;
        }
        g_Fallback.m_bLoaded = true;
    }
    CUtlBuffer &buf = (nStyle == 1 && g_Fallback.m_Bold.TellPut() > 0) ? g_Fallback.m_Bold : g_Fallback.m_Regular;
    return SDL_RWFromConstMem(buf.Base(), buf.TellPut());
}

bool BUseSystemFontForLocale(const CUIFont &font, const char *pszLocaleCode)
{
    if (!font.GetDownloadURL())
        return false;
    std::string sPath;
    int nIndex = 0;
    if (!BFindSystemFace(font.GetFamilyName(), FontconfigLanguage(pszLocaleCode), &sPath, &nIndex))
        return false;
    g_SystemFace = {font.GetFamilyName(), sPath, nIndex};
    return true;
}

int GetInternalFontFaceIndex()
{
    return g_nStoreFaceIndex;
}

void CUIFont::DeleteFontFile()
{
    EmptyStore();
    if (const char *pszPath = GetFontFilePath())
        BDeleteFile(pszPath);
    GetInternalFontFamily().Clear();
}

bool BSaveDownloadedFontFile(const CUIFont &font, const void *pData, uint64 cubData)
{
    const char *pszPath = font.GetFontFilePath();
    if (!pszPath || !pData || cubData == 0 || cubData > 64ull * 1024 * 1024)
        return false;
    // The bytes must open as a font before they may stand for the family's file.
    bool bFont = false;
    if (TTF_Init() == 0) {
        SDL_RWops *pRW = SDL_RWFromConstMem(pData, (int)cubData);
        if (TTF_Font *pFont = pRW ? TTF_OpenFontRW(pRW, 1, 12) : nullptr) {
            bFont = TTF_FontFaces(pFont) > 0;
            TTF_CloseFont(pFont);
        }
        TTF_Quit();
    }
    if (!bFont) {
        LogMessage("Downloaded font for %s is not a font file\n", font.GetFamilyName());
        return false;
    }
    CUtlBuffer buf;
    buf.Put(pData, (int)cubData);
    return BWriteFileToPath(pszPath, buf);
}
