// Force-included into every C++ file of the web build (web/CMakeLists.txt):
// Debian 12's emscripten ships libc++ 14, which lacks a few C++20 library
// functions the project's code uses. Each is supplied here only while the
// library does not declare it, so a newer toolchain uses its own.
#pragma once

#ifdef __cplusplus
#include <memory>
#include <type_traits>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {

// As the standard's: the elements are default-initialised (left unfilled).
template <class T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite()
{
    return unique_ptr<T>(new T);
}

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n)
{
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}

}  // namespace std
#endif
#endif
