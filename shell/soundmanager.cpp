// The click sound and the microphone meter (see soundmanager.h).
#include "shell/shellsettingsstore.h"
#include "shell/soundmanager.h"

#include <cmath>

#include <QFile>
#include <QtDebug>

#include <SDL_mixer.h>

#include "shell/clicksound.h"

namespace {

constexpr int k_nMixerRate = 48000;
constexpr int k_nMeterBlock = 480; // 10 ms at 48 kHz
// 0.78125 of full scale.
constexpr int k_nMasterVolume = (MIX_MAX_VOLUME * 25) / 32;

CSoundManager *g_pSoundManager = nullptr;
QString &ClickSoundPath()
{
    static QString s_sPath = QStringLiteral(":/resources/sounds/click.flac");
    return s_sPath;
}

} // namespace

void PlayClickSound()
{
    if (CSoundManager *p = CSoundManager::GetInstance())
        p->PlayClick();
}

CSoundManager::CSoundManager(QObject *pParent) : QObject(pParent)
{
    g_pSoundManager = this;
    InitAudio();
}

CSoundManager::~CSoundManager()
{
    CloseMicrophone();
    ShutdownAudio();
    if (m_bSubsystemUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (g_pSoundManager == this)
        g_pSoundManager = nullptr;
}

CSoundManager *CSoundManager::GetInstance() { return g_pSoundManager; }

void CSoundManager::DestroyInstance()
{
    delete g_pSoundManager;
    g_pSoundManager = nullptr;
}

void CSoundManager::SetClickSoundPathForTesting(const QString &sPath)
{
    ClickSoundPath() = sPath.isEmpty() ? QStringLiteral(":/resources/sounds/click.flac") : sPath;
}

void CSoundManager::InitAudio()
{
    m_sBufferHint = GetShellSetting(k_EShellSettingAudioBufferSize).toString();
    if (m_sBufferHint == QLatin1String("0"))
        m_sBufferHint = QStringLiteral("960");
    if (!m_bSubsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning() << "Unable to initialize audio subsystem:" << SDL_GetError();
            return;
        }
        m_bSubsystemUp = true;
    }
    if (BOpenMixer())
        m_bAudioUp = true;
}

void CSoundManager::ShutdownAudio()
{
    if (!m_bAudioUp)
        return;
    CloseMixer();
    m_bAudioUp = false;
}

void CSoundManager::EnsureAudio()
{
    if (!m_bAudioUp)
        InitAudio();
}

void CSoundManager::ReopenAudioDevice()
{
    ShutdownAudio();
    InitAudio();
}

bool CSoundManager::BOpenMixer()
{
    if ((Mix_Init(MIX_INIT_FLAC) & MIX_INIT_FLAC) == 0) {
        qWarning() << "Couldn't initialize mixer:" << Mix_GetError();
        return false;
    }
    // The buffer hint is the device's sample frames; a value SDL cannot take lets it choose.
    bool bNumber = false;
    int nFrames = m_sBufferHint.toInt(&bNumber);
    if (!bNumber || nFrames <= 0 || nFrames > 65535)
        nFrames = 0;
    if (Mix_OpenAudioDevice(k_nMixerRate, AUDIO_F32SYS, 2, nFrames, nullptr, 0) != 0) {
        qWarning() << "Couldn't create mixer:" << Mix_GetError();
        Mix_Quit();
        return false;
    }
    m_bMixerOpen = true;
    Mix_MasterVolume(k_nMasterVolume);
    if (!BLoadClickSound()) {
        CloseMixer();
        return false;
    }
    return true;
}

void CSoundManager::CloseMixer()
{
    if (m_bMixerOpen)
        Mix_HaltChannel(-1);
    if (m_pClickSound) {
        Mix_FreeChunk(m_pClickSound);
        m_pClickSound = nullptr;
    }
    if (m_bMixerOpen) {
        Mix_CloseAudio();
        m_bMixerOpen = false;
    }
    Mix_Quit();
}

bool CSoundManager::BLoadClickSound()
{
    QFile file(ClickSoundPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Couldn't open sound file" << ClickSoundPath();
        return false;
    }
    QByteArray bytes = file.readAll();
    // Decoded whole here, so the bytes may go afterwards; the stream is closed by the mixer.
    SDL_RWops *pIO = SDL_RWFromConstMem(bytes.constData(), (int)bytes.size());
    m_pClickSound = pIO ? Mix_LoadWAV_RW(pIO, 1) : nullptr;
    if (!m_pClickSound) {
        qWarning() << "Couldn't find sound data in" << ClickSoundPath();
        return false;
    }
    return true;
}

void CSoundManager::PlayClick()
{
    if (!m_bMixerOpen || !m_pClickSound)
        return;
    Mix_PlayChannel(-1, m_pClickSound, 0);
}

bool CSoundManager::BOpenMicrophone()
{
    if (m_nMicrophoneDevice)
        return true;
    if (!m_bSubsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning() << "Could not open audio device for recording: " << SDL_GetError();
            return false;
        }
        m_bSubsystemUp = true;
    }
    SDL_AudioSpec want{};
    want.freq = k_nMixerRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = k_nMeterBlock;
    want.callback = &CSoundManager::OnMicrophoneData;
    want.userdata = this;
    m_vecPending.clear();
    m_nMicrophoneDevice = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
    if (!m_nMicrophoneDevice) {
        qWarning() << "Could not open audio device for recording: " << SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(m_nMicrophoneDevice, 0);
    return true;
}

void CSoundManager::CloseMicrophone()
{
    if (!m_nMicrophoneDevice)
        return;
    // Closing waits for the audio thread, so no callback runs after this line.
    SDL_CloseAudioDevice(m_nMicrophoneDevice);
    m_nMicrophoneDevice = 0;
    m_flLevel = 0.0f;
}

void CSoundManager::OnMicrophoneData(void *pUserData, Uint8 *pStream, int cubStream)
{
    static_cast<CSoundManager *>(pUserData)->UpdateInputLevel((const float *)pStream, cubStream / (int)sizeof(float));
}

void CSoundManager::UpdateInputLevel(const float *pSamples, int nSamples)
{
    m_vecPending.insert(m_vecPending.end(), pSamples, pSamples + nSamples);
    size_t nUsed = 0;
    while (m_vecPending.size() - nUsed >= (size_t)k_nMeterBlock) {
        const float *pBlock = m_vecPending.data() + nUsed;
        nUsed += k_nMeterBlock;
        float flSum = 0.0f;
        for (int i = 0; i < k_nMeterBlock; ++i)
            flSum += pBlock[i] * pBlock[i];
        float flRMS = std::sqrt(flSum / (float)k_nMeterBlock);
        if (0.75f * flRMS > m_flPeak)
            m_flPeak = 0.75f * flRMS;
        float flLevel = m_flPeak > 0.0f ? flRMS / m_flPeak : flRMS;
        m_flLevel = std::max(flLevel, 0.95f * m_flLevel);
        int nPower = std::min(100, (int)std::lround(100.0f * m_flLevel));
        if (nPower != m_nPower.load()) {
            m_nPower.store(nPower);
            emit InputAudioPowerChanged(nPower);
        }
    }
    m_vecPending.erase(m_vecPending.begin(), m_vecPending.begin() + (std::ptrdiff_t)nUsed);
}
