// libFuzzer target for the glyph editor over tables in any layout the reader
// accepts. The input is commands, a NUL byte, then an include text; the
// first command byte reshapes the text (index joined on one line, comment
// and blank lines among continued lines, lower case, LF line ends), the rest
// are the Preview's edits (toggle, width, shift, clear, copy and paste, a
// stroke). After every edit the text must read back without an error, its
// line changes must make it of the text before, the table the edit gives
// must be the one a fresh reading gives, and no other glyph may change.
#include "tests/support/Reshape.h"
#include "session/GlyphEditor.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

// The editor keeps a proportional table proportional once its widths are
// equal; a fresh reading cannot know it. Everything else must match.
bool SameButFixedWidth(fc::DecodedTable made, const fc::DecodedTable& read)
{
    made.fixedWidth = read.fixedWidth;
    return made == read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos || nul == 0) return 0;
    const std::string_view commands = input.substr(0, nul);
    std::string text(input.substr(nul + 1));
    if (text.size() > 64 * 1024) return 0;  // the edits, not the reader's bounds

    // Reshaped as the first byte's bits say, each at a place the second picks.
    const unsigned shapes = static_cast<unsigned char>(commands[0]);
    const unsigned where = commands.size() > 1 ? static_cast<unsigned char>(commands[1]) : 0;
    using fc::test::Reshape;
    for (Reshape r :
         {Reshape::JoinedIndex, Reshape::CommentInIndex, Reshape::BlankLines, Reshape::LowerCase, Reshape::LfEnds})
        if (shapes >> static_cast<int>(r) & 1) text = fc::test::Reshaped(text, r, where);

    auto table = std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(text));
    fc::GlyphEditor editor;
    editor.SetDocument(std::make_shared<const std::string>(text), table);
    if (!editor.Editable()) return 0;

    const auto byte = [&](std::size_t i) { return i < commands.size() ? static_cast<unsigned char>(commands[i]) : 0u; };
    for (std::size_t at = 2; at < commands.size(); at += 4) {
        const unsigned op = byte(at);
        // Bytes from 1 (a NUL ends the commands): 1 is the first glyph.
        const int glyph = static_cast<int>((byte(at + 1) + 255u) % static_cast<unsigned>(editor.GlyphCount()));
        const int a = static_cast<int>(byte(at + 2)), b = static_cast<int>(byte(at + 3));
        const std::string before = editor.Text();
        const fc::DecodedTable old = editor.Table();
        const fc::DecodedGlyph& g = old.glyphs[static_cast<std::size_t>(glyph)];
        std::optional<fc::GlyphEdit> edit;
        switch (op % 7) {
        case 0: edit = editor.Toggle(glyph, a % (g.width + 1), b % (old.height + 1)); break;
        case 1: edit = editor.ChangeWidth(glyph, a % 2 ? 1 : -1); break;
        case 2: edit = editor.Shift(glyph, a % 3 - 1, b % 3 - 1); break;
        case 3: edit = editor.Clear(glyph); break;
        case 4:
            editor.Copy(static_cast<int>(static_cast<unsigned>(a) % static_cast<unsigned>(editor.GlyphCount())));
            edit = editor.Paste(glyph);
            break;
        case 5: {
            if (!editor.BeginStroke(glyph, a % (g.width + 1), b % (old.height + 1))) break;
            for (int n = 0; n < 4; ++n)
                editor.StrokeTo((a + n * b) % (g.width + 2) - 1, (b + n) % (old.height + 2) - 1);
            edit = editor.EndStroke();
            break;
        }
        default:
            // Undo as the data window gives it back: the text before, read again.
            editor.SetDocument(std::make_shared<const std::string>(before),
                               std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(before)), true);
            Require(editor.Editable());
            continue;
        }
        if (!edit) {
            Require(editor.Text() == before);
            continue;
        }
        Require(editor.Text() == *edit->text);
        Require(fc::JoinCrLf(fc::Changed(fc::TextLines(before), edit->changes)) == *edit->text);
        const fc::DecodedTable read = fc::ReadIncludeFile(*edit->text);
        Require(read.Valid());
        Require(*edit->table == read);
        Require(SameButFixedWidth(editor.Table(), read));
        Require(read.glyphs.size() == old.glyphs.size());
        for (std::size_t k = 0; k < read.glyphs.size(); ++k)
            if (k != edit->glyph) Require(read.glyphs[k].pixels == old.glyphs[k].pixels);
        Require(editor.Editable());
    }
    return 0;
}
