#pragma once
// A hidden-object scene: the minigame that lists objects to find. Stand-in:
// none is ever active yet; the reward panel belongs to its item manager.
namespace game {

class CHog {
public:
    virtual ~CHog() = default;
    // The item manager's reward panel, at once, whatever the items' state.
    virtual void ShowRewardPanel();
};

} // namespace game
