/*
 * Reads the samples of a WAVE file through the mmio functions, from disk or from a resource of the
 * program, or takes them from a caller's memory block. Open parses the header and lets Rewind
 * descend into the "data" chunk, whose cksize from then on counts the bytes still unread: Read
 * lowers it, IsAtEnd tests it and Rewind restores it. In memory mode the same methods work on a
 * position pointer instead.
 */
#include "client/sound/CWaveSoundSource.h"

#include <cstdlib>
#include <cstring>

CWaveSoundSource::CWaveSoundSource() : m_mmio(nullptr), m_dataChunk(), m_riffChunk()
{
}

CWaveSoundSource::~CWaveSoundSource()
{
    Close();
}

HRESULT CWaveSoundSource::Open(const char* path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    Close();
    FreeFormat();
    m_size = 0;
    m_mmio = mmioOpenA(const_cast<char*>(path), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (m_mmio == nullptr)
    {
        // A name that cannot be opened as a file is tried as a resource name.
        HRESULT result = OpenResource(path);
        if (FAILED(result))
            return result;
    }
    HRESULT result = ReadHeader();
    if (SUCCEEDED(result))
        result = Rewind();
    if (FAILED(result))
    {
        Close();
        FreeFormat();
        return result;
    }
    // A "data" chunk that claims more bytes than the file holds would size the sound buffers.
    LONG fileEnd = mmioSeek(m_mmio, 0, SEEK_END);
    // The offset is compared first so that the unsigned subtraction cannot wrap. With data at
    // offset 44 in a 500-byte file there are 456 bytes, so a chunk claiming 1000 is refused. The
    // final Rewind undoes the seek to the end.
    if (fileEnd < 0 || static_cast<DWORD>(fileEnd) < m_dataChunk.dwDataOffset ||
        static_cast<DWORD>(fileEnd) - m_dataChunk.dwDataOffset < m_dataChunk.cksize || FAILED(Rewind()))
    {
        Close();
        FreeFormat();
        return E_FAIL;
    }
    m_size = m_dataChunk.cksize;
    return S_OK;
}

HRESULT CWaveSoundSource::OpenResource(const char* name)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name, "WAVE");
    if (resource == nullptr)
        resource = FindResourceA(module, name, "WAV");
    if (resource == nullptr)
        return E_FAIL;
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0)
        return E_FAIL;
    // The mmio handle reads from this copy, so it must stay in place until the handle is closed.
    m_resourceCopy.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);

    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    info.cchBuffer = size;
    info.pchBuffer = reinterpret_cast<HPSTR>(m_resourceCopy.data());
    m_mmio = mmioOpenA(nullptr, &info, MMIO_ALLOCBUF | MMIO_READ);
    if (m_mmio == nullptr)
    {
        m_resourceCopy.clear();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaveSoundSource::ReadHeader()
{
    if (mmioDescend(m_mmio, &m_riffChunk, nullptr, 0) != 0)
        return E_FAIL;
    if (m_riffChunk.ckid != FOURCC_RIFF || m_riffChunk.fccType != mmioFOURCC('W', 'A', 'V', 'E'))
        return E_FAIL;

    MMCKINFO formatChunk = {};
    formatChunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(m_mmio, &formatChunk, &m_riffChunk, MMIO_FINDCHUNK) != 0)
        return E_FAIL;
    if (formatChunk.cksize < sizeof(PCMWAVEFORMAT))
        return E_FAIL;

    PCMWAVEFORMAT pcm = {};
    if (mmioRead(m_mmio, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != static_cast<LONG>(sizeof(pcm)))
        return E_FAIL;

    // cbSize and the extra bytes it counts must lie inside the "fmt " chunk; a 16-byte chunk
    // has no cbSize, whatever the format tag.
    WORD extraSize = 0;
    // Cannot wrap after the size check above. A 50-byte chunk leaves 34 bytes: 2 for cbSize and up
    // to 32 for the extra bytes. For a PCM tag extraSize stays 0 and mmioAscend skips whatever is
    // left.
    const DWORD roomAfterPcm = formatChunk.cksize - sizeof(PCMWAVEFORMAT);
    if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM && roomAfterPcm >= sizeof(extraSize))
    {
        if (mmioRead(m_mmio, reinterpret_cast<HPSTR>(&extraSize), sizeof(extraSize)) !=
            static_cast<LONG>(sizeof(extraSize)))
            return E_FAIL;
        if (extraSize > roomAfterPcm - sizeof(extraSize))
            return E_FAIL;
    }
    // Allocated with calloc because FreeFormat releases it with free. The extra bytes follow the
    // structure directly, at format + 1.
    WAVEFORMATEX* format = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + extraSize));
    if (format == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(format, &pcm, sizeof(pcm));
    format->cbSize = extraSize;
    if (extraSize > 0 &&
        mmioRead(m_mmio, reinterpret_cast<HPSTR>(format + 1), extraSize) != static_cast<LONG>(extraSize))
    {
        std::free(format);
        return E_FAIL;
    }
    if (mmioAscend(m_mmio, &formatChunk, 0) != 0)
    {
        std::free(format);
        return E_FAIL;
    }
    // Stored only after the last step that can fail, so the error paths above free the block
    // themselves.
    m_format = format;
    return S_OK;
}

HRESULT CWaveSoundSource::OpenFromMemory(const BYTE* data, DWORD size, const WAVEFORMATEX* format)
{
    if (data == nullptr || format == nullptr)
        return E_INVALIDARG;
    Close();
    EnterMemoryMode(data, size, format);
    return S_OK;
}

// Leaves the format and m_memoryMode as they are. After a memory block is closed, Read and Rewind
// therefore still take the memory branch and return CO_E_NOTINITIALIZED.
HRESULT CWaveSoundSource::Close()
{
    if (m_mmio != nullptr)
    {
        // Closed before the resource copy is cleared, since the handle may be reading from it.
        mmioClose(m_mmio, 0);
        m_mmio = nullptr;
    }
    m_resourceCopy.clear();
    ForgetMemoryBlock();
    return S_OK;
}

HRESULT CWaveSoundSource::Read(BYTE* buffer, DWORD size, DWORD* bytesRead)
{
    if (m_memoryMode)
        return ReadMemory(buffer, size, bytesRead);
    if (m_mmio == nullptr)
        return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytesRead == nullptr)
        return E_INVALIDARG;
    *bytesRead = 0;

    // The loop takes bytes straight from the mmio buffer through this local copy of its state, so
    // mmioSetInfo has to hand the moved pointer back afterwards.
    MMIOINFO info = {};
    if (mmioGetInfo(m_mmio, &info, 0) != 0)
        return E_FAIL;
    // Keeps the read inside the chunk: with 100 bytes unread a request for 300 gives 100, and at
    // the end the call succeeds with 0.
    DWORD toRead = size < m_dataChunk.cksize ? size : m_dataChunk.cksize;
    for (DWORD index = 0; index < toRead; ++index)
    {
        if (info.pchNext == info.pchEndRead)
        {
            // mmioAdvance loads the next part of the file; if it brings no bytes, the file ended
            // before the chunk did.
            if (mmioAdvance(m_mmio, &info, MMIO_READ) != 0 || info.pchNext == info.pchEndRead)
                return E_FAIL;
        }
        buffer[index] = static_cast<BYTE>(*info.pchNext);
        ++info.pchNext;
    }
    if (mmioSetInfo(m_mmio, &info, 0) != 0)
        return E_FAIL;
    m_dataChunk.cksize -= toRead;
    *bytesRead = toRead;
    return S_OK;
}

HRESULT CWaveSoundSource::ReadMemory(BYTE* buffer, DWORD size, DWORD* bytesRead)
{
    if (m_memoryStart == nullptr)
        return CO_E_NOTINITIALIZED;
    if (buffer == nullptr || bytesRead == nullptr)
        return E_INVALIDARG;
    // In a 1000-byte block with 900 bytes read, a request for 300 copies the last 100.
    const DWORD left = m_memorySize - static_cast<DWORD>(m_memoryPosition - m_memoryStart);
    const DWORD count = size < left ? size : left;
    std::memcpy(buffer, m_memoryPosition, count);
    m_memoryPosition += count;
    *bytesRead = count;
    return S_OK;
}

HRESULT CWaveSoundSource::Rewind()
{
    if (m_memoryMode)
    {
        if (m_memoryStart == nullptr)
            return CO_E_NOTINITIALIZED;
        m_memoryPosition = m_memoryStart;
        return S_OK;
    }
    if (m_mmio == nullptr)
        return CO_E_NOTINITIALIZED;
    // dwDataOffset points at the form type "WAVE", which is skipped to reach the first inner
    // chunk: with the RIFF chunk at offset 0 that is 8 + 4 = 12.
    if (mmioSeek(m_mmio, m_riffChunk.dwDataOffset + sizeof(FOURCC), SEEK_SET) == -1)
        return E_FAIL;
    m_dataChunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // Fills in the chunk again, which turns cksize from the unread count back into the full
    // length.
    if (mmioDescend(m_mmio, &m_dataChunk, &m_riffChunk, MMIO_FINDCHUNK) != 0)
        return E_FAIL;
    return S_OK;
}

BOOL CWaveSoundSource::IsAtEnd()
{
    if (m_memoryMode)
        return m_memoryPosition == m_memoryStart + m_memorySize;
    return m_dataChunk.cksize == 0;
}
