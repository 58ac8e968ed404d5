#pragma once
// A Flash movie in the widget tree: the host's texture, redrawn by the
// control every frame, stretched over the widget. A widget from a declaration
// has no movie until Open is called. Main thread only.
#include "gui/Widget.h"
#include "video/Flash.h"

#include <string>

namespace vx::gui {

class CFlashWidget : public CWidget {
public:
    CFlashWidget(const std::u16string& moviePath, int width, int height, const char* soundName, std::string_view name,
                 std::int32_t layer, std::uint32_t eventMask);

    void Draw(graphics::CRenderer& renderer) override;
    void Update() override;

    // Loads the movie and takes its size (also when the movie does not load).
    virtual bool Open(const std::u16string& moviePath, int width, int height, const char* soundName);

    graphics::CFlash& GetFlash() { return m_Flash; }

private:
    graphics::CFlash m_Flash{u"", 0, 0, ""};
};

} // namespace vx::gui
