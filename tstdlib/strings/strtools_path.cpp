// Paths and file names: '/' is this system's separator; a backslash counts only where noted.
#include <cctype>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "kbase/dbg.h"
#include "tstdlib/strtools.h"

static inline bool IsSlash(char c) { return c == '/' || c == '\\'; }

const char *V_UnqualifiedFileName(const char *path)
{
    if (path == nullptr)
        return nullptr;
    const char *p = strrchr(path, '/');
    return p ? p + 1 : path;
}

int V_StripFilename(char *path)
{
    if (path == nullptr)
        return 0;
    int len = (int)strlen(path);
    for (int k = len - 1; k > 0; --k) {
        if (path[k] == '/') {
            path[k] = '\0';
            return k;
        }
    }
    path[0] = '\0';
    return 0;
}

bool V_ExtractFilePath(const char *path, char *dest, int destSize)
{
    if (destSize < 1) {
        AssertMsg(false, "destSize >= 1");
        return false;
    }
    if (dest == nullptr)
        return false;
    if (dest != path)
        dest[0] = '\0';
    if (path == nullptr || path[0] == '\0')
        return false;
    int cur = (int)strlen(path) - 1;
    while (cur > 0 && path[cur - 1] != '/')
        --cur;
    int n = cur < destSize - 1 ? cur : destSize - 1;
    if (dest != path)
        memcpy(dest, path, (size_t)n);
    dest[n] = '\0';
    return n > 0;
}

void V_FileBase(const char *in, char *out, int maxlen)
{
    Assert(maxlen >= 1);
    Assert(in);
    Assert(out);
    if (out == nullptr || maxlen < 1)
        return;
    if (in == nullptr || in[0] == '\0') {
        out[0] = '\0';
        return;
    }
    int len = (int)strlen(in);
    int end = len;
    int found = -1;
    for (int i = len - 1; i >= 1; --i) {
        if (in[i] == '.' || in[i] == '/') {
            found = i;
            break;
        }
    }
    if (found >= 0 && in[found] == '.')
        end = found;
    else if (found < 0 && in[0] == '.')
        end = 0;
    int start = 0;
    for (int i = end - 1; i >= 0; --i) {
        if (in[i] == '/') {
            start = i + 1;
            break;
        }
    }
    int n = end - start;
    if (n > maxlen - 1)
        n = maxlen - 1;
    if (n < 0)
        n = 0;
    memmove(out, in + start, (size_t)n);
    out[n] = '\0';
}

const char *V_GetFileExtension(const char *path)
{
    if (path == nullptr)
        return nullptr;
    for (const char *p = path + strlen(path); p-- > path;) {
        if (*p == '/')
            return nullptr;
        if (*p == '.')
            return p[1] ? p + 1 : nullptr;
    }
    return nullptr;
}

void V_ExtractFileExtension(const char *path, char *dest, int destSize)
{
    if (dest == nullptr || destSize < 1)
        return;
    dest[0] = '\0';
    const char *ext = V_GetFileExtension(path);
    if (ext)
        V_strncpy(dest, ext, (uint64)destSize);
}

void V_StripExtension(const char *in, char *out, int outSize)
{
    if (in == nullptr || out == nullptr || outSize < 1)
        return;
    const char *dot = strrchr(in, '.');
    const char *slash = strrchr(in, '/');
    const char *backslash = strrchr(in, '\\');
    if (dot && (!slash || dot > slash) && (!backslash || dot > backslash)) {
        int n = (int)(dot - in);
        if (n > outSize - 1)
            n = outSize - 1;
        memmove(out, in, (size_t)n);
        out[n] = '\0';
    } else if (out != in) {
        V_strncpy(out, in, (uint64)outSize);
    }
}

void V_DefaultExtension(char *path, const char *extension, int pathStringLength)
{
    Assert(path);
    Assert(pathStringLength >= 1);
    Assert(extension);
    if (path == nullptr || pathStringLength < 1 || extension == nullptr)
        return;
    Assert(extension[0] == '.');
    int len = V_strnlen(path, pathStringLength);
    if (len < 0)
        return;
    for (int i = len - 1; i > 0; --i) {
        if (path[i] == '/')
            break;
        if (path[i] == '.')
            return;
    }
    V_strncat(path, extension, (uint64)pathStringLength);
}

void V_SetExtension(char *path, const char *extension, int pathStringLength)
{
    if (path == nullptr || extension == nullptr || pathStringLength < 1)
        return;
    V_StripExtension(path, path, pathStringLength);
    if (extension[0] != '.')
        V_strncat(path, ".", (uint64)pathStringLength);
    V_strncat(path, extension, (uint64)pathStringLength);
}

int V_StripTrailingSlash(char *ppath)
{
    Assert(ppath);
    if (ppath == nullptr)
        return 0;
    int len = (int)strlen(ppath);
    if (len > 1 && ppath[len - 1] == '/')
        ppath[len - 1] = '\0';
    return len;
}

bool V_StripLastDir(char *dirName, int maxlen)
{
    Assert(dirName);
    if (dirName == nullptr || maxlen < 1 || dirName[0] == '\0')
        return false;
    if (V_strnicmp(dirName, "./", INT_MAX) == 0 || V_strnicmp(dirName, ".\\", INT_MAX) == 0)
        return false;
    int len = V_strnlen(dirName, maxlen);
    if (len < 0) {
        AssertMsg(false, "len < maxlen");
        return false;  // not terminated inside the buffer: touch nothing
    }
    int i = len - 1;
    if (i > 0 && dirName[i] == '/')
        --i;
    for (; i >= 0; --i) {
        if (dirName[i] == '/') {
            dirName[i + 1] = '\0';
            V_FixSlashes(dirName, '/');
            return true;
        }
    }
    V_snprintf(dirName, (uint64)maxlen, ".%c", '/');
    return true;
}

void V_FixSlashes(char *pname, char separator)
{
    if (pname == nullptr)
        return;
    for (; *pname; ++pname)
        if (IsSlash(*pname))
            *pname = separator;
}

void V_FixSlashesCopy(const char *pSrc, char *pDest, size_t count, char separator)
{
    // count is the capacity, the terminator included.
    if (pSrc == nullptr || pDest == nullptr || count == 0)
        return;
    size_t i = 0;
    for (; i + 1 < count && pSrc[i]; ++i)
        pDest[i] = IsSlash(pSrc[i]) ? separator : pSrc[i];
    pDest[i] = '\0';
}

void V_FixDoubleSlashes(char *pStr)
{
    if (pStr == nullptr || pStr[0] == '\0')
        return;
    size_t len = strlen(pStr);
    for (size_t i = 1; i < len;) {
        if (IsSlash(pStr[i]) && IsSlash(pStr[i + 1])) {
            memmove(pStr + i, pStr + i + 1, len - i);  // includes the terminator
            --len;
        } else {
            ++i;
        }
    }
}

bool V_RemoveDotSlashes(char *pFilename, char separator)
{
    if (pFilename == nullptr)
        return false;
    char *p = pFilename;
    if (p[0] && p[1] == ':')
        p += 2;  // drive prefix stays as it is
    V_FixSlashes(p, separator);
    const char sep = separator;
    size_t len = strlen(p);

    // "<sep>./" becomes "<sep>".
    for (size_t i = 0; i + 2 < len + 1 && i < len;) {
        if (p[i] == sep && p[i + 1] == '.' && p[i + 2] == sep) {
            memmove(p + i + 1, p + i + 3, len - (i + 3) + 1);
            len -= 2;
        } else {
            ++i;
        }
    }
    // A trailing "<sep>." loses its dot.
    if (len >= 3 && p[len - 2] == sep && p[len - 1] == '.')
        p[--len] = '\0';
    // A leading "./" goes.
    if (p[0] == '.' && p[1] == sep) {
        memmove(p, p + 2, len - 1);
        len -= 2;
    }
    // Parent segments.
    for (size_t i = 0; i < len;) {
        if (!(p[i] == '.' && p[i + 1] == '.')) {
            ++i;
            continue;
        }
        bool endsSegment = (p[i + 2] == '\0' || p[i + 2] == sep);
        if (i == 0) {
            if (endsSegment)
                return false;  // would climb above the start
            i = 1;
            continue;
        }
        if (p[i - 1] != sep || !endsSegment) {
            ++i;
            continue;
        }
        if (i - 1 == 0)
            return false;  // "/.." climbs above the root
        // Find the separator before the previous segment.
        size_t segStart = i - 1;  // index of the separator before ".."
        ptrdiff_t j = (ptrdiff_t)segStart - 1;
        while (j >= 0 && p[j] != sep)
            --j;
        size_t from = i + 2;  // text after "..", its separator included
        if (j >= 0) {
            if (j == 0 && p[from] == '\0') {
                // "/name/.." is the root itself; keep the root rather than an empty path.
                p[1] = '\0';
                len = 1;
            } else {
                memmove(p + j, p + from, len - from + 1);
                len -= from - (size_t)j;
            }
        } else {
            // No separator before the previous segment: drop segment, "..", and its separator.
            if (p[from] == sep)
                ++from;
            memmove(p, p + from, len - from + 1);
            len -= from;
        }
        i = 0;
    }
    return true;
}

bool V_NormalizePath(char *pDest, int destSize, const char *pSrc, char separator, bool bLowerCase)
{
    if (pDest == nullptr || destSize < 1)
        return false;
    V_strncpy(pDest, pSrc, (uint64)destSize);
    if (bLowerCase)
        V_strlower(pDest);
    V_FixDoubleSlashes(pDest);
    return V_RemoveDotSlashes(pDest, separator);
}

void V_AppendSlash(char *pStr, int strSize)
{
    if (pStr == nullptr || strSize < 1)
        return;
    int len = V_strnlen(pStr, strSize);
    if (len <= 0 || pStr[len - 1] == '/')
        return;
    if (len + 1 >= strSize) {
        LogError("V_AppendSlash: ran out of space on %s.", pStr);
        return;
    }
    pStr[len] = '/';
    pStr[len + 1] = '\0';
}

void V_ComposeFileName(const char *path, const char *filename, char *dest, int destSize)
{
    if (dest == nullptr || destSize < 1)
        return;
    V_strncpy(dest, path ? path : "", (uint64)destSize);
    V_AppendSlash(dest, destSize);
    V_strncat(dest, filename ? filename : "", (uint64)destSize);
    V_FixSlashes(dest, '/');
}

bool V_IsAbsolutePath(const char *pPath) { return pPath != nullptr && pPath[0] == '/'; }

bool V_CheckAbsolutePath(const char *pPath)
{
    Assert(V_IsAbsolutePath(pPath));
    return true;
}

void V_MakeAbsolutePath(char *pOut, int outLen, const char *pPath, const char *pStartingDir)
{
    if (pOut == nullptr || outLen < 1)
        return;
    if (pPath == nullptr)
        pPath = "";
    if (V_IsAbsolutePath(pPath)) {
        V_strncpy(pOut, pPath, (uint64)outLen);
    } else {
        if (pStartingDir && V_IsAbsolutePath(pStartingDir)) {
            V_strncpy(pOut, pStartingDir, (uint64)outLen);
        } else if (getcwd(pOut, (size_t)outLen) != nullptr) {
            if (pStartingDir) {
                V_AppendSlash(pOut, outLen);
                V_strncat(pOut, pStartingDir, (uint64)outLen);
            }
        } else {
            AssertMsg(false, "V_MakeAbsolutePath: _getcwd failed.");
            pOut[0] = '\0';
            if (pStartingDir)
                V_strncpy(pOut, pStartingDir, (uint64)outLen);
        }
        V_AppendSlash(pOut, outLen);
        V_strncat(pOut, pPath, (uint64)outLen);
    }
    if (!V_RemoveDotSlashes(pOut, '/'))
        AssertMsg(false, "V_RemoveDotSlashes failed for \"%s\".", pPath);
}

bool V_MakeRelativePath(const char *pFullPath, const char *pDirectory, char *pRelativePath, int relativePathBufferSize)
{
    if (relativePathBufferSize < 1 || pRelativePath == nullptr)
        return false;
    pRelativePath[0] = '\0';
    if (pFullPath == nullptr || pFullPath[0] == '\0' || pDirectory == nullptr)
        return false;

    size_t i = 0, lastCommon = 0;
    while (pFullPath[i] && pDirectory[i] &&
           tolower((unsigned char)pFullPath[i]) == tolower((unsigned char)pDirectory[i])) {
        if (pFullPath[i] == '/')
            lastCommon = i + 1;
        ++i;
    }
    const size_t cap = (size_t)relativePathBufferSize - 1;
    auto put = [&](const char *text) -> bool {
        size_t have = strlen(pRelativePath), add = strlen(text);
        if (have + add > cap) {
            pRelativePath[0] = '\0';
            return false;
        }
        memcpy(pRelativePath + have, text, add + 1);
        return true;
    };
    // The same folder (ignoring one trailing slash on either side): the relative path is ".".
    bool fullEnds = pFullPath[i] == '\0' || (pFullPath[i] == '/' && pFullPath[i + 1] == '\0');
    bool dirEnds = pDirectory[i] == '\0' || (pDirectory[i] == '/' && pDirectory[i + 1] == '\0');
    if (fullEnds && dirEnds && i > 0)
        return put(".");
    if (pDirectory[i] == '\0' && pFullPath[i] == '/')
        return put(pFullPath + i + 1);
    if (lastCommon == 0)
        return false;
    const char *baseRest = pDirectory + lastCommon;
    for (const char *p = baseRest; *p; ++p)
        if (*p == '/' && !put("../"))
            return false;
    size_t restLen = strlen(baseRest);
    if (restLen > 0 && baseRest[restLen - 1] != '/' && !put("../"))
        return false;
    return put(pFullPath + lastCommon);
}

bool V_GetCurrentDirectory(char *pOut, int maxLen)
{
    if (pOut == nullptr || maxLen < 1)
        return false;
    return getcwd(pOut, (size_t)maxLen) != nullptr;
}

bool V_SetCurrentDirectory(const char *pDirName) { return pDirName != nullptr && chdir(pDirName) == 0; }

bool V_IsInvalidFileNameChar(char ch, bool bPath, const char *pExtraInvalid, int extraCount)
{
    unsigned char c = (unsigned char)ch;
    if (c < 32 || c == 127)
        return true;
    const char *set = bPath ? "*\"<>|" : "\\/:*?\"<>|";
    if (c < 128 && strchr(set, ch) != nullptr)
        return true;
    if (pExtraInvalid && extraCount > 0 && memchr(pExtraInvalid, ch, (size_t)extraCount) != nullptr)
        return true;
    return false;
}

static bool HasInvalid(const char *psz, const char *pExtraInvalid, bool bPath)
{
    if (psz == nullptr)
        return false;
    int extra = pExtraInvalid ? (int)strlen(pExtraInvalid) : 0;
    for (; *psz; ++psz)
        if (V_IsInvalidFileNameChar(*psz, bPath, pExtraInvalid, extra))
            return true;
    return false;
}

bool V_FileNameHasInvalidChars(const char *pchName, const char *pExtraInvalid)
{
    return HasInvalid(pchName, pExtraInvalid, false);
}

bool V_PathHasInvalidChars(const char *pchPath, const char *pExtraInvalid)
{
    return HasInvalid(pchPath, pExtraInvalid, true);
}

void V_SanitizeFileName(char *pchFileName, char replacement, const char *pExtraInvalid)
{
    Assert(pchFileName);
    if (pchFileName == nullptr)
        return;
    int extra = pExtraInvalid ? (int)strlen(pExtraInvalid) : 0;
    for (char *p = pchFileName; *p; ++p)
        if (V_IsInvalidFileNameChar(*p, false, pExtraInvalid, extra))
            *p = replacement;
}

void V_SanitizeFileNameCopy(const char *pchFileName, char replacement, char *pchOut, int ccMax, const char *pExtraInvalid)
{
    Assert(ccMax >= 1);
    Assert(pchFileName);
    Assert(pchOut);
    if (ccMax < 1 || pchFileName == nullptr || pchOut == nullptr)
        return;
    V_strncpy(pchOut, pchFileName, (uint64)ccMax);
    V_SanitizeFileName(pchOut, replacement, pExtraInvalid);
}

void V_StripIllegalFileNameChars(char *pchName, bool bRemoveNonASCII)
{
    if (pchName == nullptr)
        return;
    char *dst = pchName;
    for (const char *src = pchName; *src; ++src) {
        unsigned char c = (unsigned char)*src;
        if (strchr("\\/:\"<>|?*", c) != nullptr)
            continue;
        if (bRemoveNonASCII && c >= 128)
            continue;
        *dst++ = *src;
    }
    *dst = '\0';
    size_t len = (size_t)(dst - pchName);
    while (len > 1 && pchName[len - 1] == ' ')
        pchName[--len] = '\0';
}
