// The command-line stream clients' one run of the session client.
#include "tools/common/toolstreamclient.h"

#include <cstdio>

#include "kbase/platformtime.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

namespace {

// Socket manager frames run after the disconnect, so the goodbye leaves before the shutdown.
constexpr int k_nDrainFrames = 20;

// A player that shows nothing: the tools print their figures instead. Frames are released at
// once; the last error the client reported is kept for the tool's message.
class CSilentPlayer : public IStreamPlayer
{
public:
    explicit CSilentPlayer(CStreamClient *pClient) : IStreamPlayer(pClient) {}
    int m_nError = 0;
    bool StartAudio(int, int) override { return true; }
    bool BStartVideo(int, int) override { return true; }
    void OnAudioFrame(IAudioFrame *p) override { p->Release(); }
    void OnVideoFrame(IVideoFrame *p) override { p->Release(); }
    void ShowError(int n) override { m_nError = n; }
    void OnStreamStart() override {}
    void OnStreamStop() override {}
    void SetActivity(EStreamActivity, uint64, const char *) override {}
    void OnSystemSuspend() override {}
    void OnStreamingClientConfig(const CStreamingClientConfig &, bool) override {}
    void SetTargetFramerate(uint32, uint32, uint32) override {}
    void SetTargetBitrate(int32) override {}
    void SetCaptureSize(int, int) override {}
    void SetTitle(const char *) override {}
    void SetIcon(int, int, const uint8 *) override {}
    void SetFlashState(uint32, uint32, uint32) override {}
    void ShowCursor(float, float, bool) override {}
    void HideCursor() override {}
    void SetCursor(uint64) override {}
    void SetCursorImage(uint64, int, int, int, int, const uint8 *) override {}
    void SetCursorScale(float) override {}
    void DeleteCursor(uint64) override {}
    void SetOverlayEnabled(bool) override {}
    void SetGammaRamp(const uint8 *) override {}
    void OnVirtualHereReady(uint32) override {}
    void SetSpectatorMode(bool) override {}
    void SetTouchConfigActive(uint32, uint64, uint32) override {}
    void SetTouchConfigData(uint32, uint64, uint32, const std::string &, const std::string &) override {}
    void SetTouchIconData(uint32, const char *, const std::string &) override {}
    void ToggleMagnification() override {}
    void SetCapsLock(bool) override {}
    void SetKeymap(const CStreamingKeymap &) override {}
    void ShowOnScreenKeyboard() override {}
    void OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &) override {}
    void SetInputTemporarilyDisabled(bool) override {}
    void SetQualityOverride(int32) override {}
    void SetBitrateOverride(int32) override {}
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &) override {}
    void OnControllerConfig(const CControllerConfigMsg &) override {}
};

// Connects the client over a fresh UDP transport. False, after the tool's line on standard
// error, when the transport cannot start or the client refuses it (the transport is released).
bool BConnect(CStreamClient &client, const ToolStream_t &stream)
{
    CStreamTransportUDP *pTransport = new CStreamTransportUDP;
    if (!pTransport->BInit()) {
        pTransport->Release();
        pTransport = nullptr;
    }
    // The client takes the transport's reference, and releases it when it refuses it.
    if (pTransport && client.ConnectOverTransport(pTransport, stream.m_adrHost))
        return true;
    char szAddress[128];
    stream.m_adrHost.ToString(szAddress, sizeof(szAddress), false);
    fprintf(stderr, "%s: could not connect to %s\n", stream.m_pszProgram, szAddress);
    return false;
}

// Runs the client's frames until the time is up, the stop flag is set, or a stream that started
// has ended; prints the figures once a second. True when the stream reached the streaming state.
bool BRunFrames(CStreamClient &client, const ToolStream_t &stream)
{
    const double flStart = GetTimeSeconds();
    const double flEnd = flStart + stream.m_flSeconds;
    double flNextPrint = flStart + 1;
    bool bStreamed = false;
    while (!(stream.m_pbStop && *stream.m_pbStop) && GetTimeSeconds() < flEnd &&
           !(bStreamed && client.GetSessionState() == k_ESessionStateIdle)) {
        client.RunFrame();
        bStreamed = bStreamed || client.GetSessionState() == k_ESessionStateStreaming;
        const double flNow = GetTimeSeconds();
        if (flNow < flNextPrint)
            continue;
        flNextPrint += 1;
        if (stream.m_pfnPrintFigures)
            stream.m_pfnPrintFigures(flNow - flStart, client);
        fflush(stdout);
    }
    return bStreamed;
}

} // namespace

int RunToolStream(const ToolStream_t &stream)
{
    SetStreamSocketManagerThreaded(false);
    SetStreamDecoderFactory(stream.m_pfnDecoders);
    int nResult = 1;
    {
        CStreamClient client;
        CSilentPlayer player(&client);
        client.SetSessionKey(stream.m_vecSessionKey.data(), uint32(stream.m_vecSessionKey.size()));
        if (BConnect(client, stream)) {
            if (BRunFrames(client, stream))
                nResult = 0;
            else
                fprintf(stderr, "%s: the stream did not start (error %d)\n", stream.m_pszProgram, player.m_nError);
            client.Disconnect();
        }
        client.Shutdown();
        for (int i = 0; i < k_nDrainFrames; ++i)
            RunStreamSocketManagerFrame();
    }
    SetStreamDecoderFactory(nullptr);
    ShutdownStreamSocketManager();
    return nResult;
}
