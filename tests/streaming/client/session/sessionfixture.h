// The session fixture: a client connected over an in-process link to a test host, with helpers
// that walk it through set-up.
#pragma once

#include <gtest/gtest.h>

#include "kbase/testclock.h"
#include "sessiontestutil.h"

inline const std::string k_sKey(32, '\x5A');

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(&CFakeDecoder::Factory);
        g_nStreamMTU.store(1024);
        m_pHostTransport = new CLossyTransport(41002, 2);
        m_pClientTransport = new CLossyTransport(41001, 1);
        CLossyTransport::Pair(m_pClientTransport, m_pHostTransport);
        m_Host.Listen(m_pHostTransport, k_sKey);
        m_Client.SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        m_pPlayer = new CRecordingPlayer(&m_Client);
    }
    void TearDown() override
    {
        if (!m_Client.GetConnection() && !m_bConnected)
            m_pClientTransport->Release();
        m_bConnected = false;
        m_Client.Shutdown();
        if (m_Host.m_pConnection)
            m_Host.m_pConnection->Destroy();
        m_Host.m_pListener->Destroy();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        m_Host.m_pConnection = m_Host.m_pListener = nullptr;
        m_Host.m_nSendSequence = m_Host.m_nReceiveSequence = 0;
        m_Host.m_vecReceived.clear();
        delete m_pPlayer;
        m_pPlayer = nullptr;
        SetStreamDecoderFactory(nullptr);
    }
    // Runs frames until pred holds, at most nPasses; false when it never did. With
    // m_nPumpClockStepNs set, each pass first moves the test clock on by that much.
    template <typename Pred> bool Pump(Pred pred, int nPasses = 20000)
    {
        for (int i = 0; i < nPasses; ++i) {
            if (pred())
                return true;
            if (m_nPumpClockStepNs)
                KbaseAdvanceTestClockNanoseconds(m_nPumpClockStepNs);
            if (m_Client.GetConnection())
                m_Client.RunFrame();
            else
                RunStreamSocketManagerFrame();
        }
        return pred();
    }
    void Connect()
    {
        m_bConnected = true;
        ASSERT_TRUE(m_Client.ConnectOverTransport(m_pClientTransport, LoopbackAddress(41002)));
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateHandshake && m_Host.m_pConnection &&
                                      !m_Host.Messages(1, k_EStreamControlClientHandshake).empty(); }));
    }
    void Authenticate(int nMTU = 1200)
    {
        CServerHandshakeMsg hs;
        if (nMTU)
            hs.mutable_info()->set_mtu(nMTU);
        else
            hs.mutable_info();
        m_Host.Send(k_EStreamControlServerHandshake, hs);
        ASSERT_TRUE(Pump([&] { return !m_Host.Messages(1, k_EStreamControlAuthenticationRequest).empty(); }));
    }
    void Negotiate(const std::vector<int> &vecAudio = {3, 1}, const std::vector<int> &vecVideo = {1})
    {
        CAuthenticationResponseMsg resp;
        resp.set_version(k_EStreamVersionCurrent);
        resp.set_result(CAuthenticationResponseMsg::SUCCEEDED);
        m_Host.Send(k_EStreamControlAuthenticationResponse, resp);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateNegotiating; }));
        CNegotiationInitMsg init;
        for (int c : vecAudio)
            init.add_supported_audio_codecs((EStreamAudioCodec)c);
        for (int c : vecVideo)
            init.add_supported_video_codecs((EStreamVideoCodec)c);
        init.set_gaming_device_type(3);
        m_Host.Send(k_EStreamControlNegotiationInit, init);
        ASSERT_TRUE(Pump([&] { return m_Host.BLast(k_EStreamControlNegotiationSetConfig, &m_ClientSetConfig); }));
    }
    void StartStreaming()
    {
        Connect();
        Authenticate();
        Negotiate();
        CNegotiationSetConfigMsg setconfig;
        *setconfig.mutable_config() = m_ClientSetConfig.config();
        m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
        ASSERT_TRUE(Pump([&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; }));
        ASSERT_TRUE(Pump([&] { return !m_Host.Messages(1, k_EStreamControlNegotiationComplete).empty(); }));
    }
    // Sends a message from the host and runs the client until the host's queue is drained.
    void HostSends(int nType, const google::protobuf::MessageLite &msg)
    {
        size_t n = m_pPlayer->m_vecCalls.size();
        m_Host.Send(nType, msg);
        uint64 nExpected = m_Host.m_nSendSequence;
        Pump([&] { return m_Client.GetReceiveSequence() >= nExpected && m_Client.GetQueuedControlPacketCount() == 0; });
        m_Client.RunFrame();
        (void)n;
    }

    CLogCapture m_Log;
    CStreamClient m_Client;
    CRecordingPlayer *m_pPlayer = nullptr;
    CTestHost m_Host;
    CLossyTransport *m_pClientTransport = nullptr, *m_pHostTransport = nullptr;
    CNegotiationSetConfigMsg m_ClientSetConfig;
    bool m_bConnected = false;
    // Test clock step of each Pump pass in nanoseconds; 0 leaves the clock as it is.
    uint64 m_nPumpClockStepNs = 0;
};

