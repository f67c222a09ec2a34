// kelvolink run as its own process under a private X server, for the player's end-to-end tests:
// its output goes to a file, the environment points it at the test's display and data folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/realwait.h"
#include "tests/common/xvfbdisplay.h"

// True, with *pReport saying how and what it wrote, once a kelvolink child of this test ended
// with a non-zero status or a signal; each such end is reported once.
inline bool BKelvolinkChildDied(std::string *pReport);

// Polls until the condition holds (bounded; the machine may be busy). When a kelvolink child
// has died meanwhile, the wait fails at once with its exit status and log instead of running
// out its bound.
inline bool WaitFor(const std::function<bool()> &fn, int nSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fn())
            return true;
        std::string sReport;
        if (BKelvolinkChildDied(&sReport)) {
            if (fn())
                return true;
            ADD_FAILURE() << sReport;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fn();
}

class CKelvolinkProcess
{
public:
    // vecEnv adds to (and, for SDL_*, replaces) the inherited environment; by default there is no
    // sound device. The output goes to sPrefs/sOutName.
    CKelvolinkProcess(const CXvfbDisplay &xvfb, const std::vector<std::string> &vecArgs, const std::string &sPrefs,
                      const std::vector<std::string> &vecExtraEnv = {"SDL_AUDIODRIVER=dummy"},
                      const std::string &sOutName = "kelvolink.out")
        : m_sOut(sPrefs + "/" + sOutName), m_sPrefs(sPrefs)
    {
        Live().push_back(this);
        std::vector<std::string> vecEnv = {"DISPLAY=" + xvfb.Display(), "XDG_DATA_HOME=" + sPrefs,
                                           // Libraries SDL loads and unloads at run time keep blocks
                                           // that cannot be attributed; the player's own code is
                                           // leak-checked in process.
                                           "LSAN_OPTIONS=detect_leaks=0"};
        vecEnv.insert(vecEnv.end(), vecExtraEnv.begin(), vecExtraEnv.end());
        for (char **pp = environ; *pp; ++pp) {
            std::string s(*pp);
            if (s.rfind("DISPLAY=", 0) && s.rfind("XDG_DATA_HOME=", 0) && s.rfind("SDL_", 0) && s.rfind("LSAN_OPTIONS=", 0))
                vecEnv.push_back(s);
        }
        // The direct stream-client form: no shell, the stream client runs the rest of the list.
        std::vector<std::string> vecArgv = {std::string(KL_BINARY_DIR) + "/shell/kelvolink", "streaming_client"};
        vecArgv.insert(vecArgv.end(), vecArgs.begin(), vecArgs.end());
        std::vector<char *> argv, envp;
        for (std::string &s : vecArgv)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string &s : vecEnv)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CKelvolinkProcess()
    {
        Forget();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CKelvolinkProcess(const CKelvolinkProcess &) = delete;
    CKelvolinkProcess &operator=(const CKelvolinkProcess &) = delete;

    // False once it has ended (its exit status is then kept).
    bool BRunning()
    {
        int nStatus = 0;
        if (m_pid > 0 && waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            m_nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
        }
        return m_pid > 0;
    }
    // How it ended, and the end of its output and of its log, for a failure message.
    std::string Report() const
    {
        auto Tail = [](const std::string &s) { return s.size() > 8192 ? "..." + s.substr(s.size() - 8192) : s; };
        std::string sHow = m_nSignal ? "was killed by signal " + std::to_string(m_nSignal)
                                     : "ended with exit status " + std::to_string(m_nExit);
        return "kelvolink " + sHow + " while the test waited\n--- its output:\n" + Tail(Output()) +
               "\n--- its log:\n" + Tail(ReadFile(m_sPrefs + "/Tarvo Corporation/KelvoLink/streaming_client.log"));
    }
    // The live children, for BKelvolinkChildDied.
    static std::vector<CKelvolinkProcess *> &Live()
    {
        static std::vector<CKelvolinkProcess *> s_vec;
        return s_vec;
    }
    // A death not yet reported: once it is, or once the test ends the child itself, it is not
    // looked at again.
    bool BDiedUnreported()
    {
        if (m_bForgotten || BRunning() || (m_nExit == 0 && m_nSignal == 0))
            return false;
        Forget();
        return true;
    }
    // The exit status once it ended by itself within the bound; -1 otherwise.
    int Wait(int nSeconds)
    {
        bool bEnded = WaitFor([&] { return !BRunning(); }, nSeconds);
        if (bEnded)
            Forget(); // the test has seen the end: it is no death to report
        return bEnded ? m_nExit : -1;
    }
    // Asks it to quit, and kills it when it has not within ten seconds.
    void End()
    {
        Forget();
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int nStatus;
        for (int i = 0; i < 200 && waitpid(m_pid, &nStatus, WNOHANG) != m_pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (kill(m_pid, 0) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &nStatus, 0);
        }
        m_pid = -1;
    }
    std::string Output() const { return ReadFile(m_sOut); }

private:
    void Forget()
    {
        std::vector<CKelvolinkProcess *> &vec = Live();
        vec.erase(std::remove(vec.begin(), vec.end(), this), vec.end());
        m_bForgotten = true;
    }
    std::string m_sOut;
    std::string m_sPrefs;
    pid_t m_pid = -1;
    int m_nExit = -1;
    int m_nSignal = 0;
    bool m_bForgotten = false;
};

inline bool BKelvolinkChildDied(std::string *pReport)
{
    for (CKelvolinkProcess *p : CKelvolinkProcess::Live())
        if (p->BDiedUnreported()) {
            *pReport = p->Report();
            return true;
        }
    return false;
}
