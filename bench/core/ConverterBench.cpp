// How fast the converter measures and encodes a glyph set, against the least
// FreeType work the same glyphs need.
//
//   BM_Converter/<pt>         MeasureGlyphs, then DrawGlyph and EncodeGlyph
//                             (column scan, as a run writes the default
//                             table) for every glyph of 32 - 255,
//                             proportional, starting cold:
//                             every iteration opens the face anew and
//                             rasterises every glyph (nothing cached).
//   BM_ConverterWarm/<pt>     the same, with the process-wide font cache
//                             warm: only the measurement and the encoding.
//   BM_FreeTypePass/<pt>      opens the face, sets the size, loads
//                             (FT_LOAD_TARGET_MONO) and renders
//                             (FT_RENDER_MODE_MONO) every glyph once, closes
//                             the face. The FreeType library itself is made
//                             once, as the converter makes it once per process.
//
// DejaVu Sans from its file at 12 pt and 28 pt, 96 dpi (16 and 37 pixel ems).
#include "bench/core/FreeTypePass.h"

#include "core/Converter.h"
#include "core/Range.h"
#include "core/Text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

const std::string kFolder = "/usr/share/fonts/truetype/dejavu";
const std::string kFile = "DejaVuSans.ttf";
constexpr int kDpi = 96;

std::size_t ConvertAll(int points, const fc::FontOpener& opener)
{
    fc::FontRequest request;
    request.file = kFolder + "/" + kFile;
    request.dpi = kDpi;
    request.points = points;
    const std::shared_ptr<fc::CanvasFont> font = opener(request);
    fc::GlyphBitmap bitmap;
    const fc::GlyphSet set = fc::MeasureGlyphs(*font, fc::RangeCodes("32 - 255"), fc::kDefaultCodePage, false, bitmap);
    if (!set.SizeOk()) throw std::runtime_error("the glyph set does not fit");
    std::size_t bytes = 0;
    for (const fc::MeasuredGlyph& item : set.Items) {
        fc::DrawGlyph(*font, set, item, bitmap);
        bytes += fc::EncodeGlyph(bitmap, item, set.CellHeight, fc::Scan::Columns).Data.size();
    }
    return bytes;
}

void BM_Converter(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ConvertAll(points, fc::OpenFontUncached));
    state.counters["glyphs"] = 224;
}

void BM_ConverterWarm(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    ConvertAll(points, fc::OpenFont);
    for (auto _ : state) benchmark::DoNotOptimize(ConvertAll(points, fc::OpenFont));
}

void BM_FreeTypePass(benchmark::State& state)
{
    const int ppem = fc::bench::PixelsPerEm(static_cast<int>(state.range(0)), kDpi);
    fc::bench::FreeTypeLibrary lib;
    for (auto _ : state)
        benchmark::DoNotOptimize(fc::bench::RenderRange(lib.Get(), kFolder + "/" + kFile, ppem, 32, 255));
}

BENCHMARK(BM_Converter)->Arg(12)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypePass)->Arg(12)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConverterWarm)->Arg(12)->Arg(28)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
