#pragma once
// The cursor as the system integration shows it: a system cursor id (the
// arrow, 0x7F00, by default) or, when the name is not empty, a named system
// cursor. The cursor manager keeps one per cursor entry and hands it to the
// system integration, so it lives on the ground floor where both reach it.
#include "core/strings/HashedString.h"

#include <cstdint>

namespace vx::core {

struct CCursorDescription {
    static constexpr std::uint32_t kArrow = 0x7F00; // IDC_ARROW

    std::uint32_t Id = kArrow;
    misc::THashedString<char16_t, 28> Name;

    CCursorDescription() = default;
    explicit CCursorDescription(std::uint32_t id) : Id(id) {}

    void Assign(const CCursorDescription& other)
    {
        Id = other.Id;
        Name = other.Name;
    }

    bool operator==(const CCursorDescription& other) const { return Id == other.Id && Name == other.Name; }
};

} // namespace vx::core
