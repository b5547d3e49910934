// Checks that an include text is well formed: CR LF after every line and
// nowhere else, and a font table whose index offsets point exactly at the
// glyphs' data. Shared by the tests and the fuzz targets.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fc::test {

// Empty when the text is well formed, otherwise what is wrong with it.
inline std::string IncludeTextProblem(std::string_view text)
{
    // The split into lines below relies on this ending: with it, every search for CR LF finds one,
    // so `end` is never npos.
    if (text.size() < 2 || !text.ends_with("\r\n")) return "the text does not end in CR LF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return "a CR without LF at byte " + std::to_string(i);
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return "an LF without CR at byte " + std::to_string(i);
    }
    // The views point into `text` and leave out the CR LF; an empty line stays in the list as an
    // empty view.
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }

    // The table starts at "... As Code = $" or "...: Cdata $".
    std::size_t first = 0;
    // Becomes the column just past the mark, so that the rest of that line holds only the header
    // elements. npos means that no line has matched yet.
    std::size_t dataAt = std::string_view::npos;
    for (; first < lines.size(); ++first) {
        for (std::string_view mark :
             {std::string_view(" As Code = "), std::string_view(" As Cdata = "), std::string_view(": Cdata ")}) {
            const std::size_t at = lines[first].find(mark);
            if (at != std::string_view::npos) {
                dataAt = at + mark.size();
                break;
            }
        }
        if (dataAt != std::string_view::npos) break;
    }
    if (dataAt == std::string_view::npos) return "no table line";

    // The "$hex" elements of a line up to its trailing comment.
    auto elements = [](std::string_view line, std::size_t& count) -> bool {
        const std::size_t comment = line.find(" '");
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        count = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == ' ' || line[i] == ',' || line[i] == '_') {
                ++i;
                continue;
            }
            if (line[i] != '$') return false;
            std::size_t digits = 0;
            ++i;
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) ++i, ++digits;
            if (digits < 2) return false;
            ++count;
        }
        return true;
    };
    // Call this only after `elements` has counted enough: a missing "$" would make find return
    // npos, and the + 1 would wrap it to 0. It reads the first two digits after the "$".
    auto byteValue = [](std::string_view line, int which) -> long {
        std::size_t at = 0;
        for (int k = 0; k <= which; ++k) at = line.find('$', at) + 1;
        return std::stol(std::string(line.substr(at, 2)), nullptr, 16);
    };

    std::size_t header = 0;
    if (!elements(lines[first].substr(dataAt), header) || header != 2) return "the table's first line is not two bytes";
    std::vector<long> offsets;
    std::size_t i = first + 1;
    // The index runs to the first glyph comment. Low byte first: "$12,$01" is 18 + 256 * 1 = 274.
    for (; i < lines.size() && !lines[i].starts_with("'"); ++i) {
        std::size_t n = 0;
        if (!elements(lines[i], n) || n != 2)
            return "index line " + std::to_string(offsets.size() + 1) + " is not two bytes";
        offsets.push_back(byteValue(lines[i], 0) + 256 * byteValue(lines[i], 1));
    }
    std::vector<long> counts;
    while (i < lines.size() && lines[i].starts_with("'")) {
        while (i < lines.size() && lines[i].starts_with("'")) ++i;  // the glyph's comment
        long count = 0;
        // A glyph may spread over several lines, so their elements are added up. A comment, an
        // empty line or an "Over__" line ends it; after the last two the outer loop stops as well.
        for (; i < lines.size() && !lines[i].starts_with("'") && !lines[i].empty() && !lines[i].starts_with("Over__");
             ++i) {
            std::size_t n = 0;
            if (!elements(lines[i], n)) return "a data line holds something else than $hex elements";
            count += static_cast<long>(n);
        }
        if (count == 0) return "glyph " + std::to_string(counts.size() + 1) + " has no data";
        counts.push_back(count);
    }
    if (offsets.empty() || offsets.size() != counts.size())
        return std::to_string(offsets.size()) + " index entries for " + std::to_string(counts.size()) + " glyphs";
    // Offsets count from the start of the index, two bytes an entry, without the header. With two
    // glyphs of 7 and 13 elements the entries must be 4 and 4 + 7 = 11.
    long expected = 2 * static_cast<long>(offsets.size());
    for (std::size_t g = 0; g < offsets.size(); ++g) {
        if (offsets[g] != expected)
            return "index entry " + std::to_string(g + 1) + " is " + std::to_string(offsets[g]) +
                   ", its data starts at " + std::to_string(expected);
        expected += counts[g];
    }
    return "";
}

}  // namespace fc::test
