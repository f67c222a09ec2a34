// The stream client's command line and its key file, through the calls the entry makes: the
// settings pass, the option pass, the session key (BTakeSessionKey, which reads --key-file), and
// the blanking of keys in the process's arguments. Then:
// - the option pass ends in OK or bad arguments, and a key taken is 16 or 32 bytes;
// - a key file is used only when it is a regular file of mode 0600 holding 32 or 64 hex digits
//   between white space, and the key is those digits (unless another option names the same
//   file, which may then have been saved over or set aside);
// - after the blanking no argument is a key any more: none is 32 or 64 hex digits, and the
//   invitation reader finds no auth= value in any argument but x's.
//
// Input: [switches] then records [length u16 little-endian][bytes]: the arguments (split at NUL
// bytes), then the contents of three files. Every value of an option that names a file (its
// value is "PATH" in the option table), wherever it stands, is replaced by one of those files
// (the value's first byte modulo 3 picks which), so nothing outside the target's folder is read
// or written. File 0 is a regular file of mode 0600, a file of mode 0644, a symbolic link or a
// folder (switches bits 0-1); file 1 is 0600 and file 2 0644. Switches bit 2: the arguments are
// only "--key-file" and file 0, so the key file reader gets the input's attention.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "fuzz/prefsfolder_fuzz.h"
#include "streaming/client/overlay/dialogs/miniprofiles.h"
#include "streaming/client/player/streamingclientmain.h"
#include "streaming/client/player/streamingclientoptions.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamsessionkey.h"

namespace
{
constexpr int k_cMaxArguments = 64;

void Check(bool b)
{
	if (!b)
		__builtin_trap();
}

bool BNamesAFile(const std::string &sArg)
{
	const StreamingClientOption_t *pOption = FindStreamingClientOption(sArg.c_str());
	return pOption && pOption->m_pszValue && strcmp(pOption->m_pszValue, "PATH") == 0;
}

bool BIsKeyText(const std::string &s)
{
	if (s.size() != 32 && s.size() != 64)
		return false;
	for (char ch : s)
		if (!isxdigit((unsigned char)ch))
			return false;
	return true;
}

// The key a key file's bytes hold, as the help text promises it: 32 or 64 hex digits with white
// space around them. Empty when they hold none.
std::vector<uint8> KeyInFile(const std::string &sBytes)
{
	size_t ibFirst = 0, ibEnd = sBytes.size();
	// The reader also takes NUL bytes around the digits for white space (harmless: they are no key).
	while (ibFirst < ibEnd && strchr(" \t\r\n", sBytes[ibFirst]))
		++ibFirst;
	while (ibEnd > ibFirst && strchr(" \t\r\n", sBytes[ibEnd - 1]))
		--ibEnd;
	const std::string sHex = sBytes.substr(ibFirst, ibEnd - ibFirst);
	std::vector<uint8> key;
	if (sBytes.size() > k_cubMaxSessionKeyFile || !BIsKeyText(sHex))
		return key;
	for (size_t i = 0; i < sHex.size(); i += 2)
		key.push_back(uint8(std::stoi(sHex.substr(i, 2), nullptr, 16)));
	return key;
}

// Makes file 0 as the switches say; false when it is not a regular file of mode 0600.
bool BMakeFileZero(const std::string &sFolder, const std::string &sName, const std::string &sBytes, int nKind)
{
	if (nKind == 3) {
		std::error_code ec;
		std::filesystem::create_directories(sFolder + sName, ec);
		return false;
	}
	const bool bWritten = BWriteFuzzFile(sFolder, sName, sBytes.data(), sBytes.size(), nKind == 2, nKind == 1 ? 0644 : 0600);
	return bWritten && nKind == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	(void)FuzzPrefsFolder("clientargs");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
	const std::string &sFolder = FuzzPrefsFolder("clientargs");
	if (cubData < 1 || cubData > 0x10000)
		return 0;
	ClearFuzzPrefsFolder(sFolder);
	const uint8_t ubSwitches = pData[0];
	FuzzRecordReader_t reader{ pData + 1, cubData - 1 };
	std::string rgsRecords[4];
	for (std::string &sRecord : rgsRecords) {
		const uint8_t *pRecord;
		size_t cubRecord;
		bool bFlag;
		if (!reader.BNext(&pRecord, &cubRecord, &bFlag))
			break;
		sRecord.assign(reinterpret_cast<const char *>(pRecord), cubRecord);
	}
	const std::string rgsFileNames[3] = { "file0", "file1", "file2" };
	const bool bFileZeroUsable = BMakeFileZero(sFolder, rgsFileNames[0], rgsRecords[1], ubSwitches & 3);
	BWriteFuzzFile(sFolder, rgsFileNames[1], rgsRecords[2].data(), rgsRecords[2].size(), false, 0600);
	BWriteFuzzFile(sFolder, rgsFileNames[2], rgsRecords[3].data(), rgsRecords[3].size(), false, 0644);

	std::vector<std::string> vecArgs = { "streaming_client" };
	// Files another option names too (the settings may be saved over the key file, for one).
	bool rgbOtherUse[3] = {};
	if (ubSwitches & 4) {
		vecArgs.push_back("--key-file");
		vecArgs.push_back(sFolder + rgsFileNames[0]);
	} else {
		vecArgs = SplitFuzzArguments("streaming_client", rgsRecords[0], k_cMaxArguments);
		for (size_t i = 1; i + 1 < vecArgs.size(); ++i) {
			if (!BNamesAFile(vecArgs[i]))
				continue;
			const int iFile = vecArgs[i + 1].empty() ? 0 : (unsigned char)vecArgs[i + 1][0] % 3;
			vecArgs[i + 1] = sFolder + rgsFileNames[iFile];
			if (vecArgs[i] != "--key-file")
				rgbOtherUse[iFile] = true;
		}
	}
	std::vector<char *> vecArgv;
	for (std::string &s : vecArgs)
		vecArgv.push_back(s.data());
	vecArgv.push_back(nullptr);
	const int argc = int(vecArgs.size());

	{
		CStreamClient client;
		CStreamingClientOptions opts;
		(void)BParseStreamingClientFirstPass(client, argc, vecArgv.data());
		const int nExit = ParseStreamingClientOptions(client, argc, vecArgv.data(), opts);
		Check(nExit == k_EStreamingClientExitOK || nExit == k_EStreamingClientExitBadArguments);
		if (nExit == k_EStreamingClientExitOK) {
			const std::string sKeyFile = opts.m_sKeyFile;
			const bool bKeyGiven = !opts.m_sSessionKeyHex.empty();
			std::vector<uint8> key;
			const bool bTaken = BTakeSessionKey(opts, &key);
			Check(opts.m_sSessionKeyHex.empty());
			Check(!bTaken || key.empty() || key.size() == 16 || key.size() == 32);
			Check(bTaken || key.empty());
			const int iFile = sKeyFile == sFolder + rgsFileNames[0] ? 0 : sKeyFile == sFolder + rgsFileNames[1] ? 1 : 2;
			if (!sKeyFile.empty() && !bKeyGiven && !rgbOtherUse[iFile]) {
				// The key file alone: used exactly when it is a private file holding a key.
				const bool bUsable = iFile == 0 ? bFileZeroUsable : iFile == 1;
				const std::vector<uint8> expected = bUsable ? KeyInFile(rgsRecords[1 + iFile]) : std::vector<uint8>();
				Check(bTaken == !expected.empty());
				Check(key == expected);
			}
		}
	}
	ResetMiniProfileTrustedHosts();

	// Blanking the keys: a copy of the arguments, as the entry's messages use.
	HideSessionKeysInArguments(argc, vecArgv.data());
	for (int i = 1; i < argc; ++i) {
		const std::string sArg = vecArgv[i];
		Check(!BIsKeyText(sArg));
		CStreamingClientOptions opts;
		if (sArg.find("://") != std::string::npos && BApplyInvitationURL(sArg, opts))
			Check(opts.m_sSessionKeyHex.find_first_not_of('x') == std::string::npos);
	}
	return 0;
}
