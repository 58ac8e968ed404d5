// The real vxgame on the demo data and an empty user folder: the first start
// makes one profile named by string 11 and a settings.xml that names it, the
// next start keeps it, and every quit (SIGTERM, SIGINT) goes through the quit
// steps: the profiles are saved, and since the demo ships no "website.url"
// no quit tries to open a web page.
#include "platform/Process.h"
#include "tests/e2e/GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using vx::platform::CChildProcess;
using vx::test::GameHome;

constexpr const char* kWebsiteLine = "website: ";

// Runs the game until it has started, then ends it with the signal.
void RunOnce(const GameHome& home, bool terminate)
{
    // The log of the run before would answer the wait below.
    std::filesystem::remove(home.LogPath());
    CChildProcess game;
    ASSERT_TRUE(game.Start({vx::test::kGame}, home.Environment(vx::test::Headless())));
    // The loop runs (and takes the signals) once the first frame is out.
    ASSERT_TRUE(home.WaitForFirstFrame(game, 30000));
    ASSERT_TRUE(terminate ? game.Terminate() : game.Interrupt());
    int code = -1;
    ASSERT_TRUE(game.Wait(30000, &code));
    EXPECT_EQ(code, 0);
}

std::vector<std::string> Profiles(const GameHome& home)
{
    std::vector<std::string> uids;
    for (const std::string& name : home.dir.List("data/Vellmora Demo/Lanterns of Vellmora/saves"))
        if (name.ends_with(".prf")) uids.push_back(name.substr(0, name.size() - 4));
    return uids;
}

TEST(DemoProfiles, AFirstStartMakesOneProfileAndTheNextStartKeepsIt)
{
    ASSERT_FALSE(std::filesystem::exists(std::string(VX_DEMO_DIR) + "/website.url"));
    GameHome home;
    const std::string saves = home.UserFolder() + "/saves/";
    RunOnce(home, true);
    const std::vector<std::string> first = Profiles(home);
    ASSERT_EQ(first.size(), 1u);
    const std::string uid = first.front();
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings screen_mode=\"1\" "
                                 "current_profile_uid=\"" +
                                 uid + "\" />\n";
    EXPECT_EQ(vx::test::ReadFileBytes(saves + "settings.xml"), settings);
    EXPECT_EQ(vx::test::ReadFileBytes(saves + uid + ".prf"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile name=\"Player\" uid=\"" + uid +
                  "\" sound_vol=\"70\" music_vol=\"70\" custom_cursors=\"true\" difficulty=\"0\" flags=\"0\" "
                  "tutorial=\"0\" />\n");
    EXPECT_EQ(home.Log().find(kWebsiteLine), std::string::npos) << home.Log();

    RunOnce(home, false);
    EXPECT_EQ(Profiles(home), first);
    EXPECT_EQ(vx::test::ReadFileBytes(saves + "settings.xml"), settings);
    EXPECT_EQ(home.Log().find(kWebsiteLine), std::string::npos) << home.Log();
}

} // namespace
