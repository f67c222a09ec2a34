// A helper program run by a test, its standard output and error going to one file. The process
// is ended and reaped when the object goes. It runs in a process group of its own, and ending it
// ends the whole group: a shell pipeline's programs (`sh -c "printf ... | knlecho ..."`) would
// otherwise outlive the shell and go on running after the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

class CChildProcess
{
public:
    CChildProcess(const std::vector<std::string> &vecArgs, const std::string &sOutputPath) : m_sOutput(sOutputPath)
    {
        std::vector<std::string> vecCopy = vecArgs;
        std::vector<char *> vecArgv;
        for (std::string &s : vecCopy)
            vecArgv.push_back(s.data());
        vecArgv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawn(&m_pid, vecArgv[0], &actions, &attr, vecArgv.data(), environ) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CChildProcess() { End(); }
    CChildProcess(const CChildProcess &) = delete;
    CChildProcess &operator=(const CChildProcess &) = delete;

    bool BStarted() const { return m_pid > 0; }
    // Sends the signal to the process while it runs. False when it has ended or kill failed.
    bool BSignal(int nSignal) const { return m_pid > 0 && kill(m_pid, nSignal) == 0; }
    // True once the process has ended (it is reaped then); *pnExit, when given, gets its exit
    // code at the moment it is reaped (-1 when a signal ended it).
    bool BExited(int *pnExit = nullptr)
    {
        if (m_pid <= 0)
            return true;
        int nStatus = 0;
        if (waitpid(m_pid, &nStatus, WNOHANG) != m_pid)
            return false;
        m_pid = -1;
        if (pnExit)
            *pnExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        return true;
    }
    std::string Output() const
    {
        std::ifstream f(m_sOutput);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    const std::string &OutputPath() const { return m_sOutput; }
    // SIGTERM to its group, then SIGKILL to the group if it has not gone after nGraceMs; always
    // reaped. Whatever of its group is left once it has gone gets SIGKILL, sent before it is
    // reaped so that its process id, and so the group's, cannot have gone to another process yet.
    // (A process that made a group of its own since is signalled by itself.)
    void End(int nGraceMs = 10000)
    {
        if (m_pid <= 0)
            return;
        SignalGroup(SIGTERM);
        for (int i = 0; i < nGraceMs / 10 && !BEndedUnreaped(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SignalGroup(SIGKILL);
        int nStatus = 0;
        waitpid(m_pid, &nStatus, 0);
        m_pid = -1;
    }

private:
    // True once the process has ended; it is left unreaped.
    bool BEndedUnreaped() const
    {
        siginfo_t info = {};
        return waitid(P_PID, (id_t)m_pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid;
    }
    void SignalGroup(int nSignal) const
    {
        if (kill(-m_pid, nSignal) != 0)
            kill(m_pid, nSignal);
    }

    pid_t m_pid = -1;
    std::string m_sOutput;
};
