/*
 * Runs the built-in script commands as small state machines driven by frame time. A leaf
 * constructor reads its parameters, starts the effect, and either calls Finish or leaves a
 * remaining time that Update counts down by FrameStep. The two composites create their children
 * through CCommandRegistry, passing on their own scene and owner, and learn of a child's end by
 * polling IsFinished. The fades look their object up once and keep the raw pointer, so the object
 * has to outlive them.
 */
#include "scene/scripts/BuiltinCommands.h"

#include "scene/ClipObject.h"
#include "scene/ImageObject.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/VideoObject.h"
#include "scene/scripts/CommandRegistry.h"
#include "sound/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ka::scripts {

namespace {

// A fade or wait length: the decimal value truncated to whole milliseconds,
// kept inside 32 bits.
std::int32_t Milliseconds(double value)
{
    // The negated test also sends NaN to 0. Both limits are checked before the cast because
    // converting a double outside the 32-bit range is undefined.
    if (!(value > 0)) return 0;
    if (value >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// time left := time left - min(step, time left); true at 0.
bool Advance(std::int32_t& left, std::int32_t step)
{
    // With 10 ms left and a 16 ms step only 10 is taken, so the time ends at exactly 0, and a wait
    // of 0 is over at the first call.
    left -= std::min(step, left);
    return left == 0;
}

// A wait given as the optional second parameter when it is not negative, else
// the fallback.
std::int32_t GivenOr(const CommandNode& node, std::int64_t fallback)
{
    // With a fallback of 1000, a second parameter of 250 gives 250, while -1 or no second
    // parameter gives 1000.
    if (node.GetParameterCount() == 2) {
        const double given = ParameterNumber(node, 1);
        if (given >= 0) return Milliseconds(given);
    }
    if (fallback <= 0) return 0;
    return fallback >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                : static_cast<std::int32_t>(fallback);
}

// The part of a fade that has run (the fade is above 0 while time is left).
float Progress(std::int32_t fade, std::int32_t left)
{
    // Callers run Advance first, and a fade of 0 already ends there, so this never divides by 0. A
    // fade of 1000 with 750 left gives 0.25.
    return static_cast<float>(fade - left) / static_cast<float>(fade);
}

} // namespace

// ---- Composites ----

CSequenceCommand::CSequenceCommand(const CommandNode& node, CScene* scene, void* owner)
    : CCommandBase(scene, owner), m_Next(node.GetFirstChild()), m_Left(node.GetChildCount())
{
    if (m_Left == 0) {
        Finish();
        return;
    }
    StartNext();
}

// Leaves either an unfinished child in m_Current or the sequence finished. m_Left must be above 0
// on entry, since m_Next is followed without a check; the constructor and Update both make sure of
// that.
void CSequenceCommand::StartNext()
{
    for (;;) {
        const CommandNode* child = m_Next;
        // After the last child m_Next must not be followed any more; the count in m_Left ends the
        // loop, not the pointer.
        m_Next = child->GetNextSibling();
        m_Current = CCommandRegistry::Instance().CreateCommand(*child, GetScene(), GetOwner());
        if (m_Current && !m_Current->IsFinished()) return;
        // Finished at once, or no command for the node: passed.
        m_Current.reset();
        if (--m_Left == 0) {
            Finish();
            return;
        }
    }
}

void CSequenceCommand::Update()
{
    // Empty once the sequence has finished, so a further Update does nothing.
    if (!m_Current) return;
    m_Current->Update();
    if (!m_Current->IsFinished()) return;
    m_Current.reset();
    if (--m_Left == 0) {
        Finish();
        return;
    }
    StartNext();
}

CParallelCommand::CParallelCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    const CommandNode* child = node.GetFirstChild();
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i, child = child->GetNextSibling()) {
        auto command = CCommandRegistry::Instance().CreateCommand(*child, scene, owner);
        // Only children that still need time are kept; a null result for an unknown node is
        // dropped like a finished one.
        if (command && !command->IsFinished()) m_Running.push_back(std::move(command));
    }
    if (m_Running.empty()) Finish();
}

void CParallelCommand::Update()
{
    for (auto it = m_Running.begin(); it != m_Running.end();) {
        (*it)->Update();
        // erase returns the element after the removed one, so a child that ends does not make its
        // neighbour miss this frame.
        it = (*it)->IsFinished() ? m_Running.erase(it) : it + 1;
    }
    if (m_Running.empty()) Finish();
}

// ---- Leaf commands ----

CHideCommand::CHideCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    const std::uint32_t count = node.GetParameterCount();
    m_Object = count == 1 || count == 2 ? FindObject(ParameterValue(node, 0)) : nullptr;
    if (!m_Object || m_Object->HasFlag(kObjectHidden)) {
        Finish();
        return;
    }
    const double fade = count == 2 ? ParameterNumber(node, 1) : 0.0;
    if (!(fade > 0)) {
        m_Object->SetAlpha(-1.0f);
        m_Object->AddFlags(kObjectHidden);
        Finish();
        return;
    }
    // A fade that truncates to 0 ms still ends in the first Update.
    m_Fade = Milliseconds(fade);
    m_Left = m_Fade;
    m_Object->SetAlpha(1.0f);
}

void CHideCommand::Update()
{
    if (!Advance(m_Left, FrameStep())) {
        // After 250 ms of a 1000 ms fade the alpha is 0.75.
        m_Object->SetAlpha(1.0f - Progress(m_Fade, m_Left));
        return;
    }
    m_Object->SetAlpha(-1.0f);
    // The flag waits for the end of the fade, because the object has to stay shown while its alpha
    // falls.
    m_Object->AddFlags(kObjectHidden);
    Finish();
}

CShowCommand::CShowCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    const std::uint32_t count = node.GetParameterCount();
    m_Object = count == 1 || count == 2 ? FindObject(ParameterValue(node, 0)) : nullptr;
    if (!m_Object || !m_Object->HasFlag(kObjectHidden)) {
        Finish();
        return;
    }
    // Cleared before any fade starts, the reverse of hiding, so the object is already shown while
    // its alpha rises from 0.
    m_Object->ClearFlags(kObjectHidden);
    const double fade = count == 2 ? ParameterNumber(node, 1) : 0.0;
    if (!(fade > 0)) {
        m_Object->SetAlpha(-1.0f);
        Finish();
        return;
    }
    m_Fade = Milliseconds(fade);
    m_Left = m_Fade;
    m_Object->SetAlpha(0.0f);
}

void CShowCommand::Update()
{
    if (!Advance(m_Left, FrameStep())) {
        m_Object->SetAlpha(Progress(m_Fade, m_Left));
        return;
    }
    m_Object->SetAlpha(-1.0f);
    Finish();
}

CSleepCommand::CSleepCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    if (node.GetParameterCount() != 1) {
        Finish();
        return;
    }
    const double time = ParameterNumber(node, 0);
    // Compared as float so that a time written as 0.1 equals the limit and is not cut off by
    // rounding; it then truncates to 0 ms and ends in the first Update.
    if (static_cast<float>(time) < 0.1f) {
        Finish();
        return;
    }
    // 0.5 gives 0 and ends in the first Update.
    m_Left = Milliseconds(time);
}

void CSleepCommand::Update()
{
    if (Advance(m_Left, FrameStep())) Finish();
}

} // namespace ka::scripts

namespace ka::scripts {

CPlaySoundCommand::CPlaySoundCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    const std::uint32_t count = node.GetParameterCount();
    if (count != 1 && count != 2) {
        Finish();
        return;
    }
    // The name is the last parameter in both forms: index 0 when alone, index 1 after a duration.
    const std::string name(ParameterValue(node, count - 1));
    auto& audio = vx::sound::CAudioManager::Instance();
    // Balance, volume, priority, repeat and speed all as the declaration says.
    m_Sound = audio.PlaySound(name.c_str(), vx::sound::kKeepValue, vx::sound::kKeepValue, vx::sound::kKeepInt,
                              vx::sound::kKeepInt, vx::sound::kKeepValue);
    if (count == 1) {
        Finish();
        return;
    }
    // A decimal integer; out-of-range values are held at the 32-bit limits.
    const double duration = std::clamp(ParameterNumber(node, 0), double(std::numeric_limits<std::int32_t>::min()),
                                       double(std::numeric_limits<std::int32_t>::max()));
    m_Left = static_cast<std::int64_t>(duration);
    // Tested after truncation, so -1.5 counts as -1 too: the sound plays on and nothing waits. A
    // duration of 0 or -5 does not finish here but stops the sound in the first Update.
    if (m_Left == -1) Finish();
}

void CPlaySoundCommand::Update()
{
    m_Left -= FrameStep();
    if (m_Left > 0) return;
    vx::sound::CAudioManager::Instance().StopSound(m_Sound, 300.0f);
    Finish();
}

CPlayAnimationCommand::CPlayAnimationCommand(const CommandNode& node, CScene* scene, void* owner)
    : CCommandBase(scene, owner)
{
    const std::uint32_t count = node.GetParameterCount();
    CSceneObject* object = count == 1 || count == 2 ? FindObject(ParameterValue(node, 0)) : nullptr;
    // A missing object is treated as an Area, which has nothing to play, so both finish at once
    // without a separate null check.
    switch (object ? object->GetType() : SceneObjectType::Area) {
    case SceneObjectType::Clip: {
        auto& clip = static_cast<CClipObject&>(*object);
        m_Left = GivenOr(node, clip.GetOnceDuration()); // -1, no one-shot part, counts as 0
        clip.Restart();
        return;
    }
    case SceneObjectType::Image: {
        auto& image = static_cast<CImageObject&>(*object);
        m_Left = GivenOr(node, image.GetAnimationDuration());
        image.Rewind();
        return;
    }
    case SceneObjectType::Video: {
        auto& video = static_cast<CVideoObject&>(*object);
        video.Play();
        // A looping video has no end to wait for, so the command finishes right after Play, even
        // when a time was given.
        if (video.IsLooping()) break;
        m_Left = GivenOr(node, video.GetDuration());
        return;
    }
    case SceneObjectType::Area:
    case SceneObjectType::Group: break;
    }
    Finish();
}

void CPlayAnimationCommand::Update()
{
    if (Advance(m_Left, FrameStep())) Finish();
}

CStopVideoCommand::CStopVideoCommand(const CommandNode& node, CScene* scene, void* owner) : CCommandBase(scene, owner)
{
    // A plain name among the scene's own objects, no path.
    CSceneObject* object =
        node.GetParameterCount() == 1 && scene ? scene->FindObject(KeyString(ParameterValue(node, 0))) : nullptr;
    // The type check has to come before the cast, since the name may belong to an object of
    // another kind.
    if (object && object->GetType() == SceneObjectType::Video) static_cast<CVideoObject*>(object)->Stop();
    Finish();
}

} // namespace ka::scripts
