/*
 * Runs a map-colouring puzzle: the pieces are nodes, their neighbour lists the edges, and a
 * piece's colour is an index into four images of which at most one is shown. Init builds the
 * pieces before it reads the lists, since those are filled through GetPiece. A press with a brush
 * colours one piece and judges it first; without a clash there, CheckSolved judges the whole
 * window. Both switch all blinking off before they mark a new clash, and Update turns blinking
 * into an alpha pulse.
 */
#include "game/minigames/GlassMinigame.h"

#include "core/log/Log.h"
#include "core/math/Color.h"
#include "core/math/MathUtil.h"
#include "core/settings/SettingsGroup.h"
#include "game/minigames/PuzzleCommon.h"
#include "game/play/RandomFloat.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace game {

namespace {

constexpr std::uint16_t kHidden = 2;
constexpr int kAdditive = 3;
constexpr int kHighlightAlpha = 100;

// The colour index of a brush's key; -1 for none of the four.
int ColorIndexOf(const char* key)
{
    for (std::size_t i = 0; i < CGlassPiece::kColorKeys.size(); ++i)
        if (std::strcmp(key, CGlassPiece::kColorKeys[i]) == 0) return static_cast<int>(i);
    return -1;
}

CHand* Hand()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud().GetHand() : nullptr;
}

ka::CSceneObject* HeldObject()
{
    const CHand* hand = Hand();
    return hand ? hand->GetHeldObject() : nullptr;
}

void Warn(const char* what, int id)
{
    vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning, "glass: %s %s names no piece 1 to 28 (%d)",
                                     CGlassMinigame::kFile, what, id);
}

} // namespace

// ---- A piece ----

CGlassPiece::CGlassPiece(int id, const std::array<ka::CImageObject*, kColorCount>& images) : m_Id(id), m_Images(images)
{}

ka::CImageObject* CGlassPiece::GetShownImage() const { return m_ColorIndex < 0 ? nullptr : GetImage(m_ColorIndex); }

// The old image is hidden while m_ColorIndex still names it; then the index changes and the new
// image is shown. Painting a piece in the colour it already has hides and shows the same image, so
// it stays visible.
bool CGlassPiece::SetColor(const char* key)
{
    const int index = ColorIndexOf(key);
    if (index < 0) return false;
    if (ka::CImageObject* shown = GetShownImage()) shown->AddFlags(kHidden);
    m_ColorIndex = index;
    GetImage(index)->ClearFlags(kHidden);
    return true;
}

// Looks through this piece's own list alone, so a pair listed under one piece clashes from that
// side only. An uncoloured neighbour has index -1, which cannot equal a real colour.
bool CGlassPiece::IsColoredCorrectly() const
{
    if (m_ColorIndex < 0) return false;
    return std::none_of(m_Neighbours.begin(), m_Neighbours.end(),
                        [this](const CGlassPiece* n) { return n->m_ColorIndex == m_ColorIndex; });
}

void CGlassPiece::SetBlinking(bool on, bool spread)
{
    // A piece already in the wanted state returns here, before any spreading. To mark a clash
    // afresh, callers therefore switch every piece off first.
    if (on == m_Blinking) return;
    m_Blinking = on;
    if (!on) {
        // The level climbs back to full in Update.
        m_FadingDown = false;
        return;
    }
    m_FadingDown = true;
    m_Level = 1.0f;
    if (!spread) return;
    // The neighbours are switched on without spread, so blinking reaches one step from the clash
    // and the calls cannot circle through the lists.
    for (CGlassPiece* n : m_Neighbours)
        if (n->m_ColorIndex == m_ColorIndex) n->SetBlinking(true, false);
}

void CGlassPiece::AddNeighbour(CGlassPiece* piece)
{
    if (!piece || piece == this || std::find(m_Neighbours.begin(), m_Neighbours.end(), piece) != m_Neighbours.end())
        return;
    m_Neighbours.push_back(piece);
}

bool CGlassPiece::HitTest(const vx::misc::IntVector& point) const { return m_Images[0]->HitTest(point); }

void CGlassPiece::Update(float dt)
{
    // The tint first: it shows the level of the frame before.
    const vx::misc::Color tint(vx::misc::TruncateToInt(m_Level * 255.0f), 255, 255, 255);
    // All four images take the tint, hidden ones too, so a colour change in mid-pulse carries on
    // at the same level. At level 0.6 the alpha is 153.
    for (ka::CImageObject* image : m_Images) image->SetColor(tint);
    // Falling and rising take turns while the piece blinks: from 1.0 to 0.6 at 0.75 a second is
    // about 0.53 seconds each way. Once blinking is off, the level climbs to 1.0 and is held
    // there.
    if (m_FadingDown) {
        if (m_Blinking) m_Level -= kPulseSpeed * dt;
        if (m_Level <= kLowLevel) {
            m_Level = kLowLevel;
            m_FadingDown = false;
        }
        return;
    }
    m_Level += kPulseSpeed * dt;
    if (m_Level >= 1.0f) {
        m_Level = 1.0f;
        if (m_Blinking) m_FadingDown = true;
    }
}

void CGlassPiece::DrawHighlight(vx::graphics::CRenderer& renderer)
{
    ka::CImageObject* shown = GetShownImage();
    if (!m_Highlighted || !shown) return;
    // Additive blending brightens the image by rendering it once more. The push and pop keep the
    // blend mode and colour from carrying over to what is drawn next.
    renderer.PushState();
    renderer.SetBlendMode(kAdditive);
    renderer.SetColor(vx::misc::Color(kHighlightAlpha, 255, 255, 255));
    shown->Render(renderer);
    renderer.PopState();
}

// ---- The window ----

CGlassMinigame::CGlassMinigame() : m_BrushSound(kBrushSound) {}

CGlassMinigame::~CGlassMinigame() = default;

bool CGlassMinigame::IsBrush(const char* name)
{
    for (const char* key : CGlassPiece::kColorKeys)
        if (std::strcmp(name, (std::string("flower_light_") + key).c_str()) == 0) return true;
    return false;
}

void CGlassMinigame::Init()
{
    const vx::sound::CSoundPlayerSuppressor silent;
    ka::CScene* scene = GetScene();
    if (!scene) return;
    // The ids go in ascending order because GetPiece(id) reads m_Pieces[id - 1]. Piece 1 gathers
    // m_1, y_1, r_1 and g_1, all hidden, and so starts uncoloured.
    for (int id = 1; id <= kPieceCount; ++id) {
        std::array<ka::CImageObject*, CGlassPiece::kColorCount> images{};
        for (std::size_t c = 0; c < images.size(); ++c) {
            images[c] = scene->GetImage((std::string(CGlassPiece::kColorKeys[c]) + "_" + std::to_string(id)).c_str());
            images[c]->AddFlags(kHidden);
        }
        m_Pieces.push_back(std::make_unique<CGlassPiece>(id, images));
    }
    m_Hovered = nullptr;
    ReadNeighbours();
    m_Front = scene->GetImage("front");
}

void CGlassMinigame::ReadNeighbours()
{
    vx::core::CSettingsGroup tree;
    const vx::core::SettingsKey idKey("id");
    const vx::core::CSettingsGroupPtr root =
        tree.LoadXml(kFile) ? tree.FindChildWithValue(vx::core::SettingsKey("minigame"), idKey, kTypeName) : nullptr;
    if (!root) {
        // Without neighbours every colouring is correct.
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "glass: %s is missing or has no minigame of id glass; no piece has neighbours",
                                         kFile);
        return;
    }
    // GetPiece does no range check, so ids from the file are tested before use: 0 or 29 gets a
    // warning and is skipped, and reading goes on.
    const auto valid = [](int id) { return id >= 1 && id <= kPieceCount; };
    for (const vx::core::CSettingsGroupPtr& glass : root->GetChildren()) {
        const int i = glass->GetValueAs<int>(idKey);
        if (!valid(i)) {
            Warn("piece", i);
            continue;
        }
        for (const vx::core::CSettingsGroupPtr& connection : glass->GetChildren()) {
            const int j = connection->GetValueAs<int>(idKey);
            if (!valid(j)) {
                Warn("neighbour", j);
                continue;
            }
            GetPiece(i).AddNeighbour(&GetPiece(j));
        }
    }
}

void CGlassMinigame::Solve() { OnSolved(false); }

void CGlassMinigame::Update()
{
    const float dt = FrameSeconds();
    for (const auto& piece : m_Pieces) piece->Update(dt);
}

void CGlassMinigame::Draw(vx::graphics::CRenderer& renderer)
{
    for (const auto& piece : m_Pieces) piece->DrawHighlight(renderer);
}

bool CGlassMinigame::OnPointerMove(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    // The old highlight goes before the test for a held object, so it also disappears on the first
    // move after the hand was emptied.
    if (m_Hovered) m_Hovered->SetHighlighted(false);
    if (!HeldObject()) return true;
    for (const auto& piece : m_Pieces)
        if (piece->HitTest(at)) {
            m_Hovered = piece.get();
            piece->SetHighlighted(true);
        }
    return true;
}

bool CGlassMinigame::OnPointerDown(const vx::misc::IntVector& point)
{
    const vx::misc::IntVector at = ToScenePoint(*this, point);
    ka::CScene* scene = GetScene();
    ka::CSceneObject* held = HeldObject();
    // The press may first return a brush at one of the four areas. Other objects hit at the same
    // point are passed over, so something lying above an area does not block it.
    if (held && scene && IsBrush(held->GetName().CStr())) {
        static const char* const kAreas[] = {"y_area", "g_area", "r_area", "m_area"};
        for (const auto& object : scene->GetObjects()) {
            if (!object->HitTest(at)) continue;
            const char* name = object->GetName().CStr();
            if (std::none_of(std::begin(kAreas), std::end(kAreas),
                             [name](const char* area) { return std::strcmp(name, area) == 0; }))
                continue;
            // The brush leaves the inventory; the area's own block may hand out its brush.
            Hand()->PutBack(false);
            break;
        }
    }
    // Read again, because the put-back may have changed what the hand holds.
    held = HeldObject();
    if (!held || !std::strstr(held->GetName().CStr(), "flower_light") || !*held->GetHint()) return false;
    const char* key = held->GetHint();
    if (ColorIndexOf(key) < 0) return false;
    for (const auto& piece : m_Pieces) {
        if (!piece->HitTest(at)) continue;
        m_BrushSound.Play();
        piece->SetColor(key);
        if (piece->IsColoredCorrectly()) break;
        // A clash ends the press without the solved test. Switching all pieces off first matters,
        // since SetBlinking(true, true) does nothing on a piece still blinking from an earlier
        // clash.
        for (const auto& other : m_Pieces) other->SetBlinking(false, true);
        piece->SetBlinking(true, true);
        return false;
    }
    if (CheckSolved()) SolvePuzzle(*this, kTypeName);
    return false;
}

bool CGlassMinigame::CheckSolved()
{
    for (const auto& piece : m_Pieces) piece->SetBlinking(false, true);
    std::vector<CGlassPiece*> candidates;
    for (const auto& piece : m_Pieces) candidates.push_back(piece.get());
    // Draws pieces at random without repeats until one clashes: a draw of 137.4 with 28 candidates
    // gives 137 % 28 = 25, which is piece 26. Each drawn piece that does not clash is erased, so
    // the loop ends.
    while (!candidates.empty()) {
        const std::size_t k =
            static_cast<std::size_t>(vx::misc::TruncateToInt(RandomFloat(0.0f, 500.0f))) % candidates.size();
        CGlassPiece* piece = candidates[k];
        // An uncoloured piece is not correct either, but it does not blink; it still fails the
        // final test below.
        if (!piece->IsColoredCorrectly() && piece->GetColorIndex() >= 0) {
            piece->SetBlinking(true, true);
            break;
        }
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return std::all_of(m_Pieces.begin(), m_Pieces.end(), [](const auto& piece) { return piece->IsColoredCorrectly(); });
}

bool CGlassMinigame::OnPutBack()
{
    CHand* hand = Hand();
    ka::CSceneObject* held = hand ? hand->GetHeldObject() : nullptr;
    if (!held) return true;
    if (IsBrush(held->GetName().CStr())) {
        hand->DiscardHeld();
        return false;
    }
    // Inside a puzzle the hand's own put-back would take an inventory item out
    // of the inventory: it flies back into its cell instead.
    CInventory& inventory = CGameWindow::Instance()->GetHud().GetInventory();
    // An object the inventory does not hold, or one with '!' in its hint, is left to the hand;
    // true tells the caller so.
    if (std::strchr(held->GetHint(), '!') || !inventory.Contains(held)) return true;
    inventory.StartReturnFlight(held);
    hand->Release();
    return false;
}

ka::CSceneObject* CGlassMinigame::GetForegroundObject() { return m_Front; }

} // namespace game
