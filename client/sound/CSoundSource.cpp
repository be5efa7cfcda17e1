/*
 * Holds the format, size and memory block that a derived source reads from, with m_memoryMode
 * recording whether the format belongs to the caller.
 */
#include "client/sound/CSoundSource.h"

#include <cstdlib>

CSoundSource::CSoundSource()
    : m_format(nullptr), m_memoryMode(FALSE), m_memoryStart(nullptr), m_memoryPosition(nullptr), m_memorySize(0),
      m_size(0)
{
}

CSoundSource::~CSoundSource()
{
    FreeFormat();
}

DWORD CSoundSource::GetSize()
{
    return m_size;
}

BYTE CSoundSource::GetSilenceByte() const
{
    return (m_format != nullptr && m_format->wBitsPerSample == 8) ? 128 : 0;
}

void CSoundSource::FreeFormat()
{
    // Test the flag before it is cleared below: a format held in memory mode is the caller's to
    // free.
    if (!m_memoryMode)
        std::free(m_format);
    m_format = nullptr;
    m_memoryMode = FALSE;
    ForgetMemoryBlock();
}

void CSoundSource::EnterMemoryMode(const BYTE* data, DWORD size, const WAVEFORMATEX* format)
{
    // Must come first, while the old flag still tells who owns the old format.
    FreeFormat();
    m_memoryMode = TRUE;
    // Never written through: the caller keeps the format, and the destructor leaves it alone.
    m_format = const_cast<WAVEFORMATEX*>(format);
    m_memoryStart = data;
    m_memoryPosition = data;
    m_memorySize = size;
    m_size = size;
}

void CSoundSource::ForgetMemoryBlock()
{
    m_memoryStart = nullptr;
    m_memoryPosition = nullptr;
    m_memorySize = 0;
}
