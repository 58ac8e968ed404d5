#pragma once
// The HUD's light-weight image buttons (the menu button, the hint and skip
// buttons): not widgets of the GUI toolkit but three pictures looked up by
// the button's name, "gui_buttons_<name>_off", "_on" and "_over", a
// rectangle hit test and a callback into the owner. The owner feeds them
// pointer events and draws them.
//
// The callback fires only for a release inside that follows a press inside
// the same button: a press on the scene dragged onto the button is not a
// click of it.
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <string>

namespace game {

class IButton {
public:
    virtual ~IButton() = default;
    virtual bool OnPointerDown(const vx::misc::IntVector& point) = 0;
    virtual bool OnPointerMove(const vx::misc::IntVector& point) = 0;
    // Fires the callback when the release completes a click.
    virtual bool OnPointerUp(const vx::misc::IntVector& point) = 0;
    virtual void Draw(vx::graphics::CRenderer& renderer) = 0;
    virtual void Update() {}

    const ka::KeyString& GetName() const { return m_Name; }

protected:
    ka::KeyString m_Name;
};

template <class T>
class CBaseButton final : public IButton {
public:
    using Callback = void (*)(T& owner, const ka::KeyString& name);
    enum State : std::int32_t { kNormal = 0, kHover = 1, kPressed = 2 };

    CBaseButton(T& owner, const char* name) : m_Owner(owner)
    {
        m_Name = ka::KeyString(name);
        auto& textures = vx::graphics::CTextureManager::Instance();
        const std::string base = std::string("gui_buttons_") + name;
        m_Off = textures.GetTexture((base + "_off").c_str());
        m_On = textures.GetTexture((base + "_on").c_str());
        m_Over = textures.GetTexture((base + "_over").c_str());
        if (m_Off) {
            m_Width = static_cast<std::int32_t>(m_Off->GetWidth());
            m_Height = static_cast<std::int32_t>(m_Off->GetHeight());
        }
    }

    void SetCallback(Callback callback) { m_Callback = callback; }
    void SetPosition(const vx::misc::IntVector& position) { m_Position = position; }
    const vx::misc::IntVector& GetPosition() const { return m_Position; }
    vx::misc::IntVector GetSize() const { return {m_Width, m_Height}; }
    std::int32_t GetState() const { return m_State; }
    void SetAlpha(std::int32_t alpha) { m_Alpha = alpha; }

    // Strictly inside: a point on an edge is outside.
    bool Contains(const vx::misc::IntVector& p) const
    {
        return m_Position.X < p.X && p.X < m_Position.X + m_Width && m_Position.Y < p.Y &&
               p.Y < m_Position.Y + m_Height;
    }

    bool OnPointerDown(const vx::misc::IntVector& point) override
    {
        m_Inside = Contains(point);
        m_Pressed = m_Inside;
        if (m_Inside) m_State = kPressed;
        return m_Inside;
    }
    bool OnPointerMove(const vx::misc::IntVector& point) override
    {
        if (Contains(point)) {
            if (!m_Inside) m_State = kHover;
            m_Inside = true;
            return true;
        }
        if (m_Inside) m_State = kNormal;
        m_Inside = false;
        return false;
    }
    bool OnPointerUp(const vx::misc::IntVector& point) override
    {
        const bool pressed = m_Pressed;
        m_Inside = false;
        m_Pressed = false;
        m_State = kNormal;
        if (!Contains(point)) return false;
        if (pressed && m_Callback) m_Callback(m_Owner, m_Name);
        return true;
    }
    // The picture of the current state; null when that one is missing.
    vx::graphics::CTexture* GetImage() const { return m_State == kPressed ? m_On : m_State == kHover ? m_Over : m_Off; }
    void Draw(vx::graphics::CRenderer& renderer) override
    {
        vx::graphics::CTexture* image = GetImage();
        if (!image) return;
        const vx::misc::FloatRect rect{static_cast<float>(m_Position.X), static_cast<float>(m_Position.Y),
                                       static_cast<float>(m_Width), static_cast<float>(m_Height)};
        renderer.DrawFrame(image, rect, -1, vx::misc::Color(m_Alpha, 255, 255, 255));
    }

private:
    Callback m_Callback = nullptr;
    T& m_Owner;
    vx::graphics::CTexture* m_Off = nullptr;
    vx::graphics::CTexture* m_On = nullptr;
    vx::graphics::CTexture* m_Over = nullptr;
    bool m_Inside = false;
    // The last press landed inside; only then may a release fire.
    bool m_Pressed = false;
    std::int32_t m_State = kNormal;
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    vx::misc::IntVector m_Position;
    std::int32_t m_Alpha = 255;
};

} // namespace game
