// The host side of a network test for the network test's own tests: an in-process host over UDP
// on 127.0.0.1 with its own decryption, counting what it receives.
#pragma once

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/crypto/crypto.h"
#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "sessiontestutil.h"
#include "streaming/client/session/networktest.h"

const std::string k_sTestKey(16, '\x42');

// Waits for the worker to reach a condition; the bound only keeps a broken run from hanging.
template <typename Pred> bool WaitFor(Pred pred)
{
    for (int i = 0; i < 60000; ++i) {
        if (pred())
            return true;
        ThreadSleep(1);
    }
    return pred();
}

// The host side of a network test. Its callbacks run on the test's worker thread, which pumps
// every stream socket of the process.
class CNetworkTestHost : public IStreamConnectionHandler
{
public:
    enum EBehaviour { k_EAnswer, k_ESilent, k_ENoVersion };
    explicit CNetworkTestHost(EBehaviour e, const std::string &sKey = k_sTestKey) : m_eBehaviour(e), m_sKey(sKey)
    {
        // The test's worker pumps every socket; no sockets thread may run beside it.
        SetStreamSocketManagerThreaded(false);
        m_pTransport = new CLoopbackUDPTransport(0);
        m_nPort = m_pTransport->GetBoundPort();
        m_pListener = CreateStreamConnection(m_pTransport);
        m_pListener->SetConnectionHandler(this);
        m_pListener->SetAcceptingConnections(true);
        m_pTransport->Release();
    }
    ~CNetworkTestHost() override
    {
        LockStreamSocketManager();
        if (m_pConnection)
            m_pConnection->Destroy();
        m_pListener->Destroy();
        UnlockStreamSocketManager();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
    }
    void OnIncomingConnection(CStreamConnection *c) override { m_pConnection = c; }
    void OnConnectionUpdate(CStreamConnection *c) override
    {
        if (c == m_pConnection)
            ++m_nUpdates;
    }
    void OnDisconnected(CStreamConnection *) override { m_bDisconnected.store(true); }
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        CStreamFrame frame(p);
        int nType = frame.GetMessageType();
        if (frame.GetChannel() == k_EStreamChannelStats) {
            ++m_nStatsMessages;
            return;
        }
        if (frame.GetChannel() != k_EStreamChannelControl)
            return;
        ++m_nControlMessages;
        if (CStreamSessionCrypto::BReceivedFrameUsesSequence(frame) &&
            !frame.BDecrypt(m_nReceiveSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size())) {
            ++m_nDecryptFailures;
            return;
        }
        if (m_eBehaviour == k_ESilent)
            return;
        if (nType == k_EStreamControlClientHandshake) {
            CClientHandshakeMsg hello;
            if (frame.BParseMessage(hello))
                m_nNetworkTestFlag = hello.info().network_test();
            CServerHandshakeMsg hs;
            hs.mutable_info()->set_mtu(1200);
            Send(k_EStreamControlServerHandshake, hs);
        } else if (nType == k_EStreamControlAuthenticationRequest) {
            CAuthenticationRequestMsg req;
            frame.BParseMessage(req);
            uint8 rgubToken[32];
            CCrypto::HMACSHA256((const uint8 *)k_szStreamAuthenticationLabel, 23, (const uint8 *)m_sKey.data(),
                                m_sKey.size(), rgubToken);
            bool bGood = req.token().size() == 32 && CRYPTO_memcmp(req.token().data(), rgubToken, 32) == 0;
            m_bHasAccountID = req.has_kelvoid();
            if (!m_sAuthenticationResponse.empty()) {
                SendBytes(k_EStreamControlAuthenticationResponse, m_sAuthenticationResponse);
                return;
            }
            CAuthenticationResponseMsg resp;
            if (m_eBehaviour != k_ENoVersion)
                resp.set_version(k_EStreamVersionCurrent);
            resp.set_result(bGood ? CAuthenticationResponseMsg::SUCCEEDED : CAuthenticationResponseMsg::FAILED);
            Send(k_EStreamControlAuthenticationResponse, resp);
        } else if (nType == k_EStreamControlStartNetworkTest) {
            frame.BParseMessage(m_StartMsg);
            m_nKeepAlivesAtStart = m_nKeepAlives.load();
            m_bStarted.store(true);
        } else if (nType == k_EStreamControlKeepAlive) {
            ++m_nKeepAlives;
        }
    }
    void Send(int nType, const google::protobuf::MessageLite &msg) { SendBytes(nType, msg.SerializeAsString()); }
    // A control message of these bytes, encrypted where its type is.
    void SendBytes(int nType, const std::string &sBytes)
    {
        CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
        if (!sBytes.empty())
            memcpy(frame.AppendPayload((int32)sBytes.size()), sBytes.data(), sBytes.size());
        if (!BStreamControlMessageIsClear(nType))
            frame.BEncrypt(m_nSendSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size());
        frame.Send(m_pConnection, true);
    }
    // Sends the test frames from the calling thread, skipping the given ids.
    void SendFrames(uint32 nCount, std::vector<uint16> vecSkip)
    {
        for (uint32 i = 0; i < nCount; ++i) {
            if (std::find(vecSkip.begin(), vecSkip.end(), i) != vecSkip.end())
                continue;
            for (;;) {
                LockStreamSocketManager();
                CStreamFrame frame(k_EStreamChannelDataChannelStart, k_EStreamDataPacket);
                frame.SetDataHeader((uint16)i, GetStreamTimestamp());
                memset(frame.AppendPayload(800), 0xAB, 800);
                bool bSent = m_pConnection && frame.Send(m_pConnection, true) == k_EStreamSendResultOK;
                UnlockStreamSocketManager();
                if (bSent)
                    break;
                std::this_thread::yield();
            }
        }
    }
    // Lets two passes run: the client's socket is served before the host's in a pass, so what
    // the host sent before the first has reached the client by the end of the second. With
    // nStepNs the clock moves on first.
    void StepAndLetTwoPassesRun(uint64 nStepNs)
    {
        LockStreamSocketManager();
        KbaseAdvanceTestClockNanoseconds(nStepNs);
        int nUpdates = m_nUpdates.load();
        UnlockStreamSocketManager();
        ASSERT_TRUE(WaitFor([&] { return m_nUpdates.load() >= nUpdates + 2; }));
    }
    // On the test clock, once the client has asked for the frames: the acks still in flight
    // land, then the clock moves on three times, so that the acks the host held back, the
    // client's resends and the acks of those go out and come in at one clock time each.
    void SettleTheSetUp(uint64 nStepNs)
    {
        ASSERT_NO_FATAL_FAILURE(StepAndLetTwoPassesRun(0));
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(StepAndLetTwoPassesRun(nStepNs));
    }
    // On the test clock: sends the frames two at a time, unreliably as a host does, and moves the
    // clock on by one step before the client can take them in (its passes read the clock under
    // the same lock); the next two go once the client has counted these. Every frame is thus
    // received exactly one step after it left, and only the two are ever in flight.
    void SendFramesSteppingTheClock(CNetworkTest &test, uint32 nCount, std::vector<uint16> vecSkip, uint64 nStepNs)
    {
        for (uint32 i = 0; i < nCount; i += 2) {
            uint32 nCountedAfter = 0;
            LockStreamSocketManager();
            for (uint32 j = i; j < i + 2 && j < nCount; ++j) {
                if (std::find(vecSkip.begin(), vecSkip.end(), j) != vecSkip.end())
                    continue;
                CStreamFrame frame(k_EStreamChannelDataChannelStart, k_EStreamDataPacket);
                frame.SetDataHeader((uint16)j, GetStreamTimestamp());
                memset(frame.AppendPayload(800), 0xAB, 800);
                EXPECT_EQ(frame.Send(m_pConnection, false), k_EStreamSendResultOK);
                nCountedAfter = j + 1;
            }
            KbaseAdvanceTestClockNanoseconds(nStepNs);
            UnlockStreamSocketManager();
            if (nCountedAfter && !WaitFor([&] {
                    LockStreamSocketManager();
                    bool bCounted = test.GetStats().GetFramesCounted() >= nCountedAfter;
                    UnlockStreamSocketManager();
                    return bCounted;
                })) {
                ADD_FAILURE() << "frame " << nCountedAfter - 1 << " never counted";
                return;
            }
        }
    }

    EBehaviour m_eBehaviour;
    std::string m_sKey;
    std::atomic<int> m_nControlMessages{0};
    CLoopbackUDPTransport *m_pTransport;
    uint16 m_nPort;
    CStreamConnection *m_pListener, *m_pConnection = nullptr;
    uint64 m_nSendSequence = 0, m_nReceiveSequence = 0;
    std::atomic<int> m_nDecryptFailures{0}, m_nKeepAlives{0}, m_nStatsMessages{0}, m_nUpdates{0};
    // Keep-alives received before the request for test frames.
    std::atomic<int> m_nKeepAlivesAtStart{0};
    std::atomic<bool> m_bStarted{false}, m_bDisconnected{false};
    int m_nNetworkTestFlag = 0;
    // When not empty: the bytes of the authentication response, sent in place of the answer.
    std::string m_sAuthenticationResponse;
    bool m_bHasAccountID = true;
    CStartNetworkTestMsg m_StartMsg;
};

