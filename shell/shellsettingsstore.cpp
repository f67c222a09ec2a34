// The shell's settings table and its one read and one write (see shellsettingsstore.h).
#include "shell/shellsettingsstore.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QtDebug>

namespace {

struct ShellSettingRow_t
{
    const char *m_pszKey;
    QVariant m_default;       // invalid: no default
    QVariant m_defaultMobile; // the default on a phone or tablet
};

// The keys as stored files spell them, in the order of EShellSetting.
const ShellSettingRow_t &Row(EShellSetting eSetting)
{
    static const ShellSettingRow_t s_rgRows[k_EShellSettingCount] = {
        {"activeHostClientID", QVariant(qulonglong(0)), QVariant(qulonglong(0))},
        {"activeHostName", QVariant(QString()), QVariant(QString())},
        {"activeHostSet", QVariant(false), QVariant(false)},
        {"activeControllerName", QVariant(QString()), QVariant(QString())},
        {"welcomeShown", QVariant(false), QVariant(false)},
        {"unsupportedHardwareShown", QVariant(false), QVariant(false)},
        {"streamInterface", QVariant(0u), QVariant(0u)},
        {"showQuickLaunch", QVariant(QStringLiteral("0")), QVariant(QStringLiteral("1"))},
        {"audioBufferSize", QVariant(QStringLiteral("0")), QVariant(QStringLiteral("0"))},
        {"lowLatencyAudio", QVariant(), QVariant()},
        {"forceLowLatencyVideo", QVariant(), QVariant()},
        {"direct3DVersion", QVariant(), QVariant()},
        {"customHosts", QVariant(), QVariant()},
        {"organizationDomain", QVariant(), QVariant()},
        {"networkConfigURL", QVariant(), QVariant()},
        {"appID", QVariant(), QVariant()},
        {"webAPIHost", QVariant(), QVariant()},
        {"webCAFile", QVariant(), QVariant()},
    };
    return s_rgRows[eSetting];
}

struct ShellSettingsState_t
{
    bool m_bMobile = false;
    bool m_bUnsaved = false; // a write failed in this process (logged once)
    QHash<int, QVariant> m_mapHeld; // values written and not saved
};
ShellSettingsState_t &State()
{
    static ShellSettingsState_t s_state;
    return s_state;
}

// After a write: false, with the one warning of this process, when the file did not take it.
bool BSaved(QSettings &settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (!State().m_bUnsaved) {
        State().m_bUnsaved = true;
        qWarning().noquote() << QStringLiteral("Couldn't save the shell's settings in %1: changes are kept only until "
                                               "Kelvo Link quits")
                                    .arg(QFileInfo(settings.fileName()).absolutePath());
    }
    return false;
}

} // namespace

const char *ShellSettingKey(EShellSetting eSetting) { return Row(eSetting).m_pszKey; }

void SetShellSettingsMobileDevice(bool bMobile) { State().m_bMobile = bMobile; }

QVariant GetShellSetting(EShellSetting eSetting)
{
    auto it = State().m_mapHeld.constFind(eSetting);
    if (it != State().m_mapHeld.constEnd())
        return *it;
    const ShellSettingRow_t &row = Row(eSetting);
    return QSettings().value(row.m_pszKey, State().m_bMobile ? row.m_defaultMobile : row.m_default);
}

bool BHasShellSetting(EShellSetting eSetting)
{
    return State().m_mapHeld.contains(eSetting) || QSettings().contains(Row(eSetting).m_pszKey);
}

bool BSetShellSetting(EShellSetting eSetting, const QVariant &value)
{
    QSettings settings;
    settings.setValue(Row(eSetting).m_pszKey, value);
    if (BSaved(settings)) {
        State().m_mapHeld.remove(eSetting);
        return true;
    }
    State().m_mapHeld.insert(eSetting, value);
    return false;
}

bool BSetShellSettingList(EShellSetting eSetting, const char *pszEntryKey, const QStringList &vecEntries)
{
    QSettings settings;
    settings.beginWriteArray(Row(eSetting).m_pszKey);
    for (int i = 0; i < vecEntries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(pszEntryKey, vecEntries[i]);
    }
    settings.endArray();
    return BSaved(settings);
}

bool BShellSettingsUnsaved() { return State().m_bUnsaved; }

void ResetShellSettingsForTesting()
{
    State().m_bUnsaved = false;
    State().m_mapHeld.clear();
}
