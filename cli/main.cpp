// font-converter-cli: the converter for build scripts. It parses the command
// line, runs the same conversion as the desktop program and delivers the
// bytes; every message goes to standard error, prefixed with the program name.
#include "cli/CliOptions.h"
#include "run/OutputFile.h"

#include "core/Canvas.h"
#include "core/Text.h"
#include "run/Run.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Complain(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", fc::cli::kProgramName, message.c_str());
}

int Run(const fc::cli::CliOptions& opt) {
    using fc::cli::Action;
    switch (opt.action) {
    case Action::Help:
        fc::WriteAll(STDOUT_FILENO, fc::cli::UsageText(), "standard output");
        return 0;
    case Action::Version:
        fc::WriteAll(STDOUT_FILENO, fc::cli::VersionText(), "standard output");
        return 0;
    case Action::ListFonts: {
        std::string text;
        for (const auto& name : fc::FontList()) text += name + "\n";
        fc::WriteAll(STDOUT_FILENO, text, "standard output");
        return 0;
    }
    case Action::Convert:
        break;
    }
    // The whole text is made in memory first: a failed conversion writes
    // nothing anywhere.
    const std::string text = fc::ConvertToText(opt.settings, opt.options, opt.rangeText);
    if (opt.outputPath.empty())
        fc::WriteAll(STDOUT_FILENO, text, "standard output");
    else
        fc::ReplaceFile(opt.outputPath, text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    fc::cli::CliOptions opt;
    try {
        opt = fc::cli::ParseCommandLine(args);
    } catch (const fc::cli::UsageError& e) {
        Complain(e.what());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", fc::cli::kProgramName);
        return kExitUsage;
    }
    try {
        return Run(opt);
    } catch (const std::exception& e) {
        Complain(e.what());
        return kExitFailure;
    }
}
