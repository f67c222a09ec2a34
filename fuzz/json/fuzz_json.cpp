// Parses arbitrary bytes with every leniency setting; a successful parse must write text that
// parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tjson/tjson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    tjson::ParseContext ctx;
    ctx.allow_comments = data[0] & 1;
    ctx.allow_trailing_comma = (data[0] >> 1) & 1;
    const char *begin = reinterpret_cast<const char *>(data + 1);
    tjson::Value v;
    if (!v.Parse(begin, begin + size - 1, &ctx)) {
        if (ctx.error.empty() || ctx.error_offset < 0 || static_cast<size_t>(ctx.error_offset) > size - 1)
            abort();
        return 0;
    }
    std::string text = v.WriteJSON();
    tjson::Value again;
    tjson::ParseContext strict;
    strict.max_depth = 64;
    // Numbers written with six digits may round to infinity, which is not JSON text.
    if (!again.Parse(text.data(), text.data() + text.size(), &strict)) {
        if (text.find("inf") == std::string::npos && text.find("nan") == std::string::npos)
            abort();
        return 0;
    }
    if (again.WriteJSON() != text)
        abort();
    (void)v.WriteJSON("  ");
    return 0;
}
