// The CPU the stream loop costs while connected and drawing nothing: each pass is the entry's
// loop body (the session's frame, the player's frame, and a 1 ms sleep when the player drew
// nothing), beside a bare loop of 1 ms sleeps. Both report process CPU time per pass.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kbase/platformtime.h"
#include "streaming/client/player/streamplayer.h"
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
    static IStreamDecoder *Factory(CStreamClient *c, IStreamPlayer *p, bool, int, int, int) { return new CNullDecoder(c, p); }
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

// A client streaming from an in-process host with video started; the player is the real
// CStreamPlayer without a window, so its passes draw nothing. The host sends nothing more.
struct Session
{
    CStreamClient m_Client;
    CStreamPlayer *m_pPlayer;
    CTestHost m_Host;
    bool m_bOK = false;

    Session()
    {
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(&CNullDecoder::Factory);
        CLossyTransport *pHost = new CLossyTransport(42012, 2), *pClient = new CLossyTransport(42011, 1);
        CLossyTransport::Pair(pClient, pHost);
        m_Host.Listen(pHost, k_sKey);
        m_Client.SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        m_pPlayer = new CStreamPlayer(&m_Client, 1, 0);
        m_Client.ConnectOverTransport(pClient, LoopbackAddress(42012));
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

void BM_StreamLoopConnectedDrawingNothing(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        Session s;
        if (!s.m_bOK) {
            state.SkipWithError("set-up failed");
        } else {
            for (auto _ : state) {
                s.m_Client.RunFrame();
                if (!s.m_pPlayer->RunFrame())
                    ThreadSleep(1);
            }
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
BENCHMARK(BM_StreamLoopConnectedDrawingNothing)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

void BM_BareSleepLoop1ms(benchmark::State &state)
{
    for (auto _ : state)
        ThreadSleep(1);
}
BENCHMARK(BM_BareSleepLoop1ms)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3.0)->Unit(benchmark::kMicrosecond);

} // namespace
