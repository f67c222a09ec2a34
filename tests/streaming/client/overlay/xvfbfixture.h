// Starts Xvfb on a free display for a test suite (ended by pid) and SDL's video on it.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/common/keepgldriver.h"

class CXvfbSession {
public:
    bool BStart()
    {
        KeepSoftwareGLDriverLoaded();
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            close(fds[0]);
            std::string strFD = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", strFD.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   (char *)nullptr);
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients; allow a slow, busy machine.
        std::string strDisplay;
        struct pollfd pfd = {fds[0], POLLIN, 0};
        char ch;
        while (poll(&pfd, 1, 60000) > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n')
            strDisplay += ch;
        close(fds[0]);
        if (strDisplay.empty())
            return false;
        setenv("DISPLAY", (":" + strDisplay).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    void Stop()
    {
        SDL_Quit();
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};
