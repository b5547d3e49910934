// What the window's project costs the program's one thread on a large
// converted table (DejaVu Sans at 28 points, codes 32 to 255: 224 glyphs in
// a cell of 43 rows, near the largest a table holds): after every change of the table the project
// reads it against the run that wrote it, to keep its fixes. Timed: a pixel
// toggled in the Preview with the fixes it makes, a key typed in the data
// window (a change that is no fix), and the check before the table goes
// (are all edits fixes? one whole conversion). Target: the first two within
// a frame at 60 Hz, 16 ms; the check, made only before a question, 100 ms.
#include "session/PreviewModel.h"
#include "ui/model/ProjectModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct NoHost : fc::HostLink {
    bool IsConnected() override { return false; }
    void SetPageNew(const std::string&) override {}
    void SetPageText(const std::string&) override {}
};
struct NoClipboard : fc::Clipboard {
    void SetText(const std::string&, int) override {}
};

// The large table converted, the Preview's model on it.
struct Desk {
    Desk() : model(host, clipboard), project(model), preview(model.Document())
    {
        model.OpenFontFile(kDejaVu);
        model.SetRangeText("32 - 255");
        model.ApplyAndMeasure({model.FontFileFamily(), "Regular", "28"});
        if (!model.SizeOk() || !model.StartRun()) return;
        while (model.ConvertNextGlyph() == fc::ui::MainModel::Tick::Converted) {
        }
        model.Deliver(model.Document().Text());
        preview.Catch();
    }
    NoHost host;
    NoClipboard clipboard;
    fc::ui::MainModel model;
    fc::ui::ProjectModel project;
    fc::PreviewModel preview;
};

bool HaveFont(benchmark::State& state)
{
    if (std::filesystem::exists(kDejaVu)) return true;
    state.SkipWithError("DejaVu Sans is not installed");
    return false;
}

bool Converted(benchmark::State& state, const Desk& d)
{
    if (d.preview.Editor().Editable()) return true;
    state.SkipWithError("the large table was not converted");
    return false;
}

void BM_PixelEditWithItsFixes(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    Desk d;
    if (!Converted(state, d)) return;
    const int glyph = d.preview.Editor().Table().Find('M');
    for (auto _ : state) {
        d.preview.Apply(d.preview.Editor().Toggle(glyph, 3, 10));
        benchmark::DoNotOptimize(d.project.Fixes().size());
    }
    state.counters["cell_height"] = d.model.Document().Table()->height;
}
BENCHMARK(BM_PixelEditWithItsFixes)->Unit(benchmark::kMillisecond);

void BM_KeyTypedInTheDataWindow(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    Desk d;
    if (!Converted(state, d)) return;
    d.preview.Apply(d.preview.Editor().Toggle(d.preview.Editor().Table().Find('M'), 3, 10));
    const int box = 0;
    std::string line = "'";
    for (auto _ : state) {
        line += 'x';
        d.model.Document().Edit({{0, 1, {line}}}, &box, true);
    }
}
BENCHMARK(BM_KeyTypedInTheDataWindow)->Unit(benchmark::kMillisecond);

void BM_AreAllEditsFixes(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    Desk d;
    if (!Converted(state, d)) return;
    bool keeps = false;
    for (auto _ : state) {
        // A pixel more: a new revision, whose answer is not known yet.
        state.PauseTiming();
        const int glyph = d.preview.Editor().Table().Find('M');
        d.preview.Apply(d.preview.Editor().Toggle(glyph, 3, 10));
        state.ResumeTiming();
        keeps = d.project.KeepsEdits();
        benchmark::DoNotOptimize(keeps);
    }
    if (!keeps) state.SkipWithError("the edits were not all fixes");
}
BENCHMARK(BM_AreAllEditsFixes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
