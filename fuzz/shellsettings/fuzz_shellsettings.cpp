// The shell's settings files and its command line, on what a damaged or hand-edited preferences
// folder and a launcher may give:
// - 0: the shell's option scan (the one main runs) over a streaming_settings.bin; the options
//   change the window fields of the file and nothing else in it is lost;
// - 1: streaming_settings.bin as the shell reads it and as the stream client reads it (--settings):
//   both see the same settings; the start-up window defaults and the native decoder limits are
//   applied, saved and read back as they were held;
// - 2: streaming_stats.bin as the network test's summary, then a result saved and read back.
//
// Input: [what % 3][a][b][c][d] then records [length u16 little-endian][bytes]: the file's bytes,
// then (0) the arguments split at NUL bytes. a to d: (1) the screen's width and height in units of
// 16 pixels, the pixel ratio in eighths and the native size's side in units of 64 pixels; (2) the
// result's three summaries are a, b and c. Everything is read and written in the target's folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "fuzz/prefsfolder_fuzz.h"
#include "kutil/utlbuffer.h"
#include "shell/core/shellfiles.h"
#include "shell/core/shelloptions.h"
#include "streaming/client/session/streamclient.h"

namespace
{
constexpr size_t k_cMaxArguments = 64;

void Check(bool b)
{
	if (!b)
		__builtin_trap();
}

// The file's settings as the shell loads them, with the fields the shell's options write left out.
std::string SettingsBesideTheWindow(const std::string &sBytes)
{
	CStreamingClientConfig config;
	(void)ParseStreamFileBytes(sBytes.data(), sBytes.size(), &config);
	config.clear_windowed();
	config.clear_window_width();
	config.clear_window_height();
	return config.SerializePartialAsString();
}

std::string ReadSettingsBytes(const std::string &sFolder, bool *pbThere)
{
	CUtlBuffer buf;
	*pbThere = BReadFile(sFolder.c_str(), k_szStreamingSettingsFile, buf);
	return *pbThere ? std::string(static_cast<const char *>(buf.Base()), size_t(buf.TellPut())) : std::string();
}

bool g_bSaveFailed = false;

void OptionScan(const std::string &sFolder, const std::string &sFile, const std::string &sList)
{
	std::vector<std::string> vecArgs = SplitFuzzArguments("kelvolink", sList, k_cMaxArguments);
	std::vector<char *> vecArgv;
	for (std::string &s : vecArgs)
		vecArgv.push_back(s.data());
	vecArgv.push_back(nullptr);
	const std::vector<std::string> vecBefore = vecArgs;
	g_bSaveFailed = false;
	const ShellOptionScan_t scan = ScanShellOptions(int(vecArgs.size()), vecArgv.data(), [] { g_bSaveFailed = true; });
	Check(!scan.m_pAnswer || scan.m_pAnswer->m_eOption == k_EShellOptionVersion ||
		scan.m_pAnswer->m_eOption == k_EShellOptionHelp);
	// The arguments are the caller's: read, never changed.
	for (size_t i = 0; i < vecArgs.size(); ++i)
		Check(strcmp(vecArgv[i], vecBefore[i].c_str()) == 0);
	bool bThere = false;
	const std::string sAfter = ReadSettingsBytes(sFolder, &bThere);
	if (bThere && !g_bSaveFailed)
		Check(SettingsBesideTheWindow(sAfter) == SettingsBesideTheWindow(sFile));
}

void SettingsFile(const std::string &sFolder, const uint8_t *pubArgs)
{
	CStreamingClientConfig shell;
	(void)LoadStreamingSettingsFile(shell);
	// A file that did not parse was moved aside as it was read (as .bad, or .bad.N when this
	// process kept one for an earlier input); the next reader finds it there.
	const std::string sPath = sFolder + k_szStreamingSettingsFile;
	for (int nCopy = 1; nCopy <= 9 && !BPathExists(sPath.c_str()); ++nCopy) {
		const std::string sKept = sPath + ".bad" + (nCopy == 1 ? std::string() : "." + std::to_string(nCopy));
		if (BPathExists(sKept.c_str()))
			(void)rename(sKept.c_str(), sPath.c_str());
	}
	{
		CStreamClient client;
		client.SetSettingsPath(sPath.c_str());
		Check(client.GetClientConfig().SerializePartialAsString() == shell.SerializePartialAsString());
	}
	const int nScreenWidth = 16 * pubArgs[0], nScreenHeight = 16 * pubArgs[1];
	const int nNative = 64 * pubArgs[3];
	(void)BApplyWindowDefaults(shell, nScreenWidth, nScreenHeight, pubArgs[2] / 8.0);
	Check(shell.has_windowed() && shell.has_window_width() && shell.has_window_height());
	for (EStreamVideoCodec eCodec : { k_EStreamVideoCodecH264, k_EStreamVideoCodecHEVC }) {
		const std::string sBefore = shell.SerializePartialAsString();
		if (!BApplyNativeDecoderLimit(shell, eCodec, nNative, nNative))
			Check(shell.SerializePartialAsString() == sBefore);
	}
	if (!SaveStreamingSettingsFile(shell))
		return;
	CStreamingClientConfig again;
	(void)LoadStreamingSettingsFile(again);
	Check(again.SerializePartialAsString() == shell.SerializePartialAsString());
}

void StatsFile(const uint8_t *pubArgs)
{
	NetworkTestResult_t result;
	(void)BLoadNetworkTestStatsFile(&result);
	NetworkTestResult_t saved;
	saved.m_flLossPercent = pubArgs[0] / 2.0f;
	saved.m_flMeanMS = pubArgs[1] * 1.5f;
	saved.m_flStdDevMS = pubArgs[2] / 4.0f;
	saved.m_vecSamples = { { pubArgs[3], 819u * pubArgs[0] }, { 0, 1 }, { pubArgs[3], 868 } };
	if (!BSaveNetworkTestStatsFile(saved))
		return;
	NetworkTestResult_t loaded;
	Check(BLoadNetworkTestStatsFile(&loaded));
	Check(loaded.m_flLossPercent == saved.m_flLossPercent && loaded.m_flMeanMS == saved.m_flMeanMS &&
		loaded.m_flStdDevMS == saved.m_flStdDevMS);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	(void)FuzzPrefsFolder("shellsettings");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
	const std::string &sFolder = FuzzPrefsFolder("shellsettings");
	if (cubData < 5 || cubData > 0x10000)
		return 0;
	ClearFuzzPrefsFolder(sFolder);
	const int nWhat = pData[0] % 3;
	FuzzRecordReader_t reader{ pData + 5, cubData - 5 };
	std::string rgsRecords[2];
	bool rgbThere[2] = {};
	for (int i = 0; i < 2; ++i) {
		const uint8_t *pRecord;
		size_t cubRecord;
		bool bLink;
		if (!reader.BNext(&pRecord, &cubRecord, &bLink))
			break;
		rgsRecords[i].assign(reinterpret_cast<const char *>(pRecord), cubRecord);
		rgbThere[i] = !bLink;
	}
	const char *pszFile = nWhat == 2 ? k_szStreamingStatsFile : k_szStreamingSettingsFile;
	// The length's top bit: no file at all.
	if (rgbThere[0])
		BWriteFuzzFile(sFolder, pszFile, rgsRecords[0].data(), rgsRecords[0].size());
	if (nWhat == 0)
		OptionScan(sFolder, rgbThere[0] ? rgsRecords[0] : std::string(), rgsRecords[1]);
	else if (nWhat == 1)
		SettingsFile(sFolder, pData + 1);
	else
		StatsFile(pData + 1);
	return 0;
}
