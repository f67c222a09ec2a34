// The recent-games list and the store artwork cache, against a python3 HTTPS server
// (storeserver.py) on 127.0.0.1 playing the web API and the image host with a certificate made
// here by openssl; its request classes are made by protoc from our schema, apart from our code.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "common/crypto/crypto.h"
#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "streaming/client/servers/appimages.h"
#include "kelvomessages_storebrowse.pb.h"

namespace
{
std::string ReadAll(const std::string &sPath, bool *pbExists = nullptr)
{
    std::ifstream in(sPath, std::ios::binary);
    if (pbExists)
        *pbExists = (bool)in;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string &sPath, const std::string &sData)
{
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << sData;
}

int Shell(const std::string &sCmd)
{
    return system(sCmd.c_str());
}

// Polls for a condition with a generous bound (the machine may be busy).
template <class F> bool WaitFor(F fn, double flSeconds = 60)
{
    for (int i = 0; i < (int)(flSeconds * 50); ++i) {
        if (fn())
            return true;
        usleep(20 * 1000);
    }
    return fn();
}

class AppImagesTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        CCrypto::Init();
        char szDir[] = "/tmp/kl-appimages-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_sDir = szDir;
        ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                      "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
                      s_sDir + "/key.pem -out " + s_sDir + "/cert.pem >/dev/null 2>&1"),
                  0);
        const std::string sProto = std::string(KL_SOURCE_DIR) + "/common/proto";
        ASSERT_EQ(Shell("mkdir -p " + s_sDir + "/py && protoc -I" + sProto + " --python_out=" + s_sDir + "/py " + sProto +
                      "/kelvomessages_storebrowse.proto " + sProto + "/kelvomessages_base.proto " + sProto +
                      "/kelvomessages_unified_base.proto " + sProto + "/enums.proto " + sProto +
                      "/enums_productinfo.proto " + sProto + "/contenthubs.proto 2>/dev/null"),
                  0);
        const char *rgpszColours[] = {"red", "lime", "blue"};
        for (int i = 0; i < 3; ++i) {
            // 460x215 (an odd height: the colour source is cropped) with full-resolution chroma.
            ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i color=c=" + std::string(rgpszColours[i]) +
                            ":s=460x216,format=rgb24,crop=460:215:0:0 -frames:v 1 -pix_fmt yuvj444p -q:v 2 " + s_sDir +
                            "/solid" + std::to_string(i) + ".jpg"),
                      0);
        }
        WriteAll(Script(), "{}");

        int rgPipe[2];
        ASSERT_EQ(pipe(rgPipe), 0);
        s_pidServer = fork();
        ASSERT_GE(s_pidServer, 0);
        if (s_pidServer == 0) {
            dup2(rgPipe[1], 1);
            close(rgPipe[0]);
            std::string sScript = std::string(KL_SOURCE_DIR) + "/tests/streaming/client/servers/storeserver.py";
            execl("/usr/bin/python3", "python3", sScript.c_str(), (s_sDir + "/cert.pem").c_str(),
                  (s_sDir + "/key.pem").c_str(), (s_sDir + "/py").c_str(), Script().c_str(), Log().c_str(),
                  (char *)nullptr);
            _exit(127);
        }
        close(rgPipe[1]);
        FILE *pFile = fdopen(rgPipe[0], "r");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(fscanf(pFile, "%d", &s_nPort), 1);
        fclose(pFile);

        SetWebRequestExtraCAFile((s_sDir + "/cert.pem").c_str());
        const std::string sHost = "127.0.0.1:" + std::to_string(s_nPort);
        const std::string sRegional = "localhost:" + std::to_string(s_nPort);
        SetWebAPIHost(k_EWebAPIHostPublic, sHost.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, sRegional.c_str());
        SetAppImageHost(false, sHost.c_str());
        SetAppImageHost(true, sRegional.c_str());
        ASSERT_EQ(SDL_Init(0), 0);
    }

    static void TearDownTestSuite()
    {
        SetWebRequestExtraCAFile(nullptr);
        if (s_pidServer > 0) {
            kill(s_pidServer, SIGTERM);
            waitpid(s_pidServer, nullptr, 0);
        }
        Shell("rm -rf " + s_sDir);
        SDL_Quit();
    }

    void SetUp() override
    {
        char szPrefs[] = "/tmp/kl-appimages-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(szPrefs), nullptr);
        m_sPrefs = std::string(szPrefs) + "/";
        SetPrefPathOverrideForTesting(m_sPrefs.c_str());
        WriteAll(Script(), "{}");
        WriteAll(Log(), "");
    }

    void TearDown() override
    {
        SetPrefPathOverrideForTesting(nullptr);
        Shell("rm -rf " + m_sPrefs);
    }

    static std::string Script() { return s_sDir + "/script.json"; }
    static std::string Log() { return s_sDir + "/requests.log"; }
    static std::string Solid(int i) { return s_sDir + "/solid" + std::to_string(i) + ".jpg"; }
    static std::string Host() { return "127.0.0.1:" + std::to_string(s_nPort); }

    // Scripts app unAppID's store reply and the image its URL names, served from sFile.
    static std::string ImageEntry(uint32 unAppID, const std::string &sTag, const std::string &sAnswer)
    {
        return "\"/store_item_assets/apps/" + std::to_string(unAppID) + "/header.jpg?t=" + sTag + "\": " + sAnswer;
    }
    static std::string AppEntry(uint32 unAppID, const std::string &sTag)
    {
        return "\"" + std::to_string(unAppID) + "\": {\"format\": \"apps/" + std::to_string(unAppID) +
               "/${FILENAME}?t=" + sTag + "\", \"header\": \"header.jpg\"}";
    }
    static std::string ImageURL(uint32 unAppID, const std::string &sTag)
    {
        return "https://" + Host() + "/store_item_assets/apps/" + std::to_string(unAppID) + "/header.jpg?t=" + sTag;
    }

    static std::vector<std::string> LogLines()
    {
        std::vector<std::string> vec;
        std::istringstream in(ReadAll(Log()));
        for (std::string sLine; std::getline(in, sLine);)
            vec.push_back(sLine);
        return vec;
    }
    static int CountLog(const std::string &sPrefix)
    {
        int n = 0;
        for (const std::string &s : LogLines())
            n += s.rfind(sPrefix, 0) == 0;
        return n;
    }

    // Every request the manager started has run its completion.
    static bool WaitIdle(CWebRequestManager &manager)
    {
        return WaitFor([&] { return manager.GetLiveRequestCountForTesting() == 0; });
    }

    std::string m_sPrefs;
    static std::string s_sDir;
    static pid_t s_pidServer;
    static int s_nPort;
};
std::string AppImagesTest::s_sDir;
pid_t AppImagesTest::s_pidServer = -1;
int AppImagesTest::s_nPort = 0;

TEST_F(AppImagesTest, AddingAGameFetchesItsHeaderOnceAndCachesItWithItsURL)
{
    WriteAll(Script(), "{\"apps\": {" + AppEntry(440, "1") + "}, \"images\": {" +
                           ImageEntry(440, "1", "{\"file\": \"" + Solid(0) + "\"}") + "}}");
    {
        CWebRequestManager manager;
        CAppImages images(&manager, 1, 0);
        images.AddRecentApp(440);
        ASSERT_TRUE(WaitIdle(manager));
    }
    EXPECT_EQ(CountLog("store host=" + Host() + " appid=440 query=ok"), 1) << ReadAll(Log());
    EXPECT_EQ(ReadAll(CAppImages::GetImagePath(440)), ReadAll(Solid(0)));
    EXPECT_EQ(ReadAll(CAppImages::GetImageURLPath(440)), ImageURL(440, "1"));
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "440");

    // A new instance asks the store again, and the same URL fetches no image.
    WriteAll(Log(), "");
    {
        CWebRequestManager manager;
        CAppImages images(&manager, 1, 0);
        images.LoadRecentApps();
        ASSERT_TRUE(WaitIdle(manager));
    }
    EXPECT_EQ(CountLog("store "), 1);
    EXPECT_EQ(CountLog("image "), 0) << ReadAll(Log());

    // The store names a new URL: the image is downloaded again.
    WriteAll(Script(), "{\"apps\": {" + AppEntry(440, "2") + "}, \"images\": {" +
                           ImageEntry(440, "2", "{\"file\": \"" + Solid(1) + "\"}") + "}}");
    WriteAll(Log(), "");
    {
        CWebRequestManager manager;
        CAppImages images(&manager, 1, 0);
        images.LoadRecentApps();
        ASSERT_TRUE(WaitIdle(manager));
    }
    EXPECT_EQ(CountLog("image "), 1);
    EXPECT_EQ(ReadAll(CAppImages::GetImagePath(440)), ReadAll(Solid(1)));
    EXPECT_EQ(ReadAll(CAppImages::GetImageURLPath(440)), ImageURL(440, "2"));

    // A broken file and a missing one make no texture; the cached one does.
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer *pRenderer = SDL_CreateSoftwareRenderer(pSurface);
    CAppImages offline(nullptr, 1, 0);
    SDL_Texture *pTexture = offline.CreateTexture(pRenderer, 440);
    ASSERT_NE(pTexture, nullptr);
    int w = 0, h = 0;
    SDL_QueryTexture(pTexture, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 460);
    EXPECT_EQ(h, 215);
    SDL_DestroyTexture(pTexture);
    EXPECT_EQ(offline.CreateTexture(pRenderer, 441), nullptr);
    WriteAll(CAppImages::GetImagePath(442), "\xFF\xD8 not really a JPEG");
    EXPECT_EQ(offline.CreateTexture(pRenderer, 442), nullptr);
    SDL_DestroyRenderer(pRenderer);
    SDL_FreeSurface(pSurface);
}

TEST_F(AppImagesTest, AnswersThatAreNoImageLeaveTheCacheAsItWas)
{
    struct Case {
        const char *pszName;
        std::string sApp;   // the store's answer for app 500
        std::string sImage; // the image host's answer
    };
    const std::vector<Case> vecCases = {
        {"html body", AppEntry(500, "new"), "{\"html\": true}"},
        {"empty body", AppEntry(500, "new"), "{\"empty\": true}"},
        {"404", AppEntry(500, "new"), "{\"status\": 404}"},
        {"store fails", "\"500\": {\"status\": 500}", "{\"file\": \"" + Solid(2) + "\"}"},
        {"store reply does not parse", "\"500\": {\"raw\": \"ffffffff0f\"}", "{\"file\": \"" + Solid(2) + "\"}"},
        {"no header asset", "\"500\": {\"format\": \"apps/500/${FILENAME}?t=new\"}", "{\"file\": \"" + Solid(2) + "\"}"},
    };
    for (const Case &c : vecCases) {
        SCOPED_TRACE(c.pszName);
        WriteAll(CAppImages::GetImagePath(500), ReadAll(Solid(0)));
        WriteAll(CAppImages::GetImageURLPath(500), ImageURL(500, "old"));
        WriteAll(Script(), "{\"apps\": {" + c.sApp + "}, \"images\": {" + ImageEntry(500, "new", c.sImage) + "}}");
        WriteAll(Log(), "");
        {
            CWebRequestManager manager;
            CAppImages images(&manager, 1, 0);
            images.AddRecentApp(500);
            ASSERT_TRUE(WaitIdle(manager));
        }
        EXPECT_EQ(CountLog("store "), 1);
        EXPECT_EQ(ReadAll(CAppImages::GetImagePath(500)), ReadAll(Solid(0)));
        EXPECT_EQ(ReadAll(CAppImages::GetImageURLPath(500)), ImageURL(500, "old"));
    }
}

TEST_F(AppImagesTest, AnInstanceWithoutAManagerKeepsOnlyTheList)
{
    CAppImages images(nullptr, 1, 0);
    images.AddRecentApp(10);
    images.AddRecentApp(20);
    images.LoadRecentApps();
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "20\n10");
    EXPECT_EQ((std::vector<uint32>{20, 10}), images.GetRecentApps());
    usleep(200 * 1000);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(AppImagesTest, TheListKeepsTheTenMostRecentAndRewritesOnlyOnChange)
{
    WriteAll(Script(), "{}");
    CWebRequestManager manager;
    CAppImages images(&manager, 1, 0);
    for (uint32 id = 1; id <= 10; ++id)
        images.AddRecentApp(id);
    ASSERT_TRUE(WaitIdle(manager));
    EXPECT_EQ(CountLog("store "), 10);
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "10\n9\n8\n7\n6\n5\n4\n3\n2\n1");

    // The id that is first already: no request and no write (same inode, same time stamp).
    struct stat before = {}, after = {};
    ASSERT_EQ(stat((m_sPrefs + "recent_apps.txt").c_str(), &before), 0);
    usleep(20 * 1000);
    images.AddRecentApp(10);
    ASSERT_EQ(stat((m_sPrefs + "recent_apps.txt").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

    // One further down moves to the front without a request; an eleventh new id drops the oldest.
    images.AddRecentApp(4);
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "4\n10\n9\n8\n7\n6\n5\n3\n2\n1");
    images.AddRecentApp(11);
    ASSERT_TRUE(WaitIdle(manager));
    EXPECT_EQ(CountLog("store "), 11);
    EXPECT_EQ(CountLog("store host=" + Host() + " appid=4 "), 1);
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "11\n4\n10\n9\n8\n7\n6\n5\n3\n2");
}

TEST_F(AppImagesTest, InvalidIdsNeverEnterTheListAndLongFilesAreCutAtTheNextAddition)
{
    // Zero, above 24 bits, and the excluded ids (this program's own store id among them).
    const uint32 rgunInvalid[] = {0, 0x1000000, 0xFFFFFFFF, 3100010, 3100000, 3100001, 3100002, 3100003,
                                  3100004, 3100005, 3100006, 3100007, 3100008, 3100009, 3100011};
    CAppImages images(nullptr, 1, 0);
    for (uint32 id : rgunInvalid) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CAppImages::BIsValidAppID(id));
        images.AddRecentApp(id);
    }
    EXPECT_TRUE(images.GetRecentApps().empty());
    bool bExists = true;
    ReadAll(m_sPrefs + "recent_apps.txt", &bExists);
    EXPECT_FALSE(bExists);
    EXPECT_TRUE(CAppImages::BIsValidAppID(0xFFFFFF));
    EXPECT_TRUE(CAppImages::BIsValidAppID(1));

    // Loading drops the invalid lines and asks the store for the rest, oldest first.
    WriteAll(m_sPrefs + "recent_apps.txt", "7\n0\n16777216\n3100010\nabc\n8");
    CWebRequestManager manager;
    CAppImages loader(&manager, 1, 0);
    loader.LoadRecentApps();
    ASSERT_TRUE(WaitIdle(manager));
    EXPECT_EQ((std::vector<uint32>{7, 8}), loader.GetRecentApps());
    EXPECT_EQ(CountLog("store "), 2);

    // Twelve lines load whole; the next new id cuts the list to ten.
    std::string sTwelve;
    for (int i = 1; i <= 12; ++i)
        sTwelve += std::to_string(100 + i) + (i < 12 ? "\n" : "");
    WriteAll(m_sPrefs + "recent_apps.txt", sTwelve);
    CAppImages twelve(nullptr, 1, 0);
    twelve.LoadRecentApps();
    EXPECT_EQ(twelve.GetRecentApps().size(), 12u);
    twelve.AddRecentApp(99);
    EXPECT_EQ(ReadAll(m_sPrefs + "recent_apps.txt"), "99\n101\n102\n103\n104\n105\n106\n107\n108\n109");
}

TEST_F(AppImagesTest, PercentEncodingKeepsOnlyTheUnreservedBytes)
{
    struct Case {
        std::string sIn, sOut;
    };
    const Case rgCases[] = {
        {"+/=", "%2B%2F%3D"},
        {"AZaz09-._~", "AZaz09-._~"},
        {" %&?#", "%20%25%26%3F%23"},
        {std::string("\x00\x7F\x80\xFF", 4), "%00%7F%80%FF"},
        {"", ""},
    };
    for (const Case &c : rgCases)
        EXPECT_EQ(PercentEncodeURLValue(c.sIn), c.sOut);
}

TEST_F(AppImagesTest, TheStoreQueryURLIsThePythonEncodingOfTheSameRequest)
{
    CAppImages images(nullptr, 1, 0);
    const std::string sURL = images.BuildStoreItemURL(1234567);
    // The same request built by protoc's python classes, encoded by python's own functions.
    const std::string sCmd =
        "cd " + s_sDir + "/py && /usr/bin/python3 -c \"import base64, urllib.parse, kelvomessages_storebrowse_pb2 as s\n"
        "r = s.CStoreBrowse_GetItems_Request()\nr.ids.add().appid = 1234567\nr.context.elanguage = 0\n"
        "r.context.country_code = 'us'\nr.data_request.include_assets_without_overrides = True\n"
        "print(urllib.parse.quote(base64.b64encode(r.SerializeToString()).decode(), safe=''), end='')\" > " +
        s_sDir + "/python_query.txt";
    ASSERT_EQ(Shell(sCmd), 0);
    EXPECT_EQ(sURL, "https://" + Host() + "/IStoreBrowseService/GetItems/v1?input_protobuf_encoded=" +
                        ReadAll(s_sDir + "/python_query.txt"));
}

TEST_F(AppImagesTest, ImageURLsReplaceEveryFilenameAndPickTheRegionalHostForRealm2)
{
    struct Case {
        int32 eRealm;
        bool bFormat, bHeader;
        std::string sFormat, sHeader, sWanted;
    };
    const std::string sRegional = "https://localhost:" + std::to_string(s_nPort);
    const std::string sPlain = "https://" + Host();
    const std::vector<Case> vecCases = {
        {0, true, true, "apps/9/${FILENAME}", "h.jpg", sPlain + "/store_item_assets/apps/9/h.jpg"},
        {0, true, true, "apps/9/fixed.jpg", "h.jpg", sPlain + "/store_item_assets/apps/9/fixed.jpg"},
        {0, true, true, "${FILENAME}/${FILENAME}", "x", sPlain + "/store_item_assets/x/x"},
        {0, true, true, "", "h.jpg", sPlain + "/store_item_assets/"},
        {2, true, true, "apps/9/${FILENAME}", "h.jpg", sRegional + "/store_item_assets/apps/9/h.jpg"},
        {0, false, true, "", "h.jpg", ""},
        {0, true, false, "apps/9/${FILENAME}", "", ""},
    };
    for (const Case &c : vecCases) {
        SCOPED_TRACE(c.sFormat + " realm " + std::to_string(c.eRealm));
        CStoreBrowse_GetItems_Response response;
        StoreItem_Assets *pAssets = response.add_store_items()->mutable_assets_without_overrides();
        if (c.bFormat)
            pAssets->set_asset_url_format(c.sFormat);
        if (c.bHeader)
            pAssets->set_header(c.sHeader);
        CAppImages images(nullptr, 1, c.eRealm);
        EXPECT_EQ(images.BuildImageURL(response), c.sWanted);
    }
    CAppImages images(nullptr, 1, 0);
    EXPECT_EQ(images.BuildImageURL(CStoreBrowse_GetItems_Response()), "");
}

TEST_F(AppImagesTest, RealmTwoAsksTheRegionalWebAPIAndImageHost)
{
    const std::string sRegional = "localhost:" + std::to_string(s_nPort);
    WriteAll(Script(), "{\"apps\": {" + AppEntry(77, "r") + "}, \"images\": {" +
                           ImageEntry(77, "r", "{\"file\": \"" + Solid(2) + "\"}") + "}}");
    CWebRequestManager manager;
    CAppImages images(&manager, 1, 2);
    images.AddRecentApp(77);
    ASSERT_TRUE(WaitFor([&] { return CountLog("image ") == 1; }));
    ASSERT_TRUE(WaitIdle(manager));
    EXPECT_EQ(CountLog("store host=" + sRegional + " appid=77 query=ok"), 1) << ReadAll(Log());
    EXPECT_EQ(CountLog("image host=" + sRegional + " "), 1) << ReadAll(Log());
}

// The collage: tiles laid out as the start-up screen shows them, turned by -30 degrees about
// the surface's centre, each tile 89/255 of its colour over black.
TEST_F(AppImagesTest, TheCollageTilesTheCachedImagesInTurnedRows)
{
    const int W = 1280, H = 720;
    CAppImages empty(nullptr, 1, 0);
    std::vector<uint8> vecBlack = empty.RenderBackgroundPixels(W, H);
    ASSERT_EQ(vecBlack.size(), (size_t)W * H * 4);
    for (size_t i = 0; i < vecBlack.size(); i += 4)
        ASSERT_TRUE(vecBlack[i] == 0 && vecBlack[i + 1] == 0 && vecBlack[i + 2] == 0 && vecBlack[i + 3] == 255) << i;

    // Three solid images, ids in list order 3, 2, 1 (most recent first).
    const int rgColour[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i)
        WriteAll(CAppImages::GetImagePath(i + 1), ReadAll(Solid(i)));
    CAppImages images(nullptr, 1, 0);
    images.AddRecentApp(1);
    images.AddRecentApp(2);
    images.AddRecentApp(3);
    std::vector<uint8> vecPixels = images.RenderBackgroundPixels(W, H);
    ASSERT_EQ(vecPixels.size(), (size_t)W * H * 4);

    // The expected tiles: scale 1, gap 16, a 1469-pixel square canvas.
    const float s = 1.0f, g = 16.0f, D = 1469.0f;
    std::vector<int> order = {2, 1, 0}; // colour index of list entries 3, 2, 1
    int nChecked = 0;
    int rgRowsChecked[4] = {};
    float y = g;
    for (int row = 0; y < D; ++row) {
        float x = g;
        size_t k = 0;
        bool bFirst = true;
        do {
            float tw = 460 * s, th = 215 * s, tx = x;
            if (bFirst)
                tx -= tw * 0.25f * (float)(row % 3);
            bFirst = false;
            const float cx = tx + tw / 2 - D / 2, cy = y + th / 2 - D / 2;
            // -30 degrees: SDL turns clockwise on screen for positive angles.
            const double a = -30.0 * M_PI / 180.0;
            const double sx = W / 2.0 + cx * cos(a) - cy * sin(a);
            const double sy = H / 2.0 + cx * sin(a) + cy * cos(a);
            if (sx > 40 && sx < W - 40 && sy > 40 && sy < H - 40) {
                const uint8 *p = &vecPixels[((size_t)sy * W + (size_t)sx) * 4];
                const int *c = rgColour[order[k]];
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(p[ch], c[ch] * 89 / 255, 2) << "row " << row << " tile " << k << " at " << sx << "," << sy;
                EXPECT_EQ(p[3], 255);
                ++nChecked;
                if (row < 4)
                    ++rgRowsChecked[row];
            }
            k = (k + 1) % 3;
            x = g + tx + tw;
        } while (D > x);
        y += g + 215 * s;
        std::reverse(order.begin(), order.end());
    }
    EXPECT_GE(nChecked, 6);
}

TEST_F(AppImagesTest, TexturesReadWhileDownloadsReplaceTheFileAreWhole)
{
    // Each round the store names a new URL, so the worker rewrites app 900's image while this
    // thread keeps decoding it.
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer *pRenderer = SDL_CreateSoftwareRenderer(pSurface);
    CWebRequestManager manager;
    CAppImages images(&manager, 1, 0);
    images.m_bSaveRecentApps = false;
    int nTextures = 0, nBroken = 0;
    for (int round = 0; round < 6; ++round) {
        const std::string sTag = std::to_string(round);
        WriteAll(Script(), "{\"apps\": {" + AppEntry(900, sTag) + "}, \"images\": {" +
                               ImageEntry(900, sTag, "{\"file\": \"" + Solid(round % 3) + "\"}") + "}}");
        images.GetStoreItem(900);
        while (manager.GetLiveRequestCountForTesting() > 0) {
            bool bExists = false;
            ReadAll(CAppImages::GetImagePath(900), &bExists);
            SDL_Texture *pTexture = images.CreateTexture(pRenderer, 900);
            if (pTexture) {
                int w = 0, h = 0;
                SDL_QueryTexture(pTexture, nullptr, nullptr, &w, &h);
                nBroken += (w != 460 || h != 215);
                ++nTextures;
                SDL_DestroyTexture(pTexture);
            } else if (bExists) {
                ++nBroken;
            }
        }
        ASSERT_EQ(ReadAll(CAppImages::GetImageURLPath(900)), ImageURL(900, sTag));
    }
    EXPECT_EQ(nBroken, 0);
    EXPECT_GT(nTextures, 0);
    SDL_DestroyRenderer(pRenderer);
    SDL_FreeSurface(pSurface);
}
} // namespace

class AppImagesRegressions : public AppImagesTest
{
};

TEST_F(AppImagesRegressions, AStoreReplyOverTheLimitFailsAndFetchesNothing)
{
    struct Case {
        const char *pszName;
        uint32 cubPad;
        bool bFetched;
    };
    const std::vector<Case> vecCases = {
        {"a reply of 1 MiB", 1u << 20, true},
        {"a reply over 16 MiB", (16u << 20) + 1, false},
    };
    for (const Case &c : vecCases) {
        SCOPED_TRACE(c.pszName);
        Shell("rm -rf " + m_sPrefs + "*");
        const std::string sApp = "\"600\": {\"format\": \"apps/600/${FILENAME}?t=1\", \"header\": \"header.jpg\", \"pad\": " +
                                 std::to_string(c.cubPad) + "}";
        WriteAll(Script(), "{\"apps\": {" + sApp + "}, \"images\": {" + ImageEntry(600, "1", "{\"file\": \"" + Solid(1) + "\"}") + "}}");
        WriteAll(Log(), "");
        {
            CWebRequestManager manager;
            CAppImages images(&manager, 1, 0);
            images.AddRecentApp(600);
            ASSERT_TRUE(WaitIdle(manager));
        }
        EXPECT_EQ(CountLog("store "), 1);
        EXPECT_EQ(CountLog("image "), c.bFetched ? 1 : 0) << ReadAll(Log());
        EXPECT_EQ(ReadAll(CAppImages::GetImagePath(600)), c.bFetched ? ReadAll(Solid(1)) : std::string());
    }
}
