// Paths as this program keeps them: UTF-8 text on every system. A
// std::filesystem::path made from a narrow string (or read back as one) is
// in the ANSI code page on Windows, which would lose letters; these go
// through UTF-8 both ways.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fc {

inline std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The path in the system's own separators.
inline std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The path with "/" between its names on every system, as a project file
// writes it.
inline std::string GenericUtf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace fc
