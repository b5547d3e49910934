#include "core/font/LazyLibrary.h"

#include "core/font/Basics.h"

#include <dlfcn.h>

namespace fc::detail {

LazyLibrary::LazyLibrary(const char* soname) : soname_(soname)
{
    // RTLD_NOW: a library that lacks a function fails here, at the first use,
    // rather than at some later call.
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        throw Error(soname_ + " could not be loaded" + (why ? std::string(": ") + why : std::string()));
    }
}

void* LazyLibrary::Address(const char* name) const
{
    ::dlerror();
    void* address = ::dlsym(handle_, name);
    if (!address) throw Error(soname_ + " has no function " + name);
    return address;
}

}  // namespace fc::detail
