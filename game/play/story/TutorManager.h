#pragma once
// The tutorials: a named list of steps from "properties/tutorial.xml", each
// waiting for one interface action (the thing acted on and the object in the
// hand), with arrows and a message window meanwhile. While one runs, the game
// window asks CheckStep before it lets a click through. Its state is the last
// block of the saved game, 256 bytes.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/BaseEffect.h"
#include "scene/SaveStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx::core {
class CSettingsGroup;
} // namespace vx::core
namespace vx::graphics {
class CRenderer;
class CTexture;
class CFont;
} // namespace vx::graphics

namespace game {

// Names of steps, clicks, arrows and saved paths hold at most this many characters.
inline constexpr std::size_t kTutorNameSize = 88;

struct TutorMessageRecord {
    std::int32_t Text = 0, Label = 0;
    std::int32_t X = 0, Y = 0;
};

struct TutorArrowRecord {
    std::int32_t X = 0, Y = 0;
    float Angle = 0.0f; // radians
    std::string Id;
};

// One step: it waits for its object with its hand.
class CTutorAction {
public:
    virtual ~CTutorAction() = default;
    // True when the action is the one the step waits for: the step is done,
    // and id names what matched (the step's id, possibly empty).
    virtual bool Match(const char* object, const char* hand, std::string& id);
    virtual bool Load(ka::CSaveReader& reader);
    virtual void Save(ka::CSaveWriter& writer) const;
    // The bytes Save writes.
    virtual std::int32_t GetSaveSize() const { return 8; }
    virtual bool IsParallel() const { return false; }

    std::string Id, Object, Hand, Closeup;
    TutorMessageRecord Message;
    std::vector<TutorArrowRecord> Arrows;
    bool Done = false;
    bool Diary = false;
};

// A step of several clicks, taken in any order; done when all are.
class CParallelTutorAction : public CTutorAction {
public:
    struct Click {
        std::string Id, Object, Hand;
        bool Done = false;
    };
    bool Match(const char* object, const char* hand, std::string& id) override;
    bool Load(ka::CSaveReader& reader) override;
    void Save(ka::CSaveWriter& writer) const override;
    std::int32_t GetSaveSize() const override { return 4 + 4 * static_cast<std::int32_t>(Clicks.size()); }
    bool IsParallel() const override { return true; }

    std::vector<Click> Clicks;
};

// An arrow that fades in over a third of a second, and out when finished.
class CArrow : public CBaseEffect {
public:
    static constexpr float kSize = 196.0f;
    static constexpr float kFadeTime = 0.3333f;
    CArrow(const TutorArrowRecord& record, float x);
    void Update(float seconds) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Finish() override { m_FadingOut = true; }
    // Back from fading out; the time goes on.
    void Keep() { m_FadingOut = false; }
    bool IsFadingOut() const { return m_FadingOut; }
    int GetAlpha() const { return m_Alpha; }
    const vx::misc::anim::CClip& GetClip() const { return m_Clip; }

private:
    vx::misc::anim::CClip m_Clip;
    float m_Time = 0.0f;
    bool m_FadingOut = false;
    int m_Alpha = 0;
};

// The message window with its text and label.
class CTutorMessage : public CBaseEffect {
public:
    static constexpr float kFadeTime = 0.3333f;
    static constexpr std::uint32_t kTextFlags = 8, kLabelFlags = 72;
    // The text's box inside the window, from the window's top left, and the
    // window's edge kept under the last line.
    static constexpr int kTextLeft = 80, kTextTop = 80, kTextWidth = 360, kTextHeight = 240, kBottomMargin = 40;
    explicit CTutorMessage(const TutorMessageRecord& record);
    void Update(float seconds) override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    void Finish() override
    {
        m_FadingOut = true;
        m_Time = 0.0f;
    }
    // Shown fully at once: a message shared by two steps does not flicker.
    void Keep()
    {
        m_FadingOut = false;
        m_Time = 0.5f;
    }
    bool IsFadingOut() const { return m_FadingOut; }
    float GetTime() const { return m_Time; }
    // The modulate alpha while fading; -1 once fully shown (the colour in force stays).
    int GetAlpha() const;
    const std::u16string& GetText() const { return m_Text; }
    const std::u16string& GetLabel() const { return m_Label; }
    const TutorMessageRecord& GetRecord() const { return m_Record; }
    // The window's height as drawn: the text's lines and the margins, at
    // most the picture's own height (which a text that cannot be measured gets).
    int GetBoxHeight(vx::graphics::CRenderer& renderer) const;

private:
    TutorMessageRecord m_Record;
    std::u16string m_Text, m_Label;
    vx::graphics::CTexture* m_Window = nullptr;
    const vx::graphics::CFont* m_Font = nullptr;
    float m_Time = 0.0f;
    bool m_FadingOut = false;
};

class CTutorManager {
public:
    static constexpr std::int32_t kStateSize = 256;
    // A current step the player cannot reach for this long, with the game at
    // rest, ends the tutorial (a script or a switch may be on its way to it).
    static constexpr std::int32_t kUnreachableMs = 1000;
    static constexpr const char* kFile = "properties/tutorial.xml";
    // Messages and arrows are kept apart: their ids are separate names.
    enum EffectKind : int { kMessageEffect = 0, kArrowEffect = 1 };
    using EffectKey = std::pair<int, std::string>;

    CTutorManager() = default;
    CTutorManager(const CTutorManager&) = delete;
    CTutorManager& operator=(const CTutorManager&) = delete;
    virtual ~CTutorManager() = default;

    virtual void Update();
    virtual void Draw(vx::graphics::CRenderer& renderer);
    // Starts the named tutorial when the profile wants tutorials and no step is current.
    virtual void StartTutor(const char* name);
    // The name last asked for, whether or not it started.
    const std::string& GetStartedName() const { return m_Asked; }
    const std::string& GetName() const { return m_Name; }
    // A tutorial runs: clicks must match its steps.
    virtual bool IsRunning() const { return !m_Idle; }
    // True lets the click through: no tutorial or step, or the step matches
    // the object's name and the hand's object's name.
    virtual bool CheckStep(const char* object, const char* hand);
    // A step is current and its object names the panel.
    bool IsPanelStep() const;
    // The current step's object; empty when none.
    virtual ka::KeyString GetCurrentObject() const;
    std::int32_t GetStateSize() const { return kStateSize; }
    // The tutorial block of the saved game; it never writes more than kStateSize.
    virtual void Save(ka::CSaveWriter& writer) const;
    // A damaged block ends the load with a log line and no tutorial; the
    // rest of the game still loads.
    virtual bool Load(ka::CSaveReader& reader);

    // The steps of the named tutorial in a parsed document.
    static std::vector<std::unique_ptr<CTutorAction>> ParseSteps(const vx::core::CSettingsGroup& document,
                                                                 const std::string& name);

    const std::vector<std::unique_ptr<CTutorAction>>& GetSteps() const { return m_Steps; }
    const CTutorAction* GetCurrentStep() const { return m_Current; }
    CBaseEffect* FindEffect(EffectKind kind, const std::string& id) const;
    std::size_t GetEffectCount() const { return m_Effects.size(); }

protected:
    // The game around the tutorial; tests replace these.
    virtual int GetTutorialMode() const;
    virtual ka::KeyString GetHeldPath() const;
    // Puts the object at the path into the hand with its icon.
    virtual void TakeIntoHand(const std::string& path);
    virtual void OpenCloseup(const char* scene);
    virtual void OpenDiary();
    virtual void HideSpeech();
    // Keeps the panel light off and gives the cell position of the item.
    virtual vx::misc::IntVector PreparePanel(const char* item);
    // What the steps may name: an object of any scene of the level, or one of
    // its scenes. Without a level nothing can be told, so everything counts.
    virtual bool LevelHasObject(const std::string& name) const;
    virtual bool LevelHasScene(const std::string& name) const;
    // Nothing moves on without the player: no script chain, view switch,
    // modal window, cut-scene, fade or pending level change.
    virtual bool IsGameAtRest() const;
    // The player can make this click now: the object is shown in the top
    // view (or is the interface's, or an inventory cell that holds it) and the
    // hand already holds the hand's object.
    virtual bool CanReach(const std::string& object, const std::string& hand) const;

private:
    void Stop();
    // A step naming what the level lacks could never match, and the gate would
    // swallow every click for good: such a step (or click) counts as done.
    void SkipStepsThatCannotMatch(bool report);
    // Empty when the object, hand and close-up can match; else why not.
    std::string WhyNoMatch(const std::string& object, const std::string& hand, const std::string& closeup) const;
    // What of the current step cannot be reached ("step 'x' waits for 'y'"); empty when all can.
    std::string Unreachable(const CTutorAction& step) const;
    // The gate holds clicks back: a step that can never be made ends the tutorial.
    bool EndIfUnreachable();
    void BeginStep(CTutorAction& step);
    void UpdateEffects();
    std::int32_t StateBytes(const ka::KeyString& held) const;

    std::vector<std::unique_ptr<CTutorAction>> m_Steps;
    std::map<EffectKey, std::unique_ptr<CBaseEffect>> m_Effects;
    CTutorAction* m_Current = nullptr;
    std::int32_t m_UnreachableMs = 0;
    bool m_Idle = true;
    std::string m_Name;
    std::string m_Asked;
};

} // namespace game
