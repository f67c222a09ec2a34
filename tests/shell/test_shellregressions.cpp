// Shell passes as the shell loop makes them, one after another in one process (a fresh shell
// after each stream): what one pass leaves behind must not reach the next, and a pass must not
// grow SDL's hint list beside a thread of SDL's.
#include <QCoreApplication>
#include <QTimer>

#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>

#include "shell/controller/controllermanager.h"
#include "shell/shellsystem.h"
#include "tests/common/sdlhintwatch.h"
#include "tests/shell/shelltestenv.h"

namespace {

using ShellPassRegressions = ShellTest;

// Runs the pass's event loop once round, as a pass does before the user leaves it.
void RunLoopOnce(CShellApplication &shell)
{
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    shell.Exec();
}

bool BSoundDeviceOpen()
{
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            return true;
    return false;
}

// A full-screen pass moves the cursor as it starts and as it ends; on the offscreen platform each
// move is a queued mouse event. One still queued when a pass's application object went was
// delivered by the next pass's as it started, through the freed pointing device of the last.
TEST_F(ShellPassRegressions, FullScreenPassesOneAfterAnother)
{
    for (int nPass = 0; nPass < 4; ++nPass) {
        ASSERT_TRUE(Init()) << "pass " << nPass;
        RunLoopOnce(*m_pShell);
        m_pShell->Shutdown();
    }
}

// The sound device's thread reads SDL's hints as it starts (a race ThreadSanitizer caught on a
// busy machine). Every hint of a pass, those it sets later too (wireless pairing, the low-latency
// audio setting), enters the list before the sound device opens.
TEST_F(ShellPassRegressions, EveryHintEntersBeforeTheSoundDeviceOpens)
{
    // The stream client of the last pass quit SDL, which emptied the list.
    SDL_Quit();
    WatchSDLHints(&BSoundDeviceOpen);
    ASSERT_TRUE(Init());
    CControllerManager *pControllers = m_pShell->GetShellSystem()->m_pControllerManager;
    ASSERT_NE(pControllers, nullptr);
    ASSERT_TRUE(BSoundDeviceOpen());
    RunLoopOnce(*m_pShell);
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(true));
    EXPECT_TRUE(pControllers->SetControllerPairingEnabled(false));
    SDL_SetHint("SDL_ANDROID_LOW_LATENCY_AUDIO", "1");
    RunLoopOnce(*m_pShell);
    EXPECT_EQ(LateSDLHints(), "") << "entered while the sound device was open";
    WatchSDLHints(nullptr);
}

std::vector<std::string> g_vecWarnings;
void RecordWarning(QtMsgType, const QMessageLogContext &, const QString &sText) { g_vecWarnings.push_back(sText.toStdString()); }

using ShellSettingsRegressions = ShellTest;

// With a settings folder that cannot be written (a read-only home), a chosen host was never
// saved, and the connect panel read back an empty name ("Connecting to " for ever). A value that
// cannot be saved is held for the rest of the process and read back; the first failure says once
// that the settings cannot be saved, naming the folder; once the folder takes writes again the
// stored value is read.
TEST_F(ShellSettingsRegressions, AValueThatCannotBeSavedIsReadBackAndTheFailureSaidOnce)
{
    ASSERT_TRUE(Init());
    // A file where the settings folder's parent should be: nothing can be made below it, even by root.
    const std::string sBlocker = m_sDir + "/blocked";
    std::ofstream(sBlocker) << "not a folder\n";
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(sBlocker + "/config"));
    g_vecWarnings.clear();
    QtMessageHandler pfnOld = qInstallMessageHandler(&RecordWarning);
    EXPECT_FALSE(BSetShellSetting(k_EShellSettingActiveHostName, QStringLiteral("living-room")));
    EXPECT_FALSE(BSetShellSetting(k_EShellSettingActiveHostClientID, qulonglong(0x2222000000000001ull)));
    qInstallMessageHandler(pfnOld);
    EXPECT_TRUE(BShellSettingsUnsaved());
    EXPECT_EQ(GetShellSetting(k_EShellSettingActiveHostName).toString(), QStringLiteral("living-room"));
    EXPECT_EQ(GetShellSetting(k_EShellSettingActiveHostClientID).toULongLong(), 0x2222000000000001ull);
    EXPECT_TRUE(BHasShellSetting(k_EShellSettingActiveHostName));
    ASSERT_EQ(g_vecWarnings.size(), 1u);
    EXPECT_EQ(g_vecWarnings[0], "Couldn't save the shell's settings in " + sBlocker +
                                    "/config/Tarvo Corporation: changes are kept only until Kelvo Link quits");

    // A folder that takes writes again: the value written is stored and read from the file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_sDir + "/config"));
    EXPECT_TRUE(BSetShellSetting(k_EShellSettingActiveHostName, QStringLiteral("den")));
    EXPECT_EQ(QSettings().value("activeHostName").toString(), QStringLiteral("den"));
    EXPECT_EQ(GetShellSetting(k_EShellSettingActiveHostName).toString(), QStringLiteral("den"));
}

// The settings keep the spellings stored files hold, and their defaults.
TEST(ShellSettingsTable, KeysAndDefaults)
{
    ResetShellSettingsForTesting();
    struct Row_t
    {
        EShellSetting m_eSetting;
        const char *m_pszKey;
        QVariant m_default;
    } rows[] = {
        {k_EShellSettingActiveHostClientID, "activeHostClientID", QVariant(qulonglong(0))},
        {k_EShellSettingActiveHostName, "activeHostName", QVariant(QString())},
        {k_EShellSettingActiveHostSet, "activeHostSet", QVariant(false)},
        {k_EShellSettingActiveControllerName, "activeControllerName", QVariant(QString())},
        {k_EShellSettingWelcomeShown, "welcomeShown", QVariant(false)},
        {k_EShellSettingUnsupportedHardwareShown, "unsupportedHardwareShown", QVariant(false)},
        {k_EShellSettingStreamInterface, "streamInterface", QVariant(0u)},
        {k_EShellSettingShowQuickLaunch, "showQuickLaunch", QVariant(QStringLiteral("0"))},
        {k_EShellSettingAudioBufferSize, "audioBufferSize", QVariant(QStringLiteral("0"))},
        {k_EShellSettingLowLatencyAudio, "lowLatencyAudio", QVariant()},
        {k_EShellSettingForceLowLatencyVideo, "forceLowLatencyVideo", QVariant()},
        {k_EShellSettingDirect3DVersion, "direct3DVersion", QVariant()},
        {k_EShellSettingCustomHosts, "customHosts", QVariant()},
        {k_EShellSettingOrganizationDomain, "organizationDomain", QVariant()},
        {k_EShellSettingNetworkConfigURL, "networkConfigURL", QVariant()},
        {k_EShellSettingAppID, "appID", QVariant()},
        {k_EShellSettingWebAPIHost, "webAPIHost", QVariant()},
        {k_EShellSettingWebCAFile, "webCAFile", QVariant()},
    };
    ASSERT_EQ(std::size(rows), size_t(k_EShellSettingCount));
    char sz[] = "/tmp/kl-shellkeys-XXXXXX";
    const std::string sDir = mkdtemp(sz);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(sDir));
    for (const Row_t &row : rows) {
        EXPECT_STREQ(ShellSettingKey(row.m_eSetting), row.m_pszKey);
        EXPECT_EQ(GetShellSetting(row.m_eSetting), row.m_default) << row.m_pszKey;
    }
    SetShellSettingsMobileDevice(true);
    EXPECT_EQ(GetShellSetting(k_EShellSettingShowQuickLaunch).toString(), QStringLiteral("1"));
    SetShellSettingsMobileDevice(false);
    std::filesystem::remove_all(sDir);
}

} // namespace
