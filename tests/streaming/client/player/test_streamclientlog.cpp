// The stream client's log file: rotation once per process, UTC stamps, no re-forwarding, and
// lines from several threads at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "streaming/client/player/streamclientlog.h"
#include "streaming/client/session/streamclient.h"
#include "tests/common/realwait.h"

namespace {

class StreamClientLog : public testing::Test
{
protected:
    void SetUp() override
    {
        m_sFolder = std::string(testing::TempDir()) + "/kllog_" + std::to_string(getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(m_sFolder.c_str(), 0700);
        SetStreamClientLogFolderForTesting(m_sFolder.c_str());
        ResetStreamClientLogForTesting();
    }
    void TearDown() override
    {
        ResetStreamClientLogForTesting();
        SetStreamClientLogFolderForTesting(nullptr);
        unlink((m_sFolder + "streaming_client.log").c_str());
        unlink((m_sFolder + "streaming_client.log.last").c_str());
        rmdir(m_sFolder.c_str());
    }
    std::string m_sFolder;
};

} // namespace

TEST_F(StreamClientLog, FirstLineRotatesLaterLinesAppend)
{
    { std::ofstream(m_sFolder + "streaming_client.log") << "previous run\n"; }
    { std::ofstream(m_sFolder + "streaming_client.log.last") << "older run\n"; }
    WriteLogLine("first stream", true);
    WriteLogLine("spew text\n", false);
    EXPECT_EQ(ReadFile(m_sFolder + "streaming_client.log.last"), "previous run\n");

    // A second stream in the same process appends to the same file.
    WriteLogLine("second stream", true);
    std::string sLog = ReadFile(m_sFolder + "streaming_client.log");
    std::istringstream lines(sLog);
    std::vector<std::string> vec;
    for (std::string s; std::getline(lines, s);)
        vec.push_back(s);
    ASSERT_EQ(vec.size(), 3u) << sLog;
    // "Tue Dec 15 13:09:08 2026 UTC - SDL: first stream"
    EXPECT_NE(vec[0].find(" UTC - SDL: first stream"), std::string::npos) << vec[0];
    EXPECT_NE(vec[1].find(" UTC - spew text"), std::string::npos) << vec[1];
    EXPECT_EQ(vec[1].find("SDL:"), std::string::npos);
    EXPECT_NE(vec[2].find(" UTC - SDL: second stream"), std::string::npos);
}

TEST_F(StreamClientLog, TextIsNeverAFormat)
{
    WriteLogLine("100%s %n %d", true);
    EXPECT_NE(ReadFile(m_sFolder + "streaming_client.log").find("SDL: 100%s %n %d\n"), std::string::npos);
}

TEST_F(StreamClientLog, UnwritableFolderDropsLinesQuietly)
{
    SetStreamClientLogFolderForTesting("/proc/no-such-folder/");
    WriteLogLine("lost", true);
    WriteLogLine("lost too", true);
    SUCCEED();
}

TEST_F(StreamClientLog, LineLoggedWhileForwardingIsWrittenOnceAndNotForwarded)
{
    // The client queues lines for the host only while streaming; what counts here is that a line
    // logged from inside the forward reaches the file once and does not recurse.
    CStreamClient client;
    InstallStreamClientLogHooks(&client);
    SDL_Log("outer line");
    RemoveStreamClientLogHooks();
    std::string sLog = ReadFile(m_sFolder + "streaming_client.log");
    size_t nFirst = sLog.find("SDL: outer line");
    ASSERT_NE(nFirst, std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("SDL: outer line", nFirst + 1), std::string::npos);
}

TEST_F(StreamClientLog, FourThreadsAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                WriteLogLine(("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str(), true);
        });
    for (std::thread &th : threads)
        th.join();
    std::istringstream lines(ReadFile(m_sFolder + "streaming_client.log"));
    int nLines = 0;
    for (std::string s; std::getline(lines, s); ++nLines)
        EXPECT_NE(s.find(" UTC - SDL: thread "), std::string::npos) << s;
    EXPECT_EQ(nLines, 800);
}

namespace {
class StreamClientLogRegressions : public StreamClientLog
{
};
} // namespace

// The log is opened through the same private-file helper as the networking library's: mode
// 0600 whatever the umask, and a link put in its place is never written through.
TEST_F(StreamClientLogRegressions, LogIsPrivateAndALinkInItsPlaceIsNotFollowed)
{
    const std::string sLog = m_sFolder + "streaming_client.log", sOther = m_sFolder + "other.txt";
    const mode_t oldMask = umask(022);
    WriteLogLine("first stream", true);
    umask(oldMask);
    struct stat st;
    ASSERT_EQ(stat(sLog.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A stream whose log could not be opened opens it again for the next line, to append: a
    // link now in the log's place is refused, never followed.
    ResetStreamClientLogForTesting();
    SetStreamClientLogFolderForTesting("/proc/no-such-folder/");
    WriteLogLine("lost", true);
    SetStreamClientLogFolderForTesting(m_sFolder.c_str());
    { std::ofstream(sOther) << "other\n"; }
    unlink(sLog.c_str());
    ASSERT_EQ(symlink("other.txt", sLog.c_str()), 0);
    WriteLogLine("second stream", true);
    EXPECT_EQ(ReadFile(sOther), "other\n");
    unlink(sOther.c_str());
}
