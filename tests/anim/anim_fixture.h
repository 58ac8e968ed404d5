#pragma once
// Clip tests: a program folder with the pack set up on it, the clip table
// built from a clips.xml text and the time system on a test clock.
#include "anim/ClipTable.h"
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "tests/graphics/device_fixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

class AnimTest : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    LogCapture log;
    double clockMs = 0.0;

    void SetUp() override
    {
        diag::SuppressMessageBoxes(true);
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        core::CTimeSystem::Instance().SetClock([this] { return clockMs; });
    }
    void TearDown() override { misc::anim::CClipTable::Instance().Release(); }

    // The time system moves on by ms.
    void Advance(double ms)
    {
        clockMs += ms;
        core::CTimeSystem::Instance().Update();
    }

    static std::string Xml(const std::string& body)
    {
        return "<?xml version=\"1.0\"?>\n<Clips>\n" + body + "\n</Clips>\n";
    }
    // The table from "properties/clips.xml" with these clips (root elements
    // of their own, so "path" tracks count).
    void LoadClips(const std::string& clips)
    {
        folder.WriteFile("properties/clips.xml", "<?xml version=\"1.0\"?>\n" + clips + "\n");
        ASSERT_TRUE(misc::anim::CClipTable::Instance().Load());
    }
};

} // namespace vx::test
