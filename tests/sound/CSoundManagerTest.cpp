/*
 * Tests the sound manager over a scripted DirectSound device: volume conversion, sound lists,
 * effects, delayed plays, streamed music and buffer creation. Each fixture test works in its own
 * temporary folder, writes the waves, lists or Ogg files it needs, calls Initialize and then reads
 * the requests and play calls that the device recorded. Sounds load only after Initialize, and
 * files must exist before the list that names them is loaded. Sizes in bytes identify which wave
 * ended up in a buffer.
 */
#include "client/sound/CSoundManager.h"

#include "client/sound/CSound.h"
#include "client/sound/CStreamingSound.h"
#include "client/sound/CWaveSoundSource.h"

#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/platform/ScriptedDirectSound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SoundFixtures;

namespace
{
// An arbitrary value with no window behind it; a test compares it with the handle that the device
// received.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));

// Mono with 16-bit samples, so a frame takes two bytes: Wave(100) fills a buffer of 200 bytes.
std::string Wave(int frames)
{
    return WaveFile(1, 22050, 16, ToneSamples(1, 22050, frames));
}

// A manager over a scripted device, in a temporary folder that holds the game's Res/ tree.
class SoundManagerTest : public testing::Test
{
protected:
    // The scripted factory is installed in the constructor, before any test can call Initialize
    // and reach for the real DirectSound.
    SoundManagerTest() : current(folder.Path()) { manager.SetDirectSoundCreate(ScriptedDirectSound::Create); }

    void Initialize() { ASSERT_EQ(S_OK, manager.Initialize(kWindow, DSSCL_PRIORITY)); }

    bool LoadList(const std::string& text)
    {
        folder.WriteFile("Res/sound/soundlist.txt", text);
        return manager.LoadSoundFileList("Res/sound/soundlist.txt");
    }

    // Needs Initialize first, as loading a list creates buffers. Sound 0 takes 200 bytes and sound
    // 1 takes 400.
    void LoadTwoSounds()
    {
        folder.WriteFile("Res/Sound/hit.wav", Wave(100));
        folder.WriteFile("Res/Sound/bounce.wav", Wave(200));
        ASSERT_TRUE(LoadList("ZOP_STUDIO\nVERSION 1\nCOUNT 2\n0 hit.wav\n1 bounce.wav\n"));
    }

    // The index must belong to a loaded sound. The cast holds because the buffers come from the
    // scripted device.
    ScriptedSoundBuffer* FirstBufferOf(int index)
    {
        return static_cast<ScriptedSoundBuffer*>(manager.GetSound(index)->GetBuffer(0));
    }

    // The manager is declared last and so destroyed first, while the device it holds buffers of
    // still exists. The folder goes last, after the current directory has been left.
    TempDirectory folder;
    ScopedCurrentDirectory current;
    ScriptedDirectSound device;
    CSoundManager manager;
};
}

TEST(SoundManagerVolume, PercentAndAttenuationConvertBothWays)
{
    struct Case
    {
        int percent;
        int attenuation;
        int percentBack;
    };
    // Attenuation is 2000 * log10(percent / 100) in hundredths of a decibel, cut toward zero: 50
    // gives -602.06 and so -602, 75 gives -249.9 and so -249. Percentages outside 0 to 100 are
    // clamped. The way back is not exact everywhere: 1 gives -4000, which returns as 0.
    const Case cases[] = {
        { -5, -10000, 0 }, { 0, -10000, 0 }, { 1, -4000, 0 }, { 17, -1539, 17 }, { 25, -1204, 25 },
        { 50, -602, 50 },  { 75, -249, 75 }, { 99, -8, 99 },  { 100, 0, 100 },   { 150, 0, 100 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.percent);
        EXPECT_EQ(test.attenuation, CSoundManager::PercentToAttenuation(test.percent));
        EXPECT_EQ(test.percentBack, CSoundManager::AttenuationToPercent(test.attenuation));
    }
    // 100 * 10^(-1500 / 2000) is 17.8, cut to 17. That is why the default music volume reads 17
    // although music plays at -1500.
    EXPECT_EQ(17, CSoundManager::AttenuationToPercent(-1500));
    EXPECT_EQ(0, CSoundManager::AttenuationToPercent(-20000));
    EXPECT_EQ(100, CSoundManager::AttenuationToPercent(300));

    CSoundManager manager;
    EXPECT_EQ(17, manager.GetBGMVolume());
    EXPECT_EQ(100, manager.GetEffectVolume());
    // Goes through the same conversion as the table: 1 becomes -4000 and is read back as 0.
    manager.SetEffectVolume(1);
    EXPECT_EQ(0, manager.GetEffectVolume());
    manager.SetEffectVolume(25);
    EXPECT_EQ(25, manager.GetEffectVolume());
}

TEST_F(SoundManagerTest, InitializeSetsThePrimaryFormat)
{
    // Without a device there is no primary buffer to set, so the call is refused.
    EXPECT_EQ(CO_E_NOTINITIALIZED, manager.SetPrimaryBufferFormat(2, 22050, 16));
    Initialize();
    EXPECT_EQ(kWindow, device.cooperativeWindow);
    EXPECT_EQ(static_cast<DWORD>(DSSCL_PRIORITY), device.cooperativeLevel);
    ASSERT_EQ(S_OK, manager.SetPrimaryBufferFormat(2, 22050, 16));
    ASSERT_NE(nullptr, device.primary);
    WAVEFORMATEX format = device.primary->Format();
    EXPECT_EQ(WAVE_FORMAT_PCM, format.wFormatTag);
    EXPECT_EQ(2, format.nChannels);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    // Two channels of 16 bits make 4 bytes per frame, and 22050 frames of 4 bytes make 88200 bytes
    // per second.
    EXPECT_EQ(4, format.nBlockAlign);
    EXPECT_EQ(88200u, format.nAvgBytesPerSec);
    // The primary buffer is needed just for setting the format, so no reference to it may remain.
    EXPECT_EQ(0u, device.primary->RefCount());

    // Initializing again with a refused cooperative level must leave the manager without any
    // device, neither the old one nor the half-made new one.
    device.cooperativeAnswer = DSERR_INVALIDPARAM;
    EXPECT_EQ(DSERR_INVALIDPARAM, manager.Initialize(kWindow, DSSCL_PRIORITY));
    EXPECT_EQ(nullptr, manager.GetDevice());
    EXPECT_EQ(0u, device.RefCount());
}

// Loads one list per row and checks both the result and what is left behind. A failure must leave
// no sounds, even when earlier entries had loaded, as with a second index of 2.
TEST_F(SoundManagerTest, SoundListCases)
{
    folder.WriteFile("Res/Sound/a.wav", Wave(100));
    folder.WriteFile("Res/Sound/b.wav", Wave(100));
    // A RIFF header with neither a format nor a data chunk, so the file exists but cannot be
    // opened as a wave.
    folder.WriteFile("Res/Sound/broken.wav", "RIFF\x04\x00\x00\x00WAVE");
    // "Res/Sound/" has 10 characters, which with 250 more gives 260, one over the limit. The file
    // is written too, so a refusal cannot be put down to a missing file.
    const std::string longName(250, 'n');
    folder.WriteFile("Res/Sound/" + longName, Wave(100));
    struct Case
    {
        const char* name;
        std::string text;
        bool loaded;
        size_t sounds;
    };
    // In the last row '#' and 510 letters make 511 characters, so a read in pieces of that length
    // leaves "0 a.wav" looking like an entry of its own. The remainder must be skipped with its
    // comment for the count of 2 to fit.
    const Case cases[] = {
        { "two entries with comments", "# sounds\nZOP_STUDIO\n#\nVERSION 1\nCOUNT 2\n# first\n0 a.wav\n1 b.wav\n", true,
          2 },
        { "words before the numbers are free", "ZOP_STUDIO x\nv 1\nn 1\n0 a.wav\n", true, 1 },
        { "no entries", "ZOP_STUDIO\nVERSION 1\nCOUNT 0\n", true, 0 },
        { "negative count", "ZOP_STUDIO\nVERSION 1\nCOUNT -3\n", true, 0 },
        { "byte-order mark", "\xEF\xBB\xBFZOP_STUDIO\nVERSION 1\nCOUNT 0\n", false, 0 },
        { "wrong magic", "ZOP_STUDIOS\nVERSION 1\nCOUNT 0\n", false, 0 },
        { "version 2", "ZOP_STUDIO\nVERSION 2\nCOUNT 0\n", false, 0 },
        { "version without word", "ZOP_STUDIO\n1\nCOUNT 0\n", false, 0 },
        { "second index 2", "ZOP_STUDIO\nVERSION 1\nCOUNT 2\n0 a.wav\n2 b.wav\n", false, 0 },
        { "entry without name", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0\n", false, 0 },
        { "missing file", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 none.wav\n", false, 0 },
        { "broken file", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 broken.wav\n", false, 0 },
        { "fewer entries than counted", "ZOP_STUDIO\nVERSION 1\nCOUNT 3\n0 a.wav\n1 b.wav\n", false, 0 },
        { "end before the count", "ZOP_STUDIO\nVERSION 1\n", false, 0 },
        { "count over the limit", "ZOP_STUDIO\nVERSION 1\nCOUNT 5000\n0 a.wav\n", false, 0 },
        { "name leaving the folder", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 ../Sound/a.wav\n", false, 0 },
        { "path over 259 characters", "ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 " + longName + "\n", false, 0 },
        { "comment over 511 characters whose rest looks like an entry",
          "ZOP_STUDIO\nVERSION 1\nCOUNT 2\n#" + std::string(510, 'c') + "0 a.wav\n0 a.wav\n1 b.wav\n", true, 2 },
    };
    Initialize();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.loaded, LoadList(test.text));
        EXPECT_EQ(test.loaded, manager.IsListLoaded());
        EXPECT_EQ(test.sounds, manager.GetSoundCount());
        // Resets the loaded state so that the next row cannot pass on what this one left.
        manager.ReleaseAllSounds();
    }
    EXPECT_FALSE(manager.LoadSoundFileList("Res/sound/none.txt"));
}

TEST_F(SoundManagerTest, EachSoundGetsEightBuffersSharingOneFill)
{
    Initialize();
    LoadTwoSounds();
    ASSERT_EQ(2u, manager.GetSoundCount());
    EXPECT_EQ(16u, device.buffers.size());
    // Each sound creates one buffer and duplicates it seven times, sharing the sample data: 2
    // requests and 14 duplicates make 16 buffers.
    EXPECT_EQ(14, device.duplicateCalls);
    ASSERT_EQ(2u, device.requests.size());
    EXPECT_EQ(static_cast<DWORD>(DSBCAPS_CTRLVOLUME), device.requests[0].flags);
    EXPECT_EQ(200u, device.requests[0].bytes);
    EXPECT_EQ(400u, device.requests[1].bytes);
    EXPECT_EQ(8u, manager.GetSound(1)->GetBufferCount());
}

TEST_F(SoundManagerTest, LoadingAgainReplacesTheList)
{
    Initialize();
    LoadTwoSounds();
    folder.WriteFile("Res/Sound/other.wav", Wave(300));
    ASSERT_TRUE(LoadList("ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 other.wav\n"));
    ASSERT_EQ(1u, manager.GetSoundCount());
    // 300 frames of 2 bytes: index 0 is now the new wave and no longer hit.wav with its 200 bytes.
    EXPECT_EQ(600u, FirstBufferOf(0)->Size());
}

TEST_F(SoundManagerTest, RegionFolderIsTriedFirst)
{
    folder.WriteFile("Res/Sound/kor/hit.wav", Wave(300));
    folder.WriteFile("Res/Sound/hit.wav", Wave(100));
    folder.WriteFile("Res/Sound/plain.wav", Wave(50));
    manager.SetRegionFolder("kor");
    Initialize();
    ASSERT_TRUE(LoadList("ZOP_STUDIO\nVERSION 1\nCOUNT 2\n0 hit.wav\n1 plain.wav\n"));
    ASSERT_EQ(2u, device.requests.size());
    EXPECT_EQ(600u, device.requests[0].bytes);
    EXPECT_EQ(100u, device.requests[1].bytes);
}

// Initialize is left out on purpose. Loading and creating fail, the play calls do nothing, and a
// delayed play is not even queued.
TEST_F(SoundManagerTest, WithoutADeviceNothingLoads)
{
    folder.WriteFile("Res/Sound/a.wav", Wave(100));
    EXPECT_FALSE(LoadList("ZOP_STUDIO\nVERSION 1\nCOUNT 1\n0 a.wav\n"));
    CSound* sound = nullptr;
    EXPECT_EQ(CO_E_NOTINITIALIZED, manager.CreateSound(&sound, "Res/Sound/a.wav", 0, GUID_NULL, 1));
    manager.PlaySound(0, FALSE);
    manager.PlaySoundDelayed(1.0f, 0, FALSE);
    EXPECT_EQ(0u, manager.GetDelayedPlayCount());
}

TEST_F(SoundManagerTest, PlaySoundUsesTheEffectVolumeAndChecksTheIndex)
{
    Initialize();
    LoadTwoSounds();
    manager.SetEffectVolume(50);
    manager.PlaySound(1, TRUE);
    ScriptedSoundBuffer* buffer = FirstBufferOf(1);
    ASSERT_EQ(1u, buffer->PlayCalls().size());
    // The effect volume of 50 percent reaches the buffer as attenuation, not as a percentage.
    EXPECT_EQ(-602, buffer->PlayCalls()[0].volume);
    EXPECT_EQ(static_cast<DWORD>(DSBPLAY_LOOPING), buffer->PlayCalls()[0].flags);

    // With two sounds loaded, 2 and -1 lie just outside the valid indices 0 and 1. Plays are
    // summed over all buffers so that a play on the wrong sound would show up as well.
    manager.PlaySound(2, FALSE);
    manager.PlaySound(-1, FALSE);
    size_t plays = 0;
    for (const auto& made : device.buffers)
        plays += made->PlayCalls().size();
    EXPECT_EQ(1u, plays);

    // A new effect volume restarts the playing sounds at it, with their loop flags.
    manager.SetEffectVolume(25);
    ASSERT_EQ(2u, buffer->PlayCalls().size());
    EXPECT_EQ(-1204, buffer->PlayCalls()[1].volume);
    EXPECT_EQ(static_cast<DWORD>(DSBPLAY_LOOPING), buffer->PlayCalls()[1].flags);

    manager.StopSound(1);
    EXPECT_FALSE(manager.GetSound(1)->IsPlaying());

    manager.SetEffectVolume(0);
    EXPECT_EQ(-10000, manager.GetEffectAttenuation());
    // At full attenuation a sound is not started at all, rather than played silently.
    manager.PlaySound(0, FALSE);
    EXPECT_TRUE(FirstBufferOf(0)->PlayCalls().empty());
}

// Delays count up through Update. Two steps of 0.25 add up to exactly 0.5 in floating point, so
// the first sound starts on the second step, and the third step does not repeat it.
TEST_F(SoundManagerTest, DelayedPlayFiresWhenTheSummedTimeReachesTheDelay)
{
    Initialize();
    LoadTwoSounds();
    manager.PlaySoundDelayed(0.5f, 0, FALSE);
    manager.PlaySoundDelayed(2.0f, 1, FALSE);
    manager.Update(0.25f);
    EXPECT_TRUE(FirstBufferOf(0)->PlayCalls().empty());
    manager.Update(0.25f);
    EXPECT_EQ(1u, FirstBufferOf(0)->PlayCalls().size());
    EXPECT_EQ(1u, manager.GetDelayedPlayCount());
    manager.Update(0.25f);
    EXPECT_EQ(1u, FirstBufferOf(0)->PlayCalls().size());

    // Stopping also empties the queue, so the 2-second play does not start even after 5 more
    // seconds.
    manager.StopAllSounds();
    EXPECT_EQ(0u, manager.GetDelayedPlayCount());
    manager.Update(5.0f);
    EXPECT_TRUE(FirstBufferOf(1)->PlayCalls().empty());
}

// With the flag true the change waits for Update. The volume still reads 17 after 0.2 seconds and
// 25 after 0.3; the earlier request for 50 is replaced and does not come back.
TEST_F(SoundManagerTest, DeferredMusicVolumeAppliesTheLastPercentAfterItsDelay)
{
    Initialize();
    ASSERT_TRUE(LoadList("ZOP_STUDIO\nVERSION 1\nCOUNT 0\n"));
    manager.ChangeBGMVolume(50, true);
    manager.Update(0.1f);
    manager.ChangeBGMVolume(25, true);
    manager.Update(0.1f);
    EXPECT_EQ(17, manager.GetBGMVolume());
    manager.Update(0.1f);
    EXPECT_EQ(25, manager.GetBGMVolume());

    // With the flag false the volume changes at once, without an Update.
    manager.ChangeBGMVolume(75, false);
    EXPECT_EQ(75, manager.GetBGMVolume());
}

TEST_F(SoundManagerTest, MusicByKind)
{
    ASSERT_TRUE(folder.MakeFolder("Res/sound"));
    ASSERT_TRUE(WriteOggTone(folder.Join("Res/sound/BGM_LobbyGame.ogg"), 2, 22050, 0.3));
    ASSERT_TRUE(WriteOggTone(folder.Join("Res/sound/BGM_Shop.ogg"), 1, 22050, 0.3));
    Initialize();

    ASSERT_EQ(S_OK, manager.PlayBGM(0, TRUE));
    EXPECT_EQ(0, manager.GetBGMKind());
    ASSERT_EQ(1u, device.buffers.size());
    EXPECT_EQ(static_cast<DWORD>(DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2), device.requests[0].flags);
    // One second of 16-bit stereo at 22050 Hz, 22050 * 4 bytes, although the track lasts 0.3
    // seconds: the buffer size follows the format, not the length of the music. The mono track of
    // kind 5 gets half of that, 44100.
    EXPECT_EQ(88200u, device.requests[0].bytes);
    ASSERT_EQ(1u, device.buffers[0]->PlayCalls().size());
    EXPECT_EQ(-1500, device.buffers[0]->PlayCalls()[0].volume);
    EXPECT_TRUE(manager.GetBGM()->HasThread());

    // The same kind again plays once; after StopBGM it starts again.
    ASSERT_EQ(S_OK, manager.PlayBGM(0, TRUE));
    EXPECT_EQ(1u, device.buffers.size());
    // Stopping ends the streaming thread and sets the kind to -1, so the next call for kind 0 is
    // not taken for a repeat and creates a second buffer.
    manager.StopBGM();
    EXPECT_EQ(-1, manager.GetBGMKind());
    EXPECT_FALSE(manager.GetBGM()->HasThread());
    EXPECT_FALSE(device.buffers[0]->IsPlaying());
    ASSERT_EQ(S_OK, manager.PlayBGM(0, TRUE));
    EXPECT_EQ(2u, device.buffers.size());

    // A volume change restarts the playing music.
    manager.SetBGMVolume(50);
    ASSERT_EQ(2u, device.buffers[1]->PlayCalls().size());
    EXPECT_EQ(-602, device.buffers[1]->PlayCalls()[1].volume);

    // Kinds without a file fail and change nothing.
    EXPECT_EQ(E_INVALIDARG, manager.PlayBGM(7, TRUE));
    EXPECT_EQ(-1, manager.GetBGMKind());
    ASSERT_EQ(S_OK, manager.PlayBGM(5, FALSE));
    EXPECT_EQ(5, manager.GetBGMKind());
    EXPECT_EQ(static_cast<DWORD>(44100), device.requests.back().bytes);
}

TEST_F(SoundManagerTest, SilencedMusicStopsTheKindAndStartsNothing)
{
    ASSERT_TRUE(folder.MakeFolder("Res/sound"));
    ASSERT_TRUE(WriteOggTone(folder.Join("Res/sound/BGM_LobbyGame.ogg"), 2, 22050, 0.3));
    Initialize();
    ASSERT_EQ(S_OK, manager.PlayBGM(0, TRUE));
    manager.SetBGMVolume(0);
    // No file was written for kind 1, yet the call succeeds: at zero volume the kind is recorded
    // and no track is opened.
    EXPECT_EQ(S_OK, manager.PlayBGM(1, TRUE));
    EXPECT_EQ(1, manager.GetBGMKind());
    EXPECT_EQ(1u, device.buffers.size());
    EXPECT_FALSE(device.buffers[0]->IsPlaying());
    // Kept: the stopped track stays allocated.
    EXPECT_NE(nullptr, manager.GetBGM());
}

TEST_F(SoundManagerTest, DisabledMusicRecordsTheKindButPlaysNothing)
{
    Initialize();
    manager.SetBGMEnabled(false);
    // No music file exists in this test, so S_OK shows that a disabled manager does not try to
    // open one.
    EXPECT_EQ(S_OK, manager.PlayBGM(2, TRUE));
    EXPECT_EQ(2, manager.GetBGMKind());
    EXPECT_TRUE(device.buffers.empty());
    EXPECT_EQ(nullptr, manager.GetBGM());
}

TEST_F(SoundManagerTest, CreateSoundBuffersCases)
{
    Initialize();
    folder.WriteFile("Res/Sound/a.wav", Wave(100));
    CSound* sound = nullptr;
    // A null file name, a null result pointer and a count of zero are argument errors, while a
    // file that cannot be opened gives E_FAIL.
    EXPECT_EQ(E_INVALIDARG, manager.CreateSound(&sound, nullptr, 0, GUID_NULL, 1));
    EXPECT_EQ(E_INVALIDARG, manager.CreateSound(nullptr, "Res/Sound/a.wav", 0, GUID_NULL, 1));
    EXPECT_EQ(E_INVALIDARG, manager.CreateSound(&sound, "Res/Sound/a.wav", 0, GUID_NULL, 0));
    EXPECT_EQ(E_FAIL, manager.CreateSound(&sound, "Res/Sound/none.wav", 0, GUID_NULL, 1));

    // Effects buffers cannot be duplicated: each is created.
    ASSERT_EQ(S_OK, manager.CreateSound(&sound, "Res/Sound/a.wav", DSBCAPS_CTRLFX, GUID_NULL, 3));
    EXPECT_EQ(3u, device.requests.size());
    EXPECT_EQ(0, device.duplicateCalls);
    // The caller owns the sound that CreateSound returns and deletes it.
    delete sound;

    // A buffer without 3D virtualisation is made all the same, and said so.
    device.bufferAnswers = { DS_NO_VIRTUALIZATION };
    // CreateSound turns DS_NO_VIRTUALIZATION into S_OK, while CreateSoundBuffers below hands the
    // code on. Both deliver a usable sound.
    ASSERT_EQ(S_OK, manager.CreateSound(&sound, "Res/Sound/a.wav", 0, GUID_NULL, 2));
    EXPECT_EQ(1, device.duplicateCalls);
    delete sound;
    // The test deletes the sound but not the source, which is left to CreateSoundBuffers once it
    // has been passed in.
    CWaveSoundSource* source = new CWaveSoundSource();
    ASSERT_EQ(S_OK, source->Open("Res/Sound/a.wav"));
    device.bufferAnswers = { DS_NO_VIRTUALIZATION };
    ASSERT_EQ(DS_NO_VIRTUALIZATION, manager.CreateSoundBuffers(&sound, source, 0, GUID_NULL, 1));
    delete sound;

    device.duplicateAnswer = DSERR_OUTOFMEMORY;
    size_t made = device.buffers.size();
    // Cleared because it still points to the sound just deleted; the check below needs a null to
    // compare with.
    sound = nullptr;
    EXPECT_EQ(DSERR_OUTOFMEMORY, manager.CreateSound(&sound, "Res/Sound/a.wav", 0, GUID_NULL, 2));
    EXPECT_EQ(nullptr, sound);
    // The first buffer is made and its duplicate then fails. That one buffer must be released
    // again, hence one more buffer in the list, with a reference count of 0.
    EXPECT_EQ(made + 1, device.buffers.size());
    EXPECT_EQ(0u, device.buffers.back()->RefCount());

    device.bufferAnswers = { DSERR_BADFORMAT };
    EXPECT_EQ(DSERR_BADFORMAT, manager.CreateSound(&sound, "Res/Sound/a.wav", 0, GUID_NULL, 1));
}

// Releasing must clear the sounds, the loaded flag and the queue of delayed plays together, since
// a queued play refers to its sound by index.
TEST_F(SoundManagerTest, ReleaseDropsSoundsAndTheLoadedState)
{
    Initialize();
    LoadTwoSounds();
    manager.PlaySoundDelayed(1.0f, 0, FALSE);
    manager.ReleaseAllSounds();
    EXPECT_FALSE(manager.IsListLoaded());
    EXPECT_EQ(0u, manager.GetSoundCount());
    EXPECT_EQ(0u, manager.GetDelayedPlayCount());
    // The device keeps its buffer objects after their last release, so their counts can still be
    // read here.
    for (const auto& buffer : device.buffers)
        EXPECT_EQ(0u, buffer->RefCount());
    EXPECT_EQ(CSoundManager::GetInstance(), CSoundManager::GetInstance());
}
