// The demo host as a child process for the session tests: started on an ephemeral loopback
// port with its own port file and message log, parsed log records, and an end that always reaps
// the process (the host also ends itself when its parent goes).
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kbase/ktypes.h"

extern char **environ;

// The session key both ends use unless a test gives the client another one.
inline const char k_szDemoSessionKeyHex[] = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
inline const std::string k_sDemoSessionKey(32, '\x5A');

// One line of the host's tab-separated message log: time, kind and the remaining fields.
struct DemoHostRecord_t
{
    uint64 m_nMs = 0;
    std::string m_sKind;
    std::vector<std::string> m_vecFields;
    std::string Field(size_t i) const { return i < m_vecFields.size() ? m_vecFields[i] : std::string(); }
};

class CDemoHostProcess
{
public:
    // Starts the host with a small, slow picture (these tests are about the session, not the
    // media) followed by the test's own switches, which may override those.
    explicit CDemoHostProcess(const std::vector<std::string> &vecSwitches)
    {
        static int s_nInstance = 0;
        m_sBase = std::string(testing::TempDir()) + "/demohost_" + std::to_string(getpid()) + "_" +
                  std::to_string(++s_nInstance);
        std::string sPortFile = m_sBase + ".port";
        m_sLog = m_sBase + ".log";
        unlink(sPortFile.c_str());
        std::vector<std::string> vecArgs = {std::string(KL_BINARY_DIR) + "/tools/demohost/demohost",
                                            "--key",    k_szDemoSessionKeyHex, "--port-file", sPortFile,
                                            "--message-log", m_sLog, "--width", "320", "--height", "240",
                                            "--framerate", "30", "--bitrate", "500"};
        vecArgs.insert(vecArgs.end(), vecSwitches.begin(), vecSwitches.end());
        std::vector<char *> vecArgv;
        for (std::string &s : vecArgs)
            vecArgv.push_back(s.data());
        vecArgv.push_back(nullptr);
        if (posix_spawn(&m_pid, vecArgv[0], nullptr, nullptr, vecArgv.data(), environ) != 0) {
            m_pid = -1;
            return;
        }
        // The host renames its port file into place once it is bound. A sanitized host on a
        // busy machine can take many seconds to start: wait up to 90 s, unless it exits first.
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (m_nPort == 0 && std::chrono::steady_clock::now() < tEnd) {
            std::ifstream f(sPortFile);
            int n = 0;
            if (f >> n) {
                m_nPort = (uint16)n;
                break;
            }
            int nStatus = 0;
            if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        unlink(sPortFile.c_str());
    }
    ~CDemoHostProcess()
    {
        Kill(SIGTERM);
        // A failed test shows what the host saw (its last records) before the log goes.
        if (::testing::Test::HasFailure()) {
            const std::vector<std::string> vecLines = LogLines();
            size_t nFirst = vecLines.size() > 40 ? vecLines.size() - 40 : 0;
            for (size_t i = nFirst; i < vecLines.size(); ++i)
                fprintf(stderr, "host log: %s\n", vecLines[i].substr(0, 300).c_str());
        }
        unlink(m_sLog.c_str());
    }
    CDemoHostProcess(const CDemoHostProcess &) = delete;
    CDemoHostProcess &operator=(const CDemoHostProcess &) = delete;

    uint16 GetPort() const { return m_nPort; }

    // Asks the host to end the current stream now, as its --duration would (SIGUSR1). A test
    // whose steps are done ends the stream with it instead of waiting out a fixed duration.
    void EndStream() const
    {
        if (m_pid > 0)
            kill(m_pid, SIGUSR1);
    }

    // Sends the signal and leaves the process as it is (SIGSTOP, SIGCONT: a host that freezes).
    void Signal(int nSignal) const
    {
        if (m_pid > 0)
            kill(m_pid, nSignal);
    }

    // Ends the process with the signal and reaps it; returns false when it was already gone.
    bool Kill(int nSignal)
    {
        if (m_pid <= 0)
            return false;
        kill(m_pid, nSignal);
        int nStatus = 0;
        waitpid(m_pid, &nStatus, 0);
        m_pid = -1;
        return true;
    }

    std::vector<DemoHostRecord_t> Records() const
    {
        std::vector<DemoHostRecord_t> vec;
        std::ifstream f(m_sLog);
        for (std::string sLine; std::getline(f, sLine);) {
            DemoHostRecord_t r;
            std::istringstream ss(sLine);
            std::string sField;
            if (!std::getline(ss, sField, '\t'))
                continue;
            r.m_nMs = strtoull(sField.c_str(), nullptr, 10);
            if (!std::getline(ss, r.m_sKind, '\t'))
                continue;
            while (std::getline(ss, sField, '\t'))
                r.m_vecFields.push_back(sField);
            vec.push_back(r);
        }
        return vec;
    }
    // Records of one kind ("event", "control", "stats", "data").
    std::vector<DemoHostRecord_t> Records(const std::string &sKind) const
    {
        std::vector<DemoHostRecord_t> vec;
        for (const DemoHostRecord_t &r : Records())
            if (r.m_sKind == sKind)
                vec.push_back(r);
        return vec;
    }
    // The first event whose text starts with the prefix, or empty.
    std::string Event(const std::string &sPrefix) const
    {
        for (const DemoHostRecord_t &r : Records("event"))
            if (r.Field(0).compare(0, sPrefix.size(), sPrefix) == 0)
                return r.Field(0);
        return std::string();
    }
    // Event() once the host has written it (it logs some events just after sending what the
    // client reacts to); empty when it has not after a few seconds.
    std::string WaitForEvent(const std::string &sPrefix) const
    {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::string s;
        while ((s = Event(sPrefix)).empty() && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return s;
    }
    // The message text of the last control (or stats) message of that type the host received.
    std::string Message(const std::string &sKind, int nType) const
    {
        std::string s;
        for (const DemoHostRecord_t &r : Records(sKind))
            if (r.Field(0) == std::to_string(nType))
                s = r.Field(2);
        return s;
    }
    // Records of one kind as text: the fields after the kind, joined by tabs.
    std::vector<std::string> Lines(const std::string &sKind) const
    {
        std::vector<std::string> vec;
        for (const DemoHostRecord_t &r : Records(sKind)) {
            std::string s;
            for (size_t i = 0; i < r.m_vecFields.size(); ++i)
                s += (i ? "\t" : "") + r.m_vecFields[i];
            vec.push_back(s);
        }
        return vec;
    }
    bool BHasLine(const std::string &sKind, const std::string &sStart) const
    {
        for (const std::string &s : Lines(sKind))
            if (s.compare(0, sStart.size(), sStart) == 0)
                return true;
        return false;
    }
    // The log file's lines as written.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> vec;
        std::ifstream f(m_sLog);
        for (std::string s; std::getline(f, s);)
            vec.push_back(s);
        return vec;
    }
    int CountMessages(const std::string &sKind, int nType) const
    {
        int n = 0;
        for (const DemoHostRecord_t &r : Records(sKind))
            n += r.Field(0) == std::to_string(nType);
        return n;
    }

private:
    pid_t m_pid = -1;
    uint16 m_nPort = 0;
    std::string m_sBase, m_sLog;
};
