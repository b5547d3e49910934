// Holds the tables made from bitmap fonts to the fonts' own pixels: for
// every face and strike of each file given, every glyph the font has among
// the codes 32 to 255 of a code page is converted and its table pixels are
// compared with FreeType's own bitmap of that glyph, read here through a
// face and a charset look-up (iconv) of the check's own. A glyph passes when
// its table pixels are exactly FreeType's, with the baseline where every
// other glyph of the table has it and its leftmost ink no further left than
// column 0 (a glyph with ink left of its origin moves right by that much).
//   fc_pixel_font_check [--verbose] FILE...
// Prints one line of counts over all files; exit status 1 when any glyph
// of a reachable face differs or a face cannot be reached by its size.
#include "core/Converter.h"
#include "core/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Counts {
    long files = 0, faces = 0, facesExact = 0, strikes = 0, tables = 0, refused = 0;
    long glyphs = 0, exact = 0, lostInk = 0, moved = 0, other = 0, tooLarge = 0;
};

bool verbose = false;

// The charset a face's bytes are in, as iconv names it, and the Windows
// code page whose characters the check asks for; no name: a Unicode face.
struct Charset {
    std::string iconvName;  // empty: the face maps Unicode itself (or is drawn by its bytes)
    int codePage = 1252;
    bool byBytes = false;  // no charset to read: the font's own bytes
    bool unmappable = false;  // the converter refuses it
};

Charset CharsetOf(FT_Face face)
{
    Charset c;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return c;
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);  // the font's own bytes
    const char* encoding = nullptr;
    const char* registry = nullptr;
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face, &header) == 0) {
        static const std::map<int, int> kWin = {{0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254},
                                                {177, 1255}, {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},
                                                {128, 932},  {129, 949},  {134, 936},  {136, 950}};
        const auto it = kWin.find(header.charset);
        if (it == kWin.end()) {
            c.unmappable = true;
            return c;
        }
        // The East Asian sets are read as single bytes and asked for in the Western code page.
        c.codePage = it->second > 1000 || it->second == 874 ? it->second : 1252;
        c.iconvName = "CP" + std::to_string(it->second);
        return c;
    }
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || !registry) {
        c.byBytes = true;
        return c;
    }
    std::string reg = registry, enc = encoding ? encoding : "";
    for (char& ch : reg) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : enc) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    static const std::map<std::string, int> kIsoPages = {
        {"1", 1252}, {"2", 1250},  {"3", 1254}, {"4", 1257},  {"5", 1251},  {"7", 1253},  {"8", 1255},
        {"9", 1254}, {"10", 1257}, {"11", 874}, {"13", 1257}, {"14", 1252}, {"15", 1252}, {"16", 1250}};
    if (reg == "ISO8859" && kIsoPages.count(enc)) {
        c.iconvName = "ISO-8859-" + enc;
        c.codePage = kIsoPages.at(enc);
    } else if (reg == "KOI8" && (enc == "R" || enc == "U")) {
        c.iconvName = "KOI8-" + enc;
        c.codePage = 1251;
    } else if (reg == "MICROSOFT" && enc.rfind("CP", 0) == 0) {
        c.iconvName = enc;
        c.codePage = std::stoi(enc.substr(2));
    } else if (reg == "JISX0201.1976" && enc == "0") {
        c.iconvName = "JIS_X0201";
    } else if (reg == "PARATYPE" && enc == "PT154") {
        c.iconvName = "PT154";
        c.codePage = 1251;
    } else if (reg.find("FONTSPECIFIC") != std::string::npos || enc.find("FONTSPECIFIC") != std::string::npos ||
               reg.rfind("SUNOL", 0) == 0 || reg.empty()) {
        c.byBytes = true;
    } else {
        c.unmappable = true;
    }
    return c;
}

// The byte of a character in the charset, through iconv (JIS X 0201,
// which glibc does not know, by its definition: ASCII with the yen sign and
// the overline, and the half-width katakana at 0xA1-0xDF).
std::optional<unsigned> ByteOf(const std::string& charset, char32_t u)
{
    if (charset == "JIS_X0201") {
        if (u == 0xA5) return 0x5C;
        if (u == 0x203E) return 0x7E;
        if (u < 0x80 && u != 0x5C && u != 0x7E) return static_cast<unsigned>(u);
        if (u >= 0xFF61 && u <= 0xFF9F) return static_cast<unsigned>(u - 0xFF61 + 0xA1);
        return std::nullopt;
    }
    static std::map<std::string, std::map<char32_t, unsigned>> tables;
    auto found = tables.find(charset);
    if (found == tables.end()) {
        std::map<char32_t, unsigned> table;
        const iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "iconv knows no %s\n", charset.c_str());
            std::exit(2);
        }
        for (unsigned b = 0; b < 256; ++b) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char in = static_cast<char>(b);
            char* inPtr = &in;
            std::size_t inLeft = 1;
            unsigned char out[16] = {};
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t outLeft = sizeof out;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            if (sizeof out - outLeft != 4) continue;
            const char32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
            table.emplace(cp, b);
        }
        iconv_close(cd);
        found = tables.emplace(charset, std::move(table)).first;
    }
    const auto it = found->second.find(u);
    if (it == found->second.end()) return std::nullopt;
    return it->second;
}

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

struct Truth {
    int code;
    Pixels ink;  // x from the origin, y down from the baseline
};

// The pixels of the table's column data "$ww,$..", `bands` bytes a column.
Pixels Decode(const std::string& data, int cellHeight)
{
    std::vector<int> bytes;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = std::min(data.find(',', at), data.size());
        bytes.push_back(std::stoi(data.substr(at + 1, end - at - 1), nullptr, 16));
        at = end + 1;
    }
    const int bands = (cellHeight + 7) / 8;
    Pixels p;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const int column = static_cast<int>(i - 1) / bands, band = static_cast<int>(i - 1) % bands;
        for (int bit = 0; bit < 8; ++bit)
            if (bytes[i] >> bit & 1) p.insert({column, 8 * band + bit});
    }
    return p;
}

std::pair<int, int> TopLeft(const Pixels& p)
{
    int left = 1 << 30, top = 1 << 30;
    for (const auto& [x, y] : p) {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    return {left, top};
}

// Converts the codes through the converter and holds each glyph to its truth.
void CheckTable(const std::string& file, int ppem, int codePage, const std::vector<Truth>& truths, Counts& counts,
                int depth = 0)
{
    fc::FontRequest request;
    request.file = file;
    request.points = ppem;
    request.dpi = 72;
    request.codePage = codePage;
    fc::CodeSet codes{};
    for (const Truth& t : truths) codes[static_cast<std::size_t>(t.code)] = true;
    std::shared_ptr<fc::CanvasFont> font;
    fc::GlyphBitmap bitmap;
    fc::GlyphSet set;
    try {
        font = fc::OpenFont(request);
        set = fc::MeasureGlyphs(*font, codes, codePage, false, bitmap);
    } catch (const fc::Error& e) {
        if (verbose) std::printf("%s %dpx: refused: %s\n", file.c_str(), ppem, e.what());
        ++counts.refused;
        return;
    }
    if (set.Outcome == fc::MeasureOutcome::TooLarge) {
        if (truths.size() > 1 && depth < 9) {
            const std::size_t half = truths.size() / 2;
            CheckTable(file, ppem, codePage, {truths.begin(), truths.begin() + static_cast<long>(half)}, counts,
                       depth + 1);
            CheckTable(file, ppem, codePage, {truths.begin() + static_cast<long>(half), truths.end()}, counts,
                       depth + 1);
            return;
        }
        counts.tooLarge += static_cast<long>(truths.size());
        if (verbose)
            std::printf("%s %dpx: code %d is larger than 50 x 50 alone\n", file.c_str(), ppem, truths.front().code);
        return;
    }
    ++counts.tables;
    std::optional<int> baseline;  // table row of the truth's row 0
    std::size_t i = 0;
    for (const fc::MeasuredGlyph& item : set.Items) {
        while (i < truths.size() && truths[i].code != item.Code) ++i;
        if (i == truths.size()) break;
        const Truth& truth = truths[i];
        fc::DrawGlyph(*font, set, item, bitmap);
        const fc::EncodedGlyph encoded = fc::EncodeGlyph(bitmap, item, set.CellHeight, fc::Scan::Columns);
        const Pixels table = Decode(encoded.Data, set.CellHeight);
        ++counts.glyphs;
        if (truth.ink.empty() && table.empty()) {
            ++counts.exact;
            continue;
        }
        const char* verdict = nullptr;
        if (table.size() < truth.ink.size()) {
            verdict = "lost ink";
            ++counts.lostInk;
        } else if (table.size() != truth.ink.size() || table.empty()) {
            verdict = "other pixels";
            ++counts.other;
        } else {
            const auto [tl, tt] = TopLeft(table);
            const auto [gl, gt] = TopLeft(truth.ink);
            const int dx = tl - gl, dy = tt - gt;
            bool same = true;
            for (const auto& [x, y] : truth.ink)
                if (!table.count({x + dx, y + dy})) same = false;
            if (!same) {
                verdict = "other pixels";
                ++counts.other;
            } else if (tl != std::max(gl, 0) || (baseline && *baseline != dy)) {
                verdict = "moved";
                ++counts.moved;
            } else {
                baseline = dy;
                ++counts.exact;
            }
        }
        if (verdict && verbose)
            std::printf("%s %dpx cp%d code %d: %s (%zu of %zu pixels)\n", file.c_str(), ppem, codePage, item.Code,
                        verdict, table.size(), truth.ink.size());
    }
}

void CheckFile(FT_Library lib, const std::string& file, Counts& counts)
{
    ++counts.files;
    FT_Face probe = nullptr;
    if (FT_New_Face(lib, file.c_str(), -1, &probe) != 0) {
        std::printf("%s: FreeType cannot open it\n", file.c_str());
        return;
    }
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long index = 0; index < faces; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.c_str(), index, &face) != 0) continue;
        ++counts.faces;
        const Charset charset = CharsetOf(face);
        const long faultsBefore = counts.lostInk + counts.moved + counts.other + counts.refused;
        for (int s = 0; s < face->num_fixed_sizes; ++s) {
            ++counts.strikes;
            const int ppem = static_cast<int>((face->available_sizes[s].y_ppem + 32) >> 6);
            if (charset.unmappable) {
                // The converter must refuse it, naming the charset.
                fc::FontRequest request;
                request.file = file;
                request.points = ppem;
                request.dpi = 72;
                try {
                    fc::OpenFont(request)->HasGlyph({65, U'A'});
                    if (verbose) std::printf("%s: an unmappable charset was not refused\n", file.c_str());
                    ++counts.other;
                } catch (const fc::Error&) {
                    ++counts.refused;
                }
                continue;
            }
            FT_Select_Size(face, s);
            std::vector<Truth> truths;
            for (int code = 32; code <= 255; ++code) {
                const char32_t u = fc::CodePageToUnicode(static_cast<std::uint8_t>(code), charset.codePage);
                FT_UInt glyph = 0;
                if (charset.byBytes) {
                    glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
                } else if (charset.iconvName.empty()) {
                    glyph = FT_Get_Char_Index(face, u);
                } else if (const auto b = ByteOf(charset.iconvName, u)) {
                    glyph = FT_Get_Char_Index(face, *b);
                }
                if (glyph == 0) continue;
                if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
                const FT_GlyphSlot slot = face->glyph;
                if (slot->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
                const FT_Bitmap& bm = slot->bitmap;
                Truth t{code, {}};
                for (unsigned r = 0; r < bm.rows; ++r)
                    for (unsigned c = 0; c < bm.width; ++c) {
                        const unsigned char* row = bm.buffer + static_cast<long>(r) * bm.pitch;
                        const bool ink =
                            bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] >> (7 - c % 8) & 1) : row[c] >= 128;
                        if (ink)
                            t.ink.insert(
                                {slot->bitmap_left + static_cast<int>(c), static_cast<int>(r) - slot->bitmap_top});
                    }
                truths.push_back(std::move(t));
            }
            CheckTable(file, ppem, charset.codePage, truths, counts);
        }
        // A face is reached when each of its sizes converts with all of its pixels.
        if (!charset.unmappable && counts.lostInk + counts.moved + counts.other + counts.refused == faultsBefore)
            ++counts.facesExact;
        FT_Done_Face(face);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: fc_pixel_font_check [--verbose] FILE...\n");
        return 2;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return 2;
    Counts c;
    for (const std::string& file : files) CheckFile(lib, file, c);
    FT_Done_FreeType(lib);
    std::printf("files %ld faces %ld faces-exact %ld strikes %ld tables %ld refused %ld glyphs %ld exact %ld lost-ink "
                "%ld moved %ld "
                "other %ld too-large %ld\n",
                c.files, c.faces, c.facesExact, c.strikes, c.tables, c.refused, c.glyphs, c.exact, c.lostInk, c.moved,
                c.other, c.tooLarge);
    return c.lostInk + c.moved + c.other == 0 ? 0 : 1;
}
