// Files in the preferences folder and the kbase file-system helpers.
//
// Everything the program keeps lives in one per-user preferences folder and is read and written
// whole. The preferences-folder helpers go through SDL file streams; the kbase helpers (names
// ending in Kbase) go through the C library.
#pragma once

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
bool BWriteFile(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);
bool BWriteFileToPath(const char *pszPath, const CUtlBuffer &buf);
bool BWriteBufferToFile(const char *pszPath, const CUtlBuffer &buf);
// Writes whole like BWriteFile, with the file's mode set to 0600 before any byte is written
// (files that hold keys, tokens or pairing secrets).
bool BWriteFilePrivate(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);

// An SDL stream that writes into buf (the caller keeps ownership of buf).
SDL_RWops *OpenIOStreamOnBuffer(CUtlBuffer &buf);

// kbase file-system helpers.
bool BPathExists(const char *pszPath);
bool BIsDirectory(const char *pszPath);
bool BDeleteFile(const char *pszPath);
bool BCreateDirectory(const char *pszPath);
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
