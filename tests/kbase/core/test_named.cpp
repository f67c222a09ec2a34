// Named synchronisation objects live in the kernel's System V semaphore table. These tests run
// in a private IPC namespace: each test, as ctest starts it, runs again under `unshare --ipc`,
// so the table it fills, shrinks and cleans up is its own alone.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/threadsync.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"

namespace {

const char k_szInnerRunVariable[] = "KL_TEST_IN_PRIVATE_IPC_NAMESPACE";

bool BInnerRun()
{
    return getenv(k_szInnerRunVariable) != nullptr;
}

std::vector<std::string> g_asserts;
bool RecordAssert(const char *pszMessage, const char *, int)
{
    g_asserts.push_back(pszMessage);
    return true;
}

class NamedInNamespace : public ::testing::Test
{
protected:
    // The outer run (what ctest starts) runs the test again in a new IPC namespace and passes or
    // fails by that run; the test's body then returns at once (BOuterRun()).
    void SetUp() override
    {
        if (!BInnerRun()) {
            KL_SKIP_UNLESS_MACHINE_HAS("ipcns", testneeds::BMachineMakesIpcNamespaces(),
                                       "the semaphore table the tests fill and clean up is a namespace's own");
            const ::testing::TestInfo *pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
            bool bPassed = false;
            const std::string sOutput =
                RunSelfInNewNamespace("--ipc", std::string(k_szInnerRunVariable) + "=1",
                                      std::string(pInfo->test_suite_name()) + "." + pInfo->name(), 1, &bPassed);
            EXPECT_TRUE(bPassed) << sOutput;
            return;
        }
        g_asserts.clear();
        SetAssertHookForTesting(RecordAssert);
        setenv("USER", "kltest", 1);
    }
    void TearDown() override { SetAssertHookForTesting(nullptr); }
    static bool BOuterRun() { return !BInnerRun(); }
    static bool BAsserted(const std::string &text)
    {
        for (auto &line : g_asserts)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    static bool BSetExists(const char *pszSemName)
    {
        return semget(key_t(KbaseNamedObjectKey(pszSemName, false)), 0, 0) >= 0;
    }
    // Runs fn in a child process that then ends at once with _exit: objects that fn leaves on
    // the heap are never destroyed, so the semaphore sets they made stay behind as orphans.
    template <class FN>
    static void InDyingChild(FN fn)
    {
        pid_t pid = fork();
        if (pid == 0) {
            fn();
            _exit(0);
        }
        int nStatus = 0;
        waitpid(pid, &nStatus, 0);
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
};

TEST_F(NamedInNamespace, KeyIsTheCrcOfNameAndUser)
{
    if (BOuterRun())
        return;
    // CRC-32 of "123456789" is 0xCBF43926 however the text is split between name and user.
    struct {
        const char *name;
        const char *user; // nullptr: unset
        bool allUsers;
        uint32 key;
    } const table[] = {
        {"123456789", nullptr, false, 0xCBF43926u},
        {"123456789", "", false, 0xCBF43926u},
        {"12345", "6789", false, 0xCBF43926u},
        {"123456789", "someone", true, 0xCBF43926u},
        {"", nullptr, false, 0x00000000u},
    };
    for (const auto &row : table) {
        if (row.user)
            setenv("USER", row.user, 1);
        else
            unsetenv("USER");
        EXPECT_EQ(KbaseNamedObjectKey(row.name, row.allUsers), row.key) << row.name;
    }
    EXPECT_EQ(KbaseNamedObjectKey(nullptr, false), 0xFFFFFFFFu);
    EXPECT_EQ(~Crc32ContinueNibbles(0xFFFFFFFFu, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST_F(NamedInNamespace, EventsAcrossObjectsAndProcesses)
{
    if (BOuterRun())
        return;
    {
        CThreadEvent first("auto", false, false), second("auto", false, false);
        ASSERT_FALSE(first.BIsUnusable());
        EXPECT_TRUE(first.BIsSemaphoreOwner());
        EXPECT_FALSE(second.BIsSemaphoreOwner());
        EXPECT_STREQ(first.GetSemaphoreName(), "/eauto");
        EXPECT_FALSE(second.Check());
        first.Set();
        first.Set(); // still one token
        EXPECT_TRUE(second.Wait(0));
        EXPECT_FALSE(first.Wait(0));

        // Set from another process, waited for here.
        InDyingChild([] {
            CThreadEvent other("auto", false, false);
            ThreadSleep(20);
            other.Set();
        });
        EXPECT_TRUE(first.Wait(5000));

        // Asking for the other reset kind under the same name keeps the existing kind.
        CThreadEvent manual("auto", false, true);
        EXPECT_TRUE(BAsserted("the same event name (auto) was created as both manual and auto reset"));
        EXPECT_STREQ(manual.GetSemaphoreName(), "/eauto");
    }
    EXPECT_FALSE(BSetExists("/eauto")); // the owner removed it

    CThreadEvent manual("man", false, true);
    EXPECT_STREQ(manual.GetSemaphoreName(), "/emman");
    manual.Set();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Check());

    uint64 nStart = GetTimeNanoseconds();
    EXPECT_FALSE(manual.Wait(50));
    EXPECT_GE(GetTimeNanoseconds() - nStart, 50000000u);

    CThreadEvent unnamed("", false, false);
    EXPECT_TRUE(unnamed.BIsUnusable());
    EXPECT_TRUE(BAsserted("Attempting to create a named event with a null name"));

    std::string longName(5000, 'n');
    CThreadEvent truncated(longName.c_str(), false, false);
    EXPECT_TRUE(BAsserted("Assertion Failed: Semaphore name (/ennnn")); // the rest is cut at 511
    EXPECT_EQ(strlen(truncated.GetSemaphoreName()), 4096u);
}

TEST_F(NamedInNamespace, CountingSemaphore)
{
    if (BOuterRun())
        return;
    CThreadSemaphore semaphore(2, 5);
    ASSERT_FALSE(semaphore.BIsUnusable());
    EXPECT_TRUE(semaphore.BIsSemaphoreOwner());
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Release(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));

    struct {
        int32 initial, max;
        const char *message;
    } const bad[] = {{0, 0, "Invalid max value for semaphore"},
                     {-1, 3, "Invalid initial value for semaphore"},
                     {4, 3, "Invalid initial value for semaphore"}};
    for (const auto &row : bad) {
        g_asserts.clear();
        CThreadSemaphore invalid(row.initial, row.max);
        EXPECT_TRUE(invalid.BIsUnusable());
        EXPECT_TRUE(BAsserted(row.message)) << row.message;
    }
}

TEST_F(NamedInNamespace, FullMutexSharedByName)
{
    if (BOuterRun())
        return;
    CThreadFullMutex owner(true, "/kl-mutex");
    ASSERT_FALSE(owner.BIsUnusable());
    EXPECT_TRUE(owner.BIsSemaphoreOwner());
    CThreadFullMutex other(false, "C:/kl-mutex"); // the drive prefix is dropped
    EXPECT_FALSE(other.BIsSemaphoreOwner());
    EXPECT_FALSE(other.Wait(0));
    owner.Release();
    EXPECT_TRUE(other.Wait(0));
    EXPECT_FALSE(owner.Wait(0));

    // A process that dies holding the mutex gives it back (undo on exit).
    other.Release();
    InDyingChild([] {
        CThreadFullMutex child(false, "/kl-mutex");
        child.Wait();
    });
    EXPECT_TRUE(owner.Wait(1000));
    owner.Release();

    CThreadFullMutex badName(false, "relative");
    EXPECT_FALSE(g_asserts.empty());
    g_asserts.clear();
    CThreadFullMutex inheritable(false, nullptr, false, true);
    EXPECT_TRUE(BAsserted("POSIX does not support inheriting full mutexes"));
}

TEST_F(NamedInNamespace, OrphansAreReplacedAndOnlyOursAreCleanedUp)
{
    if (BOuterRun())
        return;
    // An orphaned set with our name is removed and made anew on open.
    InDyingChild([] { new CThreadEvent("reborn", false, false); });
    ASSERT_TRUE(BSetExists("/ereborn"));
    {
        CThreadEvent reborn("reborn", false, false);
        EXPECT_TRUE(reborn.BIsSemaphoreOwner());
    }

    // Shrink this namespace's table to 8 sets and fill it: 4 sets of another program, 1 of ours
    // in use, 3 of ours left behind by a dead process.
    {
        std::ofstream limits("/proc/sys/kernel/sem");
        limits << "250 32000 32 8";
    }
    std::vector<int> foreign;
    for (int i = 0; i < 4; ++i) {
        int id = semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
        ASSERT_GE(id, 0);
        foreign.push_back(id);
    }
    CThreadEvent inUse("inuse", false, false);
    inUse.Set();
    InDyingChild([] {
        for (const char *name : {"dead1", "dead2", "dead3"})
            new CThreadEvent(name, false, false);
    });
    ASSERT_LT(semget(IPC_PRIVATE, 1, IPC_CREAT | 0600), 0); // the table is full

    CThreadEvent fresh("fresh", false, false);
    EXPECT_FALSE(fresh.BIsUnusable());
    for (int id : foreign)
        EXPECT_EQ(semctl(id, 0, GETVAL), 0) << "another program's set was removed";
    EXPECT_TRUE(BSetExists("/einuse"));
    EXPECT_TRUE(inUse.Wait(0));
    int nDeadLeft = 0;
    for (const char *name : {"/edead1", "/edead2", "/edead3"})
        nDeadLeft += BSetExists(name) ? 1 : 0;
    EXPECT_EQ(nDeadLeft, 0);
    for (int id : foreign)
        semctl(id, 0, IPC_RMID);
}

} // namespace
