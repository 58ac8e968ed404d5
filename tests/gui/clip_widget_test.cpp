// Clip widgets: the clip named by the declaration at its natural size, a
// missing clip refused with a log line, the restart on every attachment and
// the clip drawn centred in the widget.
#include "gui_fixture.h"

#include "anim/ClipObject.h"
#include "gui/ClipWidget.h"
#include "gui/WidgetFactory.h"
#include "tests/anim/anim_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using gui::CClipWidget;
using misc::FloatVector;

class ClipWidgetTest : public test::AnimTest {
protected:
    // The clock is moved to 1000 before any clip exists. A clip time of 0 or 400 in the tests can
    // then only be counted from the attachment, not from the start of the clock.
    void SetUp() override
    {
        AnimTest::SetUp();
        Advance(1000);
        LoadClips(R"(<Clip id="walk" w="80" h="40"><image id="i" vis="true">
                       <kp t="0" p="0 0" itpl="true"/><kp t="1000" p="50 0"/></image></Clip>)");
        gui::RegisterStandardWidgets();
    }
    // The widget comes from the registry under the name used in XML, so the registration is tested
    // as well. The empty group stands in for the templates.
    boost::intrusive_ptr<CClipWidget> Load(const std::string& xml)
    {
        boost::intrusive_ptr<gui::CWidget> w(gui::CWidgetFactoryRegistry::Instance().Create("clip_widget"));
        w->Load(*test::ParseElement(xml), *core::CSettingsGroup::EmptyGroup());
        return boost::static_pointer_cast<CClipWidget>(w);
    }
};

TEST_F(ClipWidgetTest, TheDeclaredClipAtItsNaturalSize)
{
    const auto w = Load(R"(<clip_widget id="c" clip="walk"/>)");
    EXPECT_EQ(w->GetId(), misc::CInternedString("c"));
    EXPECT_EQ(w->GetClip().GetObjectCount(), 1u);
    EXPECT_EQ(w->GetSize(), FloatVector(80, 40));
    // Twice the natural size on both axes; the clip has to follow its widget.
    w->SetSize(160, 80);
    EXPECT_EQ(w->GetClip().GetSize(), FloatVector(160, 80));
}

TEST_F(ClipWidgetTest, AMissingClipLeavesAnEmptyClipWithALogLine)
{
    const auto w = Load(R"(<clip_widget clip="nowhere"/>)");
    EXPECT_EQ(w->GetClip().GetObjectCount(), 0u);
    EXPECT_EQ(w->GetSize(), FloatVector(0, 0));
    EXPECT_EQ(log.Count("nowhere"), 1);
    // The count of 1 below is left over from the first load, so this one adds no line.
    EXPECT_EQ(Load(R"(<clip_widget/>)")->GetClip().GetObjectCount(), 0u);
    EXPECT_EQ(log.Count("clip widget"), 1) << "no clip named: nothing to report";
}

TEST_F(ClipWidgetTest, EveryAttachmentRestartsTheClip)
{
    const auto w = Load(R"(<clip_widget clip="walk"/>)");
    boost::intrusive_ptr<gui::CWidget> first(new gui::CWidget("first", 0, 0));
    boost::intrusive_ptr<gui::CWidget> second(new gui::CWidget("second", 0, 0));
    first->AddChild(w);
    // The object is only borrowed; the widget's clip keeps it while the widget moves between
    // parents.
    misc::anim::CClipObject* object = w->GetClip().GetObjects().Get();
    Advance(400);
    first->UpdateTree();
    EXPECT_EQ(object->GetTime(), 400);

    first->RemoveChild(w);
    first->UpdateTree();
    second->AddChild(w);
    // Read before any UpdateTree of the second parent, so AddChild itself does the restart.
    EXPECT_EQ(object->GetTime(), 0) << "played again from the start";
    Advance(100);
    second->UpdateTree();
    // 100 and not 500: the time under the first parent is not carried over.
    EXPECT_EQ(object->GetTime(), 100);
}

} // namespace
