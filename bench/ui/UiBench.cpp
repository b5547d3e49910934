// How long the user waits: one application of the settings (a full
// re-measure) with the range 32 to 255 at the largest size that fits, one
// tick of a run with the grid repainted, and start-up to the first shown
// window. Targets: a frame at 60 Hz (16 ms) for the first, 300 ms for start-up.
#include "bench/ui/BenchForms.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kWideRange = "32 - 255";

void ShowAndWait(MainWindow& main)
{
    main.show();
    while (!main.windowHandle() || !main.windowHandle()->isExposed()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();  // the first paint
}

void SetSize(MainWindow& main, int points)
{
    main.SizeBox->SetItemIndex(-1);
    main.SizeBox->setEditText(QString::number(points));
    main.ApplyBoxes();
}

// The largest point size at which the wide range still fits the 50 x 50 cell.
int LargestFitting(MainWindow& main)
{
    for (int points = 72; points > 1; --points) {
        SetSize(main, points);
        if (main.Model().SizeOk()) return points;
    }
    return 0;
}

void Prepare(Forms& forms)
{
    ShowAndWait(*forms.main);
    forms.model->SetRangeText(kWideRange);
    forms.main->FontBox->SetItemIndex(forms.main->FontBox->IndexOfNoCase(QString::fromLatin1(kFont)));
}

void Report(benchmark::State& state, MainWindow& main, int points)
{
    state.counters["points"] = points;
    const fc::GlyphSet* set = main.Model().GlyphSetMeasured();
    state.counters["cell_w"] = set ? set->CellWidth : 0;
    state.counters["cell_h"] = set ? set->CellHeight : 0;
    state.counters["glyphs"] = set ? static_cast<double>(set->Items.size()) : 0;
}

// The same settings again: the face and its rendered glyphs come from the cache.
void BM_ApplySettings_SameSettings(benchmark::State& state)
{
    Forms forms;
    Prepare(forms);
    const int points = LargestFitting(*forms.main);
    for (auto _ : state) forms.main->ApplyBoxes();
    Report(state, *forms.main, points);
}
BENCHMARK(BM_ApplySettings_SameSettings)->Unit(benchmark::kMillisecond);

// Sizes cycled beyond the font cache's reach: every application opens the
// face afresh and renders every glyph anew.
void BM_ApplySettings_NewSize(benchmark::State& state)
{
    Forms forms;
    Prepare(forms);
    const int largest = LargestFitting(*forms.main);
    constexpr int kSizes = 12;  // more than the cache holds
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forms.main->SizeBox->setEditText(QString::number(largest - (i++ % kSizes)));
        state.ResumeTiming();
        forms.main->ApplyBoxes();
    }
    Report(state, *forms.main, largest);
}
BENCHMARK(BM_ApplySettings_NewSize)->Unit(benchmark::kMillisecond);

// One tick of a run at the largest cell, with the grid painted as the screen would.
void BM_ConvertTick_LargestCell(benchmark::State& state)
{
    Forms forms;
    Prepare(forms);
    const int points = LargestFitting(*forms.main);
    MainWindow& main = *forms.main;
    for (auto _ : state) {
        if (!main.ConvertTimer->isActive()) {
            state.PauseTiming();
            main.StartConversion();
            state.ResumeTiming();
        }
        main.ConvertNextGlyph();
        main.Grid->repaint();
    }
    Report(state, main, points);
}
BENCHMARK(BM_ConvertTick_LargestCell)->Unit(benchmark::kMicrosecond);

// Creating the three windows and showing the main one (it measures on show).
void BM_StartUpToFirstShownWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto forms = std::make_unique<Forms>();
        ShowAndWait(*forms->main);
        state.PauseTiming();
        forms.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstShownWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // The very first start-up of the process, Qt and fontconfig included.
    const auto begin = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Font Converter"));
    // A first start, whatever the user's own stored settings say, which stay untouched.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    double coldSeconds = 0;
    {
        Forms forms;
        ShowAndWait(*forms.main);
        coldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    benchmark::RegisterBenchmark("BM_StartUpToFirstShownWindow_ColdProcess",
                                 [coldSeconds](benchmark::State& state) {
                                     for (auto _ : state) state.SetIterationTime(coldSeconds);
                                 })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
