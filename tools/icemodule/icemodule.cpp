// Our stand-in for the WebRTC ICE module: a shared object with the module's file name that
// exports CreateWebRTCICESession (version 3) over libnice. Each session is one libnice agent in
// RFC 5245 mode on its own GLib main-loop thread, with one stream of one UDP component: the
// local user-name fragment and password from the configuration, the first STUN server and every
// TURN server from it, controlling when the role is 0. Candidate lines go out without "a=" and
// come in with component 0 read as 1; BSendData is one send on the selected pair; the route is
// the selected pair's. Delegate calls come from the agent's thread and stop before Destroy
// returns. libnice does not report round-trip times, so the ping is the time from the first
// check to the component's connection (at least 1 ms).
#include <nice/agent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "kelvonetworkingsockets/iicesession.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// The candidate-type bit of a libnice candidate.
uint32_t TypeOf(const NiceCandidate *c)
{
    const bool b6 = nice_address_ip_version(&c->addr) == 6;
    switch (c->type) {
    case NICE_CANDIDATE_TYPE_RELAYED:
        return b6 ? k_EICECandidateType_IPv6Relay : k_EICECandidateType_IPv4Relay;
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE:
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE:
        return b6 ? k_EICECandidateType_IPv6Reflexive : k_EICECandidateType_IPv4Reflexive;
    case NICE_CANDIDATE_TYPE_HOST:
    default:
        return nice_address_is_private(&c->addr) ? (b6 ? k_EICECandidateType_IPv6HostPrivate
                                                       : k_EICECandidateType_IPv4HostPrivate)
                                                 : (b6 ? k_EICECandidateType_IPv6HostPublic
                                                       : k_EICECandidateType_IPv4HostPublic);
    }
}

// "host:port" after a "stun:"/"turn:" prefix; the port 3478 when none is given.
bool SplitServer(const char *pszText, const char *pszPrefix, std::string &sHost, unsigned &nPort)
{
    std::string s = pszText ? pszText : "";
    if (strncasecmp(s.c_str(), pszPrefix, strlen(pszPrefix)) == 0)
        s = s.substr(strlen(pszPrefix));
    nPort = 3478;
    const size_t iColon = s.rfind(':');
    if (iColon != std::string::npos && s.find(':') == iColon) {
        nPort = unsigned(std::atoi(s.c_str() + iColon + 1));
        s.resize(iColon);
    }
    sHost = s;
    return !sHost.empty() && nPort > 0 && nPort < 65536;
}

class CNiceICESession final : public IICESession
{
public:
    CNiceICESession(const ICESessionConfig &config, IICESessionDelegate *pDelegate)
        : m_pDelegate(pDelegate), m_nAllowed(config.m_nCandidateTypes)
    {
        m_pContext = g_main_context_new();
        m_pLoop = g_main_loop_new(m_pContext, FALSE);
        m_pAgent = nice_agent_new_full(m_pContext, NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_NONE);
        g_object_set(m_pAgent, "controlling-mode", config.m_nRole == 0 ? TRUE : FALSE, "upnp", FALSE, "ice-tcp", FALSE,
                     NULL);
        std::string sHost;
        unsigned nPort = 0;
        if (config.m_nSTUNServers > 0 && SplitServer(config.m_pSTUNServers[0], "stun:", sHost, nPort))
            g_object_set(m_pAgent, "stun-server", sHost.c_str(), "stun-server-port", nPort, NULL);
        m_nStream = nice_agent_add_stream(m_pAgent, 1);
        nice_agent_set_local_credentials(m_pAgent, m_nStream, config.m_pszLocalUsername, config.m_pszLocalPassword);
        for (int i = 0; i < config.m_nTURNServers; ++i) {
            const ICETURNServerConfig &t = config.m_pTURNServers[i];
            if (SplitServer(t.m_pszHost, "turn:", sHost, nPort))
                nice_agent_set_relay_info(m_pAgent, m_nStream, 1, sHost.c_str(), nPort, t.m_pszUsername,
                                          t.m_pszPassword, NICE_RELAY_TYPE_TURN_UDP);
        }
        g_signal_connect(m_pAgent, "new-candidate-full", G_CALLBACK(OnNewCandidate), this);
        g_signal_connect(m_pAgent, "component-state-changed", G_CALLBACK(OnStateChanged), this);
        g_signal_connect(m_pAgent, "new-selected-pair-full", G_CALLBACK(OnSelectedPair), this);
        nice_agent_attach_recv(m_pAgent, m_nStream, 1, m_pContext, OnReceive, this);
        nice_agent_gather_candidates(m_pAgent, m_nStream);
        m_thread = std::thread([this] { g_main_loop_run(m_pLoop); });
    }

    void Destroy() override
    {
        g_main_loop_quit(m_pLoop);
        m_thread.join();
        nice_agent_attach_recv(m_pAgent, m_nStream, 1, m_pContext, nullptr, nullptr);
        g_object_unref(m_pAgent);
        g_main_loop_unref(m_pLoop);
        g_main_context_unref(m_pContext);
        delete this;
    }
    bool GetWritableState() override { return m_bWritable.load(); }
    int GetPing() override { return m_msPing.load(); }
    bool GetRoute(EICECandidateType &eLocal, EICECandidateType &eRemote, char (&szAddr)[64]) override
    {
        NiceCandidate *pLocal = nullptr, *pRemote = nullptr;
        if (!nice_agent_get_selected_pair(m_pAgent, m_nStream, 1, &pLocal, &pRemote) || !pLocal || !pRemote)
            return false;
        eLocal = EICECandidateType(TypeOf(pLocal));
        eRemote = EICECandidateType(TypeOf(pRemote));
        char sz[NICE_ADDRESS_STRING_LEN];
        nice_address_to_string(&pRemote->addr, sz);
        const unsigned nPort = nice_address_get_port(&pRemote->addr);
        if (nice_address_ip_version(&pRemote->addr) == 6)
            std::snprintf(szAddr, sizeof(szAddr), "[%s]:%u", sz, nPort);
        else
            std::snprintf(szAddr, sizeof(szAddr), "%s:%u", sz, nPort);
        return true;
    }
    void SetRemoteAuth(const char *pszUfrag, const char *pszPwd) override
    {
        nice_agent_set_remote_credentials(m_pAgent, m_nStream, pszUfrag, pszPwd);
    }
    EICECandidateType AddRemoteIceCandidate(const char *pszCandidate) override
    {
        std::string s = std::string("a=") + (pszCandidate ? pszCandidate : "");
        // "candidate:<foundation> 0 ..." names component 0: this agent's one component is 1.
        const size_t iSpace = s.find(' ');
        if (iSpace != std::string::npos && s.compare(iSpace, 3, " 0 ") == 0)
            s[iSpace + 1] = '1';
        NiceCandidate *c = nice_agent_parse_remote_candidate_sdp(m_pAgent, m_nStream, s.c_str());
        if (!c)
            return EICECandidateType(0);
        const uint32_t eType = TypeOf(c);
        GSList *pList = g_slist_append(nullptr, c);
        const int n = nice_agent_set_remote_candidates(m_pAgent, m_nStream, 1, pList);
        g_slist_free_full(pList, (GDestroyNotify)nice_candidate_free);
        return EICECandidateType(n > 0 ? eType : 0);
    }
    bool BSendData(const void *pData, int cbData) override
    {
        return nice_agent_send(m_pAgent, m_nStream, 1, guint(cbData), static_cast<const gchar *>(pData)) == cbData;
    }

private:
    ~CNiceICESession() override = default;

    static void OnNewCandidate(NiceAgent *pAgent, NiceCandidate *c, gpointer pSelf)
    {
        auto *p = static_cast<CNiceICESession *>(pSelf);
        const uint32_t eType = TypeOf(c);
        if (!(eType & p->m_nAllowed))
            return;
        gchar *psz = nice_agent_generate_local_candidate_sdp(pAgent, c);
        if (!psz)
            return;
        const char *pszLine = strncmp(psz, "a=", 2) == 0 ? psz + 2 : psz;
        p->m_pDelegate->OnLocalCandidateGathered(EICECandidateType(eType), pszLine);
        g_free(psz);
    }
    static void OnStateChanged(NiceAgent *, guint, guint, guint nState, gpointer pSelf)
    {
        auto *p = static_cast<CNiceICESession *>(pSelf);
        // libnice emits this on its loop thread and inside calls made on the library's thread.
        std::lock_guard<std::mutex> lock(p->m_mutexState);
        const auto now = std::chrono::steady_clock::now();
        if (nState == NICE_COMPONENT_STATE_CONNECTING)
            p->m_timeChecksStarted = now;
        const bool bWritable = nState == NICE_COMPONENT_STATE_READY || nState == NICE_COMPONENT_STATE_CONNECTED;
        if (bWritable && p->m_msPing.load() < 0) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - p->m_timeChecksStarted).count();
            p->m_msPing.store(ms < 1 ? 1 : ms > 5000 ? 5000 : int(ms));
        }
        if (p->m_bWritable.exchange(bWritable) != bWritable)
            p->m_pDelegate->OnWritableStateChanged();
    }
    static void OnSelectedPair(NiceAgent *, guint, guint, NiceCandidate *, NiceCandidate *, gpointer pSelf)
    {
        static_cast<CNiceICESession *>(pSelf)->m_pDelegate->OnRouteChanged();
    }
    static void OnReceive(NiceAgent *, guint, guint, guint cb, gchar *pBuf, gpointer pSelf)
    {
        static_cast<CNiceICESession *>(pSelf)->m_pDelegate->OnData(pBuf, int(cb));
    }

    IICESessionDelegate *m_pDelegate;
    uint32_t m_nAllowed;
    GMainContext *m_pContext = nullptr;
    GMainLoop *m_pLoop = nullptr;
    NiceAgent *m_pAgent = nullptr;
    guint m_nStream = 0;
    std::atomic<bool> m_bWritable{false};
    std::atomic<int> m_msPing{-1};
    std::mutex m_mutexState; // guards m_timeChecksStarted
    std::chrono::steady_clock::time_point m_timeChecksStarted = std::chrono::steady_clock::now();
    std::thread m_thread;
};

} // namespace

extern "C" __attribute__((visibility("default"))) IICESession *
CreateWebRTCICESession(const ICESessionConfig &config, IICESessionDelegate *pDelegate, int nVersion)
{
    if (nVersion != k_nWebRTCICESessionVersion || !pDelegate)
        return nullptr;
    return new CNiceICESession(config, pDelegate);
}
