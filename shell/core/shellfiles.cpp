// The shell's files and device arithmetic (see shellfiles.h).
#include "shell/core/shellfiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "shell/core/streamingargs.h"

namespace {

std::string PrefFile(const char *pszName) { return PrefFilePath(pszName); }

} // namespace

bool LoadStreamingSettingsFile(CStreamingClientConfig &config)
{
    return LoadStreamingClientConfig(PrefFile(k_szStreamingSettingsFile).c_str(), &config) != k_EStreamFileLoadMissing;
}

bool SaveStreamingSettingsFile(const CStreamingClientConfig &config)
{
    return BSaveStreamingClientConfig(PrefFile(k_szStreamingSettingsFile).c_str(), config);
}

namespace {

// Length of the UTF-8 sequence that starts at p (at most pEnd), 0 when it is not one: overlong
// forms, surrogates and values above U+10FFFF are not.
size_t UTF8SequenceLength(const unsigned char *p, const unsigned char *pEnd)
{
    if (*p < 0x80)
        return 1;
    size_t cb;
    unsigned cp;
    if ((*p & 0xE0) == 0xC0) {
        cb = 2;
        cp = *p & 0x1F;
    } else if ((*p & 0xF0) == 0xE0) {
        cb = 3;
        cp = *p & 0x0F;
    } else if ((*p & 0xF8) == 0xF0) {
        cb = 4;
        cp = *p & 0x07;
    } else {
        return 0;
    }
    if (size_t(pEnd - p) < cb)
        return 0;
    for (size_t i = 1; i < cb; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const unsigned k_rgMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < k_rgMinimum[cb] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return cb;
}

// One line of the settings text (without its line feed) as the store reads it.
bool BIsSettingsLine(const std::string &sLine)
{
    size_t nBegin = 0, nEnd = sLine.size();
    auto bBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (nBegin < nEnd && bBlank(sLine[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && bBlank(sLine[nEnd - 1]))
        --nEnd;
    if (nBegin == nEnd || sLine[nBegin] == ';' || sLine[nBegin] == '#')
        return true;
    if (sLine[nBegin] == '[')
        return sLine[nEnd - 1] == ']';
    const size_t nEquals = sLine.find('=', nBegin);
    return nEquals != std::string::npos && nEquals < nEnd && nEquals > nBegin;
}

} // namespace

bool BReadsAsShellSettingsText(const std::string &sBytes)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(sBytes.data());
    const unsigned char *pEnd = p + sBytes.size();
    if (sBytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        p += 3;
    for (const unsigned char *q = p; q < pEnd;) {
        if (*q < 0x20 && *q != '\t' && *q != '\n' && *q != '\r')
            return false;
        const size_t cb = UTF8SequenceLength(q, pEnd);
        if (cb == 0)
            return false;
        q += cb;
    }
    bool bContinued = false;
    size_t nStart = size_t(p - reinterpret_cast<const unsigned char *>(sBytes.data()));
    while (nStart < sBytes.size()) {
        size_t nEnd = sBytes.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = sBytes.size();
        std::string sLine = sBytes.substr(nStart, nEnd - nStart);
        while (!sLine.empty() && (sLine.back() == '\r' || sLine.back() == ' ' || sLine.back() == '\t'))
            sLine.pop_back();
        if (!bContinued && !BIsSettingsLine(sLine))
            return false;
        bContinued = !sLine.empty() && sLine.back() == '\\';
        nStart = nEnd + 1;
    }
    return true;
}

bool BApplyWindowDefaults(CStreamingClientConfig &config, int nScreenWidth, int nScreenHeight, double flPixelRatio)
{
    bool bChanged = false;
    if (!config.has_windowed()) {
        config.set_windowed(false);
        bChanged = true;
    }
    if (!config.has_window_width()) {
        config.set_window_width(std::min(nScreenWidth, 1280));
        bChanged = true;
    }
    if (!config.has_window_height()) {
        config.set_window_height(std::min(nScreenHeight, 720));
        bChanged = true;
    }
    if (flPixelRatio != (double)config.window_pixel_density()) {
        config.set_window_pixel_density((float)flPixelRatio);
        bChanged = true;
    }
    return bChanged;
}

bool BApplyNativeDecoderLimit(CStreamingClientConfig &config, EStreamVideoCodec eCodec, int nNativeWidth, int nNativeHeight)
{
    for (int i = 0; i < config.decoder_limit_size(); ++i) {
        CStreamVideoLimit *pLimit = config.mutable_decoder_limit(i);
        if (pLimit->codec() != eCodec)
            continue;
        const CStreamVideoMode &mode = pLimit->mode();
        if ((int)mode.width() != nNativeWidth && (int)mode.height() != nNativeHeight) {
            pLimit->mutable_mode()->set_width((uint32)nNativeWidth);
            pLimit->mutable_mode()->set_height((uint32)nNativeHeight);
            return true;
        }
        return false;
    }
    if (nNativeWidth == 0 && nNativeHeight == 0)
        return false;
    CStreamVideoLimit *pLimit = config.add_decoder_limit();
    pLimit->set_codec(eCodec);
    pLimit->mutable_mode()->set_width((uint32)nNativeWidth);
    pLimit->mutable_mode()->set_height((uint32)nNativeHeight);
    return true;
}

bool BLoadNetworkTestStatsFile(NetworkTestResult_t *pResult)
{
    CStreamingSessionStats stats;
    if (LoadStreamingSessionStats(PrefFile(k_szStreamingStatsFile).c_str(), &stats) == k_EStreamFileLoadMissing)
        return false;
    if (pResult) {
        pResult->m_flLossPercent = stats.frame_loss_percentage();
        pResult->m_flMeanMS = stats.average_network_time_ms();
        pResult->m_flStdDevMS = stats.stddev_network_time_ms();
    }
    return true;
}

bool BSaveNetworkTestStatsFile(const NetworkTestResult_t &result)
{
    CStreamingSessionStats stats;
    stats.set_frame_loss_percentage(result.m_flLossPercent);
    stats.set_average_network_time_ms(result.m_flMeanMS);
    stats.set_stddev_network_time_ms(result.m_flStdDevMS);
    stats.set_test_data(BuildNetworkTestData(result.m_vecSamples.data(), (int)result.m_vecSamples.size()));
    return BSaveStreamingSessionStats(PrefFile(k_szStreamingStatsFile).c_str(), stats);
}

bool BClearNetworkTestStatsFile()
{
    CUtlBuffer buf;
    return BWriteFileToPath(PrefFile(k_szStreamingStatsFile).c_str(), buf);
}

void RefreshRateToFraction(float flRate, int *pnNumerator, int *pnDenominator)
{
    constexpr int k_nMaxDenominator = 1000;
    *pnNumerator = *pnDenominator = 0;
    if (!(flRate > 0.0f))
        return;
    long long lNum = 0, lDen = 1;   // lower bound 0/1
    long long uNum = 1, uDen = 0;   // upper bound 1/0
    // Every step grows a denominator or a numerator, so the walk ends: the denominator passes
    // 1000 within a bounded number of steps for any finite rate below 2^31.
    for (int nStep = 0; nStep < 1 << 22; ++nStep) {
        long long mNum = lNum + uNum, mDen = lDen + uDen;
        float flMediant = (float)mNum / (float)mDen;
        if (flRate == flMediant) {
            if (mDen <= k_nMaxDenominator) {
                lNum = mNum;
                lDen = mDen;
            } else if (uDen > lDen) {
                lNum = uNum;
                lDen = uDen;
            }
            break;
        }
        if (flRate > flMediant) {
            if (mDen > k_nMaxDenominator) {
                lNum = uNum;
                lDen = uDen;
                break;
            }
            lNum = mNum;
            lDen = mDen;
        } else {
            if (mDen > k_nMaxDenominator)
                break;
            uNum = mNum;
            uDen = mDen;
        }
        if (mNum > INT_MAX)
            break;
    }
    if (lDen <= 0 || lNum > INT_MAX)
        return;
    *pnNumerator = (int)lNum;
    *pnDenominator = (int)lDen;
}

int ParseSpeakerChannelCount(const std::string &sText)
{
    size_t nBegin = 0, nEnd = sText.size();
    auto bSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (nBegin < nEnd && bSpace(sText[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && bSpace(sText[nEnd - 1]))
        --nEnd;
    std::string s = sText.substr(nBegin, nEnd - nBegin);
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    if (i == s.size())
        return 2;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return 2;
    errno = 0;
    long long ll = strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || ll < INT_MIN || ll > INT_MAX || ll == 0)
        return 2;
    return (int)ll;
}

std::string FormatLaunchCommandLine(const std::vector<std::string> &vecArgs)
{
    std::string sLine;
    for (size_t i = 0; i < vecArgs.size(); ++i) {
        if (i)
            sLine += ' ';
        sLine += '"';
        for (char c : vecArgs[i]) {
            if (c == '"' || c == '\\')
                sLine += '\\';
            sLine += c;
        }
        sLine += '"';
    }
    sLine += '\n';
    return sLine;
}

bool BWriteLaunchCommandFile(const std::string &sFolder, const std::vector<std::string> &vecArgs, std::string *psError)
{
    std::string sPath = sFolder + "/launch_cmdline.txt";
    struct stat st;
    if (lstat(sPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *psError = sPath + " is not a regular file";
        return false;
    }
    // mkstemp creates the fresh name with O_CREAT|O_EXCL and mode 0600.
    std::string sTemp = sFolder + "/.launch_cmdline.XXXXXX";
    int fd = mkstemp(sTemp.data());
    if (fd < 0) {
        *psError = std::string("can't create a file in ") + sFolder + ": " + strerror(errno);
        return false;
    }
    std::string sLine = FormatLaunchCommandLine(vecArgs);
    bool bOK = write(fd, sLine.data(), sLine.size()) == (ssize_t)sLine.size();
    // The launcher runs as this user and only reads the file.
    bOK = fchmod(fd, 0644) == 0 && bOK;
    bOK = close(fd) == 0 && bOK;
    if (!bOK) {
        *psError = "can't write " + sTemp;
        unlink(sTemp.c_str());
        return false;
    }
    if (rename(sTemp.c_str(), sPath.c_str()) != 0) {
        *psError = "can't rename to " + sPath + ": " + strerror(errno);
        unlink(sTemp.c_str());
        return false;
    }
    return true;
}
