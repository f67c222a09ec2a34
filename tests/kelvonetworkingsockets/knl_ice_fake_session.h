// An in-process ICE module session for tests: the library's module interface over fields the
// test sets (writable, ping, route) and records (the configuration, remote auth and candidates,
// sent datagrams). Installed as the process-wide factory by InstallFakeICEFactory.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kelvonetworkingsockets/iicesession.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

class CFakeICESession final : public IICESession
{
public:
    void Destroy() override
    {
        Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
        delete this;
    }
    bool GetWritableState() override { return m_bWritable; }
    int GetPing() override { return m_nPing; }
    bool GetRoute(EICECandidateType &eLocal, EICECandidateType &eRemote, char (&sz)[64]) override
    {
        if (!m_bHasRoute)
            return false;
        eLocal = EICECandidateType(m_nLocalType);
        eRemote = EICECandidateType(m_nRemoteType);
        std::snprintf(sz, sizeof(sz), "%s", m_sRouteAddr.c_str());
        return true;
    }
    void SetRemoteAuth(const char *pszUfrag, const char *pszPwd) override
    {
        m_sRemoteUfrag = pszUfrag;
        m_sRemotePwd = pszPwd;
    }
    EICECandidateType AddRemoteIceCandidate(const char *psz) override
    {
        m_vecRemoteCandidates.push_back(psz);
        return EICECandidateType(m_nCandidateAnswer);
    }
    bool BSendData(const void *p, int cb) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecSent.emplace_back(static_cast<const char *>(p), size_t(cb));
        return true;
    }

    // Every live session, newest last.
    static std::vector<CFakeICESession *> &Live()
    {
        static std::vector<CFakeICESession *> s;
        return s;
    }
    static IICESession *Create(const ICESessionConfig &config, IICESessionDelegate *pDelegate, int nVersion)
    {
        if (nVersion != k_nWebRTCICESessionVersion || RefuseNext())
            return nullptr;
        auto *p = new CFakeICESession;
        p->m_pDelegate = pDelegate;
        p->m_nRole = config.m_nRole;
        p->m_nTypes = config.m_nCandidateTypes;
        p->m_sUfrag = config.m_pszLocalUsername;
        p->m_sPwd = config.m_pszLocalPassword;
        for (int i = 0; i < config.m_nSTUNServers; ++i)
            p->m_vecSTUN.push_back(config.m_pSTUNServers[i]);
        Live().push_back(p);
        return p;
    }
    static bool &RefuseNext()
    {
        static bool b = false;
        return b;
    }

    IICESessionDelegate *m_pDelegate = nullptr;
    int m_nRole = -1;
    uint32 m_nTypes = 0;
    std::string m_sUfrag, m_sPwd, m_sRemoteUfrag, m_sRemotePwd;
    std::vector<std::string> m_vecSTUN, m_vecRemoteCandidates;
    bool m_bWritable = false;
    int m_nPing = -1;
    bool m_bHasRoute = false;
    uint32 m_nLocalType = 0, m_nRemoteType = 0;
    std::string m_sRouteAddr;
    uint32 m_nCandidateAnswer = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_vecSent;

private:
    ~CFakeICESession() override = default;
};

// Makes the fake the process-wide module factory (global lock taken).
inline void InstallFakeICEFactory()
{
    KelvoNetworkingGlobalLock lock("InstallFakeICEFactory");
    ResetWebRTCICEFactoryLoadForTesting();
    g_pICESessionFactory = reinterpret_cast<IKelvoNetworkingICESessionFactory *>(
        reinterpret_cast<void *>(static_cast<FCreateWebRTCICESession>(&CFakeICESession::Create)));
}

} // namespace knltest
