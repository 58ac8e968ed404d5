#pragma once
// The main window while a game runs: it owns the current level and every
// in-game part, runs the level sequence from the first level to the end of
// the game, updates and draws its parts in a fixed order, routes mouse and
// key input through them, writes the save on a timer and leads back to the
// main menu. At most one exists, published as Instance from its
// construction to the end of its destructor; the game's parts reach each
// other through it.
//
// The main menu belongs to the application above this layer: the window
// makes the one it returns to through the maker the application installs.
//
// Lifetime of the level: the views let go of every scene of a level before
// the level is deleted, and the minigames go before it. Once the level is
// gone (the way back to the main menu has begun), Update stops after its
// clocks and Draw draws black only; the way back runs once per window.
#include "core/math/Vector.h"
#include "core/misc/ICallBack.h"
#include "core/settings/SettingsGroup.h"
#include "game/play/saves/SavedGame.h"
#include "game/play/window/ScreenFade.h"
#include "graphics/image/Image.h"
#include "gui/Window.h"
#include "scene/QuestLevel.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class CCutscenePlayer;
class CHud;
class CMinigameManager;
class CTutorManager;
class CViewManager;
class GameCursorController;

// The main menu the game returns to, with its fade from black and whether
// it opens the credits on its first update.
using MainMenuMaker = std::function<vx::gui::WindowPtr(bool fadeIn, bool showCredits)>;
// Installed by the application; an empty maker removes it.
void SetMainMenuMaker(MainMenuMaker maker);

struct EdgeArrow {
    // 7 bottom, 8 top, 9 left, 10 right.
    int Kind = 0;
    vx::misc::FloatVector Position;
};

class CGameWindow : public vx::gui::CBaseWindow,
                    public ka::CSavableState,
                    public ICallBack,
                    public CSavedGame::ILevelOwner {
public:
    enum ArrowKind : int { kArrowBottom = 7, kArrowTop = 8, kArrowLeft = 9, kArrowRight = 10 };
    static constexpr std::int32_t kAutosaveMs = 15000;
    static constexpr std::int32_t kSaveHeaderSize = 212;
    static constexpr std::int32_t kMaxEdgeExits = 10;
    static constexpr int kKeyEscape = 10014;
    static constexpr int kKeyDeveloperOverlay = 10015; // F1
    static constexpr int kKeyDeveloperFinish = 10025;  // F11
    static constexpr const char* kWindowId = "main_game_window";
    static constexpr const char* kArrowsFile = "properties/arrows.xml";
    static constexpr const char* kGameMusic = "gameplay_music_horror";
    static constexpr const char* kSoundGroup = "sound";

    // The parts the window owns; a part left empty is the standard one.
    struct Parts {
        std::unique_ptr<CCutscenePlayer> Cutscenes;
        std::unique_ptr<CViewManager> Views;
        std::unique_ptr<CMinigameManager> Minigames;
        std::unique_ptr<GameCursorController> Cursors;
        std::unique_ptr<CTutorManager> Tutor;
        std::unique_ptr<CHud> Hud;
        std::unique_ptr<CSavedGame> SavedGame;

        Parts();
        Parts(Parts&&) noexcept;
        Parts& operator=(Parts&&) noexcept;
        ~Parts();
    };

    // Built from the declaration "main_game_window", with "properties/arrows.xml"
    // and the four edge-arrow pictures; what is missing is logged once and
    // left out.
    CGameWindow();
    explicit CGameWindow(Parts parts);
    // The level first (after the minigames and the views let go of it), then
    // the parts in the reverse of their order.
    ~CGameWindow() override;
    CGameWindow(const CGameWindow&) = delete;
    CGameWindow& operator=(const CGameWindow&) = delete;

    // The game window of the process, or null.
    static CGameWindow* Instance();

    // ---- The game ----
    // Resumes the saved game or starts the first level. False when no game
    // starts: "Cannot start the game." was shown, or the unusable saved game's
    // dialog is shown over the parent.
    bool Init(vx::gui::CBaseWindow* parent);
    // The level at that scene (its start scene when none is named).
    bool StartLevel(std::string_view levelId, const char* sceneName = nullptr);
    // The first level record at its start scene.
    bool StartFirstLevel();
    // The next level starts in the next update.
    void RequestLevelComplete() { m_LevelCompletePending = true; }
    // The game ends at the end of the next update.
    void RequestEndOfGame() { m_EndOfGameRequested = true; }
    // Deletes the profile's saved game and returns to the main menu with the credits.
    void EndGame();
    // Once per window; later calls do nothing. A full disk its last save
    // met is told over the new menu.
    void ReturnToMainMenu(bool fadeIn, bool showCredits);
    // From the start of ReturnToMainMenu on: the window is about to go.
    bool IsReturningToMenu() const { return m_ReturnedToMenu; }
    // The screen fades to black, then ReturnToMainMenu (true, false).
    void BeginReturnToMainMenu();
    // Starts a level for the level editor: no save image, no save file.
    bool InitFromEditor(std::string_view levelId, const char* sceneName);
    // The level's scripts run a command chain.
    virtual bool IsLevelBusy() const;

    // ---- What the parts call ----
    // The level of that id built with the "sound" group muted; null when the
    // quest has none.
    std::unique_ptr<ka::CQuestLevel> CreateLevel(std::string_view levelId) override;
    // The level's saved block loaded with the "sound" group muted.
    bool LoadLevelState(ka::CQuestLevel& level, const void* block, std::int32_t size) override;
    // The top view changed: its cursor, then the minigames.
    void OnViewChanged();
    // Hover and cursor again at the engine's mouse position.
    void RefreshHoverCursor();
    void PlayCutscene(const char* name);
    // The "back" neighbour of the main view's scene in arrows.xml.
    std::string GetBackScene() const;
    // True the first time an exit (scene and object) that names the back
    // neighbour is reported while this window runs.
    bool FirstReportOfBackExit(const std::string& exit) { return m_ReportedBackExits.insert(exit).second; }
    // Its left, right, top and bottom neighbours; returns its "hog" one.
    std::string GetSceneNeighbours(std::string& left, std::string& right, std::string& top, std::string& bottom) const;

    // ---- What a part asks of, or tells, a part above its own folder ----
    // The parts' files use the folders below their own; where one needs a
    // part above it, it goes through the window that owns them both.
    // The tutorial, for the HUD and the hand.
    bool IsTutorialRunning() const;
    ka::KeyString GetTutorialObject() const;
    // The HUD, for the cursors, the minigames and the views.
    bool IsDiaryOpen() const;
    // A hidden-object scene opens and leaves; the mode it pushed goes.
    void EnterHogMode();
    void LeaveHogMode();
    // A puzzle opens; leaving pops the HUD's mode only when it is the
    // minigames' (true then).
    void EnterMinigameMode();
    bool LeaveMinigameMode();
    std::int32_t GetQuestItemLabel(const char* objectName) const;
    ka::CSceneObject* GetHeldObject() const;
    void ReleaseHand();
    // The hand lets go of what it holds from a scene that closes.
    void LeaveHandScene(const ka::CScene& scene);
    void AddToInventory(ka::CSceneObject* object, bool animate);
    void KeepPanelLightOff();
    void ShowBubbleText(std::int32_t textId);
    void SetDiaryScene(ka::CScene* scene);
    // The cut-scenes, for the views.
    bool IsCutsceneBusy() const;
    // The minigames, for the views: those of the scene drawn into it, the
    // single active one's foreground object (null when none), the finish effect.
    void DrawMinigamesInScene(vx::graphics::CRenderer& renderer, const ka::CScene* scene);
    const ka::CSceneObject* GetMinigameForeground() const;
    void DrawMinigameFinishEffect(vx::graphics::CRenderer& renderer);

    // ---- Saving ----
    // Rebuilds the save image; true also when no image is wanted (game over,
    // editor), false when none can be built now (no level, busy, changing).
    bool SaveState() override;
    // The ready image handed to the profile's saved game, written off the
    // main thread; a failure is told in a later frame (Update).
    void WriteSaveFile();
    // Returns with every write asked for on disk or its failure told.
    void FinishSaveWrites();
    // On quit and on the way back to the menu: outside every close-up, with
    // a running finish effect ended, the image rebuilt when it can be and
    // written, on disk when it returns. Without a level, only the wait for
    // the writes asked for.
    void SaveOnLeaving();
    // False: no saved game (unusable false) or one that cannot be used.
    bool LoadSaveFile(bool& unusable);
    std::int32_t GetSaveSize() const;
    // What the saved game builds its image from and resumes a file into.
    CSavedGame::Game GetSavedParts();
    // For the saved game's load: the window lets go of its level (the views
    // and minigames first) before the saved one is built, and takes the
    // loaded one as its current level with a new, not ready image.
    void ReleaseLevel() override { DeleteLevel(); }
    void AdoptLevel(std::unique_ptr<ka::CQuestLevel> level) override;

    // ---- Edge arrows ----
    // The arrows of the top scene's exits for the exit cursor of that kind.
    void BuildEdgeArrows(int kind);
    // The same, built when the arrows are next drawn or read: a pointer that
    // crosses exits several times in a frame has them built once.
    void RequestEdgeArrows(int kind) { m_EdgeArrowsWanted = kind; }
    void DrawEdgeArrows(vx::graphics::CRenderer& renderer);
    const std::vector<EdgeArrow>& GetEdgeArrows() const;

    // ---- Accessors ----
    ka::CQuestLevel* GetLevel() const override { return m_Level.get(); }
    virtual CViewManager& GetViewManager() { return *m_Views; }
    CHud& GetHud() { return *m_Hud; }
    CMinigameManager& GetMinigameManager() { return *m_Minigames; }
    CTutorManager& GetTutorManager() { return *m_Tutor; }
    CCutscenePlayer& GetCutscenePlayer() { return *m_Cutscenes; }
    bool IsScreenFadeActive() const { return m_ScreenFade.IsActive(); }
    bool IsLevelCompletePending() const { return m_LevelCompletePending; }
    bool IsGameFinished() const { return m_GameFinished; }
    bool IsSaveImageReady() const { return m_SaveImageReady; }
    bool IsDeveloperOverlayShown() const { return m_DeveloperOverlayShown; }
    std::int32_t GetAutosaveCountdown() const { return m_AutosaveCountdown; }
    std::int32_t GetEdgeArrowClock() const { return m_EdgeArrowClock; }
    const ka::CSaveWriter& GetSaveImage() const { return m_SaveImage; }

    // ---- Window operations ----
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnMouseDown(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseUp(const vx::misc::IntVector& point, int button, int modifiers, bool phase) override;
    bool OnMouseDoubleClick(const vx::misc::IntVector& point, int modifiers, bool phase) override;
    bool OnMouseMove(const vx::misc::IntVector& point, int modifiers, bool phase) override;
    bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase) override;
    void OnShow() override;
    // The end of the screen fade: back to the main menu.
    void OnCallBack(std::uintptr_t argument) override;

    // A press in the game: the cut-scene player, the tutorial gate, the HUD,
    // the minigames and the scene in turn. True swallows it; false is
    // returned when it was refused and when it was routed.
    bool RouteClick(const vx::misc::IntVector& point);

protected:
    // Replaces the level (the views let go of the old one first).
    void SetLevel(std::unique_ptr<ka::CQuestLevel> level);

private:
    enum class Gate { Pass, Step, Swallow };

    void LoadDeclaration();
    void LoadArrowPictures();
    void RunLevelSequence();
    void DeleteLevel();
    Gate GateClick(const vx::misc::IntVector& point);
    Gate OfferStep(const std::string& step, const char* hand);
    ka::CSceneObject* FindTutorialTarget(const vx::misc::IntVector& point) const;
    ka::KeyString HeldPath() const;
    const vx::core::CSettingsGroup* FindArrowsScene() const;
    const vx::graphics::CImage* ArrowImage(int kind) const;
    void DrawBlack(vx::graphics::CRenderer& renderer) const;
    // Where a full disk met by a write is told: this window, or none (the
    // menu then) once the way back to the menu has begun.
    vx::gui::CBaseWindow* SaveNoticeWindow();

    std::unique_ptr<CCutscenePlayer> m_Cutscenes;
    CScreenFade m_ScreenFade;
    vx::graphics::CImage m_ArrowTop;
    vx::graphics::CImage m_ArrowBottom;
    vx::graphics::CImage m_ArrowLeft;
    vx::graphics::CImage m_ArrowRight;
    std::vector<EdgeArrow> m_EdgeArrows;
    int m_EdgeArrowsWanted = -1; // the kind of a requested build, -1 for none
    struct EdgeNeighbours {
        bool Read = false;
        std::string Scene; // the main scene's name they were read for
        std::string Left, Right, Top, Bottom, Hog;
    } m_EdgeNeighbours;
    std::int32_t m_EdgeArrowClock = 0;
    bool m_GameFinished = false;
    std::set<std::string> m_ReportedBackExits;
    bool m_EndOfGameRequested = false;
    vx::core::CSettingsGroup m_ArrowsDoc;
    std::unique_ptr<ka::CQuestLevel> m_Level;
    std::unique_ptr<CViewManager> m_Views;
    std::unique_ptr<CMinigameManager> m_Minigames;
    std::unique_ptr<GameCursorController> m_Cursors;
    std::unique_ptr<CTutorManager> m_Tutor;
    std::unique_ptr<CHud> m_Hud;
    std::unique_ptr<CSavedGame> m_SavedGame;
    ka::CSaveWriter m_SaveImage;
    std::int32_t m_AutosaveCountdown = kAutosaveMs;
    bool m_SaveImageReady = false;
    bool m_LevelCompletePending = false;
    bool m_EditorMode = false;
    bool m_LevelWasBusy = false;
    bool m_DeveloperOverlayShown = false;
    bool m_ReturnedToMenu = false;
};

} // namespace game
