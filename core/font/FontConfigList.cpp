// Family names through fontconfig: the font list, and the file that draws
// a name in a style, as GDI finds the face a name asks for (with its best
// substitute when the name is not installed). The file is then drawn by
// FreeType like any font file.
#include "core/font/FontFiles.h"
#ifdef FC_FONTCONFIG_SONAME
#include "core/font/LazyLibrary.h"
#endif

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace fc {

namespace {

// The fontconfig functions this file calls, reached through one table: where
// the build loads fontconfig lazily (FC_FONTCONFIG_SONAME, its soname) the
// table is filled when a family name is first looked up or listed, so that a
// font file converts without fontconfig and its XML parser ever being mapped;
// elsewhere it holds the directly linked functions.
#define FC_FONTCONFIG_FUNCTIONS(X)                                                                                     \
    X(FcInit)                                                                                                          \
    X(FcPatternCreate)                                                                                                 \
    X(FcPatternDestroy)                                                                                                \
    X(FcPatternAddString)                                                                                              \
    X(FcPatternAddInteger)                                                                                             \
    X(FcPatternAddBool)                                                                                                \
    X(FcPatternGetString)                                                                                              \
    X(FcPatternGetInteger)                                                                                             \
    X(FcConfigSubstitute)                                                                                              \
    X(FcDefaultSubstitute)                                                                                             \
    X(FcFontMatch)                                                                                                     \
    X(FcFontList)                                                                                                      \
    X(FcFontSetDestroy)                                                                                                \
    X(FcObjectSetBuild)                                                                                                \
    X(FcObjectSetDestroy)

struct Fontconfig {
#define FC_MEMBER(function) decltype(&::function) function;
    FC_FONTCONFIG_FUNCTIONS(FC_MEMBER)
#undef FC_MEMBER
};

const Fontconfig& Fc()
{
#ifdef FC_FONTCONFIG_SONAME
    static const Fontconfig functions = [] {
        static const detail::LazyLibrary library(FC_FONTCONFIG_SONAME);
        Fontconfig table;
#define FC_LOOK_UP(function) table.function = library.Function<decltype(&::function)>(#function);
        FC_FONTCONFIG_FUNCTIONS(FC_LOOK_UP)
#undef FC_LOOK_UP
        return table;
    }();
#else
#define FC_ADDRESS(function) &::function,
    static const Fontconfig functions{FC_FONTCONFIG_FUNCTIONS(FC_ADDRESS)};
#undef FC_ADDRESS
#endif
    return functions;
}

// fontconfig's objects, each released by its own function.
struct PatternFree {
    void operator()(FcPattern* p) const { Fc().FcPatternDestroy(p); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet* o) const { Fc().FcObjectSetDestroy(o); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { Fc().FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetFree>;
using FontSet = std::unique_ptr<FcFontSet, FontSetFree>;

void InitFontconfig()
{
    static const bool ok = Fc().FcInit() == FcTrue;
    if (!ok) throw Error("fontconfig could not be initialised");
}

// The name fontconfig is asked for: "Default" stands for the framework's default face.
std::string FamilyAskedFor(const std::string& name)
{
    return name == "Default" ? "MS Sans Serif" : name;
}

// fontconfig always answers with its best substitute, as GDI does for a
// name that is not installed.
detail::Located MatchFont(const std::string& name, FontStyle style)
{
    InitFontconfig();
    const std::string family = FamilyAskedFor(name);
    const Pattern pattern(Fc().FcPatternCreate());
    if (!pattern) throw Error("fontconfig could not make a pattern");
    if (!family.empty())
        Fc().FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Fc().FcPatternAddInteger(pattern.get(), FC_WEIGHT, IsBold(style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Fc().FcPatternAddInteger(pattern.get(), FC_SLANT, IsItalic(style) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fc().FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    Fc().FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(Fc().FcFontMatch(nullptr, pattern.get(), &result));

    detail::Located found;
    FcChar8* file = nullptr;
    if (match && Fc().FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch && file) {
        found.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (Fc().FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
        FcChar8* value = nullptr;
        for (int i = 0; Fc().FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i)
            if (value) found.families.emplace_back(reinterpret_cast<const char*>(value));
    }
    if (found.file.empty()) throw Error("No installed font can stand in for " + Quoted(name));
    return found;
}

// A family's match, made once per name and style: fontconfig's answer does
// not change while the program runs, and a match costs milliseconds.
// One thread at a time talks to fontconfig: the styles of a batch look
// their families up side by side, and fontconfig's lazily made state is not
// ours to trust with that.
std::mutex& FontconfigLock()
{
    static std::mutex mutex;
    return mutex;
}

detail::Located Locate(const std::string& name, FontStyle style)
{
    static std::map<std::pair<std::string, FontStyle>, detail::Located> matches;
    const std::lock_guard<std::mutex> lock(FontconfigLock());
    const auto known = matches.find({name, style});
    if (known != matches.end()) return known->second;
    return matches.emplace(std::make_pair(name, style), MatchFont(name, style)).first->second;
}

using detail::ContainsNoCase;
using detail::MetricGroup;
using detail::MetricGroups;

}  // namespace

std::shared_ptr<CanvasFont> detail::OpenFamilyFont(const FontRequest& request, bool fresh)
{
    return OpenFileFont(request, Locate(request.name, request.style), fresh);
}

bool HasFontList()
{
    return true;
}

std::string NoFontListMessage()
{
    return "";
}

std::vector<std::string> FontList()
{
    std::vector<std::string> names{"Default"};
    std::unique_lock<std::mutex> lock(FontconfigLock());
    InitFontconfig();
    const Pattern pattern(Fc().FcPatternCreate());
    const ObjectSet objects(Fc().FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects) throw Error("fontconfig could not list the fonts");
    Fc().FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (const FontSet set{Fc().FcFontList(nullptr, pattern.get(), objects.get())}) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (Fc().FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    lock.unlock();

    // The Windows core names a Windows user expects, where fontconfig would
    // draw them with a family of the same advance widths (and no family of
    // that name is installed: then the list has it already).
    for (const MetricGroup& group : MetricGroups()) {
        // Asking fontconfig costs a match; without a family of the group there is no point.
        const bool any = std::any_of(group.families.begin(), group.families.end(),
                                     [&](const std::string& f) { return ContainsNoCase(names, f); });
        if (!any) continue;
        try {
            if (ServedFamily(group.windowsName, FontStyle::Regular).kind == ServedFont::Kind::MetricAlias)
                names.emplace_back(group.windowsName);
        } catch (const Error&) {
            // nothing installed at all: nothing to offer either
        }
    }

    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    std::vector<std::string> unique;
    for (auto& name : names)
        if (unique.empty() || CompareNoCase(unique.back(), name) != 0) unique.push_back(std::move(name));
    return unique;
}

ServedFont ServedFamily(const std::string& name, FontStyle style)
{
    const detail::Located found = Locate(name, style);
    ServedFont served;
    served.family = found.families.empty() ? std::filesystem::path(found.file).stem().string() : found.families.front();
    const std::string asked = FamilyAskedFor(name);
    if (!asked.empty() && ContainsNoCase(found.families, asked)) {
        for (const std::string& f : found.families)
            if (EqualNoCase(f, asked)) served.family = f;
        served.kind = ServedFont::Kind::Installed;
    } else if (name.empty() || name == "Default") {
        served.kind = ServedFont::Kind::DefaultFace;
    } else {
        // Any two names of one metric group stand for each other (Arial,
        // Helvetica, Liberation Sans, ...), as fontconfig's aliases have it.
        bool alias = false;
        for (const MetricGroup& group : MetricGroups()) {
            if (!EqualNoCase(group.windowsName, name) && !ContainsNoCase(group.families, name)) continue;
            for (const std::string& f : found.families)
                alias = alias || EqualNoCase(group.windowsName, f) || ContainsNoCase(group.families, f);
        }
        served.kind = alias ? ServedFont::Kind::MetricAlias : ServedFont::Kind::Substitute;
    }
    return served;
}

}  // namespace fc
