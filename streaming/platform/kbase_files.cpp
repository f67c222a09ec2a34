// Preferences folder, whole-file helpers over SDL streams, kbase file-system helpers and CFilePath.
#include "kbase/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlstring.h"
#include "tstdlib/strtools.h"

namespace {

constexpr const char *k_pszPrefOrganisation = "Tarvo Corporation";
constexpr const char *k_pszPrefApplication = "KelvoLink";

// Files of 1 GiB or more are refused by every whole-file reader: buffer sizes are signed 32-bit.
constexpr int64 k_cubMaxWholeFile = 0x40000000;

std::mutex s_prefMutex;
CUtlString *s_pPrefPath = nullptr;
CUtlString *s_pPrefOverride = nullptr;

// How many copies of one unreadable file a process keeps: NAME.bad, then NAME.bad.2 and on.
constexpr int k_cMaxSetAsideCopies = 9;
// The copies this process set aside (full paths), which it never overwrites.
std::mutex s_setAsideMutex;
std::vector<std::string> *s_pSetAside = nullptr;

// The path of a file in the preferences folder; empty when there is none.
std::string PrefFileJoin(const char *pszFolder, const char *pszName)
{
    return *pszFolder ? std::string(pszFolder) + (pszName ? pszName : "") : std::string();
}

// The folder SDL makes the preferences folder at (its rule: $XDG_DATA_HOME, else
// $HOME/.local/share, then organisation and application), for the line that says it failed.
std::string IntendedPrefFolder()
{
    const char *pszData = getenv("XDG_DATA_HOME");
    const char *pszHome = getenv("HOME");
    std::string sBase = pszData && *pszData ? pszData : pszHome && *pszHome ? std::string(pszHome) + "/.local/share" : "~/.local/share";
    return sBase + "/" + k_pszPrefOrganisation + "/" + k_pszPrefApplication + "/";
}

std::string JoinPath(const char *pszFolder, const char *pszFileName)
{
    std::string path = pszFolder ? pszFolder : "";
    if (pszFileName && *pszFileName)
        path += pszFileName;
    return path;
}

// Reads a whole file through an SDL stream. bAlwaysRead: an empty file is a failed read.
bool ReadWholeFile(const std::string &path, CUtlBuffer &buf, bool bAlwaysRead)
{
    SDL_RWops *pIO = SDL_RWFromFile(path.c_str(), "rb");
    if (!pIO)
        return false;
    Sint64 nSize = SDL_RWsize(pIO);
    bool bOK = nSize >= 0 && nSize < k_cubMaxWholeFile;
    buf.Clear();
    if (bOK) {
        buf.EnsureCapacity(int(nSize) + 1);
        bOK = buf.Size() >= int(nSize) + 1;
    }
    if (bOK && (nSize >= 1 || bAlwaysRead)) {
        bOK = nSize >= 1 && SDL_RWread(pIO, buf.Base(), 1, size_t(nSize)) == size_t(nSize);
    }
    if (SDL_RWclose(pIO) != 0)
        bOK = false;
    if (!bOK) {
        LogMessage("Couldn't read data from %s\n", path.c_str());
        return false;
    }
    static_cast<char *>(buf.Base())[nSize] = '\0';
    buf.SeekPut(CUtlBuffer::SEEK_HEAD, int(nSize));
    return true;
}

// Writes the bytes to a new file (0600) beside pszPath and renames it over pszPath once every byte
// reached it, so that a write that fails part-way (a full disk, a file size limit) leaves the old
// contents as they were. Only for a path that names a regular file, not through a link, or
// nothing: a device, a pipe or a link is written in place (BWriteInPlace). False when the new
// file cannot be made, not every byte reaches it (with bSync: or it cannot be synced) or the
// rename fails; the new file is then removed again and pszPath is untouched.
bool BWriteReplacing(const char *pszPath, const void *pData, size_t cub, bool bSync)
{
    std::string sTemp = std::string(pszPath) + ".XXXXXX";
    int fd = mkostemp(sTemp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const uint8 *p = static_cast<const uint8 *>(pData);
    bool bOK = true;
    while (bOK && cub > 0) {
        ssize_t n = write(fd, p, cub);
        if (n < 0 && errno == EINTR)
            continue;
        bOK = n > 0;
        if (bOK) {
            p += n;
            cub -= size_t(n);
        }
    }
    if (bOK && bSync)
        bOK = fsync(fd) == 0;
    if (close(fd) != 0)
        bOK = false;
    if (bOK)
        bOK = rename(sTemp.c_str(), pszPath) == 0;
    if (!bOK)
        unlink(sTemp.c_str());
    return bOK;
}

// Whether pszPath is written by replacing the file whole: it names a regular file itself (not a
// link to one) or nothing yet.
bool BReplaceWhole(const char *pszPath)
{
    struct stat st;
    if (lstat(pszPath, &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Writes the bytes into the file where it stands (a device, a pipe, a link's target). False when
// it cannot be opened or not every byte reached it (flushed and, with bSync, synced; the file may
// then hold part of them).
bool BWriteInPlace(const char *pszPath, const void *pData, size_t cub, bool bSync)
{
    FILE *fp = fopen(pszPath, "wb");
    if (!fp)
        return false;
    bool bOK = cub == 0 || fwrite(pData, 1, cub, fp) == cub;
    if (bOK)
        bOK = fflush(fp) == 0;
    if (bOK && bSync)
        bOK = fsync(fileno(fp)) == 0 || errno == EINVAL || errno == EROFS;
    if (fclose(fp) != 0)
        bOK = false;
    return bOK;
}

// The one writer under every file-writing call: the folders on the way, the file's mode, then its
// bytes, whole or not at all where the file can be replaced.
bool BWriteFileBytes(const char *pszPath, const void *pData, size_t cub, bool bSync)
{
    return BReplaceWhole(pszPath) ? BWriteReplacing(pszPath, pData, cub, bSync) : BWriteInPlace(pszPath, pData, cub, bSync);
}

bool WriteWholeFile(const std::string &path, const CUtlBuffer &buf, bool bAlwaysWrite)
{
    if (!BCreateDirectoriesForFile(path.c_str())) {
        LogMessage("Couldn't create directories in path %s\n", path.c_str());
        return false;
    }
    if (!BRestrictFileForWriting(path.c_str())) {
        LogMessage("Couldn't open %s for writing\n", path.c_str());
        return false;
    }
    int cub = buf.TellPut();
    bool bOK = !(cub <= 0 && bAlwaysWrite) && BWriteFileBytes(path.c_str(), buf.Base(), cub > 0 ? size_t(cub) : 0, false);
    if (!bOK) {
        LogMessage("Couldn't write data to %s\n", path.c_str());
        return false;
    }
    return true;
}

// The SDL stream that writes into a CUtlBuffer.
Sint64 BufferStreamSize(SDL_RWops *ctx)
{
    return static_cast<CUtlBuffer *>(ctx->hidden.unknown.data1)->Size();
}

Sint64 BufferStreamSeek(SDL_RWops *ctx, Sint64 offset, int whence)
{
    CUtlBuffer *pBuf = static_cast<CUtlBuffer *>(ctx->hidden.unknown.data1);
    if (whence < 0 || whence > 2) {
        SDL_SetError("Unknown value for 'whence'");
        return 0;
    }
    if (offset < INT_MIN || offset > INT_MAX)
        return -1;
    static const CUtlBuffer::SeekType_t s_types[] = {CUtlBuffer::SEEK_HEAD, CUtlBuffer::SEEK_CURRENT, CUtlBuffer::SEEK_TAIL};
    // A tail seek counts back from the end; SDL passes a position relative to the end.
    int nOffset = whence == 2 ? int(-offset) : int(offset);
    pBuf->SeekPut(s_types[whence], nOffset);
    return pBuf->TellPut();
}

size_t BufferStreamRead(SDL_RWops *, void *, size_t, size_t)
{
    return 0;
}

size_t BufferStreamWrite(SDL_RWops *ctx, const void *ptr, size_t size, size_t num)
{
    CUtlBuffer *pBuf = static_cast<CUtlBuffer *>(ctx->hidden.unknown.data1);
    uint64 cub = uint64(size) * uint64(num);
    if (size != 0 && cub / size != num)
        return 0;
    if (cub == 0 || cub > uint64(INT_MAX))
        return 0;
    pBuf->Put(ptr, int(cub));
    return pBuf->IsValid() ? num : 0;
}

int BufferStreamClose(SDL_RWops *ctx)
{
    SDL_FreeRW(ctx);
    return 0;
}

} // namespace

namespace {
// The preferences folder; bLogFailure: the first failure is logged (never from the log's own
// writer, which asks for the folder while it holds its lock).
const char *PrefPath(bool bLogFailure)
{
    std::string sFailure; // logged once the lock is released: a log hook may ask for the folder
    const char *pszPath;
    {
        std::lock_guard<std::mutex> lock(s_prefMutex);
        if (s_pPrefOverride)
            return s_pPrefOverride->Get();
        if (!s_pPrefPath)
            s_pPrefPath = new CUtlString();
        if (s_pPrefPath->Length() == 0) {
            char *pszSDL = SDL_GetPrefPath(k_pszPrefOrganisation, k_pszPrefApplication);
            static bool s_bFailureLogged = false;
            if (!pszSDL && bLogFailure && !s_bFailureLogged) {
                s_bFailureLogged = true;
                sFailure = IntendedPrefFolder() + " (" + SDL_GetError() + ")";
            }
            if (pszSDL) {
                // SDL makes a new folder 0700; one an older version left readable by others is
                // closed again, since it holds the client's identity and its hosts.
                chmod(pszSDL, k_nPrivateFolderMode);
                s_pPrefPath->Set(pszSDL);
                SDL_free(pszSDL);
            }
        }
        pszPath = s_pPrefPath->Get();
    }
    if (!sFailure.empty())
        LogWarning("Couldn't make the preferences folder %s: settings, pairings and known computers are neither read "
                   "nor saved\n",
                   sFailure.c_str());
    return pszPath;
}
} // namespace

const char *GetPrefPath() { return PrefPath(true); }

std::string PrefFilePathUnlogged(const char *pszName) { return PrefFileJoin(PrefPath(false), pszName); }

std::string PrefFilePath(const char *pszName) { return PrefFileJoin(GetPrefPath(), pszName); }

std::string PrefFilePath(const std::string &sName) { return PrefFilePath(sName.c_str()); }

void SetPrefPathOverrideForTesting(const char *pszFolder)
{
    std::lock_guard<std::mutex> lock(s_prefMutex);
    delete s_pPrefOverride;
    s_pPrefOverride = nullptr;
    if (pszFolder) {
        std::string folder = pszFolder;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        s_pPrefOverride = new CUtlString();
        s_pPrefOverride->Set(folder.c_str());
    }
}

bool BReadFile(const char *pszFolder, const char *pszFileName, CUtlBuffer &buf)
{
    if (!pszFolder || !*pszFolder)
        return false;
    return ReadWholeFile(JoinPath(pszFolder, pszFileName), buf, false);
}

bool BReadFileFromPath(const char *pszPath, CUtlBuffer &buf)
{
    if (!pszPath || !*pszPath)
        return false;
    return ReadWholeFile(pszPath, buf, false);
}

bool BReadFileToBuffer(const char *pszPath, CUtlBuffer &buf)
{
    if (!pszPath || !*pszPath)
        return false;
    return ReadWholeFile(pszPath, buf, true);
}

bool BFileExistsNonEmpty(const char *pszPath)
{
    if (!pszPath)
        return false;
    SDL_RWops *pIO = SDL_RWFromFile(pszPath, "rb");
    if (!pIO)
        return false;
    Sint64 nSize = SDL_RWsize(pIO);
    SDL_RWclose(pIO);
    return nSize > 0;
}

bool BWriteFile(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf)
{
    if (!pszFolder || !*pszFolder)
        return false;
    return WriteWholeFile(JoinPath(pszFolder, pszFileName), buf, false);
}

bool BWriteFilePrivate(const char *pszFolder, const char *pszFileName, const CUtlBuffer &buf)
{
    return BWriteFile(pszFolder, pszFileName, buf);
}

bool BWriteFileToPath(const char *pszPath, const CUtlBuffer &buf)
{
    if (!pszPath || !*pszPath)
        return false;
    return WriteWholeFile(pszPath, buf, false);
}

bool BWriteBufferToFile(const char *pszPath, const CUtlBuffer &buf)
{
    if (!pszPath || !*pszPath)
        return false;
    return WriteWholeFile(pszPath, buf, true);
}

SDL_RWops *OpenIOStreamOnBuffer(CUtlBuffer &buf)
{
    SDL_RWops *pIO = SDL_AllocRW();
    if (!pIO)
        return nullptr;
    pIO->type = SDL_RWOPS_UNKNOWN;
    pIO->size = BufferStreamSize;
    pIO->seek = BufferStreamSeek;
    pIO->read = BufferStreamRead;
    pIO->write = BufferStreamWrite;
    pIO->close = BufferStreamClose;
    pIO->hidden.unknown.data1 = &buf;
    return pIO;
}

bool BPathExists(const char *pszPath)
{
    if (!pszPath || !*pszPath)
        return false;
    CFilePath path(pszPath);
    struct stat st;
    return lstat(path.Get(), &st) == 0;
}

bool BIsDirectory(const char *pszPath)
{
    if (!pszPath || !*pszPath)
        return false;
    CFilePath path(pszPath);
    struct stat st;
    return stat(path.Get(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool BDeleteFile(const char *pszPath)
{
    if (!pszPath || !*pszPath)
        return false;
    CFilePath path(pszPath);
    return unlink(path.Get()) == 0;
}

bool BMoveAsideUnreadableFile(const char *pszPath, const char *pszWhat, std::string *psKeptAs)
{
    if (!pszPath || !*pszPath)
        return false;
    std::lock_guard<std::mutex> lock(s_setAsideMutex);
    if (!s_pSetAside)
        s_pSetAside = new std::vector<std::string>();
    const auto bKeptByThisProcess = [](const std::string &s) {
        return std::find(s_pSetAside->begin(), s_pSetAside->end(), s) != s_pSetAside->end();
    };
    std::string sBad = std::string(pszPath) + ".bad";
    for (int nCopy = 2; bKeptByThisProcess(sBad) && nCopy <= k_cMaxSetAsideCopies; ++nCopy)
        sBad = std::string(pszPath) + ".bad." + std::to_string(nCopy);
    if (bKeptByThisProcess(sBad)) {
        LogWarning("Couldn't read the %s in %s, nor keep it: %d copies were set aside already\n", pszWhat, pszPath,
                   k_cMaxSetAsideCopies);
        return false;
    }
    if (rename(pszPath, sBad.c_str()) != 0) {
        LogWarning("Couldn't read the %s in %s, nor move it aside: %s\n", pszWhat, pszPath, strerror(errno));
        return false;
    }
    LogWarning("Couldn't read the %s in %s: it is kept as %s, and defaults are used\n", pszWhat, pszPath, sBad.c_str());
    s_pSetAside->push_back(sBad);
    if (psKeptAs)
        *psKeptAs = sBad;
    return true;
}

bool BRestrictFileForWriting(const char *pszPath)
{
    // Non-blocking, so that a pipe without a reader cannot stall the open; only a regular file
    // has its mode changed (never a device or a pipe the path may name).
    int fd = open(pszPath, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, k_nPrivateFileMode);
    if (fd < 0)
        return errno == ENXIO;
    struct stat st;
    bool bOK = fstat(fd, &st) == 0;
    if (bOK && S_ISREG(st.st_mode) && (st.st_mode & 07777) != k_nPrivateFileMode)
        bOK = fchmod(fd, k_nPrivateFileMode) == 0;
    close(fd);
    return bOK;
}

FILE *OpenPrivateFileForWriting(const char *pszPath, bool bAppend)
{
    // O_NONBLOCK keeps a pipe without a reader from stalling the open; such a path is refused
    // below, and the flag means nothing to the regular file that is kept.
    int fd = open(pszPath, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (bAppend ? O_APPEND : 0),
                  k_nPrivateFileMode);
    if (fd < 0)
        return nullptr;
    struct stat st;
    bool bOK = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (bOK && (st.st_mode & 07777) != k_nPrivateFileMode)
        bOK = fchmod(fd, k_nPrivateFileMode) == 0;
    if (bOK && !bAppend)
        bOK = ftruncate(fd, 0) == 0;
    FILE *fp = bOK ? fdopen(fd, bAppend ? "a" : "w") : nullptr;
    if (!fp)
        close(fd);
    return fp;
}

bool BCreateDirectory(const char *pszPath)
{
    CFilePath path(pszPath);
    if (mkdir(path.Get(), k_nPrivateFolderMode) == 0)
        return true;
    // Something of that name exists: only a folder (or a link to one) will do.
    return errno == EEXIST && BIsDirectory(path.Get());
}

bool BCreateDirectoryHierarchy(const char *pszPath)
{
    CFilePath path(pszPath);
    std::string full = path.Get();
    if (BIsDirectory(full.c_str()))
        return true;
    // Find the deepest existing ancestor, then create each level below it in order.
    size_t nExisting = full.size();
    while (true) {
        size_t slash = full.rfind('/', nExisting == 0 ? 0 : nExisting - 1);
        if (slash == std::string::npos || slash == 0) {
            nExisting = 0;
            break;
        }
        if (BPathExists(full.substr(0, slash).c_str())) {
            nExisting = slash;
            break;
        }
        nExisting = slash;
    }
    bool bResult = false;
    size_t pos = nExisting;
    while (pos < full.size()) {
        size_t next = full.find('/', pos + 1);
        if (next == std::string::npos)
            next = full.size();
        bResult = BCreateDirectory(full.substr(0, next).c_str());
        pos = next;
    }
    return bResult;
}

bool BCreateDirectoriesForFile(const char *pszPath)
{
    if (!pszPath)
        return false;
    std::string path = pszPath;
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (path.empty())
        return true; // the file lies in the current folder, or directly under "/"
    return BCreateDirectoryHierarchy(path.c_str());
}

bool BReadFileKbase(const char *pszPath, CUtlBuffer &buf, bool bText)
{
    buf.SetBufferType(bText, bText);
    CFilePath path(pszPath);
    struct stat st;
    if (stat(path.Get(), &st) != 0 || st.st_size < 0 || st.st_size >= k_cubMaxWholeFile)
        return false;
    int nSize = int(st.st_size);
    buf.EnsureCapacity(nSize + 1);
    if (buf.Size() < nSize + 1)
        return false;
    FILE *fp = fopen(path.Get(), "rb");
    if (!fp)
        return false;
    size_t nRead = nSize > 0 ? fread(buf.Base(), 1, size_t(nSize), fp) : 0;
    fclose(fp);
    buf.SeekPut(CUtlBuffer::SEEK_HEAD, int(nRead));
    static_cast<char *>(buf.Base())[nRead] = '\0';
    return nRead == size_t(nSize);
}

bool BWriteFileKbase(const CUtlBuffer &buf, const char *pszPath, uint32 nFlags)
{
    CFilePath path(pszPath);
    BCreateDirectoriesForFile(path.Get());
    if (!BRestrictFileForWriting(path.Get()))
        return false;
    // A full disk shows in the write, the flush or only in the close (buffered data).
    const size_t cub = buf.TellPut() > 0 ? size_t(buf.TellPut()) : 0;
    return BWriteFileBytes(path.Get(), buf.Base(), cub, (nFlags & 1) != 0);
}

CUtlString ReadFileToString(const char *pszPath)
{
    CUtlBuffer buf(0, 0, CUtlBuffer::TEXT_BUFFER);
    CUtlString result;
    if (BReadFileKbase(pszPath, buf, true) && buf.TellPut() > 0) {
        result.Set(static_cast<const char *>(buf.Base()));
        result.Trim();
    }
    return result;
}

CFilePath::CFilePath() = default;

CFilePath::CFilePath(const char *pszPath, const char *pszBaseFolder)
{
    Set(pszPath, pszBaseFolder);
}

CFilePath::CFilePath(const char *pszPath, const CFilePath &base)
{
    Set(pszPath, base.m_pszPath);
}

CFilePath::CFilePath(const CFilePath &other)
{
    if (other.m_pszPath)
        m_pszPath = strdup(other.m_pszPath);
}

CFilePath &CFilePath::operator=(const CFilePath &other)
{
    if (this != &other) {
        FreeAll();
        if (other.m_pszPath)
            m_pszPath = strdup(other.m_pszPath);
    }
    return *this;
}

CFilePath::~CFilePath()
{
    FreeAll();
}

void CFilePath::FreeAll()
{
    free(m_pszPath);
    delete[] m_pwszPath;
    delete[] m_pwszPathAlt;
    m_pszPath = nullptr;
    m_pwszPath = nullptr;
    m_pwszPathAlt = nullptr;
}

static bool EndsWithSeparator(const std::string &s)
{
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

void CFilePath::Set(const char *pszPath, const char *pszBaseFolder)
{
    FreeAll();
    std::string full;
    if (!pszPath) {
        m_pszPath = strdup("");
        return;
    }
    if (pszPath[0] == '/') {
        full = pszPath;
    } else if (pszBaseFolder && pszBaseFolder[0] == '/') {
        full = pszBaseFolder;
        if (!EndsWithSeparator(full))
            full += '/';
        full += pszPath;
    } else {
        char szCwd[4096];
        if (!getcwd(szCwd, sizeof(szCwd)))
            V_strncpy(szCwd, ".", sizeof(szCwd));
        if (!szCwd[0])
            V_strncpy(szCwd, "/", sizeof(szCwd));
        full = szCwd;
        if (!EndsWithSeparator(full))
            full += '/';
        if (pszBaseFolder && *pszBaseFolder) {
            full += pszBaseFolder;
            full += '/';
        }
        full += pszPath;
        if (full.size() > 4095)
            full.resize(4095);
    }
    m_pszPath = strdup(full.c_str());
    std::string before = m_pszPath;
    if (!V_RemoveDotSlashes(m_pszPath, '/')) {
        AssertMsg(false, "V_RemoveDotSlashes failed for \"%s\".", before.c_str());
        V_strncpy(m_pszPath, before.c_str(), before.size() + 1);
    }
    V_FixDoubleSlashes(m_pszPath);
}

// Makes a wide form of the path on first request (4096 characters at most).
static const wchar_t *CachedWide(wchar_t *&pwsz, const char *pszPath)
{
    if (!pwsz) {
        pwsz = new wchar_t[4096];
        V_UTF8ToUTF32(pszPath, pwsz, int(4096 * sizeof(wchar_t)));
    }
    return pwsz;
}

const wchar_t *CFilePath::GetWide()
{
    return CachedWide(m_pwszPath, Get());
}

const wchar_t *CFilePath::GetWideAlt()
{
    return CachedWide(m_pwszPathAlt, Get());
}
