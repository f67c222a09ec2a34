#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlstring.h"
#include "tests/common/testneeds.h"

namespace {

std::vector<std::string> g_log;

void Capture(void *, int, SDL_LogPriority, const char *message)
{
    g_log.push_back(message);
}

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kl-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = std::string(tmpl) + "/";
        SDL_LogGetOutputFunction(&m_oldFn, &m_oldData);
        SDL_LogSetOutputFunction(Capture, nullptr);
        g_log.clear();
    }
    void TearDown() override
    {
        SDL_LogSetOutputFunction(m_oldFn, m_oldData);
        std::string cmd = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    void WriteRaw(const std::string &name, const std::string &bytes)
    {
        std::ofstream(m_dir + name, std::ios::binary) << bytes;
    }
    std::string m_dir;
    SDL_LogOutputFunction m_oldFn = nullptr;
    void *m_oldData = nullptr;
};

TEST_F(FilesTest, EmptyAndMissingFiles)
{
    WriteRaw("empty", "");
    CUtlBuffer buf;
    EXPECT_TRUE(BReadFile(m_dir.c_str(), "empty", buf));
    EXPECT_EQ(buf.TellPut(), 0);
    ASSERT_NE(buf.Base(), nullptr);
    EXPECT_EQ(static_cast<const char *>(buf.Base())[0], '\0');
    EXPECT_TRUE(g_log.empty());

    EXPECT_FALSE(BReadFileToBuffer((m_dir + "empty").c_str(), buf));
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "Couldn't read data from " + m_dir + "empty"); // SDL drops the trailing line break

    g_log.clear();
    EXPECT_FALSE(BReadFile(m_dir.c_str(), "missing", buf));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(FilesTest, WriteCreatesFoldersAndReadsBack)
{
    CUtlBuffer buf;
    std::string payload(200000, 'x');
    payload[123] = '\0';
    buf.Put(payload.data(), int(payload.size()));
    std::string deep = m_dir + "a/b/c/";
    ASSERT_TRUE(BWriteFile(deep.c_str(), "data.bin", buf));
    EXPECT_TRUE(BIsDirectory((m_dir + "a/b/c").c_str()));

    CUtlBuffer in;
    ASSERT_TRUE(BReadFileFromPath((deep + "data.bin").c_str(), in));
    ASSERT_EQ(in.TellPut(), int(payload.size()));
    EXPECT_EQ(std::string(static_cast<const char *>(in.Base()), payload.size()), payload);
    EXPECT_TRUE(BFileExistsNonEmpty((deep + "data.bin").c_str()));
}

TEST_F(FilesTest, EmptyBufferWrites)
{
    CUtlBuffer empty;
    EXPECT_TRUE(BWriteFile(m_dir.c_str(), "zero", empty));
    EXPECT_TRUE(BPathExists((m_dir + "zero").c_str()));
    EXPECT_FALSE(BFileExistsNonEmpty((m_dir + "zero").c_str()));
    g_log.clear();
    EXPECT_FALSE(BWriteBufferToFile((m_dir + "zero2").c_str(), empty));
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "Couldn't write data to " + m_dir + "zero2");
}

TEST_F(FilesTest, PrivateFilesAreOwnerOnly)
{
    CUtlBuffer buf;
    buf.Put("secret", 6);
    ASSERT_TRUE(BWriteFilePrivate(m_dir.c_str(), "key.bin", buf));
    struct stat st;
    ASSERT_EQ(stat((m_dir + "key.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, UnwritableTargetLogsOpenFailure)
{
    CUtlBuffer buf;
    buf.Put("x", 1);
    // A folder where the file should be: opening for writing fails.
    ASSERT_TRUE(BCreateDirectory((m_dir + "dir").c_str()));
    g_log.clear();
    EXPECT_FALSE(BWriteFile(m_dir.c_str(), "dir", buf));
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "Couldn't open " + m_dir + "dir for writing");
}

TEST(FilePath, ResolvesRelativeAndDotComponents)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir("/tmp"), 0);
    struct Case {
        const char *path;
        const char *base;
        const char *expected;
    } cases[] = {
        {"a/./b/../c", nullptr, "/tmp/a/c"},
        {"/abs//x/./y", nullptr, "/abs/x/y"},
        {"f.txt", "/base/", "/base/f.txt"},
        {"f.txt", "/base", "/base/f.txt"},
        {"f.txt", "rel", "/tmp/rel/f.txt"},
        {nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        CFilePath p(c.path, c.base);
        EXPECT_STREQ(p.Get(), c.expected) << (c.path ? c.path : "(null)");
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(FilePath, CopyKeepsPathAndWideForm)
{
    CFilePath p("/x/y");
    CFilePath q(p);
    EXPECT_STREQ(q.Get(), "/x/y");
    EXPECT_STREQ(q.GetWide(), L"/x/y");
    CFilePath r;
    EXPECT_FALSE(r.IsValid());
    r = q;
    EXPECT_STREQ(r.Get(), "/x/y");
}

TEST_F(FilesTest, KbaseReadRefusesNothingSmallAndTrimsText)
{
    WriteRaw("t.txt", "  hello world \n\n");
    CUtlString s = ReadFileToString((m_dir + "t.txt").c_str());
    EXPECT_STREQ(s.Get(), "hello world");
    EXPECT_STREQ(ReadFileToString((m_dir + "none").c_str()).Get(), "");
}

TEST_F(FilesTest, MemoryStreamCollectsWrites)
{
    CUtlBuffer buf;
    SDL_RWops *io = OpenIOStreamOnBuffer(buf);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(SDL_RWwrite(io, "abcdef", 1, 6), 6u);
    EXPECT_EQ(SDL_RWseek(io, 2, RW_SEEK_SET), 2);
    EXPECT_EQ(SDL_RWwrite(io, "Z", 1, 1), 1u);
    char tmp[4];
    EXPECT_EQ(SDL_RWread(io, tmp, 1, 4), 0u);
    EXPECT_EQ(SDL_RWclose(io), 0);
    EXPECT_EQ(buf.TellMaxPut(), 6);
    EXPECT_EQ(std::string(static_cast<const char *>(buf.Base()), 6), "abZdef");
}

TEST(PrefPath, OverrideAndStability)
{
    SetPrefPathOverrideForTesting("/tmp/kl-pref-test");
    EXPECT_STREQ(GetPrefPath(), "/tmp/kl-pref-test/");
    SetPrefPathOverrideForTesting(nullptr);
    // The real folder: under the user's data folder, named by the organisation and the program.
    std::string first = GetPrefPath();
    const std::string sTail = "/Tarvo Corporation/KelvoLink/";
    ASSERT_GT(first.size(), sTail.size());
    EXPECT_EQ(first.substr(first.size() - sTail.size()), sTail);
    EXPECT_EQ(first, GetPrefPath());
}

} // namespace

namespace {
class FilesRegressions : public FilesTest
{
};
} // namespace

// The preferences tree holds the client's identity and its hosts: folders came out 0755 and files
// 0644 under the usual umask. Every writer now makes folders 0700 and files 0600, and an older
// file that others could read is closed when it is written again.
TEST_F(FilesRegressions, PreferenceFoldersAreOwnerOnlyWhateverTheUmask)
{
    mode_t old = umask(022);
    SetPrefPathOverrideForTesting(m_dir.c_str());
    CUtlBuffer buf;
    buf.PutString("text");
    const std::string sPrefs = GetPrefPath();
    EXPECT_TRUE(BWriteFile(sPrefs.c_str(), "device_id.txt", buf));
    EXPECT_TRUE(BWriteFile(sPrefs.c_str(), "0102030405060708/kelvoid.txt", buf));
    EXPECT_TRUE(BWriteFileToPath((sPrefs + "0102030405060708/network_addresses.txt").c_str(), buf));
    EXPECT_TRUE(BWriteBufferToFile((sPrefs + "a/b/c/paired_kelvoid.txt").c_str(), buf));
    EXPECT_TRUE(BWriteFileKbase(buf, (sPrefs + "d/e.bin").c_str(), 1));
    EXPECT_TRUE(BWriteFilePrivate(sPrefs.c_str(), "f/key.bin", buf));
    EXPECT_TRUE(BCreateDirectoryHierarchy((sPrefs + "g/h").c_str()));
    WriteRaw("old.txt", "x");
    chmod((m_dir + "old.txt").c_str(), 0644);
    EXPECT_TRUE(BWriteFile(sPrefs.c_str(), "old.txt", buf));
    umask(old);
    SetPrefPathOverrideForTesting(nullptr);

    int nFolders = 0, nFiles = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(m_dir)) {
        struct stat st;
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(st.st_mode & 07777, 0700u) << e.path();
            ++nFolders;
        } else {
            EXPECT_EQ(st.st_mode & 07777, 0600u) << e.path();
            ++nFiles;
        }
    }
    EXPECT_EQ(nFolders, 8);
    EXPECT_EQ(nFiles, 7);
    // A writer pointed at a device changes nothing about it.
    struct stat stNull;
    ASSERT_EQ(stat("/dev/null", &stNull), 0);
    EXPECT_TRUE(BWriteBufferToFile("/dev/null", buf));
    struct stat stAfter;
    ASSERT_EQ(stat("/dev/null", &stAfter), 0);
    EXPECT_EQ(stAfter.st_mode, stNull.st_mode);
}

// A regular file standing where a folder should be made counted as the folder made: creating
// the folder, or a folder hierarchy ending in it, reported success. Only a folder (or a link to
// one) counts now; a file in the way is a failure the caller sees.
TEST_F(FilesRegressions, AFileInTheWayOfAFolderIsAFailure)
{
    WriteRaw("plain", "x");
    ASSERT_TRUE(BCreateDirectory((m_dir + "dir").c_str()));
    ASSERT_EQ(symlink((m_dir + "dir").c_str(), (m_dir + "link").c_str()), 0);
    ASSERT_EQ(symlink((m_dir + "plain").c_str(), (m_dir + "filelink").c_str()), 0);
    struct Case {
        const char *m_pszName;
        bool m_bFolder; // BCreateDirectory and BCreateDirectoryHierarchy succeed
    } rgCases[] = {
        {"plain", false}, {"filelink", false}, {"plain/sub", false},
        {"dir", true},    {"link", true},      {"new/a/b", true},
    };
    for (const Case &c : rgCases) {
        const std::string sPath = m_dir + c.m_pszName;
        EXPECT_EQ(BCreateDirectoryHierarchy(sPath.c_str()), c.m_bFolder) << c.m_pszName;
        EXPECT_EQ(BCreateDirectory(sPath.c_str()), c.m_bFolder) << c.m_pszName;
        EXPECT_EQ(BIsDirectory(sPath.c_str()), c.m_bFolder) << c.m_pszName;
    }
    // The file itself is left as it was.
    std::ifstream in(m_dir + "plain");
    std::string sContents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sContents, "x");
}

// The kbase writer reported success whatever became of the bytes: on a full disk the data
// stays in the stream's buffer and fails when it is flushed or closed. Now that is a failure.
TEST_F(FilesRegressions, KbaseWriteToAFullDiskFails)
{
    KL_SKIP_UNLESS_MACHINE_HAS("dev-full", testneeds::BMachineHasDevFull(), "a device that is always full");
    struct stat st;
    CUtlBuffer buf;
    buf.Put("pairing secret", 14);
    EXPECT_FALSE(BWriteFileKbase(buf, "/dev/full", 0));
    EXPECT_FALSE(BWriteFileKbase(buf, "/dev/full", 1));
    // The same bytes to a real file still succeed, and read back whole.
    const std::string sPath = m_dir + "ok.bin";
    ASSERT_TRUE(BWriteFileKbase(buf, sPath.c_str(), 1));
    CUtlBuffer back;
    ASSERT_TRUE(BReadFileKbase(sPath.c_str(), back, false));
    EXPECT_EQ(std::string(static_cast<const char *>(back.Base()), size_t(back.TellPut())), "pairing secret");
    // An empty buffer writes an empty file.
    CUtlBuffer empty;
    ASSERT_TRUE(BWriteFileKbase(empty, sPath.c_str(), 0));
    ASSERT_EQ(stat(sPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

// A write that failed part-way (a full disk) used to leave the file cut short: settings, pairing
// keys and recorded input written again over a good file lost it. Each writer now replaces the
// file whole or not at all. The failure comes from a file size limit in a child process (the
// writer gets EFBIG past it); the old file must read as it was, with nothing left beside it.
TEST_F(FilesRegressions, AFailedWriteLeavesTheOldFileWhole)
{
    struct Writer {
        const char *m_pszName;
        bool (*m_pfnWrite)(const std::string &sFolder, const CUtlBuffer &buf);
    } rgWriters[] = {
        {"BWriteFile", [](const std::string &d, const CUtlBuffer &b) { return BWriteFile(d.c_str(), "f.bin", b); }},
        {"BWriteFileToPath", [](const std::string &d, const CUtlBuffer &b) { return BWriteFileToPath((d + "f.bin").c_str(), b); }},
        {"BWriteBufferToFile", [](const std::string &d, const CUtlBuffer &b) { return BWriteBufferToFile((d + "f.bin").c_str(), b); }},
        {"BWriteFilePrivate", [](const std::string &d, const CUtlBuffer &b) { return BWriteFilePrivate(d.c_str(), "f.bin", b); }},
        {"BWriteFileKbase", [](const std::string &d, const CUtlBuffer &b) { return BWriteFileKbase(b, (d + "f.bin").c_str(), 1); }},
    };
    const std::string sOld = "the settings the user had";
    CUtlBuffer big;
    for (int i = 0; i < 4096; ++i)
        big.PutChar('n');
    for (const Writer &w : rgWriters) {
        WriteRaw("f.bin", sOld);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {1024, 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            _exit(w.m_pfnWrite(m_dir, big) ? 1 : 0);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << w.m_pszName << " reported success";
        std::ifstream in(m_dir + "f.bin");
        std::string sNow((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(sNow, sOld) << w.m_pszName;
        int nEntries = 0;
        for (const auto &e : std::filesystem::directory_iterator(m_dir)) {
            (void)e;
            ++nEntries;
        }
        EXPECT_EQ(nEntries, 1) << w.m_pszName << " left a file beside the old one";
        struct stat st;
        ASSERT_EQ(stat((m_dir + "f.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << w.m_pszName;
        // Without the limit the same write replaces the file, still 0600.
        ASSERT_TRUE(w.m_pfnWrite(m_dir, big)) << w.m_pszName;
        ASSERT_EQ(stat((m_dir + "f.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 4096) << w.m_pszName;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << w.m_pszName;
    }
}

// When the preferences folder could not be made, GetPrefPath gave "" and every caller wrote its
// files into the current folder. Now the folder helpers fail on an empty folder, the path
// helpers on an empty path, PrefFilePath names nothing, and one line names the folder that
// could not be made. Run in a child process, whose preferences folder is its own to fail.
TEST_F(FilesRegressions, WithoutAPreferencesFolderNothingIsWrittenInTheCurrentFolder)
{
    WriteRaw("blocker", "a file where the data folder should be");
    const std::string sStartedIn = m_dir + "cwd";
    ASSERT_EQ(mkdir(sStartedIn.c_str(), 0700), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(sStartedIn.c_str()) != 0)
            _exit(10);
        setenv("XDG_DATA_HOME", (m_dir + "blocker/data").c_str(), 1);
        SetPrefPathOverrideForTesting(nullptr);
        CUtlBuffer buf;
        buf.PutString("bytes");
        int nFailures = 0;
        nFailures += *GetPrefPath() != '\0';
        nFailures += !PrefFilePath("device_id.txt").empty();
        nFailures += BWriteFile(GetPrefPath(), "device_id.txt", buf);
        nFailures += BWriteFilePrivate(GetPrefPath(), "secret_key.txt", buf);
        nFailures += BWriteFileToPath(PrefFilePath("streaming_settings.bin").c_str(), buf);
        nFailures += BWriteBufferToFile(PrefFilePath("streaming_stats.bin").c_str(), buf);
        std::ofstream("here.txt") << "x";
        nFailures += BReadFile(GetPrefPath(), "here.txt", buf);
        nFailures += BReadFileFromPath(PrefFilePath("here.txt").c_str(), buf);
        nFailures += BPathExists(PrefFilePath("").c_str());
        nFailures += BMoveAsideUnreadableFile(PrefFilePath("here.txt").c_str(), "test file");
        _exit(nFailures);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "helpers that acted without a preferences folder";
    std::string sLeft;
    for (const auto &entry : std::filesystem::directory_iterator(sStartedIn))
        sLeft += entry.path().filename().string() + " ";
    EXPECT_EQ(sLeft, "here.txt ") << "only the test's own file";
}
