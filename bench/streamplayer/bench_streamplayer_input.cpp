// The player's mouse path beside the session's sender: one SDL motion event through
// CStreamPlayer::HandleEvent and the per-frame flush (window-to-video mapping, coalescing, then
// SendInputMouseMotion), and SendInputMouseMotion alone, both into a streaming session.
#include <benchmark/benchmark.h>

#include <cstdlib>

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

// A player with a window from SDL's dummy video driver, showing a 1280 x 720 capture.
class CBenchPlayer : public CStreamPlayer
{
public:
    explicit CBenchPlayer(CStreamClient *pClient) : CStreamPlayer(pClient, 1, 0) {}
    ~CBenchPlayer() override { Shutdown(); }
    bool BMakeWindow()
    {
        if (!InitVideo())
            return false;
        // The dummy driver's window never has focus; the player acts as if it had.
        m_bKeyboardFocus = m_bMouseFocus = true;
        SDL_SetWindowSize(m_pWindow, 1281, 721);
        m_nCaptureWidth = 1280;
        m_nCaptureHeight = 720;
        FitVideoToOutput(1280, 720, 1281, 721, 1281, 721);
        return true;
    }
};

// Keeps the reliable window from filling: lets the host acknowledge, outside the timing.
void Drain(benchmark::State &state, Session &s)
{
    state.PauseTiming();
    uint64 nSent = s.m_Client.GetSendSequence();
    Pump(s.m_Client, [&] { return s.m_Host.m_nReceiveSequence >= nSent; });
    {
        std::lock_guard<std::mutex> l(s.m_Host.m_Mutex);
        s.m_Host.m_vecReceived.clear();
    }
    state.ResumeTiming();
}

void BM_PlayerMotionEventAndFlush(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        Session s;
        CBenchPlayer player(&s.m_Client);
        if (!s.m_bOK || !player.BMakeWindow()) {
            state.SkipWithError("set-up failed");
        } else {
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            int n = 0;
            for (auto _ : state) {
                e.motion.x = 100 + (n & 255);
                e.motion.y = 200;
                e.motion.xrel = 1;
                e.motion.yrel = 0;
                player.HandleEvent(&e);
                player.FlushMouseMotion();
                if (++n % 64 == 0)
                    Drain(state, s);
            }
            state.SetItemsProcessed(state.iterations());
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PlayerMotionEventAndFlush);

void BM_SendInputMouseMotionAlone(benchmark::State &state)
{
    Session s;
    if (!s.m_bOK) {
        state.SkipWithError("session set-up failed");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        s.m_Client.SendInputMouseMotion((uint32)n, 1, 0, 0.5f, 0.25f);
        if (++n % 64 == 0)
            Drain(state, s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendInputMouseMotionAlone);

} // namespace
