// font-converter-cli: the converter for build scripts. It parses the command
// line, runs the same conversion as the desktop program and delivers the
// bytes; every message goes to standard error, prefixed with the program name.
#include "cli/CliOptions.h"
#include "run/InputFile.h"
#include "run/OutputFile.h"
#include "run/Platform.h"

#include "core/Style.h"
#include "core/Text.h"
#include "platform/Path.h"
#include "preview/Picture.h"
#include "run/Project.h"
#include "run/Run.h"
#include "session/Session.h"
#include "writer/Reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Complain(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", fc::cli::kProgramName, message.c_str());
}

// The picture is drawn from the bytes read back, not from the converter's
// bitmaps, and replaces the file only once it is whole.
// A picture never lands on the include file it was drawn from.
void WritePreview(const std::string& path, const fc::DecodedTable& table, const std::string& checked)
{
    const fc::SourceFile source = checked == "-" ? fc::SourceFile::StandardInput("checked file")
                                                 : fc::SourceFile::AtPath(checked, "checked file");
    fc::ReplaceFile(path, fc::EncodePng(fc::DrawPreview(table)), source);
}

// --check: a summary when the table is sound, every problem otherwise.
int Check(const fc::cli::CliOptions& opt)
{
    const std::string text = fc::ReadIncludeText(opt.checkPath);
    const std::string shown = opt.checkPath == "-" ? "<stdin>" : fc::VisiblePath(opt.checkPath);
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    std::string report;
    for (const auto& p : fc::ReadingOrder(table))
        report += shown + ":" + std::to_string(p.line) + ": " +
                  (p.kind == fc::ReadProblem::Kind::Warning ? "warning: " : "") + p.message + "\n";
    if (table.moreProblems > 0)
        report += shown + ": ... and " + std::to_string(table.moreProblems) + " more problem" +
                  (table.moreProblems == 1 ? "" : "s") + "\n";
    fc::WriteAll(STDERR_FILENO, report, "standard error");
    if (!table.Valid()) return kExitFailure;
    if (!opt.previewPath.empty()) WritePreview(opt.previewPath, table, opt.checkPath);
    fc::WriteAll(STDOUT_FILENO, shown + ": " + fc::Summary(table) + "\n", "standard output");
    return 0;
}

void Warn(const std::string& message)
{
    std::fprintf(stderr, "%s: warning: %s\n", fc::cli::kProgramName, message.c_str());
}

// What names a table in a message: the font, the style and the size.
std::string TableLabel(const fc::ConversionRequest& request)
{
    const std::string& font = request.font.file.empty() ? request.font.name : request.font.file;
    return fc::Quoted(font) + " " + fc::StyleName(request.font.style) + " " + fc::SizeLabel(request);
}

// Every file the run reads, which no file it writes may replace: the
// table's font, each glyph's font, the program (--range-from) and the
// project (--project).
fc::SourceFile Inputs(const fc::cli::CliOptions& opt, const fc::ConversionRequest& request)
{
    fc::SourceFile inputs = fc::InputsOf(request);
    if (opt.typed.program && !opt.typed.programName.empty()) inputs.Add(opt.typed.programName, "program");
    if (!opt.projectPath.empty()) inputs.Add(opt.projectPath, "project file");
    return inputs;
}

// One table of the batch to DIR/<table name>.inc, byte for byte what the
// single run writes; returns the message of its failure, or "".
std::string WriteTable(const fc::cli::CliOptions& opt, const fc::ConversionRequest& request,
                       std::vector<std::string>& warnings)
{
    try {
        // A size too large is said with the largest size that fits, as every front end says it.
        const fc::Conversion conversion = fc::ConvertMeasured(fc::MeasureToConvert(request));
        warnings = conversion.warnings;
        // The table name holds letters, digits and "_" only.
        const std::string name = fc::TableName(conversion.names);
        // Joined as UTF-8, or the folder's other letters would be lost on Windows.
        const std::string joined = fc::Utf8FromPath(fc::PathFromUtf8(opt.outputDir) / fc::PathFromUtf8(name + ".inc"));
        fc::ReplaceFile(joined, conversion.text, Inputs(opt, request));
        return "";
    } catch (const std::exception& e) {
        return TableLabel(request) + ": " + e.what();
    }
}

// Every table of the batch. A table that fails is reported and the rest go
// on. Each style is one worker's job (its face is opened once, its sizes
// follow one another); styles run side by side on the machine's processors.
// The reports come in the order of the tables.
int RunBatch(const fc::cli::CliOptions& opt)
{
    // Once, before any table: a folder every table would fail on fails once.
    fc::PrepareOutputFolder(opt.outputDir);
    const std::vector<fc::ConversionRequest>& tables = opt.tables;
    // The tables of one style follow one another: each run of them is a job.
    std::vector<std::pair<std::size_t, std::size_t>> jobs;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (jobs.empty() || tables[jobs.back().first].font.style != tables[i].font.style) jobs.emplace_back(i, i);
        jobs.back().second = i + 1;
    }
    std::vector<std::string> failures(tables.size());
    std::vector<std::vector<std::string>> warnings(tables.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t job = next++; job < jobs.size(); job = next++)
            for (std::size_t i = jobs[job].first; i < jobs[job].second; ++i)
                failures[i] = WriteTable(opt, tables[i], warnings[i]);
    };
    const std::size_t workers = std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
    for (auto& thread : threads) thread.join();

    int status = 0;
    // A warning most tables share (the codes a font lacks) is said once.
    std::vector<std::string> said;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (const std::string& warning : warnings[i]) {
            if (std::find(said.begin(), said.end(), warning) != said.end()) continue;
            said.push_back(warning);
            Warn(TableLabel(tables[i]) + ": " + warning);
        }
        if (failures[i].empty()) continue;
        Complain(failures[i]);
        status = kExitFailure;
    }
    return status;
}

// The conflicts of a project's fixes with this conversion: each with both
// pictures; they stop the run unless --keep-fixes or --drop-fixes says what
// to do. Returns whether the run goes on.
bool ReportFixes(const fc::SettledFixes& settled)
{
    for (const fc::FixLine& line : fc::FixLines(settled)) (line.error ? Complain : Warn)(line.text);
    for (const std::string& problem : settled.outcome.problems) Complain(problem);
    if (!settled.Stops()) return true;
    if (!settled.open.empty() && settled.outcome.problems.empty())
        Complain(fc::ConflictCount(settled.open.size()) +
                 " with this conversion: nothing written; give --keep-fixes to apply them all the same, or "
                 "--drop-fixes to draw the glyphs afresh");
    return false;
}

// The project's fixes settled into the measurement as the options say.
fc::SettledFixes SettleFixes(const fc::cli::CliOptions& opt, fc::Measurement& measured)
{
    fc::FixAnswers answers;
    answers.all = opt.conflicts;
    return fc::SettleFixes(measured, opt.project ? opt.project->fixes : std::vector<fc::GlyphFix>(), answers);
}

// The settings as a project states them: the one table's size and style.
fc::TypedSettings ProjectSettings(const fc::cli::CliOptions& opt)
{
    fc::TypedSettings settings = opt.typed;
    settings.size = opt.sizeTexts.front();
    settings.style = opt.styleTexts.front();
    return settings;
}

// --take-edits: the include file edited elsewhere, against the project's
// conversion; the project is replaced once the fixes are all made.
int TakeEdits(const fc::cli::CliOptions& opt)
{
    const fc::ConversionRequest& request = opt.tables.front();
    const std::string editedText = fc::ReadIncludeText(opt.takeEditsPath);
    const fc::DecodedTable edited = fc::ReadIncludeFile(editedText);
    fc::Measurement measured = fc::MeasureToConvert(request);
    const fc::SettledFixes settled = SettleFixes(opt, measured);
    if (!ReportFixes(settled)) return kExitFailure;
    fc::Project project;
    project.settings = ProjectSettings(opt);
    try {
        project.fixes = fc::FixesOfEditedTable(measured, settled, edited);
    } catch (const fc::Error& e) {
        throw fc::Error(fc::VisiblePath(opt.takeEditsPath) + ": " + e.what());
    }
    fc::SaveProject(project, opt.projectPath);
    const std::size_t count = project.fixes.size();
    fc::WriteAll(STDOUT_FILENO,
                 fc::VisiblePath(opt.projectPath) + ": " + std::to_string(count) +
                     (count == 1 ? " fixed glyph" : " fixed glyphs") +
                     (count > 0 ? " (codes " + fc::FixCodesText(project.fixes) + ")" : std::string()) + "\n",
                 "standard output");
    return 0;
}

// A collection of scalable faces converted without --face: its first face
// is drawn, and the person learns the others are there.
void WarnOfCollection(const fc::FontRequest& font)
{
    if (font.file.empty() || !font.face.empty()) return;
    std::vector<fc::FontFileFace> faces;
    try {
        faces = fc::FontFileFaces(font.file);
    } catch (const fc::Error&) {
        return;  // opening the font says what is wrong with it
    }
    if (faces.size() < 2 || !faces.front().scalable) return;
    Warn(fc::Quoted(font.file) + " holds " + std::to_string(faces.size()) + " faces: " + fc::FaceListText(faces) +
         "; converting the first; choose one with --face NAME or --face N");
}

int Run(const fc::cli::CliOptions& opt)
{
    using fc::cli::Action;
    switch (opt.action) {
    case Action::Help: fc::WriteAll(STDOUT_FILENO, fc::cli::UsageText(), "standard output"); return 0;
    case Action::Version: fc::WriteAll(STDOUT_FILENO, fc::cli::VersionText(), "standard output"); return 0;
    case Action::ListFonts: {
        std::string text;
        for (const auto& name : fc::FontList()) text += name + "\n";
        fc::WriteAll(STDOUT_FILENO, text, "standard output");
        return 0;
    }
    case Action::Check: return Check(opt);
    case Action::Convert: break;
    }
    // The picture would otherwise replace the table just written.
    if (!opt.outputPath.empty() && !opt.previewPath.empty() && fc::SameOutputTarget(opt.outputPath, opt.previewPath))
        throw fc::Error("-o and --preview name the same file " + fc::QuotePath(opt.outputPath));
    for (const std::string& warning : opt.warnings) Warn(warning);
    const fc::ConversionRequest& request = opt.tables.front();
    WarnOfCollection(request.font);
    if (opt.IsBatch()) return RunBatch(opt);
    if (!opt.takeEditsPath.empty()) return TakeEdits(opt);
    const bool saving = !opt.saveProjectPath.empty();
    if (saving && (fc::SameOutputTarget(opt.saveProjectPath, opt.outputPath) ||
                   fc::SameOutputTarget(opt.saveProjectPath, opt.previewPath)))
        throw fc::Error("--save-project names the same file as -o or --preview: " + fc::QuotePath(opt.saveProjectPath));
    // The whole text is made in memory first: a failed conversion writes
    // nothing anywhere.
    fc::Measurement measured = fc::MeasureToConvert(request);
    const fc::SettledFixes settled = SettleFixes(opt, measured);
    if (!ReportFixes(settled)) return kExitFailure;
    const fc::Conversion conversion = fc::ConvertMeasured(std::move(measured));
    for (const std::string& warning : conversion.warnings) Warn(warning);
    const std::string& text = conversion.text;
    std::string picture;
    if (!opt.previewPath.empty()) {
        const fc::DecodedTable table = fc::ReadIncludeFile(text);
        for (const auto& p : table.problems)
            if (p.kind == fc::ReadProblem::Kind::Error)
                throw fc::Error("the converted table does not read back: line " + std::to_string(p.line) + ": " +
                                p.message);
        picture = fc::EncodePng(fc::DrawPreview(table));
    }
    // The project's text before any file is written: a setting it cannot
    // keep leaves every file as it was.
    std::string projectText;
    if (saving) {
        fc::Project project;
        project.settings = ProjectSettings(opt);
        // A kept fix is saved made anew over the new drawing: the project converts again without asking.
        project.fixes = settled.fixes;
        projectText = fc::WriteProject(project, fc::ProjectFolder(opt.saveProjectPath));
    }
    // Every target is checked before any is written: a picture or a project
    // that may not replace an input leaves no table behind either. The
    // project saved may replace the project read (that is saving it again),
    // nothing else the run reads.
    const fc::SourceFile source = Inputs(opt, request);
    fc::SourceFile projectSource = fc::InputsOf(request);
    if (opt.typed.program && !opt.typed.programName.empty()) projectSource.Add(opt.typed.programName, "program");
    if (!opt.outputPath.empty()) fc::CheckTarget(opt.outputPath, source);
    if (!opt.previewPath.empty()) fc::CheckTarget(opt.previewPath, source);
    if (saving) fc::CheckTarget(opt.saveProjectPath, projectSource);
    // Saving a project sends the table out only where -o says.
    if (opt.outputPath.empty() && !saving)
        fc::WriteAll(STDOUT_FILENO, text, "standard output");
    else if (!opt.outputPath.empty())
        fc::ReplaceFile(opt.outputPath, text, source);
    if (!opt.previewPath.empty()) fc::ReplaceFile(opt.previewPath, picture, source);
    if (saving) fc::ReplaceFile(opt.saveProjectPath, projectText, projectSource);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The table's CR LF and a PNG on standard output as they are, and
    // arguments as UTF-8 whatever the ANSI code page holds (Windows).
    fc::SetBinaryStdio();
    const std::vector<std::string> utf8Args = fc::CommandLineArguments(argc, argv);
    const std::vector<std::string_view> args(utf8Args.begin(), utf8Args.end());
    fc::cli::CliOptions opt;
    try {
        opt = fc::cli::ParseCommandLine(args);
    } catch (const fc::cli::UsageError& e) {
        Complain(e.what());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", fc::cli::kProgramName);
        return kExitUsage;
    } catch (const std::exception& e) {
        // A file an option names cannot be read (a project, --range-from):
        // the command line itself is sound.
        Complain(e.what());
        return kExitFailure;
    }
    try {
        return Run(opt);
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitFailure;
    }
}
