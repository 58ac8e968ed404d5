// The options dialog: volumes from the sliders, the test sound played once
// at a time, the screen mode switched at once, the cursor refreshed under the
// in-game menu's lock, and cancel and ok.
#include "game/app/OptionsWindow.h"
#include "gui/SliderWidget.h"
#include "sound/AudioManager.h"
#include "tests/game/app/frontend_fixture.h"

namespace game::test {
namespace {

class OptionsTest : public FrontEndTest {
public:
    using Options = boost::intrusive_ptr<COptionsWindow>;
    // Shows the dialog the way a menu does, inside a fader, and runs one frame. The returned
    // reference keeps the dialog usable after the opener has closed it.
    Options Open()
    {
        const Options options(new COptionsWindow);
        opener->ShowModal(vx::gui::WindowPtr(new CWindowFader(options)));
        Frames(*opener, 1, 16);
        return options;
    }
    // Sets the slider and then hands the dialog the event directly, so its handler has run by the
    // time this returns. True picks the music slider, false the sound slider.
    void Slide(const Options& options, bool music, float value)
    {
        options->GetSlider(music)->SetValue(value, false);
        options->OnEvent("value_changed", options->GetSlider(music));
    }
    // The same two steps for a checkbox: the new state first, then the event, as the handler reads
    // the state from the box.
    void Check(const Options& options, vx::gui::CCheckboxWidget* box, bool checked)
    {
        box->SetChecked(checked, false);
        options->OnEvent("check_changed", box);
    }
    CProfileManager& Store() { return *CProfileManager::Instance(); }

    // A member, so it outlives the dialogs that the test bodies hold.
    vx::gui::WindowPtr opener{new vx::gui::CBaseWindow("opener")};
};

// The values just below a step tell truncating from rounding: 0.999 gives 99 and 0.255 gives 25,
// where rounding would give 100 and 26 or so.
TEST_F(OptionsTest, ASliderGivesItsValueTimes100Truncated)
{
    const struct Case {
        float value;
        int volume;
    } cases[] = {{0.0f, 0}, {0.999f, 99}, {1.0f, 100}, {0.5f, 50}, {0.255f, 25}};
    const Options options = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(COptionsWindow::ToVolume(c.value), c.volume);
        Slide(options, true, c.value);
        EXPECT_EQ(Store().GetMusicVolume(), c.volume);
        Slide(options, false, c.value);
        EXPECT_EQ(Store().GetSoundVolume(), c.volume);
    }
}

// The profile is set before the dialog opens, since the dialog takes its first values from there:
// 30 becomes 0.3 and 80 becomes 0.8.
TEST_F(OptionsTest, TheShownValuesAreTheProfilesAndNoEventIsSent)
{
    Store().SetMusicVolume(30);
    Store().SetSoundVolume(80);
    Store().SetCustomCursors(false);
    const Options options = Open();
    EXPECT_FLOAT_EQ(options->GetSlider(true)->GetValue(), 0.3f);
    EXPECT_FLOAT_EQ(options->GetSlider(false)->GetValue(), 0.8f);
    EXPECT_EQ(options->GetFullScreenBox()->IsChecked(), Store().GetScreenMode() == 1);
    EXPECT_FALSE(options->GetCustomCursorBox()->IsChecked());
    // Setting the sound slider to its first value must not look like a move by the player, which
    // would start the test sound.
    EXPECT_FALSE(options->GetTestSound().IsPlaying()) << "showing them played nothing";
    EXPECT_EQ(options->GetPosition(), vx::misc::FloatVector((1920.0f - 700.0f) / 2.0f, (1080.0f - 500.0f) / 2.0f));
}

TEST_F(OptionsTest, MovingTheSoundSliderAgainWhileTheTestSoundPlaysStartsNoSecondCopy)
{
    if (!audioReady) GTEST_SKIP() << "no audio device";
    const Options options = Open();
    Slide(options, false, 0.4f);
    ASSERT_TRUE(options->GetTestSound().IsPlaying());
    // The handle identifies one playback; a second copy would show up as a different handle.
    const std::int32_t first = options->GetTestSound().GetHandle();
    for (float v : {0.5f, 0.6f, 0.7f}) {
        Frames(*opener, 1, 50);
        Slide(options, false, v);
        EXPECT_EQ(options->GetTestSound().GetHandle(), first);
    }
    // The volume still follows each move while the sound plays on. 0.7f lies slightly below 0.7,
    // but multiplied by 100 in float it rounds to 70; in double precision truncation would give
    // 69.
    EXPECT_EQ(Store().GetSoundVolume(), 70);
}

TEST_F(OptionsTest, TheFullScreenBoxSwitchesAtOnceAndCancelPutsEverythingBackUnwritten)
{
    ScreenProbe app;
    Store().SetScreenMode(0);
    Store().SetMusicVolume(40);
    Store().SetSoundVolume(60);
    Store().SetCustomCursors(true);
    const Options options = Open();
    // Drops whatever was recorded while the dialog opened, so only switches made by the box and by
    // cancel are counted.
    app.fullscreen.clear();
    Check(options, options->GetFullScreenBox(), true);
    EXPECT_EQ(app.fullscreen, std::vector<bool>{true});
    EXPECT_EQ(Store().GetScreenMode(), 1);
    Check(options, options->GetCustomCursorBox(), false);
    Slide(options, true, 0.9f);
    Slide(options, false, 0.1f);
    // Taken after the changes and just before cancel: equal files at the end mean that cancel
    // wrote nothing.
    const auto before = SavedFiles();

    // The screen goes back first: the other values are still the changed ones then.
    struct Seen {
        bool cursors;
        int sound, music;
    } seen{};
    // Runs inside the screen switch that cancel triggers and copies the profile's values at that
    // moment. The changed 10 and 90 there prove the order; the old 60 and 40 must be back once
    // cancel returns.
    app.onSwitch = [&] { seen = {Store().GetCustomCursors(), Store().GetSoundVolume(), Store().GetMusicVolume()}; };
    // GetButton(false) is the cancel button, GetButton(true) the ok button.
    options->OnEvent("pressed", options->GetButton(false));
    EXPECT_EQ(app.fullscreen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(seen.cursors);
    EXPECT_EQ(seen.sound, 10);
    EXPECT_EQ(seen.music, 90);
    EXPECT_EQ(Store().GetScreenMode(), 0);
    EXPECT_TRUE(Store().GetCustomCursors());
    EXPECT_EQ(Store().GetSoundVolume(), 60);
    EXPECT_EQ(Store().GetMusicVolume(), 40);
    EXPECT_TRUE(options->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    EXPECT_EQ(SavedFiles(), before);
}

TEST_F(OptionsTest, CancelSetsTheScreenModeEvenWhenItWasNeverTouchedAndOkSaves)
{
    ScreenProbe app;
    Store().SetScreenMode(1);
    {
        const Options options = Open();
        app.fullscreen.clear();
        options->OnEvent("pressed", options->GetButton(false));
        // One switch to the stored mode, full screen, although the box was never touched.
        EXPECT_EQ(app.fullscreen, std::vector<bool>{true});
    }
    // Half a second, 20 frames of 25 ms, for the first dialog to go before the opener shows the
    // next one.
    Frames(*opener, 20, 25);
    const Options options = Open();
    Slide(options, true, 0.25f);
    options->OnEvent("pressed", options->GetButton(true));
    EXPECT_TRUE(options->GetFlags() & vx::gui::CBaseWidget::kRemoved);
    const auto files = SavedFiles();
    const std::string profile = Store().GetCurrentProfile()->GetUid() + ".prf";
    // Stops the test here if the profile's file is missing, because at() below would throw.
    ASSERT_EQ(files.count(profile), 1u);
    EXPECT_NE(files.at(profile).find("music_vol=\"25\""), std::string::npos) << files.at(profile);
    EXPECT_EQ(files.count("settings.xml"), 1u);
}

TEST_F(OptionsTest, TogglingCustomCursorsUnderTheMenusLockLeavesTheNormalCursorLocked)
{
    const Options options = Open();
    SetGameCursor(kCursorAction);
    // The lock is taken over a different kind, so a refresh that brought the action cursor back
    // would be seen.
    SetAndLockGameCursor(kCursorDefault);
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        Check(options, options->GetCustomCursorBox(), checked);
        EXPECT_EQ(Store().GetCustomCursors(), checked);
        EXPECT_EQ(GetGameCursor(), kCursorDefault);
        // Unlocking reports whether a lock was held, but also removes it, so it is taken again for
        // the next pass.
        EXPECT_TRUE(UnlockGameCursor()) << "still locked";
        SetAndLockGameCursor(kCursorDefault);
    }
    UnlockGameCursor();
    // Without the lock the current kind stays and no lock is left behind.
    SetGameCursor(kCursorAction);
    Check(options, options->GetCustomCursorBox(), false);
    EXPECT_EQ(GetGameCursor(), kCursorAction);
    // False here means that the refresh did not add a lock where there was none.
    EXPECT_FALSE(UnlockGameCursor());
}

TEST_F(OptionsTest, WithoutButtonsTheDialogClosesAsItIsShown)
{
    auto dialogs = DialogDeclarations();
    // Leaves out both buttons, the sound slider and the checkboxes, so the dialog has to cope with
    // each missing widget.
    dialogs["options_window"] = Window("options_window", 700, 500, Slider("music_volume_slider", 50));
    WriteGui(dialogs);
    const Options options(new COptionsWindow);
    EXPECT_EQ(env.CountLog("window \"options_window\" has no widget \"ok_button\": left out"), 1);
    opener->ShowModal(vx::gui::WindowPtr(new CWindowFader(options)));
    Frames(*opener, 2, 16);
    // Without a button the player could not leave the dialog, so it must be gone after two frames.
    EXPECT_EQ(opener->GetModalWindow(), nullptr);
    // The slider it has still works.
    Slide(options, true, 0.5f);
    EXPECT_EQ(Store().GetMusicVolume(), 50);
}

} // namespace
} // namespace game::test
