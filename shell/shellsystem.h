// CShellSystem: what the shell asks about the device it runs on (a desktop computer here): its
// kind, screen, name, folders, speakers, and how to ask an outside launcher to relaunch the
// program. One per shell pass, made by BInit; GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"

class CControllerManager;

class CShellSystem : public QObject
{
    Q_OBJECT
public:
    CShellSystem() : QObject(nullptr) {}
    ~CShellSystem() override;

    // Device identity and kind.
    // The preferences folder, ending in "/"; empty when SDL cannot give one.
    QString GetPrefPath() const;
    uint64 GetKelvoID() const { return 0; }
    // The machine's host name; empty when the system gives none.
    QString GetHostName() const;
    // A desktop computer reports neither: empty for every device this build runs on.
    QString GetDeviceModel() const { return QString(); }
    QString GetDeviceSerial() const { return QString(); } // As GetDeviceModel
    uint32 GetDeviceProvisioningID() const { return 0; }
    // Every desktop computer is supported: always true, with eReason set to 0 (never fails).
    bool BIsSupportedDevice(int &eReason) const
    {
        eReason = 0;
        return true;
    }
    // False, with both sizes set to 0: a desktop has no fixed native size for any codec.
    bool BGetNativeResolution(int &nWidth, int &nHeight, EStreamVideoCodec eCodec) const;
    bool BIsDisplayHDR() const { return false; }
    bool BHasTouchController() const { return false; }
    // The translated "Touch Controller"; never fails.
    QString GetTouchControllerName() const;
    // Whether the controller manager has a controller; false until BInit has set the manager.
    bool BHasController() const;
    // The UI's locale code; "en_US" when no language is set (never empty).
    QString GetLanguage() const;
    // As LanguageNameForCode, for GetLanguage's code.
    QString GetLanguageName() const;
    // The lower-case English name of a UI language's code ("german"), "arabic" for ar_AE; for a
    // code that is no UI language, "english" (never empty, never fails).
    static QString LanguageNameForCode(const QString &sCode);
    bool BSupportsBetaBuilds() const { return false; }
    // Always "public", the only branch a desktop build follows (SetBranchName ignores its name);
    // never fails.
    QString GetBranchName() const { return QStringLiteral("public"); }
    void SetBranchName(const QString &) {}
    // The device's kind and what it can do, fixed for a desktop computer: it is no HMD, phone,
    // tablet or TV, so every answer that depends on those kinds follows from them.
    bool BIsHMD() const { return false; }
    bool BIsMobileDevice() const { return false; }
    bool BIsTV() const { return false; }
    bool BIsTVRemote() const { return BIsTV(); }                       // false unless the device is a TV
    bool BIsDesktop() const { return !BIsMobileDevice() && !BIsTV(); } // false on a phone, tablet or TV
    bool BIsDesktopDevice() const { return BIsDesktop(); }             // As BIsDesktop
    bool BCanOpenURLs() const { return !BIsTV(); }                     // false on a TV: no browser there
    bool BSupportsWiredNetwork() const { return !BIsMobileDevice(); }  // false on a phone or tablet
    bool BPrepareNetworkForStreaming() const { return BSupportsWiredNetwork(); } // As BSupportsWiredNetwork
    // False on Qt's linuxfb and eglfs platforms (no window system) and when the program runs
    // under Paneo; true otherwise.
    bool BSupportsWindowedMode() const;

    // Display, audio and relaunch.
    // Both 0 when Qt has no screen.
    static void GetScreenSize(int &nWidth, int &nHeight);
    // Whether the first screen, in device pixels, is wider than 1920 and taller than 1080;
    // false when there is no screen.
    bool BIs4KCapable() const;
    // 0/0 when Qt has no screen or the screen's rate is not positive.
    static void GetDisplayRefreshRate(int &nNumerator, int &nDenominator);
    // The count in speaker_configuration.txt in the preferences folder, negative ones as they
    // are; 2 (no error logged) when the file cannot be read or its text is not a nonzero int.
    int GetSpeakerChannelCount() const;
    // A failed write is logged (the file layer's line, then a Qt warning) and the file may then
    // hold part of the number; nothing is returned.
    void SetSpeakerChannelCount(int nChannels);
    // Writes TMPDIR (or /tmp)/launch_cmdline.txt for the outside launcher and quits the event
    // loop; on failure logs a warning and the shell keeps running.
    void LaunchCommand(const QStringList &args);
    void CreateSoundManager();

    // Set by BInit once the controller manager exists; it belongs to the application object.
    CControllerManager *m_pControllerManager = nullptr;

private:
    QString m_sUnused;
};
