// The shell's readers of files written outside the program: the tokens of streaming_args.txt
// and the number in speaker_configuration.txt. Every token must be non-empty valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/core/shellfiles.h"
#include "shell/core/streamingargs.h"

namespace {

bool BValidUTF8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0))
            return false;
        for (int k = 1; k <= n; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    std::string sText((const char *)pData, cbData);
    for (const std::string &sToken : TokenizeStreamingArgs(sText))
        if (sToken.empty() || !BValidUTF8(sToken))
            abort();
    (void)ParseSpeakerChannelCount(sText);
    return 0;
}
