// The real DirectSound and DirectInput of the test machine: Wine's null sound device and the
// Xvfb display. These prove the calls work against real devices, not the decision logic.
#include "CSoundManager.h"
#include "CStreamingSound.h"
#include "KepInput.h"

#include "SoundFixtures.h"
#include "TempDirectory.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

using namespace SoundFixtures;

namespace
{

bool WaitFor(bool (*condition)(CSoundManager&), CSoundManager& manager, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 20)
    {
        if (condition(manager))
            return true;
        Sleep(20);
    }
    return condition(manager);
}
}

TEST(ShellDevices, PlaysAWaveAndStreamsOggThroughDirectSound)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());
    TempDirectory folder;
    ScopedCurrentDirectory current(folder.Path());
    ASSERT_TRUE(folder.WriteFile("Res/Sound/tone.wav", WaveFile(2, 22050, 16, ToneSamples(2, 22050, 4410))));
    ASSERT_TRUE(folder.WriteFile("Res/sound/soundlist.txt", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 tone.wav\n"));
    // Shorter than the one-second stream buffer, so the end arrives within the test.
    ASSERT_TRUE(WriteOggTone(folder.Join("Res/sound/BGM_Shop.ogg"), 2, 22050, 0.6));

    CSoundManager manager;
    ASSERT_EQ(S_OK, manager.Initialize(window.Handle(), DSSCL_PRIORITY));
    ASSERT_EQ(S_OK, manager.SetPrimaryBufferFormat(2, 22050, 16));
    ASSERT_TRUE(manager.LoadSoundFileList("Res/sound/soundlist.txt"));
    manager.SetEffectVolume(80);
    manager.PlaySound(0, FALSE);
    EXPECT_TRUE(manager.GetSound(0)->IsPlaying());

    manager.SetBGMVolume(80);
    ASSERT_EQ(S_OK, manager.PlayBGM(5, FALSE));
    CStreamingSound* music = manager.GetBGM();
    ASSERT_NE(nullptr, music);
    EXPECT_TRUE(music->IsPlaying());
    // Without looping the refill thread stops the buffer once the file's end has played.
    EXPECT_TRUE(WaitFor([](CSoundManager& sounds) { return !sounds.GetBGM()->IsStreaming(); }, manager, 5000));
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_GE(music->GetProgress(), 26460u);

    ASSERT_EQ(S_OK, manager.PlayBGMFile("Res/sound/BGM_Shop.ogg", TRUE));
    Sleep(1500);
    // Looping keeps streaming past the end of the file.
    EXPECT_TRUE(manager.GetBGM()->IsStreaming());
    EXPECT_TRUE(manager.GetBGM()->IsPlaying());
    manager.GetBGM()->Stop();
    EXPECT_FALSE(manager.GetBGM()->HasThread());
}

TEST(ShellDevices, CreatesMouseAndKeyboardWithoutAGameController)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());
    KepInput input;
    // No controller is attached here: Create reports it, mouse and keyboard still work.
    EXPECT_FALSE(input.Create(window.Handle(), 1024, 768, false, true, true));
    EXPECT_NE(nullptr, input.Mouse().m_device);
    EXPECT_NE(nullptr, input.Keyboard().m_device);
    EXPECT_EQ(nullptr, input.Joystick().m_device);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(input.Update());
    float axes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    input.GetJoystickAxes(0, axes);
    EXPECT_EQ(0.0f, axes[0]);
    EXPECT_EQ(0.0f, axes[1]);
    input.Release();
    EXPECT_FALSE(input.Update());
}
