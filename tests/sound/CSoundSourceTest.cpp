#include "COggSoundSource.h"
#include "CWaveSoundSource.h"

#include "SoundFixtures.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SoundFixtures;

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
    ASSERT_EQ(S_OK, source.Read(bytes.data(), 4, &again));
    EXPECT_EQ(samples.substr(0, 4), std::string(bytes.begin(), bytes.begin() + 4));
    EXPECT_EQ(E_INVALIDARG, source.Read(nullptr, 4, &again));
}

TEST(WaveSoundSource, KeepsTheExtraBytesOfANonPcmFormat)
{
    TempDirectory folder;
    std::string format = PcmFormat(1, 8000, 8);
    format[0] = 0x11;   // IMA ADPCM: not PCM, so an extra-size word follows
    format += std::string("\x02\x00\xf9\x01", 4);
    ASSERT_TRUE(folder.WriteFile("adpcm.wav",
                                 RiffFile("WAVE", RiffChunk("fmt ", format) + RiffChunk("data", std::string(64, 'x')))));
    CWaveSoundSource source;
    ASSERT_EQ(S_OK, source.Open(folder.Join("adpcm.wav").c_str()));
    EXPECT_EQ(0x11, source.GetFormat()->wFormatTag);
    ASSERT_EQ(2, source.GetFormat()->cbSize);
    const BYTE* extra = reinterpret_cast<const BYTE*>(source.GetFormat() + 1);
    EXPECT_EQ(0xf9, extra[0]);
    EXPECT_EQ(0x01, extra[1]);
}

TEST(WaveSoundSource, RejectsBrokenFiles)
{
    const std::string data = RiffChunk("data", ToneSamples(1, 8000, 10));
    const std::string format = RiffChunk("fmt ", PcmFormat(1, 8000, 16));
    std::string oversized = RiffFile("WAVE", format + RiffChunk("data", std::string(40, 'x')));
    // The data chunk claims far more than the file holds.
    oversized[oversized.size() - 44] = '\x7f';
    // IMA ADPCM whose cbSize counts 40 extra bytes in a "fmt " chunk that holds 2.
    std::string longExtra = PcmFormat(1, 8000, 8);
    longExtra[0] = 0x11;
    longExtra += std::string("\x28\x00\xf9\x01", 4);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not RIFF", std::string("RIFX") + RiffFile("WAVE", format + data).substr(4)},
        {"not WAVE", RiffFile("AVI ", format + data)},
        {"fmt shorter than 16 bytes", RiffFile("WAVE", RiffChunk("fmt ", PcmFormat(1, 8000, 16).substr(0, 14)) + data)},
        {"no fmt", RiffFile("WAVE", data)},
        {"cbSize past the fmt chunk", RiffFile("WAVE", RiffChunk("fmt ", longExtra) + RiffChunk("data", std::string(64, 'x')))},
        {"no data", RiffFile("WAVE", format)},
        {"data longer than the file", oversized},
        {"empty file", std::string()},
        {"truncated header", RiffFile("WAVE", format + data).substr(0, 10)},
    };
    TempDirectory folder;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(folder.WriteFile("broken.wav", test.bytes));
        CWaveSoundSource source;
        EXPECT_EQ(E_FAIL, source.Open(folder.Join("broken.wav").c_str()));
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

    std::vector<BYTE> decoded(source.GetSize() + 5000);
    DWORD read = 0;
    ASSERT_EQ(S_OK, source.Read(decoded.data(), static_cast<DWORD>(decoded.size()), &read));
    EXPECT_EQ(source.GetSize(), read);
    EXPECT_TRUE(source.IsAtEnd());
    bool audible = false;
    for (DWORD index = 0; index < read; ++index)
        audible = audible || decoded[index] != 0;
    EXPECT_TRUE(audible);

    ASSERT_EQ(S_OK, source.Rewind());
    EXPECT_FALSE(source.IsAtEnd());
    std::vector<BYTE> first(100);
    ASSERT_EQ(S_OK, source.Read(first.data(), 100, &read));
    EXPECT_EQ(100u, read);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), decoded.begin()));
    source.Close();
    EXPECT_EQ(CO_E_NOTINITIALIZED, source.Read(first.data(), 100, &read));
}

TEST(OggSoundSource, RejectsFilesThatAreNotOggVorbis)
{
    TempDirectory folder;
    ASSERT_TRUE(folder.WriteFile("tone.wav", WaveFile(1, 8000, 16, ToneSamples(1, 8000, 100))));
    ASSERT_TRUE(folder.WriteFile("empty.ogg", std::string()));
    COggSoundSource source;
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("tone.wav").c_str()));
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("empty.ogg").c_str()));
    EXPECT_EQ(E_FAIL, source.Open(folder.Join("missing.ogg").c_str()));
    EXPECT_EQ(E_INVALIDARG, source.Open(nullptr));
    EXPECT_EQ(E_NOTIMPL, source.OpenFromMemory(nullptr, 0, nullptr));
}
