// The shell's own settings (the Qt settings store, KelvoLink.conf): one table of their keys with
// their defaults, one read and one write. The keys' spellings are those stored files hold.
//
// A value that cannot be saved (a read-only home or configuration folder) is held in memory for
// the rest of the process, so every panel reads back what was chosen and the stream goes ahead;
// the first such failure logs once that the settings cannot be saved, naming the folder.
//
// GUI thread only (the values held in memory are not locked).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

enum EShellSetting
{
    k_EShellSettingActiveHostClientID,        // unsigned 64-bit, 0: the host streams go to
    k_EShellSettingActiveHostName,            // text, empty
    k_EShellSettingActiveHostSet,             // bool, false: a host was chosen (or the choice skipped) once
    k_EShellSettingActiveControllerName,      // text, empty ("IGNORED": the user chose none)
    k_EShellSettingWelcomeShown,              // bool, false
    k_EShellSettingUnsupportedHardwareShown,  // bool, false
    k_EShellSettingStreamInterface,           // unsigned, 0
    k_EShellSettingShowQuickLaunch,           // text "1" or "0": "1" on a mobile device, "0" otherwise
    k_EShellSettingAudioBufferSize,           // text, "0" (automatic)
    k_EShellSettingLowLatencyAudio,           // text, no default
    k_EShellSettingForceLowLatencyVideo,      // text, no default
    k_EShellSettingDirect3DVersion,           // text, no default
    k_EShellSettingCustomHosts,               // array of "address" entries, written only
    // The outside services, set by tests and the demo (no defaults; read only when present).
    k_EShellSettingOrganizationDomain,
    k_EShellSettingNetworkConfigURL,
    k_EShellSettingAppID,
    k_EShellSettingWebAPIHost,
    k_EShellSettingWebCAFile,
    k_EShellSettingCount
};

// The setting's key in the settings store; never null.
const char *ShellSettingKey(EShellSetting eSetting);

// Whether the device is a phone or tablet, which sets the default of "showQuickLaunch"; false
// until set (BInit sets it from the shell's system facts).
void SetShellSettingsMobileDevice(bool bMobile);

// The value: the one this process wrote and could not save, else the stored one, else the
// table's default (an invalid QVariant for a setting without one). Never fails.
QVariant GetShellSetting(EShellSetting eSetting);
// Whether the setting is stored or held in memory (a default does not count).
bool BHasShellSetting(EShellSetting eSetting);
// Stores the value and writes the settings file. False when the file cannot be written: the
// value is then held in memory, and read back, for the rest of the process; the first such
// failure logs "Couldn't save the shell's settings in FOLDER ...". A value saved later drops
// the one held.
bool BSetShellSetting(EShellSetting eSetting, const QVariant &value);
// Rewrites an array setting (k_EShellSettingCustomHosts) whole: one entry per text under
// pszEntryKey, in list order. False, and logged as above, when the file cannot be written
// (arrays are not held in memory: nothing reads them back).
bool BSetShellSettingList(EShellSetting eSetting, const char *pszEntryKey, const QStringList &vecEntries);

// Whether the settings folder refused a write in this process (read by tests).
bool BShellSettingsUnsaved();
// Forgets the values held in memory and the logged failure (tests start each case afresh).
void ResetShellSettingsForTesting();
