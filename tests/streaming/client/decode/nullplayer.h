// A player that does nothing but release the frames it is given: the other end of the
// decoders in fuzz targets and benchmarks.
#pragma once

#include <string>

#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"

class CNullPlayer : public IStreamPlayer
{
public:
    explicit CNullPlayer(CStreamClient *pClient) : IStreamPlayer(pClient) {}
    void OnAudioFrame(IAudioFrame *p) override { p->Release(); }
    void OnVideoFrame(IVideoFrame *p) override { p->Release(); }
    void ShowError(int) override {}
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
