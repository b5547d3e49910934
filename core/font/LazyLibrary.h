// A shared library the program loads when it first needs it, by its soname,
// instead of at start-up: a run that never looks a family name up never maps
// fontconfig (and its XML parser), a run without a picture never maps libpng.
// The builds that link them directly (FC_LAZY_LIBRARIES off: Windows, macOS)
// do not use this.
#pragma once

#include <string>

namespace fc::detail {

class LazyLibrary {
public:
    // Loads the library (dlopen); throws Error with the loader's message when
    // it cannot.
    explicit LazyLibrary(const char* soname);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;
    // The library stays loaded for the rest of the process: the functions
    // taken from it may be called until the end.
    ~LazyLibrary() = default;

    // A function of the library, as a pointer of the type its header
    // declares (F is decltype(&function)). Throws Error when it lacks one.
    template <typename F>
    F Function(const char* name) const
    {
        return reinterpret_cast<F>(Address(name));
    }

private:
    void* Address(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
};

}  // namespace fc::detail
