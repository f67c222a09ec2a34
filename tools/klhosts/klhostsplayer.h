// A player that shows nothing and decoders that only count video: what a command-line client
// needs to run a stream and print its figures (demostreamclient, klhosts stream).
#pragma once

#include <atomic>

#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "tools/demohost/demovideocounter.h"

// A player that shows nothing: the demo prints its figures instead.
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

class CCountingDecoder : public IStreamDecoder
{
public:
	CCountingDecoder(IStreamDecoderReports *pReports, IStreamPlayer *pPlayer, bool bVideo) : IStreamDecoder(pReports, pPlayer), m_bVideo(bVideo) {}
	const char *GetName() const override { return "CCountingDecoder"; }
	void DecodePacket(const CStreamFrame &) override
	{
		if (m_bVideo)
			++s_cVideoFrames;
	}
	static inline std::atomic<uint64> s_cVideoFrames{ 0 };

private:
	bool m_bVideo;
};

// The stream decoder factory of these clients: a counting decoder whatever the codec and size;
// never null (the session owns it).
inline IStreamDecoder *CountingDecoderFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int, int, int)
{
	return new CCountingDecoder(pSession, pPlayer, bVideo);
}
