// The host's network-test mode, driven by a small peer over the connection layer that speaks the
// network test's side: handshake marked as a test, authentication, keep-alives, the request for
// test frames, then counting the frames that arrive.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "common/proto/streammessages.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/streamclient.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

extern char **environ;

namespace
{
const char k_szKeyHex[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

class CNetworkTestPeer : public IStreamConnectionHandler
{
public:
    std::string m_sKey;
    CStreamConnection *m_pConnection = nullptr;
    uint64 m_nSendSequence = 0, m_nReceiveSequence = 0;
    uint32 m_nFramesWanted = 60, m_nBitrateKbps = 2000;
    bool m_bAuthenticated = false;
    int m_nKeepAlives = 0;
    std::vector<uint16> m_vecFrames;
    std::vector<int32> m_vecFrameSizes;

    void Send(int nType, const google::protobuf::MessageLite &msg)
    {
        CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
        frame.SerializeMessage(msg);
        if (!BStreamControlMessageIsClear(nType))
            frame.BEncrypt(m_nSendSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size());
        frame.Send(m_pConnection, true);
    }
    void OnConnected(CStreamConnection *) override
    {
        CClientHandshakeMsg msg;
        msg.mutable_info()->set_network_test(true);
        Send(k_EStreamControlClientHandshake, msg);
    }
    void OnPacket(CStreamConnection *, CStreamPacket *pPacket) override
    {
        CStreamFrame frame(pPacket);
        int nType = frame.GetMessageType();
        if (frame.GetChannel() == k_EStreamChannelDataChannelStart && nType == k_EStreamDataPacket) {
            m_vecFrames.push_back(frame.GetSequence());
            m_vecFrameSizes.push_back(frame.GetPayloadSize());
            return;
        }
        if (frame.GetChannel() != k_EStreamChannelControl)
            return;
        if (!BStreamControlMessageIsClear(nType) &&
            !frame.BDecrypt(m_nReceiveSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size()))
            return;
        if (nType == k_EStreamControlServerHandshake) {
            CAuthenticationRequestMsg req;
            uint8 rgubToken[32];
            ComputeStreamAuthenticationToken((const uint8 *)m_sKey.data(), (uint32)m_sKey.size(), rgubToken);
            req.set_token(rgubToken, sizeof(rgubToken));
            req.set_version(k_EStreamVersionCurrent);
            Send(k_EStreamControlAuthenticationRequest, req);
        } else if (nType == k_EStreamControlAuthenticationResponse) {
            CAuthenticationResponseMsg resp;
            if (!frame.BParseMessage(resp) || resp.result() != CAuthenticationResponseMsg::SUCCEEDED)
                return;
            m_bAuthenticated = true;
            for (int i = 0; i < 3; ++i)
                Send(k_EStreamControlKeepAlive, CKeepAliveMsg());
            CStartNetworkTestMsg start;
            start.set_frames(m_nFramesWanted);
            start.set_framerate(60);
            start.set_bitrate_kbps(m_nBitrateKbps);
            start.set_burst_bitrate_kbps(0);
            start.set_bandwidth_test(false);
            Send(k_EStreamControlStartNetworkTest, start);
        } else if (nType == k_EStreamControlKeepAlive) {
            ++m_nKeepAlives;
        }
    }
};
} // namespace

TEST(DemoHostNetworkTest, SendsTheRequestedTestFrames)
{
    std::string sPortFile = std::string(testing::TempDir()) + "/demohost_nettest_" + std::to_string(getpid()) + ".port";
    std::string sLog = sPortFile + ".log";
    unlink(sPortFile.c_str());
    std::string sHost = std::string(KL_BINARY_DIR) + "/tools/demohost/demohost";
    char *rgArgs[] = {sHost.data(), (char *)"--key", (char *)k_szKeyHex, (char *)"--port-file", sPortFile.data(),
                      (char *)"--message-log", sLog.data(), (char *)"--mtu", (char *)"1000", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, rgArgs[0], nullptr, nullptr, rgArgs, environ), 0);
    int nPort = 0;
    for (int i = 0; i < 1000 && nPort == 0; ++i) {
        std::ifstream f(sPortFile);
        if (!(f >> nPort))
            usleep(10000);
    }
    ASSERT_NE(nPort, 0);

    SetStreamSocketManagerThreaded(false);
    CNetworkTestPeer peer;
    uint32 cubKey = 32;
    peer.m_sKey.resize(32);
    CCrypto::HexDecode(k_szKeyHex, peer.m_sKey.data(), &cubKey);
    CStreamTransportUDP *pTransport = new CStreamTransportUDP;
    ASSERT_TRUE(pTransport->BInit());
    LockStreamSocketManager();
    peer.m_pConnection = CreateStreamConnection(pTransport);
    peer.m_pConnection->SetConnectionHandler(&peer);
    UnlockStreamSocketManager();
    pTransport->Release();
    CIPAddress adr;
    adr.BSetFromString("127.0.0.1");
    ASSERT_TRUE(peer.m_pConnection->Connect(CIPAndPort(adr, (uint16)nPort)));
    for (int i = 0; i < 20000 && peer.m_vecFrames.size() < peer.m_nFramesWanted; ++i)
        RunStreamSocketManagerFrame();
    // A little longer: no frame beyond the ones asked for may follow.
    for (int i = 0; i < 100; ++i)
        RunStreamSocketManagerFrame();

    EXPECT_TRUE(peer.m_bAuthenticated);
    EXPECT_EQ(peer.m_nKeepAlives, 3) << "each keep-alive is answered";
    ASSERT_EQ(peer.m_vecFrames.size(), peer.m_nFramesWanted);
    for (size_t i = 0; i < peer.m_vecFrames.size(); ++i)
        EXPECT_EQ(peer.m_vecFrames[i], (uint16)i);
    // 2000 kbit/s at 60 frames a second would be 4166 bytes; a frame is capped to one packet.
    for (int32 cub : peer.m_vecFrameSizes) {
        EXPECT_GT(cub, 900);
        EXPECT_LE(cub, 1000 - k_cbStreamPacketHeader);
    }

    peer.m_pConnection->Close();
    peer.m_pConnection->Destroy();
    for (int i = 0; i < 20; ++i)
        RunStreamSocketManagerFrame();
    kill(pid, SIGTERM);
    int nStatus;
    waitpid(pid, &nStatus, 0);
    std::ifstream f(sLog);
    std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(sText.find("\tevent\thandshake network-test"), std::string::npos);
    EXPECT_NE(sText.find("\tevent\tnetwork test frames 60 rate 60"), std::string::npos);
    unlink(sPortFile.c_str());
    unlink(sLog.c_str());
}
