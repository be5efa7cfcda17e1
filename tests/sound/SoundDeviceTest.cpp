// The real DirectSound of the test machine: Wine's null sound device. This proves the calls work
// against a real device, not the decision logic.
#include "client/sound/CSoundManager.h"
#include "client/sound/CStreamingSound.h"

#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/platform/TestWindow.h"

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

DWORD g_highestProgress = 0;

bool ProgressWrapped(CSoundManager& manager)
{
    DWORD progress = manager.GetBGM()->GetProgress();
    if (progress < g_highestProgress)
        return true;
    g_highestProgress = progress;
    return false;
}
}

TEST(SoundDevice, PlaysAWaveAndStreamsOggThroughDirectSound)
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
    // Looping keeps streaming past the end of the file: the progress, counted within the file,
    // starts again below where it was.
    g_highestProgress = 0;
    EXPECT_TRUE(WaitFor(ProgressWrapped, manager, 5000));
    EXPECT_TRUE(manager.GetBGM()->IsStreaming());
    EXPECT_TRUE(manager.GetBGM()->IsPlaying());
    manager.GetBGM()->Stop();
    EXPECT_FALSE(manager.GetBGM()->HasThread());
}
