// tjson parse speed against RapidJSON's DOM parse on a few MB of mixed JSON. Both sides do the
// same work in every iteration: parse the same in-memory text into a fresh document, put each
// object's members in key order, and destroy it. tjson orders members while it parses; the
// anchor runs RapidJSON's ordinary DOM parse (Document::Parse with the default flags, strings
// copied into the document's pool) and then a stable insertion sort of every object's members.
// Each pair runs twice: with the heap warm from the previous iteration, and with a fresh heap
// (freed memory handed back to the system before each iteration, outside the timing).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <random>
#include <string>

#include <rapidjson/document.h>

#include "tjson/tjson.h"

namespace {

void AppendValue(std::mt19937 &rng, std::string &out, int depth)
{
    int kind = depth > 3 ? rng() % 4 : rng() % 6;
    switch (kind) {
    case 0: out += (rng() & 1) ? "true" : "null"; break;
    case 1: out += std::to_string(int(rng() % 100000) - 50000); break;
    case 2: out += std::to_string((rng() % 1000000) / 997.0); break;
    case 3: {
        static const char *words[] = { "relay", "ping", "cluster", "caf\\u00e9", "tab\\tbed", "alpha", "beta", "\\\"quoted\\\"" };
        out += '"';
        int n = 1 + rng() % 4;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ' ';
            out += words[rng() % 8];
        }
        out += '"';
        break;
    }
    case 4: {
        out += '[';
        int n = rng() % 8;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ',';
            AppendValue(rng, out, depth + 1);
        }
        out += ']';
        break;
    }
    default: {
        out += '{';
        int n = rng() % 8;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ',';
            out += "\"key" + std::to_string(rng() % 50) + "_" + std::to_string(i) + "\":";
            AppendValue(rng, out, depth + 1);
        }
        out += '}';
        break;
    }
    }
}

const std::string &MixedJSON()
{
    static const std::string s_Text = [] {
        std::mt19937 rng(42);
        std::string out = "[";
        while (out.size() < 4 * 1024 * 1024) {
            if (out.size() > 1)
                out += ",\n";
            out += "{\"id\":" + std::to_string(rng()) + ",\"item\":";
            AppendValue(rng, out, 0);
            out += ",\"list\":";
            AppendValue(rng, out, 1);
            out += "}";
        }
        out += "]";
        return out;
    }();
    return s_Text;
}

void FreshHeap(benchmark::State &state, bool bFresh)
{
    if (!bFresh)
        return;
    state.PauseTiming();
    malloc_trim(0);
    // tjson's own cache of large arena blocks goes back too.
    tjson::TrimArenaCache();
    state.ResumeTiming();
}

void TjsonParse(benchmark::State &state, bool bFresh)
{
    const std::string &text = MixedJSON();
    for (auto _ : state) {
        FreshHeap(state, bFresh);
        tjson::Value v;
        tjson::ParseContext ctx;
        bool ok = v.Parse(text.data(), text.data() + text.size(), &ctx);
        if (!ok)
            state.SkipWithError(ctx.error.c_str());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Byte order of the keys, the order tjson keeps (the bench's keys hold no NUL).
bool KeyLess(const rapidjson::Value &a, const rapidjson::Value &b)
{
    size_t na = a.GetStringLength(), nb = b.GetStringLength();
    int c = memcmp(a.GetString(), b.GetString(), na < nb ? na : nb);
    return c < 0 || (c == 0 && na < nb);
}

// Every object's members in key order (stable), depth first.
void SortMembers(rapidjson::Value &v)
{
    if (v.IsArray()) {
        for (auto &e : v.GetArray())
            SortMembers(e);
        return;
    }
    if (!v.IsObject())
        return;
    auto *pMembers = &*v.MemberBegin();
    const rapidjson::SizeType n = v.MemberCount();
    for (rapidjson::SizeType i = 1; i < n; ++i)
        for (rapidjson::SizeType j = i; j > 0 && KeyLess(pMembers[j].name, pMembers[j - 1].name); --j) {
            pMembers[j].name.Swap(pMembers[j - 1].name);
            pMembers[j].value.Swap(pMembers[j - 1].value);
        }
    for (rapidjson::SizeType i = 0; i < n; ++i)
        SortMembers(pMembers[i].value);
}

void RapidJsonDomParse(benchmark::State &state, bool bFresh)
{
    const std::string &text = MixedJSON();
    for (auto _ : state) {
        FreshHeap(state, bFresh);
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        if (d.HasParseError())
            state.SkipWithError("rapidjson parse error");
        SortMembers(d);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_TjsonParse(benchmark::State &state) { TjsonParse(state, false); }
void BM_TjsonParseFreshHeap(benchmark::State &state) { TjsonParse(state, true); }
void BM_RapidJsonDomParse(benchmark::State &state) { RapidJsonDomParse(state, false); }
void BM_RapidJsonDomParseFreshHeap(benchmark::State &state) { RapidJsonDomParse(state, true); }

} // namespace

BENCHMARK(BM_TjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TjsonParseFreshHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDomParseFreshHeap)->Unit(benchmark::kMillisecond);
