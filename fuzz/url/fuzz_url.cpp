// Runs URL text through the splitter, the host extraction and domain check, the query-string
// reader and the decoder; an extracted host must be free of characters a host may not hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tstdlib/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    std::vector<char> cut(text);
    CUtlVector<const char *> components;
    CURLParameters parms;
    V_ParseURL(cut.data(), components, parms);
    for (int i = 0; i < components.Count(); ++i)
        if (components[i] < cut.data() || components[i] >= cut.data() + cut.size())
            abort();

    char host[256];
    if (V_ExtractHostFromURL(text.data(), host, sizeof(host))) {
        for (const char *p = host; *p;) {
            int n = 0;
            if (!V_IsValidHostNameChar(p, &n) || n <= 0)
                abort();
            p += n;
        }
    }
    V_BURLHasDomain(text.data(), "good.example");

    CURLQueryStringParameters query;
    V_ParseQueryString(text.data(), nullptr, query);

    std::vector<char> decoded(size + 1);
    int n = V_URLDecodePlusAsSpace(decoded.data(), static_cast<int>(decoded.size()), text.data(), static_cast<int>(size));
    if (n < 0 || static_cast<size_t>(n) > size)
        abort();
    std::vector<char> encoded(3 * size + 1);
    V_URLEncodeRaw(encoded.data(), static_cast<int>(encoded.size()), text.data(), static_cast<int>(size));
    return 0;
}
