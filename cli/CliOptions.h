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
    Settings settings;          // font, file, style text, size text, dpi
    Options options;            // the desktop program's defaults plus the flags
    std::string rangeText = kDefaultRangeText;
    std::string outputPath;     // empty: standard output
    std::string checkPath;      // --check: the include file to read ("-": standard input)
    std::string previewPath;    // --preview: the PNG picture to write; empty: none
};

// Reads the arguments after the program name. Options with a value take it
// from the next argument or after "=" ("--size 12", "--size=12"). Throws
// UsageError for an unknown option, a missing value, a size or dpi that is
// not an integer, a style that is not one of the four names, or a dpi out of
// range. --help and --version win over bad values, not over unknown options.
CliOptions ParseCommandLine(const std::vector<std::string_view>& args);

// The --help text.
std::string UsageText();
// The --version line.
std::string VersionText();

} // namespace fc::cli
