// The session crypto of a connection between two real stream connections over the direct-UDP
// transport: refused sends use up no sequence number, messages the transport refused at first
// still arrive in order, the receiving connection hands its handler clear control frames, and a
// header-only control packet uses up no number.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsessioncrypto.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

namespace
{
const uint8 k_rgKey[32] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5};

// The direct-UDP transport whose next sends can be made to fail with a chosen result.
class CRefusingTransport : public CStreamTransportUDP
{
public:
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        if (!m_vecRefusals.empty()) {
            EStreamSendResult e = m_vecRefusals.front();
            m_vecRefusals.erase(m_vecRefusals.begin());
            return e;
        }
        return CStreamTransportUDP::SendPacket(pPacket);
    }
    // A batch is that many single sends, so that a refusal falls on the transmission it is meant
    // for whether the connection sends one datagram or several at once.
    EStreamSendResult SendPackets(CStreamPacket *const *ppPackets, int nPackets, int *pnSent) override
    {
        return IStreamTransport::SendPackets(ppPackets, nPackets, pnSent);
    }
    // Whole messages refused before they enter a channel.
    EStreamSendResult AdmitMessage(const CStreamPacket *pMessage, int nChannel, bool bReliable) override
    {
        if (!m_vecMessageRefusals.empty()) {
            EStreamSendResult e = m_vecMessageRefusals.front();
            m_vecMessageRefusals.erase(m_vecMessageRefusals.begin());
            return e;
        }
        return CStreamTransportUDP::AdmitMessage(pMessage, nChannel, bReliable);
    }
    std::vector<EStreamSendResult> m_vecRefusals;
    std::vector<EStreamSendResult> m_vecMessageRefusals;
};

struct Collector : IStreamConnectionHandler
{
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        CStreamFrame f(p);
        if (f.GetChannel() != k_EStreamChannelControl)
            return;
        CLogMsg msg;
        m_vecTexts.push_back(f.BParseMessage(msg) ? msg.message() : std::string("<unparsed>"));
    }
    void OnPacketDecryptFailed(CStreamConnection *, CStreamPacket *) override { ++m_nFailed; }
    void OnIncomingConnection(CStreamConnection *c) override
    {
        c->SetSessionCrypto(m_pCrypto);
        m_vecIncoming.push_back(c);
    }
    CStreamSessionCrypto *m_pCrypto = nullptr;
    std::vector<std::string> m_vecTexts;
    std::vector<CStreamConnection *> m_vecIncoming;
    int m_nFailed = 0;
};

template <typename Fn> bool PumpUntil(Fn fn)
{
    for (int i = 0; i < 20000 && !fn(); ++i)
        RunStreamSocketManagerFrame();
    return fn();
}

EStreamSendResult SendText(CStreamSessionCrypto &crypto, CStreamConnection *pConnection, const std::string &s)
{
    CLogMsg msg;
    msg.set_message(s);
    CStreamFrame frame(k_EStreamChannelControl, k_EStreamControlKeepAlive);
    EXPECT_TRUE(frame.SerializeMessage(msg));
    return crypto.SendControlFrame(pConnection, frame);
}

class SessionCryptoLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamSocketManagerThreaded(false);
        m_ClientCrypto.SetKey(k_rgKey, sizeof(k_rgKey));
        m_HostCrypto.SetKey(k_rgKey, sizeof(k_rgKey));
        m_Host.m_pCrypto = &m_HostCrypto;
        CStreamTransportUDP *pHostTransport = new CStreamTransportUDP;
        ASSERT_TRUE(pHostTransport->BInit());
        ASSERT_TRUE(pHostTransport->BBindToPort(0));
        m_adrHost.BSetFromString("127.0.0.1");
        m_adrHost.SetPort(pHostTransport->GetBoundPort());
        m_pListener = CreateStreamConnection(pHostTransport);
        m_pListener->SetConnectionHandler(&m_Host);
        m_pListener->SetAcceptingConnections(true);
        pHostTransport->Release();
        m_pTransport = new CRefusingTransport;
        ASSERT_TRUE(m_pTransport->BInit());
        m_pClient = CreateStreamConnection(m_pTransport);
        m_pClient->SetConnectionHandler(&m_ClientHandler);
        m_pClient->SetSessionCrypto(&m_ClientCrypto);
        m_pTransport->Release();
    }
    void TearDown() override
    {
        for (CStreamConnection *c : m_Host.m_vecIncoming)
            c->Destroy();
        m_pClient->Destroy();
        m_pListener->Destroy();
        while (RunStreamSocketManagerFrame()) {
        }
        SetStreamSocketManagerThreaded(true);
    }
    bool BConnect()
    {
        m_pClient->Connect(m_adrHost);
        return PumpUntil([&] {
            return m_pClient->BIsConnected() && !m_Host.m_vecIncoming.empty() && m_Host.m_vecIncoming[0]->BIsConnected();
        });
    }

    CStreamSessionCrypto m_ClientCrypto, m_HostCrypto;
    Collector m_Host, m_ClientHandler;
    CIPAndPort m_adrHost;
    CStreamConnection *m_pListener = nullptr, *m_pClient = nullptr;
    CRefusingTransport *m_pTransport = nullptr;
};
} // namespace

TEST_F(SessionCryptoLink, RefusedSendsUseUpNoNumberAndLaterMessagesDecrypt)
{
    // Before the connection is up the message is refused and lost; it leaves no gap.
    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "lost"), k_EStreamSendResultNotConnected);
    EXPECT_EQ(m_ClientCrypto.GetSendSequence(), 0u);
    EXPECT_EQ(SendText(m_ClientCrypto, nullptr, "lost too"), k_EStreamSendResultNotConnected);
    EXPECT_EQ(m_ClientCrypto.GetSendSequence(), 0u);
    ASSERT_TRUE(BConnect());

    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "first"), k_EStreamSendResultOK);
    // The transport refuses the next two transmissions (WouldBlock, then NotConnected): both
    // messages sit in the reliable window and reach the host by retransmission, in order.
    m_pTransport->m_vecRefusals = {k_EStreamSendResultWouldBlock, k_EStreamSendResultNotConnected};
    SendText(m_ClientCrypto, m_pClient, "second");
    SendText(m_ClientCrypto, m_pClient, "third");
    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "fourth"), k_EStreamSendResultOK);
    EXPECT_EQ(m_ClientCrypto.GetSendSequence(), 4u);
    ASSERT_TRUE(PumpUntil([&] { return m_Host.m_vecTexts.size() >= 4; }));
    EXPECT_EQ(m_Host.m_vecTexts, (std::vector<std::string>{"first", "second", "third", "fourth"}));
    EXPECT_EQ(m_Host.m_nFailed, 0);
    EXPECT_EQ(m_HostCrypto.GetReceiveSequence(), 4u);

}

TEST_F(SessionCryptoLink, MessagesTheTransportRefusesWholeAreLostAndLeaveNoGap)
{
    ASSERT_TRUE(BConnect());
    m_pTransport->m_vecMessageRefusals = {k_EStreamSendResultWouldBlock, k_EStreamSendResultNotConnected};
    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "refused"), k_EStreamSendResultWouldBlock);
    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "refused too"), k_EStreamSendResultNotConnected);
    EXPECT_EQ(m_ClientCrypto.GetSendSequence(), 0u);
    EXPECT_EQ(m_pClient->GetChannel(k_EStreamChannelControl)->m_ReliableState.m_Outgoing.GetPacketCount(), 0);
    EXPECT_EQ(SendText(m_ClientCrypto, m_pClient, "next"), k_EStreamSendResultOK);
    ASSERT_TRUE(PumpUntil([&] { return !m_Host.m_vecTexts.empty() || m_Host.m_nFailed; }));
    EXPECT_EQ(m_Host.m_vecTexts, (std::vector<std::string>{"next"}));
    EXPECT_EQ(m_Host.m_nFailed, 0);
    EXPECT_EQ(m_HostCrypto.GetReceiveSequence(), 1u);
}

TEST_F(SessionCryptoLink, FailedDecryptUsesUpItsNumberAndHeaderOnlyPacketsUseNone)
{
    ASSERT_TRUE(BConnect());
    auto sendRaw = [&](uint64 nSequence, const uint8 *pKey, const std::string &s) {
        CLogMsg msg;
        msg.set_message(s);
        CStreamFrame frame(k_EStreamChannelControl, k_EStreamControlKeepAlive);
        ASSERT_TRUE(frame.SerializeMessage(msg));
        ASSERT_TRUE(frame.BEncrypt(nSequence, pKey, 32));
        EXPECT_EQ(frame.Send(m_pClient, true), k_EStreamSendResultOK);
    };
    // A message under another key fails at the host and uses up number 0 there ...
    const uint8 rgWrong[32] = {};
    sendRaw(0, rgWrong, "bad");
    ASSERT_TRUE(PumpUntil([&] { return m_Host.m_nFailed == 1; }));
    EXPECT_EQ(m_HostCrypto.GetReceiveSequence(), 1u);
    // ... a control packet of only the header is no message and uses up nothing ...
    CStreamPacket *pBare = new CStreamPacket;
    pBare->WriteHeader(k_EStreamPacketTypeReliableMessage, 1, 1, k_EStreamChannelControl);
    pBare->SetDataSize(k_cbStreamPacketHeader);
    EXPECT_TRUE(m_HostCrypto.BOpenReceivedPacket(pBare));
    pBare->Release();
    EXPECT_EQ(m_HostCrypto.GetReceiveSequence(), 1u);
    // ... so the correct message numbered 1 is accepted, and reaches the handler in the clear.
    sendRaw(1, k_rgKey, "good");
    ASSERT_TRUE(PumpUntil([&] { return !m_Host.m_vecTexts.empty(); }));
    EXPECT_EQ(m_Host.m_vecTexts, (std::vector<std::string>{"good"}));
    EXPECT_EQ(m_Host.m_nFailed, 1);
}

TEST(SessionCrypto, AuthenticationTokenAndTypeRule)
{
    CStreamSessionCrypto crypto;
    crypto.SetKey(k_rgKey, sizeof(k_rgKey));
    uint8 rgToken[32];
    EXPECT_TRUE(crypto.BComputeAuthenticationToken(rgToken));
    EXPECT_TRUE(crypto.BCheckAuthenticationToken(rgToken, sizeof(rgToken)));
    EXPECT_FALSE(crypto.BCheckAuthenticationToken(rgToken, 31));
    rgToken[5] ^= 1;
    EXPECT_FALSE(crypto.BCheckAuthenticationToken(rgToken, sizeof(rgToken)));
    for (int nType : {1, 2, 6, 7})
        EXPECT_FALSE(CStreamSessionCrypto::BEncryptedControlType(nType)) << nType;
    for (int nType : {0, 3, 8, 9, 106})
        EXPECT_TRUE(CStreamSessionCrypto::BEncryptedControlType(nType)) << nType;
}
