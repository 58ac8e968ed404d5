/*
 * Runs a tutorial as a list of steps read from an XML document: the current step shows its arrows
 * and message, and clicks other than its own are refused. StartTutor builds the list and marks
 * steps the level cannot satisfy as done; Update then makes the first unfinished step current,
 * CheckStep marks it done on the right click, and a later Update moves on. m_Current points into
 * m_Steps, while m_Effects holds arrows and messages that may outlive their step as they fade.
 * Save writes progress flags and not the steps themselves, so Load starts the tutorial again by
 * name before it reads them.
 */
#include "game/play/story/TutorManager.h"

#include "core/log/Log.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/StringTable.h"
#include "game/play/FrameTime.h"
#include "game/play/hud/BubbleHelp.h"
#include "game/play/hud/Diary.h"
#include "game/play/hud/Hand.h"
#include "game/play/hud/Hud.h"
#include "game/play/hud/Inventory.h"
#include "game/play/profiles/ProfileManager.h"
#include "game/play/story/CutscenePlayer.h"
#include "game/play/views/MinisceneView.h"
#include "game/play/views/ViewManager.h"
#include "game/play/window/GameWindow.h"
#include "graphics/Renderer.h"
#include "graphics/font/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "scene/GroupObject.h"
#include "scene/QuestLevel.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

namespace game {

namespace {
constexpr const char* kChannel = "game";
// Angles in the document are whole degrees and the clip takes radians: 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 3.14159f / 180.0f;
constexpr std::uint16_t kHiddenFlag = 2;

void Log(vx::core::CLog::Level level, const char* format, const char* text)
{
    vx::core::CLog::Instance().Write(kChannel, level, format, text);
}

// A name attribute, cut to the names' capacity.
std::string NameValue(const vx::core::CSettingsGroup& element, const char* key)
{
    std::string value = element.GetValue(vx::core::SettingsKey(key));
    if (value.size() > kTutorNameSize) value.resize(kTutorNameSize);
    return value;
}

int IntValue(const vx::core::CSettingsGroup& element, const char* key)
{
    return element.GetValueAs<int>(vx::core::SettingsKey(key));
}

bool Is(const vx::core::CSettingsGroup& element, const char* tag)
{
    return std::string_view(element.GetName().CStr()) == tag;
}

// Size of a saved string: a four-byte length, then one byte per character, so "hint" takes 8. It
// must agree with what WriteString writes and ReadString reads, since StateBytes relies on it.
std::int32_t StringBytes(std::size_t length) { return 4 + static_cast<std::int32_t>(length); }

void WriteString(ka::CSaveWriter& writer, const std::string& text)
{
    writer.WriteBytes(text.data(), static_cast<std::int32_t>(text.size()));
}

// A length and its characters; false (and nothing read past it) for a length
// above the names' capacity or beyond the block.
bool ReadString(ka::CSaveReader& reader, std::string& text)
{
    const std::int32_t length = reader.ReadInt32();
    if (reader.Failed() || length < 0 || length > static_cast<std::int32_t>(kTutorNameSize) ||
        length > reader.GetRemaining())
        return false;
    text.clear();
    for (std::int32_t i = 0; i < length; ++i) text.push_back(static_cast<char>(reader.ReadByte()));
    return !reader.Failed();
}

// Id 0 stands for no text, and an id the string table does not know gives an empty string too, so
// callers get no null.
std::u16string StringOf(std::int32_t id)
{
    if (id == 0) return {};
    const char16_t* text = vx::core::CStringTable::Instance().GetString(id);
    return text ? std::u16string(text) : std::u16string();
}

// Null while there is no game window; the callers below check for that and then do nothing or
// return an empty value.
CHud* Hud()
{
    CGameWindow* window = CGameWindow::Instance();
    return window ? &window->GetHud() : nullptr;
}

// The interface's own clicks: the book, the diary's close, a close-up's close, the hint button.
bool IsInterfaceClick(std::string_view object)
{
    // These names are clicks but not level objects, so WhyNoMatch must not look for them in the
    // level, and CanReach does not look for them in the scene.
    static constexpr std::string_view kInterface[] = {"open_notes", "close_notes", "close_view", "hint"};
    return std::find(std::begin(kInterface), std::end(kInterface), object) != std::end(kInterface);
}

// The object of that name among these or inside their groups.
const ka::CSceneObject* FindNamed(std::span<const std::unique_ptr<ka::CSceneObject>> objects, std::string_view name)
{
    // Depth first: an object's own name is compared before its group's children, and the first
    // match wins when a name occurs twice.
    for (const std::unique_ptr<ka::CSceneObject>& object : objects) {
        if (name == object->GetName().CStr()) return object.get();
        if (const auto* group = dynamic_cast<const ka::CGroupObject*>(object.get()))
            if (const ka::CSceneObject* child = FindNamed(group->GetChildren(), name)) return child;
    }
    return nullptr;
}
} // namespace

// ---- Steps ----

bool CTutorAction::Match(const char* object, const char* hand, std::string& id)
{
    // Null and the empty string count as the same, so a step without a hand matches just when
    // nothing is held. The id is left untouched when the click does not match.
    if (Object != (object ? object : "") || Hand != (hand ? hand : "")) return false;
    Done = true;
    id = Id;
    return true;
}

bool CTutorAction::Load(ka::CSaveReader& reader)
{
    // The saved diary flag replaces the one parsed from the document, and CTutorManager::Load then
    // goes by it when it reopens the diary.
    Done = reader.ReadBool();
    Diary = reader.ReadBool();
    return !reader.Failed();
}

void CTutorAction::Save(ka::CSaveWriter& writer) const
{
    writer.WriteBool(Done);
    writer.WriteBool(Diary);
}

bool CParallelTutorAction::Match(const char* object, const char* hand, std::string& id)
{
    const std::string_view o = object ? object : "", h = hand ? hand : "";
    bool matched = false;
    // The loop does not stop at the first hit: two entries with the same object and hand are both
    // finished by one click, and id ends up as the later one. An entry already done no longer
    // matches, so repeating its click is refused.
    for (Click& click : Clicks) {
        if (click.Done || click.Object != o || click.Hand != h) continue;
        click.Done = true;
        id = click.Id;
        matched = true;
    }
    // The step is done when no click is left open. With two clicks, the first match leaves this
    // false and the second makes it true; a step with no clicks becomes done on the first call,
    // although that call returns false.
    Done = true;
    for (const Click& click : Clicks) Done = Done && click.Done;
    return matched;
}

bool CParallelTutorAction::Load(ka::CSaveReader& reader)
{
    // The number of clicks is not stored, so the flags are read in the order of Clicks as parsed.
    // Changing the clicks of a step in the document shifts the meaning of older saved flags.
    Done = reader.ReadBool();
    for (Click& click : Clicks) {
        click.Done = reader.ReadBool();
        if (!click.Done) continue;
        // A click already made does not show its arrow again.
        std::erase_if(Arrows, [&](const TutorArrowRecord& arrow) { return arrow.Id == click.Id; });
    }
    return !reader.Failed();
}

void CParallelTutorAction::Save(ka::CSaveWriter& writer) const
{
    writer.WriteBool(Done);
    for (const Click& click : Clicks) writer.WriteBool(click.Done);
}

// ---- Effects ----

CArrow::CArrow(const TutorArrowRecord& record, float x)
{
    // The horizontal place comes in separately because BeginStep may set the arrow beside an
    // inventory cell; height and angle come from the record. The colour starts at alpha 0, where
    // the fade in of Update begins.
    m_Clip.Load("arrow", true);
    m_Clip.Restart();
    m_Clip.SetSize({kSize, kSize});
    m_Clip.SetPosition({x, static_cast<float>(record.Y)});
    m_Clip.SetRotation(record.Angle);
    m_Clip.SetColor(vx::misc::Color(0, 255, 255, 255));
}

void CArrow::Update(float seconds)
{
    m_Time += seconds;
    m_Clip.Update();
    // Both fades run on m_Time at three times its speed. At 0.1 seconds a fading-in arrow has
    // alpha 76 and a fading-out one 178.
    if (m_FadingOut) {
        if (m_Time > kFadeTime) {
            SetFinished(true);
            return;
        }
        m_Alpha = static_cast<int>((1.0f - 3.0f * m_Time) * 255.0f);
    } else if (m_Time < kFadeTime) {
        m_Alpha = static_cast<int>(3.0f * m_Time * 255.0f);
    } else {
        // Between the fades the alpha stays as it is, so the colour need not be set again.
        return;
    }
    m_Clip.SetColor(vx::misc::Color(m_Alpha, 255, 255, 255));
}

void CArrow::Draw(vx::graphics::CRenderer& renderer) { m_Clip.Render(renderer); }

CTutorMessage::CTutorMessage(const TutorMessageRecord& record)
    : m_Record(record),
      m_Text(StringOf(record.Text)),
      m_Label(StringOf(record.Label)),
      m_Window(vx::graphics::CTextureManager::Instance().GetTexture("windows_tutor_message")),
      m_Font(vx::core::CFontManager::Instance().FindFont("font_24"))
{}

void CTutorMessage::Update(float seconds)
{
    // A message has no end of its own: it stays until something makes it fade out, and is finished
    // once that fade's time is over.
    m_Time += seconds;
    if (m_FadingOut && m_Time > kFadeTime) SetFinished(true);
}

int CTutorMessage::GetAlpha() const
{
    // Same curve as the arrow's: 0.1 seconds gives 178 on the way out and 76 on the way in. The -1
    // means no fade is running, and Draw then leaves the renderer's colour alone.
    if (m_FadingOut && m_Time <= kFadeTime) return static_cast<int>((1.0f - 3.0f * m_Time) * 255.0f);
    if (!m_FadingOut && m_Time < kFadeTime) return static_cast<int>(3.0f * m_Time * 255.0f);
    return -1;
}

int CTutorMessage::GetBoxHeight(vx::graphics::CRenderer& renderer) const
{
    // Without a usable picture the height is that of the full text area with its margins, so the
    // callers still get a sensible size.
    const int natural =
        m_Window && m_Window->GetHeight() > 0 ? m_Window->GetHeight() : kTextTop + kTextHeight + kBottomMargin;
    if (!m_Font || m_Text.empty()) return natural;
    const vx::misc::IntRect box(m_Record.X + kTextLeft, m_Record.Y + kTextTop, kTextWidth, kTextHeight);
    vx::misc::IntRect last;
    // The rectangle of the last character tells where the wrapped text ends. Its bottom edge minus
    // the top of the text box is the text's height, however many lines there are.
    if (!renderer.GetTextRender().GetCharRect(m_Font, m_Text, box, kTextFlags, static_cast<int>(m_Text.size()) - 1,
                                              last))
        return natural;
    const int textHeight = last.Y + last.Height - box.Y;
    // The box never grows beyond the picture, because Draw cuts its slices out of it, and never
    // shrinks below the top part plus the bottom margin.
    return std::clamp(kTextTop + textHeight + kBottomMargin, kTextTop + kBottomMargin, natural);
}

void CTutorMessage::Draw(vx::graphics::CRenderer& renderer)
{
    using vx::misc::Color;
    const Color white(255, 255, 255, 255), none(0, 0, 0, 0);
    renderer.PushColor();
    if (const int alpha = GetAlpha(); alpha >= 0) renderer.SetColor(Color(alpha, 255, 255, 255));
    const float x = static_cast<float>(m_Record.X), y = static_cast<float>(m_Record.Y);
    if (m_Window && m_Window->GetHeight() > 0) {
        // A short text gets a short window: the picture's top (with the
        // label's plate) down to its last line, then the picture's bottom edge.
        const float natural = static_cast<float>(m_Window->GetHeight()),
                    width = static_cast<float>(m_Window->GetWidth());
        const float height = static_cast<float>(GetBoxHeight(renderer)), margin = static_cast<float>(kBottomMargin);
        const vx::graphics::UvRect uv = m_Window->GetFirstPartRect();
        // Turns a pixel row of the picture into a texture coordinate. For a part from 0 to 0.5
        // that is 200 rows high, row 100 gives 0.25.
        const auto v = [&](float row) { return uv.top + (uv.bottom - uv.top) * row / natural; };
        // Both slices are drawn unscaled and the rows between them are left out. With a picture
        // 300 high, a margin of 30 and a box of 180, rows 0 to 150 are drawn first and rows 270 to
        // 300 right below; at full height the slices meet and give the whole picture.
        renderer.DrawTextureRect(m_Window, {x, y, width, height - margin},
                                 {uv.left, uv.top, uv.right, v(height - margin)}, white);
        renderer.DrawTextureRect(m_Window, {x, y + height - margin, width, margin},
                                 {uv.left, v(natural - margin), uv.right, uv.bottom}, white);
    }
    renderer.DrawText(m_Font, m_Text, {m_Record.X + kTextLeft, m_Record.Y + kTextTop, kTextWidth, kTextHeight},
                      kTextFlags, 0, white, none, none, none, -1, -1);
    renderer.DrawText(m_Font, m_Label, {m_Record.X + 200, m_Record.Y + 25, 100, 50}, kLabelFlags, 0, white, none, none,
                      none, -1, -1);
    // Pairs with the PushColor above, so the fade's alpha does not reach what is drawn after the
    // message.
    renderer.PopColor();
}

// ---- The manager ----

std::vector<std::unique_ptr<CTutorAction>> CTutorManager::ParseSteps(const vx::core::CSettingsGroup& document,
                                                                     const std::string& name)
{
    using vx::core::SettingsKey;
    std::vector<std::unique_ptr<CTutorAction>> steps;
    const vx::core::CSettingsGroupPtr root = document.FindFirstChild();
    const vx::core::CSettingsGroupPtr tutor =
        root ? root->FindChildWithValue(SettingsKey("tutor"), SettingsKey("id"), name) : nullptr;
    // An unknown tutorial name gives an empty list, which makes the next Update call Stop.
    if (!tutor) return steps;
    for (const vx::core::CSettingsGroupPtr& element : tutor->GetChildren()) {
        const bool parallel = element->GetValue(SettingsKey("parallel")) == "true";
        std::unique_ptr<CTutorAction> step;
        CParallelTutorAction* clicks = nullptr;
        if (parallel) {
            auto made = std::make_unique<CParallelTutorAction>();
            // The plain pointer stays valid after the move, since only ownership changes hands. It
            // also tells the loop below whether the step is parallel: click elements of a plain
            // step are ignored.
            clicks = made.get();
            step = std::move(made);
        } else {
            step = std::make_unique<CTutorAction>();
            // Only plain steps get these three. In a parallel step they stay empty and the clicks
            // carry them, which is why BeginStep and IsPanelStep do not treat a parallel step as a
            // panel step.
            step->Id = NameValue(*element, "id");
            step->Object = NameValue(*element, "object");
            step->Hand = NameValue(*element, "hand");
        }
        step->Closeup = element->GetValue(SettingsKey("closeup"));
        step->Diary = element->GetValue(SettingsKey("diary")) == "true";
        for (const vx::core::CSettingsGroupPtr& child : element->GetChildren()) {
            if (Is(*child, "click")) {
                if (clicks)
                    clicks->Clicks.push_back(
                        {NameValue(*child, "id"), NameValue(*child, "object"), NameValue(*child, "hand"), false});
            } else if (Is(*child, "arrow")) {
                step->Arrows.push_back({IntValue(*child, "x"), IntValue(*child, "y"),
                                        static_cast<float>(IntValue(*child, "angle")) * kDegreesToRadians,
                                        NameValue(*child, "id")});
            } else if (Is(*child, "message")) {
                // A step has room for one message, so a second message element replaces the first.
                step->Message = {IntValue(*child, "id"), IntValue(*child, "label"), IntValue(*child, "x"),
                                 IntValue(*child, "y")};
            }
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

void CTutorManager::StartTutor(const char* name)
{
    const std::string wanted = name ? name : "";
    // Kept before the checks below, so the request is on record even when no tutorial starts.
    m_Asked = wanted;
    // Replacing m_Steps while a step is current would leave m_Current pointing at a destroyed
    // step, so a tutorial with a current step is not replaced.
    if (GetTutorialMode() != 1 || m_Current) return;
    if (!wanted.empty()) {
        m_Steps.clear();
        m_Effects.clear();
    }
    // Set before the document is read: if that fails with no steps in the list, the next Update
    // finds nothing to do and calls Stop, which makes the manager idle again.
    m_Idle = false;
    m_Name = wanted.substr(0, kTutorNameSize);
    vx::core::CSettingsGroup document;
    if (!document.LoadXml(kFile)) {
        Log(vx::core::CLog::Error, "tutorial: %s cannot be read, the tutorial has no steps", kFile);
        return;
    }
    m_Steps = ParseSteps(document, m_Name);
    // Must come before the first Update, or a step that no click can match could become current
    // and hold back the player's other clicks.
    SkipStepsThatCannotMatch(true);
}

std::string CTutorManager::WhyNoMatch(const std::string& object, const std::string& hand,
                                      const std::string& closeup) const
{
    // The result is the middle of the log sentence, and empty means the step can match. The
    // close-up is checked first, then the object, then the hand, and just the first problem is
    // told.
    if (!closeup.empty() && !LevelHasScene(closeup)) return "names the close-up '" + closeup + "'";
    // The panel's cells hold level objects.
    const std::string item = object.starts_with("panel_") ? object.substr(6) : object;
    if (!IsInterfaceClick(object) && !item.empty() && !LevelHasObject(item)) return "names the object '" + item + "'";
    if (!hand.empty() && !LevelHasObject(hand)) return "names the object '" + hand + "' in the hand";
    return {};
}

void CTutorManager::SkipStepsThatCannotMatch(bool report)
{
    const auto skip = [&](const std::string& what, const std::string& why) {
        if (report)
            vx::core::CLog::Instance().Write(
                kChannel, vx::core::CLog::Warning,
                "tutorial: %s: %s of tutorial '%s' %s that the level does not have; it is skipped", kFile, what.c_str(),
                m_Name.c_str(), why.c_str());
    };
    for (const std::unique_ptr<CTutorAction>& step : m_Steps) {
        if (!step->IsParallel()) {
            const std::string why = WhyNoMatch(step->Object, step->Hand, step->Closeup);
            if (why.empty()) continue;
            skip("step '" + step->Id + "'", why);
            step->Done = true;
            continue;
        }
        auto& clicks = static_cast<CParallelTutorAction&>(*step).Clicks;
        bool all = true;
        for (CParallelTutorAction::Click& click : clicks) {
            // The close-up belongs to the step, so a missing one rules out all its clicks.
            // Otherwise clicks are judged singly: of two clicks with one naming an absent object,
            // the step waits just for the other.
            const std::string why = WhyNoMatch(click.Object, click.Hand, step->Closeup);
            if (!why.empty()) {
                if (!click.Done) skip("click '" + click.Id + "'", why);
                click.Done = true;
            }
            all = all && click.Done;
        }
        // Also finishes a parallel step that has no clicks, so it is never waited for.
        if (all) step->Done = true;
    }
}

void CTutorManager::Stop()
{
    m_Steps.clear();
    m_Current = nullptr;
    for (auto& [key, effect] : m_Effects) effect->Finish();
    // The last step's arrows and message go at once.
    m_Effects.clear();
    // While idle, Update and Draw do nothing and CheckStep lets every click through.
    m_Idle = true;
    HideSpeech();
}

std::string CTutorManager::Unreachable(const CTutorAction& step) const
{
    const auto waits = [](const std::string& what, const std::string& object, const std::string& hand) {
        return what + " waits for '" + object + "'" + (hand.empty() ? "" : " with '" + hand + "' in the hand");
    };
    if (!step.IsParallel())
        return CanReach(step.Object, step.Hand) ? std::string()
                                                : waits("step '" + step.Id + "'", step.Object, step.Hand);
    // One open click out of reach is enough to report the whole step, even if another of its
    // clicks can still be made. Clicks already made do not count.
    for (const CParallelTutorAction::Click& click : static_cast<const CParallelTutorAction&>(step).Clicks)
        if (!click.Done && !CanReach(click.Object, click.Hand))
            return waits("click '" + click.Id + "'", click.Object, click.Hand);
    return {};
}

bool CTutorManager::EndIfUnreachable()
{
    // Needs a current step. While the game is busy the step counts as reachable, because an
    // animation or a scene change may yet bring its object into view.
    const std::string what = IsGameAtRest() ? Unreachable(*m_Current) : std::string();
    if (what.empty()) {
        // A single frame in which the step can be reached, or the game is busy, starts the count
        // over, so short spells out of reach do not end the tutorial.
        m_UnreachableMs = 0;
        return false;
    }
    m_UnreachableMs += GetFrameDeltaMs();
    if (m_UnreachableMs < kUnreachableMs) return false;
    vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Warning,
                                     "tutorial: %s of tutorial '%s', which the player cannot reach; the tutorial ends",
                                     what.c_str(), m_Name.c_str());
    // Stop destroys the steps, so Update must return at once when this function gives true.
    Stop();
    return true;
}

void CTutorManager::BeginStep(CTutorAction& step)
{
    // Everything is told to finish first, and what the new step shares with the old one is then
    // kept below. This order lets a common message or arrow stay on screen instead of being built
    // anew.
    for (auto& [key, effect] : m_Effects) effect->Finish();
    if (step.Message.Text != 0) {
        // The key is the text's id, so two steps in a row with the same text share one message.
        // The kept one retains its first place and label, as the new record is not passed to it.
        // An empty slot made by this lookup is filled right away, since UpdateEffects and Draw use
        // the entries without a null check.
        std::unique_ptr<CBaseEffect>& message = m_Effects[{kMessageEffect, std::to_string(step.Message.Text)}];
        if (message)
            static_cast<CTutorMessage&>(*message).Keep();
        else
            message = std::make_unique<CTutorMessage>(step.Message);
    }
    m_Current = &step;
    vx::misc::IntVector panel;
    const bool panelStep = step.Object.find("panel") != std::string::npos;
    // The item's name follows the six characters of "panel_": "panel_key" asks for "key", and a
    // name too short for that asks for an empty one.
    if (panelStep) panel = PreparePanel(step.Object.size() > 6 ? step.Object.c_str() + 6 : "");
    for (const TutorArrowRecord& record : step.Arrows) {
        std::unique_ptr<CBaseEffect>& arrow = m_Effects[{kArrowEffect, record.Id}];
        // Finds arrows left from the previous step and also earlier ones of this step, so of two
        // arrows with the same id in one step only the first is created.
        if (arrow) {
            static_cast<CArrow&>(*arrow).Keep();
            continue;
        }
        // A panel item's cell depends on the inventory, so the arrow takes its horizontal place
        // from the cell plus 45 pixels and ignores the document's x. The height still comes from
        // the record.
        const float x = static_cast<float>(panelStep ? panel.X + 45 : record.X);
        arrow = std::make_unique<CArrow>(record, x);
    }
}

void CTutorManager::UpdateEffects()
{
    const float dt = static_cast<float>(GetFrameDeltaMs()) / 1000.0f;
    for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
        it->second->Update(dt);
        if (it->second->IsFinished()) {
            // Erasing invalidates the iterator, so the loop ends here. At most one effect goes per
            // frame, and those after it get their next update a frame later.
            m_Effects.erase(it);
            return;
        }
    }
}

void CTutorManager::Update()
{
    if (m_Idle) return;
    if (m_Current) {
        if (m_Current->Done) {
            // The next step begins in the following Update, not in this one. Until then CheckStep
            // has no step to compare with and lets clicks through.
            m_Current = nullptr;
            m_UnreachableMs = 0;
        } else if (EndIfUnreachable()) {
            return;
        }
    } else {
        CTutorAction* next = nullptr;
        // Steps run in document order. Those finished by SkipStepsThatCannotMatch or by a loaded
        // block are passed over here.
        for (const std::unique_ptr<CTutorAction>& step : m_Steps)
            if (!step->Done) {
                next = step.get();
                break;
            }
        if (!next) {
            Stop();
            return;
        }
        BeginStep(*next);
    }
    UpdateEffects();
}

void CTutorManager::Draw(vx::graphics::CRenderer& renderer)
{
    if (m_Idle) return;
    for (auto& [key, effect] : m_Effects) effect->Draw(renderer);
}

bool CTutorManager::CheckStep(const char* object, const char* hand)
{
    // True lets the click go ahead and false refuses it. Without a running step there is nothing
    // to hold it back.
    if (m_Idle || !m_Current) return true;
    std::string id;
    if (!m_Current->Match(object, hand, id)) return false;
    // In a parallel step the arrow of the click just made goes at once while the others stay; it
    // is found because arrow and click share an id. A plain step's arrows are finished when the
    // next step begins or the tutorial stops.
    if (m_Current->IsParallel())
        if (CBaseEffect* arrow = FindEffect(kArrowEffect, id)) arrow->Finish();
    return true;
}

bool CTutorManager::IsPanelStep() const { return m_Current && m_Current->Object.find("panel") != std::string::npos; }

ka::KeyString CTutorManager::GetCurrentObject() const
{
    // Empty for a parallel step as well as for no step, since a parallel step keeps its objects in
    // its clicks.
    return m_Current ? ka::KeyString(m_Current->Object.c_str()) : ka::KeyString();
}

CBaseEffect* CTutorManager::FindEffect(EffectKind kind, const std::string& id) const
{
    // Uses find and not the index operator, which would leave a null effect in the map.
    const auto it = m_Effects.find({kind, id});
    return it == m_Effects.end() ? nullptr : it->second.get();
}

std::int32_t CTutorManager::StateBytes(const ka::KeyString& held) const
{
    // Mirrors Save: four bytes for the running flag, the name, four for the held flag, the path if
    // there is one, then the steps. A name of five letters with nothing held gives 4 + 9 + 4 = 17
    // before the steps. A change to what Save writes must be made here too.
    std::int32_t bytes = 4 + StringBytes(m_Name.size()) + 4;
    if (!held.IsEmpty()) bytes += StringBytes(std::strlen(held.CStr()));
    for (const std::unique_ptr<CTutorAction>& step : m_Steps) bytes += step->GetSaveSize();
    return bytes;
}

void CTutorManager::Save(ka::CSaveWriter& writer) const
{
    if (m_Idle) {
        writer.WriteBool(false);
        return;
    }
    const ka::KeyString held = GetHeldPath();
    const std::int32_t bytes = StateBytes(held);
    // Checked before the first write, so a state that is too large leaves a plain "not running"
    // and no half-written block.
    if (bytes > kStateSize) {
        vx::core::CLog::Instance().Write(kChannel, vx::core::CLog::Error,
                                         "tutorial: the state of '%s' needs %d bytes of %d, it is saved as not running",
                                         m_Name.c_str(), bytes, kStateSize);
        writer.WriteBool(false);
        return;
    }
    writer.WriteBool(true);
    WriteString(writer, m_Name);
    writer.WriteBool(!held.IsEmpty());
    if (!held.IsEmpty()) WriteString(writer, held.CStr());
    for (const std::unique_ptr<CTutorAction>& step : m_Steps) step->Save(writer);
}

bool CTutorManager::Load(ka::CSaveReader& reader)
{
    // Puts the manager to rest with no steps or effects. It returns true like the other paths of
    // Load, so a damaged block costs the tutorial and is not reported to the caller as a failure.
    const auto refuse = [&](const char* why) {
        Log(vx::core::CLog::Error, "tutorial: the saved block is damaged (%s), no tutorial runs", why);
        m_Steps.clear();
        m_Effects.clear();
        m_Current = nullptr;
        m_Idle = true;
        return true;
    };
    const bool running = reader.ReadBool();
    if (reader.Failed()) return refuse("cut short");
    if (!running) return true;
    std::string name, path;
    if (!ReadString(reader, name)) return refuse("its name");
    const bool holds = reader.ReadBool();
    if (reader.Failed()) return refuse("cut short");
    if (holds && !ReadString(reader, path)) return refuse("its held object's path");
    // The steps' flags are read whole before any of them is used.
    std::int32_t need = 0;
    // The block has no steps, just their flags, so the list is rebuilt from the document first.
    // That list decides how many flags are read: two for a plain step, and one plus one per click
    // for a parallel one.
    StartTutor(name.c_str());
    for (const std::unique_ptr<CTutorAction>& step : m_Steps) need += step->GetSaveSize();
    if (need > reader.GetRemaining()) return refuse("cut short");
    // Comes after the size check, so a block that is too short does not change the hand.
    if (holds) TakeIntoHand(path);
    for (const std::unique_ptr<CTutorAction>& step : m_Steps)
        if (!step->Load(reader)) return refuse("cut short");
    // StartTutor told of the steps that cannot match; the saved flags must not bring them back.
    SkipStepsThatCannotMatch(false);
    // Only the current step, the first not done, had its close-up or diary open.
    for (const std::unique_ptr<CTutorAction>& step : m_Steps) {
        if (step->Done) continue;
        if (!step->IsParallel()) {
            if (!step->Closeup.empty()) OpenCloseup(step->Closeup.c_str());
            if (step->Diary) OpenDiary();
        }
        // The step itself is not begun here: m_Current is still null, and the next Update calls
        // BeginStep, which brings back its message and arrows.
        break;
    }
    return true;
}

// ---- The game around it ----

int CTutorManager::GetTutorialMode() const
{
    const CProfileManager* store = CProfileManager::Instance();
    // Without a profile manager the mode is 0, and StartTutor, which asks for 1, then starts
    // nothing.
    return store ? store->GetTutorialMode() : 0;
}

ka::KeyString CTutorManager::GetHeldPath() const
{
    CHud* hud = Hud();
    return hud ? hud->GetHand().GetHeldObjectPath() : ka::KeyString();
}

void CTutorManager::TakeIntoHand(const std::string& path)
{
    CGameWindow* window = CGameWindow::Instance();
    ka::CQuestLevel* level = window ? window->GetLevel() : nullptr;
    ka::CSceneObject* object = level ? level->FindObjectByPath(path) : nullptr;
    if (!object) {
        Log(vx::core::CLog::Warning, "tutorial: the held object '%s' is not in the level, the hand stays",
            path.c_str());
        return;
    }
    vx::graphics::CTextureManager& textures = vx::graphics::CTextureManager::Instance();
    // The icon is first looked up by the object's name, as "icons_key" for "key". If there is
    // none, the scene's name and the object's hint are joined, as "kitchen_cup" for the hint "cup"
    // in "kitchen".
    vx::graphics::CTexture* icon = textures.GetTexture((std::string("icons_") + object->GetName().CStr()).c_str());
    const char* hint = object->GetHint();
    if (!icon && hint && *hint && object->GetScene())
        icon = textures.GetTexture((std::string(object->GetScene()->GetName().CStr()) + "_" + hint).c_str());
    // With no icon the object stays where it is, neither held nor hidden.
    if (!icon) return;
    window->GetHud().GetHand().TakeWithIcon(object, icon);
    // Hidden only once the hand has it, so the object does not appear in its scene and in the hand
    // at the same time.
    object->AddFlags(kHiddenFlag);
}

bool CTutorManager::LevelHasObject(const std::string& name) const
{
    CGameWindow* window = CGameWindow::Instance();
    const ka::CQuestLevel* level = window ? window->GetLevel() : nullptr;
    // With no level nothing can be ruled out, so the answer is yes and no step is skipped on this
    // ground. LevelHasScene does the same.
    if (!level) return true;
    for (std::size_t i = 0; i < level->GetSceneCount(); ++i)
        if (FindNamed(level->GetScene(i)->GetObjects(), name)) return true;
    return false;
}

bool CTutorManager::LevelHasScene(const std::string& name) const
{
    CGameWindow* window = CGameWindow::Instance();
    const ka::CQuestLevel* level = window ? window->GetLevel() : nullptr;
    return !level || level->FindScene(name);
}

bool CTutorManager::IsGameAtRest() const
{
    CGameWindow* window = CGameWindow::Instance();
    // Without a level the game does not count as at rest, so EndIfUnreachable does not count time.
    if (!window || !window->GetLevel()) return false;
    CViewManager& views = window->GetViewManager();
    return !window->IsLevelBusy() && views.GetEffects().empty() && !views.GetPendingScene() &&
           !views.HasViewSwitcher() && !window->GetModalWindow() && !window->GetCutscenePlayer().IsPlaying() &&
           !window->IsScreenFadeActive() && !window->IsLevelCompletePending();
}

bool CTutorManager::CanReach(const std::string& object, const std::string& hand) const
{
    CGameWindow* window = CGameWindow::Instance();
    if (!window || !window->GetLevel()) return true;
    CHud& hud = window->GetHud();
    const ka::CSceneObject* held = hud.GetHand().GetHeldObject();
    // Nothing gets into the hand while the gate holds the clicks but the step's own.
    if (!hand.empty() && !(held && hand == held->GetName().CStr())) return false;
    ka::CSceneView* top = window->GetViewManager().GetTopView();
    // Must stand before the interface test below, which also knows "close_view" and would call it
    // reachable with no close-up open.
    if (object == "close_view") return dynamic_cast<const CMinisceneView*>(top) != nullptr;
    if (object.empty() || IsInterfaceClick(object)) return true;
    if (object.starts_with("panel_")) {
        const std::string_view item = std::string_view(object).substr(6);
        const CInventory& inventory = hud.GetInventory();
        // Only as many items as the panel has cells are looked at. An item further down the
        // inventory has no cell to click and counts as out of reach, unless it is in the hand.
        for (int i = 0; i < inventory.GetCount() && i < CInventory::kCellCount; ++i)
            if (const ka::CSceneObject* in = inventory.GetCell(i).Object; in && item == in->GetName().CStr())
                return true;
        return held && item == held->GetName().CStr();
    }
    const ka::CScene* scene = top ? top->GetScene() : nullptr;
    // Just the scene of the top view is searched, so an object in the scene behind an open
    // close-up is out of reach until the close-up is closed.
    const ka::CSceneObject* target = scene ? FindNamed(scene->GetObjects(), object) : nullptr;
    return target && !target->HasFlag(ka::kObjectHidden);
}

void CTutorManager::OpenCloseup(const char* scene)
{
    if (CGameWindow* window = CGameWindow::Instance()) window->GetViewManager().OpenSceneByName(scene);
}

void CTutorManager::OpenDiary()
{
    if (CHud* hud = Hud()) hud->GetDiary().Open();
}

void CTutorManager::HideSpeech()
{
    if (CHud* hud = Hud()) hud->GetBubble().Hide();
}

vx::misc::IntVector CTutorManager::PreparePanel(const char* item)
{
    CHud* hud = Hud();
    if (!hud) return {};
    hud->KeepPanelLightOff();
    // One update now: the strip's origin of this frame, not the last one's
    // (the HUD updates after the tutorial).
    hud->Update();
    const CInventory& inventory = hud->GetInventory();
    for (int i = 0; i < inventory.GetCount() && i < CInventory::kCellCount; ++i) {
        const ka::CSceneObject* object = inventory.GetCell(i).Object;
        // The returned point is the corner of the item's cell. With an origin of 100 and a step of
        // 90, the third cell (i = 2) gives 280, and BeginStep puts the arrow at 325.
        if (object && std::string_view(object->GetName().CStr()) == item)
            return {inventory.GetOrigin().X + CInventory::kCellStep * i, inventory.GetOrigin().Y};
    }
    // An item that is in none of the cells gives the same empty point as a missing HUD, so the
    // caller cannot tell the two apart.
    return {};
}

} // namespace game
