// A private X server for tests that open real windows: Xvfb on a display it picks itself
// (-displayfd), 1920x1080x24, ended by pid when the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::string sFd = std::to_string(fds[1]);
        std::vector<std::string> vecArgs = {"/usr/bin/Xvfb", "-displayfd", sFd, "-screen", "0", pszScreen,
                                            "-nolisten", "tcp", "-noreset"};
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
    }
    CXvfbDisplay(const CXvfbDisplay &) = delete;
    CXvfbDisplay &operator=(const CXvfbDisplay &) = delete;

    bool BValid() const { return !m_sDisplay.empty(); }
    // ":N"
    const std::string &Display() const { return m_sDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_sDisplay;
};
