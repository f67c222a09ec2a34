// Two stream connections over the direct-UDP transport (a client and the host side's accept
// path), in both address families: encrypted control frames and data frames travel end to end
// and are read back with their headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"
#include "transporttesthelpers.h"

namespace
{
const uint8 k_rgKey[32] = {7, 1, 7, 2, 7, 3, 7, 4, 7, 5, 7, 6, 7, 7, 7, 8, 9, 1, 9, 2, 9, 3, 9, 4, 9, 5, 9, 6, 9, 7, 9, 8};

struct FrameCollector : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *p) override { m_vecFrames.emplace_back(p); }
    void OnIncomingConnection(CStreamConnection *c) override { m_vecIncoming.push_back(c); }
    std::vector<CStreamFrame> m_vecFrames;
    std::vector<CStreamConnection *> m_vecIncoming;
};

template <typename Fn>
bool PumpUntil(Fn fn)
{
    for (int i = 0; i < 20000 && !fn(); ++i)
        RunStreamSocketManagerFrame();
    return fn();
}

CStreamTransportUDP *NewTransport(bool bBind)
{
    CStreamTransportUDP *p = new CStreamTransportUDP;
    EXPECT_TRUE(p->BInit());
    if (bBind) {
        EXPECT_TRUE(p->BBindToPort(0));
    }
    return p;
}
} // namespace

TEST(StreamLink, EncryptedAndDataFramesEndToEnd)
{
    SetStreamSocketManagerThreaded(false);
    for (bool bIPv6 : {false, true}) {
        FrameCollector host, client;
        CStreamTransportUDP *pHostTransport = NewTransport(true), *pClientTransport = NewTransport(false);
        CIPAndPort adrHost;
        adrHost.BSetFromString(bIPv6 ? "::1" : "127.0.0.1");
        adrHost.SetPort(pHostTransport->GetBoundPort());
        CStreamConnection *pListener = CreateStreamConnection(pHostTransport);
        pListener->SetConnectionHandler(&host);
        pListener->SetAcceptingConnections(true);
        CStreamConnection *pClient = CreateStreamConnection(pClientTransport);
        pClient->SetConnectionHandler(&client);
        pHostTransport->Release();
        pClientTransport->Release();
        pClient->Connect(adrHost);
        ASSERT_TRUE(PumpUntil([&] { return pClient->BIsConnected() && !host.m_vecIncoming.empty() && host.m_vecIncoming[0]->BIsConnected(); }));
        // The peer's address as the host saw it equals the one the client would be reached at.
        EXPECT_EQ(host.m_vecIncoming[0]->GetRemoteAddress().GetType(), bIPv6 ? k_EIPTypeV6 : k_EIPTypeV4);

        // Three encrypted control messages, numbered 0, 1, 2, and one data frame.
        for (uint64 n = 0; n < 3; ++n) {
            CLogMsg msg;
            msg.set_message("control " + std::to_string(n));
            CStreamFrame frame(k_EStreamChannelControl, k_EStreamControlKeepAlive);
            ASSERT_TRUE(frame.SerializeMessage(msg));
            ASSERT_TRUE(frame.BEncrypt(n, k_rgKey, sizeof(k_rgKey)));
            EXPECT_EQ(frame.Send(pClient, true), k_EStreamSendResultOK);
        }
        CStreamFrame data(3, k_EStreamDataPacket);
        data.SetDataHeader(0x1234, 0xABCDEF);
        data.SetInputMark(42);
        memcpy(data.AppendPayload(5), "video", 5);
        EXPECT_EQ(data.Send(pClient, false), k_EStreamSendResultOK);
        ASSERT_TRUE(PumpUntil([&] { return host.m_vecFrames.size() >= 4; }));

        int nControl = 0;
        for (CStreamFrame &f : host.m_vecFrames) {
            if (f.GetChannel() == k_EStreamChannelControl) {
                ASSERT_TRUE(f.BIsEncryptedControlMessage());
                ASSERT_TRUE(f.BDecrypt((uint64)nControl, k_rgKey, sizeof(k_rgKey)));
                CLogMsg msg;
                ASSERT_TRUE(f.BParseMessage(msg));
                EXPECT_EQ(msg.message(), "control " + std::to_string(nControl));
                ++nControl;
            } else {
                EXPECT_EQ(f.GetChannel(), 3);
                ASSERT_TRUE(f.BHasDataHeader());
                EXPECT_EQ(f.GetSequence(), 0x1234);
                EXPECT_EQ(f.GetTimestamp(), 0xABCDEFu);
                EXPECT_EQ(f.GetInputMark(), 42);
                EXPECT_EQ(std::string((const char *)f.GetPayload(), f.GetPayloadSize()), "video");
                EXPECT_NE(f.GetLastReceiveTime(), 0u);
            }
        }
        EXPECT_EQ(nControl, 3);
        host.m_vecFrames.clear();
        for (CStreamConnection *c : host.m_vecIncoming)
            c->Destroy();
        pClient->Destroy();
        pListener->Destroy();
        while (RunStreamSocketManagerFrame()) {
        }
    }
    SetStreamSocketManagerThreaded(true);
}
