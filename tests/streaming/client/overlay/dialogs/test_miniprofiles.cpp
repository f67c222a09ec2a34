// The mini-profile table: trusted templates, avatar file names, identities, cached documents,
// fetches from a loopback HTTPS host with a test CA, and the change serials.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../overlaytestutil.h"
#include "common/web/webrequest.h"
#include "common/web/webrequestmanager.h"
#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "common/crypto/crypto.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string &strPath, const std::string &strText)
{
    fs::create_directories(fs::path(strPath).parent_path());
    std::ofstream(strPath, std::ios::binary) << strText;
}

std::string ReadText(const std::string &strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(MiniProfileTemplates, HostsAndTails)
{
    const struct {
        const char *m_pszURL;
        int m_eKind;
        bool m_bValid;
    } rgCases[] = {
        {"https://community.kelvocdn.example/miniprofile/%u/json", k_EMiniProfileLocationProfile, true},
        {"https://community.kelvocdn.example/miniprofile/%s_full.jpg", k_EMiniProfileLocationProfile, false},
        {"https://avatars.kelvocdn.example/%s_full.jpg", k_EMiniProfileLocationAvatar, true},
        {"https://avatars.kelvocdn.example/%.2s/%s_full.jpg", k_EMiniProfileLocationAvatar, true},
        {"https://avatars.kelvocdn.example/%u/json", k_EMiniProfileLocationAvatar, false},
        {"https://avatars.kelvocdn.example/%n%s_full.jpg", k_EMiniProfileLocationAvatar, false},
        {"https://avatars.kelvocdn.example/fixed.jpg", k_EMiniProfileLocationAvatar, true},
        {"https://X.KELVO.EXAMPLE/p/%u/json", k_EMiniProfileLocationProfile, true},
        {"https://xkelvo.example/p/%u/json", k_EMiniProfileLocationProfile, false},
        {"https://kelvo.example.evil.test/p/%u/json", k_EMiniProfileLocationProfile, false},
        {"https://kelvo.example@evil.test/p/%u/json", k_EMiniProfileLocationProfile, false},
        {"https://evil.test/kelvo.example/%u/json", k_EMiniProfileLocationProfile, false},
        {"", k_EMiniProfileLocationProfile, false},
    };
    for (const auto &c : rgCases)
        EXPECT_EQ(BIsValidLocationURL(c.m_pszURL, c.m_eKind), c.m_bValid) << c.m_pszURL;
    EXPECT_TRUE(BURLHasDomain("https://x.host.example/a", "host.example"));
    EXPECT_TRUE(BURLHasDomain("https://host.example:8443/a", "HOST.example"));
    EXPECT_FALSE(BURLHasDomain("https://xhost.example/a", "host.example"));
}

TEST(MiniProfileTemplates, AvatarFileNamesThatCannotLeaveTheCacheFolder)
{
    const struct {
        const char *m_pszURL;
        const char *m_pszFile;
    } rgCases[] = {
        {"https://h.example/a/abcdef_full.jpg", "abcdef_full.jpg"},
        {"https://h.example/a/abc_full.jpg?size=2/x", "abc_full.jpg"},
        {"https://h.example/a/abc_full.jpg#frag", "abc_full.jpg"},
        {"https://h.example/a/..", ""},
        {"https://h.example/a/.hidden", ""},
        {"https://h.example/a/", ""},
        {"https://h.example/a/x%2F..%2Fy", ""},
        {"https://h.example/a/a b.jpg", ""},
    };
    for (const auto &c : rgCases)
        EXPECT_STREQ(GetAvatarFileName(c.m_pszURL).Get(), c.m_pszFile) << c.m_pszURL;
}

TEST(MiniProfileSerials, LoadsOnDifferentThreadsGetDifferentSerials)
{
    std::vector<uint32> a(2000), b(2000);
    std::thread t1([&] {
        for (uint32 &u : a)
            u = NextMiniProfileChangeSerial();
    });
    std::thread t2([&] {
        for (uint32 &u : b)
            u = NextMiniProfileChangeSerial();
    });
    t1.join();
    t2.join();
    std::vector<uint32> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_NE(all.front(), 0u);
}

class MiniProfiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CCrypto::Init();
        char szDir[] = "/tmp/kl-profiles-XXXXXX";
        ASSERT_NE(mkdtemp(szDir), nullptr);
        s_strDir = szDir;
        std::string d = s_strDir;
        std::string strCmd =
            "cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=kl-test-ca "
            "-keyout ca.key -out ca.pem && openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
            "-keyout server.key -out server.csr && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf "
            "-out server.pem && mkdir -p www";
        ASSERT_EQ(system((strCmd + " >/dev/null 2>&1").c_str()), 0);
        int rgPipe[2];
        ASSERT_EQ(pipe(rgPipe), 0);
        s_pidServer = fork();
        ASSERT_GE(s_pidServer, 0);
        if (s_pidServer == 0) {
            dup2(rgPipe[1], 1);
            close(rgPipe[0]);
            std::string strScript = std::string(KL_SOURCE_DIR) + "/tests/streaming/client/overlay/dialogs/profileserver.py";
            execl("/usr/bin/python3", "python3", strScript.c_str(), (d + "/server.pem").c_str(),
                  (d + "/server.key").c_str(), d.c_str(), (char *)nullptr);
            _exit(127);
        }
        close(rgPipe[1]);
        FILE *pFile = fdopen(rgPipe[0], "r");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(fscanf(pFile, "%d", &s_nPort), 1);
        fclose(pFile);
        SetWebRequestExtraCAFile((d + "/ca.pem").c_str());
        AddMiniProfileTrustedHost("127.0.0.1");
    }
    static void TearDownTestSuite()
    {
        ResetMiniProfileTrustedHosts();
        SetWebRequestExtraCAFile(nullptr);
        if (s_pidServer > 0) {
            kill(s_pidServer, SIGTERM);
            waitpid(s_pidServer, nullptr, 0);
        }
        fs::remove_all(s_strDir);
    }
    void SetUp() override
    {
        m_strPrefs = s_strDir + "/prefs" + std::to_string(++s_nCase);
        fs::create_directories(m_strPrefs);
        SetPrefPathOverrideForTesting((m_strPrefs + "/").c_str());
        fs::remove(s_strDir + "/requests.log");
    }
    void TearDown() override
    {
        m_web.ReleaseAll();
        SetPrefPathOverrideForTesting(nullptr);
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(s_nPort); }
    CFarcastTogetherGroupUpdateMsg Update(const std::string &strProfile, const std::string &strAvatar)
    {
        CFarcastTogetherGroupUpdateMsg msg;
        msg.set_miniprofile_location(strProfile);
        msg.set_avatar_location(strAvatar);
        return msg;
    }
    CFarcastTogetherGroupUpdateMsg ServerUpdate()
    {
        return Update(Base() + "/miniprofile/%u/json", Base() + "/avatars/%.2s/%s_full.jpg");
    }
    int CountRequests(const std::string &strPath)
    {
        std::istringstream in(ReadText(s_strDir + "/requests.log"));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line == strPath;
        return n;
    }
    // Pumps the table on this (main) thread until the condition holds or a generous bound passes.
    template <typename F> bool BPumpUntil(CMiniProfileManager &profiles, F fnDone)
    {
        for (int i = 0; i < 1200; ++i) {
            profiles.RunFrame();
            if (fnDone())
                return true;
            usleep(50 * 1000);
        }
        return false;
    }
    // Waits until the web manager holds no request (every answer arrived), then applies them.
    void Drain(CMiniProfileManager &profiles)
    {
        for (int i = 0; i < 1200 && m_web.GetLiveRequestCountForTesting() > 0; ++i)
            usleep(50 * 1000);
        profiles.RunFrame();
    }

    static std::string s_strDir;
    static pid_t s_pidServer;
    static int s_nPort;
    static int s_nCase;
    std::string m_strPrefs;
    CWebRequestManager m_web;
};
std::string MiniProfiles::s_strDir;
pid_t MiniProfiles::s_pidServer = -1;
int MiniProfiles::s_nPort = 0;
int MiniProfiles::s_nCase = 0;

TEST_F(MiniProfiles, UntrustedTemplatesDropTheWholeUpdateWithOneLogLine)
{
    COverlayLogCapture log;
    CMiniProfileManager profiles(&m_web);
    CFarcastTogetherGroupUpdateMsg msg = Update("https://evil.test/miniprofile/%u/json", Base() + "/avatars/%s_full.jpg");
    msg.add_players()->set_accountid(5);
    auto *pGuest = msg.add_players();
    pGuest->set_guestid(3);
    pGuest->set_avatar_hash("\x12\x34");
    profiles.OnGroupUpdate(msg);
    EXPECT_EQ(profiles.GetAccountCount() + profiles.GetGuestCount(), 0);
    EXPECT_EQ(log.Count("Invalid miniprofile location URL: https://evil.test/miniprofile/%u/json"), 1);
    msg.set_miniprofile_location(Base() + "/miniprofile/%u/json");
    msg.set_avatar_location(Base() + "/avatars/%u/json");
    profiles.OnGroupUpdate(msg);
    EXPECT_EQ(profiles.GetAccountCount() + profiles.GetGuestCount(), 0);
    EXPECT_EQ(log.Count("Invalid avatar location URL"), 1);
}

TEST_F(MiniProfiles, IdentityOfPlayers)
{
    CMiniProfileManager profiles(nullptr);
    CFarcastTogetherGroupUpdateMsg msg = ServerUpdate();
    msg.add_players()->set_guestid(7); // account 0, guest 7, no avatar hash: account 0
    auto *pGuest = msg.add_players();
    pGuest->set_guestid(3);
    pGuest->set_avatar_hash(std::string("\xab\xcd\x01", 3));
    profiles.OnGroupUpdate(msg);
    EXPECT_EQ(profiles.GetAccountCount(), 0);
    EXPECT_EQ(profiles.GetGuestCount(), 1);
    EXPECT_STREQ(profiles.GetGuestPersonaName(3), "Guest 3");
    EXPECT_STREQ(profiles.GetPlayerPersonaName(msg.players(1)), "Guest 3");
    EXPECT_STREQ(profiles.GetAccountPersonaName(99), "");
    CUtlBuffer avatar;
    profiles.GetAccountAvatar(99, avatar);
    uint32 cubDefault = 0;
    GetDefaultAvatarJPEG(&cubDefault);
    EXPECT_EQ((uint32)avatar.TellPut(), cubDefault);
    EXPECT_EQ(((const uint8 *)avatar.Base())[0], 0xFF);
    EXPECT_EQ(((const uint8 *)avatar.Base())[1], 0xD8);
}

TEST_F(MiniProfiles, CachedDocumentsWithWrongTypesLogAndChangeNothing)
{
    const struct {
        const char *m_pszDocument;
        const char *m_pszLog;
    } rgCases[] = {
        {R"({"persona_name":12,"avatar_url":"x"})", "Couldn't find persona_name in profile"},
        {R"({"persona_name":"A"})", "Couldn't find avatar_url in profile"},
        {R"([1,2])", "Couldn't parse profile data: "},
        {R"({"persona_name":)", "Couldn't parse profile data: syntax error"},
        // A number that overflows a double made the reader throw, ending the program.
        {R"({"persona_name":"A","avatar_url":"x","level":1e999})", "Couldn't parse profile data: number out of range"},
    };
    uint32 unAccount = 40;
    for (const auto &c : rgCases) {
        ++unAccount;
        WriteText(m_strPrefs + "/profiles/profile_" + std::to_string(unAccount) + ".json", c.m_pszDocument);
        COverlayLogCapture log;
        CMiniProfileManager profiles(nullptr);
        profiles.AddAccount("https://kelvo.example/%u/json", unAccount);
        EXPECT_EQ(log.Count(c.m_pszLog), 1) << c.m_pszDocument;
        EXPECT_STREQ(profiles.GetAccountPersonaName(unAccount), "");
        EXPECT_EQ(profiles.GetAccountChangeSerial(unAccount), 0u);
    }
}

TEST_F(MiniProfiles, FetchesNameAndAvatarCachesThemAndShowsThemWithTheServerGone)
{
    uint32 cubAvatar = 0;
    const uint8 *pAvatar = GetDefaultAvatarJPEG(&cubAvatar);
    std::string strJPEG((const char *)pAvatar, cubAvatar);
    strJPEG[100] ^= 1; // not the default one
    WriteText(s_strDir + "/www/avatars/ab/abcd_full.jpg", strJPEG);
    WriteText(s_strDir + "/www/miniprofile/5/json",
              R"({"persona_name":"Alice","avatar_url":")" + Base() + R"(/avatars/ab/abcd_full.jpg"})");
    WriteText(s_strDir + "/www/miniprofile/6/json", "<html>not a profile</html>");
    {
        CMiniProfileManager profiles(&m_web);
        CFarcastTogetherGroupUpdateMsg msg = ServerUpdate();
        msg.add_players()->set_accountid(5);
        msg.add_players()->set_accountid(6);
        profiles.OnGroupUpdate(msg);
        ASSERT_TRUE(BPumpUntil(profiles, [&] { return profiles.GetAccountChangeSerial(5) != 0; }));
        EXPECT_STREQ(profiles.GetAccountPersonaName(5), "Alice");
        CUtlBuffer avatar;
        profiles.GetAccountAvatar(5, avatar);
        EXPECT_EQ(std::string((const char *)avatar.Base(), avatar.TellPut()), strJPEG);
        EXPECT_TRUE(fs::exists(m_strPrefs + "/profiles/profile_5.json"));
        EXPECT_EQ(ReadText(m_strPrefs + "/avatars/ab/abcd_full.jpg"), strJPEG);
        // A repeated account starts no fetch; an answer starting "<" is not cached.
        profiles.OnGroupUpdate(msg);
        Drain(profiles);
        EXPECT_EQ(CountRequests("/miniprofile/5/json"), 1);
        EXPECT_EQ(CountRequests("/avatars/ab/abcd_full.jpg"), 1);
        EXPECT_EQ(CountRequests("/miniprofile/6/json"), 1);
        EXPECT_FALSE(fs::exists(m_strPrefs + "/profiles/profile_6.json"));
        EXPECT_EQ(profiles.GetAccountChangeSerial(6), 0u);
    }
    // A second player life with the host unreachable: the caches answer at once.
    fs::remove_all(s_strDir + "/www/miniprofile");
    fs::remove_all(s_strDir + "/www/avatars");
    CMiniProfileManager profiles(&m_web);
    CFarcastTogetherGroupUpdateMsg msg = ServerUpdate();
    msg.add_players()->set_accountid(5);
    profiles.OnGroupUpdate(msg);
    EXPECT_NE(profiles.GetAccountChangeSerial(5), 0u);
    EXPECT_STREQ(profiles.GetAccountPersonaName(5), "Alice");
    Drain(profiles);
    EXPECT_STREQ(profiles.GetAccountPersonaName(5), "Alice") << "a failed refresh changed the cached profile";
}

TEST_F(MiniProfiles, AnAvatarURLOfTheProfileIsCheckedAndItsFileNameKeptInTheCache)
{
    WriteText(s_strDir + "/www/miniprofile/8/json", R"({"persona_name":"Mallory","avatar_url":"https://evil.test/a.jpg"})");
    WriteText(s_strDir + "/www/miniprofile/9/json",
              R"({"persona_name":"Bob","avatar_url":")" + Base() + R"(/avatars/..?x=../../escape"})");
    WriteText(s_strDir + "/www/avatars/..", "x");
    COverlayLogCapture log;
    CMiniProfileManager profiles(&m_web);
    CFarcastTogetherGroupUpdateMsg msg = ServerUpdate();
    msg.add_players()->set_accountid(8);
    msg.add_players()->set_accountid(9);
    profiles.OnGroupUpdate(msg);
    ASSERT_TRUE(BPumpUntil(profiles, [&] { return CountRequests("/miniprofile/9/json") == 1 && *profiles.GetAccountPersonaName(9); }));
    Drain(profiles);
    EXPECT_EQ(log.Count("Invalid avatar URL in profile: https://evil.test/a.jpg"), 1);
    EXPECT_FALSE(fs::exists(m_strPrefs + "/avatars/..")) << "a cache name left the folder";
    for (const auto &entry : fs::recursive_directory_iterator(m_strPrefs))
        EXPECT_EQ(entry.path().string().find("escape"), std::string::npos) << entry.path();
}

TEST_F(MiniProfiles, GuestAvatarURLFromTheHash)
{
    uint32 cubAvatar = 0;
    const uint8 *pAvatar = GetDefaultAvatarJPEG(&cubAvatar);
    WriteText(s_strDir + "/www/avatars/ab/abcd01_full.jpg", std::string((const char *)pAvatar, cubAvatar));
    CMiniProfileManager profiles(&m_web);
    CFarcastTogetherGroupUpdateMsg msg = ServerUpdate();
    auto *pGuest = msg.add_players();
    pGuest->set_guestid(3);
    pGuest->set_avatar_hash(std::string("\xab\xcd\x01", 3));
    profiles.OnGroupUpdate(msg);
    ASSERT_TRUE(BPumpUntil(profiles, [&] { return profiles.GetGuestChangeSerial(3) != 0; }));
    EXPECT_EQ(CountRequests("/avatars/ab/abcd01_full.jpg"), 1);
    EXPECT_TRUE(fs::exists(m_strPrefs + "/avatars/ab/abcd01_full.jpg"));
}

} // namespace
