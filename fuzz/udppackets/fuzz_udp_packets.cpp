// The direct-UDP datagram handlers on arbitrary bytes: the first byte picks the receiver (even:
// one end of a connected loopback pair under the NULL cipher, so bytes reach the payload
// decoder; odd: a listen socket's handler for strangers), the rest is the datagram. A pair that
// a datagram closed is replaced before the next input. Single-threaded (manual polling).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "knl_testconnection.h"
#include "kelvonetworkingsockets/clientlib/kelvonetworkingsockets_udp.h"

using namespace knltest;

namespace {

constexpr size_t k_cbMaxInput = 2325;

bool OnAssert(const char *, const char *, int) { return true; }

struct Harness
{
    CTestNetworkingUtils m_utils;
    CTestSockets *m_pSockets = nullptr;
    HKelvoNetConnection m_hA = 0, m_hB = 0;
    HKelvoListenSocket m_hListen = 0;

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
        m_pSockets->Destroy();
    }
    // B, connected (a fresh pair when the last one ended).
    CKelvoNetworkConnectionUDP *Connection(ConnectionScopeLock &lock)
    {
        KelvoNetConnectionInfo_t info;
        if (!m_hB || !m_pSockets->GetConnectionInfo(m_hB, &info) ||
            info.m_eState != k_EKelvoNetworkingConnectionState_Connected) {
            if (m_hA) {
                m_pSockets->CloseConnection(m_hA, 0, nullptr, false);
                m_pSockets->CloseConnection(m_hB, 0, nullptr, false);
            }
            if (!m_pSockets->CreateSocketPair(&m_hA, &m_hB, true, nullptr, nullptr))
                abort();
        }
        return static_cast<CKelvoNetworkConnectionUDP *>(GetConnectionByHandle(m_hB, lock));
    }
};

Harness &Get()
{
    static Harness s_harness;
    return s_harness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1 || cbData > k_cbMaxInput)
        return 0;
    Harness &h = Get();
    {
        KelvoNetworkingGlobalLock lock("fuzz");
        RecvPktInfo_t info{};
        info.m_pPkt = pData + 1;
        info.m_cbPkt = int(cbData - 1);
        info.m_usecNow = GetLocalTimestampUsec();
        info.m_tos = 0xFF;
        if (pData[0] & 1) {
            info.m_adrFrom.SetIPv4(0x7f000001);
            info.m_adrFrom.SetPort(uint16(50000 + pData[0]));
            auto *pListen = CKelvoNetworkListenSocketBase::Find(h.m_hListen);
            CKelvoNetworkListenSocketDirectUDP::ReceivedFromUnknownHost(info, pListen);
        } else {
            ConnectionScopeLock connLock;
            CKelvoNetworkConnectionUDP *pConn = h.Connection(connLock);
            if (!pConn || !pConn->TransportUDP() || !pConn->TransportUDP()->m_pSocket)
                abort();
            info.m_adrFrom = pConn->TransportUDP()->m_pSocket->GetRemoteHostAddr();
            CConnectionTransportUDP *pTransport = pConn->TransportUDP();
            connLock.Unlock();
            CConnectionTransportUDP::PacketReceived(info, pTransport);
        }
    }
    KelvoNetworkingSockets_Poll(0);
    return 0;
}
