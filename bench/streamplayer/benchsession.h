// A session client streaming from an in-process host, video started on channel 4, for the
// player's benchmarks. The host sends nothing more; the decoder drops what it gets.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "tests/streaming/client/session/sessiontestutil.h"

namespace benchsession
{
inline const std::string k_sKey(32, '\x5A');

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

// The host listens on nHostPort and the client sends from the port below it; the client's
// player is what pfnMakePlayer makes.
template <class TPlayer> struct CStreamingSession
{
    CStreamClient m_Client;
    TPlayer *m_pPlayer;
    CTestHost m_Host;
    bool m_bOK = false;

    CStreamingSession(uint16 nHostPort, TPlayer *(*pfnMakePlayer)(CStreamClient *))
    {
        SetStreamSocketManagerThreaded(false);
        SetStreamDecoderFactory(&CNullDecoder::Factory);
        CLossyTransport *pHost = new CLossyTransport(nHostPort, 2), *pClient = new CLossyTransport(nHostPort - 1, 1);
        CLossyTransport::Pair(pClient, pHost);
        m_Host.Listen(pHost, k_sKey);
        m_Client.SetSessionKey((const uint8 *)k_sKey.data(), (uint32)k_sKey.size());
        m_pPlayer = pfnMakePlayer(&m_Client);
        m_Client.ConnectOverTransport(pClient, LoopbackAddress(nHostPort));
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
    ~CStreamingSession()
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
} // namespace benchsession
