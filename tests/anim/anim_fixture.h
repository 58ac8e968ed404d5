#pragma once
// Clip tests: a program folder with the pack set up on it, the clip table
// built from a clips.xml text, the time system on a test clock, and a
// recording audio manager behind the clip objects' sound calls.
#include "anim/ClipAudio.h"
#include "anim/ClipTable.h"
#include "core/diag/MessageBox.h"
#include "core/pack/PackFileSystem.h"
#include "core/time/TimeSystem.h"
#include "tests/graphics/device_fixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vx::test {

// Sounds as the audio manager would start them, with declared lengths.
class RecordingAudio final : public misc::anim::IClipAudio {
public:
    struct Started {
        std::string id;
        int handle;
        float seekSeconds = -1.0f; // -1: not moved
        bool stopped = false;
    };
    std::vector<Started> started;
    std::map<std::string, float> typeLength;   // absent: -1 (not opened yet)
    std::map<std::string, float> soundLength;  // per id, the length the handle reports
    std::map<std::string, int> typeRepeat;
    std::map<int, float> volumes;
    std::map<int, int> pauses;
    std::vector<int> alive;
    int nextHandle = 1;

    int PlaySound(const misc::CHashedString& id, float, float, int, int, float) override
    {
        started.push_back({id.CStr(), nextHandle});
        alive.push_back(nextHandle);
        return nextHandle++;
    }
    Started* Find(int handle)
    {
        for (auto& s : started)
            if (s.handle == handle) return &s;
        return nullptr;
    }
    bool StopSound(int handle, float) override
    {
        if (Started* s = Find(handle)) s->stopped = true;
        std::erase(alive, handle);
        return true;
    }
    bool PauseSound(int handle, bool pause) override
    {
        pauses[handle] += pause ? 1 : -1;
        return true;
    }
    bool SeekSound(int handle, float seconds) override
    {
        if (Started* s = Find(handle)) s->seekSeconds = seconds;
        return true;
    }
    bool SetSoundVolume(int handle, float volume, float, float) override
    {
        volumes[handle] = volume;
        return true;
    }
    bool IsSoundAlive(int handle) override { return std::find(alive.begin(), alive.end(), handle) != alive.end(); }
    float GetSoundTypeVolume(int) override { return 80.0f; }
    int GetSoundTypeRepeat(const misc::CHashedString& id) override
    {
        auto it = typeRepeat.find(id.CStr());
        return it == typeRepeat.end() ? 1 : it->second;
    }
    float GetSoundTypeLength(const misc::CHashedString& id) override
    {
        auto it = typeLength.find(id.CStr());
        return it == typeLength.end() ? -1.0f : it->second;
    }
    float GetSoundLength(int handle) override
    {
        Started* s = Find(handle);
        if (!s) return 0.0f;
        auto it = soundLength.find(s->id);
        return it == soundLength.end() ? 10000.0f : it->second;
    }
};

class AnimTest : public ::testing::Test {
protected:
    TempDir folder; // the program folder
    LogCapture log;
    RecordingAudio audio;
    double clockMs = 0.0;

    void SetUp() override
    {
        diag::SuppressMessageBoxes(true);
        core::CPackFileSystem::Init(folder.Utf8().c_str(), "");
        core::CTimeSystem::Instance().SetClock([this] { return clockMs; });
        misc::anim::SetClipAudio(&audio);
    }
    void TearDown() override
    {
        misc::anim::SetClipAudio(nullptr);
        misc::anim::CClipTable::Instance().Release();
    }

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
