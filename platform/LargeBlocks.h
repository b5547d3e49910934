// Large blocks for a library's own memory (FreeType's tables, copied from
// a font file as it reads them), where fresh memory is dear: a 4 KB page
// costs a fault and a clearing each, about a microsecond on a virtual
// machine, and a CJK collection's tables fill some 500 of them. The first
// 2 MB of such blocks in the process come from one region that the system
// backs with one huge page where it can (Linux, transparent huge pages), at
// the cost of one fault. Everything else, and every block once the region
// is full, is the caller's to take from malloc. The region is reused once
// all its blocks are freed, and given back to the system meanwhile.
#pragma once

#include <cstddef>

namespace fc::platform {

// A block of `size` bytes from the region, or nullptr where there is none
// or it has no room left. Any thread.
void* AllocateLarge(std::size_t size);
// Whether `block` lies in the region (AllocateLarge gave it).
bool IsLargeBlock(const void* block);
// Frees a block AllocateLarge gave; false, doing nothing, for any other.
bool FreeLarge(void* block);

}  // namespace fc::platform
