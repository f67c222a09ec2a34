// The demo host's command line: every option parses and is listed by --help, bad values and
// unsafe key files are refused with a reason, and the program exits non-zero on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tools/demohost/demodiscovery.h"
#include "tools/demohost/demohost_qrn.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demopairing.h"

namespace
{
const char k_szKey[] = "00112233445566778899aabbccddeeff";

bool Parse(std::vector<const char *> vecArgs, CDemoHostOptions *pOptions, std::string *pError)
{
    vecArgs.insert(vecArgs.begin(), "demohost");
    bool bHelp = false;
    return BParseDemoHostOptions((int)vecArgs.size(), vecArgs.data(), pOptions, &bHelp, pError);
}

std::string TempPath(const char *pszName)
{
    return std::string(testing::TempDir()) + "/demohost_" + std::to_string(getpid()) + "_" + pszName;
}

void WriteFile(const std::string &sPath, const char *pszText, mode_t mode)
{
    unlink(sPath.c_str());
    FILE *f = fopen(sPath.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(pszText, f);
    fclose(f);
    chmod(sPath.c_str(), mode);
}

int RunProgram(const std::string &sArgs, std::string *pOutput)
{
    std::string sCommand = std::string(KL_BINARY_DIR) + "/tools/demohost/demohost " + sArgs + " 2>&1";
    FILE *p = popen(sCommand.c_str(), "r");
    if (!p)
        return -1;
    char rgch[4096];
    size_t n;
    pOutput->clear();
    while ((n = fread(rgch, 1, sizeof(rgch), p)) > 0)
        pOutput->append(rgch, n);
    int nStatus = pclose(p);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}
} // namespace

TEST(DemoHostOptions, EveryOptionParsesAndIsListedInHelp)
{
    std::string sKeyFile = TempPath("everykey");
    WriteFile(sKeyFile, k_szKey, 0600);
    std::string sCursorScript = TempPath("cursorscript");
    WriteFile(sCursorScript, "0.5 hide\n", 0600);
    std::string sGroupUpdate = TempPath("groupupdate");
    WriteFile(sGroupUpdate, "players { accountid: 5 }\n", 0600);
    struct Case_t
    {
        const char *m_pszOption;
        const char *m_pszValue;  // null for a switch
    };
    const Case_t rgCases[] = {
        {"--address", "::1"},           {"--port", "27031"},           {"--port-file", "/tmp/x"},
        {"--key", k_szKey},             {"--key-file", sKeyFile.c_str()}, {"--mtu", "1300"},             {"--advertise-mtu", "1500"},
        {"--audio-codecs", "raw,opus"}, {"--video-codecs", "av1,h264,raw"}, {"--video-file", "/tmp/v.h264"}, {"--width", "320"},
        {"--height", "240"},            {"--framerate", "30"},         {"--bitrate", "2000"},
        {"--fec-percent", "20"},        {"--audio-channels", "1"},     {"--duration", "2.5"},
        {"--message-log", "/tmp/log"},  {"--microphone-file", "/tmp/mic"}, {"--microphone-wav", "/tmp/mic.wav"}, {"--drop-percent", "5"},
        {"--duplicate-percent", "3"},   {"--link-rate", "8000"},
        {"--stop-answering-after", "1"}, {"--refuse-auth", nullptr},   {"--auth-version", "2"},
        {"--stall-negotiation", nullptr}, {"--hid", nullptr},     {"--knl", nullptr},
        {"--clock-skew-ms", "-250"},    {"--seed", "7"},
        {"--encrypt-video", nullptr},   {"--raw-nal-video", nullptr},  {"--video-parts", "4"},
        {"--cursor-script", sCursorScript.c_str()}, {"--debug-dump-dir", "/tmp"},
        {"--capture-failed", "2"}, {"--input-disabled", "1,3"}, {"--group-update", sGroupUpdate.c_str()},
        {"--client-config", "windowed: false@2"},
    };
    std::string sUsage = GetDemoHostUsage();
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_pszOption);
        EXPECT_NE(sUsage.find(std::string(c.m_pszOption) + " "), std::string::npos);
        CDemoHostOptions options;
        std::string sError;
        std::vector<const char *> vecArgs = {"--key", k_szKey, c.m_pszOption};
        if (c.m_pszValue)
            vecArgs.push_back(c.m_pszValue);
        EXPECT_TRUE(Parse(vecArgs, &options, &sError)) << sError;
    }
    // Count the options --help lists (each line starts with one; "--width N, --height N" holds
    // two) against the table, so an option added to the text must be added here too.
    size_t nListed = 0;
    for (const char *pszPattern : {"\n  --", ", --"})
        for (size_t i = sUsage.find(pszPattern); i != std::string::npos; i = sUsage.find(pszPattern, i + 1))
            ++nListed;
    EXPECT_EQ(nListed, std::size(rgCases) + 1 /* --help */);
    unlink(sKeyFile.c_str());
    unlink(sCursorScript.c_str());
    unlink(sGroupUpdate.c_str());
}

TEST(DemoHostOptions, ValuesLandWhereTheHostReadsThem)
{
    CDemoHostOptions o;
    std::string sError;
    ASSERT_TRUE(Parse({"--key", k_szKey, "--audio-codecs", "raw,opus", "--video-codecs", "hevc,h264", "--mtu", "1000",
                       "--advertise-mtu", "0", "--duration", "1.5", "--clock-skew-ms", "-40", "--refuse-auth",
                       "--link-rate", "8000", "--knl"},
                      &o, &sError))
        << sError;
    EXPECT_TRUE(o.m_bKNL);
    EXPECT_EQ(o.m_vecSessionKey.size(), 16u);
    EXPECT_EQ(o.m_vecSessionKey[15], 0xff);
    EXPECT_EQ(o.m_vecAudioCodecs, (std::vector<int>{1, 3}));
    EXPECT_EQ(o.m_vecVideoCodecs, (std::vector<int>{5, 4}));
    EXPECT_EQ(o.m_nMTU, 1000);
    EXPECT_EQ(o.m_nAdvertisedMTU, 0);
    EXPECT_DOUBLE_EQ(o.m_flDurationSeconds, 1.5);
    EXPECT_EQ(o.m_nClockSkewMilliseconds, -40);
    EXPECT_TRUE(o.m_bRefuseAuthentication);
    EXPECT_EQ(o.m_nLinkRateKbps, 8000);

    CDemoHostOptions oDefault;
    ASSERT_TRUE(Parse({"--key", k_szKey, "--mtu", "1300"}, &oDefault, &sError));
    EXPECT_EQ(oDefault.m_nAdvertisedMTU, 1300);
}

// Every flag and every option whose text is kept sets its own member, and only that one.
TEST(DemoHostOptions, EachFlagAndTextOptionSetsItsOwnMember)
{
    struct Flag_t {
        const char *pszName;
        bool CDemoHostOptions::*pb;
    };
    const Flag_t rgFlags[] = {
        {"--refuse-auth", &CDemoHostOptions::m_bRefuseAuthentication},
        {"--encrypt-video", &CDemoHostOptions::m_bEncryptVideo},
        {"--raw-nal-video", &CDemoHostOptions::m_bRawNALVideo},
        {"--stall-negotiation", &CDemoHostOptions::m_bStallNegotiation},
        {"--hid", &CDemoHostOptions::m_bHID},
        {"--knl", &CDemoHostOptions::m_bKNL},
    };
    for (const Flag_t &f : rgFlags) {
        SCOPED_TRACE(f.pszName);
        CDemoHostOptions o;
        std::string sError;
        ASSERT_TRUE(Parse({"--key", k_szKey, f.pszName}, &o, &sError)) << sError;
        for (const Flag_t &g : rgFlags)
            EXPECT_EQ(o.*g.pb, &g == &f) << g.pszName;
    }

    struct Text_t {
        const char *pszName;
        std::string CDemoHostOptions::*ps;
    };
    const Text_t rgTexts[] = {
        {"--address", &CDemoHostOptions::m_sAddress},
        {"--port-file", &CDemoHostOptions::m_sPortFile},
        {"--video-file", &CDemoHostOptions::m_sVideoFile},
        {"--message-log", &CDemoHostOptions::m_sMessageLog},
        {"--debug-dump-dir", &CDemoHostOptions::m_sDebugDumpDir},
        {"--microphone-wav", &CDemoHostOptions::m_sMicrophoneWav},
        {"--microphone-file", &CDemoHostOptions::m_sMicrophoneFile},
    };
    std::vector<const char *> vecArgs = {"--key", k_szKey};
    std::vector<std::string> vecValues;
    for (const Text_t &t : rgTexts)
        vecValues.push_back(std::string("value of ") + t.pszName);
    for (size_t i = 0; i < std::size(rgTexts); ++i) {
        vecArgs.push_back(rgTexts[i].pszName);
        vecArgs.push_back(vecValues[i].c_str());
    }
    CDemoHostOptions o;
    std::string sError;
    ASSERT_TRUE(Parse(vecArgs, &o, &sError)) << sError;
    for (size_t i = 0; i < std::size(rgTexts); ++i)
        EXPECT_EQ(o.*rgTexts[i].ps, vecValues[i]) << rgTexts[i].pszName;
    // A text option at the end of the line has no value.
    EXPECT_FALSE(Parse({"--key", k_szKey, "--port-file"}, &o, &sError));
    EXPECT_NE(sError.find("--port-file needs a value"), std::string::npos) << sError;
}

TEST(DemoHostOptions, BadCommandLinesAreRefusedWithAReason)
{
    struct Case_t
    {
        std::vector<const char *> m_vecArgs;
        const char *m_pszReason;  // part of the error text
    };
    const Case_t rgCases[] = {
        {{}, "session key is needed"},
        {{"--key", k_szKey, "--frobnicate"}, "unknown option"},
        {{"--key", k_szKey, "--port"}, "needs a value"},
        {{"--key", k_szKey, "--port", "65536"}, "--port"},
        {{"--key", k_szKey, "--port", "12x"}, "--port"},
        {{"--key", k_szKey, "--mtu", "511"}, "--mtu"},
        {{"--key", k_szKey, "--fec-percent", "101"}, "--fec-percent"},
        {{"--key", k_szKey, "--width", "321"}, "even"},
        {{"--key", k_szKey, "--audio-codecs", "mp3"}, "--audio-codecs"},
        {{"--key", k_szKey, "--video-codecs", "h264,h264"}, "--video-codecs"},
        {{"--key", k_szKey, "--video-codecs", ""}, "--video-codecs"},
        {{"--key", k_szKey, "--duration", "-1"}, "--duration"},
        {{"--key", k_szKey, "--duration", "nan"}, "--duration"},
        {{"--key", "abc"}, "hex digits"},
        {{"--key", "zz"}, "hex digits"},
        {{"--key", ""}, "hex digits"},
    };
    for (const Case_t &c : rgCases) {
        CDemoHostOptions options;
        std::string sError;
        std::string sTrace;
        for (const char *psz : c.m_vecArgs)
            sTrace += std::string(psz) + " ";
        SCOPED_TRACE(sTrace);
        EXPECT_FALSE(Parse(c.m_vecArgs, &options, &sError));
        EXPECT_NE(sError.find(c.m_pszReason), std::string::npos) << sError;
    }
}

// The relay and P2P transport's options come out of the command line with their values (the
// rest stays for the stream host); an ICE implementation other than 1 or 2, a missing value, or
// --qrn without its PKI is refused with a reason.
TEST(DemoHostOptions, QRNOptionsAndTheirICEServers)
{
    std::vector<std::string> vec = { "demohost", "--qrn", "--qrn-pki", "/p", "--qrn-leaf", "bob", "--key", k_szKey,
                                     "--qrn-ice-impl", "1", "--qrn-stun", "s1,s2", "--qrn-turn", "t1", "--qrn-turn-user",
                                     "u", "--qrn-turn-pass", "pw" };
    CDemoQRNOptions o;
    std::string strError;
    ASSERT_TRUE(BTakeDemoQRNOptions(&vec, &o, &strError)) << strError;
    EXPECT_EQ(vec, (std::vector<std::string>{ "demohost", "--key", k_szKey }));
    EXPECT_TRUE(o.m_bEnabled);
    EXPECT_EQ(o.m_nICEImplementation, 1);
    EXPECT_EQ(o.m_sSTUNServers, "s1,s2");
    EXPECT_EQ(o.m_sTURNServers, "t1");
    EXPECT_EQ(o.m_sTURNUsers, "u");
    EXPECT_EQ(o.m_sTURNPasswords, "pw");
    std::vector<std::string> vecOff = { "demohost", "--qrn", "--qrn-pki", "/p", "--qrn-leaf", "bob" };
    CDemoQRNOptions off;
    ASSERT_TRUE(BTakeDemoQRNOptions(&vecOff, &off, &strError)) << strError;
    EXPECT_EQ(off.m_nICEImplementation, 0) << "no ICE unless asked";
    EXPECT_TRUE(off.m_sSTUNServers.empty() && off.m_sTURNServers.empty()) << "no servers unless named";

    const struct {
        std::vector<std::string> m_vecArgs;
        const char *m_pszError;
    } rgBad[] = {
        { { "--qrn-ice-impl", "0" }, "--qrn-ice-impl is 1 (own) or 2 (module)" },
        { { "--qrn-ice-impl", "3" }, "--qrn-ice-impl is 1 (own) or 2 (module)" },
        { { "--qrn-stun" }, "--qrn-stun needs a value" },
        { { "--qrn" }, "--qrn needs --qrn-pki DIR and --qrn-leaf NAME" },
    };
    for (const auto &bad : rgBad) {
        std::vector<std::string> vecBad = bad.m_vecArgs;
        vecBad.insert(vecBad.begin(), "demohost");
        CDemoQRNOptions oBad;
        std::string strBad;
        EXPECT_FALSE(BTakeDemoQRNOptions(&vecBad, &oBad, &strBad)) << bad.m_vecArgs[0];
        EXPECT_EQ(strBad, bad.m_pszError);
    }
}

// Pairing's and discovery's whole-number options go through the host's one number reader: each
// keeps a good value within its own range, and refuses, with a reason, a value past it, one with
// text after the number and an empty one.
TEST(DemoHostOptions, PairingAndDiscoveryNumbersKeepTheirRanges)
{
    struct Case_t {
        const char *pszOption;
        const char *pszValue;
        bool bOK;
        int nExpected; // the value kept, when bOK
    };
    const Case_t rgCases[] = {
        {"--pairing-busy", "7", true, 7},
        {"--pairing-busy", "1001", false, 0},
        {"--pairing-busy", "7x", false, 0},
        {"--pairing-busy", "", false, 0},
        {"--pairing-result", "1000", true, 1000},
        {"--pairing-result", "-1", false, 0},
        {"--discovery-ostype", "-5", true, -5},
        {"--discovery-ostype", "1000000", true, 1000000},
        {"--discovery-ostype", "1000001", false, 0},
        {"--discovery-ostype", "12 ", false, 0},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(std::string(c.pszOption) + " \"" + c.pszValue + "\"");
        const std::string sOption = c.pszOption;
        std::string sError;
        bool bOK = false;
        int nValue = 0;
        if (sOption.rfind("--pairing", 0) == 0) {
            std::vector<std::string> vecArgs = {"--pairing-store", TempPath("store"), sOption, c.pszValue};
            CDemoPairingOptions o;
            bOK = BTakeDemoPairingOptions(&vecArgs, &o, &sError);
            nValue = sOption == "--pairing-busy" ? o.m_nBusyRepeats : o.m_nStreamResult;
        } else {
            std::vector<std::string> vecArgs = {sOption, c.pszValue};
            CDemoDiscoveryOptions o;
            bOK = BTakeDemoDiscoveryOptions(&vecArgs, &o, &sError);
            nValue = o.m_nOSType;
        }
        EXPECT_EQ(bOK, c.bOK);
        if (c.bOK)
            EXPECT_EQ(nValue, c.nExpected);
        else
            EXPECT_NE(sError.find(c.pszOption), std::string::npos) << sError;
    }
}

TEST(DemoHostOptions, DialogMessagesAreOrderedByTime)
{
    std::string sGroupUpdate = TempPath("groupupdate_order");
    WriteFile(sGroupUpdate, "players { accountid: 5 guestid: 0 } player_index: 0 game_name: \"Demo\"\n", 0600);
    std::string sGroup = sGroupUpdate + "@1.5";
    CDemoHostOptions o;
    std::string sError;
    ASSERT_TRUE(Parse({"--key", k_szKey, "--input-disabled", "1,4,9", "--capture-failed", "99@2", "--group-update",
                       sGroup.c_str(), "--capture-failed", "3"},
                      &o, &sError))
        << sError;
    struct Expected_t
    {
        double m_flSeconds;
        EDemoDialogStep m_eKind;
        int m_nValue;
    };
    const Expected_t rgExpected[] = {
        {0, k_EDemoDialogCaptureFailed, 3},  {1, k_EDemoDialogInputDisabled, 1}, {1.5, k_EDemoDialogGroupUpdate, 0},
        {2, k_EDemoDialogCaptureFailed, 99}, {4, k_EDemoDialogInputDisabled, 0}, {9, k_EDemoDialogInputDisabled, 1},
    };
    ASSERT_EQ(o.m_vecDialogSteps.size(), std::size(rgExpected));
    for (size_t i = 0; i < std::size(rgExpected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(o.m_vecDialogSteps[i].m_flSeconds, rgExpected[i].m_flSeconds);
        EXPECT_EQ(o.m_vecDialogSteps[i].m_eKind, rgExpected[i].m_eKind);
        if (rgExpected[i].m_eKind != k_EDemoDialogGroupUpdate) {
            EXPECT_EQ(o.m_vecDialogSteps[i].m_nValue, rgExpected[i].m_nValue);
        }
    }
    // The update goes out serialized: account 5 (field 1 of a player), the game's name.
    const std::string &sBytes = o.m_vecDialogSteps[2].m_sGroupUpdate;
    EXPECT_EQ(sBytes.substr(0, 6), std::string("\x0a\x04\x08\x05\x10\x00", 6));
    EXPECT_NE(sBytes.find("\x22\x04" "Demo"), std::string::npos);

    // Bad values name the switch; a file that is no group update, or too large, is refused.
    std::string sNotText = TempPath("groupupdate_bad");
    WriteFile(sNotText, "players { nickname: 3 }\n", 0600);
    std::string sLarge = TempPath("groupupdate_large");
    WriteFile(sLarge, (std::string(70000, ' ') + "game_name: \"x\"\n").c_str(), 0600);
    const struct
    {
        const char *m_pszOption, *m_pszValue, *m_pszReason;
    } rgBad[] = {
        {"--capture-failed", "", "--capture-failed"},     {"--capture-failed", "two", "--capture-failed"},
        {"--capture-failed", "-1", "--capture-failed"},   {"--capture-failed", "2@x", "--capture-failed"},
        {"--input-disabled", "3,1", "rising"},            {"--input-disabled", "1,,2", "--input-disabled"},
        {"--input-disabled", "-1", "--input-disabled"},   {"--group-update", "/nonexistent/x", "cannot read"},
        {"--group-update", sNotText.c_str(), "protobuf text"}, {"--group-update", sLarge.c_str(), "64 KB"},
        {"--client-config", "windowed: maybe", "--client-config"}, {"--client-config", "windowed: true@x", "--client-config"},
    };
    for (const auto &c : rgBad) {
        SCOPED_TRACE(std::string(c.m_pszOption) + " " + c.m_pszValue);
        CDemoHostOptions bad;
        EXPECT_FALSE(Parse({"--key", k_szKey, c.m_pszOption, c.m_pszValue}, &bad, &sError));
        EXPECT_NE(sError.find(c.m_pszReason), std::string::npos) << sError;
    }
    unlink(sGroupUpdate.c_str());
    unlink(sNotText.c_str());
    unlink(sLarge.c_str());
}

TEST(DemoHostOptions, KeyFileMustBePrivate)
{
    std::string sPrivate = TempPath("key600"), sOpen = TempPath("key644"), sGroup = TempPath("key640"),
                sLink = TempPath("keylink"), sBad = TempPath("keybad");
    WriteFile(sPrivate, "  00112233445566778899AABBCCDDEEFF\n", 0600);
    WriteFile(sOpen, k_szKey, 0644);
    WriteFile(sGroup, k_szKey, 0640);
    WriteFile(sBad, "not a key\n", 0600);
    unlink(sLink.c_str());
    ASSERT_EQ(symlink(sPrivate.c_str(), sLink.c_str()), 0);

    std::vector<uint8> key;
    std::string sError;
    EXPECT_TRUE(BReadSessionKeyFile(sPrivate.c_str(), &key, &sError)) << sError;
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key[0], 0x00);
    EXPECT_EQ(key[10], 0xaa);

    struct Case_t
    {
        std::string m_sPath;
        const char *m_pszReason;
    };
    const Case_t rgCases[] = {
        {sOpen, "0600"},       {sGroup, "0600"}, {sLink, "cannot open"},
        {TempPath("missing"), "cannot open"}, {sBad, "hex digits"}, {"/tmp", "not a regular file"},
    };
    for (const Case_t &c : rgCases) {
        SCOPED_TRACE(c.m_sPath);
        sError.clear();
        EXPECT_FALSE(BReadSessionKeyFile(c.m_sPath.c_str(), &key, &sError));
        EXPECT_NE(sError.find(c.m_pszReason), std::string::npos) << sError;
    }
    for (const std::string &s : {sPrivate, sOpen, sGroup, sLink, sBad})
        unlink(s.c_str());
}

TEST(DemoHostProgram, HelpAndErrorsAsAProgram)
{
    std::string sOutput;
    EXPECT_EQ(RunProgram("--help", &sOutput), 0);
    EXPECT_NE(sOutput.find("--key-file PATH"), std::string::npos);

    std::string sOpen = TempPath("progkey");
    WriteFile(sOpen, k_szKey, 0644);
    const std::string rgBad[] = {"--no-such-option", "", "--key-file " + TempPath("absent"), "--key-file " + sOpen,
                                 "--key 00 --mtu 99999"};
    for (const std::string &sArgs : rgBad) {
        SCOPED_TRACE(sArgs);
        EXPECT_NE(RunProgram(sArgs, &sOutput), 0);
        EXPECT_EQ(sOutput.rfind("demohost: ", 0), 0u) << sOutput;
        EXPECT_EQ(sOutput.find(k_szKey), std::string::npos);
    }
    unlink(sOpen.c_str());
}
