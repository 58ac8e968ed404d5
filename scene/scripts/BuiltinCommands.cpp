#include "scene/scripts/BuiltinCommands.h"

#include "scene/SceneObject.h"
#include "scene/scripts/CommandRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ka::scripts {

namespace {

// A fade or wait length: the decimal value truncated to whole milliseconds,
// kept inside 32 bits.
std::int32_t Milliseconds(double value)
{
    if (!(value > 0)) return 0;
    if (value >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// time left := time left - min(step, time left); true at 0.
bool Advance(std::int32_t& left, std::int32_t step)
{
    left -= std::min(step, left);
    return left == 0;
}

// The part of a fade that has run (the fade is above 0 while time is left).
float Progress(std::int32_t fade, std::int32_t left)
{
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

void CSequenceCommand::StartNext()
{
    for (;;) {
        const CommandNode* child = m_Next;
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
        if (command && !command->IsFinished()) m_Running.push_back(std::move(command));
    }
    if (m_Running.empty()) Finish();
}

void CParallelCommand::Update()
{
    for (auto it = m_Running.begin(); it != m_Running.end();) {
        (*it)->Update();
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
        m_Object->SetAlpha(1.0f - Progress(m_Fade, m_Left));
        return;
    }
    m_Object->SetAlpha(-1.0f);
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
