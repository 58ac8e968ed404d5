#include "core/files/MappedFiles.h"

#include "core/files/Path.h"
#include "platform/FileSystem.h"

#include <limits>
#include <mutex>
#include <string>

namespace vx::core {

namespace {

struct Slot {
    const void* view = nullptr; // null marks a free slot
    std::uint32_t size = 0;
};

// Statically allocated; a lock costs nothing here and keeps loader threads safe.
Slot g_Slots[kMappedFileSlots];
std::mutex g_SlotLock;

const void* MapNative(const std::string& path, std::uint32_t* size)
{
    std::lock_guard<std::mutex> lock(g_SlotLock);
    Slot* slot = nullptr;
    for (Slot& s : g_Slots) {
        if (!s.view) {
            slot = &s;
            break;
        }
    }
    if (!slot) return nullptr;
    std::size_t length = 0;
    const void* view = platform::MapFileReadOnly(path, &length);
    if (!view) return nullptr;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        // The size would not fit in its 32 bits; a truncated size would let
        // readers believe the file ends early.
        platform::UnmapFileView(view, length);
        return nullptr;
    }
    slot->view = view;
    slot->size = static_cast<std::uint32_t>(length);
    if (size) *size = slot->size;
    return view;
}

} // namespace

const void* MapFileW(const char16_t* path, std::uint32_t* size)
{
    if (!path || !*path) return nullptr;
    return MapNative(ToNativePath(path), size);
}

const void* MapFileA(const char* path, std::uint32_t* size)
{
    if (!path || !*path) return nullptr;
    return MapNative(ToNativePath(std::string_view(path)), size);
}

void UnmapFile(const void* view)
{
    if (!view) return;
    std::lock_guard<std::mutex> lock(g_SlotLock);
    for (Slot& s : g_Slots) {
        if (s.view == view) {
            platform::UnmapFileView(s.view, s.size);
            s = Slot{};
            return;
        }
    }
}

std::uint32_t GetMappedFileSize(const void* view)
{
    if (!view) return 0;
    std::lock_guard<std::mutex> lock(g_SlotLock);
    for (const Slot& s : g_Slots) {
        if (s.view == view) return s.size;
    }
    return 0;
}

} // namespace vx::core
