// Process helpers: exit codes of shell children, and a launcher that passes every word literally.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kbase/files.h"
#include "kbase/platformtime.h"
#include "kbase/sysinfo.h"
#include "tempfolder.h"

namespace {

// Waits (without a time limit of its own; the test's time-out bounds it) for the exit code.
int ExitCodeOf(pid_t pid)
{
    int nCode = -12345;
    while (!KelvoThreadTools::ThreadGetProcessExitCode(pid, &nCode))
        ThreadSleep(1);
    return nCode;
}

TEST(Process, SpawnShellExitCodes)
{
    struct Case {
        const char *command;
        uint32 flags;
        int code;
    } cases[] = {
        {"exit 3", 0, 3},
        {"exit 0", k_nProcessSpawnNewSession, 0},
        {"kill -9 $$", 0, 255},                      // ended by a signal
        {"test \"$(ps -o sid= -p $$)\" -eq \"$(ps -o pid= -p $PPID)\"", k_nProcessSpawnNewSession, 0},
    };
    for (const Case &c : cases) {
        pid_t pid = ProcessSpawnShell(c.command, c.flags);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(ExitCodeOf(pid), c.code) << c.command;
    }
}

TEST(Process, ExistenceTerminationAndWaiting)
{
    EXPECT_FALSE(BProcessExists(0));
    EXPECT_TRUE(BProcessExists(ProcessGetCurrentId()));
    EXPECT_EQ(ProcessGetCurrentId(), getpid());

    // The command runs under `system`, in a shell below the spawned child: terminating the child
    // leaves that shell. It gets a session of its own, so the test can end what is left of it, and
    // it holds none of the test's output, which the test runner waits on.
    pid_t pid = ProcessSpawnShell("exec sleep 1000 </dev/null >/dev/null 2>&1", k_nProcessSpawnNewSession);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(BProcessExists(pid));
    EXPECT_FALSE(BWaitForProcessExit(pid, 0));
    int nCode = 0;
    EXPECT_FALSE(KelvoThreadTools::ThreadGetProcessExitCode(pid, &nCode));
    EXPECT_TRUE(ProcessTerminate(pid));
    EXPECT_TRUE(BWaitForProcessExit(pid, 600000));
    EXPECT_FALSE(BProcessExists(pid));
    kill(-pid, SIGKILL);

    // Reaped already: no such child.
    EXPECT_TRUE(KelvoThreadTools::ThreadGetProcessExitCode(pid, &nCode));
    EXPECT_EQ(nCode, -1);
    EXPECT_FALSE(ProcessRelease(0));
    EXPECT_TRUE(ProcessRelease(pid));
}

// The handle entries name the same processes as the ids: the current process, a running child, a
// reaped child and the ids that name no process answer alike through both.
TEST(Process, HandleEntriesAnswerAsTheIds)
{
    EXPECT_EQ(ProcessIdFromHandle(ProcessGetCurrentHandle()), getpid());
    EXPECT_EQ(ProcessGetCurrentSessionId(), 0u);

    pid_t running = ProcessSpawnShell("exec sleep 1000 </dev/null >/dev/null 2>&1", k_nProcessSpawnNewSession);
    ASSERT_GT(running, 0);
    pid_t ended = ProcessSpawnShell("exit 0", 0);
    ASSERT_GT(ended, 0);
    EXPECT_EQ(ExitCodeOf(ended), 0); // reaped: no such process any more
    for (pid_t pid : {getpid(), running, ended, pid_t(0), pid_t(-1), -getpgrp()}) {
        EXPECT_EQ(ProcessIdFromHandle(ProcessHandleFromId(pid)), pid);
        EXPECT_EQ(BProcessExists(ProcessHandleFromId(pid)), BProcessExists(pid)) << pid;
    }
    EXPECT_TRUE(BProcessExists(ProcessHandleFromId(running)));
    EXPECT_FALSE(BProcessExists(ProcessHandleFromId(ended)));
    EXPECT_TRUE(ProcessTerminate(running));
    EXPECT_TRUE(BWaitForProcessExit(running, 600000));
    kill(-running, SIGKILL);
    EXPECT_FALSE(BProcessExists(ProcessHandleFromId(running)));
}

TEST(Process, GroupIdsAreNotProcesses)
{
    // 0 and negative ids would reach the whole process group (or every process) through kill.
    pid_t child = ProcessSpawnShell("exit 5", 0);
    ASSERT_GT(child, 0);
    for (pid_t pid : {0, -1, -getpgrp()}) {
        EXPECT_FALSE(BProcessExists(pid)) << pid;
        EXPECT_FALSE(ProcessTerminate(pid)) << pid;
        EXPECT_FALSE(BWaitForProcessExit(pid, 0)) << pid;
        int nCode = 0;
        EXPECT_TRUE(KelvoThreadTools::ThreadGetProcessExitCode(pid, &nCode)) << pid;
        EXPECT_EQ(nCode, -1);
    }
    EXPECT_EQ(ExitCodeOf(child), 5);
}

class LaunchTest : public ::testing::Test
{
protected:
    bool Exists(const std::string &name) const { return BPathExists((m_dir + "/" + name).c_str()); }
    CTempFolder m_folder{"kl-launch"};
    const std::string m_dir = m_folder.Path();
};

TEST_F(LaunchTest, EveryWordReachesTheProgramLiterally)
{
    // Shell syntax in the argument text and the prefix stays inside one literal argument each.
    pid_t pid = ProcessLaunch("/usr/bin/touch",
                              "'a b' c;touch${IFS}pwned1 $(touch${IFS}pwned2) `touch${IFS}pwned3` d|e >f \"it's\"",
                              m_dir.c_str(), "env KL_SAFE=1;touch${IFS}pwned4");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(BWaitForProcessExit(pid, 600000));
    for (const char *name : {"a b", "c;touch${IFS}pwned1", "$(touch${IFS}pwned2)", "`touch${IFS}pwned3`", "d|e", ">f", "it's"})
        EXPECT_TRUE(Exists(name)) << name;
    for (const char *name : {"pwned1", "pwned2", "pwned3", "pwned4", "a", "b", "f"})
        EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(LaunchTest, RefusedLaunches)
{
    std::string file = m_dir + "/plain";
    ASSERT_EQ(system(("touch '" + file + "'").c_str()), 0);
    std::string longText(2048, 'x');
    std::string almost(1500, 'y');
    EXPECT_EQ(ProcessLaunch("/usr/bin/true", nullptr, file.c_str(), nullptr), 0);            // not a folder
    EXPECT_EQ(ProcessLaunch("/usr/bin/true", nullptr, (m_dir + "/none").c_str(), nullptr), 0);
    EXPECT_EQ(ProcessLaunch("/usr/bin/true", longText.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ProcessLaunch("/usr/bin/true", almost.c_str(), nullptr, almost.c_str()), 0);   // whole too long
    EXPECT_EQ(ProcessLaunch(nullptr, nullptr, nullptr, nullptr), 0);
}

// The entry with the extra flag launches and refuses exactly as the one without, whatever the flag.
TEST_F(LaunchTest, TheFlagOfTheSecondEntryChangesNothing)
{
    for (bool bFlag : {false, true}) {
        const std::string name = bFlag ? "with flag" : "without flag";
        pid_t pid = ProcessLaunch("/usr/bin/touch", ("'" + name + "' x;y").c_str(), m_dir.c_str(), nullptr, bFlag);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(BWaitForProcessExit(pid, 600000));
        EXPECT_TRUE(Exists(name)) << bFlag;
        EXPECT_TRUE(Exists("x;y")) << bFlag;
        EXPECT_EQ(ProcessLaunch("/usr/bin/true", nullptr, (m_dir + "/none").c_str(), nullptr, bFlag), 0);
        EXPECT_EQ(ProcessLaunch("/usr/bin/true", std::string(2048, 'x').c_str(), nullptr, nullptr, bFlag), 0);
    }
}

TEST_F(LaunchTest, LaunchedChildrenLeaveOtherExitCodesAlone)
{
    pid_t launched = ProcessLaunch("/usr/bin/true", nullptr, m_dir.c_str(), nullptr);
    ASSERT_GT(launched, 0);
    pid_t spawned = ProcessSpawnShell("exit 7", 0);
    ASSERT_GT(spawned, 0);
    EXPECT_TRUE(BWaitForProcessExit(launched, 600000));
    EXPECT_EQ(ExitCodeOf(spawned), 7);
}

} // namespace
