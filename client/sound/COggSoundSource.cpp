/*
 * Decodes an Ogg Vorbis file through vorbisfile and hands it out as 16-bit PCM. Open works out the
 * wave format and the full decoded size in advance, so that a sound buffer can be created before
 * any decoding. Read then delivers the next stretch of samples, and Rewind goes back to the first
 * one. Close ends the decoder and the file together, and also runs before each new open and on
 * destruction.
 */
#include "client/sound/COggSoundSource.h"

#include <cstdlib>

namespace
{
// Upper limit in bytes for a single ov_read request.
const int kDecodeChunk = 4096;
}

COggSoundSource::COggSoundSource() : m_file(nullptr), m_vorbis(nullptr), m_info(nullptr), m_atEnd(FALSE)
{
}

COggSoundSource::~COggSoundSource()
{
    Close();
}

HRESULT COggSoundSource::Open(const char* path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    Close();
    FreeFormat();
    // Cleared before the steps that can fail, so the previous file's size does not linger after a
    // failed open.
    m_size = 0;
    m_file = std::fopen(path, "rb");
    if (m_file == nullptr)
        return E_FAIL;
    m_vorbis = new OggVorbis_File();
    if (ov_open(m_file, m_vorbis, nullptr, 0) != 0)
    {
        // ov_open leaves the file to us when it fails.
        std::fclose(m_file);
        m_file = nullptr;
        delete m_vorbis;
        m_vorbis = nullptr;
        return E_FAIL;
    }
    // This points into the decoder's own data, which is why Close resets it along with m_vorbis.
    m_info = ov_info(m_vorbis, -1);
    ogg_int64_t samples = ov_pcm_total(m_vorbis, -1);
    // The decoded size, two bytes per sample and channel, must fit in 31 bits. Ten seconds of
    // stereo at 44100 Hz give 441000 * 2 * 2 = 1764000 bytes.
    if (m_info == nullptr || m_info->channels <= 0 || m_info->rate <= 0 || samples < 0 ||
        samples * m_info->channels * 2 > 0x7fffffff)
    {
        Close();
        return E_FAIL;
    }
    WAVEFORMATEX* format = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (format == nullptr)
    {
        Close();
        return E_OUTOFMEMORY;
    }
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = static_cast<WORD>(m_info->channels);
    format->nSamplesPerSec = static_cast<DWORD>(m_info->rate);
    format->wBitsPerSample = 16;
    format->nBlockAlign = static_cast<WORD>(m_info->channels * 2);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    m_format = format;
    m_size = static_cast<DWORD>(samples * m_info->channels * 2);
    return S_OK;
}

HRESULT COggSoundSource::OpenFromMemory(const BYTE* data, DWORD size, const WAVEFORMATEX* format)
{
    if (data == nullptr || format == nullptr)
        return E_INVALIDARG;
    Close();
    EnterMemoryMode(data, size, format);
    return S_OK;
}

// Works on a source that was never opened too, because a null m_vorbis skips the decoder part.
HRESULT COggSoundSource::Close()
{
    if (m_vorbis != nullptr)
    {
        // Closes the file handed to ov_open as well.
        ov_clear(m_vorbis);
        delete m_vorbis;
        m_vorbis = nullptr;
        m_file = nullptr;
    }
    m_info = nullptr;
    m_atEnd = FALSE;
    ForgetMemoryBlock();
    return S_OK;
}

HRESULT COggSoundSource::Read(BYTE* buffer, DWORD size, DWORD* bytesRead)
{
    // Nothing decodes Vorbis from memory.
    if (m_memoryMode)
        return E_NOTIMPL;
    if (m_vorbis == nullptr)
        return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytesRead == nullptr)
        return E_INVALIDARG;
    DWORD total = 0;
    while (total < size)
    {
        DWORD wanted = size - total;
        int chunk = wanted < static_cast<DWORD>(kDecodeChunk) ? static_cast<int>(wanted) : kDecodeChunk;
        int section = 0;
        // The arguments ask for little-endian, two-byte, signed samples. ov_read may return less
        // than requested, hence the loop until the buffer is full.
        long result = ov_read(m_vorbis, reinterpret_cast<char*>(buffer + total), chunk, 0, 2, 1, &section);
        if (result == 0)
        {
            // The end of the stream is not an error: the caller gets S_OK with a smaller byte
            // count, possibly 0.
            m_atEnd = TRUE;
            break;
        }
        // A negative result is a decoding error; the bytes decoded before it are still reported.
        if (result < 0)
        {
            *bytesRead = total;
            return E_FAIL;
        }
        total += static_cast<DWORD>(result);
    }
    *bytesRead = total;
    return S_OK;
}

HRESULT COggSoundSource::Rewind()
{
    if (m_memoryMode)
    {
        if (m_memoryStart == nullptr)
            return CO_E_NOTINITIALIZED;
        m_memoryPosition = m_memoryStart;
        return S_OK;
    }
    if (m_vorbis == nullptr)
        return CO_E_NOTINITIALIZED;
    m_atEnd = FALSE;
    return ov_pcm_seek(m_vorbis, 0) == 0 ? S_OK : E_FAIL;
}

BOOL COggSoundSource::IsAtEnd()
{
    return m_atEnd;
}
