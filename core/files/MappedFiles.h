#pragma once
// A table of read-only memory-mapped files. Content files are used in place as
// views, never copied into buffers. A view is named by its address: every
// operation takes the address that the map operation returned. The views are
// never writable; writing into one faults.
#include <cstddef>
#include <cstdint>

namespace vx::core {

constexpr std::size_t kMappedFileSlots = 256;

// Maps the whole file into a free slot and returns the view, storing its size
// through size when given. Null when the file is missing, empty, larger than
// 4 GiB or unreadable, or when all slots are in use (the two look alike).
const void* MapFileW(const char16_t* path, std::uint32_t* size = nullptr);
const void* MapFileA(const char* path, std::uint32_t* size = nullptr);

// Unmaps the view and frees its slot; an address that is no view is ignored.
void UnmapFile(const void* view);

// The size of a mapped view; 0 for an address that is no view.
std::uint32_t GetMappedFileSize(const void* view);

} // namespace vx::core
