// A TrueType collection made at test time from single-face font files: a
// "ttcf" header whose offsets point at each font's own table directory, the
// fonts' bytes copied after it with their table offsets moved by where each
// font now starts. FreeType does not check the tables' sums, so the fonts'
// bytes are otherwise kept as they are.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fc::test {

inline std::uint32_t BigEndian32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

inline void PutBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Writes the collection of `fonts` (paths of TrueType or OpenType files of
// one face each) to `path`, in that order.
inline void WriteCollection(const std::string& path, const std::vector<std::string>& fonts)
{
    std::string header(12 + 4 * fonts.size(), '\0');
    header.replace(0, 4, "ttcf");
    PutBigEndian32(header, 4, 0x00010000);
    PutBigEndian32(header, 8, static_cast<std::uint32_t>(fonts.size()));
    std::string body;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        std::ifstream in(fonts[i], std::ios::binary);
        std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (font.size() < 12) throw std::runtime_error("not a font file: " + fonts[i]);
        while ((header.size() + body.size()) % 4 != 0) body += '\0';
        const std::uint32_t base = static_cast<std::uint32_t>(header.size() + body.size());
        PutBigEndian32(header, 12 + 4 * i, base);
        const std::size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
        for (std::size_t t = 0; t < tables; ++t) {
            const std::size_t record = 12 + 16 * t + 8;  // the table's offset
            PutBigEndian32(font, record, BigEndian32(font, record) + base);
        }
        body += font;
    }
    std::ofstream out(path, std::ios::binary);
    out << header << body;
    if (!out) throw std::runtime_error("could not write " + path);
}

}  // namespace fc::test
