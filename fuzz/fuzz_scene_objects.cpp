// Fuzzes the object records of a scene and the saved state of its objects.
// Input: a 32-bit record count, a 32-bit byte length L, L bytes of object
// records, and the rest as a saved state block. The records are built into
// objects through the checked walk; the objects' own state must then save and
// load back exactly, and the fuzzed block must load or be refused without
// reading outside itself.
#include "graphics/Renderer.h"
#include "scene/ObjectRecords.h"
#include "scene/SaveStream.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::uint32_t Word(const std::uint8_t* data)
{
    std::uint32_t v;
    std::memcpy(&v, data, 4);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    const std::uint32_t count = Word(data) % 64;
    const std::size_t length = Word(data + 4);
    if (length > size - 8) return 0;

    // The records in 4-aligned memory of exactly their length, as the quest image holds them.
    std::vector<std::uint32_t> words((length + 3) / 4);
    if (length) std::memcpy(words.data(), data + 8, length);
    auto records = std::make_unique<std::uint8_t[]>(length ? length : 1);
    if (length) std::memcpy(records.get(), words.data(), length);

    ka::CScene scene;
    std::vector<std::unique_ptr<ka::CSceneObject>> objects;
    scene.CreateObjects(records.get(), length, count, objects);

    std::int32_t stateSize = 0;
    for (const auto& object : objects) {
        stateSize += object->GetStateSize();
        object->HitTest({static_cast<std::int32_t>(count), 7});
        object->GetPosition();
        object->GetSize();
        object->GetHint();
        object->GetPath();
    }
    ka::CSaveWriter writer;
    writer.Allocate(stateSize);
    for (const auto& object : objects) object->SaveState(writer);
    Check(!writer.Failed() && writer.GetPosition() == stateSize);
    {
        ka::CSaveReader reader(writer.GetData(), writer.GetSize());
        for (const auto& object : objects) Check(object->LoadState(reader));
        Check(reader.GetRemaining() == 0);
    }

    const std::size_t blockSize = size - 8 - length;
    auto block = std::make_unique<std::uint8_t[]>(blockSize ? blockSize : 1);
    if (blockSize) std::memcpy(block.get(), data + 8 + length, blockSize);
    ka::CSaveReader reader(block.get(), static_cast<std::int32_t>(blockSize));
    for (const auto& object : objects)
        if (!object->LoadState(reader)) break;
    reader.ReadName();
    reader.ReadBytes();
    return 0;
}
