#pragma once
// The views of the running game: the main view and the close-ups stacked
// over it. Stand-in: no views exist yet, so there is nothing to close.
namespace ka {
class CScene;
} // namespace ka

namespace game {

class CViewManager {
public:
    virtual ~CViewManager() = default;

    // Closes every close-up at once (of that scene; of every scene for null).
    virtual void CloseCloseups(ka::CScene* scene);
};

} // namespace game
