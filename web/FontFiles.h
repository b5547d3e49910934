// Fonts handed over as bytes, placed in the module's file system so that
// they are read as the command line reads a font file.
#pragma once

#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fc::web {

// Each distinct font gets a folder of its own under /fonts, kept under its
// own file name: a font without a family name is named after its file, as
// with --font-file, and messages name the file as the command line does. The
// same bytes under the same name come back to the same path, so the font
// backend's cache (keyed by the file's identity) serves them again.
class FontFiles {
public:
    std::string Place(const std::string& bytes, const std::string& fileName)
    {
        const std::uint64_t hash = Hash(bytes);
        for (auto it = files_.begin(); it != files_.end(); ++it) {
            if (it->name == fileName && it->size == bytes.size() && it->hash == hash && Read(it->path) == bytes) {
                std::rotate(files_.begin(), it, std::next(it));
                return files_.front().path;
            }
        }
        namespace fs = std::filesystem;
        const fs::path dir = fs::path("/fonts") / std::to_string(++serial_);
        fs::create_directories(dir);
        const std::string path = (dir / SafeName(fileName)).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        files_.push_front({path, fileName, bytes.size(), hash});
        // The font backend keeps a file's bytes once read; an old path is
        // never used again, so its file can go.
        while (files_.size() > kKept) {
            std::error_code ec;
            fs::remove_all(fs::path(files_.back().path).parent_path(), ec);
            files_.pop_back();
        }
        return path;
    }

    // The message as the command line gives it for the file in its folder:
    // "Font file 'x.ttf' ..." rather than the in-memory path.
    std::string Shown(std::string message) const
    {
        for (const Placed& f : files_) {
            for (std::size_t at; (at = message.find(f.path)) != std::string::npos;)
                message.replace(at, f.path.size(), f.name);
        }
        return message;
    }

private:
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    // FNV-1a: most fonts handed over differ here, without reading a file back.
    static std::uint64_t Hash(const std::string& bytes)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    // A browser's file name holds no folder; a glyph setting of a project
    // may ("129=/home/ann/icons.ttf:U+F240"): the file goes by its own name,
    // as the table's comment names it.
    static std::string SafeName(std::string name)
    {
        const std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.empty() || name == "." || name == "..") name = "font";
        return name;
    }

    struct Placed {
        std::string path;
        std::string name;
        std::size_t size;
        std::uint64_t hash;
    };
    // The font and the font files its glyph settings name.
    static constexpr std::size_t kKept = 8;
    std::deque<Placed> files_;
    int serial_ = 0;
};

// The page's one set of placed fonts.
FontFiles& Fonts();

// A font's bytes as the page hands them over (a Uint8Array), copied into
// the module only once their size is known to be one the font backend
// reads: a copy of a file it refuses anyway would take the module's memory,
// which never shrinks again.
std::string FontBytes(const emscripten::val& bytes, const std::string& fileName);

}  // namespace fc::web
