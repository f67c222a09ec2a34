// Session keys from key files, standard input and hex text.
#include "streaming/common/streamsessionkey.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tstdlib/strtools.h"

namespace
{
// Reads up to cubMax + 1 bytes, so that a longer input shows as such. -1 on a read error.
ssize_t ReadBounded(int fd, char *pchOut, size_t cubMax)
{
    size_t cubRead = 0;
    while (cubRead < cubMax + 1) {
        ssize_t n = read(fd, pchOut + cubRead, cubMax + 1 - cubRead);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        cubRead += (size_t)n;
    }
    return (ssize_t)cubRead;
}
} // namespace

bool BReadSessionKeyText(const char *pszPath, std::string *psHex, std::string *pError)
{
    psHex->clear();
    const bool bStdin = strcmp(pszPath, "-") == 0;
    const std::string sName = bStdin ? std::string("standard input") : std::string("the key file ") + pszPath;
    int fd = bStdin ? STDIN_FILENO : open(pszPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *pError = "cannot open " + sName + ": " + strerror(errno);
        return false;
    }
    if (!bStdin) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            *pError = sName + " is not a regular file";
            return false;
        }
        if ((st.st_mode & 077) != 0) {
            close(fd);
            *pError = sName + " can be read by others; make it mode 0600";
            return false;
        }
    }
    char rgchText[k_cubMaxSessionKeyFile + 1];
    ssize_t cubRead = ReadBounded(fd, rgchText, k_cubMaxSessionKeyFile);
    if (!bStdin)
        close(fd);
    if (cubRead < 0 || cubRead > k_cubMaxSessionKeyFile) {
        explicit_bzero(rgchText, sizeof(rgchText));
        *pError = cubRead < 0 ? "cannot read " + sName + ": " + strerror(errno) : sName + " is too large for a key";
        return false;
    }
    // Surrounding white space (a trailing newline) is not part of the key.
    const char *pchFirst = rgchText, *pchEnd = rgchText + cubRead;
    while (pchFirst < pchEnd && strchr(" \t\r\n", *pchFirst))
        ++pchFirst;
    while (pchEnd > pchFirst && strchr(" \t\r\n", pchEnd[-1]))
        --pchEnd;
    psHex->assign(pchFirst, pchEnd);
    explicit_bzero(rgchText, sizeof(rgchText));
    return true;
}

bool BParseStreamSessionKeyHex(const std::string &sHex, std::vector<uint8> *pKey, std::string *pError)
{
    pKey->clear();
    if ((sHex.size() != 32 && sHex.size() != 64) || !V_IsHexString(sHex.c_str(), (int)sHex.size())) {
        *pError = "the session key must be 32 or 64 hex digits (16 or 32 bytes)";
        return false;
    }
    pKey->assign(sHex.size() / 2, 0);
    V_hextobinary(sHex.c_str(), (int)sHex.size(), pKey->data(), (int)pKey->size());
    return true;
}
