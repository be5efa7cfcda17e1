// The sample installation's sounds for what the built screens and popups play: each effect id
// they name holds a sound of its own (not the quiet tick of the unused places, not another's),
// and each music kind they start opens as an Ogg Vorbis loop.
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/results/CGameResultCountUp.h"
#include "client/sound/COggSoundSource.h"
#include "client/sound/CSound.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CLogoStage.h"

#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/platform/ScriptedDirectSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{

const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x55));
// The unused places of the list hold this one.
const int kUnusedPlace = 14;

struct PlayedSound
{
    int id;
    const char* playedBy;
};

const PlayedSound kPlayedSounds[] = {
    { CGuiDialogWindow::SoundClick, "a click on a button, check box or radio button" },
    { CGuiDialogWindow::SoundHover, "the pointer over a button" },
    { CLogoStage::SoundPublisherDone, "the publisher logo" },
    { CLogoStage::SoundIntro, "the maker logo and its intro" },
    { CGameResultCountUp::SoundCountUp, "the result's count-up" },
    { CGameResultCountUp::SoundLevelUp, "a level reached in the result" },
    // CMessenger's received memo, gift and parcel; CClientContext::SetNotice's new notice.
    { 201, "a memo" },
    { 202, "a gift or a parcel" },
    { 255, "a new notice" },
    // CGuiPopLottery's pull, the machine opening and the ball opened.
    { 326, "the lottery's pull" },
    { 327, "the lottery machine opening" },
    { 328, "the lottery ball opened" },
    // CPocketStage's item cube turning and opening in a transmutation.
    { 264, "the item cube's turn" },
    { 265, "the item cube opening" },
    // TaikoMgr's tones, 298 + pitch; 303 is also its press that meets no note.
    { 298, "the taiko tone C" },
    { 299, "the taiko tone D" },
    { 300, "the taiko tone E" },
    { 301, "the taiko tone F" },
    { 302, "the taiko tone G" },
    { 303, "the taiko tone A" },
    { 304, "the taiko tone B" },
    { 305, "the taiko tone C2" },
    { 306, "the taiko tone D2" },
    { 307, "the taiko tone E2" },
};

struct PlayedMusic
{
    int kind;
    const char* playedBy;
};

// CMainStageBase and CLobbyStageBase play kind 0, CCharSelectStage kind 2.
const PlayedMusic kPlayedMusic[] = {
    { 0, "the main menus and the lobbies" },
    { 2, "the character selection" },
};

// The loudest of a sound's 16-bit samples.
int Peak(const std::vector<BYTE>& bytes)
{
    int peak = 0;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8))));
    return peak;
}

class SampleSounds : public testing::Test
{
protected:
    SampleSounds() { manager.SetDirectSoundCreate(ScriptedDirectSound::Create); }

    std::vector<BYTE> Samples(int id)
    {
        return static_cast<ScriptedSoundBuffer*>(manager.GetSound(id)->GetBuffer(0))->Bytes();
    }

    ScopedCurrentDirectory installation{ TestProgramPath("../bin") };
    ScriptedDirectSound device;
    CSoundManager manager;
};

}

TEST_F(SampleSounds, EveryEffectTheBuiltScreensPlayIsASoundOfItsOwn)
{
    ASSERT_EQ(S_OK, manager.Initialize(kWindow, DSSCL_PRIORITY));
    ASSERT_TRUE(manager.LoadSoundFileList("Res/sound/soundlist.txt"));
    const std::vector<BYTE> unused = Samples(kUnusedPlace);
    std::map<std::vector<BYTE>, const char*> heard;
    for (const PlayedSound& sound : kPlayedSounds)
    {
        SCOPED_TRACE(sound.playedBy);
        ASSERT_LT(static_cast<size_t>(sound.id), manager.GetSoundCount());
        const std::vector<BYTE> samples = Samples(sound.id);
        EXPECT_NE(unused, samples);
        // Heard over the music: at least four times as loud as the quiet tick.
        EXPECT_GE(Peak(samples), 4 * Peak(unused));
        const auto inserted = heard.emplace(samples, sound.playedBy);
        EXPECT_TRUE(inserted.second) << "the same as " << inserted.first->second;
    }
}

TEST_F(SampleSounds, EveryMusicTheBuiltScreensPlayIsAnOggVorbisLoop)
{
    for (const PlayedMusic& music : kPlayedMusic)
    {
        SCOPED_TRACE(music.playedBy);
        ASSERT_NE(nullptr, CSoundManager::GetBGMFile(music.kind));
        COggSoundSource source;
        ASSERT_EQ(S_OK, source.Open(CSoundManager::GetBGMFile(music.kind)));
        const WAVEFORMATEX* format = source.GetFormat();
        ASSERT_NE(nullptr, format);
        // Longer than the one-second streaming buffer, so the loop is streamed and rewound.
        EXPECT_GT(source.GetSize(), 2 * format->nAvgBytesPerSec);
        std::vector<BYTE> block(format->nAvgBytesPerSec);
        DWORD read = 0;
        ASSERT_EQ(S_OK, source.Read(block.data(), static_cast<DWORD>(block.size()), &read));
        EXPECT_EQ(block.size(), read);
        EXPECT_NE(std::vector<BYTE>(block.size(), 0), block) << "the first second is not silent";
    }
}
