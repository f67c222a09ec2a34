// The direct-UDP datagram handlers on arbitrary bytes. The first byte picks the receiver, the
// rest is the datagram:
//   odd                 a listen socket's handler for strangers;
//   2 mod 4             one end (B) of a connected loopback pair under the NULL cipher, as given;
//   0 mod 8             B again, but a data packet (lead byte with the data flag) gets B's own
//                       connection id and a packet number just past the highest B received
//                       (plus the input's low byte), so it passes the id and window checks and
//                       the inline statistics, the payload decoder and the stats handler run;
//   4 mod 8             a client connection still Connecting (its server is a bound socket that
//                       never answers): a ChallengeReply or ConnectOK that parses gets the
//                       client's connection id before it is handed on, so the handshake's
//                       client side runs; other datagrams go as given.
// A pair or client that a datagram closed or finished is replaced before the next input.
// Single-threaded (manual polling).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz/udpdata_fuzz.h"
#include "knl_testconnection.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_crypto.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"

using namespace knltest;

namespace {

constexpr size_t k_cbMaxInput = 2325;

bool OnAssert(const char *, const char *, int) { return true; }

// A loopback UDP socket that is bound and never read: the address of a server that never answers.
struct SilentServer
{
    int m_fd = -1;
    uint16 m_nPort = 0;
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t cb = sizeof(sa);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &cb) != 0)
            abort();
        m_nPort = ntohs(sa.sin_port);
    }
    ~SilentServer() { close(m_fd); }
};

struct Harness
{
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    HKelvoNetConnection m_hA = 0, m_hB = 0;
    HKelvoNetConnection m_hClient = 0;
    HKelvoListenSocket m_hListen = 0;
    SilentServer m_server;

    Harness()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetAssertHookForTesting(OnAssert);
        int32 v = 1;
        SetConfigValue(k_EKelvoNetworkingConfig_IP_AllowWithoutAuth, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
        v = 3;
        SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
        m_pSockets = new CTestSockets(&m_utils);
        char errMsg[1024] = {};
        if (!m_pSockets->BInitLowLevelAndRegister(errMsg))
            abort();
        for (uint16 nPort = 40000; !m_hListen && nPort < 40100; ++nPort) {
            KelvoNetworkingIPAddr addr;
            addr.SetIPv4(0x7f000001, nPort);
            m_hListen = m_pSockets->CreateListenSocketIP(addr, 0, nullptr);
        }
        if (!m_hListen)
            abort();
    }
    // Everything goes at exit, so that nothing the harness made is left over.
    ~Harness()
    {
        m_pSockets->CloseListenSocket(m_hListen);
        if (m_hA) {
            m_pSockets->CloseConnection(m_hA, 0, nullptr, false);
            m_pSockets->CloseConnection(m_hB, 0, nullptr, false);
        }
        if (m_hClient)
            m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
        m_pSockets->Destroy();
    }
    bool BInState(HKelvoNetConnection h, EKelvoNetworkingConnectionState e)
    {
        KelvoNetConnectionInfo_t info;
        return h && m_pSockets->GetConnectionInfo(h, &info) && info.m_eState == e;
    }
    // B, connected (a fresh pair when the last one ended).
    CKelvoNetworkConnectionUDP *Connected(ConnectionScopeLock &lock)
    {
        if (!BInState(m_hB, k_EKelvoNetworkingConnectionState_Connected)) {
            if (m_hA) {
                m_pSockets->CloseConnection(m_hA, 0, nullptr, false);
                m_pSockets->CloseConnection(m_hB, 0, nullptr, false);
            }
            if (!m_pSockets->CreateSocketPair(&m_hA, &m_hB, true, nullptr, nullptr))
                abort();
        }
        return static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hB, lock));
    }
    // A client connection to the silent server, still Connecting (a fresh one when the last
    // one moved on).
    CKelvoNetworkConnectionUDP *Connecting(ConnectionScopeLock &lock)
    {
        if (!BInState(m_hClient, k_EKelvoNetworkingConnectionState_Connecting)) {
            if (m_hClient)
                m_pSockets->CloseConnection(m_hClient, 0, nullptr, false);
            KelvoNetworkingIPAddr addr;
            addr.SetIPv4(0x7f000001, m_server.m_nPort);
            m_hClient = m_pSockets->ConnectByIPAddress(addr, 0, nullptr);
            if (!m_hClient)
                abort();
        }
        return static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hClient, lock));
    }
};

Harness &Get()
{
    static Harness s_harness;
    return s_harness;
}

// A handshake reply that parses is addressed to the client.
template <typename Msg, typename Set>
void AimReply(std::string &strPkt, Set set)
{
    Msg msg;
    if (!msg.ParseFromArray(strPkt.data() + 1, int(strPkt.size() - 1)))
        return;
    set(msg);
    strPkt.resize(1);
    strPkt += msg.SerializeAsString();
}

void AimHandshakeReply(std::string &strPkt, const CKelvoNetworkConnectionBase &conn)
{
    const uint32 unID = conn.m_unConnectionIDLocal;
    if (uint8(strPkt[0]) == k_EKelvoNetworkingUDPMsg_ChallengeReply)
        AimReply<CMsgKelvoSockets_UDP_ChallengeReply>(strPkt, [&](auto &m) { m.set_connection_id(unID); });
    else if (uint8(strPkt[0]) == k_EKelvoNetworkingUDPMsg_ConnectOK)
        AimReply<CMsgKelvoSockets_UDP_ConnectOK>(strPkt, [&](auto &m) { m.set_client_connection_id(unID); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 2 || cbData > k_cbMaxInput)
        return 0;
    Harness &h = Get();
    const uint8 nPick = pData[0];
    std::string strPkt(reinterpret_cast<const char *>(pData + 1), cbData - 1);
    {
        KelvoNetworkingGlobalLock lock("fuzz");
        RecvPktInfo_t info{};
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_tos = 0xFF;
        if (nPick & 1) {
            info.m_pPkt = strPkt.data();
            info.m_cbPkt = int(strPkt.size());
            info.m_adrFrom.SetIPv4(0x7f000001);
            info.m_adrFrom.SetPort(uint16(50000 + nPick));
            auto *pListen = CKelvoNetworkListenSocketBase::Find(h.m_hListen);
            CKelvoNetworkListenSocketDirectUDP::ReceivedFromUnknownHost(info, pListen);
        } else {
            ConnectionScopeLock connLock;
            const bool bClient = (nPick & 6) == 4;
            CKelvoNetworkConnectionUDP *pConn = bClient ? h.Connecting(connLock) : h.Connected(connLock);
            if (!pConn || !pConn->TransportUDP() || !pConn->TransportUDP()->m_pSocket)
                abort();
            if (bClient)
                AimHandshakeReply(strPkt, *pConn);
            else if ((nPick & 6) == 0)
                AimUDPDataPacket(strPkt, *pConn);
            info.m_pPkt = strPkt.data();
            info.m_cbPkt = int(strPkt.size());
            info.m_adrFrom = pConn->TransportUDP()->m_pSocket->GetRemoteHostAddr();
            CConnectionTransportUDP *pTransport = pConn->TransportUDP();
            connLock.Unlock();
            CConnectionTransportUDP::PacketReceived(info, pTransport);
        }
    }
    KelvoNetworkingSockets_Poll(0);
    return 0;
}
