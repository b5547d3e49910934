// A table's text as hand edits or other editors leave it, still a table the
// reader accepts: the index entries joined on one line, comment or blank
// lines between the continued lines, the whole text in lower case, LF line
// ends. The glyph editor must keep every such text a sound table.
#pragma once

#include "writer/Reader.h"
#include "writer/TableEdit.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace fc::test {

enum class Reshape { JoinedIndex, CommentInIndex, BlankLines, LowerCase, LfEnds };

inline const char* NameOf(Reshape r)
{
    switch (r) {
    case Reshape::JoinedIndex: return "joined index";
    case Reshape::CommentInIndex: return "comment in the index";
    case Reshape::BlankLines: return "blank lines";
    case Reshape::LowerCase: return "lower case";
    case Reshape::LfEnds: return "LF line ends";
    }
    return "?";
}

inline std::string JoinLines(const std::vector<std::string>& lines, std::string_view end)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += end;
        out += lines[i];
    }
    return out;
}

// The text reshaped one way; `where` picks among the places it can happen
// (a line of the index, a glyph's data line). A text without a readable
// index comes back unchanged.
inline std::string Reshaped(std::string_view text, Reshape how, unsigned where = 0)
{
    const DecodedTable table = ReadIncludeFile(text);
    const std::string_view end = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::vector<std::string_view> views = TextLines(text);
    std::vector<std::string> lines(views.begin(), views.end());
    const int first = table.indexFirstLine - 1, last = table.indexLastLine - 1;  // 0-based
    const bool hasIndex = table.indexFirstLine > 0 && last < static_cast<int>(lines.size());
    switch (how) {
    case Reshape::JoinedIndex: {
        if (!hasIndex || first == last) break;
        // "  $06,$00,_ ' 1" lines become "  $06,$00,$0D,$00,...,_".
        std::string joined = "  ";
        for (int i = first; i <= last; ++i) {
            std::string_view entry = lines[static_cast<std::size_t>(i)];
            entry = entry.substr(0, entry.find('\''));  // "$06,$00,_ ' 1": the comment goes
            while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
            while (!entry.empty() && (entry.back() == ' ' || entry.back() == '_')) entry.remove_suffix(1);
            if (!entry.empty() && entry.back() != ',')
                joined += std::string(entry) + ",";
            else
                joined += entry;
        }
        joined += "_";
        lines.erase(lines.begin() + first, lines.begin() + last + 1);
        lines.insert(lines.begin() + first, joined);
        break;
    }
    case Reshape::CommentInIndex: {
        if (!hasIndex || first == last) break;
        // After one of the index's lines but its last: comment lines between continued lines.
        const int after = first + static_cast<int>(where % static_cast<unsigned>(last - first));
        lines.insert(lines.begin() + after + 1, "' the index goes on");
        break;
    }
    case Reshape::BlankLines: {
        if (!hasIndex || table.glyphs.empty()) break;
        // One in a glyph's data (after its first line, when it has more), one in the index.
        const DecodedGlyph& g = table.glyphs[where % table.glyphs.size()];
        if (g.lastLine > g.line) lines.insert(lines.begin() + g.line, "");
        if (first < last) lines.insert(lines.begin() + first + 1, "   ");
        break;
    }
    case Reshape::LowerCase: {
        // The table's lines: keywords, hex digits, the glyphs' names ("' code
        // for a" names another code, as the reader reads it). The guard and
        // the Goto's label around it keep their case, which the reader compares.
        if (table.tableLine < 1 || table.glyphs.empty()) break;
        const int end = std::min(static_cast<int>(lines.size()), table.glyphs.back().lastLine);
        for (int i = table.tableLine - 1; i < end; ++i) {
            std::string& line = lines[static_cast<std::size_t>(i)];
            std::transform(line.begin(), line.end(), line.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        }
        break;
    }
    case Reshape::LfEnds: return JoinLines(lines, "\n");
    }
    return JoinLines(lines, end);
}

}  // namespace fc::test
