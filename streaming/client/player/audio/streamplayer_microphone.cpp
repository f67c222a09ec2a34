// The audio part's microphone capture: the default recording device in 16-bit mono at 48 kHz, the microphone
// gain, and the hand-off to the microphone encoder, which sends to the host; opened while the
// user has the microphone enabled, a recording device exists and a codec is negotiated.
#include <atomic>
#include <cmath>

#include "kbase/dbg.h"
#include "streaming/client/decode/micencoder.h"
#include "streaming/client/player/audio/streamplayeraudio.h"
#include "streaming/sdl_compat.h"
#include "streaming/client/session/streamclient.h"

namespace {
constexpr int k_nMicrophoneRate = 48000;
constexpr int k_nMicrophoneBits = 16;
constexpr int k_nMicrophoneChannels = 1;
std::atomic<int> s_nRecordingDeviceCountForTesting{-1};

void SDLCALL MicrophoneCallback(void *pUserData, Uint8 *pStream, int cub)
{
    ((CStreamPlayerAudio *)pUserData)->OnMicrophoneCallback(pStream, cub);
}
} // namespace

int GetRecordingDeviceCount()
{
    int n = s_nRecordingDeviceCountForTesting.load();
    return n >= 0 ? n : SDL_GetNumAudioDevices(1);
}

void SetRecordingDeviceCountForTesting(int nCount) { s_nRecordingDeviceCountForTesting.store(nCount); }

bool CStreamPlayerAudio::BOpenMicrophone()
{
    if (!m_pClient->GetClientConfig().enable_microphone_streaming() || !m_bMicrophonePresent)
        return false;
    EStreamAudioCodec eCodec = m_pClient->GetNegotiatedConfig().selected_audio_codec();
    if (eCodec == k_EStreamAudioCodecNone)
        return false;
    if (!m_pMicrophoneEncoder)
        m_pMicrophoneEncoder.reset(new CMicrophoneAudioEncoder(m_pClient));
    if (!m_pMicrophoneEncoder->Open(eCodec, k_nMicrophoneRate, k_nMicrophoneChannels))
        return false;
    KlSdlSetHint("SDL_APP_NAME", "Kelvo");
    KlSdlSetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game streaming client (microphone)");
    KlSdlSetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "GameChat");
    SDL_AudioSpec want{};
    want.freq = k_nMicrophoneRate;
    want.format = AUDIO_S16LSB;
    want.channels = k_nMicrophoneChannels;
    want.samples = 480;
    want.callback = MicrophoneCallback;
    want.userdata = this;
    // SDL converts whatever the device records into this format.
    m_nMicrophoneDevice = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
    if (!m_nMicrophoneDevice) {
        LogMessage("BOpenMicrophone(): Couldn't open microphone: %s\n", SDL_GetError());
        CloseMicrophone();
        return false;
    }
    LogMessage("Opened microphone: bits=%d, channels=%u, frequency=%u\n", k_nMicrophoneBits,
               (unsigned)k_nMicrophoneChannels, (unsigned)k_nMicrophoneRate);
    SDL_PauseAudioDevice(m_nMicrophoneDevice, 0);
    return true;
}

void CStreamPlayerAudio::CloseMicrophone()
{
    // Closing the device waits for its callback to return, so the encoder is free afterwards.
    if (m_nMicrophoneDevice)
        SDL_CloseAudioDevice(m_nMicrophoneDevice);
    m_nMicrophoneDevice = 0;
    if (m_pMicrophoneEncoder)
        m_pMicrophoneEncoder->Close();
}

void CStreamPlayerAudio::SetMicrophoneAvailable(bool bPresent)
{
    if (bPresent == m_bMicrophonePresent)
        return;
    CloseMicrophone();
    m_bMicrophonePresent = bPresent;
    BOpenMicrophone();
}

bool CStreamPlayerAudio::ToggleMicrophone()
{
    CloseMicrophone();
    m_bMicrophoneEnabled = !m_bMicrophoneEnabled;
    CStreamingClientConfig config = m_pClient->GetClientConfig();
    config.set_enable_microphone_streaming(m_bMicrophoneEnabled);
    m_pClient->SetStreamingClientConfig(config, false);
    return BOpenMicrophone();
}

bool CStreamPlayerAudio::BIsMicrophoneStreaming() const { return m_pClient->GetMicrophoneChannel() != 0; }

bool CStreamPlayerAudio::HandleAudioDeviceEvent(const SDL_Event &event)
{
    if (event.type != SDL_AUDIODEVICEADDED && event.type != SDL_AUDIODEVICEREMOVED)
        return false;
    if (!event.adevice.iscapture)
        return false;
    bool bAdded = event.type == SDL_AUDIODEVICEADDED;
    bool bAvailable = GetRecordingDeviceCount() > 0;
    LogMessage("Microphone %s, microphone available = %s\n", bAdded ? "added" : "removed",
               bAvailable ? "true" : "false");
    SetMicrophoneAvailable(bAvailable);
    return true;
}

void CStreamPlayerAudio::OnMicrophoneCallback(uint8 *pStream, int cubAvailable)
{
    AssertMsg(cubAvailable != 0, "nBytes");
    if (cubAvailable > 0 && pStream)
        ProcessMicrophoneSamples((int16 *)pStream, cubAvailable);
}

void CStreamPlayerAudio::ProcessMicrophoneSamples(int16 *pSamples, int cubSamples)
{
    float g = m_rgflGain[1].load();
    // Muted (or nearly silent): nothing is encoded or sent.
    if (g <= 0.01f)
        return;
    if (!BIsUnityGain(g)) {
        for (int i = 0, n = cubSamples / 2; i < n; ++i) {
            float x = (float)pSamples[i] * (1.0f / 32768.0f) * g;
            pSamples[i] = x >= 1.0f ? (int16)32767 : x <= -1.0f ? (int16)-32768 : (int16)(x * 32767.0f);
        }
    }
    if (m_pMicrophoneEncoder)
        m_pMicrophoneEncoder->EncodeSamples(pSamples, cubSamples);
}
