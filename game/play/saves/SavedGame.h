#pragma once
// The profile's saved game: the image of the whole game that the game window
// rebuilds, writes and reads back. The window keeps the image and decides
// when; this class does the building, the writing and the reading. The image
// is built on the main thread from the live game; the file is written by the
// profile store's writer on a thread of its own, and the reads and removals
// of the file wait for it.
//
// Layout, little-endian: the level's name (96 bytes) at 0, the main scene's
// name at 96, the sizes of the level, HUD, minigame, tutorial and music
// blocks at 192 to 208, then from 212 the blocks in the order level, HUD,
// minigames, music, tutorial. The file is exactly 212 + the five sizes long.
//
// The blocks after the level's can write more than their owners declare (a
// full inventory, saved loop sounds). The level, HUD, minigame and tutorial
// sizes stay the declared ones, so a reader of the declared layout accepts
// the file; the music size, which the reader does not compare, is 128 plus
// every byte a block wrote beyond its own size. The blocks are written into a
// scratch buffer first and the image is sized from what they wrote, so the
// image always holds every block and is never written past.
//
// The caller hands it the game it builds from and resumes into (Game) and
// the window a full disk is told over: the saved game knows no game window.
#include "scene/SaveStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ka {
class CQuestLevel;
} // namespace ka

namespace vx::gui {
class CBaseWindow;
} // namespace vx::gui

namespace game {

class CHud;
class CSaveFileWriter;
class CMinigameManager;
class CTutorManager;
class CViewManager;

class CSavedGame {
public:
    enum class LoadResult { Loaded, None, Unusable };

    // The owner of the current level (the game window). A resume has it let
    // go of its level first, builds and loads the saved one through it (its
    // sounds muted) and hands that one over once the level's own blocks are in.
    class ILevelOwner {
    public:
        virtual ka::CQuestLevel* GetLevel() const = 0;
        virtual void ReleaseLevel() = 0;
        virtual std::unique_ptr<ka::CQuestLevel> CreateLevel(std::string_view levelId) = 0;
        virtual bool LoadLevelState(ka::CQuestLevel& level, const void* block, std::int32_t size) = 0;
        virtual void AdoptLevel(std::unique_ptr<ka::CQuestLevel> level) = 0;

    protected:
        ~ILevelOwner() = default;
    };

    // What an image is built from and a file resumed into: the level's owner,
    // the views (the main scene) and the parts that keep a block of their own.
    struct Game {
        ILevelOwner& Level;
        CViewManager& Views;
        CHud& Hud;
        CMinigameManager& Minigames;
        CTutorManager& Tutor;
    };

    static constexpr std::int32_t kHeaderSize = 212;
    static constexpr std::int32_t kLevelNameOffset = 0;
    static constexpr std::int32_t kSceneNameOffset = 96;
    static constexpr std::int32_t kSizesOffset = 192;
    // The scratch buffer never grows past this: a block that wants more is
    // broken, and the rebuild fails rather than eating the memory.
    static constexpr std::int32_t kMaxImageSize = 64 << 20;

    virtual ~CSavedGame() = default;

    // Rebuilds the image from the game's level and parts: the header, the
    // minigames' PrepareSave, the five blocks. False (the image as it was)
    // without a level or a main scene, or when a block cannot be written.
    virtual bool Build(const Game& game, ka::CSaveWriter& image);
    // A copy of the whole image for the current profile's saved game, handed
    // to the profile store's writer, which replaces the file atomically off
    // the main thread: a failed write leaves the previous file as it was.
    // Returns at once, after telling what the writes ended so far came to
    // (TellWritten).
    virtual void Write(const ka::CSaveWriter& image, vx::gui::CBaseWindow* tellOver);
    // Reads the current profile's saved game, once every write asked for has
    // ended, and resumes it in the game: Loaded, None (no profile or no file)
    // or Unusable (the level's owner then has no level; the file is left for
    // KeepUnusable).
    virtual LoadResult Load(const Game& game);

    // Every write that ended since the last call and failed is logged; a full
    // disk is also told to the player, once per run, over tellOver (the game
    // window); without one (the game is on its way back to the menu), it
    // waits for TellUntoldDiskFull. Returns at once.
    static void TellWritten(vx::gui::CBaseWindow* tellOver);
    // Returns when every write asked for has ended (before the saves are
    // read or removed); what they came to waits for TellWritten.
    static void WaitForWrites();
    // WaitForWrites, then TellWritten: the file is on disk, or the failure
    // told, when it returns.
    static void FinishWrites(vx::gui::CBaseWindow* tellOver);

    // The current profile's saved-game path; empty without one.
    static std::u16string CurrentSavePath();
    // Keeps the current profile's unusable saved game as "<uid>.save.bad"
    // (beside an older one: ".bad2" and on), so the next Play starts the
    // first level.
    static bool KeepUnusable();
    // A full disk that no window could tell yet is told over this one (the
    // main menu the game returned to).
    static void TellUntoldDiskFull(vx::gui::CBaseWindow& over);
    // As at the start of a run: the next full disk is told again (tests).
    static void ResetDiskFullNotice();

private:
    static void TellDiskFull(vx::gui::CBaseWindow* over);
    // The profile store's; null without a store.
    static CSaveFileWriter* Writer();
    LoadResult LoadFile(const Game& game, const std::u16string& path);

    ka::CSaveWriter m_Scratch;
};

} // namespace game
