// Router datagrams on arbitrary bytes, into real relay transports of a real P2P pair. Alice's
// connection (keys from the handshake through the signal pump, the NULL cipher) is Connected on
// its relay P2P transport with a primary session on one router; bob's connection (FindingRoute)
// has a relay transport of the base kind beside it with a session on the same router. The first
// byte picks what the rest is:
//   0 mod 4   a data packet for alice: the lead byte is put in the data range, the connection id
//             becomes alice's and both sequence numbers land 1 to 4 past the highest received
//             (by the input's low bits), so the decrypt, the P2P transport's RecvDataPacket
//             (inline router statistics with its routes and route acks, the payload decoder) run;
//   1 mod 4   the same for bob, whose base transport records the relay number and drops it;
//   2 mod 4   a datagram on the shared relay socket from a sender that is no router;
//   3 mod 4   any datagram from the router, as given.
// A set-up the input broke (a connection closed, a session gone) is made again before the next
// input. Single-threaded (manual polling, the test clock).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "fuzz/udpdata_fuzz.h"
#include "knl_bare_qrn_transport.h"
#include "knl_p2p_pair.h"
#include "tools/common/knl_pkifile.h"

using namespace knltest;
using namespace KelvoNetworkingSocketsLib;

namespace {

constexpr size_t k_cbMaxInput = 1500;

bool OnAssert(const char *, const char *, int) { return true; }

[[noreturn]] void Fail(const std::string &strWhat)
{
    std::fprintf(stderr, "fuzz_relaydata: %s\n", strWhat.c_str());
    std::abort();
}

// The router's address: a loopback socket bound there that nobody reads, so what the transports
// send to the router meets no port-unreachable answer.
struct RouterSink
{
    int m_fd = -1;
    std::string m_strIP = "127.78." + std::to_string(getpid() % 250) + ".1";
    CIPAndPort m_adr;
    RouterSink()
    {
        const std::string &strIP = m_strIP;
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(27016);
        inet_pton(AF_INET, strIP.c_str(), &sin.sin_addr);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<const sockaddr *>(&sin), sizeof(sin)) != 0)
            Fail("cannot bind the router's address " + strIP);
        CIPAddress ip;
        ip.BSetFromString(strIP.c_str());
        m_adr = CIPAndPort(ip, 27016);
    }
    ~RouterSink() { close(m_fd); }
};

// One pair with its sessions; a broken one is closed and destroyed once a new one is made.
struct RelaySet
{
    P2PPair m_pair;
    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid, m_hBob = k_HKelvoNetConnection_Invalid;
    CKelvoNetworkConnectionP2P *m_pAlice = nullptr, *m_pBob = nullptr;
    CConnectionTransportP2PQRN *m_pQRN = nullptr;
    CBareQRNTransport *m_pBare = nullptr;
    ClientRelaySession *m_pAliceSession = nullptr, *m_pBobSession = nullptr;

    RelayServer *m_pRouter = nullptr;

    RelaySet(CCryptoTestUtils &utils, const std::map<std::string, std::string> &manifest, const CIPAndPort &adrRouter)
    {
        char szErr[1024] = {};
        for (auto [ppSockets, pszLeaf] : {std::make_pair(&m_pair.m_pAlice, "alice"), std::make_pair(&m_pair.m_pBob, "bob")}) {
            *ppSockets = new CP2PTestSockets(&utils);
            if (!(*ppSockets)->BInitLowLevelAndRegister(szErr) || !BSetTestPKILeaf(**ppSockets, manifest, pszLeaf, szErr))
                Fail(szErr);
        }
        m_pair.JoinThroughPump();
        m_hAlice = m_pair.AliceConnects();
        // Steps of the test clock until both ends are in FindingRoute (at most 600 ms of it).
        for (int i = 0; i < 60 && !BBothFindingRoute(); ++i)
            m_pair.m_pump.Run(10000);
        if (!BBothFindingRoute())
            Fail("the pair did not reach FindingRoute");
        m_hBob = m_pair.BobsConnection();

        KelvoNetworkingGlobalLock lock("fuzz");
        // The router (the one of an earlier set when there was one).
        const int idx = FindOrCreateRelayServer(adrRouter, FindClusterByPOPID(CalculateKelvoNetworkingPOPIDFromString("paa")));
        if (idx < 0)
            Fail("no router");
        m_pRouter = g_mapRelayServersByAddr[idx];
        RelayServer &router = *m_pRouter;
        const int64 usecNow = GetLocalTimestampUsec();
        {
            ConnectionScopeLock connLock;
            CKelvoNetworkConnectionBase *p = GetConnectionByHandle(m_hAlice, connLock);
            m_pAlice = p ? p->GetP2PConnection() : nullptr;
            m_pQRN = m_pAlice ? m_pAlice->m_pTransportP2PQRN : nullptr;
            if (!m_pQRN)
                Fail("no relay transport");
            m_pAliceSession = m_pQRN->CreateSession(router, "fuzz-token");
            m_pAliceSession->m_sP2PBestRouteRemoteToken = "peer-token";
            m_pQRN->BSessionHasForwardTarget(m_pAliceSession);
            m_pQRN->m_vecActiveSessions = {m_pAliceSession};
            m_pQRN->P2PTransportEndToEndConnectivityConfirmed(usecNow);
            m_pAlice->SelectTransport(m_pQRN, usecNow);
            if (m_pAlice->GetState() == k_EKelvoNetworkingConnectionState_FindingRoute)
                m_pAlice->ConnectionState_Connected(usecNow);
            if (m_pAlice->GetState() != k_EKelvoNetworkingConnectionState_Connected)
                Fail("alice is not Connected on the relay transport");
        }
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *p = GetConnectionByHandle(m_hBob, connLock);
        m_pBob = p ? p->GetP2PConnection() : nullptr;
        if (!m_pBob)
            Fail("bob has no connection");
        m_pBare = new CBareQRNTransport(*m_pBob);
        m_pBobSession = m_pBare->CreateSession(router, "fuzz-token-bob");
    }
    bool BBothFindingRoute()
    {
        return P2PPair::State(m_hAlice) == k_EKelvoNetworkingConnectionState_FindingRoute &&
               P2PPair::State(m_pair.BobsConnection()) == k_EKelvoNetworkingConnectionState_FindingRoute;
    }
    // Whether the input left both ends and both sessions as they were made. Global lock held.
    bool BIntact()
    {
        const RelayServer &router = *m_pRouter;
        auto fnHas = [&](ClientRelaySession *pSession) {
            for (ClientRelaySession *s : router.m_vecSessions)
                if (s == pSession)
                    return true;
            return false;
        };
        return m_pAlice->GetState() == k_EKelvoNetworkingConnectionState_Connected &&
               m_pBob->GetState() == k_EKelvoNetworkingConnectionState_FindingRoute && fnHas(m_pAliceSession) &&
               fnHas(m_pBobSession) && m_pQRN->m_vecActiveSessions.size() == 1;
    }
    // Frees bob's base transport and closes both connections. Global lock held.
    void Close()
    {
        {
            ConnectionScopeLock connLock(m_pBob->GetLock());
            m_pBare->Free();
        }
        m_pair.m_pAlice->CloseConnection(m_hAlice, 0, nullptr, false);
        m_pair.m_pBob->CloseConnection(m_hBob, 0, nullptr, false);
    }
    // The sockets objects go. Outside the global lock.
    void Destroy()
    {
        m_pair.m_pAlice->Destroy();
        m_pair.m_pBob->Destroy();
        KelvoNetworkingGlobalLock lock("fuzz");
        CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    }
};

struct Harness
{
    CCryptoTestUtils m_utils;
    std::map<std::string, std::string> m_manifest;
    RouterSink m_sink;
    std::unique_ptr<RelaySet> m_pSet;

    Harness()
    {
        char szErr[1024] = {};
        m_manifest = ReadPKIManifest(KNL_PKI_DIR);
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetAssertHookForTesting(OnAssert);
        InternalSetDebugOutputFunction(0, nullptr);
        if (!BTrustTestPKI(m_manifest, szErr))
            Fail(szErr);
        g_pfnQRNPingDataReadyForRouting = [] { return true; };
        GlobalConfig::P2P_Transport_ICE_Enable.Set(0);
        // Both ends agree on the NULL cipher, so the chunk the input holds is the plaintext.
        int32 v = 3;
        SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
        KelvoNetworkingGlobalLock lock("fuzz");
        const std::string &strIP = m_sink.m_strIP;
        const std::string strDoc =
            "{\"revision\":7,\"relay_public_key\":\"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\","
            "\"pops\":{\"paa\":{\"tier\":0,\"relays\":[{\"ipv4\":\"" +
            strIP + "\",\"port_range\":[27016,27016]}]}}}";
        if (g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr) != 1)
            Fail(std::string("network document: ") + szErr);
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
        NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
        RebuildClusterData();
    }
    // An intact set (made again when the last input broke it). The new set is made before the
    // old one's sockets objects go, so the low-level support and the router's socket stay up;
    // both happen outside the global lock (the pump polls, Destroy takes the lock).
    RelaySet &Set()
    {
        std::unique_ptr<RelaySet> pOld;
        if (m_pSet) {
            KelvoNetworkingGlobalLock lock("fuzz");
            if (!m_pSet->BIntact()) {
                m_pSet->Close();
                pOld = std::move(m_pSet);
            }
        }
        if (!m_pSet)
            m_pSet = std::make_unique<RelaySet>(m_utils, m_manifest, m_sink.m_adr);
        if (pOld)
            pOld->Destroy();
        return *m_pSet;
    }
};

// The data packet aimed at that connection's session.
void AimDataPacket(std::string &strPkt, const CKelvoNetworkConnectionBase &conn, const ClientRelaySession &session)
{
    if (strPkt.size() < size_t(k_cbRouterDataHeader))
        return;
    strPkt[0] = char(k_nRouterDataLead | (uint8(strPkt[0]) & ~k_nRouterDataLeadMask));
    WriteLE(strPkt, 1, uint64(conn.m_statsEndToEnd.m_nMaxRecvPktNum + 1 + (uint8(strPkt[1]) & 3)), 2);
    WriteLE(strPkt, 3, uint64(session.m_stats.m_nMaxRecvPktNum + 1 + (uint8(strPkt[3]) & 3)), 2);
    WriteLE(strPkt, 5, conn.m_unConnectionIDLocal, 4);
}

Harness &Get()
{
    static Harness *s_pHarness = new Harness; // lives until the process ends
    return *s_pHarness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 2 || cbData > k_cbMaxInput)
        return 0;
    Harness &h = Get();
    RelaySet &set = h.Set();
    std::string strPkt(reinterpret_cast<const char *>(pData + 1), cbData - 1);
    {
        KelvoNetworkingGlobalLock lock("fuzz");
        RecvPktInfo_t info{};
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_adrFrom = set.m_pRouter->m_adr;
        info.m_tos = 0xFF;
        // As the router's socket hands it on (a packet held for reordering goes back through it).
        info.m_pSock = set.m_pRouter->m_pSock ? set.m_pRouter->m_pSock->GetRawSock() : nullptr;
        if (!info.m_pSock)
            Fail("the router has no socket");
        switch (pData[0] & 3) {
        case 0: {
            ConnectionScopeLock connLock(set.m_pAlice->GetLock());
            AimDataPacket(strPkt, *set.m_pAlice, *set.m_pAliceSession);
            break;
        }
        case 1: {
            ConnectionScopeLock connLock(set.m_pBob->GetLock());
            AimDataPacket(strPkt, *set.m_pBob, *set.m_pBobSession);
            break;
        }
        default: break;
        }
        info.m_pPkt = strPkt.data();
        info.m_cbPkt = int(strPkt.size());
        if ((pData[0] & 3) == 2) {
            info.m_adrFrom.SetPort(uint16(40000 + pData[1]));
            OnUnsolicitedRelayPacket(info, nullptr);
        } else {
            OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(set.m_pRouter->m_idx)));
        }
    }
    // What alice received is taken, so nothing piles up.
    KelvoNetworkingMessage_t *pMsg = nullptr;
    while (set.m_pair.m_pAlice->ReceiveMessagesOnConnection(set.m_hAlice, &pMsg, 1) == 1)
        pMsg->Release();
    AdvanceTestClockAndPoll(1000);
    return 0;
}
