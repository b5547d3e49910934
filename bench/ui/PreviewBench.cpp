// What the Preview window costs the program's one thread, for a large
// table: 224 glyphs of 50 x 40 pixels (codes 32 to 255, every byte set).
// Each benchmark is one interaction - a key typed into the sample text, a
// magnification step, a change of the display size, the window made
// narrower, the data window's text replaced as a Convert replaces it - timed
// as CPU time of the main thread from the event to the window painted again.
// Work done on other threads is not counted; waiting for it is not either
// (the main thread sleeps in the event loop meanwhile). Target: one frame at
// 60 Hz, 16 ms, for every interaction.
#include "bench/ui/BenchForms.h"
#include "writer/Writer.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 50;
constexpr int kHeight = 40;

// The include text of the large table, written by the writer itself.
std::string LargeTable()
{
    fc::EncodedTable table;
    table.names = {"Bench", fc::FontStyle::Regular, 30};
    table.CellWidth = kWidth;
    table.CellHeight = kHeight;
    const int bands = (kHeight + 7) / 8;
    std::uint32_t seed = 12345;
    for (int code = 32; code <= 255; ++code) {
        fc::EncodedGlyph glyph;
        glyph.Code = static_cast<std::uint8_t>(code);
        glyph.Width = kWidth;
        glyph.Data = fc::HexText(kWidth);
        for (int i = 0; i < kWidth * bands; ++i) {
            seed = seed * 1103515245u + 12345u;
            glyph.Data += "," + fc::HexText((seed >> 16) & 0xFF);
        }
        glyph.DataCount = 1 + kWidth * bands;
        table.glyphs.push_back(std::move(glyph));
    }
    return fc::WriteIncludeFile(table);
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Lets every pending event run, sleeping (not spinning) while the preview
// waits for work of its own, then paints the window.
void Settle(PreviewWindow& preview)
{
    QCoreApplication::processEvents();
    while (preview.Pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    preview.repaint();
}

// The preview shown over the large table, settled.
void Open(Forms& forms)
{
    const std::string text = LargeTable();
    forms.data->TableBox->Clear();
    forms.data->TableBox->Append(text);
    PreviewWindow& preview = forms.Preview();
    preview.show();
    while (!preview.windowHandle() || !preview.windowHandle()->isExposed()) QCoreApplication::processEvents();
    Settle(preview);
    if (preview.Table().glyphs.size() != 224 || !preview.Table().Valid())
        throw std::runtime_error("not the large table");
}

// Times one interaction, from the event to the window painted again.
template <class Action>
void Time(benchmark::State& state, PreviewWindow& preview, Action&& action)
{
    for (auto _ : state) {
        const double begin = ThreadSeconds();
        action();
        Settle(preview);
        state.SetIterationTime(ThreadSeconds() - begin);
    }
}

void BM_Preview_SampleKeystroke(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    QLineEdit* sample = forms.Preview().SampleText;
    int i = 0;
    Time(state, forms.Preview(), [&] {
        // A character typed, or taken back: the line stays about as long.
        if (i++ % 2 == 0)
            sample->insert(QStringLiteral("A"));
        else
            sample->backspace();
    });
}
BENCHMARK(BM_Preview_SampleKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Preview_MagnificationStep(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    QSpinBox* magnification = forms.Preview().Magnification;
    // Up and down through 3x to 5x, one step at a time.
    constexpr int kSteps[] = {3, 4, 5, 4};
    int i = 0;
    Time(state, forms.Preview(), [&] { magnification->setValue(kSteps[i++ % 4]); });
}
BENCHMARK(BM_Preview_MagnificationStep)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Preview_DisplaySizeStep(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    QSpinBox* width = forms.Preview().DisplayWidth;
    int i = 0;
    Time(state, forms.Preview(), [&] { width->setValue(128 + (i++ % 2)); });
}
BENCHMARK(BM_Preview_DisplaySizeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Preview_WindowNarrower(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    PreviewWindow& preview = forms.Preview();
    const QSize size = preview.size();
    int i = 0;
    Time(state, preview, [&] { preview.resize(size - QSize(i++ % 2 ? 0 : 120, 0)); });
}
BENCHMARK(BM_Preview_WindowNarrower)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a Convert does to the data window at its end: the text emptied and
// the new table appended. Without the preview, for comparison.
void ReplaceText(Forms& forms, const std::string& text)
{
    forms.data->TableBox->Clear();
    forms.data->TableBox->Append(text);
}

void BM_Convert_PreviewClosed(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    forms.Preview().hide();
    const std::string text = LargeTable();
    Time(state, forms.Preview(), [&] { ReplaceText(forms, text); });
}
BENCHMARK(BM_Convert_PreviewClosed)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Convert_PreviewOpen(benchmark::State& state)
{
    Forms forms;
    Open(forms);
    const std::string text = LargeTable();
    Time(state, forms.Preview(), [&] { ReplaceText(forms, text); });
}
BENCHMARK(BM_Convert_PreviewOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Font Converter"));
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
