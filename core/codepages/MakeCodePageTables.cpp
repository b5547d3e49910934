// Build-time generator of the code page tables: asks the C library's iconv
// for the character of every byte of each Windows ANSI code page and writes
// them as a C++ table. Done at build time so that a run pays nothing for
// loading iconv's converters.
//   make-codepage-tables OUTPUT
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <string>

namespace {

constexpr int kCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// glibc knows them as CPnnnn and as WINDOWS-nnnn; either will do.
iconv_t Open(int codePage)
{
    for (const std::string prefix : {"CP", "WINDOWS-"}) {
        const iconv_t cd = iconv_open("UTF-32LE", (prefix + std::to_string(codePage)).c_str());
        if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
    }
    return reinterpret_cast<iconv_t>(-1);
}

// The character of one byte, or 0 when the code page leaves the byte
// undefined. Each byte is converted on its own and the converter flushed,
// since 1255 and 1258 hold a base letter back in case a combining mark follows.
bool Decode(iconv_t cd, unsigned byte, std::uint32_t& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(byte);
    char* inPtr = &in;
    std::size_t inLeft = 1;
    unsigned char buffer[16] = {};
    char* outPtr = reinterpret_cast<char*>(buffer);
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno == EILSEQ) {
            out = 0;
            return true;
        }
        if (errno != EINVAL) return false;
    }
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
    if (sizeof buffer - outLeft != 4) {
        out = 0;  // not one character: treat as undefined
        return true;
    }
    out = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | static_cast<std::uint32_t>(buffer[3]) << 24;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-codepage-tables OUTPUT\n");
        return 2;
    }
    std::string text = "// Generated at build time from the C library's iconv; do not edit.\n"
                       "// Characters of bytes 0x80-0xFF; 0 where the code page leaves the byte undefined.\n";
    for (int codePage : kCodePages) {
        const iconv_t cd = Open(codePage);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "make-codepage-tables: iconv does not know code page %d\n", codePage);
            return 1;
        }
        // Bytes below 0x80 must be ASCII: the tables hold only the upper half.
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            std::uint32_t cp = 0;
            if (!Decode(cd, byte, cp) || cp != byte) {
                std::fprintf(stderr, "make-codepage-tables: code page %d is not ASCII at byte %u\n", codePage, byte);
                return 1;
            }
        }
        text += "{" + std::to_string(codePage) + ", {\n";
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            std::uint32_t cp = 0;
            if (!Decode(cd, byte, cp) || cp > 0xFFFF) {
                std::fprintf(stderr, "make-codepage-tables: code page %d, byte %u cannot be read\n", codePage, byte);
                return 1;
            }
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04X,%s", static_cast<unsigned>(cp), byte % 8 == 7 ? "\n" : " ");
            text += hex;
        }
        text += "}},\n";
        iconv_close(cd);
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make-codepage-tables: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
