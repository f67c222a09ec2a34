// The library log, through child processes that start the library under the log environment
// variables.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "../common/selfrerun.h"

namespace {

class KnlLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char szTemplate[] = "/tmp/knl-log-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sDir = szTemplate;
    }
    void TearDown() override { RunCommandOutput("rm -rf '" + m_sDir + "'"); }

    // Runs the helper in the test's folder with the given environment; returns its output.
    std::string RunChild(const std::string &sEnv, const std::string &sMode, int *pnStatus = nullptr)
    {
        return RunCommandOutput("cd '" + m_sDir + "' && env -u KELVONETWORKINGSOCKETS_LOG_FILE -u "
                                "KELVONETWORKINGSOCKETS_LOG_LEVEL " + sEnv + " '" KNL_LOG_CHILD "' " + sMode + " 2>&1",
                                pnStatus);
    }
    std::string ReadFile(const std::string &sName)
    {
        std::ifstream f(m_sDir + "/" + sName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    bool BFileExists(const std::string &sName)
    {
        struct stat st;
        return stat((m_sDir + "/" + sName).c_str(), &st) == 0;
    }
    std::vector<std::string> Lines(const std::string &s)
    {
        std::vector<std::string> v;
        size_t i = 0, j;
        while ((j = s.find('\n', i)) != std::string::npos) {
            v.push_back(s.substr(i, j - i));
            i = j + 1;
        }
        return v;
    }
    std::string m_sDir;
};

} // namespace

TEST_F(KnlLog, LevelTwoWritesTheDefaultFileUpToLevelFive)
{
    std::string sOut = RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=2", "levels");
    ASSERT_TRUE(BFileExists("kelvonetworkingsockets.log")) << sOut;
    std::vector<std::string> lines = Lines(ReadFile("kelvonetworkingsockets.log"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Log opened, time [0-9]+ [A-Z][a-z]{2} [A-Z][a-z]{2} .*[0-9]{4}")))
        << lines[0];
    std::vector<int> levels;
    std::regex rxLine("^ *[0-9]+\\.[0-9]{3} msg level ([0-9])$");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        if (std::regex_match(lines[i], m, rxLine))
            levels.push_back(std::stoi(m[1]));
        else
            EXPECT_TRUE(std::regex_match(lines[i], std::regex("^ *[0-9]+\\.[0-9]{3} [^ ].*[^ ]$"))) << lines[i];
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NE(sOut.find("p2p=4 gaps=4"), std::string::npos) << sOut;
}

TEST_F(KnlLog, LevelFourRaisesThePerTopicLevels)
{
    std::string sOut = RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=4 KELVONETWORKINGSOCKETS_LOG_FILE=my.log", "levels");
    EXPECT_NE(sOut.find("p2p=7 gaps=6 output=7"), std::string::npos) << sOut;
    EXPECT_TRUE(BFileExists("my.log"));
    EXPECT_FALSE(BFileExists("kelvonetworkingsockets.log"));
}

TEST_F(KnlLog, LevelsOutsideTheTableOpenNoFile)
{
    for (const char *psz : {"9", "x", "0", "", "-1", "2x"}) {
        std::string sOut = RunChild(std::string("KELVONETWORKINGSOCKETS_LOG_LEVEL=") + psz, "levels");
        EXPECT_FALSE(BFileExists("kelvonetworkingsockets.log")) << psz;
        EXPECT_NE(sOut.find("output=5"), std::string::npos) << psz << ": " << sOut;
    }
}

TEST_F(KnlLog, ApplicationFunctionGetsWhatTheFileLevelLetsThrough)
{
    std::string sOut = RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=3", "appfunc");
    EXPECT_NE(sOut.find("output=6\napp=123456\noutput=6\napp=\n"), std::string::npos) << sOut;
}

TEST_F(KnlLog, LongMessagesAreCut)
{
    RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=1", "long");
    std::vector<std::string> lines = Lines(ReadFile("kelvonetworkingsockets.log"));
    ASSERT_EQ(lines.size(), 2u);
    size_t iText = lines[1].find('x');
    ASSERT_NE(iText, std::string::npos);
    EXPECT_EQ(lines[1].size() - iText, 2047u);
}

TEST_F(KnlLog, ALevelTwoLineIsOnDiskBeforeAKill)
{
    int nStatus = 0;
    RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=2", "kill", &nStatus);
    EXPECT_NE(ReadFile("kelvonetworkingsockets.log").find(" before the kill\n"), std::string::npos);
}

namespace {

class KnlLogRegressions : public KnlLog
{
protected:
    mode_t Mode(const std::string &sName)
    {
        struct stat st;
        return lstat((m_sDir + "/" + sName).c_str(), &st) == 0 ? st.st_mode : 0;
    }
};

struct LogFileCase {
    const char *pszName;
    const char *pszBefore;  // shell commands run in the folder before the child
    bool bWritten;          // the log's lines reach log.txt
};

} // namespace

// The log was created 0644 (with the umask) and written through a symbolic link; it names peers
// and addresses, so it is 0600 whatever the umask, and a link in its place is never followed.
TEST_F(KnlLogRegressions, LogFileIsPrivateAndNeverALink)
{
    const LogFileCase cases[] = {
        { "new file", "true", true },
        { "existing 0644 file with old text", "echo old text > log.txt && chmod 0644 log.txt", true },
        { "link to another file", "echo other > other.txt && chmod 0644 other.txt && ln -s other.txt log.txt", false },
        { "dangling link", "ln -s missing.txt log.txt", false },
    };
    for (const LogFileCase &c : cases) {
        SCOPED_TRACE(c.pszName);
        RunCommandOutput("cd '" + m_sDir + "' && rm -f log.txt other.txt missing.txt && " + c.pszBefore);
        std::string sOut = RunChild("KELVONETWORKINGSOCKETS_LOG_LEVEL=2 KELVONETWORKINGSOCKETS_LOG_FILE=log.txt sh -c 'umask 022; exec \"$0\" \"$@\"'",
                                    "levels");
        if (c.bWritten) {
            EXPECT_EQ(Mode("log.txt") & 07777, 0600u) << sOut;
            EXPECT_TRUE(S_ISREG(Mode("log.txt")));
            std::string sLog = ReadFile("log.txt");
            EXPECT_EQ(sLog.rfind("Log opened", 0), 0u) << sLog;
            EXPECT_EQ(sLog.find("old text"), std::string::npos);
        } else {
            EXPECT_TRUE(S_ISLNK(Mode("log.txt")));
            EXPECT_EQ(ReadFile("other.txt"), BFileExists("other.txt") ? "other\n" : "");
            EXPECT_FALSE(BFileExists("missing.txt"));
            EXPECT_NE(sOut.find("output="), std::string::npos) << sOut; // the library ran on without its file
        }
    }
}
