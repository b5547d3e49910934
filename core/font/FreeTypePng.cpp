#include "core/font/FreeTypePng.h"

#include "core/font/Basics.h"
#include "core/font/LazyLibrary.h"

#include <exception>
#include <memory>

namespace fc::detail {

namespace {

struct Loaded {
    std::unique_ptr<LazyLibrary> library;
    FreeTypePng functions{};
    std::string failure;  // why libpng could not be loaded, or ""
};

}  // namespace

const FreeTypePng* LoadFreeTypePng(std::string* why)
{
    // Once: a library that could not be loaded is not tried again.
    static const Loaded loaded = [] {
        Loaded l;
        try {
            l.library = std::make_unique<LazyLibrary>(FC_FREETYPE_PNG_SONAME);
#define FC_LOOK_UP(function) l.functions.function = l.library->Function<decltype(&::function)>(#function);
            FC_FREETYPE_PNG_FUNCTIONS(FC_LOOK_UP)
#undef FC_LOOK_UP
        } catch (const std::exception& e) {
            l.failure = e.what();
        }
        return l;
    }();
    if (!loaded.failure.empty()) {
        if (why) *why = loaded.failure;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace fc::detail
