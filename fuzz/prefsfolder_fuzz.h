// The private preferences folder of a fuzz target that reads files: made once per process under
// the system's temporary folder (mkdtemp, so no other process shares it), installed as the
// preferences folder, emptied before each input and removed when the process ends. Every file a
// target writes goes below it; no path of the input ever leaves it, because the targets pick
// their file names themselves.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL.h>

#include "fuzz/records_fuzz.h"
#include "kbase/files.h"

// The folder, with a trailing "/"; made, installed and its removal at exit arranged on the first
// call. pszTag names the target in the folder's name. Aborts when no folder can be made (the
// target would otherwise read and write the user's own preferences).
inline const std::string &FuzzPrefsFolder(const char *pszTag)
{
	static std::string s_sFolder;
	if (s_sFolder.empty()) {
		std::string sTemplate = (std::filesystem::temp_directory_path() / (std::string("kl-fuzz-") + pszTag + "-XXXXXX")).string();
		if (!mkdtemp(sTemplate.data()))
			abort();
		s_sFolder = sTemplate + "/";
		SetPrefPathOverrideForTesting(s_sFolder.c_str());
		atexit([] {
			std::error_code ec;
			std::filesystem::remove_all(s_sFolder, ec);
		});
		// The readers log every file they set aside; at fuzzing speed that is all the time.
		SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
	}
	return s_sFolder;
}

// Removes everything below the folder, leaving the folder itself.
inline void ClearFuzzPrefsFolder(const std::string &sFolder)
{
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator(sFolder, ec))
		std::filesystem::remove_all(entry.path(), ec);
}

// Writes the bytes to sFolder + sName (its folders made 0700) with mode nMode. bLink: the bytes
// go to sName + ".target" and sName becomes a symbolic link to it, as a planted link would be.
// False when a file or folder cannot be made (the input then tests less, nothing else).
inline bool BWriteFuzzFile(const std::string &sFolder, const std::string &sName, const void *pvData, size_t cubData,
	bool bLink = false, mode_t nMode = 0600)
{
	const std::filesystem::path path = sFolder + sName;
	std::error_code ec;
	std::filesystem::create_directories(path.parent_path(), ec);
	for (std::filesystem::path dir = path.parent_path(); dir.string().size() >= sFolder.size(); dir = dir.parent_path())
		chmod(dir.c_str(), 0700);
	const std::filesystem::path target = bLink ? std::filesystem::path(path.string() + ".target") : path;
	{
		std::ofstream out(target, std::ios::binary | std::ios::trunc);
		if (!out)
			return false;
		out.write(static_cast<const char *>(pvData), std::streamsize(cubData));
		if (!out)
			return false;
	}
	if (chmod(target.c_str(), nMode) != 0)
		return false;
	return !bLink || symlink(target.filename().c_str(), path.c_str()) == 0;
}
