#pragma once

#include <cstdint>
#include <string>

// Builders of sound files for tests: RIFF WAVE pieces (so a test can also build a broken file)
// and a short Ogg Vorbis tone encoded with libvorbis's own encoder.
namespace SoundFixtures
{
// 16-bit signed little-endian sine samples, interleaved over the channels.
std::string ToneSamples(int channels, int rate, int frames, double frequency = 440.0);

std::string RiffChunk(const char* id, const std::string& body);
// The 16 bytes of a PCM format block.
std::string PcmFormat(int channels, int rate, int bits);
// "RIFF" <size> <form> followed by the given chunks.
std::string RiffFile(const char* form, const std::string& chunks);
// A whole PCM WAVE file holding the samples.
std::string WaveFile(int channels, int rate, int bits, const std::string& samples);

// Encodes seconds of a tone into path; false when the encoder or the file fails.
bool WriteOggTone(const std::string& path, int channels, int rate, double seconds);
}
