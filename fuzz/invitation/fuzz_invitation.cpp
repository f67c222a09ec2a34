// The invitation's outside input on arbitrary bytes: the first byte picks whether the rest is
// the body of a lookup answer (odd: the URL is taken out of it first) or the kelvolink:// URL
// itself (even); the URL is then applied to fresh options and its session key checked. A URL
// taken from a body starts with "kelvolink://" and holds no NUL and no trailing line end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "streaming/client/player/streamingclientmain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1 || cbData > 8192)
        return 0;
    const char *pszRest = reinterpret_cast<const char *>(pData + 1);
    std::string sURL;
    if (pData[0] & 1) {
        sURL = InvitationURLFromLookupBody(pszRest, cbData - 1);
        if (!sURL.empty() && (sURL.compare(0, 12, "kelvolink://") != 0 || sURL.find('\0') != std::string::npos ||
                              sURL.back() == '\n' || sURL.back() == '\r' || sURL.back() == ' '))
            abort();
    } else {
        sURL.assign(pszRest, cbData - 1);
    }
    CStreamingClientOptions opts;
    if (BApplyInvitationURL(sURL, opts)) {
        std::vector<uint8> key;
        if (BTakeSessionKey(opts, &key) && !key.empty() && key.size() != 16 && key.size() != 32)
            abort();
    }
    return 0;
}
