// The transport signalling client through a fake remote-client session: queued signals sent in
// order once the session connects, the datagram's layout and token, the service following
// demand (direct UDP stops it once), and the reply checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "kelvomessages_remoteclient_discovery.pb.h"
#include "streaming/common/streamtransportclient.h"
#include "streaming/common/streamtransportudp.h"
#include "tests/streaming/common/connection/testtransports.h"
#include "transporttesthelpers.h"

namespace
{
class IFakeSessionDelegate
{
public:
    virtual void OnRemoteClientSessionConnected() = 0;
    virtual void OnRemoteClientSessionDisconnected() = 0;
    virtual void OnPairingPIN(uint32 nPIN) = 0;
    virtual void OnPairingFailed() = 0;
    virtual void OnRemotePacket(const void *pData, uint32 cubData) = 0;
    virtual void OnRemoteClientOffline(uint64 nRemoteClientID) = 0;
    virtual ~IFakeSessionDelegate() {}
};

// The remote-client session as the client sees it: BConnect starts fetching, the next RunFrame
// connects (when allowed) and reports it, sent packets are recorded.
class CFakeSession
{
public:
    CFakeSession(IFakeSessionDelegate *pDelegate, int nUniverse, int nRealm)
        : m_pDelegate(pDelegate), m_nUniverse(nUniverse), m_nRealm(nRealm)
    {
    }
    bool BConnect()
    {
        ++m_nConnects;
        m_nState = 1;
        return true;
    }
    void Disconnect()
    {
        ++m_nDisconnects;
        m_nState = 0;
    }
    void RunFrame()
    {
        ++m_nRunFrames;
        if (m_nState >= 1 && m_nState <= 3) {
            if (m_bFail) {
                m_nState = 4;
            } else {
                m_nState = 5;
                m_pDelegate->OnRemoteClientSessionConnected();
            }
        }
    }
    void SendRemotePacket(uint64 nTarget, const void *pData, uint32 cubData)
    {
        ASSERT_EQ(m_nState, 5);
        m_vecTargets.push_back(nTarget);
        m_vecSent.emplace_back((const char *)pData, cubData);
    }
    int GetState() const { return m_nState; }

    IFakeSessionDelegate *m_pDelegate;
    int m_nUniverse, m_nRealm;
    int m_nState = 0;
    bool m_bFail = false;
    int m_nConnects = 0, m_nDisconnects = 0, m_nRunFrames = 0;
    std::vector<uint64> m_vecTargets;
    std::vector<std::string> m_vecSent;
};

typedef CStreamTransportClientT<CFakeSession, IFakeSessionDelegate> CTestTransportClient;

// A transport that signals: hands out queued outgoing signals and records incoming ones.
class CSignalingTransport : public CTestTransportBase
{
public:
    EStreamTransportState UpdateConnection() override { return k_EStreamTransportStateConnecting; }
    bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override
    {
        if (m_vecOutgoing.empty())
            return false;
        pMsg->add_qrn(m_vecOutgoing.front());
        m_vecOutgoing.erase(m_vecOutgoing.begin());
        return true;
    }
    bool BHandleTransportSignal(const CTransportSignalMsg &msg) override
    {
        m_vecReceived.push_back(msg.qrn_size() ? msg.qrn(0) : std::string());
        return m_bAccept;
    }
    bool BNeedsSignaling() override { return m_bNeedsSignaling; }
    CUtlString GetDescription() override { return CUtlString("relay path"); }
    bool WaitForPackets(int) override { return false; }
    EStreamSendResult SendPacket(CStreamPacket *) override { return k_EStreamSendResultOK; }
    EStreamReceiveResult ReceivePacket(CStreamPacket **) override { return k_EStreamReceiveResultNoPacket; }
    uint16 GetBoundPort() override { return 0; }

    bool m_bNeedsSignaling = true;
    bool m_bAccept = true;
    std::vector<std::string> m_vecOutgoing, m_vecReceived;
};

const uint8 k_rgSessionKey[32] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

void PutU32(std::string &s, uint32 n)
{
    for (int i = 0; i < 4; ++i)
        s += (char)(uint8)(n >> (8 * i));
}

uint32 GetU32(const std::string &s, size_t at)
{
    return (uint32)(uint8)s[at] | ((uint32)(uint8)s[at + 1] << 8) | ((uint32)(uint8)s[at + 2] << 16) | ((uint32)(uint8)s[at + 3] << 24);
}

struct ReplyParts
{
    uint64 nClientID = 77;
    int nType = 12;
    int nTokenLength = 32;
    int nTokenFlip = -1;
    int nBodyLengthDelta = 0;
    std::string strBlob = "answer";
};

std::string BuildReply(const ReplyParts &r)
{
    CTransportSignalMsg signal;
    signal.add_qrn(r.strBlob);
    CMsgRemoteDeviceStreamTransportSignal body;
    signal.SerializeToString(body.mutable_payload());
    uint8 token[32];
    CCrypto::HMACSHA256((const uint8 *)body.payload().data(), body.payload().size(), k_rgSessionKey, 32, token);
    if (r.nTokenFlip >= 0)
        token[r.nTokenFlip] ^= 0x40;
    body.set_token(token, r.nTokenLength);
    CMsgRemoteClientBroadcastHeader header;
    header.set_client_id(r.nClientID);
    header.set_msg_type((ERemoteClientBroadcastMsg)r.nType);
    std::string strHeader = header.SerializeAsString(), strBody = body.SerializeAsString();
    std::string s;
    PutU32(s, 0xFFFFFFFF);
    PutU32(s, 0xA05F4C21);
    PutU32(s, (uint32)strHeader.size());
    s += strHeader;
    PutU32(s, (uint32)((int)strBody.size() + r.nBodyLengthDelta));
    s += strBody;
    return s;
}
} // namespace

TEST(StreamTransportClient, SignalsQueuedBeforeConnectGoOutInOrder)
{
    CSignalingTransport *pTransport = new CSignalingTransport;
    pTransport->m_vecOutgoing = {"first", "second"};
    CTestTransportClient client(pTransport, 1, 0, 0x0110000100000042ull, k_rgSessionKey, 32);
    EXPECT_EQ(client.GetSession()->m_nConnects, 1);
    EXPECT_EQ(client.GetSession()->m_nUniverse, 1);
    EXPECT_EQ(client.GetTransportDescription(), CUtlString("relay path"));
    client.RunFrame();
    pTransport->m_vecOutgoing = {"third"};
    client.RunFrame();
    const std::vector<std::string> &sent = client.GetSession()->m_vecSent;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(client.GetPendingSignalCount(), 0u);
    const char *rgExpect[] = {"first", "second", "third"};
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string &d = sent[i];
        EXPECT_EQ(client.GetSession()->m_vecTargets[i], 0x0110000100000042ull);
        ASSERT_GE(d.size(), 16u);
        EXPECT_EQ(GetU32(d, 0), 0xFFFFFFFFu);
        EXPECT_EQ(GetU32(d, 4), 0xA05F4C21u);
        uint32 cubHeader = GetU32(d, 8);
        CMsgRemoteClientBroadcastHeader header;
        ASSERT_TRUE(header.ParseFromString(d.substr(12, cubHeader)));
        EXPECT_EQ(header.msg_type(), 12);
        EXPECT_FALSE(header.has_client_id());
        uint32 cubBody = GetU32(d, 12 + cubHeader);
        ASSERT_EQ(d.size(), 16 + cubHeader + cubBody);
        CMsgRemoteDeviceStreamTransportSignal body;
        ASSERT_TRUE(body.ParseFromString(d.substr(16 + cubHeader)));
        // The token, computed independently with python's hmac.
        std::string strPayloadHex = ToHex((const uint8 *)body.payload().data(), body.payload().size());
        std::string strToken = RunCommand("python3 -c 'import hmac,hashlib,sys;print(hmac.new(bytes.fromhex(sys.argv[1]),bytes.fromhex(sys.argv[2]),hashlib.sha256).hexdigest())' " +
                                          ToHex(k_rgSessionKey, 32) + " " + strPayloadHex);
        EXPECT_EQ(ToHex((const uint8 *)body.token().data(), body.token().size()), strToken.substr(0, 64));
        CTransportSignalMsg signal;
        ASSERT_TRUE(signal.ParseFromString(body.payload()));
        EXPECT_EQ(signal.qrn(0), rgExpect[i]);
    }
    pTransport->Release();
}

TEST(StreamTransportClient, QueueSurvivesAFailedSessionAndRestartsIt)
{
    CSignalingTransport *pTransport = new CSignalingTransport;
    pTransport->m_vecOutgoing = {"kept"};
    CTestTransportClient client(pTransport, 1, 0, 5, k_rgSessionKey, 32);
    client.GetSession()->m_bFail = true;
    client.RunFrame();
    EXPECT_EQ(client.GetSession()->GetState(), 4);
    EXPECT_EQ(client.GetPendingSignalCount(), 1u);
    client.GetSession()->m_bFail = false;
    CLogCapture log;
    client.RunFrame();
    EXPECT_EQ(log.Count("CStreamTransportClient starting Remote Client service connection"), 1);
    EXPECT_EQ(client.GetSession()->m_vecSent.size(), 1u);
    // Nothing queued and no more need: the service is stopped.
    pTransport->m_bNeedsSignaling = false;
    client.RunFrame();
    EXPECT_EQ(log.Count("CStreamTransportClient stopping Remote Client service connection"), 1);
    EXPECT_EQ(client.GetSession()->GetState(), 0);
    pTransport->Release();
}

TEST(StreamTransportClient, DirectUDPStopsTheServiceOnce)
{
    CStreamTransportUDP *pTransport = new CStreamTransportUDP;
    ASSERT_TRUE(pTransport->BInit());
    CLogCapture log;
    {
        CTestTransportClient client(pTransport, 1, 0, 5, k_rgSessionKey, 32);
        for (int i = 0; i < 5; ++i)
            client.RunFrame();
        EXPECT_EQ(client.GetSession()->m_nConnects, 1);
        EXPECT_EQ(client.GetSession()->m_nDisconnects, 1);
        EXPECT_EQ(client.GetTransportDescription().Length(), 0);
    }
    EXPECT_EQ(log.Count("CStreamTransportClient stopping Remote Client service connection"), 1);
    EXPECT_EQ(log.Count("CStreamTransportClient starting"), 0);
    pTransport->Release();
}

TEST(StreamTransportClient, ReplyChecks)
{
    struct { const char *pszName; ReplyParts r; bool bDelivered; bool bDropped; } cases[] = {
        {"valid", {}, true, false},
        {"31-byte token", {77, 12, 31}, false, true},
        {"one token byte changed", {77, 12, 32, 17}, false, true},
        {"client id 0", {0}, false, true},
        {"body length one short", {77, 12, 32, -1, -1}, false, true},
        {"body length one long", {77, 12, 32, -1, +1}, false, true},
        {"other type", {77, 1}, false, false},
        {"other type, client id 0", {0, 1}, false, true},
    };
    for (auto &c : cases) {
        CSignalingTransport *pTransport = new CSignalingTransport;
        CTestTransportClient client(pTransport, 1, 0, 5, k_rgSessionKey, 32);
        CLogCapture log;
        std::string s = BuildReply(c.r);
        client.OnRemotePacket(s.data(), (uint32)s.size());
        EXPECT_EQ(pTransport->m_vecReceived.size(), c.bDelivered ? 1u : 0u) << c.pszName;
        EXPECT_EQ(log.Count("Couldn't process transport signal reply packet"), c.bDropped ? 1 : 0) << c.pszName;
        pTransport->Release();
    }
    // Truncations of a valid reply never reach the transport.
    CSignalingTransport *pTransport = new CSignalingTransport;
    CTestTransportClient client(pTransport, 1, 0, 5, k_rgSessionKey, 32);
    std::string s = BuildReply({});
    for (size_t n = 0; n < s.size(); ++n)
        client.OnRemotePacket(s.data(), (uint32)n);
    EXPECT_TRUE(pTransport->m_vecReceived.empty());
    // A signal the transport refuses is dropped with the line.
    pTransport->m_bAccept = false;
    CLogCapture log;
    client.OnRemotePacket(s.data(), (uint32)s.size());
    EXPECT_EQ(log.Count("Couldn't process transport signal reply packet"), 1);
    pTransport->Release();
}

// A signal with an empty session key or an empty payload cannot be signed: nothing is sent (it
// used to go out with an unwritten token), and a reply cannot be checked against an empty key.
TEST(StreamTransportClientRegressions, EmptyKeyOrPayloadSendsNothing)
{
    struct Case { const uint8 *pubKey; uint32 cubKey; const char *pszBlob; };
    const Case k_rgCases[] = { { nullptr, 0, "offer" }, { k_rgSessionKey, 0, "offer" }, { k_rgSessionKey, 32, nullptr } };
    for (const Case &c : k_rgCases) {
        CSignalingTransport *pTransport = new CSignalingTransport;
        if (c.pszBlob)
            pTransport->m_vecOutgoing = { c.pszBlob };
        CTestTransportClient client(pTransport, 1, 0, 0x0110000100000042ull, c.pubKey, c.cubKey);
        CTransportSignalMsg empty;
        if (!c.pszBlob)
            client.SendTransportSignal(empty);
        client.RunFrame();
        EXPECT_TRUE(client.GetSession()->m_vecSent.empty()) << c.cubKey;
        pTransport->Release();
        std::string strDatagram;
        CTransportSignalMsg signal;
        if (c.pszBlob)
            signal.add_qrn(c.pszBlob);
        EXPECT_FALSE(BBuildTransportSignalDatagram(signal, c.pubKey, c.cubKey, &strDatagram));
    }
    CTransportSignalMsg parsed;
    const std::string strReply = BuildReply(ReplyParts());
    EXPECT_EQ(ParseTransportSignalReply((const uint8 *)strReply.data(), strReply.size(), k_rgSessionKey, 0, &parsed),
              k_ETransportSignalReplyInvalid);
    EXPECT_EQ(ParseTransportSignalReply((const uint8 *)strReply.data(), strReply.size(), k_rgSessionKey, 32, &parsed),
              k_ETransportSignalReplySignal);
}
