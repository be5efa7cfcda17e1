// What reaches the speaker, heard through an ALSA capture device of this program's own: ctest
// points Wine's ALSA at a file device (hearing/asound-capture.conf, written by CMake) that
// converts every stream to 16-bit stereo at 22050 Hz and appends it, raw, to hearing/capture.raw.
// The road itself keeps the null device.
#include "client/sound/CSoundManager.h"
#include "client/sound/CStreamingSound.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/platform/TestWindow.h"
#include "tests/support/screens/ClientRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kRate = 22050;
const double kPi = 3.14159265358979323846;
// The sample click (data/Res/sound/Click.tone) rings at C8, far above every note of the music.
const double kClickFrequency = 4186.0;
// The lobby's music (data/Res/sound/BGM_LobbyGame.music): two bars at 120 a minute, the notes
// of its melody and of its bass.
const double kLoopSeconds = 4.0;
const double kMelodyFrequencies[] = { 587.33, 659.26, 698.46, 783.99, 987.77, 1046.5 };
const double kBassFrequencies[] = { 130.81, 98.0, 87.31 };
// A radio button of the second lobby's filter row (Gui_Lobby_2.xml btFilterBasic): a click that
// plays the click sound and leaves the screen as it is.
const int kFilterX = 472, kFilterY = 123;
// Levels (RMS of 16-bit samples) below this count as silence.
const double kSilence = 30.0;

std::string CapturePath()
{
    return TestProgramPath("hearing/capture.raw");
}

// A capture of an earlier run goes before any sound is made.
void ForgetCapture()
{
    DeleteFileA(CapturePath().c_str());
}

// The capture so far, its two channels mixed down: one value a frame.
std::vector<double> ReadCapture()
{
    std::vector<double> frames;
    FILE* file = std::fopen(CapturePath().c_str(), "rb");
    if (file == nullptr)
        return frames;
    short pair[2];
    while (std::fread(pair, sizeof(pair), 1, file) == 1)
        frames.push_back((pair[0] + pair[1]) / 2.0);
    std::fclose(file);
    return frames;
}

size_t CapturedFrames()
{
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    if (!GetFileAttributesExA(CapturePath().c_str(), GetFileExInfoStandard, &attributes))
        return 0;
    return static_cast<size_t>(attributes.nFileSizeLow) / 4;
}

// Waits, bounded, until the capture holds at least frames frames.
bool WaitForCapture(size_t frames, DWORD timeoutMs)
{
    for (DWORD waited = 0; CapturedFrames() < frames; waited += 50)
    {
        if (waited >= timeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

size_t Seconds(double seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

double Rms(const std::vector<double>& frames, size_t from, size_t to)
{
    to = std::min(to, frames.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += frames[i] * frames[i];
    return std::sqrt(sum / (to - from));
}

// The amplitude of one frequency in a stretch of the capture (Goertzel's filter).
double Amplitude(const std::vector<double>& frames, size_t from, size_t to, double frequency)
{
    to = std::min(to, frames.size());
    if (from >= to)
        return 0.0;
    const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / kRate);
    double previous = 0.0, older = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double current = frames[i] + coefficient * previous - older;
        older = previous;
        previous = current;
    }
    const double power = previous * previous + older * older - coefficient * previous * older;
    return 2.0 * std::sqrt(std::max(0.0, power)) / (to - from);
}

// The strongest click amplitude in any 50 ms stretch of [from, to).
double PeakClick(const std::vector<double>& frames, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t start = from; start + Seconds(0.05) <= std::min(to, frames.size()); start += Seconds(0.025))
        peak = std::max(peak, Amplitude(frames, start, start + Seconds(0.05), kClickFrequency));
    return peak;
}

// How alike one loop of the music sounds to the next: the correlation of its melody's notes,
// heard 50 ms at a time, over a loop with the same over the following loop.
double LoopLikeness(const std::vector<double>& frames, size_t from)
{
    const size_t step = Seconds(0.05);
    const size_t steps = Seconds(kLoopSeconds) / step;
    std::vector<double> first, second;
    for (size_t k = 0; k < steps; ++k)
    {
        for (double frequency : kMelodyFrequencies)
        {
            const size_t at = from + k * step;
            first.push_back(Amplitude(frames, at, at + step, frequency));
            second.push_back(
                Amplitude(frames, at + Seconds(kLoopSeconds), at + Seconds(kLoopSeconds) + step, frequency));
        }
    }
    const double count = static_cast<double>(first.size());
    double meanA = 0.0, meanB = 0.0;
    for (size_t k = 0; k < first.size(); ++k)
    {
        meanA += first[k] / count;
        meanB += second[k] / count;
    }
    double cross = 0.0, varianceA = 0.0, varianceB = 0.0;
    for (size_t k = 0; k < first.size(); ++k)
    {
        cross += (first[k] - meanA) * (second[k] - meanB);
        varianceA += (first[k] - meanA) * (first[k] - meanA);
        varianceB += (second[k] - meanB) * (second[k] - meanB);
    }
    return varianceA > 0.0 && varianceB > 0.0 ? cross / std::sqrt(varianceA * varianceB) : 0.0;
}

double BassAmplitude(const std::vector<double>& frames, size_t from, size_t to)
{
    double sum = 0.0;
    for (double frequency : kBassFrequencies)
        sum += Amplitude(frames, from, to, frequency);
    return sum;
}

}

TEST(SoundHearing, AClickOnAButtonAndTheLobbysLoopingMusicReachTheOutput)
{
    ForgetCapture();
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(road.Prepare(folder.Path(), "", true)) << road.Failure();
    ASSERT_TRUE(road.StartClient()) << road.Failure();
    ASSERT_TRUE(road.ReachLogin(60000)) << road.Failure();
    ASSERT_TRUE(road.LogIn("player", "password")) << road.Failure();
    ASSERT_TRUE(road.Connect()) << road.Failure();
    ASSERT_TRUE(road.EnterLobby()) << road.Failure();

    // Two whole loops of the music after the lobby showed, then the click.
    const size_t lobby = CapturedFrames();
    ASSERT_TRUE(WaitForCapture(lobby + Seconds(2 * kLoopSeconds + 0.5), 30000)) << CapturedFrames();
    const size_t beforeClick = CapturedFrames();
    road.Client().Click(kFilterX, kFilterY);
    ASSERT_TRUE(WaitForCapture(beforeClick + Seconds(1.5), 10000)) << CapturedFrames();
    road.Client().Close();
    const std::vector<double> frames = ReadCapture();

    const double musicLevel = Rms(frames, lobby, lobby + Seconds(2 * kLoopSeconds));
    const double likeness = LoopLikeness(frames, lobby);
    const double clickBefore = PeakClick(frames, beforeClick - Seconds(1.0), beforeClick);
    const double clickAfter = PeakClick(frames, beforeClick, beforeClick + Seconds(1.5));
    std::printf("hearing: music level %.0f (bass %.0f), loop likeness %.2f; click %.0f after, %.0f before\n",
                musicLevel, BassAmplitude(frames, lobby, lobby + Seconds(2 * kLoopSeconds)), likeness, clickAfter,
                clickBefore);
    EXPECT_GT(musicLevel, 10 * kSilence);
    EXPECT_GT(BassAmplitude(frames, lobby, lobby + Seconds(2 * kLoopSeconds)), 3 * kSilence) << "the music's bass";
    EXPECT_GT(likeness, 0.9) << "one loop of the music sounds like the next";
    EXPECT_GT(clickAfter, 10 * kSilence);
    EXPECT_GT(clickAfter, 8 * clickBefore) << "the click, not the music, rings at its pitch";
}

TEST(SoundHearing, StoppingTheMusicSilencesItWhileEffectsStillSound)
{
    ForgetCapture();
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());
    // The sample installation's sounds, read in place.
    ScopedCurrentDirectory installation(TestProgramPath("../bin"));
    CSoundManager manager;
    ASSERT_EQ(S_OK, manager.Initialize(window.Handle(), DSSCL_PRIORITY));
    ASSERT_EQ(S_OK, manager.SetPrimaryBufferFormat(2, 22050, 16));
    ASSERT_TRUE(manager.LoadSoundFileList("Res/sound/soundlist.txt"));
    manager.SetEffectVolume(75);
    manager.SetBGMVolume(25);
    ASSERT_EQ(S_OK, manager.PlayBGM(0, TRUE));
    const size_t started = CapturedFrames();
    ASSERT_TRUE(WaitForCapture(started + Seconds(1.5), 10000)) << CapturedFrames();

    manager.StopBGM();
    const size_t stopped = CapturedFrames();
    ASSERT_FALSE(manager.GetBGM()->IsPlaying());
    // The device stays open: a click a moment later is heard, so the quiet between is the
    // music's absence, not a closed device.
    ASSERT_TRUE(WaitForCapture(stopped + Seconds(0.8), 10000)) << CapturedFrames();
    const size_t clicked = CapturedFrames();
    manager.PlaySound(17, FALSE);
    ASSERT_TRUE(WaitForCapture(clicked + Seconds(0.8), 10000)) << CapturedFrames();
    const std::vector<double> frames = ReadCapture();

    const double playing = Rms(frames, started + Seconds(0.5), stopped);
    // Written ahead of the stop: what Wine had mixed before it may still come out.
    const double quiet = Rms(frames, stopped + Seconds(0.3), clicked);
    const double click = PeakClick(frames, clicked, clicked + Seconds(0.8));
    std::printf("hearing: music %.0f while playing, %.0f after the stop; click %.0f\n", playing, quiet, click);
    EXPECT_GT(playing, 10 * kSilence);
    EXPECT_LT(quiet, kSilence);
    EXPECT_GT(click, 10 * kSilence);
}
