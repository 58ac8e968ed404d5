#pragma once
// The table of scene-to-scene arrows of the current level, read from
// "properties/navigation_arrows.xml" whenever a saved game is loaded, and
// checked against the level: every level or scene name it does not know is
// reported. The arrows are not drawn and take no input.
#include "anim/Clip.h"
#include "core/math/Vector.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ka {
class CQuestLevel;
class CScene;
} // namespace ka
namespace vx::core {
class CSettingsGroup;
} // namespace vx::core

namespace game {

class CNavigationArrows {
public:
    // A scene's arrow count is a byte.
    static constexpr std::size_t kMaxArrows = 255;
    static constexpr const char* kFile = "properties/navigation_arrows.xml";

    struct Arrow {
        ka::CScene* target = nullptr;
        vx::misc::FloatVector position;
        std::uint8_t angle = 0;
        std::uint8_t alpha = 0;
    };
    struct SceneSet {
        ka::CScene* scene = nullptr;
        std::uint8_t count = 0;
        std::vector<Arrow> arrows;
    };

    virtual ~CNavigationArrows() = default;
    // Loads the arrow picture.
    virtual void Init();
    // The level's arrows; a later load replaces them. A missing file is silent.
    virtual void Load(ka::CQuestLevel& level);
    // The same from a parsed document (the file's tree).
    void LoadFrom(const vx::core::CSettingsGroup& document, ka::CQuestLevel& level);
    virtual void Clear();
    virtual void Update() {}

    const std::vector<SceneSet>& GetSets() const { return m_Sets; }
    std::int32_t GetSetCount() const { return m_SetCount; }
    // Whole degrees as the stored byte: the signed remainder by 360 scaled to
    // 255 / 359, truncated, low 8 bits.
    static std::uint8_t AngleByte(int degrees);

private:
    std::vector<SceneSet> m_Sets;
    std::int32_t m_SetCount = 0;
    vx::misc::anim::CClip m_Picture;
};

} // namespace game
