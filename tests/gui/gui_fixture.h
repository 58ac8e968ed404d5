#pragma once
// Shared pieces of the toolkit tests: a widget that records the input it gets,
// a host standing for the application (top window, settings, design size),
// and settings groups parsed from XML text.
#include "core/settings/SettingsGroup.h"
#include "gui/GuiHost.h"
#include "gui/Widget.h"
#include "gui/Window.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace vx::test {

// Records "<id>:<event> <phase> <x>,<y>" for each point event it receives and
// answers with takes.
class ProbeWidget : public gui::CWidget {
public:
    ProbeWidget(const char* name, std::int32_t layer, std::uint32_t mask, std::vector<std::string>* log)
        : CWidget(name, layer, mask), m_Log(log)
    {}
    bool OnMouseDown(const misc::IntVector& p, int button, int modifiers, bool phase) override
    {
        Record("down", p, phase);
        if (onDown) onDown();
        return takes || CWidget::OnMouseDown(p, button, modifiers, phase);
    }
    bool OnMouseMove(const misc::IntVector& p, int modifiers, bool phase) override
    {
        Record("move", p, phase);
        return takes || CWidget::OnMouseMove(p, modifiers, phase);
    }
    bool OnKeyDown(int key, int modifiers, std::uint32_t keyData, bool phase) override
    {
        if (m_Log) m_Log->push_back(std::string(GetId().CStr()) + ":key " + std::to_string(phase));
        return takes;
    }
    void Update() override { ++updates; }
    void SetFocused(bool focused) override
    {
        CWidget::SetFocused(focused);
        ++focusCalls;
    }

    bool takes = false;
    int updates = 0;
    int focusCalls = 0;
    std::function<void()> onDown;

private:
    void Record(const char* what, const misc::IntVector& p, bool phase)
    {
        if (m_Log)
            m_Log->push_back(std::string(GetId().CStr()) + ":" + what + " " + std::to_string(phase) + " " +
                             std::to_string(p.X) + "," + std::to_string(p.Y));
    }
    std::vector<std::string>* m_Log;
};

inline boost::intrusive_ptr<ProbeWidget> Probe(const char* name, std::int32_t layer, std::uint32_t mask,
                                               std::vector<std::string>* log, float w = 100, float h = 100)
{
    boost::intrusive_ptr<ProbeWidget> p(new ProbeWidget(name, layer, mask, log));
    p->SetSize(w, h);
    return p;
}

class FakeGuiHost : public gui::IGuiHost {
public:
    FakeGuiHost() { gui::SetGuiHost(this); }
    ~FakeGuiHost() { gui::SetGuiHost(nullptr); }
    gui::CBaseWindow* GetTopWindow() override { return top ? top->GetInnermostWindow() : nullptr; }
    const core::CSettingsGroup* GetSettings() override { return settings; }
    misc::IntVector GetDesignSize() override { return design; }

    gui::CBaseWindow* top = nullptr;
    const core::CSettingsGroup* settings = nullptr;
    misc::IntVector design{1920, 1080};
};

// A window that records the names of the events its widgets send.
class FakeWindow : public gui::CBaseWindow {
public:
    FakeWindow() : CBaseWindow("fake") { SetSize(1000, 1000); }
    void OnEvent(const char* name, gui::CBaseWidget*) override { events.push_back(name); }
    std::vector<std::string> events;
};

// A document root holding the parsed XML text's root element.
inline core::CSettingsGroupPtr ParseXml(const std::string& body)
{
    auto root = boost::make_shared<core::CSettingsGroup>();
    const std::string text = "<?xml version=\"1.0\"?>\n" + body;
    EXPECT_TRUE(root->ParseXmlText(text));
    return root;
}

// The root element of the parsed text.
inline core::CSettingsGroupPtr ParseElement(const std::string& body)
{
    core::CSettingsGroupPtr root = ParseXml(body);
    return root->GetFirstChild();
}

} // namespace vx::test
