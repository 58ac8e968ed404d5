#pragma once
// A widget that plays one video at a time, looping, scaled into its size.
// Without a video it draws nothing.
#include "gui/Widget.h"
#include "video/Video.h"

#include <memory>
#include <string>

namespace game {

class CVideoWidget final : public vx::gui::CWidget {
public:
    explicit CVideoWidget(std::string_view name);
    ~CVideoWidget() override;

    // Opens the file (".ogv": Theora, else WebM) and plays it from the start;
    // false, with the video's own message, when it cannot be opened.
    bool Play(const char* path);
    bool IsPlaying() const { return m_Video != nullptr; }
    const vx::graphics::CVideo* GetVideo() const { return m_Video.get(); }

    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;

private:
    std::unique_ptr<vx::graphics::CVideo> m_Video;
};

} // namespace game
