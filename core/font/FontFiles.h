// Inside the font backend: where a font file is, and the FreeType side that
// opens it, for the family look-ups (fontconfig, GDI, none) to share.
#pragma once

#include "core/font/Font.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fc::detail {

// A face of a font file: the file and the face's index in it.
struct Located {
    std::string file;
    int index = 0;
    std::vector<std::string> families;  // the matched font's family names, main one first
};

// Opens the face with FreeType at the request's size and style. Through a
// cache of recent fonts unless `fresh`: the open file and its faces are
// kept while its identity on disk (device, inode, size, modification time)
// stays the same. Throws Error like OpenFont.
std::shared_ptr<CanvasFont> OpenFileFont(const FontRequest& request, const Located& where, bool fresh = false);

// For tests: called with the file's path before each read FreeType makes
// of a font file it reads as it needs it, or before a file is read whole
// (Windows, the web page), so that a test can change the file in the middle
// of a FreeType call or of the read, at a moment it chooses. Empty (the
// default): nothing is called.
void SetFontReadHookForTests(std::function<void(const std::string& path)> hook);

// The size check every request passes before a font is looked for.
void CheckSize(const FontRequest& request);

// A family name's font, from the font list this build has (fontconfig,
// GDI, or none: then it throws NoFontListMessage()). `fresh` as for
// OpenFileFont.
std::shared_ptr<CanvasFont> OpenFamilyFont(const FontRequest& request, bool fresh);

// The Windows core families (Arial, Times New Roman, ...) and the families
// drawn with the same advance widths (MetricGroups.cpp), for the font lists
// that look names up.
struct MetricGroup {
    const char* windowsName;
    std::vector<std::string> families;
};
const std::vector<MetricGroup>& MetricGroups();
// Whether `names` holds `name`, ASCII letters compared without regard to case.
bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name);

}  // namespace fc::detail
