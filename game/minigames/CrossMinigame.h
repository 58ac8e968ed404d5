#pragma once
// The crossword of word pieces, registered as "crossword": word pieces lie
// beside a board of 19 by 21 cells, word places on it. The player carries a
// piece with the hand onto a place of the same length and direction; where
// two placed words cross, a short "right" clip or a lasting "wrong" clip
// tells whether they agree. Solved when every place holds its own piece.
//
// Scene images: names starting "g" are horizontal words, "v" vertical ones;
// a name with "ready" is a place (piece N's place is "Nready"), the others
// are pieces. A piece's hint is "<length><letter>", a place's
// "<length><letter> <column> <row>" (its first cell). A letter is one whole
// character (code point) of the UTF-8 text. The areas "left" and "right"
// take a carried piece back; "puzzle" is the finished picture.
//
// "properties/crossword.xml", read at every creation: in "crossword" of id
// "coupe_train", a "part" per piece (id: its name) whose children set one
// cell each ("pos", the first character of "color"). A cell is a pair: what
// the vertical word says there, then what the horizontal one says; the file
// sets a horizontal piece's second character and a vertical piece's first.
//
// Nothing of its own is saved: a loaded game starts with only the fixed
// places filled, and every other piece that the level saved hidden (it lay
// on a place) is back among the spares unless the hand holds it.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"
#include "game/play/minigame/Minigame.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
class CSceneObject;
} // namespace ka
namespace vx::graphics {
class CTexture;
} // namespace vx::graphics

namespace game {

class CCrossMinigame;
class CHand;

// One cell of a word: what the vertical word says, what the horizontal says.
using CrossCell = std::pair<char32_t, char32_t>;

// A piece beside the board.
class CCrossPart {
public:
    CCrossPart(CCrossMinigame& minigame, ka::CImageObject* image);
    virtual ~CCrossPart() = default;
    CCrossPart(const CCrossPart&) = delete;
    CCrossPart& operator=(const CCrossPart&) = delete;

    virtual void Draw(vx::graphics::CRenderer&) {}
    // The press with that object in the hand (null: empty); true: taken.
    virtual bool OnClick(ka::CSceneObject* held);

    char32_t GetLetter() const { return m_Letter; }
    ka::CImageObject* GetImage() const { return m_Image; }
    // 'g' horizontal, 'v' vertical.
    char GetDirection() const { return m_Direction; }
    int GetLength() const { return m_Length; }
    const std::vector<CrossCell>& GetCells() const { return m_Cells; }
    std::vector<CrossCell>& GetCells() { return m_Cells; }
    bool IsPlace() const { return m_IsPlace; }
    const char* GetName() const;

protected:
    CCrossMinigame& m_Minigame;
    bool m_IsPlace = false;

private:
    char32_t m_Letter = 0;
    ka::CImageObject* m_Image;
    char m_Direction;
    int m_Length = 0;
    std::vector<CrossCell> m_Cells;
};

// A word's place on the board.
class CCrossCorrectPlace : public CCrossPart {
public:
    CCrossCorrectPlace(CCrossMinigame& minigame, ka::CImageObject* image);

    // The placed piece's picture, centred on the place's image.
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnClick(ka::CSceneObject* held) override;

    // Puts the piece here for good (the fixed start).
    void PlaceFixed(CCrossPart& piece);
    vx::graphics::CTexture* GetTexture() const { return m_Texture; }
    ka::CImageObject* GetPlaced() const { return m_Placed; }
    bool IsRemovable() const { return m_Removable; }
    int GetColumn() const { return m_Column; }
    int GetRow() const { return m_Row; }

private:
    // Hands the removable piece to the hand with this place's picture and
    // takes it off the board.
    void GiveBack();

    vx::graphics::CTexture* m_Texture = nullptr;
    ka::CImageObject* m_Placed = nullptr;
    bool m_Removable = true;
    int m_Column = -1;
    int m_Row = -1;
};

// The clip shown on a crossing: a right one goes after a second, a wrong one
// stays until one of its words leaves its place.
class CCrossEffect : public CBaseEffect {
public:
    static constexpr float kDuration = 1.0f;

    CCrossEffect(const char* clip, const vx::misc::FloatVector& at);

    void Draw(vx::graphics::CRenderer& renderer) override;
    void Update(float seconds) override;

    bool IsWrong() const { return m_Wrong; }
    vx::misc::FloatVector GetPosition() const { return m_Clip.GetPosition(); }
    const vx::misc::anim::CClip& GetClip() const { return m_Clip; }

private:
    vx::misc::anim::CClip m_Clip;
    bool m_Wrong;
    float m_Elapsed = 0.0f;
};

class CCrossMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "crossword";
    static constexpr const char* kFile = "properties/crossword.xml";
    static constexpr const char* kCrosswordId = "coupe_train";
    static constexpr const char* kRightClip = "clip_lottery_right";
    static constexpr const char* kWrongClip = "clip_lottery_wrong";
    static constexpr const char* kIconPrefix = "scenes_10_Coupe_Train_Lottery_puzzleSpares_";
    static constexpr int kColumns = 19;
    static constexpr int kRows = 21;
    // No word is longer than the board's longer side.
    static constexpr int kMaxLength = kRows;
    static constexpr float kFadeDuration = 0.5f;
    // The pieces that stand on their places from the start, for good.
    static constexpr const char* kFixedPieces[] = {"g3", "v13", "g7"};

    struct Entry {
        CrossCell cell;
        const CCrossPart* piece;
    };

    CCrossMinigame();
    ~CCrossMinigame() override;

    void Init() override;
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector&) override { return true; }
    // Reads nothing; runs after the HUD (and so the hand) has its state.
    bool Load(ka::CSaveReader& reader) override;

    // The scene centre of a board cell.
    static vx::misc::FloatVector CellCentre(int column, int row);
    // The hint's leading length and its first letter (an ASCII letter or any
    // non-ASCII character); 0 when there is none.
    static char32_t HintLetter(const char* hint);
    // A place hint's column and row after the length and the letters; -1
    // where a number is missing.
    static std::pair<int, int> HintCell(const char* hint);

    // Piece on place: its cells onto the board, the crossings judged.
    void PlaceOnBoard(const CCrossPart& piece, const CCrossCorrectPlace& place);
    void RemoveFromBoard(const CCrossPart& piece, const CCrossCorrectPlace& place);
    // Every crossing effect on the place's picture ends.
    void FinishEffectsOn(const CCrossCorrectPlace& place);
    // The puzzle's piece of that image; null for anything else.
    CCrossPart* FindPiece(const ka::CSceneObject* object) const;
    CCrossPart* FindPart(const char* name) const;
    CHand* Hand() const;

    std::size_t GetPartCount() const { return m_Parts.size(); }
    const std::vector<Entry>& GetBoardCell(int column, int row) const;
    const std::vector<std::unique_ptr<CCrossEffect>>& GetEffects() const { return m_Effects; }
    bool IsFading() const { return m_Fading; }

private:
    void ReadCells();
    void CheckSolution();
    bool OnBoard(int column, int row) const;

    std::vector<std::unique_ptr<CCrossPart>> m_Parts;
    ka::CImageObject* m_Puzzle = nullptr;
    ka::CAreaObject* m_Left = nullptr;
    ka::CAreaObject* m_Right = nullptr;
    std::vector<std::vector<Entry>> m_Board;
    std::vector<std::unique_ptr<CCrossEffect>> m_Effects;
    bool m_Fading = false;
    float m_FadeElapsed = 0.0f;
};

} // namespace game
