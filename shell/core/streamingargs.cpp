// The hand-over list's pure parts: the argument tokenizer and the list builders.
#include "shell/core/streamingargs.h"

namespace {

// One code point from UTF-8 at *pi (advanced); malformed sequences give U+FFFD and advance one byte.
char32_t NextCodePoint(const std::string &s, size_t *pi)
{
    const unsigned char *p = (const unsigned char *)s.data();
    size_t i = *pi, n = s.size();
    unsigned char c = p[i];
    int nExtra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (nExtra == 0) {
        *pi = i + 1;
        return c;
    }
    if (nExtra < 0 || i + nExtra >= n) {
        *pi = i + 1;
        return 0xFFFD;
    }
    char32_t ch = c & (0x3F >> nExtra);
    for (int k = 1; k <= nExtra; ++k) {
        if ((p[i + k] & 0xC0) != 0x80) {
            *pi = i + 1;
            return 0xFFFD;
        }
        ch = (ch << 6) | (p[i + k] & 0x3F);
    }
    static const char32_t s_rgMin[4] = {0, 0x80, 0x800, 0x10000};
    if (ch < s_rgMin[nExtra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
        *pi = i + 1;
        return 0xFFFD;
    }
    *pi = i + 1 + nExtra;
    return ch;
}

void AppendUTF8(std::string &s, char32_t ch)
{
    if (ch < 0x80) {
        s += char(ch);
    } else if (ch < 0x800) {
        s += char(0xC0 | (ch >> 6));
        s += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += char(0xE0 | (ch >> 12));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    } else {
        s += char(0xF0 | (ch >> 18));
        s += char(0x80 | ((ch >> 12) & 0x3F));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    }
}

} // namespace

bool BIsArgumentSpace(char32_t ch)
{
    if ((ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680)
        return true;
    if (ch >= 0x2000 && ch <= 0x200A)
        return true;
    return ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

std::vector<std::string> TokenizeStreamingArgs(const std::string &sText)
{
    std::vector<char32_t> vecChars;
    for (size_t i = 0; i < sText.size();)
        vecChars.push_back(NextCodePoint(sText, &i));
    size_t nBegin = 0, nEnd = vecChars.size();
    while (nBegin < nEnd && BIsArgumentSpace(vecChars[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && BIsArgumentSpace(vecChars[nEnd - 1]))
        --nEnd;

    std::vector<std::string> vecTokens;
    std::string sToken;
    bool bQuoted = false;
    for (size_t i = nBegin; i < nEnd; ++i) {
        char32_t ch = vecChars[i];
        if (ch == '\\') {
            if (i + 1 < nEnd)
                AppendUTF8(sToken, vecChars[++i]);
        } else if (ch == '"') {
            bQuoted = !bQuoted;
        } else if (!bQuoted && BIsArgumentSpace(ch)) {
            if (!sToken.empty())
                vecTokens.push_back(std::move(sToken));
            sToken.clear();
        } else {
            AppendUTF8(sToken, ch);
        }
    }
    if (!sToken.empty())
        vecTokens.push_back(std::move(sToken));
    return vecTokens;
}

void AppendNonEmptyArguments(std::vector<std::string> &to, const std::vector<std::string> &from)
{
    for (const std::string &s : from)
        if (!s.empty())
            to.push_back(s);
}

std::vector<std::string> BuildStreamingClientBaseArgs(const std::string &sPrefFolder, const std::string &sAudioBufferSize)
{
    const auto InFolder = [&](const char *pszName) { return sPrefFolder.empty() ? std::string() : sPrefFolder + pszName; };
    return {k_pszStreamingClientCommand,
            "--settings",
            InFolder("streaming_settings.bin"),
            "--stats",
            InFolder("streaming_stats.bin"),
            "--qrn_config",
            InFolder("qrn_config.txt"),
            "--audio-buffer-size",
            sAudioBufferSize};
}

bool BBuildConnectionArgs(const std::string &sTransportName, uint64 unKelvoID, const std::string &sServer,
                          const std::string &sRelay, const std::string &sCert, const std::string &sKeyFile,
                          std::vector<std::string> *pvecArgs)
{
    if (sTransportName.empty())
        return false;
    std::vector<std::string> vec = {"--transport", sTransportName, "--kelvoid", std::to_string(unKelvoID), "--server", sServer};
    if (!sRelay.empty()) {
        vec.push_back("--relay");
        vec.push_back(sRelay);
    }
    if (!sCert.empty()) {
        vec.push_back("--cert");
        vec.push_back(sCert);
    }
    if (!sKeyFile.empty()) {
        vec.push_back("--key-file");
        vec.push_back(sKeyFile);
    }
    pvecArgs->clear();
    AppendNonEmptyArguments(*pvecArgs, vec);
    return true;
}
