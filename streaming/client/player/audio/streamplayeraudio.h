// CStreamPlayerAudio: the player's sound, one part the player core owns. It holds the playback
// device and the jitter buffer between the audio decoder thread and that device, the gains the
// audio threads read, the sound-effects device with the click sound, and microphone capture
// with its encoder. The settings (volume and mute) stay with the player core, which turns them
// into gains here; nothing else of the player is reached from this part.
#pragma once

#include <atomic>
#include <memory>

#include <SDL.h>

#include "kbase/ktypes.h"
#include "streaming/client/player/audio/audiochunk.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/sdl_compat.h"

class CAudioJitterBuffer;
class CAudioLatencyStats;
class CMicrophoneAudioEncoder;
class CStreamClient;

class CStreamPlayerAudio
{
public:
    // The client is the session the microphone's settings and encoded samples go to; it outlives
    // the part. Nothing opens until asked (main thread).
    explicit CStreamPlayerAudio(CStreamClient *pClient);
    // Closes the microphone and every device (main thread).
    ~CStreamPlayerAudio();
    CStreamPlayerAudio(const CStreamPlayerAudio &) = delete;
    CStreamPlayerAudio &operator=(const CStreamPlayerAudio &) = delete;

    // ---- Playback (main thread unless said) ----
    // The playback device's buffer in sample frames; 0 or less asks for the default.
    void SetBufferSize(int nSampleFrames) { m_nBufferSize = nSampleFrames; }
    // The buffer size the device opens with: the one set, otherwise k_nDefaultBufferFrames.
    int GetBufferSize() const { return m_nBufferSize > 0 ? m_nBufferSize : k_nDefaultBufferFrames; }
    // Closes a playback device already open and frees its jitter buffer, then opens the device in
    // the format (float or 16-bit) with a new jitter buffer. False, with a log line and audio
    // disabled (no device open; the new buffer stays until the next open or close), for another
    // format, a frequency or channel count of zero, or when SDL cannot open the device.
    bool OpenPlaybackDevice(EAudioFormat eFormat, int nFrequency, int nChannels);
    // Audio decoder thread: the frame's float samples go into the jitter buffer (dropped while
    // none is there); the frame is released either way.
    void OnAudioFrame(IAudioFrame *pFrame);
    // SDL's audio thread: fills the device's buffer from the jitter buffer at the playback gain;
    // what the buffer cannot deliver is silence.
    void OnPlaybackCallback(uint8 *pStream, int cubWanted);
    // Closes the playback and sound-effects devices and frees the jitter buffer.
    void Close();
    // With the playback device closed: logs the jitter buffer's counters and the latency, then
    // frees both and forgets the playback format.
    void ReleaseJitterBuffer();
    CAudioJitterBuffer *GetJitterBuffer() const { return m_pJitterBuffer; }

    // ---- Gains: written on the main thread, read by the audio threads ----
    // The gain as last set (never fails; 1 until set).
    void SetGain(bool bMicrophone, float flGain) { m_rgflGain[bMicrophone ? 1 : 0].store(flGain); }
    float GetGain(bool bMicrophone) const { return m_rgflGain[bMicrophone ? 1 : 0].load(); }
    // Whether a gain is close enough to 1 (0.99 to 1.01, both left out) that samples are left
    // as they are rather than multiplied.
    static bool BIsUnityGain(float flGain) { return flGain > 0.99f && flGain < 1.01f; }
    // The automatic mute (the host's audio is muted until the user unmutes).
    void SetAutoMuted(bool bAutoMuted) { m_bAutoMuted = bAutoMuted; }
    // Whether the automatic mute is on.
    bool BAutoMuted() const { return m_bAutoMuted; }

    // ---- Sound effects (main thread) ----
    // Decodes a WAV into a chunk in the effects device's format into *pSlot. False, *pSlot
    // unchanged, for an empty or undecodable WAV or when the conversion fails (logged).
    static bool LoadSoundEffect(const void *pWav, int cubWav, CAudioChunkRef *pSlot);
    // Plays the chunk at flGain times the playback gain on the effects device (opened on first
    // use; an effect still playing is cut off). Nothing plays while playback is muted, without a
    // chunk, or when the device does not open (logged).
    void PlaySoundEffect(CAudioChunk *pChunk, float flGain);
    void PlayClickSound();
    // Loads the click built into the program (false as LoadSoundEffect: no click is played then).
    bool BLoadClickSound();
    const CAudioChunkRef &GetClickSound() const { return m_ClickSound; }
    CAudioChunkRef &ClickSoundSlot() { return m_ClickSound; }
    // 0 while the effects device is not open.
    SDL_AudioDeviceID GetSoundEffectsDevice() const { return m_EffectsStream.GetDevice(); }

    // ---- Pull mode (the thread that mixes; nothing in this system calls them) ----
    // A caller mixes the sound effects (and the playback gain) into a buffer of its own. Whether
    // there is something to do: with a playback gain of 0, nothing (*pbSilent becomes true and the
    // answer is false); otherwise true when the buffer is not silent (*pbSilent false; a null
    // pbSilent counts so) and the gain is not unity, else whether effect samples are queued.
    bool BHasQueuedAudio(bool *pbSilent);
    // Processes cubBuffer bytes of samples in the playback device's format (16-bit or float, of
    // its channel count) in place, when the gain is not unity or effect samples are queued: each
    // sample times the gain (unless unity), plus the next queued effect sample of its frame (the
    // effect is mono: one sample a frame, taken from the queue, as many as the buffer has frames);
    // 16-bit samples are taken as x / 32768 and stored back as x * 32767, clamped to -32768 and
    // 32767. Nothing is done without an open playback format, for a null buffer or a size of 0 or
    // less; a partial frame at the end is left alone.
    void PullAudio(void *pBuffer, int cubBuffer);
    // Effect samples a pull takes at a time (a buffer on the stack: no allocation while mixing).
    static constexpr int k_nPullEffectChunkFrames = 512;

    // ---- Microphone (main thread unless said) ----
    // Opens the encoder and the recording device. False, nothing open: microphone streaming is
    // off, no microphone, no audio codec negotiated, the encoder does not open, or SDL cannot open
    // the device (logged).
    bool BOpenMicrophone();
    // Closes the recording device (waiting for its callback) and then the encoder.
    void CloseMicrophone();
    // A recording device came or went: the microphone is closed and opened again when it changed.
    void SetMicrophoneAvailable(bool bPresent);
    // Closes the microphone, flips the microphone setting (sent to the host) and opens it again:
    // BOpenMicrophone's result, false when the setting is now off.
    bool ToggleMicrophone();
    // The microphone setting as the player last saw it (ToggleMicrophone flips it).
    void SetMicrophoneEnabled(bool bEnabled) { m_bMicrophoneEnabled = bEnabled; }
    // Whether that setting is on.
    bool BMicrophoneEnabled() const { return m_bMicrophoneEnabled; }
    // Whether a recording device is present.
    bool BHasMicrophone() const { return m_bMicrophonePresent; }
    // Whether microphone data is being sent to the host.
    bool BIsMicrophoneStreaming() const;
    // Whether the recording device is open.
    bool BMicrophoneOpen() const { return m_nMicrophoneDevice != 0; }
    SDL_AudioDeviceID GetMicrophoneDevice() const { return m_nMicrophoneDevice; }
    // SDL's recording thread: the samples at the microphone gain to the encoder.
    void OnMicrophoneCallback(uint8 *pStream, int cubAvailable);
    // Recording thread: scales 16-bit samples by the microphone gain in place and encodes them;
    // nothing is encoded while the gain is (nearly) zero.
    void ProcessMicrophoneSamples(int16 *pSamples, int cubSamples);
    // Recording-device added or removed (playback devices are ignored): true when handled; false,
    // nothing done, for any other event.
    bool HandleAudioDeviceEvent(const SDL_Event &event);

    // The playback buffer when none is set (sample frames).
    static constexpr int k_nDefaultBufferFrames = 960;

private:
    CStreamClient *m_pClient;
    int m_nBufferSize = 0;
    SDL_AudioDeviceID m_nPlaybackDevice = 0;
    CAudioJitterBuffer *m_pJitterBuffer = nullptr;
    // Made and freed with the jitter buffer: the latency its playback callbacks played at.
    CAudioLatencyStats *m_pLatency = nullptr;
    // The device's own pace (playback thread; read once it is closed): frames it asked for from
    // the first callback to the start of the latest, so the log can tell a device that runs slower
    // or faster than the stream (SDL's disk driver sleeps a buffer's time after writing each).
    int64 m_nPacedFrames = 0;
    int m_nLastCallbackFrames = 0;
    uint32 m_unFirstCallback = 0;
    uint32 m_unLastCallback = 0;
    int m_nDeviceFrames = 0;
    EAudioFormat m_eFormat = k_EAudioFormatNone;
    int m_nOpenFrequency = 0;
    int m_nOpenChannels = 0;
    // Playback [0] and microphone [1].
    std::atomic<float> m_rgflGain[2] = {1.0f, 1.0f};
    bool m_bAutoMuted = false;
    CAudioChunkRef m_ClickSound;
    // The sound effects' stream and its device (mono float at 48 kHz), opened at the first effect.
    CKlSdlPlaybackStream m_EffectsStream;
    SDL_AudioDeviceID m_nMicrophoneDevice = 0;
    bool m_bMicrophoneEnabled = false;
    bool m_bMicrophonePresent = false;
    std::unique_ptr<CMicrophoneAudioEncoder> m_pMicrophoneEncoder;
};

// The click sound built into the program (a WAV file) and its size; never fails.
const unsigned char *GetClickSoundWav(int *pcub);
// Recording devices present as SDL counts them; a test may answer for SDL (-1: ask SDL). 0 when
// none is present, -1 when SDL cannot tell (audio not set up).
int GetRecordingDeviceCount();
void SetRecordingDeviceCountForTesting(int nCount);
