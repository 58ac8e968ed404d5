#pragma once
// The game's message and yes/no boxes, shown modally inside a window fader.
// Stand-in: the dialog writes its title and message into the log instead of
// showing them and closes itself on its first update, so the window under
// it stays usable.
#include "gui/Window.h"

#include <cstdint>

namespace game {

class CGenericDialog final : public vx::gui::CBaseWindow {
public:
    // Button modes: 0 one OK button, 2 yes and no.
    static boost::intrusive_ptr<CGenericDialog> CreateWithTitle(int mode);

    CGenericDialog& SetMessage(std::int32_t stringId);
    CGenericDialog& SetTitle(std::int32_t stringId);

    int GetMode() const { return m_Mode; }
    std::int32_t GetMessageId() const { return m_MessageId; }
    std::int32_t GetTitleId() const { return m_TitleId; }

    void OnShow() override;
    void Update() override;

private:
    explicit CGenericDialog(int mode);

    int m_Mode = 0;
    std::int32_t m_MessageId = 0;
    std::int32_t m_TitleId = 0;
};

} // namespace game
