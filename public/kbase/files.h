// Files in the preferences folder and the kbase file-system helpers.
//
// Everything the program keeps lives in one per-user preferences folder and is read and written
// whole. The preferences-folder helpers go through SDL file streams; the kbase helpers (names
// ending in Kbase) go through the C library.
#pragma once

#include <cstdio>

#include "kbase/ktypes.h"

class CUtlBuffer;
class CUtlString;
struct SDL_RWops;

// The preferences folder, ending in "/". Empty when SDL cannot give one (asked again next call).
const char *GetPrefPath();
// Tests point the preferences folder elsewhere (nullptr returns to SDL's folder).
void SetPrefPathOverrideForTesting(const char *pszFolder);

// Whole-file helpers over SDL streams. Folder + file name are concatenated as given.
bool BReadFile(const char *pszFolder, const char *pszFileName, CUtlBuffer &buf);
bool BReadFileFromPath(const char *pszPath, CUtlBuffer &buf);
bool BReadFileToBuffer(const char *pszPath, CUtlBuffer &buf);
bool BFileExistsNonEmpty(const char *pszPath);
// The preferences tree holds the client's identity, its hosts and its logs: every folder the
// program makes is 0700 and every file it writes 0600, whatever the umask.
constexpr int k_nPrivateFolderMode = 0700;
constexpr int k_nPrivateFileMode = 0600;

// Writers create the file with mode 0600 and set an existing file to 0600 before writing.
bool BWriteFile(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);
bool BWriteFileToPath(const char *pszPath, const CUtlBuffer &buf);
bool BWriteBufferToFile(const char *pszPath, const CUtlBuffer &buf);
// Writes whole like BWriteFile (which also sets the mode to 0600 before any byte is written);
// the name says so where a file holds keys, tokens or pairing secrets.
bool BWriteFilePrivate(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);

// An SDL stream that writes into buf (the caller keeps ownership of buf).
SDL_RWops *OpenIOStreamOnBuffer(CUtlBuffer &buf);

// kbase file-system helpers.
bool BPathExists(const char *pszPath);
bool BIsDirectory(const char *pszPath);
bool BDeleteFile(const char *pszPath);
// Moves a file whose contents cannot be read (they do not parse) to the same path with ".bad"
// added, replacing an older one, and logs a warning naming pszWhat and both paths, so that the
// defaults written next do not destroy what the user had. False, with the warning that it stays,
// when the rename fails.
bool BMoveAsideUnreadableFile(const char *pszPath, const char *pszWhat);
// Creates the folder with mode 0700; true also when it exists already (its mode is left).
bool BCreateDirectory(const char *pszPath);
// Creates the file at pszPath with mode 0600 if it is missing, or sets it to 0600; its contents
// are left. False when it cannot be opened for writing or its mode cannot be set.
bool BRestrictFileForWriting(const char *pszPath);
// Opens a log or other private file for writing ("w" truncates, bAppend appends): created with
// mode 0600, an existing file set to 0600 before a byte is written, and only a regular file
// named directly: a symbolic link in the last component, a pipe or a device is refused.
// Null on any failure (nothing was created or changed but a file that open made); the caller
// owns the stream and fcloses it.
FILE *OpenPrivateFileForWriting(const char *pszPath, bool bAppend);
bool BCreateDirectoryHierarchy(const char *pszPath);
bool BCreateDirectoriesForFile(const char *pszPath);
bool BReadFileKbase(const char *pszPath, CUtlBuffer &buf, bool bText);
bool BWriteFileKbase(const CUtlBuffer &buf, const char *pszPath, uint32 nFlags);
CUtlString ReadFileToString(const char *pszPath);

// A kbase path made absolute and normalised at construction.
class CFilePath
{
public:
    CFilePath();
    explicit CFilePath(const char *pszPath, const char *pszBaseFolder = nullptr);
    CFilePath(const char *pszPath, const CFilePath &base);
    CFilePath(const CFilePath &other);
    CFilePath &operator=(const CFilePath &other);
    ~CFilePath();

    void Set(const char *pszPath, const char *pszBaseFolder = nullptr);
    const char *Get() const { return m_pszPath ? m_pszPath : ""; }
    bool IsValid() const { return m_pszPath != nullptr; }
    const wchar_t *GetWide();
    const wchar_t *GetWideAlt();

private:
    void FreeAll();
    char *m_pszPath = nullptr;
    wchar_t *m_pwszPath = nullptr;
    wchar_t *m_pwszPathAlt = nullptr;
};
