// Reading a table back (what --check does) against converting it. Both take
// the same large tables: 222 to 224 glyphs in a cell at or next to the 50 x 50
// limit.
//
//   BM_Convert/<table>   fc::Convert, font cache warm (only measuring,
//                        encoding and writing: the converter's best case)
//   BM_Check/<table>     ReadIncludeFile of that text: parse, check every
//                        rule, decode every glyph's pixels
//   BM_Preview/<table>   DrawPreview and EncodePng of the decoded table
//
// Tables: the tall fixture font (50 x 50 cell, 222 glyphs: it has no room
// for its two oversized letters), Liberation Sans 34 pt (50 high, 224
// glyphs) and DejaVu Sans 29 pt (50 wide, 224 glyphs).
#include "preview/Picture.h"
#include "run/Run.h"
#include "writer/Reader.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

struct Table {
    const char* fontName;
    const char* fontFile;
    const char* size;
    const char* range;
    bool rows;
};

const Table kTables[] = {
    {"", FC_TEST_FONTS "/tall.bdf", "36", "32 - 72, 74 - 76, 78 - 255", true},
    {"Liberation Sans", "", "34", "32 - 255", false},
    {"DejaVu Sans", "", "29", "32 - 255", true},
};

std::string Convert(const Table& t)
{
    fc::TypedSettings typed;
    typed.font = t.fontName;
    typed.fontFile = t.fontFile;
    typed.size = t.size;
    typed.range = t.range;
    typed.options.scan = t.rows ? fc::Scan::Rows : fc::Scan::Columns;
    const fc::ParsedSettings parsed = fc::ParseSettings(typed);
    if (!parsed.Ok()) throw std::runtime_error(parsed.FirstError());
    return fc::Convert(*parsed.request).text;
}

void BM_Convert(benchmark::State& state)
{
    const Table& t = kTables[state.range(0)];
    Convert(t);  // warms the font cache
    for (auto _ : state) benchmark::DoNotOptimize(Convert(t));
}

void BM_Check(benchmark::State& state)
{
    const std::string text = Convert(kTables[state.range(0)]);
    if (!fc::ReadIncludeFile(text).Valid()) throw std::runtime_error("the table does not read back");
    std::size_t glyphs = 0;
    for (auto _ : state) {
        const fc::DecodedTable table = fc::ReadIncludeFile(text);
        glyphs = table.glyphs.size();
        benchmark::DoNotOptimize(table);
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Preview(benchmark::State& state)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(Convert(kTables[state.range(0)]));
    for (auto _ : state) benchmark::DoNotOptimize(fc::EncodePng(fc::DrawPreview(table)));
}

BENCHMARK(BM_Convert)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
