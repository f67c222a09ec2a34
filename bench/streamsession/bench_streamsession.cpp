// Session client hot paths: one mouse-motion input (mark, serialize, encrypt, queue on the
// reliable control channel) and one 1200-byte video data packet (clock conversion, frame
// timing, quality statistics, rate estimator, hand-off to the decoder).
#include <benchmark/benchmark.h>

#include "tests/streaming/client/session/sessiontestutil.h"

namespace
{
const std::string k_sKey(32, '\x5A');

class CNullDecoder : public IStreamDecoder
{
public:
    using IStreamDecoder::IStreamDecoder;
    const char *GetName() const override { return "CNullDecoder"; }
    void DecodePacket(const CStreamFrame &frame) override { benchmark::DoNotOptimize(frame.GetSequence()); }
    static IStreamDecoder *Factory(IStreamDecoderSession *c, IStreamPlayer *p, bool, int, int, int)
    {
        return new CNullDecoder(c, p);
    }
};

template <typename Pred> bool Pump(CStreamClient &client, Pred pred)
{
    for (int i = 0; i < 100000; ++i) {
        if (pred())
            return true;
        client.RunFrame();
    }
    return pred();
}

// A client streaming from an in-process host with video started on channel 4.
struct Session
{
    CStreamClient m_Client;
    CRecordingPlayer *m_pPlayer;
    CTestHost m_Host;
    bool m_bOK = false;

    Session()
    {
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(&CNullDecoder::Factory);
        CLossyTransport *pHost = new CLossyTransport(42002, 2), *pClient = new CLossyTransport(42001, 1);
        CLossyTransport::Pair(pClient, pHost);
        m_Host.Listen(pHost, k_sKey);
        m_Client.SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        m_pPlayer = new CRecordingPlayer(&m_Client);
        m_Client.ConnectOverTransport(pClient, LoopbackAddress(42002));
        if (!Pump(m_Client, [&] { return m_Client.GetSessionState() == k_ESessionStateHandshake && m_Host.m_pConnection; }))
            return;
        CServerHandshakeMsg hs;
        hs.mutable_info()->set_mtu(1472);
        m_Host.Send(k_EStreamControlServerHandshake, hs);
        Pump(m_Client, [&] { return m_Client.GetSessionState() == k_ESessionStateAuthenticating; });
        CAuthenticationResponseMsg resp;
        resp.set_version(k_EStreamVersionCurrent);
        resp.set_result(CAuthenticationResponseMsg::SUCCEEDED);
        m_Host.Send(k_EStreamControlAuthenticationResponse, resp);
        Pump(m_Client, [&] { return m_Client.GetSessionState() == k_ESessionStateNegotiating; });
        CNegotiationInitMsg init;
        init.add_supported_video_codecs(k_EStreamVideoCodecRaw);
        m_Host.Send(k_EStreamControlNegotiationInit, init);
        CNegotiationSetConfigMsg setconfig;
        setconfig.mutable_config()->set_selected_video_codec(k_EStreamVideoCodecRaw);
        m_Host.Send(k_EStreamControlNegotiationSetConfig, setconfig);
        Pump(m_Client, [&] { return m_Client.GetSessionState() == k_ESessionStateStreaming; });
        CStartVideoDataMsg video;
        video.set_channel(4);
        m_Host.Send(k_EStreamControlStartVideoData, video);
        m_bOK = Pump(m_Client, [&] { return m_Client.GetVideoChannel() == 4 && m_Client.GetVideoDecoder(); });
    }
    ~Session()
    {
        m_Client.Shutdown();
        if (m_Host.m_pConnection)
            m_Host.m_pConnection->Destroy();
        m_Host.m_pListener->Destroy();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        delete m_pPlayer;
        SetStreamDecoderFactory(nullptr);
    }
};

void BM_SendInputMouseMotion(benchmark::State &state)
{
    Session s;
    if (!s.m_bOK) {
        state.SkipWithError("session set-up failed");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        s.m_Client.SendInputMouseMotion((uint32)n, 1, -1, 0.5f, 0.25f);
        // Keep the reliable window from filling: let the host acknowledge now and then.
        if (++n % 64 == 0) {
            state.PauseTiming();
            uint64 nSent = s.m_Client.GetSendSequence();
            Pump(s.m_Client, [&] { return s.m_Host.m_nReceiveSequence >= nSent; });
            {
                std::lock_guard<std::mutex> l(s.m_Host.m_Mutex);
                s.m_Host.m_vecReceived.clear();
            }
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendInputMouseMotion);

void BM_OnDataPacket1200(benchmark::State &state)
{
    Session s;
    if (!s.m_bOK) {
        state.SkipWithError("session set-up failed");
        return;
    }
    CStreamPacket *pPacket = new CStreamPacket;
    CStreamFrame build(4, k_EStreamDataPacket);
    build.SetDataHeader(0, GetStreamTimestamp());
    uint16 nFrame = 0;
    LockStreamSocketManager();
    for (auto _ : state) {
        // One 1200-byte datagram as the sockets thread hands it over: header, type, data
        // header and payload.
        pPacket->SetDataSize(1200);
        pPacket->WriteHeader(k_EStreamPacketTypeUnreliableMessage, 1, 1, 4);
        uint8 *p = pPacket->GetPayload();
        p[0] = k_EStreamDataPacket;
        StreamWriteU16(p + 1, nFrame++);
        StreamWriteU32(p + 3, GetStreamTimestamp());
        pPacket->SetSendTime(GetStreamTimestamp());
        pPacket->m_nFirstReceiveTime = pPacket->m_nLastReceiveTime = GetStreamTimestamp();
        CSessionDataFrame frame(pPacket);
        s.m_Client.OnDataPacket(frame);
    }
    UnlockStreamSocketManager();
    pPacket->Release();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 1200);
}
BENCHMARK(BM_OnDataPacket1200);
}
