/*
 * Builds WAVE files in memory from nested chunks, and encodes an Ogg Vorbis tone straight to disk.
 * A WAVE file is put together from the inside out, so each size field is taken from a body that is
 * already complete. The Ogg path moves samples through analysis, blocks, packets and pages. A
 * write failure there stops further output but still reaches the common cleanup.
 */
#include "tests/support/files/SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
void AppendLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out.push_back(static_cast<char>((value >> (8 * index)) & 0xff));
}

bool WritePage(FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, page.header_len, file) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, file) == static_cast<size_t>(page.body_len);
}
}

namespace SoundFixtures
{
std::string ToneSamples(int channels, int rate, int frames, double frequency)
{
    std::string out;
    out.reserve(static_cast<size_t>(frames) * channels * 2);
    for (int frame = 0; frame < frames; ++frame)
    {
        // The peak of 12000 stays well inside the 16-bit range, so the cast below cannot overflow.
        double value = std::sin(2.0 * 3.14159265358979 * frequency * frame / rate) * 12000.0;
        // Each channel gets the same value. Going through uint16_t keeps the two's complement
        // bits, so -2 is stored as FE FF.
        for (int channel = 0; channel < channels; ++channel)
            AppendLittleEndian(out, static_cast<uint16_t>(static_cast<int16_t>(value)), 2);
    }
    return out;
}

std::string RiffChunk(const char* id, const std::string& body)
{
    std::string out(id, 4);
    AppendLittleEndian(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
    // RIFF chunks start on even offsets. The pad byte is not counted in the size field: a 3-byte
    // body is recorded as 3 but takes 12 bytes with its header.
    if (body.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

std::string PcmFormat(int channels, int rate, int bits)
{
    std::string out;
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, and at a rate of 44100 that
    // makes 176400 bytes per second.
    int blockAlign = channels * bits / 8;
    AppendLittleEndian(out, 1, 2);
    AppendLittleEndian(out, static_cast<uint32_t>(channels), 2);
    AppendLittleEndian(out, static_cast<uint32_t>(rate), 4);
    AppendLittleEndian(out, static_cast<uint32_t>(rate * blockAlign), 4);
    AppendLittleEndian(out, static_cast<uint32_t>(blockAlign), 2);
    AppendLittleEndian(out, static_cast<uint32_t>(bits), 2);
    return out;
}

std::string RiffFile(const char* form, const std::string& chunks)
{
    // The form name is part of the body, so its 4 bytes count towards the RIFF size.
    return RiffChunk("RIFF", std::string(form, 4) + chunks);
}

std::string WaveFile(int channels, int rate, int bits, const std::string& samples)
{
    return RiffFile("WAVE", RiffChunk("fmt ", PcmFormat(channels, rate, bits)) + RiffChunk("data", samples));
}

bool WriteOggTone(const std::string& path, int channels, int rate, double seconds)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed open does not return early: the loops that write are skipped and the libvorbis
    // state is still released at the end.
    bool written = file != nullptr;
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing, rather than waiting for full pages, puts the three header packets on pages of
    // their own, so that audio starts on a fresh page as Ogg Vorbis requires.
    while (written && ogg_stream_flush(&stream, &page) != 0)
        written = WritePage(file, page);

    const int frames = static_cast<int>(seconds * rate);
    const int chunk = 1024;
    bool ended = false;
    for (int start = 0; written && !ended; start += chunk)
    {
        // The last chunk may be short, and the pass after it ends the stream. With 4000 frames the
        // counts are 1024 three times, then 928, then -96.
        int count = frames - start < chunk ? frames - start : chunk;
        if (count <= 0)
        {
            // Zero samples tell the encoder that the input is over, so it can release its
            // remaining blocks and mark the last packet as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        }
        else
        {
            float** samples = vorbis_analysis_buffer(&dsp, count);
            for (int frame = 0; frame < count; ++frame)
            {
                float value =
                    static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * (start + frame) / rate) * 0.4);
                for (int channel = 0; channel < channels; ++channel)
                    samples[channel][frame] = value;
            }
            vorbis_analysis_wrote(&dsp, count);
        }
        // One submitted chunk may yield no block or several, so each stage is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (written && ogg_stream_pageout(&stream, &page) != 0)
                {
                    written = WritePage(file, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        // Ends the loop after the closing pass even when no page with the end mark came out of it;
        // the flush below writes what is left.
        if (count <= 0)
            ended = true;
    }
    while (written && ogg_stream_flush(&stream, &page) != 0)
        written = WritePage(file, page);

    // Buffered bytes may reach the disk only at close, so a failure here also counts as a failed
    // write.
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    // Released in reverse order of setup: the block refers to the dsp state, and that state refers
    // to info, which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return written;
}
}
