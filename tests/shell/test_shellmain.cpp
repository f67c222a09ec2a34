// kelvolink as a user starts it: the shell's own options (the settings file decoded with protoc),
// the direct stream-client form, the shell loop with a recording stand-in for the stream client
// (shells and streams counted), and the real window under Xvfb with screenshots of the logo and
// the two placeholder panels that follow it.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/common/testneeds.h"
#include "tests/shell/shelltestutil.h"

#include "tests/common/childprocess.h"
#include "tests/common/xvfbdisplay.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int Count(const std::string &sText, const std::string &sWhat)
{
    int n = 0;
    for (size_t i = sText.find(sWhat); i != std::string::npos; i = sText.find(sWhat, i + 1))
        ++n;
    return n;
}

class ShellProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char sz[] = "/tmp/kl-shellmain-XXXXXX";
        m_sDir = mkdtemp(sz);
        m_sPrefs = m_sDir + "/data/Tarvo Corporation/KelvoLink/";
        std::filesystem::create_directories(m_sPrefs);
        std::filesystem::create_directories(m_sDir + "/config/Tarvo Corporation");
        // The relay configuration goes to a closed loopback port.
        std::ofstream(m_sDir + "/config/Tarvo Corporation/KelvoLink.conf")
            << "[General]\nnetworkConfigURL=https://127.0.0.1:1/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:1\n";
        setenv("XDG_DATA_HOME", (m_sDir + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_sDir + "/config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Libraries loaded at run time keep blocks that cannot be attributed.
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        setenv("KL_RECORDER_LOG", (m_sDir + "/recorder.log").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_sDir); }

    // Runs a program to its end (bounded); its output and exit code.
    int RunProgram(const std::string &sProgram, const std::vector<std::string> &vecArgs, std::string *psOutput = nullptr)
    {
        std::vector<std::string> vec = {std::string(KL_BINARY_DIR) + sProgram};
        vec.insert(vec.end(), vecArgs.begin(), vecArgs.end());
        CChildProcess child(vec, m_sDir + "/out.txt");
        int nExit = -2;
        for (int i = 0; i < 1200 && !child.BExited(&nExit); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (psOutput)
            *psOutput = child.Output();
        return nExit;
    }
    int Kelvolink(const std::vector<std::string> &vecArgs, std::string *psOutput = nullptr)
    {
        return RunProgram("/shell/kelvolink", vecArgs, psOutput);
    }
    int Recorder(const std::vector<std::string> &vecArgs, std::string *psOutput = nullptr)
    {
        return RunProgram("/tests/shell/kelvolink_recorder", vecArgs, psOutput);
    }
    std::string Settings() { return ReadFileText(m_sPrefs + "streaming_settings.bin"); }
    std::string DecodedSettings()
    {
        return RunCommandOutput(std::string("protoc --decode=CStreamingClientConfig -I ") + KL_PROTO_DIR + " " + KL_PROTO_DIR +
                   "/kelvomessages_farcast.proto < '" + m_sPrefs + "streaming_settings.bin'");
    }

    std::string m_sDir, m_sPrefs;
};

} // namespace

TEST_F(ShellProgram, VersionAndHelp)
{
    std::string sOut;
    EXPECT_EQ(Kelvolink({"--version"}, &sOut), 0);
    EXPECT_EQ(sOut, std::string(KL_PROJECT_VERSION) + "\n");
    EXPECT_EQ(Kelvolink({"--help"}, &sOut), 0);
    EXPECT_NE(sOut.find("Usage: " + std::string(KL_BINARY_DIR) +
                        "/shell/kelvolink [--autoconnect] [--fullscreen] [--windowed] [--size WxH]"),
              std::string::npos)
        << sOut;
}

TEST_F(ShellProgram, SizeAndWindowOptions)
{
    ASSERT_EQ(Kelvolink({"--windowed", "--size", "800x600", "--help"}), 0);
    std::string sDecoded = DecodedSettings();
    EXPECT_NE(sDecoded.find("windowed: true"), std::string::npos) << sDecoded;
    EXPECT_NE(sDecoded.find("window_width: 800\nwindow_height: 600"), std::string::npos) << sDecoded;
    const std::string sBefore = Settings();

    // An unusable size leaves the file alone and ends the run with exit 1 before the help, and
    // the value is consumed even then: the "--fullscreen" after a bare "--size" is its value,
    // not an option.
    const std::vector<std::vector<std::string>> rgUntouched = {
        {"--size", "0x720", "--help"}, {"--size", "abc", "--help"}, {"--size", "--fullscreen", "--help"},
        {"--geometry", "-5x100", "--help"}, {"--size", "800x600x2", "--help"}};
    for (const auto &vecArgs : rgUntouched) {
        std::string sOut;
        EXPECT_EQ(Kelvolink(vecArgs, &sOut), 1);
        EXPECT_EQ(Settings(), sBefore) << vecArgs[1];
        EXPECT_NE(sOut.find("kelvolink: couldn't use " + vecArgs[0] + " '" + vecArgs[1] + "'"), std::string::npos)
            << sOut;
        EXPECT_EQ(sOut.find("Usage:"), std::string::npos) << vecArgs[1];
    }

    // Options apply as they are met: --fullscreen rewrites the file, then --help prints usage.
    std::string sOut;
    EXPECT_EQ(Kelvolink({"--fullscreen", "--help"}, &sOut), 0);
    EXPECT_NE(sOut.find("Usage:"), std::string::npos);
    sDecoded = DecodedSettings();
    EXPECT_NE(sDecoded.find("windowed: false"), std::string::npos) << sDecoded;
    EXPECT_NE(sDecoded.find("window_width: 800"), std::string::npos) << sDecoded;
}

TEST_F(ShellProgram, Locales)
{
    std::string sOut;
    EXPECT_EQ(Kelvolink({"--locale", "xx_YY", "--help"}, &sOut), 0);
    EXPECT_EQ(Count(sOut, "Warning: Unsupported locale xx_YY\n"), 1) << sOut;
    EXPECT_EQ(Kelvolink({"--locale", "de_DE", "--help"}, &sOut), 0);
    EXPECT_EQ(Count(sOut, "Unsupported locale"), 0) << sOut;
    // "--locale" last has no value: ignored without a word, and the shell runs.
    setenv("KL_RECORDER_MODE", "back", 1);
    EXPECT_EQ(Recorder({"--locale"}, &sOut), 0);
    EXPECT_EQ(Count(sOut, "Unsupported locale"), 0) << sOut;
    EXPECT_EQ(Count(ReadFileText(m_sDir + "/recorder.log"), "shell\n"), 1);
}

TEST_F(ShellProgram, ThreeHandOversGiveFourShells)
{
    setenv("KL_RECORDER_MODE", "handover", 1);
    setenv("KL_RECORDER_STREAMS", "3", 1);
    std::string sOut;
    ASSERT_EQ(Recorder({}, &sOut), 0) << sOut;
    std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "shell\n"), 4) << sLog;
    EXPECT_EQ(Count(sLog, "stream "), 3) << sLog;
    std::string sExpected = "stream streaming_client|--settings|" + m_sPrefs + "streaming_settings.bin|--stats|" + m_sPrefs +
                            "streaming_stats.bin|--qrn_config|" + m_sPrefs +
                            "qrn_config.txt|--audio-buffer-size|0|--transport|k_EStreamTransportUDP|--kelvoid|"
                            "76561197960265729|--server|127.0.0.1:27031|--key-file|" + m_sPrefs + "session_key.txt\n";
    EXPECT_EQ(Count(sLog, sExpected), 3) << sLog;
    EXPECT_FALSE(std::filesystem::exists(m_sPrefs + "session_key.txt")) << "removed after each stream";
}

TEST_F(ShellProgram, AutoconnectEndsAfterOneStream)
{
    setenv("KL_RECORDER_MODE", "handover", 1);
    setenv("KL_RECORDER_STREAMS", "3", 1);
    ASSERT_EQ(Recorder({"--autoconnect"}), 0);
    std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "shell\n"), 1) << sLog;
    EXPECT_EQ(Count(sLog, "stream "), 1) << sLog;
    EXPECT_NE(sLog.find("|--autoconnect|--transport|"), std::string::npos) << sLog;
}

TEST_F(ShellProgram, ListNotHeadedStreamingClientIsDropped)
{
    setenv("KL_RECORDER_MODE", "droplist", 1);
    ASSERT_EQ(Recorder({}), 0);
    std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "shell\n"), 1) << sLog;
    EXPECT_EQ(Count(sLog, "stream "), 0) << sLog;
}

using ShellProgramRegressions = ShellProgram;

// A stream that SIGINT or SIGTERM ended ends the program with the stream's code: the user asked
// the process to end, so no shell comes back. Any other stream's end brings the shell back.
TEST_F(ShellProgramRegressions, AStreamASignalEndedEndsTheProgramWithItsCode)
{
    struct Row_t
    {
        const char *m_pszStreamExit;
        int m_nExit, m_cShells, m_cStreams;
    } rows[] = {{"143", 143, 1, 1}, {"130", 130, 1, 1}, {"2", 0, 4, 3}, {"1", 0, 4, 3}};
    setenv("KL_RECORDER_MODE", "handover", 1);
    setenv("KL_RECORDER_STREAMS", "3", 1);
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszStreamExit);
        std::filesystem::remove(m_sDir + "/recorder.log");
        setenv("KL_RECORDER_STREAM_EXIT", row.m_pszStreamExit, 1);
        std::string sOut;
        EXPECT_EQ(Recorder({}, &sOut), row.m_nExit) << sOut;
        const std::string sLog = ReadFileText(m_sDir + "/recorder.log");
        EXPECT_EQ(Count(sLog, "shell\n"), row.m_cShells) << sLog;
        EXPECT_EQ(Count(sLog, "stream "), row.m_cStreams) << sLog;
    }
    unsetenv("KL_RECORDER_STREAM_EXIT");
}

// The window system gone during a stream: the shell that would come back says so and the program
// ends with 2, as at the start (Qt would abort with advice to reinstall).
TEST_F(ShellProgramRegressions, ADisplayGoneDuringAStreamEndsTheProgramAsAtTheStart)
{
    const std::string sGone = ":64999";
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X64999"));
    setenv("KL_RECORDER_MODE", "handover", 1);
    setenv("KL_RECORDER_STREAMS", "3", 1);
    setenv("KL_RECORDER_GONE_DISPLAY", sGone.c_str(), 1);
    std::string sOut;
    EXPECT_EQ(Recorder({}, &sOut), 2) << sOut;
    unsetenv("KL_RECORDER_GONE_DISPLAY");
    const std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "shell\n"), 1) << sLog;
    EXPECT_EQ(Count(sLog, "stream "), 1) << sLog;
    EXPECT_NE(sOut.find("kelvolink: no display to show the shell on (DISPLAY=" + sGone + " names no X server that answers)"),
              std::string::npos)
        << sOut;
}

TEST_F(ShellProgramRegressions, URLArgumentStreamsOncePerProcessStart)
{
    // The invitation URL is handed over at the first start only; afterwards the shell shows.
    setenv("KL_RECORDER_MODE", "back", 1);
    ASSERT_EQ(Recorder({"kelvolink://connect/abc"}), 0);
    std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "stream "), 1) << sLog;
    EXPECT_NE(sLog.find("|kelvolink://connect/abc\n"), std::string::npos) << sLog;
    EXPECT_EQ(Count(sLog, "shell\n"), 1) << sLog;
}

// A trailing "--locale" is no locale, and it stays behind at the hand-over: in the stream
// client's list it took the connection's "--transport" as its value, and the stream then had no
// transport.
TEST_F(ShellProgramRegressions, TrailingLocaleIsNotHandedOverToTakeTheTransport)
{
    setenv("KL_RECORDER_MODE", "handover", 1);
    setenv("KL_RECORDER_STREAMS", "1", 1);
    std::string sOut;
    ASSERT_EQ(Recorder({"--autoconnect", "--locale"}, &sOut), 0) << sOut;
    std::string sLog = ReadFileText(m_sDir + "/recorder.log");
    EXPECT_EQ(Count(sLog, "stream "), 1) << sLog;
    EXPECT_NE(sLog.find("|--audio-buffer-size|0|--autoconnect|--transport|k_EStreamTransportUDP|"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("--locale"), std::string::npos) << sLog;
    EXPECT_EQ(Count(sOut, "--locale"), 0) << sOut;
}

// The recorder as kelvolink runs it (Back on the main panel), in a network namespace of its own
// (its web services are defaults no one answers, and nothing may leave the machine) and with
// sFolder as its current folder; its output. Skipped (empty, *pbRan false) without root.
static std::string RunRecorderAlone(const std::string &sDir, const std::string &sFolder, bool *pbRan)
{
    *pbRan = geteuid() == 0 && system("unshare --net true >/dev/null 2>&1") == 0;
    if (!*pbRan)
        return std::string();
    setenv("KL_RECORDER_MODE", "back", 1);
    CChildProcess child({"/usr/bin/unshare", "--net", "--wd=" + sFolder, std::string(KL_BINARY_DIR) + "/tests/shell/kelvolink_recorder"},
                        sDir + "/alone.txt");
    int nExit = -2;
    for (int i = 0; i < 1200 && !child.BExited(&nExit); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nExit, 0) << child.Output();
    return child.Output();
}

// A KelvoLink.conf of random or NUL bytes was silently replaced (the active host forgotten, no
// .bad, no line): only a file Qt itself refused was set aside. Any file that does not read as the
// shell's settings is kept as NAME.bad with the line the README promises; a file that reads (an
// empty one, an older version's with keys this one does not know) is kept where it is.
TEST_F(ShellProgramRegressions, ShellSettingsThatDoNotReadAreKeptAsBadAndThoseThatReadStay)
{
    std::mt19937 random(93);
    std::string sRandom;
    for (int i = 0; i < 600; ++i)
        sRandom.push_back(char(random() & 0xFF));
    const std::string sConf = m_sDir + "/config/Tarvo Corporation/KelvoLink.conf";
    const std::string sOlder = "[General]\nactiveHostClientID=4321\nactiveHostName=den\nsomeRetiredKey=1\n"
                               "; a comment\n[OtherGroup]\nname=\"a = b\"\n";
    struct Row_t
    {
        const char *m_pszName;
        std::string m_sBytes;
        bool m_bSetAside;
    } rows[] = {
        {"random bytes", sRandom, true},
        {"NUL bytes", std::string(64, '\0'), true},
        {"text the store would drop", "activeHostClientID=4321\nthis line is no setting\n", true},
        {"invalid UTF-8", "[General]\nactiveHostName=\xC3\x28\n", true},
        {"empty", "", false},
        {"an older version's", sOlder, false},
        {"with a byte-order mark", "\xEF\xBB\xBF[General]\nactiveHostName=den\n", false},
    };
    for (const Row_t &row : rows) {
        SCOPED_TRACE(row.m_pszName);
        std::filesystem::remove(sConf + ".bad");
        std::ofstream(sConf, std::ios::binary) << row.m_sBytes;
        bool bRan = false;
        const std::string sOut = RunRecorderAlone(m_sDir, m_sDir, &bRan);
        KL_SKIP_UNLESS_MACHINE_HAS("netns", bRan, "the shell runs in a network namespace of its own");
        const std::string sLine = "Couldn't read the shell settings in " + sConf + ": it is kept as " + sConf + ".bad";
        EXPECT_EQ(Count(sOut, sLine), row.m_bSetAside ? 1 : 0) << sOut;
        EXPECT_EQ(std::filesystem::exists(sConf + ".bad"), row.m_bSetAside);
        if (row.m_bSetAside) {
            EXPECT_EQ(ReadFileText(sConf + ".bad"), row.m_sBytes);
        } else if (!row.m_sBytes.empty()) {
            // Still the same settings, whatever the shell wrote since.
            const std::string sNow = ReadFileText(sConf);
            EXPECT_NE(sNow.find("activeHostName=den"), std::string::npos) << sNow;
            if (row.m_sBytes == sOlder) {
                EXPECT_NE(sNow.find("someRetiredKey=1"), std::string::npos) << "an older version's keys stay\n" << sNow;
            }
        }
    }
}

// When the preferences folder cannot be made, the device id, the settings and the known-host
// files were written into the folder the shell was started from. Nothing is written outside the
// preferences folder: one line says it cannot be made, naming it, and the current folder stays
// empty.
TEST_F(ShellProgramRegressions, WithoutAPreferencesFolderNothingIsWrittenInTheCurrentFolder)
{
    const std::string sBlocker = m_sDir + "/not-a-folder";
    std::ofstream(sBlocker) << "a file where the data folder should be\n";
    setenv("XDG_DATA_HOME", (sBlocker + "/data").c_str(), 1);
    const std::string sStartedIn = m_sDir + "/started-here";
    std::filesystem::create_directories(sStartedIn);
    bool bRan = false;
    const std::string sOut = RunRecorderAlone(m_sDir, sStartedIn, &bRan);
    KL_SKIP_UNLESS_MACHINE_HAS("netns", bRan, "the shell runs in a network namespace of its own");
    EXPECT_EQ(Count(sOut, "Couldn't make the preferences folder " + sBlocker + "/data/Tarvo Corporation/KelvoLink/ ("), 1)
        << sOut;
    std::string sLeft;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(sStartedIn))
        sLeft += entry.path().string() + "\n";
    EXPECT_EQ(sLeft, "") << sOut;
    EXPECT_EQ(ReadFileText(m_sDir + "/recorder.log"), "shell\n");
}

// The stream client's log asks for the preferences folder while it holds its lock: the line
// saying the folder cannot be made must not come from there (it waited on that lock for ever).
// The direct form without a preferences folder says so once and ends.
TEST_F(ShellProgramRegressions, TheStreamClientWithoutAPreferencesFolderSaysSoAndEnds)
{
    const std::string sBlocker = m_sDir + "/not-a-folder";
    std::ofstream(sBlocker) << "a file where the data folder should be\n";
    setenv("XDG_DATA_HOME", (sBlocker + "/data").c_str(), 1);
    std::string sOut;
    // No session key: the client ends before it connects.
    EXPECT_EQ(Kelvolink({"streaming_client", "--transport", "k_EStreamTransportUDP", "--server", "127.0.0.1:1"}, &sOut), 1)
        << sOut;
    EXPECT_EQ(Count(sOut, "Couldn't make the preferences folder " + sBlocker + "/data/Tarvo Corporation/KelvoLink/ ("), 1)
        << sOut;
    EXPECT_NE(sOut.find("A session key is needed"), std::string::npos) << sOut;
}

TEST_F(ShellProgram, DirectStreamClientForm)
{
    // The stream client itself answers: an unknown transport is its bad-argument exit.
    std::string sOut;
    EXPECT_EQ(Kelvolink({"streaming_client", "--transport", "k_EStreamTransportBogus", "--server", "127.0.0.1:1", "00"}, &sOut), 1)
        << sOut;
    EXPECT_NE(sOut.find("Couldn't parse transport"), std::string::npos) << sOut;
}

// The real window: the logo on black, then the welcome panel on the sheet's background, each saved
// as a PNG beside the test; Escape on the welcome quits (the program never reaches the main panel,
// so nothing here starts discovery on the machine's network).
TEST_F(ShellProgram, WindowUnderXvfb)
{
    CXvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.Display().empty());
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    std::string sShots = std::string(KL_BINARY_DIR) + "/tests/shell/screenshots";
    std::filesystem::create_directories(sShots);

    CChildProcess child({std::string(KL_BINARY_DIR) + "/shell/kelvolink"}, m_sDir + "/kelvolink.out");
    // The shell's visible window (Qt may replace its first native window while it starts).
    auto FindWindow = [] {
        std::string sId = RunCommandOutput("xdotool search --onlyvisible --name 'Kelvo Link' 2>/dev/null | head -n1");
        sId.erase(sId.find_last_not_of("\n") + 1);
        return sId;
    };
    std::string sWindow;
    for (int i = 0; i < 3000 && sWindow.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sWindow = FindWindow();
    }
    ASSERT_FALSE(sWindow.empty()) << child.Output();

    // Read straight from the X server (fast, so a busy machine does not miss a panel), saved as PNG.
    // A window that went away is an X error: Xlib's default handler would end this process and
    // leave the X server holding ctest's output open, so the error only makes the picture empty.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Display *pDisplay = XOpenDisplay(xvfb.Display().c_str());
    ASSERT_NE(pDisplay, nullptr);
    Window window = (Window)std::stoul(sWindow);
    auto Shot = [&](const char *pszName) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(pDisplay, window, &attributes))
            return QImage();
        XImage *pImage = XGetImage(pDisplay, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!pImage)
            return QImage();
        QImage image = QImage((const uchar *)pImage->data, pImage->width, pImage->height, pImage->bytes_per_line,
                              QImage::Format_RGB32)
                           .copy();
        XDestroyImage(pImage);
        (void)pszName;
        return image;
    };
    auto Save = [&](const QImage &image, const char *pszName) { image.save(QString::fromStdString(sShots + "/" + pszName)); };
    auto CountColour = [](const QImage &image, QRgb rgb, int nTolerance) {
        int n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                QRgb p = image.pixel(x, y);
                if (abs(qRed(p) - qRed(rgb)) <= nTolerance && abs(qGreen(p) - qGreen(rgb)) <= nTolerance &&
                    abs(qBlue(p) - qBlue(rgb)) <= nTolerance)
                    ++n;
            }
        return n;
    };

    // The first picture that shows the logo's blue (the window may take a while to be drawn).
    QImage logo;
    for (int i = 0; i < 1200; ++i) {
        logo = Shot("shell-1-logo.png");
        if (!logo.isNull() && CountColour(logo, qRgb(0x33, 0xaa, 0xff), 24) > 500)
            break;
        if (logo.isNull() && !FindWindow().empty()) {
            sWindow = FindWindow();
            window = (Window)std::stoul(sWindow);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Save(logo, "shell-1-logo.png");
    ASSERT_EQ(logo.size(), QSize(1920, 1080)) << child.Output();
    // The logo panel is black around the logo's blue ring.
    EXPECT_EQ(logo.pixel(960, 4) & 0xffffff, 0u) << std::hex << logo.pixel(960, 4);
    EXPECT_EQ(logo.pixel(960, 1075) & 0xffffff, 0u) << std::hex << logo.pixel(960, 1075);
    EXPECT_GT(CountColour(logo, qRgb(0x33, 0xaa, 0xff), 24), 500);

    // After 3 s the welcome panel replaces it (the logo's blue is gone) on the sheet's background:
    // the gradient from #1b2838 at the top to #0b1018 at the bottom.
    QImage welcome;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        welcome = Shot("shell-2-welcome.png");
        if (!welcome.isNull() && CountColour(welcome, qRgb(0x33, 0xaa, 0xff), 8) < 50 &&
            (welcome.pixel(960, 4) & 0xffffff) != 0)
            break;
    }
    Save(welcome, "shell-2-welcome.png");
    EXPECT_LT(CountColour(welcome, qRgb(0x33, 0xaa, 0xff), 8), 50);
    QRgb top = welcome.pixel(960, 4), bottom = welcome.pixel(960, 1075);
    EXPECT_LE(abs(qRed(top) - 0x1b) + abs(qGreen(top) - 0x28) + abs(qBlue(top) - 0x38), 12) << std::hex << top;
    EXPECT_LE(abs(qRed(bottom) - 0x0b) + abs(qGreen(bottom) - 0x10) + abs(qBlue(bottom) - 0x18), 12) << std::hex << bottom;
    // The selected "Get Started" button's blue.
    EXPECT_GT(CountColour(welcome, qRgb(0x00, 0x99, 0xe6), 16), 500);
    // Escape is B: on a desktop the welcome panel quits and the flag stays unset.
    RunCommandOutput("xdotool windowfocus --sync " + sWindow + " 2>/dev/null; xdotool key Escape");
    int nExit = -2;
    for (int i = 0; i < 400 && !child.BExited(&nExit); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(nExit, 0) << child.Output();
    std::string sSettings = RunCommandOutput(std::string("protoc --decode=CStreamingClientConfig -I ") + KL_PROTO_DIR + " " + KL_PROTO_DIR +
                                "/kelvomessages_farcast.proto < '" + m_sPrefs + "streaming_settings.bin'");
    EXPECT_NE(sSettings.find("windowed: false\nwindow_pixel_density: 1\nwindow_width: 1280\nwindow_height: 720"),
              std::string::npos)
        << sSettings;
    XCloseDisplay(pDisplay);
    EXPECT_TRUE(std::filesystem::exists(m_sDir + "/config/Tarvo Corporation/KelvoLink.conf"));
    EXPECT_EQ(ReadFileText(m_sDir + "/config/Tarvo Corporation/KelvoLink.conf").find("welcomeShown=true"), std::string::npos);
}
