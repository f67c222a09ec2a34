// tjson: values, lookups and conversions; the parser's error table; the writer; round trips
// against Python's json module on random trees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "tjson/tjson.h"

using tjson::ParseContext;
using tjson::Value;

namespace {

int g_nAsserts = 0;
bool CountAssert(const char *, const char *, int)
{
    ++g_nAsserts;
    return true;
}

bool ParseText(Value &v, const std::string &text, ParseContext *ctx)
{
    return v.Parse(text.data(), text.data() + text.size(), ctx);
}

TEST(TjsonValue, LookupsAndKinds)
{
    Value obj;
    ASSERT_TRUE(ParseText(obj, R"({"revision":"7","list":[1,"x"],"nums":[1,2],"b":1,"a":2,"B":3})", nullptr));
    EXPECT_EQ(obj.FindMemberOfType("revision", tjson::kNumber), nullptr);
    ASSERT_NE(obj.FindMemberOfType("revision", tjson::kString), nullptr);
    EXPECT_EQ(obj.FindMemberOfType("missing", tjson::kString), nullptr);
    EXPECT_EQ(obj.FindMember("list")->FindArrayItem(1, tjson::kNumber), nullptr);
    const Value *second = obj.FindMember("nums")->FindArrayItem(1, tjson::kNumber);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Number(), 2.0);
    EXPECT_EQ(obj.FindMember("nums")->FindArrayItem(2, tjson::kNumber), nullptr);
    EXPECT_EQ(obj.FindArrayItem(0, tjson::kNumber), nullptr);
    EXPECT_EQ(obj.FindMember("b")->FindMember("x"), nullptr);

    // Key order is strcmp order, not insertion order.
    std::string order;
    for (const auto &m : obj.Members())
        if (m.first.size() == 1)
            order += m.first;
    EXPECT_EQ(order, "Bab");

    // Typed iteration skips elements of other kinds.
    Value mixed;
    ASSERT_TRUE(ParseText(mixed, R"(["a",1,{"k":1},"b",null,{}])", nullptr));
    std::string strings;
    for (const tjson::String &s : mixed.ElementsOfType<tjson::kString>())
        strings += s;
    EXPECT_EQ(strings, "ab");
    int objects = 0;
    for (const tjson::Object &o : mixed.ElementsOfType<tjson::kObject>())
        objects += 1 + static_cast<int>(o.size());
    EXPECT_EQ(objects, 3);
    int none = 0;
    for (double d : obj.ElementsOfType<tjson::kNumber>())
        none += static_cast<int>(d);
    EXPECT_EQ(none, 0);

    EXPECT_TRUE(Value::GetDummyNull()->IsNull());
    EXPECT_EQ(Value::GetDummyEmptyObject()->ObjectSize(), 0u);
    EXPECT_EQ(Value::GetDummyEmptyArray()->ArraySize(), 0u);
}

TEST(TjsonValue, AssignmentAndMoves)
{
    Value v;
    ASSERT_TRUE(ParseText(v, R"({"a":[1,2,{"x":"y"}]})", nullptr));
    Value copy(v);
    v = "text"; // an object becomes a string, nothing of the object left
    EXPECT_EQ(v.Type(), tjson::kString);
    EXPECT_EQ(v.String(), "text");
    EXPECT_EQ(copy.WriteJSON(), R"({"a":[1,2,{"x":"y"}]})");

    Value moved(std::move(copy));
    EXPECT_EQ(copy.Type(), tjson::kObject);
    EXPECT_EQ(copy.ObjectSize(), 0u);
    EXPECT_EQ(moved.WriteJSON(), R"({"a":[1,2,{"x":"y"}]})");

    // Assigning a member of a value to the value itself.
    Value inner = moved;
    inner = *inner.FindMember("a");
    EXPECT_EQ(inner.WriteJSON(), R"([1,2,{"x":"y"}])");
    Value &self = inner;
    inner = self;
    EXPECT_EQ(inner.ArraySize(), 3u);

    v.SetUint64String(18446744073709551615ull);
    EXPECT_EQ(v.String(), "18446744073709551615");
    v.SetEmptyArray();
    EXPECT_EQ(v.WriteJSON(), "[]");
    v.SetEmptyObject();
    EXPECT_EQ(v.WriteJSON(), "{}");
    v = std::string("a\0b", 3);
    EXPECT_EQ(v.String().size(), 3u);
}

// Parts moved out of a parsed document keep working after the document is gone, including
// growing them and copying them.
TEST(TjsonValue, PartsOutliveTheParsedDocument)
{
    Value arr, obj;
    tjson::Array elements;
    {
        Value doc;
        ASSERT_TRUE(ParseText(doc, R"({"a":[1,"a string longer than sixteen bytes",[2,3]],"o":{"k":{"z":[4]}},"e":[5,6]})", nullptr));
        arr = std::move(doc.Members()["a"]);
        obj = std::move(doc.Members()["o"]);
        elements.swap(doc.Members()["e"].Elements());
        doc.Members()["e"].Elements().emplace_back(Value("grown after the parse"));
    }
    for (int i = 0; i < 100; ++i)
        arr.Elements().emplace_back(arr.Elements()[0]);
    arr.Elements().erase(arr.Elements().begin() + 3, arr.Elements().end());
    Value copy(obj);
    obj = Value();
    elements.emplace_back(copy);
    EXPECT_EQ(arr.WriteJSON(), R"([1,"a string longer than sixteen bytes",[2,3]])");
    EXPECT_EQ(Value(elements).WriteJSON(), R"([5,6,{"k":{"z":[4]}}])");
}

// Every way of changing a parsed document deep inside, or of taking parts out of it: what was
// put in is freed with the document (the leak checker sees any that is not) and what was taken
// out keeps working after the document is gone.
TEST(TjsonValue, ChangedAndTakenPartsOfAParsedDocument)
{
    const std::string text = R"({"o":{"k":["text longer than sixteen bytes",{"z":[1]}],"m":"m"},"s":"a string longer than sixteen bytes"})";
    const std::string heap = "a heap string longer than sixteen bytes";
    struct Case {
        const char *name;
        std::function<void(Value &doc, Value &kept)> change;
        std::string docAfter;  // the document's text after the change
        std::string keptAfter; // the kept value's text once the document is gone
    } cases[] = {
        { "deep array grows",
          [&](Value &doc, Value &) { doc.Members()["o"].Members()["k"].Elements()[1].Members()["z"].Elements().emplace_back(Value(heap)); },
          R"({"o":{"k":["text longer than sixteen bytes",{"z":[1,")" + heap + R"("]}],"m":"m"},"s":"a string longer than sixteen bytes"})",
          "null" },
        { "members assigned while iterating",
          [&](Value &doc, Value &) {
              for (auto &m : doc.Members()["o"].Members())
                  m.second = heap.c_str();
          },
          R"({"o":{"k":")" + heap + R"(","m":")" + heap + R"("},"s":"a string longer than sixteen bytes"})", "null" },
        { "key and string changed in place",
          [&](Value &doc, Value &) {
              doc.Members()["o"].Members().begin()->first = "k and then a long key text";
              doc.Members()["s"].String() = heap;
          },
          R"({"o":{"k and then a long key text":["text longer than sixteen bytes",{"z":[1]}],"m":"m"},"s":")" + heap + R"("})", "null" },
        { "string and container moved out",
          [&](Value &doc, Value &kept) {
              Value s = std::move(doc.Members()["s"]);
              kept = std::move(doc.Members()["o"].Members()["k"]);
              kept.Elements().emplace_back(std::move(s));
          },
          R"({"o":{"k":[],"m":"m"},"s":""})",
          R"(["text longer than sixteen bytes",{"z":[1]},"a string longer than sixteen bytes"])" },
        { "member moved out",
          [&](Value &doc, Value &kept) {
              tjson::Object::Member m = std::move(*doc.Members()["o"].Members().begin());
              kept.SetEmptyObject();
              kept.Members()[m.first] = std::move(m.second);
          },
          R"({"o":{"":[],"m":"m"},"s":"a string longer than sixteen bytes"})",
          R"({"k":["text longer than sixteen bytes",{"z":[1]}]})" },
        { "swapped with a value of the program",
          [&](Value &doc, Value &kept) {
              kept = Value(heap);
              std::swap(kept, doc.Members()["o"].Members()["k"]);
          },
          R"({"o":{"k":")" + heap + R"(","m":"m"},"s":"a string longer than sixteen bytes"})",
          R"(["text longer than sixteen bytes",{"z":[1]}])" },
        { "copy of a part, part replaced by a copy",
          [&](Value &doc, Value &kept) {
              kept = *doc.FindMember("o");
              Value program(tjson::Array(1, Value(heap)));
              doc.Members()["o"].Members()["k"] = program;
          },
          R"({"o":{"k":[")" + heap + R"("],"m":"m"},"s":"a string longer than sixteen bytes"})",
          R"({"k":["text longer than sixteen bytes",{"z":[1]}],"m":"m"})" },
        { "part parsed again and emptied",
          [&](Value &doc, Value &) {
              Value &o = doc.Members()["o"];
              std::string again = R"(["second document string, long"])";
              ASSERT_TRUE(o.Members()["k"].Parse(again.data(), again.data() + again.size()));
              Value &m = o.Members()["m"];
              m = "x";
              o.Members()["k"].SetEmptyArray();
              o.Members()["k"].Elements().emplace_back(Value(heap));
          },
          R"({"o":{"k":[")" + heap + R"("],"m":"x"},"s":"a string longer than sixteen bytes"})", "null" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Value kept;
        {
            Value doc;
            ASSERT_TRUE(ParseText(doc, text, nullptr));
            c.change(doc, kept);
            EXPECT_EQ(doc.WriteJSON(), c.docAfter);
        }
        EXPECT_EQ(kept.WriteJSON(), c.keptAfter);
    }

    // A string value and a key moved out on their own, with no part of the document left.
    Value str;
    tjson::String key;
    {
        Value doc;
        ASSERT_TRUE(ParseText(doc, R"({"a key longer than sixteen bytes":[1],"s":"a string longer than sixteen bytes"})", nullptr));
        str = std::move(doc.Members()["s"]);
        key = std::move(doc.Members().begin()->first);
    }
    EXPECT_EQ(str.String(), "a string longer than sixteen bytes");
    EXPECT_EQ(key, "a key longer than sixteen bytes");

    // A reference to a value's storage taken before a parse into it refers to the parsed
    // container afterwards; what is added through it is freed with the value.
    Value v;
    v.SetEmptyArray();
    tjson::Array &elements = v.Elements();
    ASSERT_TRUE(ParseText(v, R"([["nested"]])", nullptr));
    elements.emplace_back(Value(heap));
    EXPECT_EQ(v.WriteJSON(), R"([["nested"],")" + heap + R"("])");
}

TEST(TjsonValue, Conversions)
{
    auto parsed = [](const char *text) {
        Value v;
        EXPECT_TRUE(v.Parse(text, text + strlen(text), nullptr)) << text;
        return v;
    };
    struct {
        const char *json;
        int err;
        bool value;
    } bools[] = {
        { "\"TRUE\"", 0, true }, { "\"False\"", 0, false }, { "\"1\"", 0, true }, { "\"0\"", 0, false },
        { "\"yes\"", 1, false }, { "\"\"", 1, false }, { "-0.0", 0, false }, { "null", 0, false },
        { "{}", 1, false }, { "3", 0, true }, { "true", 0, true },
    };
    for (auto &c : bools) {
        bool out = !c.value;
        bool before = out;
        EXPECT_EQ(parsed(c.json).ToBool(out), c.err) << c.json;
        EXPECT_EQ(out, c.err ? before : c.value) << c.json;
    }

    g_nAsserts = 0;
    SetAssertHookForTesting(CountAssert);
    uint64 u = 0;
    EXPECT_EQ(parsed("9007199254740992").ToUint64(u), 0);
    EXPECT_EQ(u, 9007199254740992ull);
    EXPECT_EQ(g_nAsserts, 1);
    SetAssertHookForTesting(nullptr);
    u = 5;
    EXPECT_EQ(parsed("-1.0").ToUint64(u), 1);
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(parsed("\" 42 \"").ToUint64(u), 0);
    EXPECT_EQ(u, 42u);
    EXPECT_EQ(parsed("\"42x\"").ToUint64(u), 1);
    EXPECT_EQ(parsed("null").ToUint64(u), 1);

    std::string s;
    EXPECT_EQ(parsed("1234567").ToString(s), 0);
    EXPECT_EQ(s, "1.23457e+06");
    EXPECT_EQ(parsed("true").ToString(s), 0);
    EXPECT_EQ(s, "true");
    EXPECT_EQ(parsed("null").ToString(s), 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(parsed("[]").ToString(s), 1);

    double d = 7;
    EXPECT_EQ(parsed("null").ToDouble(d), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(parsed("\" 2.5\"").ToDouble(d), 0);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(parsed("\"2.5 x\"").ToDouble(d), 1);
    EXPECT_EQ(parsed("true").ToDouble(d), 1);

    int32 i = 0;
    EXPECT_EQ(parsed("-3.9").ToInt(i), 0);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(parsed("\"17\"").ToInt(i), 0);
    EXPECT_EQ(i, 17);
    EXPECT_EQ(parsed("null").ToInt(i), 1);
}

struct ErrorCase {
    std::string text;
    const char *message;
    int line, offset;
};

TEST(TjsonParse, ErrorTable)
{
    std::string deep26(26, '['), deep10000(10000, '['), deep10000obj;
    for (int i = 0; i < 10000; ++i)
        deep10000obj += "{\"a\":";
    const ErrorCase cases[] = {
        { "", "Unexpected end-of-input", 1, 0 },
        { "   ", "Unexpected end-of-input", 1, 3 },
        { std::string("\0\0", 2), "Unexpected end-of-input", 1, 0 },
        { "[1,2,]", "JSON value required here. (Strict parsing mode; trailing comma not permitted)", 1, 5 },
        { "{\"a\":1,}", "JSON value required here. (Strict parsing mode; trailing comma not permitted)", 1, 7 },
        { "/", "Input starting with character '/' (0x2f) not a valid JSON value", 1, 0 },
        { "01", "Leading zeros / octal format not allowed in JSON number", 1, 0 },
        { "[-01]", "Leading zeros / octal format not allowed in JSON number", 1, 1 },
        { ".5", "Input starting with character '.' (0x2e) not a valid JSON value", 1, 0 },
        { "+1", "Input starting with character '+' (0x2b) not a valid JSON value", 1, 0 },
        { "1e", "Unexpected end-of-input", 1, 2 },
        { "1ex", "Digit is required after exponent in JSON number; found 0x78 instead", 1, 2 },
        { "-", "Unexpected end-of-input", 1, 1 },
        { "-a", "Expected digit after '-' in JSON number, found 0x61 instead", 1, 1 },
        { std::string(256, '1'), "JSON number contains too many characters", 1, 0 },
        { "\"a\nb\"", "Newline character (0x0a) in string. (Missing closing quote?)", 1, 2 },
        { "\"a\tb\"", "Control character 0x09 is illegal in string", 1, 2 },
        { "\"abc", "Unterminated string", 1, 1 },
        { "\"ab\\", "Unterminated string", 1, 1 },
        { "\"\\x\"", "Invalid escape sequence '\\x' in string", 1, 2 },
        { "\"\\\x01\"", "Character 0x 1 is not valid after '\\' in string", 1, 2 },
        { "\"\\u12\"", "End of input during \\u escape sequence", 1, 2 },
        { "\"\\u12g4\"", "Character 0x67 is not a hex digit; invalid \\u-escaped sequence", 1, 5 },
        { "truex", "Extra text starting with character 0x78='x'", 1, 4 },
        { "nul", "Input starting with character 'n' (0x6e) not a valid JSON value", 1, 0 },
        // Text after the value that starts with a byte of 0x80 or above is extra text as well.
        { "[1] \xc3\xa9", "Extra text starting with character 0xc3='\xc3'", 1, 4 },
        { "{} \x80", "Extra text starting with character 0x80='\x80'", 1, 3 },
        { "[1\r\n,2\r\n,x]", "Input starting with character 'x' (0x78) not a valid JSON value", 3, 9 },
        { "[1\n\r\n,x]", "Input starting with character 'x' (0x78) not a valid JSON value", 3, 6 },
        { "[1 2]", "Expected ']' or ',' but found '2' (0x32) instead", 1, 3 },
        { "{1:2}", "Expected '\"' to begin JSON object key, but found '1' (0x31) instead", 1, 1 },
        { "{\"a\" 2}", "Expected ':' but found '2' (0x32) instead", 1, 5 },
        { "{\"a\":1 \"b\"}", "Expected '}' or ',' but found '\"' (0x22) instead", 1, 7 },
        { "{\"a\":1,2}", "Expected '\"' to begin JSON object key, but found '2' (0x32) instead", 1, 7 },
        { "[", "Unexpected end-of-input", 1, 1 },
        { "{\"a\":", "Unexpected end-of-input", 1, 5 },
        { "[1,", "Unexpected end-of-input", 1, 3 },
        { deep26, "Nesting depth limit (25) exceeded", 1, 25 },
        { deep10000, "Nesting depth limit (25) exceeded", 1, 25 },
        { deep10000obj, "Nesting depth limit (25) exceeded", 1, 125 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        ParseContext ctx;
        ctx.error = "stale";
        Value v;
        v = "previous";
        EXPECT_FALSE(ParseText(v, c.text, &ctx));
        EXPECT_TRUE(v.IsNull());
        EXPECT_EQ(ctx.error, c.message);
        EXPECT_EQ(ctx.error_line, c.line);
        EXPECT_EQ(ctx.error_offset, c.offset);
    }
}

TEST(TjsonParse, AcceptedTexts)
{
    struct {
        std::string text;
        std::string written;
    } cases[] = {
        { std::string(25, '[') + std::string(25, ']'), std::string(25, '[') + std::string(25, ']') },
        { "-0", "-0" },
        { "1.", "1" },
        { "1e5", "100000" },
        { "1E+5", "100000" },
        { "1.5e-3", "0.0015" },
        { "1e999", "inf" },
        { "12345678901234567890123", "1.23457e+22" },
        { "\"\\/\"", "\"/\"" },
        { "\"\\u00e9\"", "\"\xc3\xa9\"" },
        { "\"\xc3\xa9\"", "\"\xc3\xa9\"" },
        { "\"\\ud83d\\ude00\"", "\"\xed\xa0\xbd\xed\xb8\x80\"" },
        { "{\"a\":1,\"a\":2}", "{\"a\":2}" },
        { "{\"b\":1,\"a\":2,\"b\":3}", "{\"a\":2,\"b\":3}" },
        { std::string("[true]\0\0", 8), "[true]" },
        { " \t\r\n[ null , false ]\n", "[null,false]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Value v;
        ParseContext ctx;
        ASSERT_TRUE(ParseText(v, c.text, &ctx)) << ctx.error;
        EXPECT_EQ(ctx.error, "");
        EXPECT_EQ(v.WriteJSON(), c.written);
    }
    Value v;
    ASSERT_TRUE(ParseText(v, "-0", nullptr));
    EXPECT_TRUE(std::signbit(v.Number()));
    ASSERT_TRUE(ParseText(v, "\"a\\u0000b\"", nullptr));
    EXPECT_EQ(v.String(), std::string("a\0b", 3));
    EXPECT_EQ(v.WriteJSON(), "\"a\"");
}

// Numbers read to the same double as the C library reads them, to the last bit, on the short
// exact paths and on the long ones.
TEST(TjsonParse, NumbersReadLikeTheCLibrary)
{
    const char *texts[] = { "0.1", "-0.0", "0.30000000000000004", "123.456", "460.335000", "4.35", "1e22", "1e23",
                            "9007199254740993", "9007199254740993.0", "18446744073709551615", "123456789012345678.9",
                            "0.0000000000000000000000001", "1.7976931348623157e308", "2.2250738585072014e-308",
                            "4.9e-324", "1e-400", "-12.5e-3", "1234567890123456789e-10", "7.0e+21", "0.1e1" };
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        Value v;
        ASSERT_TRUE(ParseText(v, t, nullptr));
        double expected = strtod(t, nullptr);
        double got = v.Number();
        EXPECT_EQ(memcmp(&expected, &got, sizeof(double)), 0) << got;
    }
}

TEST(TjsonParse, LeniencyOptions)
{
    ParseContext ctx;
    ctx.allow_trailing_comma = 1;
    Value v;
    ASSERT_TRUE(ParseText(v, "[1,2,]", &ctx));
    EXPECT_EQ(v.ArraySize(), 2u);
    ASSERT_TRUE(ParseText(v, "{\"a\":1,}", &ctx));
    EXPECT_EQ(v.ObjectSize(), 1u);

    ParseContext comments;
    comments.allow_comments = 1;
    ASSERT_TRUE(ParseText(v, "// head\n[1, // between\n 2] // tail", &comments)) << comments.error;
    EXPECT_EQ(v.WriteJSON(), "[1,2]");
    EXPECT_FALSE(ParseText(v, "// one\r\n[1, // two\n x]", &comments));
    EXPECT_EQ(comments.error_line, 3);
    EXPECT_FALSE(ParseText(v, "[1 / 2]", &comments));

    ParseContext deep;
    deep.max_depth = 3;
    EXPECT_TRUE(ParseText(v, "[[[]]]", &deep));
    EXPECT_FALSE(ParseText(v, "[[[[]]]]", &deep));
    EXPECT_EQ(deep.error, "Nesting depth limit (3) exceeded");
}

TEST(TjsonParse, ParseObjectAndOfType)
{
    ParseContext ctx;
    Value v;
    const char text[] = "[1]";
    EXPECT_FALSE(v.ParseObject(text, text + 3, &ctx));
    EXPECT_EQ(ctx.error, "Failed to parse JSON object");
    EXPECT_EQ(ctx.error_line, 1);
    EXPECT_EQ(ctx.error_offset, 0);
    EXPECT_EQ(v.Type(), tjson::kObject);
    EXPECT_EQ(v.ObjectSize(), 0u);

    EXPECT_FALSE(v.ParseOfType(text, text + 3, &ctx, tjson::kString, "string"));
    EXPECT_EQ(ctx.error, "Failed to parse JSON string");
    EXPECT_EQ(v.Type(), tjson::kArray); // keeps what was parsed

    const char bad[] = "{";
    EXPECT_FALSE(v.ParseObject(bad, bad + 1, nullptr));
    EXPECT_EQ(v.Type(), tjson::kObject);
}

TEST(TjsonWrite, CompactAndIndented)
{
    Value v;
    v.SetEmptyObject();
    tjson::Array arr;
    arr.emplace_back();
    arr.back().InitType(tjson::kNumber);
    arr.back().Number() = 1;
    arr.emplace_back(arr.back());
    arr.back().Number() = 2;
    v.Members()["b"] = std::move(arr);
    v.Members()["a"] = "x/y";
    EXPECT_EQ(v.WriteJSON(), "{\"a\":\"x/y\",\"b\":[1,2]}");
    EXPECT_EQ(v.WriteJSON(""), "{\"a\":\"x/y\",\"b\":[1,2]}");
    EXPECT_EQ(v.WriteJSON("  "), "{\n  \"a\": \"x/y\",\n  \"b\": [\n    1,\n    2\n  ]\n}");

    struct {
        double d;
        const char *text;
    } numbers[] = { { 0.1, "0.1" }, { 1234567.0, "1.23457e+06" }, { -2.5, "-2.5" } };
    for (auto &n : numbers) {
        Value num;
        num.InitType(tjson::kNumber);
        num.Number() = n.d;
        EXPECT_EQ(num.WriteJSON(), n.text);
    }
    Value s("\x01\"\\\b\t\n\f\r\x7f\xc3\xa9");
    EXPECT_EQ(s.WriteJSON(), "\"\\u0001\\\"\\\\\\b\\t\\n\\f\\r\x7f\xc3\xa9\"");
    tjson::Object o;
    o[std::string("k\0z", 3)] = Value("v");
    EXPECT_EQ(Value(o).WriteJSON(), "{\"k\\u0000z\":\"v\"}");
}

// Random trees, written by us, read and written again by Python's json module.
void RandomString(std::mt19937 &rng, std::string &out)
{
    static const char *pieces[] = { "a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x1f", "\x7f",
                                    "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "key", "." };
    int n = rng() % 8;
    for (int i = 0; i < n; ++i)
        out += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
}

void RandomTree(std::mt19937 &rng, Value &v, int depth)
{
    int kind = rng() % (depth > 4 ? 4 : 6);
    switch (kind) {
    case 0: v.InitType(tjson::kNull); break;
    case 1: v.InitType(tjson::kBool); v.Bool() = rng() & 1; break;
    case 2:
        v.InitType(tjson::kNumber);
        // Numbers that "%g" writes exactly: integers below 10^6 and short binary fractions.
        v.Number() = (rng() & 1) ? double(int(rng() % 1999999) - 999999) : double(int(rng() % 8001) - 4000) / 8;
        break;
    case 3: {
        std::string s;
        RandomString(rng, s);
        v = std::move(s);
        break;
    }
    case 4: {
        v.SetEmptyArray();
        int n = rng() % 5;
        for (int i = 0; i < n; ++i) {
            v.Elements().emplace_back();
            RandomTree(rng, v.Elements().back(), depth + 1);
        }
        break;
    }
    default: {
        v.SetEmptyObject();
        int n = rng() % 5;
        for (int i = 0; i < n; ++i) {
            std::string key;
            RandomString(rng, key);
            RandomTree(rng, v.Members()[key], depth + 1);
        }
        break;
    }
    }
}

TEST(TjsonRoundTrip, RandomTreesAgainstPython)
{
    std::mt19937 rng(1215);
    std::vector<std::string> texts;
    std::string inPath = std::string(KL_BINARY_DIR) + "/tjson_roundtrip_in.txt";
    std::string outPath = std::string(KL_BINARY_DIR) + "/tjson_roundtrip_out.txt";
    {
        std::ofstream in(inPath, std::ios::binary);
        for (int i = 0; i < 300; ++i) {
            Value v;
            RandomTree(rng, v, 0);
            texts.push_back(v.WriteJSON());
            in << texts.back() << '\n';

            // Our own parser reads back what we wrote.
            Value back;
            ParseContext ctx;
            ASSERT_TRUE(ParseText(back, texts.back(), &ctx)) << ctx.error << " in " << texts.back();
            ASSERT_EQ(back.WriteJSON(), texts.back());
            ASSERT_EQ(back.WriteJSON("\t"), v.WriteJSON("\t"));
        }
    }
    std::string cmd = "python3 -c \"import json,sys\n"
                      "for line in open(sys.argv[1], encoding='utf-8'):\n"
                      "    v = json.loads(line)\n"
                      "    sys.stdout.write(json.dumps(v, ensure_ascii=False, sort_keys=True, separators=(',', ':')) + '\\n')\n"
                      "\" " + inPath + " > " + outPath;
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ifstream out(outPath, std::ios::binary);
    std::string line;
    size_t i = 0;
    while (std::getline(out, line)) {
        ASSERT_LT(i, texts.size());
        EXPECT_EQ(line, texts[i]);
        ++i;
    }
    EXPECT_EQ(i, texts.size());
}

// Documents large enough that the parse's storage comes from blocks mapped in huge pages (a
// mapping of a megabyte and more) read back exactly like small ones, and parts taken out of
// them outlive the document.
TEST(TjsonRoundTrip, LargeDocumentsOnMappedBlocks)
{
    std::mt19937 rng(4021);
    for (int round = 0; round < 2; ++round) {
        Value big;
        big.SetEmptyArray();
        std::string text = "[";
        std::vector<std::string> parts;
        while (text.size() < 3 * 1024 * 1024) {
            Value v;
            RandomTree(rng, v, 0);
            parts.push_back(v.WriteJSON());
            if (text.size() > 1)
                text += ',';
            text += parts.back();
        }
        // One string longer than a block, which gets a mapping of its own.
        std::string longText(1536 * 1024 + round, 'x');
        text += ",\"" + longText + "\"]";

        Value parsed;
        ParseContext ctx;
        ASSERT_TRUE(ParseText(parsed, text, &ctx)) << ctx.error;
        ASSERT_EQ(parsed.ArraySize(), parts.size() + 1);
        for (size_t i = 0; i < parts.size(); ++i)
            ASSERT_EQ(parsed[i].WriteJSON(), parts[i]) << i;
        EXPECT_EQ(parsed[parts.size()].String().view(), longText);
        EXPECT_EQ(parsed.WriteJSON(), text);

        // A part moved out and one copied out stay valid after the document is gone.
        Value moved = std::move(parsed.Elements()[parts.size() / 2]);
        Value copied = parsed[parts.size() / 3];
        parsed = Value();
        EXPECT_EQ(moved.WriteJSON(), parts[parts.size() / 2]);
        EXPECT_EQ(copied.WriteJSON(), parts[parts.size() / 3]);
    }
}

// The mapped blocks of a freed document are kept for later ones: a document parsed into the
// blocks another one gave back leaves every document still alive as it was, and after the
// kept blocks are given back to the system parsing goes on as before.
TEST(TjsonRoundTrip, LargeDocumentsReuseTheBlocksOfFreedOnes)
{
    std::mt19937 rng(977);
    auto makeText = [&] {
        std::string text = "[";
        while (text.size() < 3 * 1024 * 1024) {
            Value v;
            RandomTree(rng, v, 0);
            if (text.size() > 1)
                text += ',';
            text += v.WriteJSON();
        }
        return text + "]";
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(makeText());
    ParseContext ctx;
    std::vector<Value> docs(4);
    ASSERT_TRUE(ParseText(docs[0], texts[0], &ctx)) << ctx.error;
    ASSERT_TRUE(ParseText(docs[1], texts[1], &ctx)) << ctx.error;
    // 2 goes into what 0 gave back while 1 lives on; 3 after the cache was emptied.
    docs[0] = Value();
    ASSERT_TRUE(ParseText(docs[2], texts[2], &ctx)) << ctx.error;
    EXPECT_EQ(docs[1].WriteJSON(), texts[1]);
    EXPECT_EQ(docs[2].WriteJSON(), texts[2]);
    docs[1] = Value();
    tjson::TrimArenaCache();
    ASSERT_TRUE(ParseText(docs[3], texts[3], &ctx)) << ctx.error;
    EXPECT_EQ(docs[2].WriteJSON(), texts[2]);
    EXPECT_EQ(docs[3].WriteJSON(), texts[3]);
}

// Number texts were read with "%d" and "%llu": a text past the int range came out wrapped
// ("3000000000" as -1294967296) where the same number saturates, and "-1" came out as 2^64 - 1
// where the number -1 is refused.
TEST(TjsonRegressions, NumberTextsConvertAsTheirNumbersDo)
{
    auto parsed = [](const char *text) {
        Value v;
        EXPECT_TRUE(v.Parse(text, text + strlen(text), nullptr)) << text;
        return v;
    };
    const struct {
        const char *number, *text;
        int32 value;
    } ints[] = {
        { "3000000000", "\"3000000000\"", 2147483647 },
        { "-2147483649", "\"-2147483649\"", -2147483647 - 1 },
        { "1e30", "\"99999999999999999999999\"", 2147483647 },
        { "-17", "\" -17 \"", -17 },
    };
    for (const auto &c : ints) {
        SCOPED_TRACE(c.text);
        int32 nNumber = 5, nText = 5;
        EXPECT_EQ(parsed(c.number).ToInt(nNumber), 0);
        EXPECT_EQ(parsed(c.text).ToInt(nText), 0);
        EXPECT_EQ(nNumber, c.value);
        EXPECT_EQ(nText, c.value);
    }

    uint64 u = 5;
    EXPECT_EQ(parsed("-1").ToUint64(u), 1);
    EXPECT_EQ(parsed("\"-1\"").ToUint64(u), 1);
    EXPECT_EQ(parsed("\" -18446744073709551615\"").ToUint64(u), 1);
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(parsed("\"-0\"").ToUint64(u), 0);
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(parsed("\"18446744073709551615\"").ToUint64(u), 0);
    EXPECT_EQ(u, ~0ull);
}

} // namespace
