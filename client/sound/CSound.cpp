/*
 * Plays one effect through a set of DirectSound buffers so that it can overlap itself. A play
 * picks an idle buffer, restores and refills it if its memory was lost, applies the volume,
 * frequency and pan, and starts it. The source is kept for the whole life of the sound because
 * such a refill reads the data again from its beginning.
 */
#include "client/sound/CSound.h"

#include "client/sound/CSoundSource.h"

#include <cstdlib>
#include <cstring>

CSound::CSound(IDirectSoundBuffer** buffers, DWORD bufferSize, DWORD bufferCount, CSoundSource* source,
               DWORD creationFlags)
    : m_buffers(nullptr), m_bufferSize(bufferSize), m_bufferCount(0), m_creationFlags(creationFlags), m_source(source),
      m_loop(FALSE)
{
    if (buffers != nullptr && bufferCount > 0)
    {
        m_buffers = new IDirectSoundBuffer*[bufferCount];
        std::memcpy(m_buffers, buffers, bufferCount * sizeof(IDirectSoundBuffer*));
        m_bufferCount = bufferCount;
        // Duplicated buffers share this memory.
        FillBuffer(m_buffers[0], FALSE);
    }
}

CSound::~CSound()
{
    // The sound owns its references to the buffers as well as the source, so whoever created it
    // must not release either of them.
    for (DWORD index = 0; index < m_bufferCount; ++index)
    {
        if (m_buffers[index] != nullptr)
            m_buffers[index]->Release();
    }
    delete[] m_buffers;
    delete m_source;
}

HRESULT CSound::Play(BOOL loop, LONG volume)
{
    m_loop = loop;
    // A frequency of -1 means leave it unchanged, and a pan of 0 is the centre.
    return PlayBuffer(0, loop ? DSBPLAY_LOOPING : 0, volume, -1, 0);
}

HRESULT CSound::Stop()
{
    if (m_buffers == nullptr)
        return CO_E_NOTINITIALIZED;
    HRESULT result = S_OK;
    // Combining the results with OR keeps the failure bit of any buffer while the rest are still
    // stopped. Test the outcome with FAILED, as the code may be a mixture of several.
    for (DWORD index = 0; index < m_bufferCount; ++index)
        result |= m_buffers[index]->Stop();
    return result;
}

HRESULT CSound::PlayBuffer(DWORD priority, DWORD playFlags, LONG volume, LONG frequency, LONG pan)
{
    if (m_buffers == nullptr)
        return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* buffer = FindFreeBuffer();
    if (buffer == nullptr)
        return E_FAIL;
    BOOL restored = FALSE;
    HRESULT result = RestoreLostBuffer(buffer, &restored);
    if (FAILED(result))
        return result;
    // Restoring brings back the memory but not its contents, so the data must be written again
    // before playing.
    if (restored)
    {
        result = FillBuffer(buffer, FALSE);
        if (FAILED(result))
            return result;
    }
    // DirectSound accepts these settings only for controls requested when the buffer was created,
    // hence the test of the creation flags.
    if (m_creationFlags & DSBCAPS_CTRLVOLUME)
        buffer->SetVolume(volume);
    if (frequency != -1 && (m_creationFlags & DSBCAPS_CTRLFREQUENCY))
        buffer->SetFrequency(static_cast<DWORD>(frequency));
    if (m_creationFlags & DSBCAPS_CTRLPAN)
        buffer->SetPan(pan);
    return buffer->Play(0, priority, playFlags);
}

IDirectSoundBuffer* CSound::FindFreeBuffer()
{
    if (m_buffers == nullptr || m_bufferCount == 0)
        return nullptr;
    for (DWORD index = 0; index < m_bufferCount; ++index)
    {
        DWORD status = 0;
        if (m_buffers[index] != nullptr)
        {
            m_buffers[index]->GetStatus(&status);
            if (!(status & DSBSTATUS_PLAYING))
                return m_buffers[index];
        }
    }
    // With all buffers busy, a random one is taken, so the new play may cut into one still
    // running.
    return m_buffers[std::rand() % m_bufferCount];
}

HRESULT CSound::RestoreLostBuffer(IDirectSoundBuffer* buffer, BOOL* restored)
{
    if (buffer == nullptr)
        return CO_E_NOTINITIALIZED;
    if (restored != nullptr)
        *restored = FALSE;
    DWORD status = 0;
    HRESULT result = buffer->GetStatus(&status);
    if (FAILED(result))
        return result;
    // S_FALSE counts as success: nothing was lost, and restored stays FALSE, so no refill follows.
    if (!(status & DSBSTATUS_BUFFERLOST))
        return S_FALSE;
    for (int attempt = 0; attempt < kMaxRestoreAttempts; ++attempt)
    {
        result = buffer->Restore();
        if (result != DSERR_BUFFERLOST)
        {
            if (restored != nullptr)
                *restored = TRUE;
            return S_OK;
        }
        Sleep(10);
    }
    return DSERR_BUFFERLOST;
}

// Every caller passes repeat off: a source shorter than the buffer is padded with silence.
HRESULT CSound::FillBuffer(IDirectSoundBuffer* buffer, BOOL)
{
    if (buffer == nullptr || m_source == nullptr)
        return CO_E_NOTINITIALIZED;
    HRESULT result = RestoreLostBuffer(buffer, nullptr);
    if (FAILED(result))
        return result;
    void* block = nullptr;
    DWORD blockSize = 0;
    // Locking from offset 0 over the buffer's size cannot wrap round, so no second block is
    // requested.
    result = buffer->Lock(0, m_bufferSize, &block, &blockSize, nullptr, nullptr, 0);
    if (FAILED(result))
        return result;
    DWORD bytesRead = 0;
    // Each fill starts from the first sample, wherever the previous read ended.
    m_source->Rewind();
    result = m_source->Read(static_cast<BYTE*>(block), blockSize, &bytesRead);
    // After a failed read the whole block is filled with silence, and the buffer is unlocked
    // before the error goes back.
    if (FAILED(result))
        bytesRead = 0;
    if (bytesRead < blockSize)
        std::memset(static_cast<BYTE*>(block) + bytesRead, m_source->GetSilenceByte(), blockSize - bytesRead);
    buffer->Unlock(block, blockSize, nullptr, 0);
    return FAILED(result) ? result : S_OK;
}

BOOL CSound::IsPlaying()
{
    // One playing buffer is enough for TRUE, so overlapping plays count as a single answer.
    for (DWORD index = 0; index < m_bufferCount; ++index)
    {
        DWORD status = 0;
        if (m_buffers[index] != nullptr && SUCCEEDED(m_buffers[index]->GetStatus(&status)) &&
            (status & DSBSTATUS_PLAYING))
            return TRUE;
    }
    return FALSE;
}
