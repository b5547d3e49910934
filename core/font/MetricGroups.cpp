// The Windows core families and the families drawn with the same advance
// widths, shared by the font lists that look family names up (fontconfig,
// GDI): both tell a metric alias from a substitute by them.
#include "core/font/FontFiles.h"

#include <algorithm>

namespace fc {

namespace detail {

// After fontconfig's 30-metric-aliases.conf: the Liberation, Google CrOS,
// StarOffice and AMT families made to match the Microsoft ones, and the
// PostScript/URW/TeX Gyre families of the same design class (Arial was made
// on Helvetica's widths, Times New Roman on Times', Courier New on Courier's).
const std::vector<MetricGroup>& MetricGroups()
{
    static const std::vector<MetricGroup> groups{
        {"Arial",
         {"Liberation Sans", "Arimo", "Albany", "Albany AMT", "Helvetica", "Nimbus Sans", "Nimbus Sans L",
          "TeX Gyre Heros"}},
        {"Arial Narrow", {"Liberation Sans Narrow", "Helvetica Narrow", "Nimbus Sans Narrow", "TeX Gyre Heros Cn"}},
        {"Times New Roman",
         {"Liberation Serif", "Tinos", "Thorndale", "Thorndale AMT", "Times", "Nimbus Roman", "Nimbus Roman No9 L",
          "TeX Gyre Termes"}},
        {"Courier New",
         {"Liberation Mono", "Cousine", "Cumberland", "Cumberland AMT", "Courier", "Nimbus Mono PS", "Nimbus Mono L",
          "TeX Gyre Cursor"}},
        {"Cambria", {"Caladea"}},
        {"Calibri", {"Carlito"}},
        {"Georgia", {"Gelasio"}},
        {"Bookman Old Style", {"URW Bookman", "URW Bookman L", "TeX Gyre Bonum", "ITC Bookman"}},
        {"Palatino Linotype", {"P052", "URW Palladio L", "TeX Gyre Pagella", "Palatino"}},
        {"Century Schoolbook", {"C059", "Century Schoolbook L", "TeX Gyre Schola", "New Century Schoolbook"}},
    };
    return groups;
}

bool ContainsNoCase(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualNoCase(n, name); });
}

}  // namespace detail

const std::vector<std::string>& MetricCompatibleFamilies(const std::string& windowsName)
{
    static const std::vector<std::string> none;
    for (const detail::MetricGroup& group : detail::MetricGroups())
        if (EqualNoCase(group.windowsName, windowsName)) return group.families;
    return none;
}

}  // namespace fc
