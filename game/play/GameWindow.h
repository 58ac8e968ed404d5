#pragma once
// The main window while a game runs; at most one exists, published as
// Instance from its construction to the end of its destructor. Stand-in: it
// holds a level and a view manager but plays nothing, and its save writes no
// file; nothing in the program makes one yet.
#include "game/play/ViewManager.h"
#include "gui/Window.h"
#include "scene/QuestLevel.h"

#include <memory>

namespace game {

class CGameWindow : public vx::gui::CBaseWindow, public ka::CSavableState {
public:
    CGameWindow();
    ~CGameWindow() override;
    CGameWindow(const CGameWindow&) = delete;
    CGameWindow& operator=(const CGameWindow&) = delete;

    // The game window of the process, or null.
    static CGameWindow* Instance();

    // The current level; null between levels (while the game returns to the
    // main menu, for one).
    ka::CQuestLevel* GetLevel() const { return m_Level.get(); }
    // The level's scripts run a command chain.
    virtual bool IsLevelBusy() const;
    virtual CViewManager& GetViewManager() { return m_ViewManager; }

    // Rebuilds the save image of the whole game.
    bool SaveState() override;
    // Writes the save image to the current profile's saved game.
    virtual bool WriteSaveFile();

protected:
    void SetLevel(std::unique_ptr<ka::CQuestLevel> level) { m_Level = std::move(level); }

private:
    std::unique_ptr<ka::CQuestLevel> m_Level;
    CViewManager m_ViewManager;
};

} // namespace game
