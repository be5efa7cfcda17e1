/*
 * Writes small wave and Ogg Vorbis files to a temporary folder, opens them through the two source
 * classes and checks format, size, sample bytes and end state against what was written. The same
 * sources are also opened on a block held by the test, where the format pointer handed back must
 * be the test's own. A source goes from open, through reads that advance a position, to its end;
 * Rewind starts it over and Close makes further reads fail. Error codes are part of the contract
 * here: a bad argument, an unreadable file and a source that is not open each have their own.
 */
#include "client/sound/COggSoundSource.h"
#include "client/sound/CWaveSoundSource.h"

#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SoundFixtures;

namespace
{
// Derives the two dependent fields from the other three: 1 channel at 16 bits gives a block of 1 *
// 16 / 8 = 2 bytes, and at 8000 samples a second 16000 bytes a second. The empty initialiser
// leaves cbSize at 0, as plain PCM has no extra bytes.
WAVEFORMATEX PcmWaveFormat(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Collects a source from its current position to its end, so a caller that wants the whole content
// a second time has to rewind first. A failed read ends the loop just like a read of 0 bytes, and
// the bytes gathered so far are returned; the comparison in the calling test then shows the
// shortfall. The limit of 10000 reads keeps a source that never reports its end from hanging the
// test.
std::string ReadAll(CSoundSource* source, DWORD piece)
{
    std::string bytes;
    std::vector<BYTE> buffer(piece);
    for (int reads = 0; reads < 10000; ++reads)
    {
        DWORD read = 0;
        if (FAILED(source->Read(buffer.data(), piece, &read)) || read == 0)
            break;
        bytes.append(reinterpret_cast<const char*>(buffer.data()), read);
    }
    return bytes;
}
}

TEST(WaveSoundSource, ReadsFormatAndSamples)
{
    TempDirectory folder;
    const std::string samples = ToneSamples(2, 22050, 300);
    ASSERT_TRUE(folder.WriteFile("tone.wav", WaveFile(2, 22050, 16, samples)));

    CWaveSoundSource source;
    ASSERT_EQ(S_OK, source.Open(folder.Join("tone.wav").c_str()));
    ASSERT_NE(nullptr, source.GetFormat());
    EXPECT_EQ(WAVE_FORMAT_PCM, source.GetFormat()->wFormatTag);
    EXPECT_EQ(2, source.GetFormat()->nChannels);
    EXPECT_EQ(22050u, source.GetFormat()->nSamplesPerSec);
    EXPECT_EQ(0, source.GetFormat()->cbSize);
    EXPECT_EQ(samples.size(), source.GetSize());
    EXPECT_EQ(0, source.GetSilenceByte());

    // Two reads: a part, then more than is left.
    std::vector<BYTE> bytes(samples.size() + 100, 0);
    DWORD first = 0;
    DWORD second = 0;
    // The samples have to be longer than 1000 bytes, or this first read would already reach the
    // end and the next check would fail.
    ASSERT_EQ(S_OK, source.Read(bytes.data(), 1000, &first));
    EXPECT_FALSE(source.IsAtEnd());
    ASSERT_EQ(S_OK, source.Read(bytes.data() + first, 100000, &second));
    EXPECT_EQ(1000u, first);
    EXPECT_EQ(samples.size(), first + second);
    EXPECT_TRUE(source.IsAtEnd());
    EXPECT_EQ(samples, std::string(bytes.begin(), bytes.begin() + samples.size()));

    ASSERT_EQ(S_OK, source.Rewind());
    EXPECT_FALSE(source.IsAtEnd());
    DWORD again = 0;
    // Four bytes are one whole block of 2 channels at 16 bits. They must equal the start of the
    // samples, which shows that Rewind moved the read position and did not merely clear the end
    // flag.
    ASSERT_EQ(S_OK, source.Read(bytes.data(), 4, &again));
    EXPECT_EQ(samples.substr(0, 4), std::string(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(E_INVALIDARG, source.Read(nullptr, 4, &again));
}

TEST(WaveSoundSource, KeepsTheExtraBytesOfANonPcmFormat)
{
    TempDirectory folder;
    std::string format = PcmFormat(1, 8000, 8);
    // The tag is a little-endian word, so changing its low byte is enough to turn the PCM tag
    // 0x0001 into 0x0011.
    format[0] = 0x11; // IMA ADPCM: not PCM, so an extra-size word follows
    // The bytes 02 00 are the extra size, 2, low byte first, and f9 01 are the extra bytes
    // themselves. The explicit length of 4 is needed because the literal contains a zero byte, at
    // which the string would otherwise end.
    format += std::string("\x02\x00\xf9\x01", 4);
    ASSERT_TRUE(folder.WriteFile(
        "adpcm.wav", RiffFile("WAVE", RiffChunk("fmt ", format) + RiffChunk("data", std::string(64, 'x')))));
    CWaveSoundSource source;
    ASSERT_EQ(S_OK, source.Open(folder.Join("adpcm.wav").c_str()));
    EXPECT_EQ(0x11, source.GetFormat()->wFormatTag);
    ASSERT_EQ(2, source.GetFormat()->cbSize);
    // The extra bytes lie directly behind the structure in the same allocation, so a pointer one
    // WAVEFORMATEX further on reaches them. A source that kept only the fixed part of the format
    // would fail here.
    const BYTE* extra = reinterpret_cast<const BYTE*>(source.GetFormat() + 1);
    EXPECT_EQ(0xf9, extra[0]);
    EXPECT_EQ(0x01, extra[1]);
}

TEST(WaveSoundSource, RejectsBrokenFiles)
{
    const std::string data = RiffChunk("data", ToneSamples(1, 8000, 10));
    const std::string format = RiffChunk("fmt ", PcmFormat(1, 8000, 16));
    // The file ends with 4 bytes of chunk size and 40 bytes of data, so the byte 44 from the end
    // is the low byte of that size. Overwriting it raises the claimed length from 40 to 127 while
    // the file still holds 40.
    std::string oversized = RiffFile("WAVE", format + RiffChunk("data", std::string(40, 'x')));
    // The data chunk claims far more than the file holds.
    oversized[oversized.size() - 44] = '\x7f';
    // IMA ADPCM whose cbSize counts 40 extra bytes in a "fmt " chunk that holds 2.
    std::string longExtra = PcmFormat(1, 8000, 8);
    longExtra[0] = 0x11;
    // 28 00 is 40 as a little-endian word, but just two bytes, f9 01, follow it.
    longExtra += std::string("\x28\x00\xf9\x01", 4);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Apart from the empty file, each entry starts from valid pieces and spoils one thing, so a
    // rejection points at that one check. The truncated header keeps 10 bytes and so ends inside
    // the 12-byte RIFF header, halfway through the "WAVE" tag.
    const Case cases[] = {
        { "not RIFF", std::string("RIFX") + RiffFile("WAVE", format + data).substr(4) },
        { "not WAVE", RiffFile("AVI ", format + data) },
        { "fmt shorter than 16 bytes",
          RiffFile("WAVE", RiffChunk("fmt ", PcmFormat(1, 8000, 16).substr(0, 14)) + data) },
        { "no fmt", RiffFile("WAVE", data) },
        { "cbSize past the fmt chunk",
          RiffFile("WAVE", RiffChunk("fmt ", longExtra) + RiffChunk("data", std::string(64, 'x'))) },
        { "no data", RiffFile("WAVE", format) },
        { "data longer than the file", oversized },
        { "empty file", std::string() },
        { "truncated header", RiffFile("WAVE", format + data).substr(0, 10) },
    };
    TempDirectory folder;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(folder.WriteFile("broken.wav", test.bytes));
        // A new source for each case keeps the result of one failed open from hiding or causing
        // the next. The file name is reused, so each pass overwrites the previous bytes.
        CWaveSoundSource source;
        EXPECT_EQ(E_FAIL, source.Open(folder.Join("broken.wav").c_str()));
        // A failed open must leave nothing half set: no format, no size, and reads that answer as
        // if Open had never been called.
        EXPECT_EQ(nullptr, source.GetFormat());
        EXPECT_EQ(0u, source.GetSize());
        DWORD read = 0;
        BYTE byte = 0;
        EXPECT_EQ(CO_E_NOTINITIALIZED, source.Read(&byte, 1, &read));
    }
    CWaveSoundSource source;
    EXPECT_EQ(E_INVALIDARG, source.Open(nullptr));
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("missing.wav").c_str()));
    EXPECT_EQ(CO_E_NOTINITIALIZED, source.Rewind());
}

// The caller's block and format are read in place: neither copied nor freed by the source.
TEST(WaveSoundSource, ReadsTheCallersBlockInMemoryMode)
{
    const std::string samples = ToneSamples(1, 8000, 250);
    const WAVEFORMATEX format = PcmWaveFormat(1, 8000, 16);
    CWaveSoundSource source;
    ASSERT_EQ(S_OK, source.OpenFromMemory(reinterpret_cast<const BYTE*>(samples.data()),
                                          static_cast<DWORD>(samples.size()), &format));
    EXPECT_EQ(&format, source.GetFormat());
    EXPECT_EQ(samples.size(), source.GetSize());
    EXPECT_EQ(0, source.GetSilenceByte());
    EXPECT_FALSE(source.IsAtEnd());

    EXPECT_EQ(samples, ReadAll(&source, 96)) << "pieces that do not divide the block";
    EXPECT_TRUE(source.IsAtEnd());
    // Starting at 7 proves that Read stores the 0 itself. Reading at the end is a success with no
    // bytes, not an error, and ReadAll relies on that to stop.
    DWORD read = 7;
    BYTE byte = 0;
    EXPECT_EQ(S_OK, source.Read(&byte, 1, &read));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(E_INVALIDARG, source.Read(nullptr, 1, &read));

    ASSERT_EQ(S_OK, source.Rewind());
    EXPECT_FALSE(source.IsAtEnd());
    EXPECT_EQ(samples, ReadAll(&source, 100000));

    source.Close();
    EXPECT_EQ(CO_E_NOTINITIALIZED, source.Read(&byte, 1, &read));
    EXPECT_EQ(CO_E_NOTINITIALIZED, source.Rewind());
}

TEST(WaveSoundSource, SwitchesBetweenFilesAndMemory)
{
    TempDirectory folder;
    const std::string fileSamples = ToneSamples(2, 22050, 40);
    ASSERT_TRUE(folder.WriteFile("tone.wav", WaveFile(2, 22050, 16, fileSamples)));
    const std::string block(30, '\x55');
    const WAVEFORMATEX format = PcmWaveFormat(1, 11025, 8);

    CWaveSoundSource source;
    ASSERT_EQ(S_OK, source.Open(folder.Join("tone.wav").c_str()));
    ASSERT_EQ(S_OK, source.OpenFromMemory(reinterpret_cast<const BYTE*>(block.data()), static_cast<DWORD>(block.size()),
                                          &format));
    EXPECT_EQ(&format, source.GetFormat());
    // 8-bit PCM is unsigned, so its silence is the midpoint 128, while signed 16-bit samples are
    // silent at 0. The value has to follow the format of the block now in use, not that of the
    // file opened before.
    EXPECT_EQ(128, source.GetSilenceByte());
    EXPECT_EQ(block, ReadAll(&source, 64));

    ASSERT_EQ(S_OK, source.Open(folder.Join("tone.wav").c_str()));
    ASSERT_NE(nullptr, source.GetFormat());
    // After the switch back the source must hold a format of its own. Writing the file's format
    // through the old pointer would change the caller's structure.
    EXPECT_NE(&format, source.GetFormat());
    EXPECT_EQ(2, source.GetFormat()->nChannels);
    EXPECT_EQ(fileSamples, ReadAll(&source, 64));
    EXPECT_EQ(11025u, format.nSamplesPerSec) << "the caller's format is left as it was";

    // A refused switch leaves the open file alone.
    EXPECT_EQ(E_INVALIDARG, source.OpenFromMemory(nullptr, 4, &format));
    EXPECT_EQ(E_INVALIDARG, source.OpenFromMemory(reinterpret_cast<const BYTE*>(block.data()), 4, nullptr));
    EXPECT_EQ(fileSamples.size(), source.GetSize());
    // The earlier ReadAll left the file at its end, so without this rewind the second one would
    // return nothing.
    ASSERT_EQ(S_OK, source.Rewind());
    EXPECT_EQ(fileSamples, ReadAll(&source, 64));

    // Ending in memory mode must not free the caller's format.
    ASSERT_EQ(S_OK, source.OpenFromMemory(reinterpret_cast<const BYTE*>(block.data()), 0, &format));
    // A block of 0 bytes is accepted as long as both pointers are valid, and it is at its end
    // before any read.
    EXPECT_TRUE(source.IsAtEnd());
    EXPECT_EQ(0u, source.GetSize());
}

TEST(OggSoundSource, DecodesAGeneratedTone)
{
    TempDirectory folder;
    const std::string path = folder.Join("tone.ogg");
    ASSERT_TRUE(WriteOggTone(path, 2, 22050, 0.5));

    COggSoundSource source;
    ASSERT_EQ(S_OK, source.Open(path.c_str()));
    const WAVEFORMATEX* format = source.GetFormat();
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(WAVE_FORMAT_PCM, format->wFormatTag);
    EXPECT_EQ(2, format->nChannels);
    EXPECT_EQ(22050u, format->nSamplesPerSec);
    EXPECT_EQ(16, format->wBitsPerSample);
    EXPECT_EQ(4, format->nBlockAlign);
    EXPECT_EQ(22050u * 4, format->nAvgBytesPerSec);
    // Half a second of 2 channels at 2 bytes a sample.
    EXPECT_EQ(11025u * 4, source.GetSize());

    // The 5000 spare bytes show that Read stops at the end of the decoded sound and reports the
    // real count, not the size asked for.
    std::vector<BYTE> decoded(source.GetSize() + 5000);
    DWORD read = 0;
    ASSERT_EQ(S_OK, source.Read(decoded.data(), static_cast<DWORD>(decoded.size()), &read));
    EXPECT_EQ(source.GetSize(), read);
    EXPECT_TRUE(source.IsAtEnd());
    // Vorbis is lossy, so the output cannot be compared byte for byte with the tone. One non-zero
    // byte is enough to show that something other than silence was decoded.
    bool audible = false;
    for (DWORD index = 0; index < read; ++index)
        audible = audible || decoded[index] != 0;
    EXPECT_TRUE(audible);

    ASSERT_EQ(S_OK, source.Rewind());
    EXPECT_FALSE(source.IsAtEnd());
    std::vector<BYTE> first(100);
    ASSERT_EQ(S_OK, source.Read(first.data(), 100, &read));
    EXPECT_EQ(100u, read);
    // Compares with the first decoding, which holds because decoding the same file from its start
    // again gives the same bytes.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), decoded.begin()));
    source.Close();
    EXPECT_EQ(CO_E_NOTINITIALIZED, source.Read(first.data(), 100, &read));
}

TEST(OggSoundSource, RejectsFilesThatAreNotOggVorbis)
{
    TempDirectory folder;
    // A valid wave file shows that the content is examined: being readable and well formed in
    // another format does not help.
    ASSERT_TRUE(folder.WriteFile("tone.wav", WaveFile(1, 8000, 16, ToneSamples(1, 8000, 100))));
    ASSERT_TRUE(folder.WriteFile("empty.ogg", std::string()));
    COggSoundSource source;
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("tone.wav").c_str()));
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("empty.ogg").c_str()));
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("missing.ogg").c_str()));
    EXPECT_EQ(E_INVALIDARG, source.Open(nullptr));
}

// Memory mode takes the caller's block and format, but Vorbis is never decoded from memory.
TEST(OggSoundSource, MemoryModeKeepsTheBlockButReadsNothing)
{
    TempDirectory folder;
    const std::string path = folder.Join("tone.ogg");
    ASSERT_TRUE(WriteOggTone(path, 1, 8000, 0.1));
    const std::string encoded = TempDirectory::ReadFile(path);
    const WAVEFORMATEX format = PcmWaveFormat(1, 8000, 16);

    COggSoundSource source;
    ASSERT_EQ(S_OK, source.Open(path.c_str()));
    ASSERT_EQ(S_OK, source.OpenFromMemory(reinterpret_cast<const BYTE*>(encoded.data()),
                                          static_cast<DWORD>(encoded.size()), &format));
    EXPECT_EQ(&format, source.GetFormat());
    // In memory mode the size is that of the encoded block, whereas after opening a file it is the
    // number of decoded bytes.
    EXPECT_EQ(encoded.size(), source.GetSize());
    BYTE buffer[16] = {};
    DWORD read = 0;
    EXPECT_EQ(E_NOTIMPL, source.Read(buffer, sizeof(buffer), &read));
    EXPECT_EQ(S_OK, source.Rewind());
    EXPECT_FALSE(source.IsAtEnd());
    // A null block is refused even with size 0, and so is a null format with a valid block.
    // Neither pointer may be left out because there is nothing to read.
    EXPECT_EQ(E_INVALIDARG, source.OpenFromMemory(nullptr, 0, &format));
    EXPECT_EQ(E_INVALIDARG, source.OpenFromMemory(buffer, 0, nullptr));

    // Back to the file: decoded as before, and the caller's format untouched.
    ASSERT_EQ(S_OK, source.Open(path.c_str()));
    EXPECT_NE(&format, source.GetFormat());
    // 0.1 seconds at 8000 samples a second is 800 samples, each 2 bytes in mono, so 1600 bytes.
    EXPECT_EQ(800u * 2, source.GetSize());
    EXPECT_EQ(source.GetSize(), ReadAll(&source, 4096).size());
}
