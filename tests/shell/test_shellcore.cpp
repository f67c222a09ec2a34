// The shell's Qt-free rules: the hand-over lists and the argument tokenizer, the style-sheet
// preprocessor and units (and a lint of our own shell.qss), the settings-file helpers checked
// against protoc and python, the refresh fraction, the speaker number and the relaunch file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <map>

#include <gtest/gtest.h>

#include "tests/shell/shelltestutil.h"

#include "kbase/files.h"
#include "shell/core/shellfiles.h"
#include "shell/core/streamingargs.h"
#include "shell/core/stylesheetrules.h"

namespace {

class TempFolder
{
public:
    TempFolder()
    {
        char sz[] = "/tmp/kl-shellcore-XXXXXX";
        m_sPath = mkdtemp(sz);
    }
    ~TempFolder() { std::filesystem::remove_all(m_sPath); }
    const std::string &Path() const { return m_sPath; }

private:
    std::string m_sPath;
};

} // namespace

// ---- streaming_args.txt tokens -------------------------------------------------------------

TEST(ShellStreamingArgs, TokenizerCases)
{
    struct Case
    {
        const char *m_pszText;
        std::vector<std::string> m_vecTokens;
    };
    const Case rgCases[] = {
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {}},
        {"   \t\n ", {}},
        {"x\\ y", {"x y"}},
        {"abc\\", {"abc"}},
        // Trimmed first: the backslash is then last and dropped, not an escaped blank.
        {"abc\\ ", {"abc"}},
        {"--size 1280x720 \"--locale\" de_DE", {"--size", "1280x720", "--locale", "de_DE"}},
        {"a\xC2\xA0" "b", {"a", "b"}},              // U+00A0 separates
        {"a\xE3\x80\x80" "b\xE2\x80\xA8" "c", {"a", "b", "c"}}, // U+3000, U+2028
        {"\"a\xC2\xA0" "b\"", {"a\xC2\xA0" "b"}},   // kept inside quotes
        {"\\\"q\\\\", {"\"q\\"}},
        {"one\r\ntwo", {"one", "two"}},
        {"\xFF" "x", {"\xEF\xBF\xBD" "x"}},          // an invalid byte becomes U+FFFD
    };
    for (const Case &c : rgCases)
        EXPECT_EQ(TokenizeStreamingArgs(c.m_pszText), c.m_vecTokens) << c.m_pszText;
}

// ---- hand-over lists -------------------------------------------------------------------------

TEST(ShellStreamingArgs, BaseListHasNineElements)
{
    std::vector<std::string> vec = BuildStreamingClientBaseArgs("/p/", "0");
    EXPECT_EQ(vec, (std::vector<std::string>{"streaming_client", "--settings", "/p/streaming_settings.bin", "--stats",
                                             "/p/streaming_stats.bin", "--qrn_config", "/p/qrn_config.txt",
                                             "--audio-buffer-size", "0"}));
}

// Without a preferences folder the list names no file (an empty path is no file to the stream
// client), never one in the current folder.
TEST(ShellStreamingArgsRegressions, NoPreferencesFolderNamesNoFile)
{
    const std::vector<std::string> vec = BuildStreamingClientBaseArgs("", "0");
    ASSERT_EQ(vec.size(), 9u);
    EXPECT_EQ(vec[2], "");
    EXPECT_EQ(vec[4], "");
    EXPECT_EQ(vec[6], "");
}

// What reads as the shell's settings text, line by line (the program's own test runs kelvolink
// on such files).
TEST(ShellSettingsTextRegressions, LinesTheStoreReadsAndThoseItWouldDrop)
{
    const struct
    {
        const char *m_pszText;
        size_t m_cb; // 0: up to the NUL
        bool m_bReads;
    } rows[] = {
        {"", 0, true},
        {"[General]\nactiveHostName=den\n", 0, true},
        {"[General]\r\nactiveHostName=den\r\n", 0, true},
        {"customHosts\\1\\address=127.0.0.1\ncustomHosts\\size=1\n", 0, true},
        {"  ; comment\n# another\n\n\t\n", 0, true},
        {"key=\"a value \\\ncontinued\"\n", 0, true},
        {"activeHostName=caf\xC3\xA9\n", 0, true},
        {"=value without key\n", 0, false},
        {"[unterminated group\n", 0, false},
        {"key=value\nno setting here\n", 0, false},
        {"key=va\x01lue\n", 0, false},
        {"key=v\0alue\n", 11, false},
        {"key=\xC0\xAF\n", 0, false},       // an overlong "/"
        {"key=\xED\xA0\x80\n", 0, false},  // a surrogate
        {"key=\xE2\x82\n", 0, false},       // cut short
    };
    for (const auto &row : rows) {
        const std::string s(row.m_pszText, row.m_cb ? row.m_cb : strlen(row.m_pszText));
        EXPECT_EQ(BReadsAsShellSettingsText(s), row.m_bReads) << s;
    }
}

TEST(ShellStreamingArgs, ConnectionListsGolden)
{
    struct Case
    {
        const char *m_pszTransport, *m_pszRelay, *m_pszCert, *m_pszKey;
        std::vector<std::string> m_vecExpected;
    };
    const Case rgCases[] = {
        {"k_EStreamTransportUDP", "", "", "/p/session_key.txt",
         {"--transport", "k_EStreamTransportUDP", "--kelvoid", "76561197960265729", "--server", "10.0.0.5:27031",
          "--key-file", "/p/session_key.txt"}},
        {"k_EStreamTransportQRN", "relay.example:1", "CERT", "/p/session_key.txt",
         {"--transport", "k_EStreamTransportQRN", "--kelvoid", "76561197960265729", "--server", "10.0.0.5:27031",
          "--relay", "relay.example:1", "--cert", "CERT", "--key-file", "/p/session_key.txt"}},
        {"k_EStreamTransportUDP", "", "", "",
         {"--transport", "k_EStreamTransportUDP", "--kelvoid", "76561197960265729", "--server", "10.0.0.5:27031"}},
    };
    for (const Case &c : rgCases) {
        std::vector<std::string> vec;
        ASSERT_TRUE(BBuildConnectionArgs(c.m_pszTransport, 76561197960265729ull, "10.0.0.5:27031", c.m_pszRelay, c.m_pszCert,
                                         c.m_pszKey, &vec));
        EXPECT_EQ(vec, c.m_vecExpected);
    }
}

TEST(ShellStreamingArgsRegressions, TransportWithoutNameIsNotHandedOver)
{
    // "--transport" followed by "--kelvoid" would make the stream client refuse the list.
    std::vector<std::string> vec = {"untouched"};
    EXPECT_FALSE(BBuildConnectionArgs("", 1, "10.0.0.5:27031", "", "", "00ff", &vec));
    EXPECT_EQ(vec, std::vector<std::string>{"untouched"});
}

// ---- style sheet -----------------------------------------------------------------------------

TEST(ShellStyleSheet, ScaleTable)
{
    struct Case
    {
        int w, h;
        float flScale;
    };
    const Case rgCases[] = {{1920, 1080, 1.05f}, {1280, 720, 0.7f}, {1136, 640, 0.8888889f}, {1024, 768, 0.7466667f}};
    for (const Case &c : rgCases)
        EXPECT_FLOAT_EQ(ComputeUIScale(c.w, c.h, c.h < k_nSmallLayoutHeight), c.flScale) << c.w << "x" << c.h;
}

TEST(ShellStyleSheet, UnitTable)
{
    struct Case
    {
        const char *m_pszIn;
        float flScale;
        int w, h;
        const char *m_pszOut;
    };
    const Case rgCases[] = {
        {"font-size: 30px;", 1.05f, 1920, 1080, "font-size: 31px;"},
        {"a: 12px;", 0.7f, 1280, 720, "a: 8px;"},
        {"a: 0px;", 0.7f, 1280, 720, "a: 0px;"},
        {"width: 90%w;", 0.7f, 1280, 720, "width: 1152px;"},
        {"height: 100%h;", 0.7f, 1280, 720, "height: 720px;"},
        {"margin: -56px;", 1.0f, 1280, 720, "margin: -56px;"},
        {"margin: -56px 10px;", 0.7f, 1280, 720, "margin: -39px 7px;"},
        {"a: 1.5px;", 2.0f, 1280, 720, "a: 1.10px;"},
        // A unit without a digit before it stops the conversion for the rest of the sheet.
        {"a: 10px; b: px; c: 10px;", 0.5f, 1280, 720, "a: 5px; b: px; c: 10px;"},
        {"no units here", 0.5f, 1280, 720, "no units here"},
    };
    for (const Case &c : rgCases) {
        StyleSheetContext_t ctx;
        ctx.m_flScale = c.flScale;
        ctx.m_nWindowWidth = c.w;
        ctx.m_nWindowHeight = c.h;
        EXPECT_EQ(ScaleStyleSheetUnits(c.m_pszIn, ctx), c.m_pszOut) << c.m_pszIn;
    }
}

TEST(ShellStyleSheet, BackgroundRowByClosestAspect)
{
    EXPECT_EQ(SelectMainBackgroundRow(1280, 720), 3); // ties with row 2: the later row wins
    EXPECT_EQ(SelectMainBackgroundRow(1920, 1080), 3);
    EXPECT_EQ(SelectMainBackgroundRow(1136, 640), 1);
    EXPECT_EQ(SelectMainBackgroundRow(1024, 768), 4);
    EXPECT_EQ(SelectMainBackgroundRow(960, 640), 0);
}

namespace {

StyleSheetContext_t DirectiveContext(std::vector<std::string> *pvecWarnings)
{
    StyleSheetContext_t ctx;
    ctx.m_nWindowWidth = 1280;
    ctx.m_nWindowHeight = 720;
    ctx.m_flScale = 1.0f;
    ctx.m_sFontFamily = "Noto Sans CJK JP";
    ctx.m_fnVariable = [](const std::string &sName, std::string *psValue) {
        if (sName == "PLATFORM")
            *psValue = "DESKTOP";
        else if (sName == "LOCALE")
            *psValue = "ja_JP";
        else if (sName == "LAYOUT")
            *psValue = "LARGE";
        else
            return false;
        return true;
    };
    ctx.m_fnWarning = [pvecWarnings](const std::string &s) { pvecWarnings->push_back(s); };
    return ctx;
}

} // namespace

TEST(ShellStyleSheet, Directives)
{
    struct Case
    {
        const char *m_pszSheet;
        const char *m_pszOut;
        int nWarnings;
    };
    const Case rgCases[] = {
        {"a\n#if PLATFORM == DESKTOP\nb\n#else\nc\n#endif\nd", "a\nb\nd", 0},
        {"#if PLATFORM == TV\nb\n#elif PLATFORM == DESKTOP\nc\n#elif LAYOUT == LARGE\ne\n#else\nf\n#endif", "c", 0},
        {"#if PLATFORM != DESKTOP\nb\n#else\nc\n#endif", "c", 0},
        {"#if LOCALE == ja_JP\nj\n#endif", "j", 0},
        // Two blanks before the operator: a bad expression, its block dropped.
        {"#if LOCALE  == ja_JP\nj\n#endif\nk", "k", 1},
        {"#if NOSUCH == X\nj\n#endif\nk", "k", 1},
        // "#else x" is no else: a warning, and the block stays as it was.
        {"#if PLATFORM == TV\nb\n#else x\nc\n#endif\nd", "d", 1},
        // No nesting: an inner #if starts a new block and the first #endif ends it.
        {"#if PLATFORM == TV\nb\n#if LAYOUT == LARGE\nc\n#endif\nd\n#endif\ne", "c\nd\ne", 1},
        {"#endif\na", "a", 1},
        {"// comment\n\n\r\na // kept\n", "a // kept", 0},
        {"f: $FontFamily;", "f: Rareze Sans, Noto Sans CJK JP;", 0},
        {"$PanelMainBackground", "border-image: url(:/resources/panelmain_1920x1080.png);", 0},
    };
    for (const Case &c : rgCases) {
        std::vector<std::string> vecWarnings;
        EXPECT_EQ(PreprocessStyleSheetText(c.m_pszSheet, DirectiveContext(&vecWarnings)), c.m_pszOut) << c.m_pszSheet;
        EXPECT_EQ((int)vecWarnings.size(), c.nWarnings) << c.m_pszSheet;
    }
}

TEST(ShellStyleSheet, Latin1SheetBecomesUTF8)
{
    std::vector<std::string> vecWarnings;
    EXPECT_EQ(PreprocessStyleSheetText("a\xE9", DirectiveContext(&vecWarnings)), "a\xC3\xA9");
}

// Our own sheet: every unit follows a digit (else the rest of the sheet would stay unscaled),
// every #if is closed, every directive is well formed, and it preprocesses without warnings.
TEST(ShellStyleSheet, OurSheetIsClean)
{
    std::string sSheet = ReadFileText(std::string(KL_SOURCE_DIR) + "/assets/shell/shell.qss");
    ASSERT_FALSE(sSheet.empty());
    std::istringstream lines(sSheet);
    std::string sLine;
    int nLine = 0, nOpen = 0;
    std::regex unit("(px|%w|%h)");
    while (std::getline(lines, sLine)) {
        ++nLine;
        if (sLine.rfind("//", 0) == 0)
            continue;
        if (sLine.rfind("#if ", 0) == 0) {
            EXPECT_EQ(nOpen, 0) << "nested #if on line " << nLine;
            ++nOpen;
        } else if (sLine.rfind("#endif", 0) == 0) {
            EXPECT_EQ(nOpen, 1) << "#endif without #if on line " << nLine;
            --nOpen;
        }
        for (auto it = std::sregex_iterator(sLine.begin(), sLine.end(), unit); it != std::sregex_iterator(); ++it) {
            size_t nAt = (size_t)it->position();
            EXPECT_TRUE(nAt > 0 && isdigit((unsigned char)sLine[nAt - 1]))
                << "unit without a digit on line " << nLine << ": " << sLine;
        }
    }
    EXPECT_EQ(nOpen, 0) << "an #if is not closed";

    std::vector<std::string> vecWarnings;
    StyleSheetContext_t ctx = DirectiveContext(&vecWarnings);
    ctx.m_fnVariable = [](const std::string &sName, std::string *psValue) {
        static const std::map<std::string, std::string> s_map = {{"PLATFORM", "DESKTOP"}, {"LOCALE", "en_US"},
                                                                 {"LAYOUT", "LARGE"},     {"CONTROLLER", "FALSE"},
                                                                 {"TVREMOTE", "FALSE"},   {"IPHONEX", "FALSE"}};
        auto it = s_map.find(sName);
        if (it == s_map.end())
            return false;
        *psValue = it->second;
        return true;
    };
    ctx.m_flScale = 0.7f;
    std::string sOut = PreprocessStyleSheetText(sSheet, ctx);
    EXPECT_TRUE(vecWarnings.empty()) << vecWarnings.front();
    EXPECT_EQ(sOut.find('$'), std::string::npos);
    EXPECT_EQ(sOut.find("%w"), std::string::npos);
    EXPECT_NE(sOut.find("font-size: 21px;"), std::string::npos); // 30px at 0.7, the last unit converted too
}

// ---- settings files ----------------------------------------------------------------------------

class ShellFiles : public ::testing::Test
{
protected:
    void SetUp() override { SetPrefPathOverrideForTesting((m_folder.Path() + "/").c_str()); }
    void TearDown() override { SetPrefPathOverrideForTesting(nullptr); }
    std::string Decode(const char *pszMessage, const std::string &sFile)
    {
        return RunCommandOutput(std::string("protoc --decode=") + pszMessage + " -I " + KL_PROTO_DIR + " " + KL_PROTO_DIR +
                          "/kelvomessages_farcast.proto < " + m_folder.Path() + "/" + sFile);
    }
    TempFolder m_folder;
};

TEST_F(ShellFiles, NetworkTestStatsWithPythonCRC)
{
    NetworkTestResult_t result;
    result.m_flLossPercent = 1.5f;
    result.m_flMeanMS = 12.0f;
    result.m_flStdDevMS = 2.5f;
    result.m_vecSamples = {{100, 819}, {0, 7}, {100, 868}, {200, 1311}};
    ASSERT_TRUE(BSaveNetworkTestStatsFile(result));

    // The CRC of python's binascii over the same little-endian pairs.
    std::string sCRC = RunCommandOutput("python3 -c \"import binascii,struct;"
                                  "print(binascii.crc32(struct.pack('<8I',100,819,0,7,100,868,200,1311)))\"");
    sCRC.erase(sCRC.find_last_not_of("\n") + 1);
    std::string sDecoded = Decode("CStreamingSessionStats", "streaming_stats.bin");
    EXPECT_NE(sDecoded.find("test_data: \"" + sCRC + "=100:12.50,13.24;200:20.00;\""), std::string::npos) << sDecoded;
    // One flipped byte of the samples gives another CRC, so the stored text no longer matches.
    std::string sFlipped = RunCommandOutput("python3 -c \"import binascii,struct;"
                                      "print(binascii.crc32(struct.pack('<8I',100,819,0,7,100,869,200,1311)))\"");
    sFlipped.erase(sFlipped.find_last_not_of("\n") + 1);
    EXPECT_NE(sFlipped, sCRC);
    EXPECT_EQ(sDecoded.find(sFlipped + "="), std::string::npos);

    NetworkTestResult_t back;
    ASSERT_TRUE(BLoadNetworkTestStatsFile(&back));
    EXPECT_FLOAT_EQ(back.m_flLossPercent, 1.5f);
    EXPECT_FLOAT_EQ(back.m_flMeanMS, 12.0f);
    EXPECT_FLOAT_EQ(back.m_flStdDevMS, 2.5f);

    ASSERT_TRUE(BClearNetworkTestStatsFile());
    EXPECT_EQ(std::filesystem::file_size(m_folder.Path() + "/streaming_stats.bin"), 0u);
    EXPECT_TRUE(BLoadNetworkTestStatsFile(nullptr)); // an empty file is a test that ran
    std::filesystem::remove(m_folder.Path() + "/streaming_stats.bin");
    EXPECT_FALSE(BLoadNetworkTestStatsFile(&back));
}

TEST_F(ShellFiles, WindowDefaults)
{
    struct Case
    {
        int w, h;
        const char *m_pszExpected;
    };
    const Case rgCases[] = {
        {1920, 1080, "window_width: 1280\nwindow_height: 720\n"},
        {1024, 600, "window_width: 1024\nwindow_height: 600\n"},
    };
    for (const Case &c : rgCases) {
        CStreamingClientConfig config;
        ASSERT_TRUE(BApplyWindowDefaults(config, c.w, c.h, 1.0));
        ASSERT_TRUE(SaveStreamingSettingsFile(config));
        std::string sDecoded = Decode("CStreamingClientConfig", "streaming_settings.bin");
        EXPECT_NE(sDecoded.find("windowed: false\n"), std::string::npos) << sDecoded;
        EXPECT_NE(sDecoded.find(c.m_pszExpected), std::string::npos) << sDecoded;
        EXPECT_NE(sDecoded.find("window_pixel_density: 1\n"), std::string::npos) << sDecoded;
        // Complete already: nothing to change.
        EXPECT_FALSE(BApplyWindowDefaults(config, c.w, c.h, 1.0));
    }
    // Present fields are kept.
    CStreamingClientConfig config;
    config.set_window_width(800);
    config.set_windowed(true);
    config.set_window_pixel_density(1.0f);
    EXPECT_TRUE(BApplyWindowDefaults(config, 1920, 1080, 1.0));
    EXPECT_EQ(config.window_width(), 800);
    EXPECT_TRUE(config.windowed());
    EXPECT_EQ(config.window_height(), 720);
}

TEST(ShellDecoderLimits, Table)
{
    struct Case
    {
        bool bEntry;
        int nEntryW, nEntryH, nNativeW, nNativeH;
        bool bChanged;
        int nResultW, nResultH;
        int nEntries;
    };
    const Case rgCases[] = {
        {true, 1920, 1080, 1920, 720, false, 1920, 1080, 1},  // only the height differs
        {true, 1920, 1080, 1280, 1080, false, 1920, 1080, 1}, // only the width differs
        {true, 1920, 1080, 1280, 720, true, 1280, 720, 1},
        {true, 1920, 1080, 1920, 1080, false, 1920, 1080, 1},
        {false, 0, 0, 0, 0, false, 0, 0, 0},
        {false, 0, 0, 1280, 800, true, 1280, 800, 1},
    };
    for (const Case &c : rgCases) {
        CStreamingClientConfig config;
        if (c.bEntry) {
            CStreamVideoLimit *pHEVC = config.add_decoder_limit();
            pHEVC->set_codec(k_EStreamVideoCodecHEVC);
            CStreamVideoLimit *p = config.add_decoder_limit();
            p->set_codec(k_EStreamVideoCodecH264);
            p->mutable_mode()->set_width(c.nEntryW);
            p->mutable_mode()->set_height(c.nEntryH);
        }
        EXPECT_EQ(BApplyNativeDecoderLimit(config, k_EStreamVideoCodecH264, c.nNativeW, c.nNativeH), c.bChanged);
        int nH264 = 0;
        for (const CStreamVideoLimit &limit : config.decoder_limit()) {
            if (limit.codec() != k_EStreamVideoCodecH264)
                continue;
            ++nH264;
            EXPECT_EQ((int)limit.mode().width(), c.nResultW);
            EXPECT_EQ((int)limit.mode().height(), c.nResultH);
        }
        EXPECT_EQ(nH264, c.nEntries);
    }
}

// ---- system facts ----------------------------------------------------------------------------

TEST(ShellSystemFacts, RefreshRateFractions)
{
    struct Case
    {
        float flRate;
        int nNum, nDen;
    };
    const Case rgCases[] = {{60.0f, 60, 1},         {144.0f, 144, 1},        {59.94f, 2997, 50},
                            {59.951f, 59951, 1000}, {60000.0f / 1001.0f, 40999, 684}, {0.0f, 0, 0}};
    for (const Case &c : rgCases) {
        int nNum = -1, nDen = -1;
        RefreshRateToFraction(c.flRate, &nNum, &nDen);
        EXPECT_EQ(nNum, c.nNum) << c.flRate;
        EXPECT_EQ(nDen, c.nDen) << c.flRate;
    }
}

TEST(ShellSystemFacts, SpeakerFileNumbers)
{
    struct Case
    {
        const char *m_pszText;
        int n;
    };
    const Case rgCases[] = {{"6\n", 6}, {"0", 2}, {"abc", 2}, {"-1", -1}, {"", 2}, {" 8 ", 8}, {"99999999999", 2}, {"6x", 2}};
    for (const Case &c : rgCases)
        EXPECT_EQ(ParseSpeakerChannelCount(c.m_pszText), c.n) << c.m_pszText;
}

TEST(ShellSystemFacts, LaunchCommandLine)
{
    TempFolder folder;
    std::string sError;
    ASSERT_TRUE(BWriteLaunchCommandFile(folder.Path(), {"--beta", "x y"}, &sError)) << sError;
    EXPECT_EQ(ReadFileText(folder.Path() + "/launch_cmdline.txt"), "\"--beta\" \"x y\"\n");
    EXPECT_EQ(FormatLaunchCommandLine({"a\"b", "c\\"}), "\"a\\\"b\" \"c\\\\\"\n");
    // Only the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(ShellSystemFactsRegressions, LaunchCommandDoesNotWriteThroughAPlantedLink)
{
    TempFolder folder;
    std::string sVictim = folder.Path() + "/victim";
    std::ofstream(sVictim) << "precious";
    ASSERT_EQ(symlink(sVictim.c_str(), (folder.Path() + "/launch_cmdline.txt").c_str()), 0);
    // Refused, and the link's target is untouched.
    std::string sError;
    EXPECT_FALSE(BWriteLaunchCommandFile(folder.Path(), {"--beta"}, &sError));
    EXPECT_FALSE(sError.empty());
    EXPECT_EQ(ReadFileText(sVictim), "precious");
    struct stat st;
    ASSERT_EQ(lstat((folder.Path() + "/launch_cmdline.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A regular file there (the last request) is replaced whole.
    std::filesystem::remove(folder.Path() + "/launch_cmdline.txt");
    std::ofstream(folder.Path() + "/launch_cmdline.txt") << "\"--old\" \"longer line than the new one\"\n";
    ASSERT_TRUE(BWriteLaunchCommandFile(folder.Path(), {"--beta"}, &sError)) << sError;
    EXPECT_EQ(ReadFileText(folder.Path() + "/launch_cmdline.txt"), "\"--beta\"\n");
    EXPECT_EQ(ReadFileText(sVictim), "precious");

    // Something that is not a regular file at the name is refused.
    std::filesystem::remove(folder.Path() + "/launch_cmdline.txt");
    std::filesystem::create_directory(folder.Path() + "/launch_cmdline.txt");
    EXPECT_FALSE(BWriteLaunchCommandFile(folder.Path(), {"--beta"}, &sError));
    EXPECT_FALSE(sError.empty());
}
