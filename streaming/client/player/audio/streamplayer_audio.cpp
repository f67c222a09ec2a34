// The player's audio output: one SDL playback device in callback mode reading the jitter buffer
// that the audio decoder thread writes; volume, mute and gain shared with the microphone.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/client/player/audio/audiolatency.h"
#include "streaming/client/player/streamplayer.h"
#include "streaming/common/streampacket.h"
#include "streaming/sdl_compat.h"

namespace {
void SDLCALL PlaybackCallback(void *pUserData, Uint8 *pStream, int cubWanted)
{
    ((CStreamPlayer *)pUserData)->OnAudioDeviceCallback(pStream, cubWanted);
}

// What the jitter buffer had to do over a playback stream's life, and the latency it played
// at, for the log. Called once the playback device is closed.
void LogJitterBufferCounters(const CAudioJitterBuffer *pBuffer, const CAudioLatencyStats *pLatency)
{
    if (!pBuffer)
        return;
    LogMessage("Audio jitter buffer: overflow=%lld, underrun=%lld, repeats=%lld, skips=%lld, fade-outs=%lld\n",
               (long long)pBuffer->GetOverflowFrames(), (long long)pBuffer->GetUnderrunFrames(),
               (long long)pBuffer->GetRepeatCount(), (long long)pBuffer->GetSkipCount(),
               (long long)pBuffer->GetFadeOutCount());
    if (pLatency && pLatency->GetCount() > 0)
        LogMessage("Audio latency: median=%d, p99=%d, callbacks=%lld\n", pLatency->GetPercentileMs(0.5),
                   pLatency->GetPercentileMs(0.99), (long long)pLatency->GetCount());
}
} // namespace

bool CStreamPlayer::StartAudio(int nFrequency, int nChannels)
{
    LogMessage("Starting audio stream: frequency=%u, channels=%u\n", (unsigned)nFrequency, (unsigned)nChannels);
    bool bOpened = OpenAudioDevice(GetPlaybackAudioFormat(), nFrequency, nChannels);
    if (bOpened)
        SetAudioFormat(k_EAudioFormatFloat, nFrequency, nChannels);
    return bOpened;
}

bool CStreamPlayer::OpenAudioDevice(EAudioFormat eFormat, int nFrequency, int nChannels)
{
    // The playback device goes before its buffer; a sound effect playing on its own device
    // plays on.
    if (m_nAudioDevice)
        SDL_CloseAudioDevice(m_nAudioDevice);
    m_nAudioDevice = 0;
    ReleaseJitterBuffer();
    SDL_AudioFormat eDeviceFormat;
    if (eFormat == k_EAudioFormat16BitLittleEndian)
        eDeviceFormat = AUDIO_S16LSB;
    else if (eFormat == k_EAudioFormatFloat)
        eDeviceFormat = AUDIO_F32LSB;
    else {
        LogMessage("Unsupported audio format %d\n", (int)eFormat);
        return false;
    }
    nChannels &= 0xff;
    if (nFrequency <= 0 || nChannels <= 0) {
        LogMessage("Couldn't open audio device: format=%d, channels=%u, frequency=%u. Audio is disabled: %s\n",
                   (int)eFormat, (unsigned)nChannels, (unsigned)nFrequency, "invalid format");
        return false;
    }
    KlSdlSetHint("SDL_APP_NAME", "Kelvo");
    KlSdlSetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Game streaming client (playback)");
    KlSdlSetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Game");
    m_eAudioFormat = eFormat;
    m_nAudioOpenFrequency = nFrequency;
    m_nAudioOpenChannels = nChannels;
    // The jitter buffer holds floats whatever the device takes; the player opens with float.
    m_pJitterBuffer = new CAudioJitterBuffer(nFrequency, nChannels);
    m_pAudioLatency = new CAudioLatencyStats(nFrequency);

    SDL_AudioSpec want{}, have{};
    want.freq = nFrequency;
    want.format = eDeviceFormat;
    want.channels = (Uint8)nChannels;
    want.samples = (Uint16)std::clamp(m_nAudioBufferSize > 0 ? m_nAudioBufferSize : 960, 64, 16384);
    want.callback = PlaybackCallback;
    want.userdata = this;
    m_nAudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_nAudioDevice) {
        LogMessage("Couldn't open audio device: format=%d, channels=%u, frequency=%u. Audio is disabled: %s\n",
                   (int)eFormat, (unsigned)nChannels, (unsigned)nFrequency, SDL_GetError());
        return false;
    }
    LogMessage("Opened audio device: format=%d, channels=%u, frequency=%u\n", (int)eFormat, (unsigned)nChannels,
               (unsigned)nFrequency);
    SDL_PauseAudioDevice(m_nAudioDevice, 0);
    return true;
}

void CStreamPlayer::OnAudioFrame(IAudioFrame *pFrame)
{
    if (!pFrame)
        return;
    CAudioJitterBuffer *pBuffer = m_pJitterBuffer;
    if (pBuffer && pFrame->GetData() && pFrame->GetDataSize() > 0) {
        int nFrames = pFrame->GetDataSize() / (pBuffer->GetChannels() * 4);
        pBuffer->Write((const float *)pFrame->GetData(), nFrames);
        if (CAudioLatencyStats *pLatency = m_pAudioLatency)
            pLatency->NoteWritten(pFrame->GetTimestamp(), nFrames);
    }
    pFrame->Release();
}

void CStreamPlayer::OnAudioDeviceCallback(uint8 *pStream, int cubWanted)
{
    CAudioJitterBuffer *pBuffer = m_pJitterBuffer;
    int nDelivered = 0;
    if (pBuffer && cubWanted > 0) {
        int nChannels = pBuffer->GetChannels();
        // The device was opened with float frames of the stream's channel count: the ring's
        // frames go straight into the device's buffer.
        int nFill = pBuffer->GetFill();
        nDelivered = pBuffer->Read((float *)pStream, cubWanted / (nChannels * 4));
        if (nDelivered > 0 && m_pAudioLatency)
            m_pAudioLatency->NotePlayed(GetStreamTimestamp(), nFill);
        float g = m_rgflGain[0].load();
        if (nDelivered > 0 && (g <= 0.99f || g >= 1.01f)) {
            float *p = (float *)pStream;
            for (int i = 0, n = nDelivered * nChannels; i < n; ++i)
                p[i] *= g;
        }
        nDelivered *= nChannels * 4;
    }
    // SDL2's callback must fill the whole buffer: what the ring did not deliver is silence.
    if (nDelivered < cubWanted)
        memset(pStream + nDelivered, 0, (size_t)(cubWanted - nDelivered));
}

void CStreamPlayer::CloseAudio()
{
    if (m_nAudioDevice)
        SDL_CloseAudioDevice(m_nAudioDevice);
    m_nAudioDevice = 0;
    if (m_nEffectsDevice)
        SDL_CloseAudioDevice(m_nEffectsDevice);
    m_nEffectsDevice = 0;
    ReleaseJitterBuffer();
}

void CStreamPlayer::ReleaseJitterBuffer()
{
    LogJitterBufferCounters(m_pJitterBuffer, m_pAudioLatency);
    delete m_pJitterBuffer;
    m_pJitterBuffer = nullptr;
    delete m_pAudioLatency;
    m_pAudioLatency = nullptr;
    m_eAudioFormat = k_EAudioFormatNone;
}

CStreamPlayerConfig_CAudioConfig *CStreamPlayer::GetAudioConfig(bool bMicrophone)
{
    return bMicrophone ? m_Config.mutable_microphone_config() : m_Config.mutable_audio_config();
}

float CStreamPlayer::GetVolume(bool bMicrophone)
{
    return bMicrophone ? m_Config.microphone_config().volume() : m_Config.audio_config().volume();
}

void CStreamPlayer::SetVolume(bool bMicrophone, float flVolume)
{
    GetAudioConfig(bMicrophone)->set_volume(flVolume);
    UpdateAudioGain(bMicrophone);
    WriteConfig();
}

bool CStreamPlayer::BIsMuted(bool bMicrophone)
{
    if (bMicrophone)
        return m_Config.microphone_config().mute();
    return m_Config.audio_config().mute() || m_bAutoMuted;
}

void CStreamPlayer::SetMuted(bool bMicrophone, bool bMuted)
{
    if (!bMicrophone && !bMuted && m_bAutoMuted)
        m_bAutoMuted = false;
    GetAudioConfig(bMicrophone)->set_mute(bMuted);
    UpdateAudioGain(bMicrophone);
    WriteConfig();
}

float CStreamPlayer::UpdateAudioGain(bool bMicrophone)
{
    float flGain = 0.0f;
    if (!BIsMuted(bMicrophone)) {
        float v = GetVolume(bMicrophone);
        flGain = v < 0.0f ? 0.0f : powf(std::min(v, GetMaxVolume()), 1.75f);
    }
    m_rgflGain[bMicrophone ? 1 : 0].store(flGain);
    return flGain;
}
