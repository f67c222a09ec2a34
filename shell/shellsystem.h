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
    QString GetPrefPath() const;
    uint64 GetKelvoID() const { return 0; }
    QString GetHostName() const;
    QString GetDeviceModel() const { return QString(); }
    QString GetDeviceSerial() const { return QString(); }
    uint32 GetDeviceProvisioningID() const { return 0; }
    bool BIsSupportedDevice(int &eReason) const
    {
        eReason = 0;
        return true;
    }
    bool BGetNativeResolution(int &nWidth, int &nHeight, EStreamVideoCodec eCodec) const;
    bool BIsDisplayHDR() const { return false; }
    bool BHasTouchController() const { return false; }
    QString GetTouchControllerName() const;
    bool BHasController() const;
    QString GetLanguage() const;
    QString GetLanguageName() const;
    static QString LanguageNameForCode(const QString &sCode);
    bool BSupportsBetaBuilds() const { return false; }
    QString GetBranchName() const { return QStringLiteral("public"); }
    void SetBranchName(const QString &) {}
    bool BIsHMD() const { return false; }
    bool BIsMobileDevice() const { return false; }
    bool BIsTV() const { return false; }
    bool BIsTVRemote() const { return BIsTV(); }
    bool BIsDesktop() const { return !BIsMobileDevice() && !BIsTV(); }
    bool BIsDesktopDevice() const { return BIsDesktop(); }
    bool BCanOpenURLs() const { return !BIsTV(); }
    bool BSupportsWiredNetwork() const { return !BIsMobileDevice(); }
    bool BPrepareNetworkForStreaming() const { return BSupportsWiredNetwork(); }
    bool BSupportsWindowedMode() const;

    // Display, audio and relaunch.
    static void GetScreenSize(int &nWidth, int &nHeight);
    bool BIs4KCapable() const;
    static void GetDisplayRefreshRate(int &nNumerator, int &nDenominator);
    int GetSpeakerChannelCount() const;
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
