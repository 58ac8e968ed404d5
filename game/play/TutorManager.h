#pragma once
// The tutorials: step by step, each step expects one click, which the game
// window's routing offers as a step name. Stand-in: no tutorial runs, so
// every click passes and nothing is drawn; its save section keeps its
// declared size.
#include "scene/SaveStream.h"

#include <cstdint>
#include <string>

namespace vx::graphics {
class CRenderer;
} // namespace vx::graphics

namespace game {

class CTutorManager {
public:
    static constexpr std::int32_t kStateSize = 256;

    virtual ~CTutorManager() = default;

    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // Starts the named tutorial when the profile wants tutorials; the
    // stand-in keeps the name only.
    virtual void StartTutor(const char* name) { m_StartedName = name ? name : ""; }
    const std::string& GetStartedName() const { return m_StartedName; }
    // A tutorial runs: clicks must match its steps.
    virtual bool IsRunning() const { return false; }
    // True lets the click through: no tutorial or step, or the step matches
    // the object's name and the hand's object's name.
    virtual bool CheckStep(const char* object, const char* hand);
    // The current step's object; empty when none.
    virtual ka::KeyString GetCurrentObject() const { return {}; }
    std::int32_t GetStateSize() const { return kStateSize; }
    // The tutorial block of the saved game; the stand-in writes and reads nothing.
    virtual void Save(ka::CSaveWriter&) const {}
    virtual bool Load(ka::CSaveReader&) { return true; }

private:
    std::string m_StartedName;
};

} // namespace game
