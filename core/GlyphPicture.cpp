// BMP and Netpbm (PBM, PGM, PPM) read here: small formats, read with every
// length checked against the bytes there are, every size against the
// bounds before anything is allocated, and every refusal naming the file.
#include "core/GlyphPicture.h"

#include "core/Text.h"
#include "core/font/Basics.h"
#include "platform/File.h"

#include <algorithm>
#include <bit>

namespace fc {
namespace {

// Each refusal of this code leaves through here as an Error. Being noreturn, it lets a function or
// switch case end with a refusal and no return value.
[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    throw Error("Picture " + Quoted(name) + " " + why);
}

// Both sides inside the bounds; throws otherwise.
void CheckSize(std::int64_t width, std::int64_t height, const std::string& name)
{
    // Takes signed 64-bit sides so that a zero or negative size from a header arrives here as it
    // stands and is refused by name.
    if (width < 1 || height < 1)
        Refuse(name, "has no pixel (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    // The sides are tested before the product, so the multiplication only runs on two sides
    // already inside the bound. The decoders call this before Blank allocates anything and before
    // they narrow the sides to int.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        Refuse(name, "is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels, larger than a glyph picture may be (at most " + std::to_string(kMaxPictureSide) +
                         " pixels a side and " + std::to_string(kMaxPicturePixels) + " in all)");
}

// An all-white picture with one byte per pixel, stored row by row, so pixel (x, y) is ink[y *
// width + x]. The size must have passed CheckSize.
InkPicture Blank(int width, int height)
{
    InkPicture p;
    p.width = width;
    p.height = height;
    p.ink.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    return p;
}

// ---- BMP ------------------------------------------------------------------

std::uint32_t U16(std::string_view b, std::size_t at)
{
    // Low byte first: the bytes 34 12 (hex) give 0x1234. The casts to uint8_t matter where char is
    // signed, since a byte of 0x80 or more would otherwise spread its sign over the upper bits.
    // Nothing is checked here: the caller must know that at + 1 lies inside b.
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

// A bit field of a 16- or 32-bit pixel: its mask, taken to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t top = 0;  // the field's largest value
    bool Valid() const
    {
        // One run of set bits (or none).
        return mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) == 0;
    }
    int Of(std::uint32_t pixel) const
    {
        // -1 marks a field the format does not have, and it also keeps top == 0 out of the
        // division below. The caller turns it into 0 for a colour.
        if (mask == 0) return -1;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Scales 0..top to 0..255, rounding to nearest. With the mask 0x7C00 and the pixel 0x4000,
        // v is 16 and top is 31, so (4080 + 15) / 31 gives 132. v is 64 bits wide because 255 * v
        // would overflow 32 bits for a wide mask.
        return static_cast<int>((255 * v + top / 2) / top);
    }
    static Field From(std::uint32_t mask)
    {
        Field f;
        f.mask = mask;
        // A zero mask keeps shift and top at 0; counting its trailing zeros would give 32, and
        // shifting a 32-bit value that far is undefined. For 0x03E0 the shift is 5 and the top 31.
        if (mask != 0) {
            f.shift = std::countr_zero(mask);
            f.top = mask >> f.shift;
        }
        return f;
    }
};

// Decodes in the order header, masks, palette, pixels, and checks the length before each of these
// is read, because U16 and U32 do not. The caller has already seen the "BM" signature.
InkPicture DecodeBmp(std::string_view b, const std::string& name)
{
    const auto cut = [&] { Refuse(name, "is cut short (a BMP file of " + std::to_string(b.size()) + " bytes)"); };
    // 14 bytes of file header and the 4 bytes of the header size that follows: enough for the two
    // reads below.
    if (b.size() < 18) cut();
    const std::uint32_t dataAt = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        Refuse(name, "has a BMP header of " + std::to_string(headerSize) + " bytes, which is not one read");
    // Covers every fixed field read below: the last one ends at byte 26 for the 12-byte header and
    // at byte 50 for the others, which have at least 54.
    if (b.size() < 14 + static_cast<std::size_t>(headerSize)) cut();
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0, bits = 0, compression = 0, colours = 0;
    std::size_t paletteAt = 14 + headerSize;
    int paletteEntry = 4;
    if (headerSize == 12) {
        width = U16(b, 18);
        height = static_cast<std::int16_t>(U16(b, 20));
        planes = U16(b, 22);
        bits = U16(b, 24);
        paletteEntry = 3;
    } else {
        width = static_cast<std::int32_t>(U32(b, 18));
        height = static_cast<std::int32_t>(U32(b, 22));
        planes = U16(b, 26);
        bits = U16(b, 28);
        compression = U32(b, 30);
        colours = U32(b, 46);
    }
    if (planes != 1) Refuse(name, "is no BMP picture: it says " + std::to_string(planes) + " planes");
    // A negative height means that the file stores its top row first. The value is 64 bits wide,
    // so negating even the lowest 32-bit height does not overflow.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    CheckSize(width, height, name);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Refuse(name, "is a BMP of " + std::to_string(bits) + " bits a pixel; 1, 4, 8, 16, 24 and 32 are read");
    // 0 plain, 3 bit fields, 6 bit fields with alpha; run lengths (1, 2)
    // and embedded JPEG or PNG (4, 5) are not read.
    if (compression != 0 && compression != 3 && compression != 6)
        Refuse(name, "is a compressed BMP (compression " + std::to_string(compression) + "); save it uncompressed");
    if (compression != 0 && bits != 16 && bits != 32)
        Refuse(name, "has BMP bit fields on " + std::to_string(bits) + "-bit pixels");

    Field red, green, blue, alpha;
    bool alphaGiven = false;
    if (bits == 16 || bits == 32) {
        if (compression == 0) {
            if (bits == 16) {
                // Five bits for each colour. The highest bit of the pixel belongs to no field, and
                // alpha stays without a mask, so these pixels come out opaque.
                red = Field::From(0x7C00), green = Field::From(0x03E0), blue = Field::From(0x001F);
            } else {
                red = Field::From(0xFF0000), green = Field::From(0xFF00), blue = Field::From(0xFF);
                alpha = Field::From(0xFF000000u);
            }
        } else {
            // The masks follow a 40-byte header, or stand inside a longer one.
            const std::size_t at = 54;
            // The masks start at byte 54 either way: 14 + 40 is both the end of a 40-byte header
            // and the place of the masks in a longer one. A fourth mask, alpha, is read for
            // headers of 56 bytes or more and for compression 6; a 40-byte header with compression
            // 3 needs 54 + 12 = 66 bytes.
            const std::size_t need = at + (headerSize >= 56 || compression == 6 ? 16 : 12);
            if (b.size() < need) cut();
            red = Field::From(U32(b, at));
            green = Field::From(U32(b, at + 4));
            blue = Field::From(U32(b, at + 8));
            if (headerSize >= 56 || compression == 6) {
                alpha = Field::From(U32(b, at + 12));
                // A zero alpha mask means no alpha at all, and the pixels keep the opaque 255.
                alphaGiven = alpha.mask != 0;
            }
            if (headerSize == 40) paletteAt += compression == 6 ? 16 : 12;
        }
        // Field::Of scales by the largest value, which only works for a mask without gaps. 0x0F0F,
        // say, is refused: 0x0F0F & 0x0F10 leaves 0x0F00.
        for (const Field* f : {&red, &green, &blue, &alpha})
            if (!f->Valid()) Refuse(name, "has a BMP bit field that is not one run of bits");
        if (red.mask == 0 && green.mask == 0 && blue.mask == 0) Refuse(name, "has BMP bit fields without colour");
    }

    std::vector<std::uint32_t> palette;  // 0xAARRGGBB, opaque
    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for a full palette, 2 to the power of bits; the 12-byte header has
        // no count, so its palette is always full.
        const std::uint32_t count = colours == 0 || headerSize == 12 ? most : colours;
        if (count > most)
            Refuse(name, "says its BMP palette has " + std::to_string(colours) + " colours, more than " +
                             std::to_string(bits) + " bits can choose");
        // Worked out in 64 bits, and before the loop, so that the loop can read its entries
        // unchecked. An entry holds blue, green and red in that order, with a fourth, ignored byte
        // after the longer headers.
        if (paletteAt + static_cast<std::uint64_t>(count) * paletteEntry > b.size()) cut();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = paletteAt + static_cast<std::size_t>(i) * paletteEntry;
            palette.push_back(0xFF000000u | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
                              static_cast<std::uint8_t>(b[at]));
        }
    }

    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits take 240 bits, (240 + 31) /
    // 32 = 8 words, so 32 bytes for 30 of pixels.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // dataAt is compared first so that the subtraction cannot wrap. Every pixel read below, the
    // alpha scan included, relies on this check.
    if (dataAt > b.size() || stride * static_cast<std::uint64_t>(height) > b.size() - dataAt) cut();

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // 32-bit pixels without bit fields: the fourth byte is alpha, unless it
    // is 0 in every pixel (many programs leave it so): then all are opaque.
    bool useAlpha = alphaGiven;
    if (bits == 32 && compression == 0) {
        // One non-zero alpha byte settles it, so both loops stop at the first. If none is found, a
        // stays 255 for every pixel.
        for (int y = 0; y < h && !useAlpha; ++y)
            for (int x = 0; x < w && !useAlpha; ++x)
                useAlpha = b[dataAt + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] != 0;
    }
    InkPicture out = Blank(w, h);
    for (int row = 0; row < h; ++row) {
        const std::size_t at = dataAt + static_cast<std::size_t>(row) * stride;
        // Without a negative height the file's first row is the bottom of the picture: with h = 3,
        // file row 0 goes to y = 2.
        const int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, bl = 0, a = 255;
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const std::uint32_t byte = static_cast<std::uint8_t>(b[at + bit / 8]);
                // The leftmost pixel sits in the highest bits of its byte. With 4 bits, x = 3
                // starts at bit 12, which is byte 1 and shift 8 - 4 - 4 = 0, so the low half.
                const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The palette may be shorter than the pixel bits can reach: with 16 colours at 8
                // bits, index 16 is refused here instead of read past the vector's end.
                if (index >= palette.size())
                    Refuse(name, "uses colour " + std::to_string(index) + " of a BMP palette of " +
                                     std::to_string(palette.size()));
                r = static_cast<int>(palette[index] >> 16 & 0xFF);
                g = static_cast<int>(palette[index] >> 8 & 0xFF);
                bl = static_cast<int>(palette[index] & 0xFF);
            } else if (bits == 24) {
                const std::size_t p = at + static_cast<std::size_t>(x) * 3;
                bl = static_cast<std::uint8_t>(b[p]);
                g = static_cast<std::uint8_t>(b[p + 1]);
                r = static_cast<std::uint8_t>(b[p + 2]);
            } else {
                const std::uint32_t pixel = bits == 16 ? U16(b, at + static_cast<std::size_t>(x) * 2)
                                                       : U32(b, at + static_cast<std::size_t>(x) * 4);
                r = std::max(0, red.Of(pixel));
                g = std::max(0, green.Of(pixel));
                bl = std::max(0, blue.Of(pixel));
                if (useAlpha) a = alpha.Of(pixel);
            }
            out.ink[static_cast<std::size_t>(y) * w + x] = detail::IsInk(r, g, bl, a) ? 1 : 0;
        }
    }
    return out;
}

// ---- Netpbm ---------------------------------------------------------------

class PnmText {
public:
    // Keeps a view of the bytes and a reference to the name, so both must outlive the reader.
    // Reading starts at offset 2, after the "P" and the kind digit.
    PnmText(std::string_view b, const std::string& name) : b_(b), name_(name) {}
    // Blanks and comments ("#" to the end of the line) are skipped.
    void SkipBlanks()
    {
        while (at_ < b_.size()) {
            const char c = b_[at_];
            // Stops on the line end without taking it; the next turn of the loop skips that as a
            // blank.
            if (c == '#') {
                while (at_ < b_.size() && b_[at_] != '\n' && b_[at_] != '\r') ++at_;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++at_;
            } else {
                return;
            }
        }
    }
    // A decimal number up to `most`.
    std::int64_t Number(const char* what, std::int64_t most)
    {
        SkipBlanks();
        if (at_ >= b_.size()) Refuse(name_, "is cut short (its " + std::string(what) + " is missing)");
        if (b_[at_] < '0' || b_[at_] > '9')
            Refuse(name_, "is no Netpbm picture: its " + std::string(what) + " is no number");
        std::int64_t v = 0;
        while (at_ < b_.size() && b_[at_] >= '0' && b_[at_] <= '9') {
            v = v * 10 + (b_[at_++] - '0');
            // Tested after every digit, so v never gets past ten times the limit plus 9 and a long
            // run of digits cannot overflow it.
            if (v > most) Refuse(name_, "has a " + std::string(what) + " over " + std::to_string(most));
        }
        return v;
    }
    // The one blank between the header and the binary pixels.
    void EndHeader()
    {
        if (at_ >= b_.size()) Refuse(name_, "is cut short (it has no pixels)");
        // Exactly one byte is passed. SkipBlanks would be wrong here, since the first pixel bytes
        // may happen to equal a blank or "#".
        ++at_;
    }
    // One PBM digit of the text form, blanks allowed before it.
    int Bit()
    {
        SkipBlanks();
        if (at_ >= b_.size()) Refuse(name_, "is cut short (pixels are missing)");
        // Takes a single character, because the digits may stand without blanks between them:
        // "101" is three pixels, where Number would read one value.
        const char c = b_[at_++];
        if (c != '0' && c != '1') Refuse(name_, "has a pixel that is neither 0 nor 1");
        return c - '0';
    }
    std::size_t At() const { return at_; }

private:
    std::string_view b_;
    const std::string& name_;
    std::size_t at_ = 2;
};

// The caller guarantees two bytes at least and a kind from '1' to '6'. Kinds 1 to 3 hold their
// pixels as text, 4 to 6 the same three sorts (bitmap, grey, colour) as binary.
InkPicture DecodePnm(std::string_view b, const std::string& name)
{
    const char kind = b[1];
    PnmText text(b, name);
    // The limit is looser than the real bound, so a side moderately too large still reaches
    // CheckSize, whose message gives both sides.
    const std::int64_t width = text.Number("width", kMaxPictureSide * 16);
    const std::int64_t height = text.Number("height", kMaxPictureSide * 16);
    CheckSize(width, height, name);
    const bool bitmap = kind == '1' || kind == '4';
    const bool colour = kind == '3' || kind == '6';
    // Bitmaps have no maxval in their header; reading one would take the first pixels for a
    // number.
    const std::int64_t maxval = bitmap ? 1 : text.Number("maxval", 65535);
    if (maxval < 1) Refuse(name, "has a maxval of 0");
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    InkPicture out = Blank(w, h);
    const int samples = colour ? 3 : 1;
    const auto eight = [&](std::int64_t v) {
        // Samples are read up to 65535 or as raw bytes, so this is where one above the picture's
        // own maxval is caught. The scaling rounds to nearest: 7 of 15 gives (1785 + 7) / 15 =
        // 119.
        if (v > maxval) Refuse(name, "has a sample over its maxval " + std::to_string(maxval));
        return static_cast<int>((255 * v + maxval / 2) / maxval);
    };
    // A grey picture has one sample, used for red, green and blue alike. Netpbm has no alpha here,
    // so pixels count as opaque.
    const auto put = [&](int x, int y, const int* s) {
        out.ink[static_cast<std::size_t>(y) * w + x] =
            detail::IsInk(eight(s[0]), eight(s[colour ? 1 : 0]), eight(s[colour ? 2 : 0]), 255) ? 1 : 0;
    };
    // In a PBM 1 is black, so the digit is the ink value itself and goes past put, which would
    // take it for a brightness.
    if (kind == '1') {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.ink[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(text.Bit());
    } else if (kind == '2' || kind == '3') {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int s[3] = {};
                for (int k = 0; k < samples; ++k) s[k] = static_cast<int>(text.Number("sample", 65535));
                put(x, y, s);
            }
    } else {
        text.EndHeader();
        const std::size_t at = text.At();
        const std::size_t bytesPerSample = maxval > 255 ? 2 : 1;
        // Bitmap rows begin on a fresh byte, so 10 pixels take 2 bytes; the other kinds have no
        // padding. Samples take two bytes each once maxval is over 255.
        const std::uint64_t stride = kind == '4' ? (static_cast<std::uint64_t>(w) + 7) / 8
                                                 : static_cast<std::uint64_t>(w) * samples * bytesPerSample;
        // Makes the unchecked reads below possible. Bytes after the last row are ignored.
        if (at > b.size() || stride * static_cast<std::uint64_t>(h) > b.size() - at)
            Refuse(name, "is cut short (" + std::to_string(b.size() - std::min(at, b.size())) + " bytes of pixels, " +
                             std::to_string(stride * static_cast<std::uint64_t>(h)) + " needed)");
        for (int y = 0; y < h; ++y) {
            const std::size_t row = at + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                if (kind == '4') {
                    const auto byte = static_cast<std::uint8_t>(b[row + static_cast<std::size_t>(x) / 8]);
                    // The leftmost pixel is in bit 7: x = 9 is bit 6 of the row's second byte.
                    out.ink[static_cast<std::size_t>(y) * w + x] = (byte >> (7 - x % 8)) & 1;
                    continue;
                }
                int s[3] = {};
                for (int k = 0; k < samples; ++k) {
                    const std::size_t p = row + (static_cast<std::size_t>(x) * samples + k) * bytesPerSample;
                    // Two-byte samples come high byte first, the reverse of U16: the bytes 01 02
                    // give 258.
                    s[k] = bytesPerSample == 2
                               ? static_cast<std::uint8_t>(b[p]) << 8 | static_cast<std::uint8_t>(b[p + 1])
                               : static_cast<std::uint8_t>(b[p]);
                }
                put(x, y, s);
            }
        }
    }
    return out;
}

// Changes the letters A to Z alone, whatever the locale; other bytes stay as they are.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

bool IsPictureName(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    // The extension must be the dot and three letters. This looks at the name only; which decoder
    // runs is settled by the file's first bytes in DecodeInkPicture.
    if (dot == std::string_view::npos || path.size() - dot != 4) return false;
    const std::string ext = Lower(path.substr(dot));
    return ext == ".png" || ext == ".bmp" || ext == ".pbm" || ext == ".pgm" || ext == ".ppm" || ext == ".pnm";
}

InkPicture DecodeInkPicture(std::string_view bytes, const std::string& name)
{
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n";
    // substr cuts at the end of the data, so input shorter than the signature, even empty, simply
    // compares unequal.
    if (bytes.substr(0, kPng.size()) == kPng) return detail::DecodePng(bytes, name);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, name);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return DecodePnm(bytes, name);
    if (bytes.empty()) Refuse(name, "is empty");
    Refuse(name, "is no picture this program reads (PNG, BMP, PBM, PGM or PPM)");
}

// Opens, checks, reads and decodes, with the path as the name in every refusal. The size limit
// holds while reading, before any decoder sees the bytes.
InkPicture ReadInkPicture(const std::string& path)
{
    platform::ReadableFile file;
    platform::OpenFailure failure;
    if (!file.Open(path, failure)) Refuse(path, "cannot be read: " + failure.reason);
    // When no stamp can be had the test is passed over and reading goes on.
    const std::optional<platform::FileStamp> stamp = file.Stamp();
    if (stamp && !stamp->regular) Refuse(path, "is not a file");
    std::string bytes, reason;
    // Only Whole leaves the switch; the other two ends throw, so a partial read is never decoded.
    switch (file.ReadRest(bytes, kMaxPictureFileBytes, reason)) {
    case platform::ReadEnd::Whole: break;
    case platform::ReadEnd::TooLarge:
        Refuse(path, "is larger than " + std::to_string(kMaxPictureFileBytes) +
                         " bytes, far more than a glyph picture takes");
    case platform::ReadEnd::Failed: Refuse(path, "cannot be read: " + reason);
    }
    return DecodeInkPicture(bytes, path);
}

// One line per row, top row first, each closed by a newline, the last included: a 3 x 2 picture
// gives 8 characters.
std::string InkPictureText(const InkPicture& picture)
{
    std::string text;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) text += picture.Ink(x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

}  // namespace fc
