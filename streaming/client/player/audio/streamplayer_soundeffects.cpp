// The audio part's sound effects: the UI click, stored in the program as a WAV file, converted once
// into a mono float chunk at 48 kHz and played on a stream of its own, bound to a second playback
// device, at a fixed level scaled by the playback gain. In pull mode a caller mixes what is queued
// on that stream into a buffer of its own instead.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kbase/dbg.h"
#include "streaming/client/player/audio/streamplayeraudio.h"
#include "streaming/sdl_compat.h"

// The click WAV, built into the program from assets/sounds/click.wav.
extern "C" const unsigned char g_rgubKlClickWav[];
extern "C" const unsigned char g_rgubKlClickWavEnd[];
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".global g_rgubKlClickWav\n"
    "g_rgubKlClickWav:\n"
    ".incbin \"" KL_ASSET_DIR "/sounds/click.wav\"\n"
    ".global g_rgubKlClickWavEnd\n"
    "g_rgubKlClickWavEnd:\n"
    ".popsection\n");

namespace {
constexpr int k_nEffectRate = 48000;
// Level of the click against the playback gain.
constexpr float k_flClickGain = 0.78f;
} // namespace

const unsigned char *GetClickSoundWav(int *pcub)
{
    *pcub = (int)(g_rgubKlClickWavEnd - g_rgubKlClickWav);
    return g_rgubKlClickWav;
}

bool CStreamPlayerAudio::LoadSoundEffect(const void *pWav, int cubWav, CAudioChunkRef *pSlot)
{
    if (!pWav || cubWav <= 0 || !pSlot)
        return false;
    SDL_AudioSpec spec{};
    Uint8 *pubWav = nullptr;
    Uint32 cubSamples = 0;
    // The memory stream is closed by SDL (freesrc 1).
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(pWav, cubWav), 1, &spec, &pubWav, &cubSamples))
        return false;
    SDL_AudioStream *pStream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32LSB, 1, k_nEffectRate);
    std::vector<uint8> vecConverted;
    bool bConverted = pStream && SDL_AudioStreamPut(pStream, pubWav, (int)cubSamples) == 0 &&
                      SDL_AudioStreamFlush(pStream) == 0;
    if (bConverted) {
        int cubAvailable = SDL_AudioStreamAvailable(pStream);
        vecConverted.resize((size_t)std::max(cubAvailable, 0));
        int cubGot = cubAvailable > 0 ? SDL_AudioStreamGet(pStream, vecConverted.data(), cubAvailable) : 0;
        bConverted = cubGot >= 0;
        vecConverted.resize((size_t)std::max(cubGot, 0));
    }
    if (!bConverted) {
        LogMessage("Couldn't convert audio chunk: %s\n", SDL_GetError());
        if (pStream)
            SDL_FreeAudioStream(pStream);
        SDL_FreeWAV(pubWav);
        return false;
    }
    SDL_FreeAudioStream(pStream);
    SDL_FreeWAV(pubWav);
    CAudioChunk *pChunk = new CAudioChunk();
    pSlot->Reset();
    AssertMsg(pSlot->Get() == nullptr, "m_pObj == NULL");
    pSlot->Attach(pChunk);
    if (!vecConverted.empty())
        pChunk->Put(vecConverted.data(), (int)vecConverted.size());
    return true;
}

void CStreamPlayerAudio::PlaySoundEffect(CAudioChunk *pChunk, float flGain)
{
    float p = GetGain(false);
    if (p <= 0.01f || !pChunk)
        return;
    if (!m_EffectsStream.GetDevice()) {
        KlSdlSetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Game");
        SDL_AudioSpec want{};
        want.freq = k_nEffectRate;
        want.format = AUDIO_F32LSB;
        want.channels = 1;
        want.samples = 1024;
        if (!m_EffectsStream.BOpen(want)) {
            LogDetail("Couldn't open audio device for sound effects: %s\n", SDL_GetError());
            return;
        }
    }
    int n = pChunk->TellPut() >= 4 ? pChunk->TellPut() / 4 : 0;
    std::vector<float> vecSamples((size_t)n);
    const float *pSource = pChunk->GetSamples();
    for (int i = 0; i < n; ++i)
        vecSamples[(size_t)i] = pSource[i] * flGain * p;
    // An effect still playing is cut off: the new one starts from its beginning.
    m_EffectsStream.Clear();
    m_EffectsStream.Put(vecSamples.data(), n * 4);
}

void CStreamPlayerAudio::PlayClickSound()
{
    CAudioChunkRef click = m_ClickSound;
    PlaySoundEffect(click.Get(), k_flClickGain);
}

bool CStreamPlayerAudio::BLoadClickSound()
{
    int cubClick = 0;
    const unsigned char *pubClick = GetClickSoundWav(&cubClick);
    return LoadSoundEffect(pubClick, cubClick, &m_ClickSound);
}

bool CStreamPlayerAudio::BHasQueuedAudio(bool *pbSilent)
{
    const float g = GetGain(false);
    if (g <= 0.0f) {
        if (pbSilent)
            *pbSilent = true;
        return false;
    }
    if (!(pbSilent && *pbSilent) && !BIsUnityGain(g))
        return true;
    return m_EffectsStream.GetQueuedBytes() > 0;
}

namespace {

// 16-bit device samples as the mix sees them, and back with clamping.
float SampleToFloat(int16 nSample)
{
    return (float)nSample * (1.0f / 32768.0f);
}

int16 SampleFromFloat(float flSample)
{
    if (flSample >= 1.0f)
        return 32767;
    if (flSample <= -1.0f)
        return -32768;
    return (int16)(flSample * 32767.0f);
}

} // namespace

void CStreamPlayerAudio::PullAudio(void *pBuffer, int cubBuffer)
{
    const bool b16Bit = m_eFormat == k_EAudioFormat16BitLittleEndian;
    if (!pBuffer || cubBuffer <= 0 || m_nOpenChannels <= 0 || (!b16Bit && m_eFormat != k_EAudioFormatFloat))
        return;
    const float g = GetGain(false);
    const bool bScale = !BIsUnityGain(g);
    if (!bScale && m_EffectsStream.GetQueuedBytes() <= 0)
        return;
    const int nChannels = m_nOpenChannels;
    const int nFrames = cubBuffer / (nChannels * (b16Bit ? 2 : 4));
    int16 *pn16 = static_cast<int16 *>(pBuffer);
    float *pflFloat = static_cast<float *>(pBuffer);
    float rgflEffect[k_nPullEffectChunkFrames];
    for (int iChunk = 0; iChunk < nFrames; iChunk += k_nPullEffectChunkFrames) {
        const int nChunkFrames = std::min(k_nPullEffectChunkFrames, nFrames - iChunk);
        const int nEffect = m_EffectsStream.Get(rgflEffect, nChunkFrames * (int)sizeof(float)) / (int)sizeof(float);
        for (int iFrame = 0; iFrame < nChunkFrames; ++iFrame) {
            for (int iChannel = 0; iChannel < nChannels; ++iChannel) {
                const size_t i = (size_t)(iChunk + iFrame) * (size_t)nChannels + (size_t)iChannel;
                float x = b16Bit ? SampleToFloat(pn16[i]) : pflFloat[i];
                if (bScale)
                    x *= g;
                if (iFrame < nEffect)
                    x += rgflEffect[iFrame];
                if (b16Bit)
                    pn16[i] = SampleFromFloat(x);
                else
                    pflFloat[i] = x;
            }
        }
    }
}
