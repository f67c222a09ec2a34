// The process-wide UI font store: the built-in default family (an enciphered package), the
// second built-in family (two faces linked in as they are) and downloaded font files.
#include "streaming/client/overlay/uifont.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/mman.h>
#include <unistd.h>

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

// Empties both buffers of the store. Fonts opened from it must be closed first: the count of
// reloads moves, so their owners find out.
void EmptyStore()
{
    BumpInternalFontGeneration();
    GetInternalFontData(false).Clear();
    GetInternalFontData(true).Clear();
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

bool BLoadPackageFrom(const UIFontBlob_t &blob)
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
            GetInternalFontData(false).Put(data.data(), (int)data.size());
        else if (file.font_file_name() == PackageFileName(1).Get())
            GetInternalFontData(true).Put(data.data(), (int)data.size());
    }
    return true;
}

bool BLoadPackage()
{
    UIFontBlob_t blob = GetBuiltInFontPackage();
    bool bLoaded = BLoadPackageFrom(blob);
    ReleasePackagePages(blob);
    return bLoaded;
}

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
        if (!BReadFileFromPath(pszPath, GetInternalFontData(false)))
            LogMessage("Couldn't load %s\n", pszPath);
        strLoaded.Set(GetFamilyName());
        return;
    }
    if (m_strFamily == "Roboto") {
        UIFontBlob_t medium = GetBuiltInRobotoMedium(), bold = GetBuiltInRobotoBold();
        GetInternalFontData(false).Put(medium.m_pData, (int)medium.m_cubData);
        GetInternalFontData(true).Put(bold.m_pData, (int)bold.m_cubData);
    } else if (m_strFamily == "Rareze Sans") {
        if (!BLoadPackage())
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
