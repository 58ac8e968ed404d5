#pragma once
// Declared sounds for the toolkit's tests: short generated tones in the test's
// program folder (where the pack looks), loaded into the audio manager on
// OpenAL Soft's null backend. Started() tells how many sounds began since it
// was last asked, by starting a probe sound and counting the handles spent.
#include "sound/AudioManager.h"
#include "sound/SoundTable.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vx::test {

class GuiSounds {
public:
    // The pack must already look into folder.
    GuiSounds(const TempDir& folder, std::initializer_list<const char*> ids)
    {
        SelectOpenAlBackend(folder, "null");
        const auto tone = tools::EncodeTone(Tone(1, 22050, 1.0));
        std::string xml = "<?xml version=\"1.0\"?>\n<sounds>\n";
        const auto declare = [&](const std::string& id) {
            folder.WriteFile("sounds/" + id + ".ogg",
                             std::string_view(reinterpret_cast<const char*>(tone.data()), tone.size()));
            xml += "<sound id=\"" + id + "\" file=\"sounds/" + id +
                   ".ogg\" group_template=\"sound\" volume=\"100\" repeat=\"1\""
                   " max_concurrent_sound_play=\"-1\" concurrent_sound_play_delay=\"-1\"/>\n";
        };
        for (const char* id : ids) declare(id);
        declare(kProbe);
        folder.WriteFile("properties/sounds.xml", xml + "</sounds>\n");
        EXPECT_TRUE(Audio().IsAudioReady());
        EXPECT_TRUE(m_Table.Load());
        Audio().LoadSoundTypes(m_Table);
        Started();
    }
    ~GuiSounds() { Audio().Shutdown(); }

    int Started()
    {
        const int handle = Audio().PlaySound(kProbe);
        EXPECT_GT(handle, 0) << "the probe must start";
        const int started = handle - m_Last - 1;
        m_Last = handle;
        Audio().StopAll(0.0f);
        Audio().Update();
        return started;
    }

private:
    static constexpr const char* kProbe = "gui_test_probe";
    static sound::CAudioManager& Audio() { return sound::CAudioManager::Instance(); }
    sound::CSoundDeclarationTable m_Table;
    int m_Last = 0;
};

} // namespace vx::test
