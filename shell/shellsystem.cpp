// Device facts of the shell (see shellsystem.h).
#include "shell/shellsystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QScreen>

#include "kbase/files.h"
#include "shell/controller/controllermanager.h"
#include "kbase/sysinfo.h"
#include "kutil/utlbuffer.h"
#include "shell/core/shellfiles.h"
#include "shell/soundmanager.h"
#include "tstdlib/langs.h"


CShellSystem::~CShellSystem() {}

QString CShellSystem::GetPrefPath() const { return QString::fromUtf8(::GetPrefPath()); }

QString CShellSystem::GetHostName() const { return QHostInfo::localHostName(); }

bool CShellSystem::BGetNativeResolution(int &nWidth, int &nHeight, EStreamVideoCodec) const
{
    nWidth = nHeight = 0;
    return false;
}

QString CShellSystem::GetTouchControllerName() const { return tr("Touch Controller"); }

bool CShellSystem::BHasController() const
{
    return m_pControllerManager && m_pControllerManager->BHasControllers();
}

QString CShellSystem::GetLanguage() const { return QString::fromUtf8(GetSupportedLocaleCode(nullptr)); }

QString CShellSystem::LanguageNameForCode(const QString &sCode)
{
    // The UI languages, and Arabic, which the shell names though the UI does not offer it.
    if (sCode == QLatin1String("ar_AE"))
        return QStringLiteral("arabic");
    for (int i = 0; i < k_nSupportedLanguages; ++i)
        if (sCode == QLatin1String(GetSupportedLanguage(i).m_pszCode))
            return QString::fromLatin1(GetSupportedLanguage(i).m_pszName);
    return QStringLiteral("english");
}

QString CShellSystem::GetLanguageName() const { return LanguageNameForCode(GetLanguage()); }

bool CShellSystem::BSupportsWindowedMode() const
{
    const QString sPlatform = QGuiApplication::platformName();
    if (sPlatform == QLatin1String("linuxfb") || sPlatform == QLatin1String("eglfs"))
        return false;
    return !BIsRunningUnderPaneo();
}

void CShellSystem::GetScreenSize(int &nWidth, int &nHeight)
{
    nWidth = nHeight = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    nWidth = screens.first()->geometry().width();
    nHeight = screens.first()->geometry().height();
}

bool CShellSystem::BIs4KCapable() const
{
    int nWidth = 0, nHeight = 0;
    if (!BGetNativeResolution(nWidth, nHeight, k_EStreamVideoCodecH264)) {
        GetScreenSize(nWidth, nHeight);
        if (qGuiApp) {
            nWidth = int(nWidth * qGuiApp->devicePixelRatio());
            nHeight = int(nHeight * qGuiApp->devicePixelRatio());
        }
    }
    return nWidth > 1920 && nHeight > 1080;
}

void CShellSystem::GetDisplayRefreshRate(int &nNumerator, int &nDenominator)
{
    nNumerator = nDenominator = 0;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    RefreshRateToFraction((float)screens.first()->refreshRate(), &nNumerator, &nDenominator);
}

int CShellSystem::GetSpeakerChannelCount() const
{
    CUtlBuffer buf;
    if (!BReadFile(::GetPrefPath(), "speaker_configuration.txt", buf))
        return 2;
    return ParseSpeakerChannelCount(std::string((const char *)buf.Base(), buf.TellPut()));
}

void CShellSystem::SetSpeakerChannelCount(int nChannels)
{
    CUtlBuffer buf;
    std::string s = std::to_string(nChannels) + "\n";
    buf.Put(s.data(), (int)s.size());
    if (!BWriteFile(::GetPrefPath(), "speaker_configuration.txt", buf))
        qWarning() << "Couldn't write speaker configuration file" << "speaker_configuration.txt";
}

void CShellSystem::LaunchCommand(const QStringList &args)
{
    QByteArray tmp = qgetenv("TMPDIR");
    std::string sFolder = tmp.isEmpty() ? std::string("/tmp") : tmp.toStdString();
    std::vector<std::string> vecArgs;
    for (const QString &s : args)
        vecArgs.push_back(s.toStdString());
    std::string sError;
    if (!BWriteLaunchCommandFile(sFolder, vecArgs, &sError)) {
        qWarning() << "Couldn't write launch command" << QString::fromStdString(sFolder + "/launch_cmdline.txt")
                   << QString::fromStdString(sError);
        return;
    }
    QCoreApplication::quit();
}

void CShellSystem::CreateSoundManager()
{
    if (!CSoundManager::GetInstance())
        new CSoundManager(this);
}
