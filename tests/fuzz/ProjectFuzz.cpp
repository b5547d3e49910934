// libFuzzer target for the project reader. Any bytes as a project's text,
// read against the test fonts' folder (so that its font files are there):
// the reader either refuses with a ProjectError on a line inside the text
// or gives a project; the list of files a text names never throws. A
// project it gives, written again, is either refused before any text is
// made or reads back to itself: the writer never makes a project its own
// reader refuses, and a second write is the first one byte for byte.
#include "run/Project.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string folder = FC_TEST_FONTS;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    for (const fc::ProjectFileName& name : fc::ProjectFileNames(text))
        Require(name.line >= 1 && name.line <= lines, "a file name on a line outside the text");
    fc::Project project;
    try {
        project = fc::ReadProject(text, folder);
    } catch (const fc::ProjectError& e) {
        Require(e.Line() >= 0 && e.Line() <= lines, "a refusal on a line outside the text");
        return 0;
    }
    std::string written;
    try {
        written = fc::WriteProject(project, folder);
    } catch (const fc::Error&) {
        return 0;  // refused before any text: nothing written
    }
    fc::Project again;
    try {
        again = fc::ReadProject(written, folder);
    } catch (const fc::ProjectError& e) {
        std::fprintf(stderr, "the written project does not read back: %s\n%s", e.what(), written.c_str());
        std::abort();
    }
    Require(fc::WriteProject(again, folder) == written, "the project read back writes another text");
    Require(again.fixes.size() == project.fixes.size(), "the project read back has other fixes");
    return 0;
}
