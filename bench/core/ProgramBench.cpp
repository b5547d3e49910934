// The program scanner (--range-from, the desktop's From a Program..., the
// page's program) on the worst program for it: every character distinct
// and lacking from the code page, so that each one is a new entry of the
// warning's count. Its time must grow with the program's length alone.
#include "core/Range.h"
#include "core/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Print lines of distinct characters from U+0100 on (none in code page
// 1252), `bytes` long.
std::string DistinctProgram(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + 80);
    char32_t cp = 0x100;
    while (text.size() < bytes) {
        text += "Print \"";
        for (int k = 0; k < 60; ++k, ++cp) {
            if (cp == 0xD800) cp = 0xE000;  // no surrogates
            if (cp > 0x10FFFF) cp = 0x100;
            fc::AppendUtf8(text, cp);
        }
        text += "\"\n";
    }
    return text;
}

void BM_ProgramCodesDistinct(benchmark::State& state)
{
    const std::string program = DistinctProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fc::CodesOfProgram(program, 1252));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(program.size()));
    state.SetComplexityN(state.range(0));
}

}  // namespace

// 64 KB to the 16 MB a program may be: about 20,000 to 1,100,000 distinct characters.
BENCHMARK(BM_ProgramCodesDistinct)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 16 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
