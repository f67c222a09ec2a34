// The in-stream dialogs in kelvolink's real window: kelvolink streams from the demo host under a
// private X server, the host raises the dialogs (capture failed, input disabled, a group update),
// keys and clicks come from xdotool, the window is read back and its text read with tesseract.
// Profiles and avatars come from a loopback HTTPS host with a test certificate authority.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/common/childprocess.h"
#include "tests/common/selfrerun.h"
#include "tests/common/xvfbdisplay.h"
#include "tests/streaming/client/player/kelvolinkprocess.h"
#include "tests/tools/demohost/demohostprocess.h"
#include "tests/common/removedatexit.h"

namespace
{

namespace fs = std::filesystem;

// The window as RGB rows.
struct Shot_t {
    int m_nWidth = 0, m_nHeight = 0;
    std::string m_sRGB;
    bool BValid() const { return m_nWidth > 0 && m_sRGB.size() == (size_t)m_nWidth * m_nHeight * 3; }
    const uint8 *Pixel(int x, int y) const { return (const uint8 *)m_sRGB.data() + ((size_t)y * m_nWidth + x) * 3; }
    bool BLit(int x, int y) const
    {
        const uint8 *p = Pixel(x, y);
        return p[0] > 8 || p[1] > 8 || p[2] > 8;
    }
    // Bounding box of the lit pixels; false when there are none.
    bool BBounds(int *px0, int *py0, int *px1, int *py1) const
    {
        *px0 = m_nWidth, *py0 = m_nHeight, *px1 = -1, *py1 = -1;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                if (BLit(x, y)) {
                    *px0 = std::min(*px0, x), *py0 = std::min(*py0, y);
                    *px1 = std::max(*px1, x), *py1 = std::max(*py1, y);
                }
        return *px1 >= 0;
    }
    // Pixels close to the colour (each channel within 40).
    int CountNear(uint8 r, uint8 g, uint8 b) const
    {
        int n = 0;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x) {
                const uint8 *p = Pixel(x, y);
                n += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
            }
        return n;
    }
};

// A word tesseract read, in window pixels.
struct Word_t {
    std::string m_sText;
    int m_nX = 0, m_nY = 0, m_nW = 0, m_nH = 0;
};

// The colour of the test avatar: no dialog draws it.
constexpr uint8 k_rgbAvatar[3] = {230, 40, 200};

class KelvolinkDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Xvfb.BValid()) << "Xvfb did not start";
        m_sDir = RemovedAtExit(std::string(testing::TempDir()) + "/kelvolink_dialogs_" + std::to_string(getpid()) + "_" +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_sDir);
        fs::create_directories(m_sDir);
    }
    void TearDown() override
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }

    std::string X(const std::string &sArgs)
    {
        return RunCommandOutput("DISPLAY=" + m_Xvfb.Display() + " xdotool " + sArgs + " 2>/dev/null");
    }
    std::vector<std::string> PlayerArgs(const CDemoHostProcess &host, const std::vector<std::string> &vecMore = {})
    {
        std::vector<std::string> v = {"--windowed", "--size", "1280x720", "--disable-video"};
        v.insert(v.end(), vecMore.begin(), vecMore.end());
        std::vector<std::string> vecServer = {"--transport", "k_EStreamTransportUDP", "--server",
                                              "127.0.0.1:" + std::to_string(host.GetPort()), k_szDemoSessionKeyHex};
        v.insert(v.end(), vecServer.begin(), vecServer.end());
        return v;
    }
    // Finds the window, waits until the stream runs and the start-up screen has closed (input
    // reaches the host only then) and focuses the window.
    void WaitForStream(CKelvolinkProcess &player)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                std::string s = X("search --onlyvisible --class kelvolink");
                m_sWindow = s.substr(0, s.find('\n'));
                return !m_sWindow.empty();
            },
            120))
            << player.Output();
        ASSERT_TRUE(WaitFor([&] { return player.Output().find("Start-up screen closed") != std::string::npos; }, 120))
            << player.Output();
        X("windowfocus --sync " + m_sWindow);
    }

    // The window read straight from the X server; bSave also writes it as sName.png.
    Shot_t Capture(const std::string &sName, bool bSave = true)
    {
        Shot_t shot;
        if (!m_pDisplay)
            m_pDisplay = XOpenDisplay(m_Xvfb.Display().c_str());
        if (!m_pDisplay || m_sWindow.empty())
            return shot;
        Window window = (Window)strtoul(m_sWindow.c_str(), nullptr, 10);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_pDisplay, window, &attributes))
            return shot;
        XImage *pImage = XGetImage(m_pDisplay, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!pImage)
            return shot;
        shot.m_nWidth = pImage->width;
        shot.m_nHeight = pImage->height;
        shot.m_sRGB.resize((size_t)shot.m_nWidth * shot.m_nHeight * 3);
        for (int y = 0; y < shot.m_nHeight; ++y)
            for (int x = 0; x < shot.m_nWidth; ++x) {
                unsigned long px = XGetPixel(pImage, x, y);
                char *p = &shot.m_sRGB[((size_t)y * shot.m_nWidth + x) * 3];
                p[0] = (char)((px >> 16) & 0xFF), p[1] = (char)((px >> 8) & 0xFF), p[2] = (char)(px & 0xFF);
            }
        XDestroyImage(pImage);
        if (bSave)
            SavePNG(shot, m_sDir + "/" + sName + ".png");
        return shot;
    }
    static void SavePNG(const Shot_t &shot, const std::string &sPath)
    {
        SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormatFrom((void *)shot.m_sRGB.data(), shot.m_nWidth, shot.m_nHeight,
                                                                   24, shot.m_nWidth * 3, SDL_PIXELFORMAT_RGB24);
        if (pSurface) {
            IMG_SavePNG(pSurface, sPath.c_str());
            SDL_FreeSurface(pSurface);
        }
    }

    // The words on the window: light text on dark panels and buttons is handed to tesseract as
    // black text on white, twice the size, and the boxes are brought back to window pixels. One
    // thread: its thread pool crawls on a busy machine.
    std::vector<Word_t> ReadWords(const Shot_t &shot, const std::string &sName)
    {
        std::vector<Word_t> vecWords;
        if (!shot.BValid())
            return vecWords;
        // White and grey text is light in every channel; panels and buttons are not. Long
        // straight light runs are the outlines of focused buttons, which hide their labels
        // from tesseract: they are left out.
        const int w = shot.m_nWidth, h = shot.m_nHeight;
        std::vector<uint8> vecLight((size_t)w * h), vecInk((size_t)w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8 *p = shot.Pixel(x, y);
                vecLight[(size_t)y * w + x] = vecInk[(size_t)y * w + x] = std::min({p[0], p[1], p[2]}) > 140;
            }
        constexpr int k_nLineRun = 30;
        for (int y = 0; y < h; ++y)
            for (int x = 0, nRun = 0; x <= w; ++x) {
                if (x < w && vecLight[(size_t)y * w + x]) {
                    ++nRun;
                    continue;
                }
                for (int i = nRun >= k_nLineRun ? x - nRun : x; i < x; ++i)
                    vecInk[(size_t)y * w + i] = 0;
                nRun = 0;
            }
        for (int x = 0; x < w; ++x)
            for (int y = 0, nRun = 0; y <= h; ++y) {
                if (y < h && vecLight[(size_t)y * w + x]) {
                    ++nRun;
                    continue;
                }
                for (int i = nRun >= k_nLineRun ? y - nRun : y; i < y; ++i)
                    vecInk[(size_t)i * w + x] = 0;
                nRun = 0;
            }
        Shot_t ocr;
        ocr.m_nWidth = w * 2, ocr.m_nHeight = h * 2;
        ocr.m_sRGB.resize((size_t)ocr.m_nWidth * ocr.m_nHeight * 3);
        for (int y = 0; y < ocr.m_nHeight; ++y)
            for (int x = 0; x < ocr.m_nWidth; ++x) {
                char v = vecInk[(size_t)(y / 2) * w + x / 2] ? 0 : (char)255;
                char *q = &ocr.m_sRGB[((size_t)y * ocr.m_nWidth + x) * 3];
                q[0] = q[1] = q[2] = v;
            }
        std::string sPath = m_sDir + "/" + sName + "_ocr.png";
        SavePNG(ocr, sPath);
        std::istringstream in(RunCommandOutput("OMP_THREAD_LIMIT=1 tesseract '" + sPath + "' - --psm 11 tsv 2>/dev/null"));
        std::string sLine;
        std::getline(in, sLine); // the header
        while (std::getline(in, sLine)) {
            // level page block paragraph line word left top width height conf text
            std::vector<std::string> vecFields;
            std::stringstream ss(sLine);
            for (std::string s; std::getline(ss, s, '\t');)
                vecFields.push_back(s);
            if (vecFields.size() < 12 || vecFields[11].empty() || vecFields[11] == " ")
                continue;
            Word_t w;
            w.m_sText = vecFields[11];
            w.m_nX = atoi(vecFields[6].c_str()) / 2, w.m_nY = atoi(vecFields[7].c_str()) / 2;
            w.m_nW = atoi(vecFields[8].c_str()) / 2, w.m_nH = atoi(vecFields[9].c_str()) / 2;
            vecWords.push_back(w);
        }
        return vecWords;
    }
    static std::string Text(const std::vector<Word_t> &vecWords)
    {
        std::string s;
        for (const Word_t &w : vecWords)
            s += w.m_sText + " ";
        return s;
    }
    // The first word equal to sWord (letters compared without case) and followed by sNext when
    // that is given, or null.
    static const Word_t *FindWord(const std::vector<Word_t> &vecWords, const std::string &sWord,
                                  const std::string &sNext = "")
    {
        for (size_t i = 0; i < vecWords.size(); ++i)
            if (strcasecmp(vecWords[i].m_sText.c_str(), sWord.c_str()) == 0 &&
                (sNext.empty() || (i + 1 < vecWords.size() && strcasecmp(vecWords[i + 1].m_sText.c_str(), sNext.c_str()) == 0)))
                return &vecWords[i];
        return nullptr;
    }
    // Captures and reads the window until every text of the list is on it (bounded).
    bool BWaitForText(const std::vector<std::string> &vecNeeded, const std::string &sName, std::vector<Word_t> *pWords,
                      int nSeconds = 60)
    {
        return WaitFor(
            [&] {
                *pWords = ReadWords(Capture(sName), sName);
                std::string sText = Text(*pWords);
                for (const std::string &s : vecNeeded)
                    if (sText.find(s) == std::string::npos)
                        return false;
                return true;
            },
            nSeconds);
    }

    CXvfbDisplay m_Xvfb;
    Display *m_pDisplay = nullptr;
    std::string m_sDir, m_sWindow;
};

TEST_F(KelvolinkDialogs, HeldEscapeOpensTheMenuBarAndStopStreamingEndsTheStream)
{
    CDemoHostProcess host({"--duration", "300"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(m_Xvfb, PlayerArgs(host), m_sDir);
    ASSERT_NO_FATAL_FAILURE(WaitForStream(player));
    // Without video the window is black but for the overlays.
    Shot_t shot;
    int x0, y0, x1, y1;
    ASSERT_TRUE(WaitFor([&] { return (shot = Capture("streaming")).BValid() && !shot.BBounds(&x0, &y0, &x1, &y1); }, 60))
        << m_sDir << "/streaming.png";

    // Escape held past the hold time opens the bar along the bottom left of the window.
    auto tDown = std::chrono::steady_clock::now();
    X("keydown Escape");
    bool bOpen = WaitFor(
        [&] {
            shot = Capture("menubar", false);
            return shot.BValid() && shot.BBounds(&x0, &y0, &x1, &y1) && y1 >= shot.m_nHeight - 4 && x0 == 0 &&
                   y0 > shot.m_nHeight / 2;
        },
        60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100) - (std::chrono::steady_clock::now() - tDown));
    X("keyup Escape");
    ASSERT_TRUE(bOpen) << "no bar at the bottom left\n" << player.Output();
    // The bar stays open once Escape is let go.
    std::vector<Word_t> vecWords;
    ASSERT_TRUE(BWaitForText({"Stop Streaming"}, "menubar", &vecWords)) << Text(vecWords) << "\n" << m_sDir;
    shot = Capture("menubar");
    ASSERT_TRUE(shot.BBounds(&x0, &y0, &x1, &y1));
    EXPECT_EQ(x0, 0) << m_sDir << "/menubar.png";
    EXPECT_GE(y1, shot.m_nHeight - 4);
    EXPECT_LT(x1, shot.m_nWidth * 3 / 4) << "the panel is at the left";
    EXPECT_GT(y0, shot.m_nHeight * 2 / 3) << "the panel is at the bottom";
    EXPECT_EQ(host.Event("disconnected"), "");

    // A click on Stop Streaming ends the stream, and kelvolink with it.
    const Word_t *pStop = FindWord(vecWords, "Stop", "Streaming");
    ASSERT_NE(pStop, nullptr);
    X("mousemove --window " + m_sWindow + " " + std::to_string(pStop->m_nX + pStop->m_nW / 2) + " " +
      std::to_string(pStop->m_nY + pStop->m_nH / 2));
    X("click 1");
    EXPECT_TRUE(WaitFor([&] { return !host.Event("disconnected").empty(); }, 60)) << player.Output();
    EXPECT_EQ(player.Wait(60), 0) << player.Output();
}

TEST_F(KelvolinkDialogs, CaptureFailedShowsTheReasonAndReturnStopsStreaming)
{
    CDemoHostProcess host({"--duration", "300", "--capture-failed", "2@1"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(m_Xvfb, PlayerArgs(host), m_sDir);
    ASSERT_NO_FATAL_FAILURE(WaitForStream(player));
    ASSERT_FALSE(host.WaitForEvent("capture failed 2").empty());
    std::vector<Word_t> vecWords;
    ASSERT_TRUE(BWaitForText({"Capture Failed", "Restart Kelvo on the remote computer", "Wayland", "Quit"}, "capturefailed", &vecWords))
        << Text(vecWords) << "\n" << m_sDir << "/capturefailed.png\n" << player.Output();
    // The panel is centred.
    Shot_t shot = Capture("capturefailed");
    const Word_t *pTitle = FindWord(vecWords, "Capture");
    ASSERT_NE(pTitle, nullptr);
    EXPECT_GT(pTitle->m_nX, shot.m_nWidth / 4);
    EXPECT_LT(pTitle->m_nX, shot.m_nWidth / 2);
    EXPECT_TRUE(Text(vecWords).find("pipewire") != std::string::npos) << Text(vecWords);
    EXPECT_EQ(host.Event("disconnected"), "");

    X("key Return");
    EXPECT_TRUE(WaitFor([&] { return !host.Event("disconnected").empty(); }, 60)) << player.Output();
    EXPECT_EQ(player.Wait(60), 0) << player.Output();
}

TEST_F(KelvolinkDialogs, WithInputDisabledTheDialogShowsAndKeysStillReachTheHost)
{
    // Disabled a second into the stream and not enabled again (its closing is a test of the
    // player's dialog list: here it would race the keys on a busy machine).
    CDemoHostProcess host({"--duration", "300", "--input-disabled", "1"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    CKelvolinkProcess player(m_Xvfb, PlayerArgs(host), m_sDir);
    ASSERT_NO_FATAL_FAILURE(WaitForStream(player));
    std::vector<Word_t> vecWords;
    ASSERT_TRUE(BWaitForText({"Please hold", "Input is temporarily disabled"}, "inputdisabled", &vecWords))
        << Text(vecWords) << "\n" << m_sDir << "/inputdisabled.png\n" << player.Output();
    ASSERT_FALSE(host.Event("input disabled").empty());

    auto Keys = [&](const std::string &sScancode) {
        int n = 0;
        for (const DemoHostRecord_t &r : host.Records("control"))
            n += r.Field(1).find("KeyDown") != std::string::npos &&
                 (" " + r.Field(2) + " ").find(" scancode: " + sScancode + " ") != std::string::npos;
        return n;
    };
    // A letter, Escape and a click go on to the host; none of them closes the dialog.
    X("key a");
    X("key Escape");
    X("mousemove --window " + m_sWindow + " 640 360 click 1");
    EXPECT_TRUE(WaitFor([&] { return Keys("4") == 1 && Keys("41") == 1; }, 60));
    EXPECT_TRUE(WaitFor(
        [&] {
            for (const DemoHostRecord_t &r : host.Records("control"))
                if (r.Field(1).find("MouseUp") != std::string::npos)
                    return true;
            return false;
        },
        60));
    EXPECT_TRUE(BWaitForText({"Please hold"}, "inputdisabled_after_keys", &vecWords)) << Text(vecWords);
    EXPECT_EQ(player.Wait(1), -1) << "still streaming";
}

// The profile host of the shared-session test: a test CA and a server certificate for
// 127.0.0.1 made with openssl, and the python HTTPS server of the mini-profile tests.
class CProfileHost
{
public:
    explicit CProfileHost(const std::string &sDir) : m_sDir(sDir)
    {
        fs::create_directories(sDir);
        std::string sCmd = "(cd '" + sDir +
                           "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca "
                           "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
                           "-keyout server.key -out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
                           "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
                           "-extfile ext.cnf -out server.pem && mkdir -p www)";
        int nStatus = -1;
        RunCommandOutput(sCmd + " >/dev/null 2>&1", &nStatus);
        m_bCertificates = nStatus == 0;
    }
    bool BStart()
    {
        std::string sScript = std::string(KL_SOURCE_DIR) + "/tests/streaming/client/overlay/dialogs/profileserver.py";
        m_pServer = std::make_unique<CChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", sScript, m_sDir + "/server.pem", m_sDir + "/server.key", m_sDir},
            m_sDir + "/server.out");
        // The server prints its port once it listens.
        return m_bCertificates && WaitFor(
                                      [&] {
                                          m_nPort = atoi(m_pServer->Output().c_str());
                                          return m_nPort > 0 || m_pServer->BExited();
                                      },
                                      60) &&
               m_nPort > 0;
    }
    void Stop() { m_pServer.reset(); }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(m_nPort); }
    std::string CAFile() const { return m_sDir + "/ca.pem"; }
    int Requests(const std::string &sPath) const
    {
        std::istringstream in(ReadFile(m_sDir + "/requests.log"));
        int n = 0;
        for (std::string s; std::getline(in, s);)
            n += s == sPath;
        return n;
    }
    void Put(const std::string &sPath, const std::string &sBody)
    {
        fs::create_directories(fs::path(m_sDir + "/www/" + sPath).parent_path());
        std::ofstream(m_sDir + "/www/" + sPath, std::ios::binary) << sBody;
    }

private:
    std::string m_sDir;
    bool m_bCertificates = false;
    std::unique_ptr<CChildProcess> m_pServer;
    int m_nPort = 0;
};

// A flat-coloured 184x184 JPEG.
std::string ColourJPEG(const std::string &sPath)
{
    SDL_Surface *pSurface = SDL_CreateRGBSurfaceWithFormat(0, 184, 184, 24, SDL_PIXELFORMAT_RGB24);
    if (!pSurface)
        return std::string();
    SDL_FillRect(pSurface, nullptr, SDL_MapRGB(pSurface->format, k_rgbAvatar[0], k_rgbAvatar[1], k_rgbAvatar[2]));
    IMG_SaveJPG(pSurface, sPath.c_str(), 95);
    SDL_FreeSurface(pSurface);
    return ReadFile(sPath);
}

TEST_F(KelvolinkDialogs, GroupUpdateShowsTheHostsNameAndAvatarAndTheCacheServesASecondRun)
{
    CProfileHost web(m_sDir + "/web");
    ASSERT_TRUE(web.BStart()) << "the profile host did not start";
    std::string sJPEG = ColourJPEG(m_sDir + "/avatar.jpg");
    ASSERT_FALSE(sJPEG.empty());
    web.Put("avatars/c0/c0ffee_full.jpg", sJPEG);
    web.Put("miniprofile/5/json",
            R"({"persona_name":"Alice","avatar_url":")" + web.Base() + R"(/avatars/c0/c0ffee_full.jpg"})");
    // The host (account 5) and the local player, sharing keyboard and mouse.
    std::string sUpdate = m_sDir + "/groupupdate.txt";
    std::ofstream(sUpdate) << "players { accountid: 5 keyboard_enabled: true mouse_enabled: true }\n"
                              "players { guestid: 2 keyboard_enabled: true mouse_enabled: true }\n"
                              "player_index: 1\n"
                              "game_name: \"Demo Game\"\n"
                              "direct_input: true\n"
                              "miniprofile_location: \"" + web.Base() + "/miniprofile/%u/json\"\n"
                              "avatar_location: \"" + web.Base() + "/avatars/%.2s/%s_full.jpg\"\n";
    const std::vector<std::string> vecWeb = {"--web-ca-file", web.CAFile(), "--trusted-web-host", "127.0.0.1"};

    for (int nRun = 1; nRun <= 2; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        const std::string sTag = "sharedsession_" + std::to_string(nRun);
        if (nRun == 2)
            web.Stop();
        CDemoHostProcess host({"--duration", "300", "--group-update", sUpdate + "@1"});
        ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
        CKelvolinkProcess player(m_Xvfb, PlayerArgs(host, vecWeb), m_sDir, {"SDL_AUDIODRIVER=dummy"},
                                 "kelvolink_" + sTag + ".out");
        ASSERT_NO_FATAL_FAILURE(WaitForStream(player));
        ASSERT_FALSE(host.WaitForEvent("group update").empty());
        // The description names the host once its profile is in; its avatar shows beside it and
        // in the host's card.
        std::vector<Word_t> vecWords;
        Shot_t shot;
        bool bShown = WaitFor(
            [&] {
                shot = Capture(sTag);
                vecWords = ReadWords(shot, sTag);
                return Text(vecWords).find("connected to Alice") != std::string::npos && FindWord(vecWords, "You") &&
                       shot.CountNear(k_rgbAvatar[0], k_rgbAvatar[1], k_rgbAvatar[2]) > 2000;
            },
            90);
        EXPECT_TRUE(bShown) << Text(vecWords) << "\n"
                            << shot.CountNear(k_rgbAvatar[0], k_rgbAvatar[1], k_rgbAvatar[2]) << " avatar pixels in " << m_sDir << "/" << sTag << ".png\n"
                            << player.Output();
        EXPECT_TRUE(FindWord(vecWords, "CONNECTED")) << Text(vecWords);
        if (nRun == 1) {
            EXPECT_EQ(web.Requests("/miniprofile/5/json"), 1);
            EXPECT_EQ(web.Requests("/avatars/c0/c0ffee_full.jpg"), 1);
            // The caches of the preferences folder hold the document and the picture as served.
            std::string sProfile = RunCommandOutput("find '" + m_sDir + "' -path '*/profiles/profile_5.json'");
            std::string sAvatar = RunCommandOutput("find '" + m_sDir + "' -path '*/avatars/c0/c0ffee_full.jpg'");
            ASSERT_FALSE(sProfile.empty());
            ASSERT_FALSE(sAvatar.empty());
            EXPECT_NE(ReadFile(sProfile.substr(0, sProfile.find('\n'))).find("Alice"), std::string::npos);
            EXPECT_EQ(ReadFile(sAvatar.substr(0, sAvatar.find('\n'))), sJPEG);
        }
        player.End();
    }
}

} // namespace
