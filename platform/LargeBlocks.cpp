// One region of 2 MB, aligned to 2 MB so that the system can back it with
// one huge page, handed out from its start and reset when it empties.
#include "platform/LargeBlocks.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer the blocks stay malloc's, where its checks see them.
#if defined(__SANITIZE_ADDRESS__)
#define FC_LARGE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define FC_LARGE_BLOCKS 0
#endif
#endif
#if !defined(FC_LARGE_BLOCKS) && defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
#define FC_LARGE_BLOCKS 1
#endif
#ifndef FC_LARGE_BLOCKS
#define FC_LARGE_BLOCKS 0
#endif

namespace fc::platform {

#if FC_LARGE_BLOCKS

namespace {

constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
constexpr std::size_t kAlign = 16;  // what malloc gives

std::mutex gLock;
std::atomic<char*> gBase{nullptr};  // set once, under gLock
bool gUnavailable = false;  // under gLock: the region could not be made
std::size_t gUsed = 0;  // under gLock
std::size_t gLive = 0;  // blocks handed out and not freed, under gLock

// Under gLock.
char* Region()
{
    if (char* base = gBase.load(std::memory_order_relaxed)) return base;
    if (gUnavailable) return nullptr;
    // Twice the size, to cut an aligned region out of it.
    void* mapped = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        gUnavailable = true;
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kRegionBytes - 1) / kRegionBytes * kRegionBytes;
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * kRegionBytes;
    if (end > aligned + kRegionBytes)
        ::munmap(reinterpret_cast<void*>(aligned + kRegionBytes), end - aligned - kRegionBytes);
    char* base = reinterpret_cast<char*>(aligned);
    ::madvise(base, kRegionBytes, MADV_HUGEPAGE);  // a hint: without it the region is ordinary pages
    gBase.store(base, std::memory_order_release);
    return base;
}

}  // namespace

void* AllocateLarge(std::size_t size)
{
    if (size == 0 || size > kRegionBytes) return nullptr;
    size = (size + kAlign - 1) / kAlign * kAlign;
    std::lock_guard<std::mutex> lock(gLock);
    char* base = Region();
    if (!base || gUsed + size > kRegionBytes) return nullptr;
    void* block = base + gUsed;
    gUsed += size;
    ++gLive;
    return block;
}

bool IsLargeBlock(const void* block)
{
    const char* base = gBase.load(std::memory_order_acquire);
    const auto* at = static_cast<const char*>(block);
    return base && at >= base && at < base + kRegionBytes;
}

bool FreeLarge(void* block)
{
    if (!IsLargeBlock(block)) return false;
    std::lock_guard<std::mutex> lock(gLock);
    if (--gLive == 0) {
        // Empty: from its start again, its pages given back until then.
        gUsed = 0;
        ::madvise(gBase.load(std::memory_order_relaxed), kRegionBytes, MADV_DONTNEED);
    }
    return true;
}

#else

void* AllocateLarge(std::size_t)
{
    return nullptr;
}

bool IsLargeBlock(const void*)
{
    return false;
}

bool FreeLarge(void*)
{
    return false;
}

#endif

}  // namespace fc::platform
