// libFuzzer target: a whole conversion of a font file, from the bytes through
// FreeType, the measurement, the encoders and the writer. Every input must end
// in a clean fc::Error or in a well-formed include text; anything else (a
// crash, a sanitizer report, another exception, a malformed text) is a find.
// The options come from a hash of the bytes, so a mutation also varies them.
#include "core/font/Font.h"
#include "core/Text.h"
#include "run/Run.h"
#include "tests/fuzz/IncludeTextCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// FreeType opens faces from a path: the input goes into one temporary file
// per process, removed at exit.
std::string& FontPath()
{
    static std::string path;
    return path;
}

void RemoveFontFile()
{
    ::unlink(FontPath().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/fc-fuzz-font-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();
    }
    ::close(fd);
    FontPath() = name;
    std::atexit(RemoveFontFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (FILE* f = std::fopen(FontPath().c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    } else {
        std::abort();
    }

    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;

    fc::TypedSettings typed;
    typed.fontFile = FontPath();
    typed.size = "9";  // 12 pixels at 96 dpi: the size of the bitmap seeds
    static const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    typed.style = kStyles[(hash >> 3) & 3];
    typed.options.fixedWidth = hash & 1;
    typed.options.form = hash & 2 ? fc::TableForm::Cdata : fc::TableForm::Code;
    typed.options.scan = (hash >> 2) & 1 ? fc::Scan::Rows : fc::Scan::Columns;
    typed.range = (hash >> 5) & 1 ? "32 - 255" : "32 - 126";
    const fc::ParsedSettings parsed = fc::ParseSettings(typed);
    if (!parsed.Ok()) {
        std::fprintf(stderr, "the fixed settings were refused: %s\n", parsed.FirstError().c_str());
        std::abort();
    }

    std::string text;
    try {
        text = fc::Convert(*parsed.request, fc::OpenFontUncached).text;
    } catch (const fc::Error&) {
        return 0;  // a clean refusal
    }
    const std::string problem = fc::test::IncludeTextProblem(text);
    if (!problem.empty()) {
        std::fprintf(stderr, "malformed include text: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
