// CSoundManager: the shell's click sound (SDL2_mixer on the default playback device, 48 kHz float
// stereo, the click decoded in advance) and the microphone meter of the streaming settings (an
// SDL2 capture device, float mono 48 kHz, RMS per 480-sample block against a self-adjusting
// peak, 5 % decay per block). One instance at a time, made by CShellSystem::CreateSoundManager.
// Everything but the capture callback runs on the GUI thread.
#pragma once

#include <atomic>
#include <vector>

#include <QObject>
#include <QString>

#include <SDL.h>

struct Mix_Chunk;

// SDL hint of the low-latency playback choice (the streaming settings set it; the shell enters it
// before the sound device's thread starts, so that setting it later never grows SDL's hint list).
constexpr const char *k_pszHintLowLatencyAudio = "SDL_ANDROID_LOW_LATENCY_AUDIO";

class CSoundManager : public QObject
{
    Q_OBJECT
public:
    explicit CSoundManager(QObject *pParent);
    ~CSoundManager() override;
    // Null when none was made or the last one was destroyed.
    static CSoundManager *GetInstance();
    static void DestroyInstance();

    // Opens audio when it is down (the application became active).
    void EnsureAudio();
    // Closes and opens the playback device again (the buffer size setting changed).
    void ReopenAudioDevice();
    bool BIsAudioUp() const { return m_bAudioUp; }
    // The device buffer in sample frames as the setting gave it ("0" or absent becomes "960").
    const QString &GetBufferHint() const { return m_sBufferHint; }

    // False (with a warning) when no recording device opens; true at once when it is open.
    bool BOpenMicrophone();
    void CloseMicrophone();
    bool BIsMicrophoneOpen() const { return m_nMicrophoneDevice != 0; }
    // The meter's last level, 0 to 100: 0 when no block was measured yet; closing the microphone
    // keeps the last level.
    int GetInputPower() const { return m_nPower.load(); }

    // Called on SDL's audio thread with captured float samples: the meter of 480-sample blocks.
    void UpdateInputLevel(const float *pSamples, int nSamples);

    // The click's resource name (tests replace it to see a missing file handled).
    static void SetClickSoundPathForTesting(const QString &sPath);

public slots:
    void PlayClick();

signals:
    // Sent from SDL's audio thread; receivers on the GUI thread get it queued.
    void InputAudioPowerChanged(int nPower);

private:
    void InitAudio();
    void ShutdownAudio();
    // The mixer on the default playback device, the click loaded. False, after a Qt warning, when
    // the mixer cannot start or the click cannot be loaded; the mixer is then closed again.
    bool BOpenMixer();
    void CloseMixer();
    // False, after a Qt warning naming the path, when the click's file cannot be opened or holds
    // no sound the mixer decodes; no click is kept then.
    bool BLoadClickSound();
    static void OnMicrophoneData(void *pUserData, Uint8 *pStream, int cubStream);

    bool m_bAudioUp = false;
    bool m_bSubsystemUp = false;
    bool m_bMixerOpen = false;
    Mix_Chunk *m_pClickSound = nullptr;
    SDL_AudioDeviceID m_nMicrophoneDevice = 0;
    QString m_sBufferHint;
    // Owned by the audio thread while the microphone is open.
    float m_flLevel = 0.0f;
    float m_flPeak = 0.0f;
    std::atomic<int> m_nPower{0};
    std::vector<float> m_vecPending;
};
