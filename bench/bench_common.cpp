// The random generator against the standard library's MT19937, and the
// UTF-8 to UTF-16 conversion against the standard library's converter.
#include <benchmark/benchmark.h>

#include <codecvt>
#include <locale>
#include <random>
#include <string>

#include "framework/core/Common.h"
#include "framework/core/Random.h"

using namespace Vorn;

// Both sides seed with 4357 and count 1024 draws per iteration as items, so their items per second
// compare directly.
static void RandomNextOurs(benchmark::State& state)
{
    MersenneTwister aRandom;
    aRandom.Seed(4357);
    for (auto _ : state)
    {
        for (int i = 0; i < 1024; ++i)
            benchmark::DoNotOptimize(aRandom.Next());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(RandomNextOurs)->Name("random_next/ours");

static void RandomNextPeer(benchmark::State& state)
{
    std::mt19937 aRandom(4357);
    for (auto _ : state)
    {
        for (int i = 0; i < 1024; ++i)
            benchmark::DoNotOptimize(int(aRandom() & 0x7FFFFFFFu));
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(RandomNextPeer)->Name("random_next/peer");

static std::string SampleText()
{
    // Latin, Cyrillic, CJK and a character past the BMP, as game texts mix them.
    std::string aLine = "Pearls: 120 \xD0\x96\xD0\xB5\xD0\xBC\xD1\x87\xD1\x83\xD0\xB3 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x90\x9F\n";
    std::string aText;
    // Repeats the line until the text reaches 64 KiB; the last copy can overshoot by less than one
    // line.
    while (aText.size() < 64 * 1024)
        aText += aLine;
    return aText;
}

static void Utf8ToUtf16Ours(benchmark::State& state)
{
    std::string aText = SampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(StringToWString(aText));
    // Counted in UTF-8 input bytes on both sides, so the byte rates compare.
    state.SetBytesProcessed(state.iterations() * int64_t(aText.size()));
}
BENCHMARK(Utf8ToUtf16Ours)->Name("utf8_to_utf16/ours");

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
static void Utf8ToUtf16Peer(benchmark::State& state)
{
    std::string aText = SampleText();
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> aConverter;
    for (auto _ : state)
        benchmark::DoNotOptimize(aConverter.from_bytes(aText));
    state.SetBytesProcessed(state.iterations() * int64_t(aText.size()));
}
#pragma GCC diagnostic pop
BENCHMARK(Utf8ToUtf16Peer)->Name("utf8_to_utf16/peer");

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
