// Files in the preferences folder and the kbase file-system helpers.
//
// Everything the program keeps lives in one per-user preferences folder and is read and written
// whole. The preferences-folder helpers go through SDL file streams; the kbase helpers (names
// ending in Kbase) go through the C library.
#pragma once

#include <cstdio>
#include <string>

#include "kbase/ktypes.h"

class CUtlBuffer;
class CUtlString;
struct SDL_RWops;

// The preferences folder, ending in "/" (the test override when one is set); never null, and
// empty when SDL cannot make it (it is asked again on the next call; the first failure logs
// "Couldn't make the preferences folder (SDL's error, naming it): ..."). Nothing is then read
// from or written to any other folder: the folder helpers below fail on an empty folder, the
// path helpers on an empty path, and PrefFilePath gives an empty path.
const char *GetPrefPath();
// The path of a file (or a relative path below it) in the preferences folder; empty when there
// is no preferences folder. Never fails otherwise.
std::string PrefFilePath(const char *pszName);
std::string PrefFilePath(const std::string &sName);
// As PrefFilePath, but a failure to make the folder is not logged: for the log's own writer,
// which must not log while it writes.
std::string PrefFilePathUnlogged(const char *pszName);
// Tests point the preferences folder elsewhere (nullptr returns to SDL's folder).
void SetPrefPathOverrideForTesting(const char *pszFolder);

// Whole-file helpers over SDL streams. Folder + file name are concatenated as given.
//
// The readers replace buf's contents with the file's bytes and a NUL after them (not counted in
// TellPut). False when the file cannot be opened (nothing logged, buf untouched), is 1 GiB or
// larger, or cannot be read whole ("Couldn't read data from PATH" logged; buf emptied). An empty
// file is read as empty data, except by BReadFileToBuffer, for which it is a failed read.
// A null or empty path, or an empty folder, gives false (nothing read, unlogged).
bool BReadFile(const char *pszFolder, const char *pszFileName, CUtlBuffer &buf);
bool BReadFileFromPath(const char *pszPath, CUtlBuffer &buf);
bool BReadFileToBuffer(const char *pszPath, CUtlBuffer &buf);
// Whether the file opens for reading and has at least one byte; false for a null path.
bool BFileExistsNonEmpty(const char *pszPath);
// The preferences tree holds the client's identity, its hosts and its logs: every folder the
// program makes is 0700 and every file it writes 0600, whatever the umask.
constexpr int k_nPrivateFolderMode = 0700;
constexpr int k_nPrivateFileMode = 0600;

// Writers create the file with mode 0600 and set an existing file to 0600 before writing; the
// folders on the way are made first (0700). They write buf's bytes up to TellPut. False, with a
// log line, when a folder cannot be made ("Couldn't create directories in path PATH"), the file
// cannot be opened ("Couldn't open PATH for writing") or not every byte reached it ("Couldn't
// write data to PATH"). A regular file is replaced whole: the bytes go to a new file beside it,
// which is renamed over it once all of them are there, so a failed write (a full disk) leaves
// the old contents as they were; only a device, a pipe or a link's target is written in place
// and may then hold part of them. An empty buffer writes an empty file, except for
// BWriteBufferToFile, which then fails. A null or empty path, or an empty folder (no preferences
// folder), gives false, unlogged, and nothing is written.
bool BWriteFile(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);
bool BWriteFileToPath(const char *pszPath, const CUtlBuffer &buf);
bool BWriteBufferToFile(const char *pszPath, const CUtlBuffer &buf);
// As BWriteFile, failures and logs included (it too sets the mode to 0600 before any byte is
// written); the name says so where a file holds keys, tokens or pairing secrets.
bool BWriteFilePrivate(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf);

// An SDL stream that writes into buf (the caller keeps ownership of buf; closing the stream
// frees only the stream). Reads give nothing; a write fails (returns 0) when the buffer cannot
// take it. Null when SDL cannot allocate the stream.
SDL_RWops *OpenIOStreamOnBuffer(CUtlBuffer &buf);

// kbase file-system helpers. A relative path is taken from the current folder (see CFilePath);
// BPathExists, BIsDirectory and BDeleteFile give false for an empty path.
// Whether anything has that name (a dangling symbolic link included).
bool BPathExists(const char *pszPath);
// Whether the path names a folder (through symbolic links); false when it is missing.
bool BIsDirectory(const char *pszPath);
// False when the file is missing or cannot be removed (errno tells); a folder is never removed.
bool BDeleteFile(const char *pszPath);
// Moves a file whose contents cannot be read (they do not parse) to the same path with ".bad"
// added, replacing one an earlier run left, and logs a warning naming pszWhat and both paths, so
// that the defaults written next do not destroy what the user had. A copy this process set aside
// is never replaced: a later one of the same path goes to PATH.bad.2, PATH.bad.3 and on, up to
// nine copies (then it stays, and the warning says so). Thread-safe. False, with the
// warning that it stays, when the rename fails or the path is null or empty. *psKeptAs, when
// given, receives the copy's path on success.
bool BMoveAsideUnreadableFile(const char *pszPath, const char *pszWhat, std::string *psKeptAs = nullptr);
// Creates the folder with mode 0700; true also when a folder (or a link to one) of that name
// exists already (its mode is left). False when it cannot be made, or a file that is no folder
// has the name.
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
// Creates the folder and every missing folder above it (each 0700). True when the folder exists
// at the end; false when a level cannot be made or a file that is no folder stands in the way
// (the levels above it that were made stay). Nothing is logged.
bool BCreateDirectoryHierarchy(const char *pszPath);
// As BCreateDirectoryHierarchy for the folder part of a file's path; true when there is none
// (the file lies in the current folder or directly under "/"), false for a null path.
bool BCreateDirectoriesForFile(const char *pszPath);
// Reads the whole file into buf (text or binary as bText says), with a NUL after the data. False
// when the file is missing, 1 GiB or larger, or cannot be opened (buf's data untouched), or was
// read short (buf then holds what was read). Nothing is logged.
bool BReadFileKbase(const char *pszPath, CUtlBuffer &buf, bool bText);
// Writes buf's bytes up to TellPut, the folders on the way made first and the file made or set
// 0600; nFlags bit 0 also syncs it to the disk. A regular file is replaced whole as BWriteFile
// replaces it. False when the file cannot be opened or not every byte reached it (the old
// contents then stay; a device or a pipe may hold part of them). Nothing is logged.
bool BWriteFileKbase(const CUtlBuffer &buf, const char *pszPath, uint32 nFlags);
// The file's text with white space trimmed from both ends; empty when it cannot be read (as
// BReadFileKbase) or is empty.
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

    // A path starting with '/' is taken as it is; another is put under pszBaseFolder when that
    // is absolute, else under the current folder (and a relative pszBaseFolder), the result cut
    // to 4095 characters. "." and ".." parts and doubled slashes are then removed; a path whose
    // ".." parts cannot be removed is kept as it was (after a failed assertion). A null path
    // gives the empty path (valid); the current folder, when it cannot be read, is ".".
    void Set(const char *pszPath, const char *pszBaseFolder = nullptr);
    // "" (never null) for a path that was never set.
    const char *Get() const { return m_pszPath ? m_pszPath : ""; }
    // False only for a path that was never set (or copied from one that was not).
    bool IsValid() const { return m_pszPath != nullptr; }
    // The path as a wide text, made on the first call and kept; cut to 4095 characters, and
    // empty for a path that was never set. Never null.
    const wchar_t *GetWide();
    // As GetWide, in a second buffer of its own.
    const wchar_t *GetWideAlt();

private:
    void FreeAll();
    char *m_pszPath = nullptr;
    wchar_t *m_pwszPath = nullptr;
    wchar_t *m_pwszPathAlt = nullptr;
};
