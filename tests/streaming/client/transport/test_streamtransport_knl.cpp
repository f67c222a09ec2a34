// The stream transports over the networking library, over the library's own pipe connections
// (a pair inside the process; direct UDP connections are not part of this library yet): BInit's
// start of the library client once per process, the configuration text applied once, the
// certificate and configuration failures; the send results by state, CRC-flagged packets with
// their trailer, batches of received messages taken in place, the peer's close, the
// description table, and manual poll mode off with the last transport.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"
#include "knl_assertlog.h"
#include "common/web/webrequestmanager.h"
#include "knl_qrnfixture.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "tests/streaming/common/transport/transporttesthelpers.h"
#include "tests/tools/demohost/demohostprocess.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

const char k_szConfig[] = R"({"revision":7,"relay_public_key":"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",)"
                          R"("pops":{"abc":{"relays":[{"ipv4":"127.0.0.1","port_range":[27015,27016]}]}}})";

// A library transport whose connection is one end of a pipe pair.
class CPipeTransport : public CStreamTransportUDP_KNL
{
public:
    CPipeTransport() : CStreamTransportUDP_KNL(nullptr) {}
    // After BInit: the other end of the pair.
    HKelvoNetConnection AttachPipe()
    {
        HKelvoNetConnection h1 = 0, h2 = 0;
        EXPECT_TRUE(m_pSockets->CreateSocketPair(&h1, &h2, false, nullptr, nullptr));
        AttachConnection(h1);
        return h2;
    }
    IKelvoNetworkingSockets *Sockets() const { return m_pSockets; }
};

// The base with a certificate text and no connection of its own.
class CCertTransport : public CStreamTransportKelvoNetworkingSocketsBase
{
public:
    explicit CCertTransport(const char *pszCert) : CStreamTransportKelvoNetworkingSocketsBase(true, pszCert, nullptr) {}
    EStreamTransportState UpdateConnection() override { return EStreamTransportState(m_eState.load()); }
    bool BGetOutgoingSignal(CTransportSignalMsg *) override { return false; }
    bool BHandleTransportSignal(const CTransportSignalMsg &) override { return false; }
    bool BNeedsSignaling() override { return false; }
};

// CRC-32C (Castagnoli, reflected), bit by bit.
uint32 Crc32c(const uint8 *p, size_t n)
{
    uint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class StreamTransportKNLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        knltest::InstallTestClockAtNow();
        SetStreamTransportNetworkConfigText(nullptr);
        // BInit asks for the relay network configuration: only ever of loopback, where nothing
        // listens on that port. Both realms' hosts: the fetch's third attempt asks the other's.
        const std::string sHost = "127.0.0.1:" + std::to_string(knltest::FreeLoopbackPort(SOCK_STREAM));
        SetWebAPIHost(k_EWebAPIHostPublic, sHost.c_str());
        SetWebAPIHost(k_EWebAPIHostChina, sHost.c_str());
    }
    void TearDown() override
    {
        KelvoDatagramClient_Kill();
        ResetRelayClientGlobals();
        SetStreamTransportNetworkConfigText(nullptr);
        SetWebAPIHost(k_EWebAPIHostPublic, "");
        SetWebAPIHost(k_EWebAPIHostChina, "");
    }
    // Sends n messages of 3 bytes from the pipe's other end.
    static void SendFromPeer(IKelvoNetworkingSockets *pSockets, HKelvoNetConnection hPeer, int n)
    {
        for (int i = 0; i < n; ++i) {
            const uint8 rgb[3] = { uint8(i), 1, 2 };
            ASSERT_EQ(pSockets->SendMessageToConnection(hPeer, rgb, sizeof(rgb), k_nStreamTransportKNLSendFlags, nullptr),
                      k_EResultOK);
        }
    }
    // Receives everything queued; the count.
    static int DrainTransport(CPipeTransport *pTransport)
    {
        int n = 0;
        CStreamPacket *pPacket = nullptr;
        while (pTransport->ReceivePacket(&pPacket) == k_EStreamReceiveResultOK) {
            EXPECT_TRUE(pPacket->BUsesExternalMessage());
            EXPECT_EQ(pPacket->GetSize(), 3);
            pPacket->Release();
            ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(StreamTransportKNLTest, BInitStartsTheClientOnceAndAppliesTheConfigOnce)
{
    SetStreamTransportNetworkConfigText(k_szConfig);
    CLogCapture log;
    auto *pFirst = new CPipeTransport;
    ASSERT_TRUE(pFirst->BInit());
    EXPECT_TRUE(KelvoNetworkingSockets_BManualPollMode());
    EXPECT_EQ(log.Count("Initializing KelvoDatagram client"), 1);
    EXPECT_EQ(log.Count("Applied QRN network config.  Loaded revision 7 OK"), 1);
    EXPECT_EQ(GetStreamTransportNetworkConfigText(), "");
    EXPECT_EQ(g_KelvoDatagramNetwork.m_nRevision, 7u);
    // The WebRTC module is missing: BInit succeeds and says nothing about it.
    EXPECT_EQ(log.Count(k_pszWebRTCICEModule), 0);

    auto *pSecond = new CPipeTransport;
    ASSERT_TRUE(pSecond->BInit());
    EXPECT_EQ(log.Count("Initializing KelvoDatagram client"), 1);
    EXPECT_EQ(log.Count("Applied QRN network config."), 1);
    EXPECT_EQ(CStreamTransportKelvoNetworkingSocketsBase::GetInstanceCount(), 2);

    pSecond->Release();
    EXPECT_EQ(log.Count("Last CStreamTransportKelvoNetworkingSocketsBase destroyed"), 0);
    EXPECT_TRUE(KelvoNetworkingSockets_BManualPollMode());
    pFirst->Release();
    EXPECT_EQ(log.Count("Last CStreamTransportKelvoNetworkingSocketsBase destroyed, turning off manual poll mode"), 1);
    EXPECT_FALSE(KelvoNetworkingSockets_BManualPollMode());
    EXPECT_NE(GetKelvoNetworkingSocketsClient(), nullptr); // the client objects stay until Kill
}

TEST_F(StreamTransportKNLTest, BInitFailuresTable)
{
    struct Case {
        const char *pszCert, *pszConfig, *pszLog;
    };
    const Case rgCases[] = {
        { "%%", nullptr, "Failed to base64 decode cert" },
        { "AAAA", nullptr, "Failed to set QRN cert.  CMsgKelvoDatagramCertificateSigned failed protobuf parse" },
        { "", "{", "Unable to apply QRN network config!  " },
    };
    for (const Case &c : rgCases) {
        SetStreamTransportNetworkConfigText(c.pszConfig);
        CLogCapture log;
        auto *p = new CCertTransport(c.pszCert);
        EXPECT_FALSE(p->BInit()) << c.pszLog;
        EXPECT_EQ(log.Count(c.pszLog), 1) << c.pszLog;
        p->Release();
    }
    // A configuration that failed stays for the next try.
    EXPECT_EQ(GetStreamTransportNetworkConfigText(), "{");
}

TEST_F(StreamTransportKNLTest, SendReceiveAndPeerCloseOverAPipe)
{
    auto *pTransport = new CPipeTransport;
    ASSERT_TRUE(pTransport->BInit());
    CStreamPacket *pPacket = new CStreamPacket;
    ASSERT_TRUE(pPacket->EnsureCapacity(64));
    ASSERT_TRUE(pPacket->SetDataSize(20));
    for (int i = 0; i < 20; ++i)
        pPacket->GetData()[i] = uint8(0x40 + i);
    pPacket->SetPacketType(3);

    EXPECT_EQ(pTransport->SendPacket(pPacket), k_EStreamSendResultWouldBlock); // not started
    const HKelvoNetConnection hPeer = pTransport->AttachPipe();
    IKelvoNetworkingSockets *pSockets = pTransport->Sockets();
    EXPECT_EQ(pTransport->SendPacket(pPacket), k_EStreamSendResultWouldBlock); // connecting
    CLogCapture log;
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateConnected);
    EXPECT_EQ(log.Count("KelvoNetworkingSockets connected state, transport in state 'ready'"), 1);
    EXPECT_STREQ(pTransport->GetDescription().Get(), "connected");
    EXPECT_FALSE(pTransport->BNeedsSignaling());

    // A CRC-flagged packet travels with its trailer: size + 4, ending in the CRC-32C.
    ASSERT_TRUE(pPacket->BAppendCRCTrailer());
    ASSERT_EQ(pTransport->SendPacket(pPacket), k_EStreamSendResultOK);
    KelvoNetworkingMessage_t *pMessage = nullptr;
    ASSERT_EQ(pSockets->ReceiveMessagesOnConnection(hPeer, &pMessage, 1), 1);
    ASSERT_EQ(pMessage->m_cbSize, 24);
    const uint8 *pb = static_cast<const uint8 *>(pMessage->m_pPayload);
    EXPECT_EQ(std::memcmp(pb, pPacket->GetData(), 20), 0);
    const uint32 crc = Crc32c(pb, 20);
    const uint8 rgCrc[4] = { uint8(crc), uint8(crc >> 8), uint8(crc >> 16), uint8(crc >> 24) };
    EXPECT_EQ(std::memcmp(pb + 20, rgCrc, 4), 0);
    pMessage->m_pfnRelease(pMessage);
    pPacket->Release();

    // Batches: everything waiting is queued in place, more than one library batch included.
    for (int n : { 200, 128, 127 }) {
        SendFromPeer(pSockets, hPeer, n);
        EXPECT_TRUE(pTransport->WaitForPackets(0));
        EXPECT_EQ(DrainTransport(pTransport), n);
    }
    EXPECT_FALSE(pTransport->WaitForPackets(0));

    // The description in full from the refresh a second later.
    KbaseAdvanceTestClockNanoseconds(1100000000ull);
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateConnected);
    EXPECT_EQ(std::string(pTransport->GetDescription().Get()).rfind("Connected localhost Ping: ", 0), 0u)
        << pTransport->GetDescription().Get();

    // The peer closes while packets wait: closed, they stay unreachable, sends answer NotConnected.
    SendFromPeer(pSockets, hPeer, 3);
    EXPECT_TRUE(pTransport->WaitForPackets(0));
    pSockets->CloseConnection(hPeer, 1234, "bye", false);
    KbaseAdvanceTestClockNanoseconds(1100000000ull); // a connected transport asks once a second
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateClosed);
    EXPECT_STREQ(pTransport->GetDescription().Get(), "Closed by peer 'bye' (1234)");
    EXPECT_EQ(log.Count("KelvoNetworkingSockets Closed by peer 'bye' (1234)"), 1);
    CStreamPacket *pOut = nullptr;
    EXPECT_EQ(pTransport->ReceivePacket(&pOut), k_EStreamReceiveResultNotConnected);
    EXPECT_EQ(pOut, nullptr);
    CStreamPacket probe;
    EXPECT_EQ(pTransport->SendPacket(&probe), k_EStreamSendResultNotConnected);
    pTransport->Release();
}

TEST_F(StreamTransportKNLTest, DescriptionTable)
{
    IKelvoNetworkingUtils *pUtils = GetKelvoNetworkingUtils();
    struct Case {
        int nFlags;
        const char *pszAddr; // null: none
        KelvoNetworkingPOPID idRelay, idRemote;
        int nPing;
        float flInBytes, flInPackets, flQualLocal, flOutBytes, flOutPackets, flQualRemote;
        const char *pszExpected;
    };
    const KelvoNetworkingPOPID idABC = CalculateKelvoNetworkingPOPIDFromString("abc");
    const Case rgCases[] = {
        { 0, "127.0.0.1:27015", 0, 0, 12, 1024, 10, 0.5f, -1, -1, 0, "Connected localhost@127.0.0.1:27015 Ping: 12ms IN: 8.0kbit 10.0 pkt/s qual 50.0%" },
        { 4, nullptr, 0, 0, -1, -1, -1, 0, -1, -1, 0, "Connected localhost Ping: ???" },
        { 8, "192.0.2.7:5", 0, 0, -1, -1, -1, 0, 2048, 4, -1, "Connected LAN@192.0.2.7:5 Ping: ??? OUT: 16.0kbit 4.0 pkt/s qual ???%" },
        { 16, nullptr, idABC, 0, 40, -1, -1, 0, -1, -1, 0, "Connected QRN->abc->???  Ping: 40ms" },
        { 0, "192.0.2.7:5", 0, 0, 7, 0, 0, -1, 0, 0, 0.25f,
          "Connected UDP@192.0.2.7:5 Ping: 7ms IN: 0.0kbit 0.0 pkt/s qual ???% OUT: 0.0kbit 0.0 pkt/s qual 25.0%" },
    };
    for (const Case &c : rgCases) {
        KelvoNetConnectionInfo_t info;
        std::memset(&info, 0, sizeof(info));
        info.m_nFlags = c.nFlags;
        info.m_idPOPRelay = c.idRelay;
        info.m_idPOPRemote = c.idRemote;
        if (c.pszAddr) {
            ASSERT_TRUE(pUtils->ParseIPAddr(&info.m_addrRemote, c.pszAddr));
        }
        KelvoNetConnectionRealTimeStatus_t status;
        std::memset(&status, 0, sizeof(status));
        status.m_nPing = c.nPing;
        status.m_flInBytesPerSec = c.flInBytes;
        status.m_flInPacketsPerSec = c.flInPackets;
        status.m_flConnectionQualityLocal = c.flQualLocal;
        status.m_flOutBytesPerSec = c.flOutBytes;
        status.m_flOutPacketsPerSec = c.flOutPackets;
        status.m_flConnectionQualityRemote = c.flQualRemote;
        EXPECT_EQ(BuildStreamTransportKNLDescription(info, status, pUtils), c.pszExpected);
    }
}

// A host that freezes (SIGSTOP) before the library's handshake ends: after TimeoutInitial
// (20000 ms on the test clock) the library reports a local problem, the transport fails for
// good and every send answers Failed; a close afterwards keeps it failed.
TEST_F(StreamTransportKNLTest, SendFailsAfterALocalProblemWithTheHostStopped)
{
    CDemoHostProcess host({"--knl"});
    ASSERT_NE(host.GetPort(), 0) << "demo host did not start";
    host.Signal(SIGSTOP);
    CIPAddress ip;
    ip.BSetFromString("127.0.0.1");
    const CIPAndPort adr(ip, host.GetPort());
    auto *pTransport = new CStreamTransportUDP_KNL(&adr);
    ASSERT_TRUE(pTransport->BInit());
    CLogCapture log;
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateConnecting);
    CStreamPacket packet;
    ASSERT_TRUE(packet.EnsureCapacity(64));
    ASSERT_TRUE(packet.SetDataSize(20));
    packet.SetPacketType(3);
    EXPECT_EQ(pTransport->SendPacket(&packet), k_EStreamSendResultWouldBlock);

    knltest::AdvanceTestClockAndPoll(19000000);
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateConnecting);
    knltest::AdvanceTestClockAndPoll(2000000);
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateFailed);
    const std::string sDescription = pTransport->GetDescription().Get();
    EXPECT_EQ(sDescription.rfind("Problem '", 0), 0u) << sDescription;
    EXPECT_EQ(log.Count("KelvoNetworkingSockets " + sDescription), 1) << sDescription;
    EXPECT_EQ(pTransport->SendPacket(&packet), k_EStreamSendResultFailed);
    pTransport->CloseConnection(0, nullptr);
    EXPECT_EQ(pTransport->UpdateConnection(), k_EStreamTransportStateFailed);
    EXPECT_EQ(pTransport->SendPacket(&packet), k_EStreamSendResultFailed);
    pTransport->Release();
    host.Signal(SIGCONT);
}

// A listen socket that lets peers in without a certificate asks for the relay configuration
// without holding a relay network reference. Killing the client objects while that fetch waits
// for its answer used to leave the answer to be delivered, on a later poll, into the deleted
// utils object (the crash of a second Init in the same process); the fetch now goes with the
// utils object that started it.
TEST_F(StreamTransportKNLTest, KillWhileAListenSocketsConfigurationFetchWaitsCancelsIt)
{
    IKelvoNetworkingUtils *pUtils = GetKelvoNetworkingUtils();
    pUtils->SetManualPollMode(true);
    char szErr[1024] = {};
    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    KelvoNetworkingConfigOption_t option;
    std::memset(&option, 0, sizeof(option));
    option.m_eValue = k_EKelvoNetworkingConfig_IP_AllowWithoutAuth;
    option.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    option.m_val.m_int32 = 1;
    KelvoNetworkingIPAddr addr;
    addr.Clear();
    addr.m_port = uint16(knltest::FreeLoopbackPort(SOCK_DGRAM));
    IKelvoNetworkingSockets *pSockets = GetKelvoNetworkingSocketsClient();
    const HKelvoListenSocket hListen = pSockets->CreateListenSocketIP(addr, 1, &option);
    ASSERT_NE(hListen, k_HKelvoListenSocket_Invalid);
    // The refused answer arrives on the web thread meanwhile; nobody polls, so it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pSockets->CloseListenSocket(hListen);
    KelvoDatagramClient_Kill();

    ASSERT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    GetKelvoNetworkingUtils()->SetManualPollMode(true);
    knltest::AdvanceTestClockAndPoll(3000000);
    GetKelvoNetworkingUtils()->SetManualPollMode(false);
}
