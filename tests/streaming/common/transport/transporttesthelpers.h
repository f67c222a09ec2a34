// Helpers of the stream transport tests: captured log lines and running a shell command.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "kutil/ipaddress.h"

#include "kbase/dbg.h"
#include "tests/common/netnssweep.h"
#include "tests/common/selfrerun.h"

// Collects every log line while it lives.
class CLogCapture
{
public:
    CLogCapture()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOldData);
        SDL_LogSetOutputFunction(&CLogCapture::Hook, nullptr);
    }
    ~CLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOldData); }
    int Count(const std::string &strText) const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        int n = 0;
        for (const std::string &s : Lines())
            if (s.find(strText) != std::string::npos)
                ++n;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

private:
    SDL_LogOutputFunction m_pfnOld = nullptr;
    void *m_pOldData = nullptr;
    static void Hook(void *, int, SDL_LogPriority, const char *pszText)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(pszText);
    }
    static std::mutex &Mutex()
    {
        static std::mutex s;
        return s;
    }
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> s;
        return s;
    }
};

inline std::string RunCommand(const std::string &strCommand) { return RunCommandOutput(strCommand); }

inline std::string ToHex(const unsigned char *p, size_t n)
{
    static const char k[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += k[p[i] >> 4];
        s += k[p[i] & 15];
    }
    return s;
}

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <thread>

// A network namespace of the test's own (kl-st-<pid>-<n>), removed again by the destructor.
// A test process that is killed (a ctest time-out) runs no destructor, so each new one first
// removes the namespaces of test processes that no longer exist. Needs root; BOK() is false
// otherwise.
class CTestNetns
{
public:
    explicit CTestNetns(const std::string &strSetup)
    {
        static int s_nCount = 0;
        m_strName = "kl-st-" + std::to_string(getpid()) + "-" + std::to_string(++s_nCount);
        if (geteuid() != 0)
            return;
        RemoveNamespacesOfEndedProcesses("kl-st");
        m_bOK = system(("ip netns add " + m_strName + " 2>/dev/null").c_str()) == 0;
        if (m_bOK && !strSetup.empty())
            m_bOK = system(("ip netns exec " + m_strName + " sh -c '" + strSetup + "' >/dev/null 2>&1").c_str()) == 0;
    }
    ~CTestNetns()
    {
        if (geteuid() == 0)
            system(("ip netns del " + m_strName + " 2>/dev/null").c_str());
    }
    bool BOK() const { return m_bOK; }
    // For ip netns exec and ip -n.
    const std::string &Name() const { return m_strName; }
    // Runs fn on a thread that has entered the namespace (sockets made there stay in it).
    bool BRunInside(const std::function<void()> &fn)
    {
        bool bEntered = false;
        std::thread t([&] {
            int fd = open(("/var/run/netns/" + m_strName).c_str(), O_RDONLY | O_CLOEXEC);
            bEntered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0)
                close(fd);
            if (bEntered)
                fn();
        });
        t.join();
        return bEntered;
    }

private:
    std::string m_strName;
    bool m_bOK = false;
};

// A plain test socket of one family bound to the loopback address.
struct PeerSocket
{
    explicit PeerSocket(int nFamily) : m_nFamily(nFamily)
    {
        m_fd = socket(nFamily, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_storage adr = Loopback(0);
        bind(m_fd, (sockaddr *)&adr, Len());
        socklen_t n = sizeof(adr);
        getsockname(m_fd, (sockaddr *)&adr, &n);
        m_nPort = ntohs(nFamily == AF_INET ? ((sockaddr_in *)&adr)->sin_port : ((sockaddr_in6 *)&adr)->sin6_port);
        timeval tv = {5, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~PeerSocket() { close(m_fd); }
    sockaddr_storage Loopback(uint16 nPort) const
    {
        sockaddr_storage adr = {};
        if (m_nFamily == AF_INET) {
            sockaddr_in *p = (sockaddr_in *)&adr;
            p->sin_family = AF_INET;
            p->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            p->sin_port = htons(nPort);
        } else {
            sockaddr_in6 *p = (sockaddr_in6 *)&adr;
            p->sin6_family = AF_INET6;
            p->sin6_addr = in6addr_loopback;
            p->sin6_port = htons(nPort);
        }
        return adr;
    }
    socklen_t Len() const { return m_nFamily == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6); }
    void SendTo(uint16 nPort, const void *p, size_t n)
    {
        sockaddr_storage adr = Loopback(nPort);
        sendto(m_fd, p, n, 0, (sockaddr *)&adr, Len());
    }
    CIPAndPort Address() const
    {
        CIPAndPort adr;
        sockaddr_storage s = Loopback(m_nPort);
        uint16 nPort;
        adr.BSetFromSockaddr((sockaddr *)&s, Len(), &nPort);
        adr.SetPort(nPort);
        return adr;
    }
    int m_nFamily;
    int m_fd;
    uint16 m_nPort;
};

