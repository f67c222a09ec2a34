// The audio part's playback: one SDL playback device in callback mode reading the jitter buffer
// that the audio decoder thread writes, at the playback gain.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kbase/dbg.h"
#include "streaming/client/player/audio/audiojitterbuffer.h"
#include "streaming/client/player/audio/audiolatency.h"
#include "streaming/client/player/audio/streamplayeraudio.h"
#include "streaming/client/decode/micencoder.h"
#include "streaming/common/streampacket.h"
#include "streaming/sdl_compat.h"

namespace {
void SDLCALL PlaybackCallback(void *pUserData, Uint8 *pStream, int cubWanted)
{
    ((CStreamPlayerAudio *)pUserData)->OnPlaybackCallback(pStream, cubWanted);
}

// What the jitter buffer had to do over a playback stream's life, the level it held and the
// latency it played at, whole and by stage, and the device's buffer and pace (frames it took a
// second, over unPaced of stream time), for the log. Called once the playback device is closed.
void LogJitterBufferCounters(const CAudioJitterBuffer *pBuffer, const CAudioLatencyStats *pLatency,
                             int nDeviceFrames, int64 nPacedFrames, uint32 unPaced)
{
    if (!pBuffer)
        return;
    if (unPaced >= k_nStreamTimeSecond)
        LogMessage("Audio device: buffer=%d frames, pace=%.1f frames/s over %.1f s\n", nDeviceFrames,
                   (double)nPacedFrames * k_nStreamTimeSecond / unPaced, (double)unPaced / k_nStreamTimeSecond);
    LogMessage("Audio jitter buffer: overflow=%lld, underrun=%lld, start-wait=%lld, repeats=%lld, skips=%lld, "
               "fade-outs=%lld\n",
               (long long)pBuffer->GetOverflowFrames(), (long long)pBuffer->GetUnderrunFrames(),
               (long long)pBuffer->GetStartWaitFrames(), (long long)pBuffer->GetRepeatCount(),
               (long long)pBuffer->GetSkipCount(), (long long)pBuffer->GetFadeOutCount());
    if (!pLatency || pLatency->GetCount() == 0)
        return;
    LogMessage("Audio latency: median=%d, p99=%d, callbacks=%lld\n", pLatency->GetPercentileMs(k_EAudioLatencyTotal, 0.5),
               pLatency->GetPercentileMs(k_EAudioLatencyTotal, 0.99), (long long)pLatency->GetCount());
    const struct
    {
        const char *m_pszName;
        EAudioLatencyStage m_eStage;
    } rgStages[] = {{"host", k_EAudioLatencyHost},
                    {"network", k_EAudioLatencyNetwork},
                    {"decode", k_EAudioLatencyDecode},
                    {"buffer", k_EAudioLatencyBuffer},
                    {"device", k_EAudioLatencyDevice}};
    char szStages[256] = "";
    size_t cch = 0;
    for (const auto &stage : rgStages)
        cch += (size_t)snprintf(szStages + cch, sizeof(szStages) - cch, "%s%s_median=%d, %s_p99=%d", cch ? ", " : "",
                                stage.m_pszName, pLatency->GetPercentileMs(stage.m_eStage, 0.5), stage.m_pszName,
                                pLatency->GetPercentileMs(stage.m_eStage, 0.99));
    LogMessage("Audio latency by stage (ms): %s\n", szStages);
    if (pLatency->GetLevelCount() > 0)
        LogMessage("Audio jitter buffer level (ms, after the first second): median=%d, p1=%d, p99=%d, callbacks=%lld\n",
                   pLatency->GetLevelPercentileMs(0.5), pLatency->GetLevelPercentileMs(0.01),
                   pLatency->GetLevelPercentileMs(0.99), (long long)pLatency->GetLevelCount());
}
} // namespace

CStreamPlayerAudio::CStreamPlayerAudio(CStreamClient *pClient) : m_pClient(pClient) {}

CStreamPlayerAudio::~CStreamPlayerAudio()
{
    CloseMicrophone();
    Close();
}

bool CStreamPlayerAudio::OpenPlaybackDevice(EAudioFormat eFormat, int nFrequency, int nChannels)
{
    // The playback device goes before its buffer; a sound effect playing on its own device
    // plays on.
    if (m_nPlaybackDevice)
        SDL_CloseAudioDevice(m_nPlaybackDevice);
    m_nPlaybackDevice = 0;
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
    m_eFormat = eFormat;
    m_nOpenFrequency = nFrequency;
    m_nOpenChannels = nChannels;
    // The jitter buffer holds floats whatever the device takes; the player opens with float.
    m_pJitterBuffer = new CAudioJitterBuffer(nFrequency, nChannels);

    SDL_AudioSpec want{}, have{};
    want.freq = nFrequency;
    want.format = eDeviceFormat;
    want.channels = (Uint8)nChannels;
    want.samples = (Uint16)std::clamp(GetBufferSize(), 64, 16384);
    want.callback = PlaybackCallback;
    want.userdata = this;
    m_nPlaybackDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_nPlaybackDevice) {
        // One line for the terminal; what the driver said is detail for the log file.
        LogDetail("Couldn't open audio device: format=%d, channels=%u, frequency=%u. Audio is disabled: %s\n",
                  (int)eFormat, (unsigned)nChannels, (unsigned)nFrequency, SDL_GetError());
        LogWarning("no audio device: sound is off\n");
        return false;
    }
    LogMessage("Opened audio device: format=%d, channels=%u, frequency=%u\n", (int)eFormat, (unsigned)nChannels,
               (unsigned)nFrequency);
    // The device holds the buffer it obtained, which may differ from the one asked for. Made
    // before the device runs and before any decoder writes.
    m_pLatency = new CAudioLatencyStats(nFrequency, have.samples);
    m_nDeviceFrames = have.samples;
    m_nPacedFrames = 0;
    m_nLastCallbackFrames = 0;
    m_unFirstCallback = m_unLastCallback = 0;
    SDL_PauseAudioDevice(m_nPlaybackDevice, 0);
    return true;
}

void CStreamPlayerAudio::OnAudioFrame(IAudioFrame *pFrame)
{
    if (!pFrame)
        return;
    CAudioJitterBuffer *pBuffer = m_pJitterBuffer;
    if (pBuffer && pFrame->GetData() && pFrame->GetDataSize() > 0) {
        int nFrames = pFrame->GetDataSize() / (pBuffer->GetChannels() * 4);
        int32 iFirst = pBuffer->Write((const float *)pFrame->GetData(), nFrames);
        if (CAudioLatencyStats *pLatency = m_pLatency) {
            AudioFrameTimes_t times;
            times.m_unStamp = pFrame->GetTimestamp();
            times.m_unSent = pFrame->GetSendTime();
            times.m_unReceived = pFrame->GetReceiveTime();
            pLatency->NoteWritten(times, GetStreamTimestamp(), iFirst, nFrames);
        }
    }
    pFrame->Release();
}

void CStreamPlayerAudio::OnPlaybackCallback(uint8 *pStream, int cubWanted)
{
    CAudioJitterBuffer *pBuffer = m_pJitterBuffer;
    int nDelivered = 0;
    if (pBuffer && cubWanted > 0) {
        int nChannels = pBuffer->GetChannels();
        // The frames of the callbacks before this one took the time since the first.
        uint32 unNow = GetStreamTimestamp();
        if (m_nLastCallbackFrames == 0)
            m_unFirstCallback = unNow;
        m_nPacedFrames += m_nLastCallbackFrames;
        m_nLastCallbackFrames = cubWanted / (nChannels * 4);
        m_unLastCallback = unNow;
        // The device was opened with float frames of the stream's channel count: the ring's
        // frames go straight into the device's buffer.
        int nFill = pBuffer->GetFill();
        int32 iRead = pBuffer->GetReadIndex();
        nDelivered = pBuffer->Read((float *)pStream, cubWanted / (nChannels * 4));
        if (nDelivered > 0 && m_pLatency)
            m_pLatency->NotePlayed(GetStreamTimestamp(), iRead, nFill);
        float g = m_rgflGain[0].load();
        if (nDelivered > 0 && !BIsUnityGain(g)) {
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

void CStreamPlayerAudio::Close()
{
    if (m_nPlaybackDevice)
        SDL_CloseAudioDevice(m_nPlaybackDevice);
    m_nPlaybackDevice = 0;
    m_EffectsStream.Close();
    ReleaseJitterBuffer();
}

void CStreamPlayerAudio::ReleaseJitterBuffer()
{
    LogJitterBufferCounters(m_pJitterBuffer, m_pLatency, m_nDeviceFrames, m_nPacedFrames,
                            m_unLastCallback - m_unFirstCallback);
    delete m_pJitterBuffer;
    m_pJitterBuffer = nullptr;
    delete m_pLatency;
    m_pLatency = nullptr;
    m_eFormat = k_EAudioFormatNone;
}
