// A scripted ICE module for the glue's tests: it exports CreateWebRTCICESession (version 3) like
// the libnice stand-in, but gathers, checks and sends nothing by itself. Each session has a
// thread that reads commands from a control socket (an abstract Unix datagram socket named
// "kl-scripted-ice-<pid>-<local ufrag>") and makes the delegate calls they ask for from that
// thread, so a test decides what the library sees and when, while the test's own thread may
// hold the library's locks. Datagrams the library sends go to the linked peer session's inbox
// and reach that session's delegate only on its "flush" command, in order.
//
// Commands (one per datagram; every one is answered "ok ..." or "err ..." after its delegate
// calls have returned):
//   gather <type> <candidate text>       OnLocalCandidateGathered
//   writable <0|1>                       set the writable state, OnWritableStateChanged
//   route <ok> <local> <remote> <addr> <ping>   set GetRoute's answer ("-": no address) and
//                                        GetPing's, OnRouteChanged
//   log <priority> <text>                Log(priority, "%s", text)
//   datagram <size>                      OnData with that many zero bytes
//   link <peer ufrag>                    BSendData goes to that session's inbox
//   flush [<n>]                          OnData for every (at most n) inbox datagram in order:
//                                        "ok <delivered>"
//   stat                                 "ok <sent> <last sent size> <inbox> <remote ufrag>
//                                        <remote password> <remote candidates>" ("-" for unset)
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "kelvonetworkingsockets/iicesession.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// Largest control datagram.
constexpr size_t k_cbMaxCommand = 4096;

class CScriptedICESession;

// Live sessions by local ufrag, for links. Guards every session's inbox too.
std::mutex g_mutexSessions;
std::map<std::string, CScriptedICESession *> g_mapSessions;

class CScriptedICESession final : public IICESession
{
public:
    CScriptedICESession(const ICESessionConfig &config, IICESessionDelegate *pDelegate)
        : m_pDelegate(pDelegate), m_sUfrag(config.m_pszLocalUsername ? config.m_pszLocalUsername : "")
    {
    }

    // A session with its control socket bound and its thread started; null when the socket
    // could not be made (nothing is left open).
    static CScriptedICESession *Create(const ICESessionConfig &config, IICESessionDelegate *pDelegate)
    {
        auto *p = new CScriptedICESession(config, pDelegate);
        if (!p->BStart()) {
            delete p;
            return nullptr;
        }
        return p;
    }

private:
    // Binds the control socket and starts the thread. False: nothing is left open.
    bool BStart()
    {
        m_fdControl = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_fdWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sName = "kl-scripted-ice-" + std::to_string(getpid()) + "-" + m_sUfrag;
        if (m_fdControl < 0 || m_fdWake < 0 || sName.size() + 1 > sizeof(addr.sun_path)) {
            CloseFds();
            return false;
        }
        std::memcpy(addr.sun_path + 1, sName.data(), sName.size());
        const socklen_t cbAddr = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + sName.size());
        if (bind(m_fdControl, reinterpret_cast<sockaddr *>(&addr), cbAddr) != 0) {
            CloseFds();
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(g_mutexSessions);
            g_mapSessions[m_sUfrag] = this;
        }
        m_thread = std::thread([this] { ThreadMain(); });
        return true;
    }

public:
    void Destroy() override
    {
        {
            std::lock_guard<std::mutex> lock(g_mutexSessions);
            g_mapSessions.erase(m_sUfrag);
        }
        const uint64_t one = 1;
        if (write(m_fdWake, &one, sizeof(one)) != ssize_t(sizeof(one)))
            std::abort();
        m_thread.join();
        CloseFds();
        delete this;
    }
    bool GetWritableState() override { return m_bWritable.load(); }
    int GetPing() override { return m_nPing.load(); }
    bool GetRoute(EICECandidateType &eLocal, EICECandidateType &eRemote, char (&szAddr)[64]) override
    {
        std::lock_guard<std::mutex> lock(m_mutexState);
        if (!m_bRoute)
            return false;
        eLocal = EICECandidateType(m_nLocalType);
        eRemote = EICECandidateType(m_nRemoteType);
        std::snprintf(szAddr, sizeof(szAddr), "%s", m_sRouteAddr.c_str());
        return true;
    }
    void SetRemoteAuth(const char *pszUfrag, const char *pszPwd) override
    {
        std::lock_guard<std::mutex> lock(m_mutexState);
        m_sRemoteUfrag = pszUfrag ? pszUfrag : "";
        m_sRemotePwd = pszPwd ? pszPwd : "";
    }
    EICECandidateType AddRemoteIceCandidate(const char *) override
    {
        std::lock_guard<std::mutex> lock(m_mutexState);
        ++m_nRemoteCandidates;
        return k_EICECandidateType_IPv4HostPrivate;
    }
    bool BSendData(const void *pData, int cbData) override
    {
        std::string sPeer;
        {
            std::lock_guard<std::mutex> lock(m_mutexState);
            ++m_nSent;
            m_cbLastSent = cbData;
            sPeer = m_sPeer;
        }
        std::lock_guard<std::mutex> lock(g_mutexSessions);
        auto it = g_mapSessions.find(sPeer);
        if (it != g_mapSessions.end())
            it->second->m_dequeInbox.emplace_back(static_cast<const char *>(pData), size_t(cbData));
        return true;
    }

private:
    ~CScriptedICESession() override = default;

    void CloseFds()
    {
        if (m_fdControl >= 0)
            close(m_fdControl);
        if (m_fdWake >= 0)
            close(m_fdWake);
        m_fdControl = m_fdWake = -1;
    }

    void ThreadMain()
    {
        char buf[k_cbMaxCommand + 1];
        for (;;) {
            pollfd fds[2] = {{m_fdControl, POLLIN, 0}, {m_fdWake, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            sockaddr_un from{};
            socklen_t cbFrom = sizeof(from);
            const ssize_t cb =
                recvfrom(m_fdControl, buf, k_cbMaxCommand, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &cbFrom);
            if (cb < 0)
                continue;
            const std::string sReply = Execute(std::string(buf, size_t(cb)));
            sendto(m_fdControl, sReply.data(), sReply.size(), 0, reinterpret_cast<sockaddr *>(&from), cbFrom);
        }
    }

    // Runs one command on this thread; returns the answer.
    std::string Execute(const std::string &s)
    {
        const size_t iSpace = s.find(' ');
        const std::string sVerb = s.substr(0, iSpace);
        const std::string sArgs = iSpace == std::string::npos ? "" : s.substr(iSpace + 1);
        if (sVerb == "gather") {
            char *pEnd = nullptr;
            const unsigned long nType = std::strtoul(sArgs.c_str(), &pEnd, 0);
            const char *pszText = *pEnd == ' ' ? pEnd + 1 : pEnd;
            m_pDelegate->OnLocalCandidateGathered(EICECandidateType(nType), pszText);
        } else if (sVerb == "writable") {
            m_bWritable.store(sArgs == "1");
            m_pDelegate->OnWritableStateChanged();
        } else if (sVerb == "route") {
            int bOK = 0, nPing = -1;
            unsigned nLocal = 0, nRemote = 0;
            char szAddr[64] = {};
            if (std::sscanf(sArgs.c_str(), "%d %i %i %63s %d", &bOK, &nLocal, &nRemote, szAddr, &nPing) != 5)
                return "err route";
            {
                std::lock_guard<std::mutex> lock(m_mutexState);
                m_bRoute = bOK != 0;
                m_nLocalType = nLocal;
                m_nRemoteType = nRemote;
                m_sRouteAddr = std::strcmp(szAddr, "-") == 0 ? "" : szAddr;
            }
            m_nPing.store(nPing);
            m_pDelegate->OnRouteChanged();
        } else if (sVerb == "log") {
            char *pEnd = nullptr;
            const long nPriority = std::strtol(sArgs.c_str(), &pEnd, 10);
            m_pDelegate->Log(int(nPriority), "%s", *pEnd == ' ' ? pEnd + 1 : pEnd);
        } else if (sVerb == "datagram") {
            const std::string sZeros(std::strtoul(sArgs.c_str(), nullptr, 10) % (k_cbMaxCommand + 1), '\0');
            m_pDelegate->OnData(sZeros.data(), int(sZeros.size()));
        } else if (sVerb == "link") {
            std::lock_guard<std::mutex> lock(m_mutexState);
            m_sPeer = sArgs;
        } else if (sVerb == "flush") {
            const size_t nMax = sArgs.empty() ? SIZE_MAX : size_t(std::strtoul(sArgs.c_str(), nullptr, 10));
            std::deque<std::string> inbox;
            {
                std::lock_guard<std::mutex> lock(g_mutexSessions);
                while (!m_dequeInbox.empty() && inbox.size() < nMax) {
                    inbox.push_back(std::move(m_dequeInbox.front()));
                    m_dequeInbox.pop_front();
                }
            }
            for (const std::string &d : inbox)
                m_pDelegate->OnData(d.data(), int(d.size()));
            return "ok " + std::to_string(inbox.size());
        } else if (sVerb == "stat") {
            size_t nInbox = 0;
            {
                std::lock_guard<std::mutex> lock(g_mutexSessions);
                nInbox = m_dequeInbox.size();
            }
            std::lock_guard<std::mutex> lock(m_mutexState);
            auto OrDash = [](const std::string &x) { return x.empty() ? std::string("-") : x; };
            return "ok " + std::to_string(m_nSent) + " " + std::to_string(m_cbLastSent) + " " + std::to_string(nInbox) +
                   " " + OrDash(m_sRemoteUfrag) + " " + OrDash(m_sRemotePwd) + " " + std::to_string(m_nRemoteCandidates);
        } else {
            return "err unknown command";
        }
        return "ok";
    }

    IICESessionDelegate *m_pDelegate;
    const std::string m_sUfrag;
    int m_fdControl = -1, m_fdWake = -1;
    std::thread m_thread;
    std::atomic<bool> m_bWritable{false};
    std::atomic<int> m_nPing{-1};
    std::mutex m_mutexState; // the fields below
    bool m_bRoute = false;
    unsigned m_nLocalType = 0, m_nRemoteType = 0;
    std::string m_sRouteAddr, m_sRemoteUfrag, m_sRemotePwd, m_sPeer;
    int m_nSent = 0, m_cbLastSent = 0, m_nRemoteCandidates = 0;
    std::deque<std::string> m_dequeInbox; // under g_mutexSessions
};

} // namespace

extern "C" __attribute__((visibility("default"))) IICESession *
CreateWebRTCICESession(const ICESessionConfig &config, IICESessionDelegate *pDelegate, int nVersion)
{
    if (nVersion != k_nWebRTCICESessionVersion || !pDelegate)
        return nullptr;
    return CScriptedICESession::Create(config, pDelegate);
}
