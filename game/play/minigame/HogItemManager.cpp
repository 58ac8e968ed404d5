/*
 * Runs a hidden-object scene from the first click to the reward. BuildItems groups scene objects
 * by their displayed name, and a press that hits one marks it done and starts a fading effect.
 * Only when that effect arrives is the object counted, and a completed item is then struck from
 * the list. The last strike opens the reward panel, whose button hands over the rewards and starts
 * their flight, and the end of the flight completes the minigame and leaves the scene. Items,
 * strike clips and slots share one index, and running effects point into the item vector.
 */
#include "game/play/minigame/HogItemManager.h"

#include "anim/ClipObject.h"
#include "core/log/Log.h"
#include "core/misc/Random.h"
#include "core/text/StringTable.h"
#include "core/text/Utf.h"
#include "core/time/TimeSystem.h"
#include "game/play/FrameTime.h"
#include "game/play/minigame/Hog.h"
#include "game/play/views/Geometry.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/Font.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "scene/ClipObject.h"
#include "scene/GroupObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/SceneView.h"
#include "sound/AudioManager.h"

#include <cstring>

namespace game {

namespace {

constexpr const char* kListBackground = "gui_panel_text";
constexpr const char* kStrikeClip = "hog_strikethrough";
constexpr const char* kFoundParticles = "02_05_hint_activate01";
constexpr const char* kFoundSound = "effects_Ispy";
constexpr const char* kRewardSound = "button_press";
constexpr std::uint32_t kCentred = 72;
// A scripts-handled object: a click never takes it.
constexpr std::uint16_t kObjectByScript = 32;
constexpr std::int32_t kStruckAlpha = 80;
// The first component is the alpha, followed by red, green and blue. DrawList lowers that alpha
// once an item is struck.
const vx::misc::Color kLabelColor(255, 255, 225, 160);
const vx::misc::Color kBlockedColor(255, 255, 60, 50);

std::int32_t Now() { return vx::core::CTimeSystem::Instance().GetTime(); }

bool NameHas(const ka::CSceneObject& object, const char* part)
{
    return std::strstr(object.GetName().CStr(), part) != nullptr;
}

// Clip objects are hit where their clip's pictures are; the others by their
// own test (an image's alpha mask).
bool HitsObject(const ka::CSceneObject& object, const vx::misc::FloatVector& point)
{
    if (object.GetType() != ka::SceneObjectType::Clip) return object.HitTest(vx::misc::IntVector(point));
    const vx::misc::anim::CClip& clip = static_cast<const ka::CClipObject&>(object).GetClip();
    // The point is taken back through the clip's render matrix, because the pictures are tested in
    // the clip's own coordinates.
    return ClipHitTest(clip, TransformPoint(point, clip.GetRenderMatrix().Inverse()));
}

int TextWidth(const vx::graphics::CFont* font, const std::u16string& text)
{
    return font ? font->GetTextWidth(text) : 0;
}

} // namespace

// ---- CHogItem ----

void CHogItem::AddObject(ka::CSceneObject* object)
{
    // One object with "||" in its name turns the whole item into an any-of item, whichever object
    // of the group carries it.
    if (NameHas(*object, "||")) m_AnyOf = true;
    m_Objects.push_back(object);
    // The done flag lives on the scene object, so partial progress is regained here: with two of
    // three objects already done, the item starts at a count of 2 and shows "(1)".
    if (object->HasFlag(ka::kObjectDone)) {
        ++m_FoundCount;
        object->AddFlags(ka::kObjectHidden);
    }
    if (m_Objects.size() > 1) m_Several = true;
    UpdateLabel();
}

void CHogItem::UpdateLabel()
{
    m_Label = m_Name;
    if (m_AnyOf) return;
    const std::int32_t remaining = static_cast<std::int32_t>(m_Objects.size()) - m_FoundCount;
    // The count stays down to the last object of a group: three objects show "(3)", "(2)", "(1)"
    // and then the bare name. An item with a single object never shows one.
    if ((m_Several && remaining > 0) || remaining >= 2) {
        m_Label += u" (";
        m_Label += vx::core::Utf8ToUtf16(std::to_string(remaining));
        m_Label += u")";
    }
}

// Goes by the arrivals counted in m_FoundCount, not by the done flags, so an item stays open while
// its last object is still fading.
bool CHogItem::IsFound() const
{
    if (m_AnyOf) return m_FoundCount > 0;
    return m_FoundCount == static_cast<std::int32_t>(m_Objects.size());
}

bool CHogItem::IsBlocked() const
{
    if (m_AnyOf) {
        for (const ka::CSceneObject* object : m_Objects) {
            if (!object->HasFlag(ka::kObjectDisabled)) return false;
        }
        return !m_Objects.empty();
    }
    // A group that needs all of its objects is never reported as blocked, even with disabled
    // objects in it.
    return m_Objects.size() == 1 && m_Objects.front()->HasFlag(ka::kObjectDisabled);
}

ka::CSceneObject* CHogItem::HitTest(const vx::misc::FloatVector& scenePoint)
{
    if (IsFound()) return nullptr;
    for (ka::CSceneObject* object : m_Objects) {
        if (object->HasFlag(ka::kObjectDone | ka::kObjectDisabled | kObjectByScript)) continue;
        if (!HitsObject(*object, scenePoint)) continue;
        // Marked at the click, well before the find is counted. From here on GetFirstOpenObject no
        // longer offers the object as a hint.
        object->AddFlags(ka::kObjectDone);
        // Queued until its effect arrives, when OnObjectArrived takes it from the front and hides
        // it.
        m_Pending.push_back(object);
        return object;
    }
    return nullptr;
}

ka::CSceneObject* CHogItem::GetFirstOpenObject() const
{
    for (ka::CSceneObject* object : m_Objects) {
        if (!object->HasFlag(ka::kObjectDone)) return object;
    }
    return nullptr;
}

ka::CSceneObject* CHogItem::FindObjectByName(const vx::misc::CHashedString& name) const
{
    for (ka::CSceneObject* object : m_Objects) {
        if (object->GetName().Equals(1, name)) return object;
    }
    return nullptr;
}

// Effects share one fade time and are stepped in the order they were started, so the oldest
// pending object is the one whose effect has just arrived.
void CHogItem::OnObjectArrived()
{
    ++m_FoundCount;
    if (!m_Pending.empty()) {
        m_Pending.front()->AddFlags(ka::kObjectHidden);
        m_Pending.erase(m_Pending.begin());
    }
    UpdateLabel();
}

// ---- The found-object effect ----

CHogItemManager::CFlyEffect::CFlyEffect(CHogItemManager& manager, ka::CSceneObject* object, CHogItem& item,
                                        std::int32_t itemIndex, const vx::misc::IntVector& clickPoint)
    : m_Particles(vx::core::CTimeSystem::Instance().CreateTimer()),
      m_Item(&item),
      m_ItemIndex(itemIndex),
      m_Manager(&manager),
      m_Sound(kFoundSound)
{
    // For a group m_Object stays null, which makes Draw skip the fade and show just the particles.
    if (object->GetType() == ka::SceneObjectType::Group) {
        // Kept, not drawn: the group's picture does not fade with it.
        const auto* group = static_cast<const ka::CGroupObject*>(object);
        ka::CImageObject* image = nullptr;
        // The image named "object" is preferred; without it the first interactive child serves,
        // provided that it is an image.
        if (!group->FindImage(ka::KeyString("object"), image)) {
            const ka::CSceneObject* child = group->GetFirstInteractiveChild();
            image = child && child->GetType() == ka::SceneObjectType::Image
                        ? const_cast<ka::CImageObject*>(static_cast<const ka::CImageObject*>(child))
                        : nullptr;
        }
        m_GroupTexture = image ? image->GetImage() : nullptr;
    } else {
        m_Object = object;
        // The fade draws the object itself, so it has to be visible until it arrives and is hidden
        // again.
        m_Object->ClearFlags(ka::kObjectHidden);
    }
    m_StartTime = Now();
    m_ParticlesLoaded = m_Particles.Load(kFoundParticles);
    // If the particles fail to load, the effect still runs: ParticlesFinished is then true from
    // the start, and the effect ends as soon as the fade does.
    if (m_ParticlesLoaded) {
        m_Particles.SetFlags(m_Particles.GetFlags() & ~vx::misc::anim::CParticleSystem::kEmissionStopped);
        m_Particles.Reset();
        m_Particles.MoveToXY(static_cast<float>(clickPoint.X), static_cast<float>(clickPoint.Y));
    }
    m_ParticlesVisible = true;
    m_Sound.Play();
}

void CHogItemManager::CFlyEffect::Step()
{
    // Time is added up from frame steps. With frames of 16 ms the fade passes 0.7 s on the 44th
    // step, at 0.704 s.
    m_Elapsed += static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    // m_Arrived lets this run once per effect. A second pass would count the object twice and take
    // another object's entry from the pending queue.
    if (m_Elapsed > kFadeSeconds && !m_Arrived) {
        m_Arrived = true;
        m_Item->OnObjectArrived();
        // The item may still need other objects, so it is struck only when this arrival completes
        // it. The strike can open the reward panel from inside this call.
        if (m_Item->IsFound()) m_Manager->StrikeItem(static_cast<std::size_t>(m_ItemIndex));
    }
    // The fade and the particles must both be over. The find has been counted by then, so a long
    // burst delays the removal of the effect but not the progress of the scene.
    if (m_Arrived && ParticlesFinished() && m_Elapsed > 0.0f) {
        // Makes Draw skip the effect from now on; the manager removes it after seeing the finished
        // state.
        m_StartTime = -1;
        SetFinished(true);
    }
    // During the first 0.1 s the particles are updated and shown even if they already report being
    // finished.
    if (ParticlesFinished() && m_Elapsed > 0.1f) {
        m_ParticlesVisible = false;
    } else {
        m_ParticlesVisible = true;
        m_Particles.Update();
    }
}

void CHogItemManager::CFlyEffect::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_StartTime == -1) return;
    if (m_Object) {
        renderer.PushState();
        // Falls evenly from 255 to 0: at 0.35 s it gives 127.5, cut to 127. After 0.7 s the value
        // turns negative while particles may still be running, hence the clamp below.
        const float fade = (1.0f - m_Elapsed / kFadeSeconds) * 255.0f;
        const int alpha = fade > 0.0f ? static_cast<int>(fade) : 0;
        renderer.SetColor(vx::misc::Color(alpha, 255, 255, 255));
        m_Object->Render(renderer);
        renderer.PopState();
    }
    if (m_ParticlesVisible && m_ParticlesLoaded) {
        const vx::misc::FloatVector at = m_Particles.GetPosition();
        renderer.PushState();
        // Scales about the burst's own position: move it to the origin, shrink it to 0.6, move it
        // back. Scaling alone would also shift the burst towards the origin.
        renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-at.X, -at.Y) *
                                   vx::misc::FloatMatrix::MakeScale(kParticleScale, kParticleScale) *
                                   vx::misc::FloatMatrix::MakeTranslation(at.X, at.Y));
        m_Particles.Render(renderer);
        renderer.PopState();
    }
}

// ---- The item manager ----

CHogItemManager::CHogItemManager() { m_Items.reserve(kMaxItems); }
CHogItemManager::~CHogItemManager() = default;

// Must come before AddReward and BuildItems, which both append to what is there. BuildItems also
// uses the owner stored here to set up the reward panel.
void CHogItemManager::Reset(CHog& owner)
{
    m_Owner = &owner;
    m_RewardPanelShown = false;
    m_Rewards = {};
    m_RewardCount = 0;
    m_Items.clear();
    m_Closing = false;
    m_StruckCount = 0;
    m_FlightStart = -1;
    // Effects hold pointers to items, so none may outlive the list cleared above.
    m_Effects.clear();
    m_ListBackground = vx::graphics::CTextureManager::Instance().GetTexture(kListBackground);
}

void CHogItemManager::AddReward(ka::CSceneObject* object, const std::u16string& label)
{
    // In argument order: a lone "item2" takes the first slot, so every
    // counted slot holds an object.
    if (!object || m_RewardCount >= kMaxRewards) return;
    Reward& reward = m_Rewards[m_RewardCount++];
    reward.Object = object;
    reward.Label = label;
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    const std::string icon = std::string("icons_") + object->GetName().CStr();
    reward.Icon = textures.GetTexture(icon.c_str());
    if (!reward.Icon) reward.Icon = textures.GetTexture("icons_test");
}

CHogItem* CHogItemManager::FindItemByName(const std::u16string& name)
{
    for (CHogItem& item : m_Items) {
        if (item.GetName() == name) return &item;
    }
    return nullptr;
}

// Needs the rewards to be complete, because their number decides where each is placed. Load in
// turn needs the finished items, since it reads one value for each.
void CHogItemManager::BuildItems(std::int32_t index, const ka::CScene& scene, const vx::graphics::CFont* font)
{
    // The closing underscore separates the indices: "hog1_" does not occur in "hog12_lamp". The
    // prefix may stand anywhere in the object's name.
    const std::string prefix = "hog" + std::to_string(index) + "_";
    bool overfull = false;
    for (const std::unique_ptr<ka::CSceneObject>& owned : scene.GetObjects()) {
        ka::CSceneObject* object = owned.get();
        // A "*" in the name keeps an object out of the list even when the prefix matches.
        if (!NameHas(*object, prefix.c_str()) || NameHas(*object, "*")) continue;
        const char* hint = object->GetHint();
        const char16_t* text = vx::core::CStringTable::Instance().GetString(ParseLeadingInt(hint));
        std::u16string name = text ? text : u"";
        // The string table can answer with a "not found" text instead of null. The hint itself
        // then becomes the name, so a hint may also be written as plain text.
        if (name.find(u"not found") != std::u16string::npos) name = vx::core::AnsiToWide(hint);
        // Looked up before the limit is checked, so a full list still accepts further objects for
        // the names it already holds.
        if (CHogItem* item = FindItemByName(name)) {
            item->AddObject(object);
            continue;
        }
        if (m_Items.size() >= kMaxItems) {
            overfull = true;
            continue;
        }
        const std::size_t k = m_Items.size();
        // The constructor reserves kMaxItems and the check above keeps to that limit, so the
        // vector never reallocates and the item pointers held by effects stay valid.
        m_Items.emplace_back(name);
        m_Items.back().AddObject(object);
        vx::misc::anim::CClip& strike = m_StrikeClips[k];
        strike.Load(kStrikeClip, true);
        const vx::misc::IntVector slot = GetSlotPosition(k);
        const float halfHeight = font ? static_cast<float>(font->GetPixelHeight()) / 2.0f : 0.0f;
        // The line runs at half the font's height below the slot's top edge, through the middle of
        // the text.
        strike.SetPosition({static_cast<float>(slot.X), static_cast<float>(slot.Y) + halfHeight});
        // Stretched to the width of the bare name, without the count: an item is struck when it is
        // complete, and its label has then lost the count.
        strike.SetSize({static_cast<float>(TextWidth(font, name)), strike.GetNaturalSize().Y});
        strike.Stop();
    }
    if (overfull)
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "hog: more than 12 names with the prefix '%s': the rest are left out",
                                         prefix.c_str());
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i].IsFound()) m_StrikeClips[i].Play();
    }
    // Moves the clips forward after the found ones were started, so the strike of a restored find
    // does not begin at time 0. It covers all twelve clips, used or not.
    for (vx::misc::anim::CClip& strike : m_StrikeClips) strike.SetTime(1000);
    const vx::misc::FloatVector p = m_RewardPanel.Init(*m_Owner);
    const int n = static_cast<int>(m_RewardCount);
    for (int d = 0; d < n; ++d) {
        const vx::misc::IntVector at(
            static_cast<std::int32_t>(p.X + 100.0f + static_cast<float>((d + 1) * 300 / (n + 1))),
            static_cast<std::int32_t>(p.Y + 200.0f));
        m_Rewards[static_cast<std::size_t>(d)].Start = at;
        m_Rewards[static_cast<std::size_t>(d)].Current = at;
        LoadPictureNow(m_Rewards[static_cast<std::size_t>(d)].Icon);
    }
}

// Slots fill the upper row first, then the lower: index 7 gives column 1 and row 1, which is (245,
// 40).
vx::misc::IntVector CHogItemManager::GetSlotPosition(std::size_t index)
{
    static constexpr std::int32_t kColumns[6] = {50, 245, 440, 635, 830, 1025};
    static constexpr std::int32_t kRows[2] = {-5, 40};
    return {kColumns[index % 6], kRows[(index / 6) % 2]};
}

bool CHogItemManager::OnPointerDown(const vx::misc::IntVector& point)
{
    // While the rewards fly, presses are neither handled nor consumed.
    if (m_FlightStart != -1) return false;
    // Reported as consumed, so a press during the punishment cannot find anything.
    if (m_ClickPunishment.IsActive()) return true;
    if (m_RewardPanelShown) {
        // With the panel up only its button reacts; a press elsewhere is not passed on to the
        // items below.
        if (!m_RewardPanel.IsButtonHovered()) return false;
        CGameWindow* window = CGameWindow::Instance();
        for (std::size_t i = 0; i < m_RewardCount; ++i) {
            vx::sound::CAudioManager::Instance().PlaySound(kRewardSound);
            if (window) window->AddToInventory(m_Rewards[i].Object, false);
        }
        m_RewardPanel.Hide();
        // Has to be set together with the flag below. With the panel gone, all items struck and no
        // flight running, UpdateRewardFlight would end the scene at once and the rewards would not
        // fly.
        m_FlightStart = Now();
        m_RewardPanelShown = false;
        m_ClickPunishment.Reset();
        return false;
    }
    // Items are tried in list order and the first hit ends the search, so one press finds at most
    // one object, even where objects of two items overlap.
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (!TryFind(i, point)) continue;
        DropHeldObject();
        return true;
    }
    return false;
}

bool CHogItemManager::OnPointerMove(const vx::misc::IntVector& point)
{
    m_RewardPanel.OnPointerMove(point, m_RewardPanelShown);
    return false;
}

void CHogItemManager::StartEffect(ka::CSceneObject* object, std::size_t itemIndex, const vx::misc::IntVector& point)
{
    m_Effects.push_back(
        std::make_unique<CFlyEffect>(*this, object, m_Items[itemIndex], static_cast<std::int32_t>(itemIndex), point));
    // Every find clears the punishment, whether it came from a click or from a script.
    m_ClickPunishment.Reset();
}

bool CHogItemManager::TryFind(std::size_t itemIndex, const vx::misc::IntVector& point)
{
    const ka::CSceneView* view = m_Owner ? m_Owner->GetView() : nullptr;
    // Objects are tested in scene coordinates, while the effect below gets the unconverted point
    // for its burst. Without a view the two are taken to be the same.
    const vx::misc::FloatVector scenePoint =
        view ? view->ViewToScene(vx::misc::FloatVector(point)) : vx::misc::FloatVector(point);
    ka::CSceneObject* object = m_Items[itemIndex].HitTest(scenePoint);
    if (!object) return false;
    StartEffect(object, itemIndex, point);
    return true;
}

// The way to find objects that HitTest passes over because scripts handle them. The name replaces
// the hit test, so the point serves only to place the burst.
bool CHogItemManager::FindByScript(const vx::misc::CHashedString& objectName, const vx::misc::IntVector& point)
{
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        ka::CSceneObject* object = m_Items[i].FindObjectByName(objectName);
        if (!object) continue;
        // HitTest queues the object for a clicked find; here it must be done by hand, or the
        // arriving effect would have no object to hide.
        m_Items[i].AddPending(object);
        StartEffect(object, i, point);
        return true;
    }
    return false;
}

bool CHogItemManager::FindByScript(const vx::misc::CHashedString& objectName)
{
    CGameWindow* window = CGameWindow::Instance();
    return FindByScript(objectName, window ? window->GetViewManager().GetLastClickPoint() : vx::misc::IntVector());
}

void CHogItemManager::DropHeldObject()
{
    CGameWindow* window = CGameWindow::Instance();
    ka::CSceneObject* held = window ? window->GetHeldObject() : nullptr;
    if (!held) return;
    // Shown again before the hand is emptied, so the object is back in the scene once it is no
    // longer held.
    held->ClearFlags(ka::kObjectHidden);
    window->ReleaseHand();
}

ka::CSceneObject* CHogItemManager::GetRandomHintObject() const
{
    bool open = false;
    for (const CHogItem& item : m_Items) open = open || !item.IsFound();
    // The loop below draws until it meets an open item, so it would never end without one. This
    // also rules out an empty list, whose count of 0 would be a division by zero.
    if (!open) return nullptr;
    const std::size_t count = m_Items.size();
    for (;;) {
        const std::size_t pick = static_cast<std::size_t>(vx::core::CRandom::Instance().Next()) % count;
        if (!m_Items[pick].IsFound()) return m_Items[pick].GetFirstOpenObject();
    }
}

void CHogItemManager::StrikeItem(std::size_t index)
{
    m_StrikeClips[index].Restart();
    // UpdateRewardFlight compares this with the number of items, so it has to rise by one for each
    // item that is completed.
    ++m_StruckCount;
    CheckAllFound();
}

// An empty list passes the loop and opens the panel as well.
void CHogItemManager::CheckAllFound()
{
    for (const CHogItem& item : m_Items) {
        if (!item.IsFound()) return;
    }
    ShowRewardPanel();
}

void CHogItemManager::ShowRewardPanel()
{
    m_RewardPanelShown = true;
    m_RewardPanel.Show();
}

void CHogItemManager::Update()
{
    for (std::size_t i = 0; i < m_Effects.size(); ++i) {
        m_Effects[i]->Step();
        if (m_Effects[i]->IsFinished()) {
            m_Effects.erase(m_Effects.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing shifts the later effects down by one, so the loop stops here and they take
            // their next step in the following frame.
            break;
        }
    }
    // Effects still running are cut off when the panel opens. It is done here, not in
    // ShowRewardPanel, because an effect's own Step can lead there, and clearing the list then
    // would destroy the effect in the middle of its call.
    if (m_RewardPanelShown && !m_Effects.empty()) m_Effects.clear();
    UpdateRewardFlight();
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        // Only strikes of found items advance; those of open items stay where BuildItems left
        // them.
        if (m_Items[i].IsFound()) m_StrikeClips[i].Update();
    }
    // Load restores the flag without showing the panel itself, so the panel catches up here.
    if (m_RewardPanelShown && !m_RewardPanel.IsVisible()) m_RewardPanel.Show();
    m_RewardPanel.Update();
    m_ClickPunishment.Update();
}

void CHogItemManager::UpdateRewardFlight()
{
    // Closing lasts until the next Reset, so the minigame is completed and left only once.
    if (m_Closing) return;
    const std::int32_t now = Now();
    bool atOnce = false;
    if (m_FlightStart == -1) {
        // Without a flight the scene can end only when the panel is down and all items are struck.
        // A list without items meets this with 0 equal to 0 and closes at once.
        if (m_RewardPanelShown || m_StruckCount != static_cast<std::int32_t>(m_Items.size())) return;
        atOnce = true;
    }
    if (atOnce || now - m_FlightStart > kFlightMs) {
        m_FlightStart = -1;
        // Set before the owner is called, so that during Complete and Leave the scene already
        // refuses input and drawing.
        m_Closing = true;
        if (m_Owner) {
            m_Owner->Complete();
            m_Owner->Leave(true);
        }
        return;
    }
    // Runs evenly from 0 to 1 over the 700 ms: after 350 ms it is 0.5, and a reward that started
    // at X 400 with its target at X 600 is at 500.
    m_FlightProgress = static_cast<float>(now - m_FlightStart) / static_cast<float>(kFlightMs);
    const vx::misc::IntVector design = GetDesignSize();
    // The middle of the screen, 50 below its lower edge, so the rewards fly out of sight.
    const vx::misc::FloatVector target(static_cast<float>(design.X / 2), static_cast<float>(design.Y + 50));
    for (std::size_t i = 0; i < m_RewardCount; ++i) {
        Reward& reward = m_Rewards[i];
        const vx::misc::FloatVector start(reward.Start);
        reward.Current = vx::misc::IntVector(start + (target - start) * m_FlightProgress);
    }
}

void CHogItemManager::Draw(vx::graphics::CRenderer& renderer)
{
    // Drawing goes on during the flight although the button has hidden the panel, and the captions
    // take its current alpha so that they change along with it.
    if (m_RewardPanelShown || m_FlightStart != -1) {
        m_RewardPanel.Draw(renderer);
        const int a = m_RewardPanel.GetAlpha();
        const vx::misc::Color white(a, 255, 255, 255);
        const vx::graphics::CFont* font = m_Owner ? m_Owner->GetFont() : nullptr;
        for (std::size_t i = 0; i < m_RewardCount; ++i) {
            const Reward& reward = m_Rewards[i];
            const int iconWidth = reward.Icon ? reward.Icon->GetWidth() : 0;
            // Centres a box 260 wide on the icon and moves it 50 to the left. With an icon 100
            // wide at X 400 the left edge is at -80 + 400 - 50 = 270. The scaling below keeps that
            // corner in place and widens the box to 338.
            const vx::misc::IntRect box((iconWidth - 260) / 2 + reward.Start.X - 50, reward.Start.Y - 85, 260, 1);
            const float x = static_cast<float>(box.X);
            const float y = static_cast<float>(box.Y);
            renderer.PushState();
            renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeTranslation(-x, -y) *
                                       vx::misc::FloatMatrix::MakeScale(1.3f, 1.3f) *
                                       vx::misc::FloatMatrix::MakeTranslation(x, y));
            DrawTextBox(renderer, font, reward.Label, box, kCentred, white);
            renderer.PopState();
            // The icon follows Current, while its caption stays at Start, so only the picture
            // flies.
            renderer.DrawFrameAt(reward.Icon, static_cast<float>(reward.Current.X),
                                 static_cast<float>(reward.Current.Y + 20), -1, vx::misc::Color());
        }
    }
    // Drawn last, so a burst lies over the panel.
    for (const std::unique_ptr<CFlyEffect>& effect : m_Effects) effect->Draw(renderer);
}

void CHogItemManager::DrawList(vx::graphics::CRenderer& renderer)
{
    // Repeated with every draw of the list.
    if (CGameWindow* window = CGameWindow::Instance()) window->KeepPanelLightOff();
    renderer.DrawFrameAt(m_ListBackground, -132.0f, -50.0f, 0, vx::misc::Color());
    renderer.PushState();
    renderer.MultiplyTransform(vx::misc::FloatMatrix::MakeScale(1.15f, 1.15f));
    const vx::graphics::CFont* font = m_Owner ? m_Owner->GetFont() : nullptr;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        const CHogItem& item = m_Items[i];
        vx::misc::Color color = item.IsBlocked() ? kBlockedColor : kLabelColor;
        if (item.IsFound()) {
            vx::misc::anim::CClip& strike = m_StrikeClips[i];
            auto first = strike.GetObjects();
            // The name dims only after the strike has run to its end; until then it keeps its full
            // colour under the growing line.
            if (!first.IsAtEnd() && first->GetLocalTime() >= first->GetDuration()) color.A = kStruckAlpha;
            // The colour is saved around the strike so that the tint does not carry over to what
            // is drawn next.
            renderer.PushColor();
            renderer.SetColor(color);
            strike.Render(renderer);
            renderer.PopColor();
        }
        if (!font) continue;
        const float w = static_cast<float>(TextWidth(font, item.GetName()));
        // Measured on the bare name, so the count does not change the scale. A name 275 wide is
        // drawn at 220 / 275 = 0.8; shorter names keep their size.
        const float s = w > kMaxLabelWidth ? kMaxLabelWidth / w : 1.0f;
        const vx::misc::IntVector slot = GetSlotPosition(i);
        renderer.PushState();
        renderer.MultiplyTransform(
            vx::misc::FloatMatrix::MakeScale(s, s) *
            vx::misc::FloatMatrix::MakeTranslation(static_cast<float>(slot.X), static_cast<float>(slot.Y)));
        DrawTextBox(renderer, font, item.GetLabel(),
                    vx::misc::IntRect(-w / 2.0f, 0.0f, w, static_cast<float>(font->GetPixelHeight())), 0, color);
        renderer.PopState();
    }
    renderer.PopState();
}

void CHogItemManager::Save(ka::CSaveWriter& writer) const
{
    writer.WriteBool(m_RewardPanelShown);
    // One value for each item, in list order and without names, so a record fits only a list built
    // from the same names in the same order. An object that is still fading does not count as
    // found yet.
    for (const CHogItem& item : m_Items) writer.WriteBool(item.IsFound());
}

bool CHogItemManager::Load(ka::CSaveReader& reader)
{
    const bool shown = reader.ReadBool();
    // Collected first and applied only after the whole record was read, so that a short record
    // cannot leave the list half restored.
    std::vector<bool> found(m_Items.size());
    for (std::size_t i = 0; i < m_Items.size(); ++i) found[i] = reader.ReadBool();
    // Fewer values than items: the state is refused whole, nothing changes.
    if (reader.Failed()) {
        vx::core::CLog::Instance().Write("game", vx::core::CLog::Warning,
                                         "hog: the saved state holds fewer item values than the %d items",
                                         static_cast<int>(m_Items.size()));
        return false;
    }
    // The found counts are not touched here: they come from the objects' done flags in AddObject.
    // The saved values restore the strikes and their number.
    m_RewardPanelShown = shown;
    m_StruckCount = 0;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (!found[i]) continue;
        m_StrikeClips[i].Play();
        ++m_StruckCount;
    }
    // Opens the panel when the items themselves are all found, even if the record says that it was
    // not shown.
    CheckAllFound();
    return true;
}

} // namespace game
