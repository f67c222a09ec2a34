// A private X server for tests that open real windows: Xvfb, 1920x1080x24, ended by pid when
// the object goes.
//
// The display number is claimed here, by its lock file, rather than left to Xvfb's own choice
// (-displayfd alone takes the lowest number whose socket is free). The sockets Xvfb checks are
// per network namespace, but its lock file and the keymap it compiles (named by the display) are
// shared by the whole machine: Xvfbs started in fresh namespaces all took :0 at once, and one of
// them failed with "Failed to activate virtual core keyboard". A lock file made with O_EXCL is one
// claim for every namespace; -displayfd still says when the server accepts connections.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "keepgldriver.h"

extern char **environ;

class CXvfbDisplay
{
public:
    // pszScreen: the screen's size and depth, "1920x1080x24" unless a test needs another.
    explicit CXvfbDisplay(const char *pszScreen = "1920x1080x24")
    {
        KeepSoftwareGLDriverLoaded();
        m_nClaimed = ClaimDisplayNumber();
        if (m_nClaimed < 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string sFd = std::to_string(fds[1]);
        std::vector<std::string> vecArgs = {"/usr/bin/Xvfb", ":" + std::to_string(m_nClaimed), "-displayfd", sFd,
                                            "-screen", "0", pszScreen, "-nolisten", "tcp", "-noreset"};
        std::vector<char *> argv;
        for (std::string &s : vecArgs)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Neither of the test's output streams: when the test process dies without ending it (a
        // sanitizer's halt), an Xvfb holding them would keep ctest waiting for the test's end.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // The lock names the server from now on, so that it stays claimed while an Xvfb outlives
        // a killed test, and is free once the server is gone.
        if (m_pid > 0)
            BWriteLock(LockPath(m_nClaimed), O_WRONLY | O_TRUNC, m_pid);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Xvfb writes the display number once it accepts connections (bounded: 60 s, busy CI).
        std::string sNumber;
        pollfd pfd{fds[0], POLLIN, 0};
        while (m_pid > 0 && poll(&pfd, 1, 60000) > 0) {
            char ch;
            if (read(fds[0], &ch, 1) != 1 || ch == '\n')
                break;
            sNumber += ch;
        }
        close(fds[0]);
        if (!sNumber.empty())
            m_sDisplay = ":" + sNumber;
    }
    ~CXvfbDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int nStatus;
            waitpid(m_pid, &nStatus, 0);
        }
        if (m_nClaimed >= 0)
            unlink(LockPath(m_nClaimed).c_str());
    }
    CXvfbDisplay(const CXvfbDisplay &) = delete;
    CXvfbDisplay &operator=(const CXvfbDisplay &) = delete;

    bool BValid() const { return !m_sDisplay.empty(); }
    // ":N"
    const std::string &Display() const { return m_sDisplay; }

private:
    static std::string LockPath(int nDisplay) { return "/tmp/.X" + std::to_string(nDisplay) + "-lock"; }
    // Writes pid to the lock file as X servers do (ten columns and a newline), opened with nFlags.
    // False, with errno from open, when it cannot be opened; false, the file removed, when the
    // write fails.
    static bool BWriteLock(const std::string &sLock, int nFlags, pid_t pid)
    {
        const int fd = open(sLock.c_str(), nFlags, 0644);
        if (fd < 0)
            return false;
        char szPid[16];
        const int cch = snprintf(szPid, sizeof(szPid), "%10d\n", int(pid));
        const bool bWritten = write(fd, szPid, size_t(cch)) == cch;
        close(fd);
        if (!bWritten)
            unlink(sLock.c_str());
        return bWritten;
    }
    // A display number whose lock file this process made, holding its pid as X servers write it;
    // a lock whose process has ended is taken over. From 100 up, above the numbers that servers
    // choosing for themselves start at, spread by pid. -1 when none of 2000 numbers is free.
    static int ClaimDisplayNumber()
    {
        const int nSpread = int(getpid() % 1000);
        for (int i = 0; i < 2000; ++i) {
            const int nDisplay = 100 + (nSpread + i) % 2000;
            const std::string sLock = LockPath(nDisplay);
            if (BWriteLock(sLock, O_WRONLY | O_CREAT | O_EXCL, getpid()))
                return nDisplay;
            if (errno != EEXIST)
                continue;
            FILE *pLock = fopen(sLock.c_str(), "r");
            int nOwner = 0;
            const bool bRead = pLock && fscanf(pLock, "%d", &nOwner) == 1;
            if (pLock)
                fclose(pLock);
            // A stale lock (its process is gone) is removed and the same number tried again.
            if (bRead && nOwner > 0 && kill(nOwner, 0) != 0 && errno == ESRCH && unlink(sLock.c_str()) == 0)
                --i;
        }
        return -1;
    }

    pid_t m_pid = -1;
    int m_nClaimed = -1;
    std::string m_sDisplay;
};
