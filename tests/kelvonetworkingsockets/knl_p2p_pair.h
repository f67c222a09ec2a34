// The P2P pieces the tests and the benchmarks share, without the test framework: sockets objects
// whose relay access needs a certificate, signaling objects that hand every signal to a pump the
// caller drives, receive contexts whose answer the caller chooses, the pump (which can drop,
// duplicate, reorder and delay signals from a seeded generator), and two ends joined through it.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/p2p/kelvonetworkingsockets_p2p.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "knl_testconnection.h"

namespace knltest {

// Relay network access as the relay client grants it: only with a certificate (the universe
// comes from it).
class CP2PTestSockets : public CCryptoTestSockets
{
public:
    using CCryptoTestSockets::CCryptoTestSockets;
    bool BInitRelayNetworkAccess(char *errMsg) override { return BTestRelayAccessWithCert(*this, errMsg); }
};

// One signal on its way: who sent it, to which sockets object, when it may arrive.
struct PumpedSignal
{
    std::string m_strFrom; // the sender's name ("alice")
    std::string m_strBytes;
    HKelvoNetConnection m_hFrom;
    int64 m_usecSent;
    int64 m_usecDue;
};

class CSignalPump;

// The channel of one connection: every signal goes into the pump under the sender's name.
class CTestSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    CTestSignaling(CSignalPump *pPump, std::string strFrom) : m_pPump(pPump), m_strFrom(std::move(strFrom)) {}
    bool SendSignal(HKelvoNetConnection hConn, const KelvoNetConnectionInfo_t &, const void *pMsg, int cbMsg) override;
    void Release() override { delete this; }
    static int &Live()
    {
        static int n = 0;
        return n;
    }
    static bool &Refuse()
    {
        static bool b = false;
        return b;
    }

private:
    ~CTestSignaling() override = default;
    CSignalPump *m_pPump;
    std::string m_strFrom;
};

// What a receive context does with a connect request.
enum class EOnConnect
{
    Accept,   // accepts inside the call
    Wait,     // returns a signaling object; the test accepts later
    Ignore,   // returns null
    Close,    // closes the connection inside the call
};

// A receive context for the signals delivered to one named end.
class CTestRecvContext final : public IKelvoNetworkingSignalingRecvContext
{
public:
    CTestRecvContext(CSignalPump *pPump, std::string strSelf, IKelvoNetworkingSockets *pSockets, EOnConnect e)
        : m_pPump(pPump), m_strSelf(std::move(strSelf)), m_pSockets(pSockets), m_eOnConnect(e)
    {
    }
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, const KelvoNetworkingIdentity &,
                                                          int nLocalVirtualPort) override
    {
        m_vecRequests.push_back(hConn);
        m_vecLocalPorts.push_back(nLocalVirtualPort);
        switch (m_eOnConnect) {
        case EOnConnect::Ignore:
            return nullptr;
        case EOnConnect::Close:
            m_pSockets->CloseConnection(hConn, 1234, "not today", false);
            return new CTestSignaling(m_pPump, m_strSelf);
        case EOnConnect::Accept:
            m_pSockets->AcceptConnection(hConn);
            return new CTestSignaling(m_pPump, m_strSelf);
        case EOnConnect::Wait:
        default:
            return new CTestSignaling(m_pPump, m_strSelf);
        }
    }
    void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *pMsg, int cbMsg) override
    {
        m_vecRejections.emplace_back(static_cast<const char *>(pMsg), size_t(cbMsg));
    }

    CSignalPump *m_pPump;
    std::string m_strSelf;
    IKelvoNetworkingSockets *m_pSockets;
    EOnConnect m_eOnConnect;
    std::vector<HKelvoNetConnection> m_vecRequests;
    std::vector<int> m_vecLocalPorts;
    std::vector<std::string> m_vecRejections;
};

// Carries signals between named ends, with optional impairment.
class CSignalPump
{
public:
    struct End
    {
        IKelvoNetworkingSockets *m_pSockets;
        std::unique_ptr<CTestRecvContext> m_pContext;
    };
    void AddEnd(const std::string &strName, IKelvoNetworkingSockets *pSockets, EOnConnect e = EOnConnect::Accept)
    {
        m_mapEnds[strName] = End{pSockets, std::make_unique<CTestRecvContext>(this, strName, pSockets, e)};
    }
    CTestRecvContext &Context(const std::string &strName) { return *m_mapEnds.at(strName).m_pContext; }
    // Where a sender's signals go.
    void Route(const std::string &strFrom, const std::string &strTo) { m_mapRoute[strFrom] = strTo; }

    void Queue(const std::string &strFrom, HKelvoNetConnection hFrom, const void *pMsg, int cbMsg)
    {
        const int64 usecNow = GetLocalTimestampUsec();
        PumpedSignal s{strFrom, std::string(static_cast<const char *>(pMsg), size_t(cbMsg)), hFrom, usecNow, usecNow};
        m_vecSent.push_back(s);
        if (m_bHold)
            return;
        if (Chance(m_flDrop))
            return;
        if (m_usecMaxDelay > 0)
            s.m_usecDue += int64(m_rng() % uint64(m_usecMaxDelay));
        m_dequeInFlight.push_back(s);
        if (Chance(m_flDuplicate))
            m_dequeInFlight.push_back(s);
        if (Chance(m_flReorder) && m_dequeInFlight.size() > 1)
            std::swap(m_dequeInFlight[m_dequeInFlight.size() - 1], m_dequeInFlight[m_dequeInFlight.size() - 2]);
    }
    // Delivers every signal that is due (not under the library's lock: the sender's call has
    // returned). Returns how many were delivered.
    int Deliver()
    {
        int n = 0;
        const int64 usecNow = GetLocalTimestampUsec();
        std::deque<PumpedSignal> now, keep;
        now.swap(m_dequeInFlight); // answers sent while delivering wait for the next pass
        while (!now.empty()) {
            PumpedSignal s = now.front();
            now.pop_front();
            if (s.m_usecDue > usecNow) {
                keep.push_back(s);
                continue;
            }
            auto itTo = m_mapRoute.find(s.m_strFrom);
            if (itTo == m_mapRoute.end())
                continue;
            End &to = m_mapEnds.at(itTo->second);
            m_vecResults.push_back(
                to.m_pSockets->ReceivedP2PCustomSignal(s.m_strBytes.data(), int(s.m_strBytes.size()), to.m_pContext.get()));
            ++n;
        }
        m_dequeInFlight.insert(m_dequeInFlight.begin(), keep.begin(), keep.end());
        return n;
    }
    // Advances the test clock in steps, polling and delivering after each.
    void Run(int64 usecTotal, int64 usecStep = 10000)
    {
        for (int64 t = 0; t < usecTotal; t += usecStep) {
            AdvanceTestClockAndPoll(usecStep);
            Deliver();
        }
    }
    // Signals sent by that end, decoded.
    std::vector<CMsgKelvoNetworkingP2PRendezvous> SentBy(const std::string &strFrom) const
    {
        std::vector<CMsgKelvoNetworkingP2PRendezvous> v;
        for (const PumpedSignal &s : m_vecSent)
            if (s.m_strFrom == strFrom) {
                v.emplace_back();
                v.back().ParseFromString(s.m_strBytes);
            }
        return v;
    }
    std::vector<int64> SendTimes(const std::string &strFrom) const
    {
        std::vector<int64> v;
        for (const PumpedSignal &s : m_vecSent)
            if (s.m_strFrom == strFrom)
                v.push_back(s.m_usecSent);
        return v;
    }
    bool Chance(double fl) { return fl > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) < fl; }

    double m_flDrop = 0, m_flDuplicate = 0, m_flReorder = 0;
    int64 m_usecMaxDelay = 0;
    bool m_bHold = false; // record only, deliver nothing
    std::mt19937_64 m_rng{12345};
    std::vector<PumpedSignal> m_vecSent;
    std::deque<PumpedSignal> m_dequeInFlight;
    std::vector<bool> m_vecResults;
    std::map<std::string, End> m_mapEnds;
    std::map<std::string, std::string> m_mapRoute;
};

inline bool CTestSignaling::SendSignal(HKelvoNetConnection hConn, const KelvoNetConnectionInfo_t &, const void *pMsg,
                                       int cbMsg)
{
    if (Refuse())
        return false;
    m_pPump->Queue(m_strFrom, hConn, pMsg, cbMsg);
    return true;
}

inline KelvoNetworkingConfigOption_t Int32Option(EKelvoNetworkingConfigValue e, int32 v)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = e;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = v;
    return opt;
}


// Two P2P ends in this process, alice and bob (sockets objects the owner makes and destroys),
// joined through a signal pump: what the P2P test fixture and the benchmarks share.
struct P2PPair
{
    // Both ends on the pump, each one's signals routed to the other.
    void JoinThroughPump()
    {
        m_pump.AddEnd("alice", m_pAlice);
        m_pump.AddEnd("bob", m_pBob);
        m_pump.Route("alice", "bob");
        m_pump.Route("bob", "alice");
    }
    // Alice connects to bob (str:bob) on the port through the pump. Invalid handle: refused.
    HKelvoNetConnection AliceConnects(int nPort = 5, std::vector<KelvoNetworkingConfigOption_t> opts = {},
                                      bool bWithIdentity = true)
    {
        KelvoNetworkingIdentity bob;
        bob.ParseString("str:bob");
        return m_pAlice->ConnectP2PCustomSignaling(new CTestSignaling(&m_pump, "alice"), bWithIdentity ? &bob : nullptr,
                                                   nPort, int(opts.size()), opts.data());
    }
    // The only connection bob has been asked about.
    HKelvoNetConnection BobsConnection()
    {
        auto &v = m_pump.Context("bob").m_vecRequests;
        return v.empty() ? k_HKelvoNetConnection_Invalid : v.back();
    }
    // 600 ms of the test clock through the pump; true when alice's connection and bob's then
    // both are in FindingRoute (bob accepting at once).
    bool BRunUntilFindingRoute(HKelvoNetConnection hAlice)
    {
        m_pump.Run(600000);
        return State(hAlice) == k_EKelvoNetworkingConnectionState_FindingRoute &&
               State(BobsConnection()) == k_EKelvoNetworkingConnectionState_FindingRoute;
    }
    // The state of a connection (0 when gone).
    static int State(HKelvoNetConnection h)
    {
        int e = 0;
        WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) { e = int(c.GetState()); });
        return e;
    }
    // f(connection) with the global lock and the connection's lock held; false when h names no
    // P2P connection.
    template <typename F> static bool WithP2P(HKelvoNetConnection h, F f)
    {
        KelvoNetworkingGlobalLock lock("WithP2P");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *p = GetConnectionByHandle(h, connLock);
        if (!p || !p->GetP2PConnection())
            return false;
        f(*p->GetP2PConnection());
        return true;
    }

    CSignalPump m_pump;
    CP2PTestSockets *m_pAlice = nullptr;
    CP2PTestSockets *m_pBob = nullptr;
};

} // namespace knltest
