// The stream client's log under a host that floods it: a million bad HID commands from a scripted
// host leave a small log that says how many lines it left out, and a log that grows past its
// limit moves aside so the folder keeps at most two files of the stream.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "kbase/testclock.h"
#include "streaming/client/player/hid/hidforwarding.h"
#include "streaming/client/player/logrepeatlimit.h"
#include "streaming/client/player/streamclientlog.h"
#include "tests/common/realwait.h"
#include "tests/streaming/client/session/sessionfixture.h"

namespace {

int64 FileSize(const std::string &sPath)
{
    struct stat st;
    return stat(sPath.c_str(), &st) == 0 ? (int64)st.st_size : -1;
}

// A fresh folder for the log, emptied and removed afterwards.
class CLogFolder
{
public:
    CLogFolder()
    {
        m_sFolder = std::string(testing::TempDir()) + "/kllogflood_" + std::to_string(getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        mkdir(m_sFolder.c_str(), 0700);
        SetStreamClientLogFolderForTesting(m_sFolder.c_str());
        ResetStreamClientLogForTesting();
    }
    ~CLogFolder()
    {
        ResetStreamClientLogForTesting();
        SetStreamClientLogFolderForTesting(nullptr);
        for (const char *psz : {"", ".1", ".last"})
            unlink(Path(psz).c_str());
        rmdir(m_sFolder.c_str());
    }
    std::string Path(const char *pszSuffix) const { return m_sFolder + "streaming_client.log" + pszSuffix; }

private:
    std::string m_sFolder;
};

// The player's side of HID forwarding: streaming, focused, no devices of its own.
class CStreamingHIDHost : public IHIDForwardingHost
{
public:
    bool BHIDSessionStreaming() override { return true; }
    void SendRemoteHID(const CHIDMessageFromRemote &, bool) override {}
    void PostHIDPlayerEvent(uint32_t, uint32_t) override {}
    bool BHIDInputFocus() override { return true; }
    bool BHIDStartupScreenUp() override { return false; }
    bool BHIDFirstFrameSeen() override { return true; }
    void SetHIDStartupMayEnd() override {}
    bool BHIDReservesGuideButton() override { return false; }
    std::string GetControllerOverlayHotkey() override { return ""; }
    IHIDControllerOverlay *GetHIDControllerOverlay() override { return nullptr; }
    bool BHIDTopDialogTakesController() override { return false; }
    void QueueHIDDialogButtons(uint32_t, uint32_t) override {}
    std::string GetHIDPrefPath() override { return ""; }
};

// The recording player with real HID forwarding behind its remote-HID entry.
class CHIDPlayer : public CRecordingPlayer
{
public:
    explicit CHIDPlayer(CStreamClient *pClient) : CRecordingPlayer(pClient) {}
    void QueueRemoteHIDMessage(const CStreamFrame &f) override
    {
        m_Forwarding.QueueRemoteHIDMessage(f.GetPayload(), (size_t)f.GetPayloadSize());
    }
    CStreamingHIDHost m_Host;
    CHIDForwarding m_Forwarding{&m_Host, nullptr, nullptr};
};

class StreamClientLogFloodRegressions : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        delete m_pPlayer;
        m_pPlayer = m_pHIDPlayer = new CHIDPlayer(&m_Client);
    }
    void TearDown() override
    {
        RemoveStreamClientLogHooks();
        KbaseClearTestClock();
        m_pHIDPlayer->m_Forwarding.Shutdown();
        SessionTest::TearDown();
    }
    CHIDPlayer *m_pHIDPlayer = nullptr;
};

// Every "... (N similar lines left out: <quote>)" of the log that quotes sQuote, added up.
uint64 LeftOutCount(const std::string &sLog, const std::string &sQuote)
{
    std::regex re("\\.\\.\\. \\(([0-9]+) similar lines left out: " + sQuote + "\\)");
    uint64 n = 0;
    for (std::sregex_iterator it(sLog.begin(), sLog.end(), re), end; it != end; ++it)
        n += std::stoull((*it)[1].str());
    return n;
}

size_t Occurrences(const std::string &sText, const std::string &sWhat)
{
    size_t n = 0;
    for (size_t i = sText.find(sWhat); i != std::string::npos; i = sText.find(sWhat, i + 1))
        ++n;
    return n;
}

} // namespace

// A host sends remote-HID messages whose command cannot be parsed, each of which logs an error
// line: the log holds the stream's own lines, a bounded number of the error, and reports that
// account for every one left out. A million of them once wrote 72 MB; k_nBadMessages lines of
// the error (over 70 bytes each) pass the file limit (k_cbStreamClientLogFileLimit, 8 MiB) by a
// quarter where nothing leaves them out, so both the size bound and the absence of a ".1" still
// fail on a log that takes them all, at a seventh of the million's time.
TEST_F(StreamClientLogFloodRegressions, FloodOfBadHIDCommandsLeavesASmallLogThatCountsWhatItLeftOut)
{
    constexpr int k_nBadMessages = 150000;
    static_assert(k_nBadMessages * 70ll > k_cbStreamClientLogFileLimit * 5 / 4, "the flood passes the file limit");
    constexpr int k_nBatch = 250;
    static_assert(k_nBatch <= (int)k_nHIDMaxQueuedMessages, "a batch fits in the HID queue");
    CLogFolder folder;
    InstallStreamClientLogHooks(&m_Client);
    StartStreaming();
    KbaseSetTestClockNanoseconds(KbaseReadBootClockNanoseconds());

    CRemoteHIDMsg msg;
    msg.set_data("\xFF\xFF\xFF");
    const std::string sBad = msg.SerializeAsString();
    // The stream time the flood takes: the client's frames run 1 ms apart, for the host's pacer.
    uint64 nStreamTime = 0;
    for (int nSent = 0; nSent < k_nBadMessages; nSent += k_nBatch) {
        for (int i = 0; i < k_nBatch; ++i)
            ASSERT_TRUE(m_Host.SendBytes(k_EStreamControlRemoteHID, sBad));
        for (int nPass = 0; m_pHIDPlayer->m_Forwarding.GetQueuedMessageCount() < (size_t)k_nBatch; ++nPass) {
            ASSERT_LT(nPass, 1000) << "after " << nSent << " messages";
            KbaseAdvanceTestClockNanoseconds(1000000ull);
            nStreamTime += 1000000ull;
            m_Client.RunFrame();
        }
        m_pHIDPlayer->m_Forwarding.ProcessQueuedMessages();
    }
    RemoveStreamClientLogHooks();

    const std::string sLog = ReadFile(folder.Path(""));
    EXPECT_LT(FileSize(folder.Path("")), 1024 * 1024);
    EXPECT_EQ(FileSize(folder.Path(".1")), -1) << "the log never came near its limit";
    EXPECT_NE(sLog.find("SDL: Session state Negotiating -> StreamStarting"), std::string::npos) << "the stream's own lines";
    const size_t nWritten = Occurrences(sLog, "SDL: Failed to parse CHIDMessageToRemote\n");
    EXPECT_GE(nWritten, (size_t)k_nLogLinesPerWindow);
    EXPECT_LE(nWritten, (size_t)((nStreamTime / k_nLogWindowNanoseconds + 1) * k_nLogLinesPerWindow));
    EXPECT_EQ(nWritten + LeftOutCount(sLog, "Failed to parse CHIDMessageToRemote"), (uint64)k_nBadMessages);
    EXPECT_EQ(m_Host.m_nDecryptFailures, 0);
}

// Lines past the file limit start a new log; the full one becomes ".1" and the one before that
// is dropped, so the stream keeps two files at most, the newest lines in order across them. The
// first line of a process moves the log to ".last" and drops the older part of the run before.
TEST(StreamClientLogBoundRegressions, FullLogMovesAsideAndAtMostTwoFilesRemain)
{
    CLogFolder folder;
    { std::ofstream(folder.Path("")) << "previous run\n"; }
    { std::ofstream(folder.Path(".1")) << "older part of the previous run\n"; }
    const std::string sPad(200, 'p');
    const int nLines = (int)(2.5 * (double)k_cbStreamClientLogFileLimit / (double)(sPad.size() + 40));
    for (int i = 0; i < nLines; ++i)
        WriteLogLine(("line " + std::to_string(i) + " " + sPad).c_str(), true);

    const int64 cbLog = FileSize(folder.Path("")), cbOlder = FileSize(folder.Path(".1"));
    EXPECT_GT(cbLog, 0);
    EXPECT_LE(cbLog, k_cbStreamClientLogFileLimit + 512);
    EXPECT_GE(cbOlder, k_cbStreamClientLogFileLimit);
    EXPECT_LE(cbOlder, k_cbStreamClientLogFileLimit + 512);
    EXPECT_EQ(ReadFile(folder.Path(".last")), "previous run\n") << "a full log does not touch the previous run's";
    // The newest line ends the log and the line before the log's first one ends ".1".
    const std::string sLog = ReadFile(folder.Path(""));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sLog, m, std::regex("SDL: line ([0-9]+) ")));
    const int nFirst = std::stoi(m[1].str());
    EXPECT_NE(sLog.find("SDL: line " + std::to_string(nLines - 1) + " "), std::string::npos);
    EXPECT_NE(ReadFile(folder.Path(".1")).find("SDL: line " + std::to_string(nFirst - 1) + " " + sPad + "\n"),
              std::string::npos);
    EXPECT_EQ(sLog.find("SDL: line 0 "), std::string::npos);

    // The next process: the log becomes ".last", the older part goes.
    ResetStreamClientLogForTesting();
    WriteLogLine("next process", true);
    EXPECT_EQ(FileSize(folder.Path(".last")), cbLog);
    EXPECT_EQ(FileSize(folder.Path(".1")), -1);
    EXPECT_NE(ReadFile(folder.Path("")).find("SDL: next process\n"), std::string::npos);
}
