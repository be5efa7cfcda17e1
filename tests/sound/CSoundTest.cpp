/*
 * Runs sounds against scripted DirectSound buffers and a source whose bytes reveal their own
 * position, so the content of a buffer tells which part of the source was written where. Creating
 * a sound already fills its buffer; later passes of a streaming sound replace the part that has
 * been played. Those passes are mostly called by hand with queued play positions, which makes each
 * step predictable, and one test lets the real thread run. Lost buffers, failing reads and missing
 * buffers are scripted as well, to check the returned codes and that the buffer is not left
 * locked.
 */
#include "client/sound/CSound.h"
#include "client/sound/CSoundSource.h"
#include "client/sound/CStreamingSound.h"

#include "tests/support/platform/ScriptedDirectSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Bytes 1, 2, 3 ... (never 0, so silence shows), in 16-bit or 8-bit format.
class CountingSource : public CSoundSource
{
public:
    // The format block is zeroed by calloc, so cbSize is 0. With one channel the block size is
    // just the sample size: 2 bytes at 16 bits, 1 byte at 8 bits.
    CountingSource(DWORD size, WORD bits = 16)
    {
        m_size = size;
        m_format = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
        m_format->wFormatTag = WAVE_FORMAT_PCM;
        m_format->nChannels = 1;
        m_format->nSamplesPerSec = 8000;
        m_format->wBitsPerSample = bits;
        m_format->nBlockAlign = bits / 8;
        m_format->nAvgBytesPerSec = 8000 * m_format->nBlockAlign;
    }

    HRESULT Open(const char*) override { return S_OK; }
    HRESULT OpenFromMemory(const BYTE*, DWORD, const WAVEFORMATEX*) override { return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }
    // Delivers what is left and succeeds even when that is less than asked for. With 600 bytes in
    // the source, a read of 1000 gives 600 and sets the end flag at once, not on the following
    // read. A scripted failure returns before the position or the caller's count is touched.
    HRESULT Read(BYTE* buffer, DWORD size, DWORD* bytesRead) override
    {
        ++reads;
        if (failReads)
            return E_FAIL;
        DWORD count = 0;
        while (count < size && m_position < m_size)
            buffer[count++] = ByteAt(m_position++);
        *bytesRead = count;
        m_atEnd = m_position >= m_size;
        return S_OK;
    }
    HRESULT Rewind() override
    {
        // Counted so that tests can tell a refill from the beginning of the source apart from a
        // plain continuation.
        ++rewinds;
        m_position = 0;
        m_atEnd = false;
        return S_OK;
    }
    BOOL IsAtEnd() override { return m_atEnd; }

    // Position 0 gives 1, position 249 gives 250 and position 250 gives 1 again, so the pattern
    // repeats every 250 bytes and stays within a byte.
    static BYTE ByteAt(DWORD position) { return static_cast<BYTE>(position % 250 + 1); }
    DWORD Position() const { return m_position; }

    int reads = 0;
    int rewinds = 0;
    bool failReads = false;

private:
    DWORD m_position = 0;
    bool m_atEnd = false;
};

// Builds the bytes the source would deliver for a range, without touching a source's position.
// Tests use it as the expected content of a buffer region.
std::vector<BYTE> Counting(DWORD from, DWORD count)
{
    std::vector<BYTE> bytes;
    for (DWORD index = 0; index < count; ++index)
        bytes.push_back(CountingSource::ByteAt(from + index));
    return bytes;
}

// The range must lie inside the vector, as nothing here clips it.
std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, DWORD from, DWORD count)
{
    return std::vector<BYTE>(bytes.begin() + from, bytes.begin() + from + count);
}

const DWORD kBufferSize = 1000;
}

TEST(Sound, FillsTheFirstBufferWithTheSourceThenSilence)
{
    struct Case
    {
        WORD bits;
        BYTE silence;
    };
    const Case cases[] = { { 16, 0 }, { 8, 128 } };
    for (const Case& test : cases)
    {
        ScriptedSoundBuffer buffer(kBufferSize);
        IDirectSoundBuffer* buffers[] = { &buffer };
        // No play follows: the constructor alone must have filled the buffer. The source gives 600
        // of the 1000 bytes, so the last 400 have to be silence, 0 for 16 bits and 128 for 8 bits.
        // Left unfilled, they would be heard as noise after the sound.
        CSound sound(buffers, kBufferSize, 1, new CountingSource(600, test.bits), DSBCAPS_CTRLVOLUME);
        std::vector<BYTE> bytes = buffer.Bytes();
        EXPECT_EQ(Counting(0, 600), Slice(bytes, 0, 600));
        EXPECT_EQ(std::vector<BYTE>(400, test.silence), Slice(bytes, 600, 400));
        EXPECT_FALSE(buffer.IsLocked());
    }
}

TEST(Sound, PlaysAFreeBufferAndPicksABusyOneWhenAllPlay)
{
    ScriptedSoundBuffer first(kBufferSize);
    ScriptedSoundBuffer second(kBufferSize, 0);
    IDirectSoundBuffer* buffers[] = { &first, &second };
    CSound sound(buffers, kBufferSize, 2, new CountingSource(kBufferSize), DSBCAPS_CTRLVOLUME);

    EXPECT_EQ(S_OK, sound.Play(FALSE, -500));
    EXPECT_EQ(S_OK, sound.Play(TRUE, -600));
    // The first buffer is still busy when the second play arrives, so that one has to go to the
    // other buffer. Each keeps its own flags and volume.
    ASSERT_EQ(1u, first.PlayCalls().size());
    ASSERT_EQ(1u, second.PlayCalls().size());
    EXPECT_EQ(0u, first.PlayCalls()[0].flags);
    EXPECT_EQ(-500, first.PlayCalls()[0].volume);
    EXPECT_EQ(static_cast<DWORD>(DSBPLAY_LOOPING), second.PlayCalls()[0].flags);
    EXPECT_EQ(-600, second.PlayCalls()[0].volume);
    EXPECT_TRUE(sound.IsLooping());
    EXPECT_TRUE(sound.IsPlaying());

    // Both play: a third play restarts one of them at the new volume without rewinding.
    std::srand(7);
    EXPECT_EQ(S_OK, sound.Play(FALSE, -700));
    // Either buffer may be the one picked, so the checks use the sum of the calls, 2 + 1 = 3, and
    // accept the new volume on either.
    EXPECT_EQ(3u, first.PlayCalls().size() + second.PlayCalls().size());
    EXPECT_TRUE(first.Volume() == -700 || second.Volume() == -700);

    EXPECT_EQ(S_OK, sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
    // One stop each shows that Stop reaches both buffers, and that the third play did not stop the
    // buffer it took over.
    EXPECT_EQ(1, first.StopCalls());
    EXPECT_EQ(1, second.StopCalls());
}

TEST(Sound, VolumeIsSetOnlyWithTheVolumeCapability)
{
    ScriptedSoundBuffer buffer(kBufferSize);
    IDirectSoundBuffer* buffers[] = { &buffer };
    // DirectSound lets the volume be changed only on a buffer created with DSBCAPS_CTRLVOLUME.
    // With flags of 0 the requested -900 must not reach the buffer.
    CSound sound(buffers, kBufferSize, 1, new CountingSource(kBufferSize), 0);
    sound.Play(FALSE, -900);
    EXPECT_EQ(0, buffer.Volume());
}

TEST(Sound, LostBufferIsRestoredAndRefilledBeforePlaying)
{
    ScriptedSoundBuffer buffer(kBufferSize);
    IDirectSoundBuffer* buffers[] = { &buffer };
    CountingSource* source = new CountingSource(kBufferSize);
    CSound sound(buffers, kBufferSize, 1, source, DSBCAPS_CTRLVOLUME);
    // Taken after creation because the first fill may rewind too; the check below counts only the
    // rewind caused by the refill.
    int rewindsAfterCreation = source->rewinds;

    buffer.SetLost(true);
    // Two failures are scripted and the third attempt succeeds, hence the three calls expected
    // below. Restoring gives back the memory but not its content, so the sound has to be read
    // again from its start before it plays.
    buffer.restoreAnswers = { DSERR_BUFFERLOST, DSERR_BUFFERLOST };
    EXPECT_EQ(S_OK, sound.Play(FALSE, 0));
    EXPECT_EQ(3, buffer.RestoreCalls());
    EXPECT_EQ(rewindsAfterCreation + 1, source->rewinds);
    EXPECT_EQ(1u, buffer.PlayCalls().size());
}

TEST(Sound, RestoreGivesUpOnABufferThatStaysLost)
{
    ScriptedSoundBuffer buffer(kBufferSize);
    IDirectSoundBuffer* buffers[] = { &buffer };
    CSound sound(buffers, kBufferSize, 1, new CountingSource(kBufferSize), 0);
    buffer.SetLost(true);
    // There must be more scripted failures than attempts allowed. Once the list runs out a restore
    // succeeds, and the limit would not be tested.
    buffer.restoreAnswers.assign(1000, DSERR_BUFFERLOST);

    BOOL restored = TRUE;
    EXPECT_EQ(DSERR_BUFFERLOST, sound.RestoreLostBuffer(&buffer, &restored));
    EXPECT_FALSE(restored);
    // Counted before the Play below, which makes restore attempts of its own. Play must pass the
    // error on and never start the buffer.
    EXPECT_EQ(CSound::kMaxRestoreAttempts, buffer.RestoreCalls());
    EXPECT_EQ(DSERR_BUFFERLOST, sound.Play(FALSE, 0));
    EXPECT_TRUE(buffer.PlayCalls().empty());

    buffer.SetLost(false);
    // S_FALSE means the buffer was not lost and nothing had to be done, so callers can tell it
    // from a real restore, after which the content must be refilled.
    EXPECT_EQ(S_FALSE, sound.RestoreLostBuffer(&buffer, &restored));
    EXPECT_EQ(CO_E_NOTINITIALIZED, sound.RestoreLostBuffer(nullptr, &restored));
}

TEST(Sound, WithoutBuffersOperationsReportNotInitialised)
{
    CSound sound(nullptr, 0, 0, nullptr, 0);
    EXPECT_EQ(CO_E_NOTINITIALIZED, sound.Play(FALSE, 0));
    EXPECT_EQ(CO_E_NOTINITIALIZED, sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
}

namespace
{
// A streaming sound over a scripted buffer whose refill passes the test runs by hand.
struct Stream
{
    Stream(DWORD sourceSize, BOOL loop)
        : buffer(kBufferSize), source(new CountingSource(sourceSize)),
          sound(&buffer, kBufferSize, source, DSBCAPS_CTRLVOLUME)
    {
        buffer.AddRef();
        sound.SetLoopForTest(loop);
    }

    // Declaration order matters. The sound is built last, from the buffer and source set up before
    // it, and destroyed first, so a refill thread still running is joined while the buffer exists.
    ScriptedSoundBuffer buffer;
    CountingSource* source;
    struct TestSound : CStreamingSound
    {
        using CStreamingSound::CStreamingSound;
        // Sets the loop flag without calling Play, which would start the thread and let it compete
        // with the passes run by hand.
        void SetLoopForTest(BOOL loop) { m_loop = loop; }
    } sound;
};
}

TEST(StreamingSound, RefillWritesThePlayedPartAfterTheWriteOffset)
{
    Stream stream(5000, TRUE);
    EXPECT_EQ(Counting(0, kBufferSize), stream.buffer.Bytes());

    struct Pass
    {
        DWORD position;
        DWORD writeAfter;
        DWORD progressAfter;
        DWORD writtenFrom; // the region written this pass starts at the old write offset
        DWORD writtenBytes;
        DWORD sourceFrom;
    };
    // Creation has already read bytes 0 to 999, so the first pass reads from 1000. Each pass
    // writes the gap between write offset and play position, capped at 500. At position 900 the
    // gap is 600: 500 are written, the offset stops at 800, yet progress counts all 900. At
    // position 200 the gap is 400, made of the 100 left over and 300 newly played. It fills 800 to
    // 999 and then 0 to 199, and progress becomes 900 + 300 = 1200.
    const Pass passes[] = {
        { 300, 300, 300, 0, 300, 1000 },
        // An unchanged position: nothing played, nothing to write.
        { 300, 300, 300, 0, 0, 0 },
        // At most half the buffer a pass.
        { 900, 800, 900, 300, 500, 1300 },
        // Across the end of the buffer: two pieces.
        { 200, 200, 1200, 800, 400, 1800 },
    };
    for (const Pass& pass : passes)
    {
        SCOPED_TRACE(pass.position);
        stream.buffer.QueuePositions({ pass.position });
        ASSERT_EQ(S_OK, stream.sound.Refill());
        EXPECT_EQ(pass.writeAfter, stream.sound.GetWriteOffset());
        EXPECT_EQ(pass.progressAfter, stream.sound.GetProgress());
        if (pass.writtenBytes == 0)
            continue;
        std::vector<BYTE> bytes = stream.buffer.Bytes();
        std::vector<BYTE> written;
        // The remainder follows a region across the end of the buffer, so both pieces are compared
        // as one run of source bytes.
        for (DWORD index = 0; index < pass.writtenBytes; ++index)
            written.push_back(bytes[(pass.writtenFrom + index) % kBufferSize]);
        EXPECT_EQ(Counting(pass.sourceFrom, pass.writtenBytes), written);
        EXPECT_FALSE(stream.buffer.IsLocked());
    }
}

TEST(StreamingSound, ShortFileIsPaddedWithSilenceAndLoopsByRewinding)
{
    Stream stream(600, TRUE);
    std::vector<BYTE> bytes = stream.buffer.Bytes();
    EXPECT_EQ(Counting(0, 600), Slice(bytes, 0, 600));
    EXPECT_EQ(std::vector<BYTE>(400, 0), Slice(bytes, 600, 400));
    ASSERT_TRUE(stream.source->IsAtEnd());

    // The source is at its end: the played part becomes silence, then the source is rewound.
    stream.buffer.QueuePositions({ 250 });
    ASSERT_EQ(S_OK, stream.sound.Refill());
    EXPECT_EQ(std::vector<BYTE>(250, 0), Slice(stream.buffer.Bytes(), 0, 250));
    EXPECT_EQ(0u, stream.source->Position());
    EXPECT_FALSE(stream.source->IsAtEnd());

    stream.buffer.QueuePositions({ 500 });
    ASSERT_EQ(S_OK, stream.sound.Refill());
    // The write offset is 250 after the silent pass, so the source's first 250 bytes land at 250
    // to 499, directly behind that silence.
    EXPECT_EQ(Counting(0, 250), Slice(stream.buffer.Bytes(), 250, 250));

    // Progress passing the file's size wraps with looping.
    stream.buffer.QueuePositions({ 700 });
    ASSERT_EQ(S_OK, stream.sound.Refill());
    // Progress would be 700, but the file has 600 bytes, so 700 - 600 = 100 remains.
    EXPECT_EQ(100u, stream.sound.GetProgress());
}

TEST(StreamingSound, WithoutLoopingTheMusicStopsOnceItsEndHasPlayed)
{
    Stream stream(1500, FALSE);
    ASSERT_EQ(S_OK, stream.sound.Play(FALSE, 0));
    ASSERT_TRUE(stream.sound.IsStreaming());
    // Keep the thread out of the way: the passes below are run by hand.
    stream.sound.Stop();
    stream.buffer.Play(0, 0, DSBPLAY_LOOPING);
    stream.sound.SetLoopForTest(FALSE);

    // Queued only after Stop, so the thread cannot use up any of these positions. Each step is 400
    // bytes, the third across the end of the buffer (200 + 1000 - 800), so progress runs 400, 800,
    // 1200, 1600. At 1200 of 1500 bytes the music still plays; the fourth pass goes beyond 1500
    // and stops it.
    stream.buffer.QueuePositions({ 400, 800, 200, 600 });
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(S_OK, stream.sound.Refill());
    EXPECT_EQ(1200u, stream.sound.GetProgress());
    EXPECT_TRUE(stream.buffer.IsPlaying());
    int stopsBefore = stream.buffer.StopCalls();

    ASSERT_EQ(S_OK, stream.sound.Refill());
    EXPECT_EQ(1600u, stream.sound.GetProgress());
    EXPECT_FALSE(stream.buffer.IsPlaying());
    EXPECT_EQ(stopsBefore + 1, stream.buffer.StopCalls());
    EXPECT_FALSE(stream.sound.IsPlaying());
    EXPECT_FALSE(stream.sound.IsStreaming());
}

TEST(StreamingSound, RefillFailuresEndThePass)
{
    Stream stream(5000, TRUE);
    stream.source->failReads = true;
    stream.buffer.QueuePositions({ 300 });
    // The read error must come back to the caller, and the buffer must be unlocked on this path as
    // well.
    EXPECT_EQ(E_FAIL, stream.sound.Refill());
    EXPECT_FALSE(stream.buffer.IsLocked());

    // A lost buffer is refilled from the beginning of the file.
    stream.source->failReads = false;
    stream.buffer.SetLost(true);
    int rewinds = stream.source->rewinds;
    EXPECT_EQ(S_OK, stream.sound.Refill());
    EXPECT_EQ(rewinds + 1, stream.source->rewinds);
    EXPECT_EQ(Counting(0, kBufferSize), stream.buffer.Bytes());
}

TEST(StreamingSound, PlayStartsTheRefillThreadAndStopJoinsIt)
{
    Stream stream(100000, TRUE);
    // Steps of 100 bytes give successive passes of the thread something to write.
    stream.buffer.QueuePositions({ 100, 200, 300, 400, 500, 600, 700, 800, 900 });
    ASSERT_EQ(S_OK, stream.sound.Play(TRUE, -300));
    EXPECT_TRUE(stream.sound.HasThread());
    ASSERT_EQ(1u, stream.buffer.PlayCalls().size());
    EXPECT_EQ(static_cast<DWORD>(DSBPLAY_LOOPING), stream.buffer.PlayCalls()[0].flags);
    EXPECT_EQ(-300, stream.buffer.Volume());

    // The thread refills within a few of its periods.
    for (int wait = 0; wait < 100 && stream.buffer.LockCalls() < 2; ++wait)
        Sleep(10);
    EXPECT_GE(stream.buffer.LockCalls(), 2);
    // Held open before the stop, so the refill thread's id cannot pass to another thread.
    HANDLE refillThread = OpenThread(SYNCHRONIZE, FALSE, stream.buffer.LastLockThread());
    EXPECT_NE(GetCurrentThreadId(), stream.buffer.LastLockThread());

    EXPECT_EQ(S_OK, stream.sound.Stop());
    EXPECT_FALSE(stream.sound.HasThread());
    EXPECT_FALSE(stream.sound.IsStreaming());
    // Stop returns only once the refill thread has ended, so no refill can follow it.
    ASSERT_NE(nullptr, refillThread);
    // A timeout of 0 only asks whether the thread has already ended. If Stop returned early this
    // would give WAIT_TIMEOUT, whereas a longer wait could hide that.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(refillThread, 0));
    CloseHandle(refillThread);

    // Playing again starts a new thread; deleting the sound joins it.
    ASSERT_EQ(S_OK, stream.sound.Play(TRUE, 0));
    EXPECT_TRUE(stream.sound.HasThread());
}
