// UI fonts: the family per locale, the font store (built-in package deciphered once per family,
// the second built-in family, downloaded files), and a download from a local HTTPS server whose
// certificate comes from a test CA.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/overlay/uifont.h"
#include "tstdlib/langs.h"
#include "tstdlib/strtools.h"

namespace {

class UIFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        char szDir[] = "/tmp/kl-uifont-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        m_strPrefs = std::string(szDir) + "/";
        SetPrefPathOverrideForTesting(m_strPrefs.c_str());
        ResetInternalFontCache();
        ASSERT_EQ(TTF_Init(), 0);
    }
    void TearDown() override
    {
        TTF_Quit();
        ResetInternalFontCache();
        SetPrefPathOverrideForTesting(nullptr);
        std::filesystem::remove_all(m_strPrefs);
    }
    // Opens the store's font for the style and renders the text; true when every code point
    // has a glyph in the font and the picture is not empty.
    static bool BRenders(CUIFont &font, int nStyle, const char *pszText, const std::u32string &codepoints)
    {
        SDL_RWops *pRW = font.OpenFontStream(nStyle);
        if (!pRW)
            return false;
        TTF_Font *pFont = TTF_OpenFontRW(pRW, 1, 24);
        if (!pFont)
            return false;
        bool bOK = true;
        for (char32_t c : codepoints)
            bOK = bOK && TTF_GlyphIsProvided32(pFont, c);
        SDL_Color white = {255, 255, 255, 255};
        SDL_Surface *p = TTF_RenderUTF8_Blended(pFont, pszText, white);
        bOK = bOK && p && p->w > 0;
        SDL_FreeSurface(p);
        TTF_CloseFont(pFont);
        return bOK;
    }
    static void WriteFile(const std::string &strPath, const std::string &data)
    {
        std::ofstream(strPath, std::ios::binary) << data;
    }

    std::string m_strPrefs;
};

TEST_F(UIFont, FamilyPerLocale)
{
    const struct {
        const char *pszLocale, *pszFamily, *pszFile;
    } cases[] = {
        {"ru_RU", "Roboto", nullptr},
        {"ja_JP", "Noto Sans CJK JP", "NotoSansCJKjp-Regular.otf"},
        {"th_TH", "Noto Sans Thai", "NotoSansThai-Regular.ttf"},
        {"en_US", "Rareze Sans", nullptr},
        {"de_DE", "Rareze Sans", nullptr},
        {"xx_YY", "Rareze Sans", nullptr},
        {"BG_bg", "Rareze Sans", nullptr},
    };
    for (const auto &c : cases) {
        CUIFont font;
        GetFontForLocale(font, c.pszLocale);
        EXPECT_STREQ(font.GetFamilyName(), c.pszFamily) << c.pszLocale;
        if (!c.pszFile) {
            EXPECT_EQ(font.GetFontFilePath(), nullptr) << c.pszLocale;
            EXPECT_EQ(font.GetDownloadURL(), nullptr) << c.pszLocale;
            EXPECT_TRUE(font.BFontFileAvailable()) << c.pszLocale;
            continue;
        }
        ASSERT_NE(font.GetFontFilePath(), nullptr);
        EXPECT_EQ(std::string(font.GetFontFilePath()), m_strPrefs + c.pszFile);
        ASSERT_NE(font.GetDownloadURL(), nullptr);
        std::string strURL = font.GetDownloadURL();
        EXPECT_EQ(strURL.rfind("https://", 0), 0u) << strURL;
        EXPECT_NE(strURL.find(std::string("/kelvolink/fonts/") + c.pszFile), std::string::npos) << strURL;
        EXPECT_FALSE(font.BFontFileAvailable()) << c.pszLocale;
    }
    CUIFont unset;
    EXPECT_STREQ(unset.GetFamilyName(), "");
}

TEST_F(UIFont, PackageIsDecipheredOncePerFamilyAndRenders)
{
    CUIFont font;
    GetFontForLocale(font, "en_US");
    int nBefore = GetUIFontPackageLoadCountForTesting();
    font.LoadFontData();
    font.LoadFontData();
    EXPECT_EQ(GetUIFontPackageLoadCountForTesting(), nBefore + 1);
    EXPECT_STREQ(GetInternalFontFamily().Get(), "Rareze Sans");
    EXPECT_GT(GetInternalFontData(false).TellPut(), 100000);
    EXPECT_GT(GetInternalFontData(true).TellPut(), 100000);
    EXPECT_TRUE(BRenders(font, 0, "Kelvo Link", U"Kelvo"));
    EXPECT_TRUE(BRenders(font, 1, "Kelvo Link", U"Kelvo"));
    EXPECT_EQ(GetUIFontPackageLoadCountForTesting(), nBefore + 1);
    const std::string strRegular((const char *)GetInternalFontData(false).Base(), GetInternalFontData(false).TellPut());
    const std::string strBold((const char *)GetInternalFontData(true).Base(), GetInternalFontData(true).TellPut());

    // Another family reloads the store; coming back deciphers again.
    CUIFont roboto;
    GetFontForLocale(roboto, "ru_RU");
    uint32 unGeneration = GetInternalFontGeneration();
    EXPECT_TRUE(BRenders(roboto, 0, "Привет", U"Привет"));
    EXPECT_NE(GetInternalFontGeneration(), unGeneration);
    EXPECT_GT(GetInternalFontData(true).TellPut(), 0);
    font.LoadFontData();
    EXPECT_EQ(GetUIFontPackageLoadCountForTesting(), nBefore + 2);
    // The package's pages were handed back after the first load; the second reads the same
    // faces from them again.
    EXPECT_STREQ(GetInternalFontFamily().Get(), "Rareze Sans");
    EXPECT_TRUE(std::string((const char *)GetInternalFontData(false).Base(), GetInternalFontData(false).TellPut()) ==
                strRegular);
    EXPECT_TRUE(std::string((const char *)GetInternalFontData(true).Base(), GetInternalFontData(true).TellPut()) == strBold);
    EXPECT_TRUE(BRenders(font, 0, "Kelvo Link", U"Kelvo"));
}

TEST_F(UIFont, PackageEntriesMatchedByTheStyleNames)
{
    // Names matching no entry leave both buffers empty; the entries are still all read.
    SetInternalFontFileName("Nothing-Regular.otf", 0);
    SetInternalFontFileName("Nothing-Bold.otf", 1);
    SetInternalFontFileName("ignored", 2);
    CUIFont font;
    GetFontForLocale(font, "en_US");
    font.LoadFontData();
    EXPECT_STREQ(GetInternalFontFamily().Get(), "Rareze Sans");
    EXPECT_EQ(GetInternalFontData(false).TellPut(), 0);
    EXPECT_EQ(GetInternalFontData(true).TellPut(), 0);
    SetInternalFontFileName("RarezeSans-Medium.otf", 0);
    SetInternalFontFileName("RarezeSans-Bold.otf", 1);
}

TEST_F(UIFont, DownloadedFileAvailabilityAndStyles)
{
    CUIFont font;
    GetFontForLocale(font, "th_TH");
    WriteFile(font.GetFontFilePath(), "");
    EXPECT_FALSE(font.BFontFileAvailable()) << "a 0-byte file";
    std::ifstream in("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", std::ios::binary);
    std::string thai((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(thai.empty());
    // An error page is not saved as the font; a font is.
    const char szPage[] = "<html><body>404 Not Found</body></html>";
    EXPECT_FALSE(BSaveDownloadedFontFile(font, szPage, sizeof(szPage) - 1));
    EXPECT_FALSE(font.BFontFileAvailable());
    ASSERT_TRUE(BSaveDownloadedFontFile(font, thai.data(), thai.size()));
    EXPECT_TRUE(font.BFontFileAvailable());
    EXPECT_TRUE(BRenders(font, 0, "สวัสดี", U"สวัสดี"));
    // Its file fills only the regular buffer: bold falls back to it.
    EXPECT_EQ(GetInternalFontData(true).TellPut(), 0);
    EXPECT_TRUE(BRenders(font, 1, "สวัสดี", U"สวัสดี"));
    font.DeleteFontFile();
    EXPECT_FALSE(font.BFontFileAvailable());
    EXPECT_TRUE(GetInternalFontFamily().IsEmpty());
}

TEST_F(UIFont, MissingFileIsLoadedOnceUntilReset)
{
    CUIFont font;
    GetFontForLocale(font, "ko_KR");
    font.LoadFontData(); // logs, records the family
    EXPECT_STREQ(GetInternalFontFamily().Get(), "Noto Sans CJK KR");
    EXPECT_EQ(GetInternalFontData(false).TellPut(), 0);
    // No data: no stream (SDL makes none over 0 bytes), so no font opens; not retried either.
    EXPECT_EQ(font.OpenFontStream(0), nullptr);
    ResetInternalFontCache();
    font.LoadFontData();
    EXPECT_STREQ(GetInternalFontFamily().Get(), "Noto Sans CJK KR");
}

// ---------------------------------------------------------------------------------------------

class UIFontDownload : public UIFont {
protected:
    static void SetUpTestSuite()
    {
        CCrypto::Init();
        char szDir[] = "/tmp/kl-fontsrv-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        // A test CA, and a server certificate for 127.0.0.1 signed by it.
        std::string d = s_strDir;
        std::string strCmd =
            "cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca "
            "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
            "-keyout server.key -out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf "
            "-out server.pem && mkdir fonts && cp /usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf fonts/";
        ASSERT_EQ(system((strCmd + " >/dev/null 2>&1").c_str()), 0);
        int rgPipe[2];
        ASSERT_EQ(pipe(rgPipe), 0);
        s_pidServer = fork();
        ASSERT_GE(s_pidServer, 0);
        if (s_pidServer == 0) {
            dup2(rgPipe[1], 1);
            close(rgPipe[0]);
            std::string strScript = std::string(KL_SOURCE_DIR) + "/tests/streaming/client/overlay/fontserver.py";
            execl("/usr/bin/python3", "python3", strScript.c_str(), (d + "/server.pem").c_str(),
                  (d + "/server.key").c_str(), (d + "/fonts").c_str(), (char *)nullptr);
            _exit(127);
        }
        close(rgPipe[1]);
        FILE *pFile = fdopen(rgPipe[0], "r");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(fscanf(pFile, "%d", &s_nPort), 1);
        fclose(pFile);
        SetWebRequestExtraCAFile((d + "/ca.pem").c_str());
        std::string strHost = "127.0.0.1:" + std::to_string(s_nPort);
        SetUIFontDownloadHost(false, strHost.c_str());
    }
    static void TearDownTestSuite()
    {
        SetUIFontDownloadHost(false, nullptr);
        SetWebRequestExtraCAFile(nullptr);
        if (s_pidServer > 0) {
            kill(s_pidServer, SIGTERM);
            waitpid(s_pidServer, nullptr, 0);
        }
        std::filesystem::remove_all(s_strDir);
    }

    // Fetches the family's download URL as the player's start-up does and saves what came.
    bool BDownload(const CUIFont &font, EWebRequestState *peState)
    {
        CWebRequestManager manager;
        std::atomic<int> nDone{0};
        std::string body;
        EWebRequestState eState = k_EWebRequestIdle;
        EXPECT_TRUE(manager.BStart(font.GetDownloadURL(), [&](IWebRequest *pRequest) {
            eState = pRequest->GetState();
            CUtlBuffer &buf = pRequest->GetResponseBody();
            body.assign((const char *)buf.Base(), buf.TellPut());
            nDone = 1;
        }));
        for (int i = 0; i < 1200 && !nDone; ++i)
            usleep(50 * 1000);
        manager.ReleaseAll();
        EXPECT_EQ(nDone.load(), 1) << "no answer from the font host";
        *peState = eState;
        return BSaveDownloadedFontFile(font, body.data(), body.size());
    }

    static std::string s_strDir;
    static pid_t s_pidServer;
    static int s_nPort;
};
std::string UIFontDownload::s_strDir;
pid_t UIFontDownload::s_pidServer = -1;
int UIFontDownload::s_nPort = 0;

TEST_F(UIFontDownload, ThaiFontIsFetchedSavedAndRenders)
{
    CUIFont font;
    GetFontForLocale(font, "th_TH");
    ASSERT_EQ(std::string(font.GetDownloadURL()),
              "https://127.0.0.1:" + std::to_string(s_nPort) + "/kelvolink/fonts/NotoSansThai-Regular.ttf");
    EXPECT_FALSE(font.BFontFileAvailable());
    EWebRequestState eState;
    ASSERT_TRUE(BDownload(font, &eState));
    EXPECT_EQ(eState, k_EWebRequestDone);
    EXPECT_TRUE(font.BFontFileAvailable());
    EXPECT_TRUE(BRenders(font, 0, "ภาษาไทย", U"ภาษาไทย"));
}

TEST_F(UIFontDownload, ErrorPageIsNotSavedAsTheFont)
{
    CUIFont font;
    GetFontForLocale(font, "ko_KR"); // the host has no such file: a 404 HTML page
    EWebRequestState eState;
    EXPECT_FALSE(BDownload(font, &eState));
    EXPECT_FALSE(font.BFontFileAvailable());
    EXPECT_FALSE(std::filesystem::exists(font.GetFontFilePath()));
}

// Every language of the table gets the family its script needs, and every character of every
// translation in the language's catalogue has a glyph in that font (the built-in faces, or for
// the downloaded families the installed file under the name the download saves) or, for a
// family other than the default one, in the default family, which the overlays draw the
// characters with that the language's font lacks: the installed Thai face carries the Thai block
// alone, and the Latin letters, digits and punctuation of the Thai texts (product and key names,
// numbers) come from the default family.
class UIFontRegressions : public UIFont {
protected:
    // The installed file a downloaded family stands for and its face within the file.
    struct Installed_t {
        const char *pszLocale, *pszPath;
        int nFace;
    };
    static const Installed_t *FindInstalled(const char *pszLocale)
    {
        static const Installed_t k_rgInstalled[] = {
            {"ja_JP", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},
            {"ko_KR", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 1},
            {"zh_CN", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
            {"zh_TW", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 3},
            {"th_TH", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", 0},
        };
        for (const Installed_t &row : k_rgInstalled)
            if (strcmp(row.pszLocale, pszLocale) == 0)
                return &row;
        return nullptr;
    }
    // The family the language's script needs.
    static const char *ExpectedFamily(const char *pszCode)
    {
        static const char *const k_rgRoboto[] = {"bg_BG", "el_GR", "ru_RU", "uk_UA", "vi_VN"};
        static const struct {
            const char *pszCode, *pszFamily;
        } k_rgDownloaded[] = {{"ja_JP", "Noto Sans CJK JP"}, {"ko_KR", "Noto Sans CJK KR"}, {"th_TH", "Noto Sans Thai"},
                              {"zh_CN", "Noto Sans CJK SC"}, {"zh_TW", "Noto Sans CJK TC"}};
        for (const char *psz : k_rgRoboto)
            if (strcmp(psz, pszCode) == 0)
                return "Roboto";
        for (const auto &row : k_rgDownloaded)
            if (strcmp(row.pszCode, pszCode) == 0)
                return row.pszFamily;
        return "Rareze Sans";
    }
    // The characters of the text (control characters left out) that neither the font nor the
    // fallback font (when there is one) has a glyph for.
    static std::u32string MissingGlyphs(TTF_Font *pFont, TTF_Font *pFallback, const char *pszText)
    {
        std::vector<wchar_t> wide(strlen(pszText) + 1);
        V_UTF8ToUTF32(pszText, wide.data(), (int)(wide.size() * sizeof(wchar_t)));
        std::u32string missing;
        for (const wchar_t *p = wide.data(); *p; ++p)
            if (*p >= 0x20 && !TTF_GlyphIsProvided32(pFont, (uint32)*p) &&
                !(pFallback && TTF_GlyphIsProvided32(pFallback, (uint32)*p)))
                missing.push_back((char32_t)*p);
        return missing;
    }
};

TEST_F(UIFontRegressions, EveryLanguagesFontHasTheGlyphsOfItsCatalogue)
{
    for (int i = 0; i < k_nSupportedLanguages; ++i) {
        const char *pszCode = GetSupportedLanguage(i).m_pszCode;
        CUIFont font;
        GetFontForLocale(font, pszCode);
        ASSERT_STREQ(font.GetFamilyName(), ExpectedFamily(pszCode)) << pszCode;
        const Installed_t *pInstalled = FindInstalled(pszCode);
        ASSERT_EQ(pInstalled != nullptr, font.GetDownloadURL() != nullptr) << pszCode;
        int nFace = 0;
        if (pInstalled) {
            // What the download would have saved: the installed font under the family's file name.
            ASSERT_TRUE(std::filesystem::exists(pInstalled->pszPath)) << pInstalled->pszPath << " (scripts/install-deps.sh)";
            std::filesystem::copy_file(pInstalled->pszPath, font.GetFontFilePath(),
                                       std::filesystem::copy_options::overwrite_existing);
            nFace = pInstalled->nFace;
        }
        const LocaleCatalogImage_t *pCatalog = FindEmbeddedCatalog(pszCode);
        ASSERT_NE(pCatalog, nullptr) << pszCode;
        for (int nStyle = 0; nStyle < (pInstalled ? 1 : 2); ++nStyle) {
            SDL_RWops *pRW = font.OpenFontStream(nStyle);
            ASSERT_NE(pRW, nullptr) << pszCode;
            TTF_Font *pFont = TTF_OpenFontIndexRW(pRW, 1, 24, nFace);
            ASSERT_NE(pFont, nullptr) << pszCode << " style " << nStyle;
            TTF_Font *pFallback = nullptr;
            if (strcmp(font.GetFamilyName(), k_pszDefaultUIFontFamily) != 0) {
                SDL_RWops *pFallbackRW = OpenFallbackFontStream(nStyle);
                ASSERT_NE(pFallbackRW, nullptr);
                pFallback = TTF_OpenFontRW(pFallbackRW, 1, 24);
                ASSERT_NE(pFallback, nullptr);
            }
            const char *pszSource = nullptr, *pszTranslation = nullptr;
            for (uint32 m = 0; BGetCatalogMessage(pCatalog, m, &pszSource, &pszTranslation); ++m) {
                if (!*pszSource)
                    continue; // the catalogue's header
                std::u32string missing = MissingGlyphs(pFont, pFallback, pszTranslation);
                EXPECT_TRUE(missing.empty()) << pszCode << " style " << nStyle << ": U+" << std::hex
                                             << (missing.empty() ? 0u : (uint32)missing[0]) << " in \"" << pszTranslation << "\"";
            }
            TTF_CloseFont(pFont);
            if (pFallback)
                TTF_CloseFont(pFallback);
        }
        if (pInstalled)
            font.DeleteFontFile();
    }
}

// A language whose font is a download fell back to English when the download failed, although
// the machine had the font the shell draws the language with. The machine's font now stands in:
// fontconfig finds the face of each language (the CJK collection holds one per language), the
// store loads it while the family's own file is missing, and it draws the language's texts; the
// family's file takes over once it is there. Built-in families need no stand-in.
TEST_F(UIFontRegressions, MissingDownloadedFontIsDrawnWithTheMachinesFontOfItsLanguage)
{
    for (int i = 0; i < k_nSupportedLanguages; ++i) {
        const char *pszCode = GetSupportedLanguage(i).m_pszCode;
        SCOPED_TRACE(pszCode);
        CUIFont font;
        GetFontForLocale(font, pszCode);
        const Installed_t *pInstalled = FindInstalled(pszCode);
        if (!pInstalled) {
            EXPECT_FALSE(BUseSystemFontForLocale(font, pszCode));
            continue;
        }
        ASSERT_FALSE(font.BFontFileAvailable());
        ASSERT_TRUE(BUseSystemFontForLocale(font, pszCode));
        ResetInternalFontCache();
        SDL_RWops *pRW = font.OpenFontStream(0);
        ASSERT_NE(pRW, nullptr);
        EXPECT_EQ(GetInternalFontData(false).TellPut(), (int)std::filesystem::file_size(pInstalled->pszPath));
        EXPECT_EQ(GetInternalFontFaceIndex(), pInstalled->nFace);
        TTF_Font *pFont = TTF_OpenFontIndexRW(pRW, 1, 24, GetInternalFontFaceIndex());
        ASSERT_NE(pFont, nullptr);
        // The face is the language's: its word for "TIP" has every glyph.
        LocaleCatalog_t cat{};
        ASSERT_TRUE(BSetLocale(cat, pszCode));
        EXPECT_TRUE(MissingGlyphs(pFont, nullptr, Localize(cat, "TIP")).empty()) << Localize(cat, "TIP");
        TTF_CloseFont(pFont);
    }
    // The family's own file, once there, is what the store loads (face 0).
    CUIFont thai;
    GetFontForLocale(thai, "th_TH");
    ASSERT_TRUE(BUseSystemFontForLocale(thai, "th_TH"));
    const std::string sOwn = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    std::filesystem::copy_file(sOwn, thai.GetFontFilePath(), std::filesystem::copy_options::overwrite_existing);
    ResetInternalFontCache();
    SDL_RWops *pOwn = thai.OpenFontStream(0);
    ASSERT_NE(pOwn, nullptr);
    SDL_RWclose(pOwn);
    EXPECT_EQ(GetInternalFontData(false).TellPut(), (int)std::filesystem::file_size(sOwn));
    EXPECT_EQ(GetInternalFontFaceIndex(), 0);
    thai.DeleteFontFile();
}

} // namespace
