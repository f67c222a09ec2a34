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

    // A part taken out of a second parse of the input, along a path the input's bytes choose,
    // outlives that document, which is changed where the part was and then destroyed.
    tjson::ParseContext same;
    same.allow_comments = ctx.allow_comments;
    same.allow_trailing_comma = ctx.allow_trailing_comma;
    std::string expected;
    tjson::Value kept;
    {
        tjson::Value doc;
        if (!doc.Parse(begin, begin + size - 1, &same))
            abort();
        const tjson::Value *ref = &v;
        tjson::Value *node = &doc;
        for (size_t i = 1; i < size; ++i) {
            const uint8_t choice = data[i];
            if (node->Type() == tjson::kArray && node->ArraySize() > 0) {
                size_t k = choice % node->ArraySize();
                ref = &(*ref)[k];
                node = &node->Elements()[k];
            } else if (node->Type() == tjson::kObject && node->ObjectSize() > 0) {
                size_t k = choice % node->ObjectSize();
                ref = &(ref->Members().begin() + k)->second;
                node = &(node->Members().begin() + k)->second;
            } else {
                break;
            }
            if (choice & 0x80)
                break;
        }
        expected = ref->WriteJSON();
        if (data[0] & 4)
            kept = *node;
        else
            kept = std::move(*node);
        *node = "a text put into the document after the parse";
    }
    if (kept.WriteJSON() != expected)
        abort();
    return 0;
}
