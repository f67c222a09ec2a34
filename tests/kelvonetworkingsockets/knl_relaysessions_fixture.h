// The relay sessions' fixture: a real P2P pair (alice and bob in this process, joined through the
// signal pump until FindingRoute) on their relay transports alone, in a small relay network of
// routers on 127.B.C.n addresses of this process, with router messages delivered into the receive
// callback; and the same with the router stand-in tools/qrnrouter serving abc#1 and def#1.
#pragma once

#include "knl_p2p_fixture.h"
#include "knl_bare_qrn_transport.h"
#include "knl_relaypings_fixture.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvodatagram_messages_qrn.pb.h"

#include <map>
#include <memory>

namespace knltest {


// Router addresses of this test process: 127.B.C.n with B and C from the pid, so that test
// processes running side by side never share a router address.
inline const char *TestIP(int nLast)
{
    static std::map<int, std::string> s_map;
    std::string &s = s_map[nLast];
    if (s.empty()) {
        const int nPid = int(getpid());
        s = "127." + std::to_string(100 + nPid % 100) + "." + std::to_string((nPid / 100) % 256) + "." + std::to_string(nLast);
    }
    return s.c_str();
}


class RelaySessionsTest : public P2PFixture
{
protected:
    void SetUp() override
    {
        P2PFixture::SetUp();
        m_strScriptDir = m_dir.m_strPath;
        {
            KelvoNetworkingGlobalLock lock("test");
            const std::string strDoc = MakeDoc({ { "abc", TestIP(11), 27016, 27017 }, { "def", TestIP(12), 27016, 27016 } });
            char szErr[k_cchNetworkConfigError] = {};
            ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr), 1) << szErr;
            g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
            NetworkScopeLock netLock(g_lockNetworkAndCachedRoutes);
            RebuildClusterData();
        }
        // Both ends on their relay transport alone: no ICE set-up (whose default asks for user
        // settings this program does not have, an assertion of its own).
        SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, 0);
        m_hAlice = AliceConnects();
        ASSERT_NE(m_hAlice, k_HKelvoNetConnection_Invalid);
        ASSERT_TRUE(BRunUntilFindingRoute(m_hAlice)) << State(m_hAlice) << " " << State(BobsConnection());
        m_hBob = BobsConnection();
    }
    void TearDown() override
    {
        {
            // The routers' sockets close while the low-level support still runs.
            KelvoNetworkingGlobalLock lock("test");
            RemoveAllRelayServers("test_done");
        }
        P2PFixture::TearDown();
        SetGlobalInt32(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, -1);
        KelvoNetworkingGlobalLock lock("test");
        ResetRelayPingStateForTest();
    }
    // f(transport) with the global lock and the connection's lock held.
    template <typename F> void WithQRN(HKelvoNetConnection h, F f)
    {
        ASSERT_TRUE(WithP2P(h, [&](CKelvoNetworkConnectionP2P &c) {
            ASSERT_NE(c.m_pTransportP2PQRN, nullptr);
            f(*c.m_pTransportP2PQRN);
        }));
    }
    static RelayServer *Router(const char *pszIP, uint16 usPort, const char *pszCode)
    {
        int idx = FindOrCreateRelayServer(Adr(pszIP, usPort), FindClusterByPOPID(ID(pszCode)));
        return idx >= 0 ? g_mapRelayServersByAddr[idx] : nullptr;
    }

    // One control message from the router's address into the receive callback.
    static void Deliver(RelayServer &server, uint8 nMsgID, const google::protobuf::MessageLite &msg)
    {
        DeliverRaw(server, std::string(1, char(nMsgID)) + msg.SerializeAsString());
    }
    // One datagram from the router's address into the receive callback.
    static void DeliverRaw(RelayServer &server, const std::string &strPkt)
    {
        RecvPktInfo_t info{};
        info.m_pPkt = strPkt.data();
        info.m_cbPkt = int(strPkt.size());
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_adrFrom = server.m_adr;
        OnRelayRouterPacket(info, reinterpret_cast<void *>(intptr_t(server.m_idx)));
    }

    CTempDir m_dir;
    std::string m_strScriptDir;
    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid;
    HKelvoNetConnection m_hBob = k_HKelvoNetConnection_Invalid;
};

// The stand-in serving abc#1 and def#1; its log is read back.
class RelaySessionsStandInTest : public RelaySessionsTest
{
protected:
    void SetUp() override
    {
        RelaySessionsTest::SetUp();
        std::string strScript = "{\"revision\":7,\"log\":\"" + m_dir.m_strPath + "/log.jsonl\",\"pops\":{" +
                                "\"abc\":{\"routers\":[{\"ip\":\"" + std::string(TestIP(11)) + "\",\"port\":27016}]}," +
                                "\"def\":{\"routers\":[{\"ip\":\"" + std::string(TestIP(12)) + "\",\"port\":27016}]}}}";
        m_pStandIn.reset(new CRouterStandIn(m_dir.m_strPath, strScript));
        ASSERT_TRUE(m_pStandIn->BWaitReady()) << m_pStandIn->Output();
    }
    // The stand-in's records of control message id nMsgID, once at least nWant arrived.
    std::vector<std::string> WaitForMessages(int nMsgID, size_t nWant)
    {
        std::vector<std::string> vec;
        const std::string strID = "\"msg_id\": " + std::to_string(nMsgID) + ",";
        WaitFor([&] {
            vec.clear();
            for (const std::string &s : m_pStandIn->LogLines())
                if (s.find(strID) != std::string::npos)
                    vec.push_back(s);
            return vec.size() >= nWant;
        }, k_msStandInTimeout, false);
        return vec;
    }
    std::unique_ptr<CRouterStandIn> m_pStandIn;
};

} // namespace knltest
