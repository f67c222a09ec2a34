// The interface between the library and an ICE implementation it loads as a module: the
// configuration the library hands over, the session the module makes, and the delegate through
// which the module reports back. Plain types only, so that a module can be built from this
// header alone.
#pragma once

#include <cstdint>

namespace KelvoNetworkingSocketsLib {

// One bit per candidate class.
enum EICECandidateType : uint32_t
{
    k_EICECandidateType_IPv4Relay = 0x1,
    k_EICECandidateType_IPv4HostPrivate = 0x2,
    k_EICECandidateType_IPv4HostPublic = 0x4,
    k_EICECandidateType_IPv4Reflexive = 0x8,
    k_EICECandidateType_IPv6Relay = 0x100,
    k_EICECandidateType_IPv6HostPrivate = 0x200,
    k_EICECandidateType_IPv6HostPublic = 0x400,
    k_EICECandidateType_IPv6Reflexive = 0x800,
};

struct ICETURNServerConfig
{
    const char *m_pszHost;
    const char *m_pszUsername;
    const char *m_pszPassword;
};

// What the ICE set-up hands over; valid only during the call that receives it.
struct ICESessionConfig
{
    int m_nRole = 0; // 0 controlling (this end accepted the connection), 1 controlled
    int m_nSTUNServers = 0;
    const char *const *m_pSTUNServers = nullptr;
    int m_nTURNServers = 0;
    const ICETURNServerConfig *m_pTURNServers = nullptr;
    uint32_t m_nCandidateTypes = 0;
    const char *m_pszLocalUsername = "";
    const char *m_pszLocalPassword = "";
};

// Made by the library for one session; the module calls it from any of its threads and never
// after IICESession::Destroy has returned.
class IICESessionDelegate
{
public:
    // Priority 0 (most detail) to 4 (errors); the format is the module's own.
    virtual void Log(int nPriority, const char *pszFmt, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual void OnLocalCandidateGathered(EICECandidateType eType, const char *pszCandidate) = 0;
    virtual void OnWritableStateChanged() = 0;
    virtual void OnData(const void *pData, int cbData) = 0;
    virtual void OnRouteChanged() = 0;

protected:
    virtual ~IICESessionDelegate() = default;
};

// Made by the module. Every call comes from the library with its locks held.
class IICESession
{
public:
    // Ends the session; no delegate call follows its return.
    virtual void Destroy() = 0;
    // Whether a route is selected and datagrams can be sent; OnWritableStateChanged tells when
    // it changes.
    virtual bool GetWritableState() = 0;
    // Round-trip time of the current route in ms; -1 (any negative value) when it is not known
    // yet.
    virtual int GetPing() = 0;
    // False without a route; else both ends' candidate types and the peer's address with port
    // (into 64 characters).
    virtual bool GetRoute(EICECandidateType &eLocal, EICECandidateType &eRemote, char (&szRemoteAddr)[64]) = 0;
    virtual void SetRemoteAuth(const char *pszUfrag, const char *pszPwd) = 0;
    // The candidate's type, 0 when it was ignored.
    virtual EICECandidateType AddRemoteIceCandidate(const char *pszCandidate) = 0;
    // True when the datagram went out on the selected route.
    virtual bool BSendData(const void *pData, int cbData) = 0;

protected:
    virtual ~IICESession() = default;
};

// The module's export "CreateWebRTCICESession", called with version 3. Null: no session.
typedef IICESession *(*FCreateWebRTCICESession)(const ICESessionConfig &config, IICESessionDelegate *pDelegate,
                                                 int nVersion);
constexpr int k_nWebRTCICESessionVersion = 3;

} // namespace KelvoNetworkingSocketsLib
