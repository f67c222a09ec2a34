// HTML text from outside through the entity decoder, the tag stripper, the escaper and the
// HTML-to-text converter. The first byte picks the output capacity, so short destinations
// (where cutting happens) are reached as often as roomy ones.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kutil/utlbuffer.h"
#include "tstdlib/html.h"

namespace {

// Runs a bounded writer into a heap block of exactly nCap bytes; it must NUL-terminate within it.
template <typename F>
void CheckBounded(int nCap, F fn)
{
    std::vector<char> dest(nCap);
    fn(dest.data(), nCap);
    if (nCap > 0 && !memchr(dest.data(), 0, nCap))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const int nCap = data[0] & 0x7f;
    const bool bSpaces = data[0] & 0x80;
    std::vector<char> text(data + 1, data + size);
    const int nLen = (int)text.size();
    text.push_back('\0');

    CheckBounded(nCap, [&](char *d, int n) { V_UnescapeHTMLEntities(d, n, text.data(), nLen); });
    CheckBounded(nCap, [&](char *d, int n) { V_StripBracketTags(d, n, text.data(), nLen); });
    CheckBounded(nCap, [&](char *d, int n) { V_EscapeHTML(d, n, text.data(), nLen, bSpaces); });
    CheckBounded(8 * nLen + 1, [&](char *d, int n) {
        if (!V_EscapeHTML(d, n, text.data(), nLen, bSpaces))
            abort(); // eight bytes per input byte is room for any entity
    });

    CUtlBuffer esc(0, 0, CUtlBuffer::TEXT_BUFFER);
    V_EscapeHTMLToBuffer(esc, text.data(), bSpaces);

    static const char *const k_Allowed[] = { "b", "i", "a", "br", "ul", "li", "\n" };
    static const char *const k_SelfContained[] = { "br" };
    CUtlBuffer out(0, 0, CUtlBuffer::TEXT_BUFFER);
    V_HTMLToText(out, text.data(), k_Allowed, bSpaces ? 7 : 6, bSpaces ? k_SelfContained : nullptr,
                 bSpaces ? 1 : 0, nCap ? nCap : 100000);
    return 0;
}
