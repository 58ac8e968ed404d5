/*
 * Runs a crossword whose words are carried by the hand. Init sorts the scene's images into pieces
 * and places, reads the per-cell letters and sets the fixed words. A press then goes from
 * OnPointerDown to the OnClick of the parts under it. A place that accepts a piece records it,
 * after which the minigame writes the piece's cells to the shared board, starts a clip wherever
 * two words meet and compares every place with its piece by name. Update ages the clips and runs
 * the fade that Solve starts.
 */
#include "game/minigames/CrossMinigame.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/AreaObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace game {

namespace {

using vx::misc::FloatVector;
using vx::misc::IntVector;

// Set on a piece while it is carried or lies on a place, cleared when it returns to the spares.
// Load depends on this to find pieces that would otherwise be lost.
constexpr std::uint16_t kHidden = 2;

template <class... Args>
void Warn(const char* format, Args... args)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, format, args...);
}

// The code points of a UTF-8 text; a bad byte is U+FFFD.
std::u32string CodePoints(std::string_view text)
{
    const std::u16string wide = vx::core::Utf8ToUtf16(text);
    std::u32string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = wide[i];
        // Joins a surrogate pair into one code point so that later code can take a character as
        // one element. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size()) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// Letters are told without the locale: ASCII letters and every character
// beyond ASCII.
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The decimal number at i, moving past it; -1 when there is none (and
// saturated long before an int overflows).
int ReadNumber(const std::u32string& text, std::size_t& i)
{
    // On -1 the index stays where it was, so a caller can go on parsing from the same character.
    if (i >= text.size() || !IsDigit(text[i])) return -1;
    int value = 0;
    // The largest intermediate value is 99999 * 10 + 9 = 999999. Digits past the cap are still
    // consumed, so i ends behind the whole number.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + static_cast<int>(text[i] - '0'), 99999);
    return value;
}

} // namespace

// ---- A piece ----

CCrossPart::CCrossPart(CCrossMinigame& minigame, ka::CImageObject* image)
    : m_Minigame(minigame), m_Image(image), m_Direction(image->GetName().CStr()[0])
{
    const char* hint = image->GetHint();
    // A negative length becomes 0, since the cast to size_t below would turn it into a huge cell
    // count.
    m_Length = std::max(0, ParseLeadingInt(hint));
    if (m_Length > CCrossMinigame::kMaxLength) {
        Warn("crossword: '%s' is %d cells long, more than the board's %d: cut to %d", GetName(), m_Length,
             CCrossMinigame::kMaxLength, CCrossMinigame::kMaxLength);
        m_Length = CCrossMinigame::kMaxLength;
    }
    m_Letter = CCrossMinigame::HintLetter(hint);
    // Both halves start as the piece's own letter. ReadCells later replaces one half, the one that
    // depends on the direction.
    m_Cells.assign(static_cast<std::size_t>(m_Length), CrossCell(m_Letter, m_Letter));
}

const char* CCrossPart::GetName() const { return m_Image->GetName().CStr(); }

bool CCrossPart::OnClick(ka::CSceneObject* held)
{
    CHand* hand = m_Minigame.Hand();
    // A refusal lets OnPointerDown try the next part under the point. With a piece in the hand
    // every spare refuses, so a press over the spares can reach the "left" and "right" areas.
    if (held || !hand || m_Image->HasFlag(kHidden)) return false;
    // front() and back() need a name that is not empty; Init makes parts only from names starting
    // with 'g' or 'v'.
    const std::string_view name = GetName();
    // A vertical piece whose name ends in 'y' cannot be picked up.
    if (name.front() == 'v' && name.back() == 'y') return false;
    vx::graphics::CTexture* icon = vx::graphics::CTextureManager::Instance().GetTexture(
        (std::string(CCrossMinigame::kIconPrefix) + GetName()).c_str());
    // Without its icon the piece is carried as its own picture.
    hand->TakeWithIcon(m_Image, icon ? icon : m_Image->GetImage());
    m_Image->AddFlags(kHidden);
    return true;
}

// ---- A place ----

CCrossCorrectPlace::CCrossCorrectPlace(CCrossMinigame& minigame, ka::CImageObject* image) : CCrossPart(minigame, image)
{
    // Only this constructor sets the flag, and the static_casts to CCrossCorrectPlace elsewhere
    // rely on it.
    m_IsPlace = true;
    const auto [column, row] = CCrossMinigame::HintCell(image->GetHint());
    m_Column = column;
    m_Row = row;
}

void CCrossCorrectPlace::Draw(vx::graphics::CRenderer& renderer)
{
    // Null while the place is empty, and also when the placed piece has no "ready" image.
    if (!m_Texture) return;
    const FloatVector at = GetImage()->GetPosition();
    // The halves are whole numbers: a picture 51 wide moves left by 25, not 25.5.
    renderer.DrawFrameAt(m_Texture, at.X - static_cast<float>(static_cast<int>(m_Texture->GetWidth()) / 2),
                         at.Y - static_cast<float>(static_cast<int>(m_Texture->GetHeight()) / 2), 0, vx::misc::Color());
}

void CCrossCorrectPlace::PlaceFixed(CCrossPart& piece)
{
    // The lengths are not compared here as OnClick does, so PlaceOnBoard's own bounds checks have
    // to catch a mismatch.
    m_Minigame.PlaceOnBoard(piece, *this);
    m_Placed = piece.GetImage();
    ka::CImageObject* ready = nullptr;
    m_Texture = GetImage()->GetScene() &&
                        GetImage()->GetScene()->FindImage((std::string(piece.GetName()) + "ready").c_str(), ready) &&
                        ready
                    ? ready->GetImage()
                    : nullptr;
    // From here on OnClick refuses both to take this piece away and to swap it for another.
    m_Removable = false;
    piece.GetImage()->AddFlags(kHidden);
}

// Needs m_Placed to be set, which both branches of OnClick check first. It leaves m_Placed and
// m_Texture as they are, so the caller must clear or overwrite them afterwards.
void CCrossCorrectPlace::GiveBack()
{
    CCrossPart* piece = m_Minigame.FindPiece(m_Placed);
    if (CHand* hand = m_Minigame.Hand()) hand->TakeWithIcon(m_Placed, m_Texture);
    if (piece) m_Minigame.RemoveFromBoard(*piece, *this);
    m_Minigame.FinishEffectsOn(*this);
    m_Placed->AddFlags(kHidden);
}

bool CCrossCorrectPlace::OnClick(ka::CSceneObject* held)
{
    CHand* hand = m_Minigame.Hand();
    if (!hand) return false;
    if (!held) {
        if (!m_Placed || !m_Removable) return false;
        GiveBack();
        m_Placed = nullptr;
        m_Texture = nullptr;
        return true;
    }
    // Only the puzzle's own pieces go on the board.
    const CCrossPart* piece = m_Minigame.FindPiece(held);
    // Only length and direction have to match, so a wrong word of the right size is accepted.
    // CheckSolution decides later whether it belongs here.
    if (!piece || piece->GetLength() != GetLength() || piece->GetDirection() != GetDirection()) return false;
    if (m_Placed && !m_Removable) return false;
    // In a swap the old piece goes to the hand, so the hand is released only when the place was
    // empty. GiveBack also clears the old word's cells before OnPointerDown writes the new ones.
    if (m_Placed)
        GiveBack();
    else
        hand->Release();
    m_Placed = piece->GetImage();
    // The picture comes from the piece's own place image, not from this one: piece "g5" dropped on
    // "g8ready" is drawn with the picture of "g5ready".
    ka::CImageObject* ready = GetImage()->GetScene()->GetImage((std::string(piece->GetName()) + "ready").c_str());
    m_Texture = ready ? ready->GetImage() : nullptr;
    return true;
}

// ---- A crossing's clip ----

CCrossEffect::CCrossEffect(const char* clip, const FloatVector& at) : m_Wrong(std::strstr(clip, "wrong") != nullptr)
{
    m_Clip.Load(clip, true);
    m_Clip.SetPosition(at);
    m_Clip.Restart();
}

void CCrossEffect::Update(float seconds)
{
    m_Elapsed += seconds;
    // Only a right clip times out. A wrong one runs until FinishEffectsOn marks it.
    if (!m_Wrong && m_Elapsed > kDuration) {
        SetFinished(true);
        return;
    }
    m_Clip.Update();
}

void CCrossEffect::Draw(vx::graphics::CRenderer& renderer) { m_Clip.Render(renderer); }

// ---- The board ----

CCrossMinigame::CCrossMinigame() : m_Board(static_cast<std::size_t>(kColumns * kRows)) {}

CCrossMinigame::~CCrossMinigame() = default;

FloatVector CCrossMinigame::CellCentre(int column, int row)
{
    // The grid is tilted by 0.172 radians, t being about 0.174. Cell (0, 0) lies near (239.7,
    // 315.3). One column on adds 25 to x and takes about 4.3 from y; one row down adds about 4.3
    // to x and 24 to y, because the final "- r" shortens each row by one unit.
    const float t = std::tan(0.172f);
    const float c = static_cast<float>(column), r = static_cast<float>(row);
    return {225.0f + 25.0f * c + 12.5f + t * (25.0f * r + 12.5f),
            305.0f + 25.0f * r + 12.5f - t * (25.0f * c + 12.5f) - r};
}

char32_t CCrossMinigame::HintLetter(const char* hint)
{
    for (char32_t c : CodePoints(hint))
        if (IsLetter(c)) return c;
    return 0;
}

std::pair<int, int> CCrossMinigame::HintCell(const char* hint)
{
    // For "5a 3 12" the 5 is read and dropped, the letter and the space are skipped, 3 becomes the
    // column and 12 the row.
    const std::u32string text = CodePoints(hint);
    std::size_t i = 0;
    ReadNumber(text, i);
    while (i < text.size() && (IsLetter(text[i]) || text[i] == ' ')) ++i;
    const int column = ReadNumber(text, i);
    while (i < text.size() && text[i] == ' ') ++i;
    return {column, ReadNumber(text, i)};
}

CHand* CCrossMinigame::Hand() const
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud().GetHand() : nullptr;
}

bool CCrossMinigame::OnBoard(int column, int row) const
{
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

const std::vector<CCrossMinigame::Entry>& CCrossMinigame::GetBoardCell(int column, int row) const
{
    // Static, so the reference returned for a cell off the board stays valid after the call.
    static const std::vector<Entry> kNone;
    // Cells are stored row by row: column 3 of row 2 is index 2 * 19 + 3 = 41.
    return OnBoard(column, row) ? m_Board[static_cast<std::size_t>(row * kColumns + column)] : kNone;
}

void CCrossMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    const ka::CScene* scene = GetScene();
    if (!scene) return;
    m_Left = scene->GetArea("left");
    m_Right = scene->GetArea("right");
    for (const auto& object : scene->GetObjects()) {
        const char* name = object->GetName().CStr();
        // The type test comes before the static_cast below, which depends on it. An object with an
        // empty name is skipped too, as its first character is the terminator.
        if (object->GetType() != ka::SceneObjectType::Image || (name[0] != 'g' && name[0] != 'v')) continue;
        auto* image = static_cast<ka::CImageObject*>(object.get());
        if (std::strstr(name, "ready"))
            m_Parts.push_back(std::make_unique<CCrossCorrectPlace>(*this, image));
        else
            m_Parts.push_back(std::make_unique<CCrossPart>(*this, image));
    }
    // Has to run after all parts exist and before the fixed pieces are placed: PlaceOnBoard copies
    // the cells, so letters read later would not reach the board.
    ReadCells();
    m_Puzzle = scene->GetImage("puzzle");
    for (const char* name : kFixedPieces) {
        CCrossPart* piece = FindPart(name);
        auto* place = dynamic_cast<CCrossCorrectPlace*>(FindPart((std::string(name) + "ready").c_str()));
        if (!piece || piece->IsPlace() || !place) {
            Warn("crossword: no piece '%s' with its place: it does not start on the board", name);
            continue;
        }
        place->PlaceFixed(*piece);
    }
}

bool CCrossMinigame::Load(ka::CSaveReader&)
{
    // Init has put back only the fixed pieces; a piece the level restored
    // hidden otherwise lay on a place, and could never be had again.
    CHand* hand = Hand();
    const ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    for (const auto& part : m_Parts) {
        // What is left after this line is a hidden piece that the hand does not hold. It stays
        // hidden only if a place filled by Init has it.
        if (part->IsPlace() || part->GetImage() == held || !part->GetImage()->HasFlag(kHidden)) continue;
        const bool fixed = std::any_of(m_Parts.begin(), m_Parts.end(), [&part](const auto& place) {
            return place->IsPlace() && static_cast<const CCrossCorrectPlace&>(*place).GetPlaced() == part->GetImage();
        });
        if (!fixed) part->GetImage()->ClearFlags(kHidden);
    }
    return true;
}

void CCrossMinigame::ReadCells()
{
    vx::core::CSettingsGroup tree;
    const vx::core::SettingsKey idKey("id");
    vx::core::CSettingsGroupPtr crossword;
    if (!tree.LoadXml(kFile)) {
        Warn("crossword: %s is missing or malformed: every cell keeps its piece's letter", kFile);
        return;
    }
    crossword = tree.FindChildWithValue(vx::core::SettingsKey("crossword"), idKey, kCrosswordId, true);
    if (!crossword) {
        Warn("crossword: %s has no crossword '%s': every cell keeps its piece's letter", kFile, kCrosswordId);
        return;
    }
    for (const auto& part : m_Parts) {
        if (part->IsPlace()) continue;
        const vx::core::CSettingsGroupPtr node =
            crossword->FindChildWithValue(vx::core::SettingsKey("part"), idKey, part->GetName());
        if (!node) {
            Warn("crossword: %s has no part '%s': its cells keep its letter", kFile, part->GetName());
            continue;
        }
        std::vector<CrossCell>& cells = part->GetCells();
        for (const vx::core::CSettingsGroupPtr& child : node->GetChildren()) {
            int pos = -1;
            const std::u32string color = CodePoints(child->GetValue(vx::core::SettingsKey("color")));
            // A bad entry is skipped on its own; the cell keeps the letter the constructor gave it
            // and the remaining entries are still read.
            if (!child->ReadInt(vx::core::SettingsKey("pos"), pos) || pos < 0 ||
                static_cast<std::size_t>(pos) >= cells.size() || color.empty()) {
                Warn("crossword: part '%s' sets no cell %d of its %d: left out", part->GetName(), pos,
                     part->GetLength());
                continue;
            }
            (part->GetDirection() == 'g' ? cells[static_cast<std::size_t>(pos)].second
                                         : cells[static_cast<std::size_t>(pos)].first) = color.front();
        }
    }
}

CCrossPart* CCrossMinigame::FindPart(const char* name) const
{
    for (const auto& part : m_Parts)
        if (std::strcmp(part->GetName(), name) == 0) return part.get();
    return nullptr;
}

CCrossPart* CCrossMinigame::FindPiece(const ka::CSceneObject* object) const
{
    if (!object) return nullptr;
    // Places are passed over, so a place's image, or a foreign object in the hand, gives null and
    // never gets onto the board.
    for (const auto& part : m_Parts)
        if (!part->IsPlace() && part->GetImage() == object) return part.get();
    return nullptr;
}

void CCrossMinigame::PlaceOnBoard(const CCrossPart& piece, const CCrossCorrectPlace& place)
{
    // A horizontal word advances by column and a vertical one by row, starting from the place's
    // first cell.
    const bool across = place.GetDirection() == 'g';
    for (int k = 0; k < place.GetLength(); ++k) {
        const int column = place.GetColumn() + (across ? k : 0);
        const int row = place.GetRow() + (across ? 0 : k);
        if (!OnBoard(column, row) || static_cast<std::size_t>(k) >= piece.GetCells().size()) {
            Warn("crossword: cell %d of '%s' on '%s' lies off the board or the piece: left out", k, piece.GetName(),
                 place.GetName());
            continue;
        }
        std::vector<Entry>& cell = m_Board[static_cast<std::size_t>(row * kColumns + column)];
        // The entry holds a copy of the cell and the piece's address, by which RemoveFromBoard
        // finds it again.
        cell.push_back({piece.GetCells()[static_cast<std::size_t>(k)], &piece});
        // A single word has nothing to be compared with; the crossing is judged at the moment the
        // second word arrives.
        if (cell.size() != 2) continue;
        // Both halves must agree. If the vertical word has 'b' and the horizontal one 'a', the
        // file must give the vertical cell 'a' as its first half and the horizontal cell 'b' as
        // its second: both are then ('a', 'b'). Without these entries they stay ('b', 'b') and
        // ('a', 'a'), which counts as wrong.
        const bool right = cell[0].cell == cell[1].cell;
        m_Effects.push_back(std::make_unique<CCrossEffect>(right ? kRightClip : kWrongClip, CellCentre(column, row)));
    }
}

void CCrossMinigame::RemoveFromBoard(const CCrossPart& piece, const CCrossCorrectPlace& place)
{
    const bool across = place.GetDirection() == 'g';
    for (int k = 0; k < place.GetLength(); ++k) {
        const int column = place.GetColumn() + (across ? k : 0);
        const int row = place.GetRow() + (across ? 0 : k);
        if (!OnBoard(column, row)) continue;
        std::vector<Entry>& cell = m_Board[static_cast<std::size_t>(row * kColumns + column)];
        // Erases by piece, so the word crossing here keeps its entry and the crossing is judged
        // afresh when another word is laid over it.
        std::erase_if(cell, [&piece](const Entry& entry) { return entry.piece == &piece; });
    }
}

void CCrossMinigame::FinishEffectsOn(const CCrossCorrectPlace& place)
{
    for (const auto& effect : m_Effects) {
        // Effects do not know their words, so they are matched by position: the clip's point, cut
        // to whole units, is tested against the place's image. They are only marked here; Update
        // erases them.
        const FloatVector at = effect->GetPosition();
        if (place.GetImage()->HitTest(IntVector(static_cast<int>(at.X), static_cast<int>(at.Y))))
            effect->SetFinished(true);
    }
}

bool CCrossMinigame::OnPointerDown(const IntVector& point)
{
    const IntVector at = ToScenePoint(*this, point);
    CHand* hand = Hand();
    // Read before any OnClick, which may empty the hand or put another piece in it. PlaceOnBoard
    // below needs the piece held at the time of the press.
    ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    for (const auto& part : m_Parts) {
        // Where two places overlap at a crossing, the one with the wrong direction or length
        // refuses and the search goes on to the other.
        if (!part->GetImage()->HitTest(at) || !part->OnClick(held)) continue;
        // After a press with an empty hand FindPiece gets null, so taking a word off a place
        // writes nothing to the board.
        if (part->IsPlace())
            if (const CCrossPart* piece = FindPiece(held))
                PlaceOnBoard(*piece, static_cast<const CCrossCorrectPlace&>(*part));
        CheckSolution();
        return false;
    }
    // Back among the spares; anything else the hand holds is not ours to show.
    CCrossPart* piece = FindPiece(held);
    // Reached only when no part took the press.
    if (piece && ((m_Left && m_Left->HitTest(at)) || (m_Right && m_Right->HitTest(at)))) {
        piece->GetImage()->ClearFlags(kHidden);
        hand->Release();
    }
    return false;
}

void CCrossMinigame::CheckSolution()
{
    bool any = false;
    for (const auto& part : m_Parts) {
        if (!part->IsPlace()) continue;
        any = true;
        const ka::CImageObject* placed = static_cast<const CCrossCorrectPlace&>(*part).GetPlaced();
        // Piece "g5" belongs on "g5ready". The names alone decide; the clips at the crossings are
        // not consulted. The first empty or wrongly filled place ends the check.
        if (!placed || std::string(placed->GetName().CStr()) + "ready" != part->GetName()) return;
    }
    // Without this a scene that has no places would count as solved.
    if (!any) return;
    for (const auto& part : m_Parts)
        if (part->IsPlace()) part->GetImage()->ClearFlags(kHidden);
    SolvePuzzle(*this, kTypeName);
}

void CCrossMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const auto& part : m_Parts) part->Draw(renderer);
    // Drawn after all the parts, so the clips lie on top of the words.
    for (const auto& effect : m_Effects) effect->Draw(renderer);
}

void CCrossMinigame::Update()
{
    const float dt = FrameSeconds();
    for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
        (*it)->Update(dt);
        if ((*it)->IsFinished()) {
            // Erasing invalidates the iterator, hence the break. At most one effect goes per
            // frame, and those behind it miss their update for that frame.
            m_Effects.erase(it);
            break;
        }
    }
    if (!m_Fading) return;
    m_FadeElapsed += dt;
    // Goes from 0 to 1 in half a second: at 0.125 s it is 0.25, with the words at alpha 0.75 and
    // the finished picture at 0.25.
    const float share = std::clamp(m_FadeElapsed / kFadeDuration, 0.0f, 1.0f);
    for (const auto& part : m_Parts) part->GetImage()->SetAlpha(1.0f - share);
    if (m_Puzzle) m_Puzzle->SetAlpha(share);
    if (m_FadeElapsed > kFadeDuration) {
        // Cleared first, so the next Update returns early and the puzzle is not reported a second
        // time.
        m_Fading = false;
        SolvePuzzle(*this, kTypeName);
    }
}

void CCrossMinigame::Solve()
{
    // Only starts the fade; Update calls SolvePuzzle once it has run out. The words fade even if
    // there is no "puzzle" image.
    m_Fading = true;
    m_FadeElapsed = 0.0f;
    if (!m_Puzzle) return;
    m_Puzzle->ClearFlags(kHidden);
    // The picture has just been unhidden and must start transparent, or it would cover the words
    // before the fade begins.
    m_Puzzle->SetAlpha(0.0f);
}

} // namespace game
