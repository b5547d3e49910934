// The command line of font-converter-cli, parsed into settings the one
// conversion path (fc::ConvertToText) takes.
#pragma once

#include "core/Converter.h"
#include "run/Run.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fc::cli {

inline constexpr const char* kProgramName = "font-converter-cli";

// A dots-per-inch value outside this range is a typing error, not a screen.
inline constexpr int kMinDpi = 36;
inline constexpr int kMaxDpi = 1200;

// The command line itself is wrong: the process exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Action { Convert, Check, ListFonts, Help, Version };

struct CliOptions {
    Action action = Action::Convert;
    Settings settings;          // font, file, dpi, code page; style and size of the first table
    Options options;            // the desktop program's defaults plus the flags
    std::string rangeText = kDefaultRangeText;
    std::string outputPath;     // empty: standard output
    std::string checkPath;      // --check: the include file to read ("-": standard input)
    std::string previewPath;    // --preview: the PNG picture to write; empty: none
    // --size and --style lists as given (one item each by default).
    std::vector<std::string> sizeTexts{"10"};
    std::vector<std::string> styleTexts{"Regular"};
    std::string outputDir;      // --output-dir: each table to DIR/<table name>.inc

    // The settings of every table: each style with each size, style by style.
    std::vector<Settings> Tables() const;
    // A batch writes one file a table into the output folder.
    bool IsBatch() const { return !outputDir.empty(); }
};

// Reads the arguments after the program name. Options with a value take it
// from the next argument or after "=" ("--size 12", "--size=12"); --size and
// --style take comma-separated lists. Throws UsageError for an unknown
// option, a missing value, a size or dpi that is not an integer, a style that
// is not one of the four names, a dpi out of range, a code page other than
// 874 and 1250 to 1258, several tables without --output-dir, or --output-dir
// with -o. --help and --version win over bad values, not over unknown options.
CliOptions ParseCommandLine(const std::vector<std::string_view>& args);

// The --help text.
std::string UsageText();
// The --version line.
std::string VersionText();

} // namespace fc::cli
