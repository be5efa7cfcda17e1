/*
 * Plays a source through one looping DirectSound buffer while a worker thread writes fresh bytes
 * into the part already played. Play starts the buffer and then the thread, whose loop calls
 * Refill; Refill measures how far playback has moved, decides whether the sound has ended and tops
 * up the free space. The running flag ends the loop, cleared by StopThread from outside or by
 * Refill itself at the end of a sound that does not loop.
 */
#include "client/sound/CStreamingSound.h"

#include "client/sound/CSoundSource.h"

#include <cstring>

StreamThreadState::StreamThreadState(CStreamingSound* owner) : m_owner(owner)
{
    // CThread starts with the flag set, which would make IsStreaming true before the first Play.
    SetRunning(false);
}

CStreamingSound::CStreamingSound(IDirectSoundBuffer* buffer, DWORD bufferSize, CSoundSource* source,
                                 DWORD creationFlags)
    : CSound(&buffer, bufferSize, 1, source, creationFlags), m_writeOffset(0), m_threadState(nullptr), m_progress(0),
      m_lastPosition(0)
{
    m_threadState = new StreamThreadState(this);
}

CStreamingSound::~CStreamingSound()
{
    // The thread has to end before the base destructor runs, because Refill uses the buffer and
    // source held there.
    m_threadState->StopThread();
    delete m_threadState;
}

HRESULT CStreamingSound::Play(BOOL loop, LONG volume)
{
    m_loop = loop;
    // The buffer always loops; the loop flag only decides what happens at the end of the file.
    HRESULT result = PlayBuffer(0, DSBPLAY_LOOPING, volume, -1, 0);
    if (FAILED(result))
        return result;
    // Needed even when the last thread ended by itself: its handle stays until StopThread closes
    // it, and StartThread refuses while there is one.
    m_threadState->StopThread();
    if (!m_threadState->StartThread(&CStreamingSound::StreamingSoundThread, m_threadState))
    {
        // With no thread to refill it, the looping buffer would repeat the same bytes.
        CSound::Stop();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CStreamingSound::Stop()
{
    HRESULT result = CSound::Stop();
    // Waits for a pass in progress and its sleep, so no Refill runs on the thread after this
    // returns.
    m_threadState->StopThread();
    return result;
}

unsigned __stdcall CStreamingSound::StreamingSoundThread(void* argument)
{
    StreamThreadState* state = static_cast<StreamThreadState*>(argument);
    while (state->IsRunning())
    {
        CStreamingSound* owner = state->GetOwner();
        if (owner != nullptr && owner->IsPlaying())
            owner->Refill();
        Sleep(kRefillPeriodMs);
    }
    return 0;
}

HRESULT CStreamingSound::Refill()
{
    if (m_buffers == nullptr || m_buffers[0] == nullptr || m_source == nullptr)
        return CO_E_NOTINITIALIZED;
    IDirectSoundBuffer* buffer = m_buffers[0];
    const DWORD size = m_bufferSize;
    // A zero size would divide by zero in the modulo steps below.
    if (size == 0)
        return E_FAIL;

    BOOL restored = FALSE;
    HRESULT result = RestoreLostBuffer(buffer, &restored);
    if (FAILED(result))
        return result;
    if (restored)
    {
        // The file starts again from its beginning in the refilled buffer.
        m_writeOffset = 0;
        m_progress = 0;
        m_lastPosition = 0;
        return FillBuffer(buffer, FALSE);
    }

    DWORD position = 0;
    result = buffer->GetCurrentPosition(&position, nullptr);
    if (FAILED(result))
        return result;
    // Progress counts bytes played, not bytes read. In a buffer of 1000, moving from 900 to 100
    // adds 1000 - 900 + 100 = 200.
    position %= size;
    // An unchanged position means nothing played since the last pass, not a whole turn.
    if (position >= m_lastPosition)
        m_progress += position - m_lastPosition;
    else
        m_progress += size - m_lastPosition + position;

    DWORD sourceSize = m_source->GetSize();
    if (m_progress >= sourceSize)
    {
        if (!m_loop)
        {
            // Stop the buffer too, or it would keep repeating whatever lies after the end.
            buffer->Stop();
            // Only the flag is cleared, since this runs on the worker and StopThread would wait
            // for its own end.
            m_threadState->SetRunning(false);
            m_lastPosition = position;
            return S_OK;
        }
        // The surplus belongs to the next pass: 5100 bytes played of a 5000-byte source leave 100.
        m_progress = sourceSize > 0 ? m_progress % sourceSize : 0;
    }

    // The write offset catching up with the play position means the buffer is full.
    DWORD freeSpace = m_writeOffset < position   ? position - m_writeOffset
                      : m_writeOffset > position ? size - m_writeOffset + position
                                                 : 0;
    // At most half the buffer is written per pass. With size 1000, write offset 800 and position
    // 300, 500 bytes are free; the lock wraps, giving 200 bytes at the end and 300 at the start.
    DWORD lockSize = freeSpace < size / 2 ? freeSpace : size / 2;
    if (lockSize > 0)
    {
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstSize = 0;
        DWORD secondSize = 0;
        result = buffer->Lock(m_writeOffset, lockSize, &first, &firstSize, &second, &secondSize, 0);
        if (FAILED(result))
            return result;
        BYTE silence = m_source->GetSilenceByte();
        if (m_source->IsAtEnd())
        {
            // The file is read out but its last bytes may still be playing, so silence replaces
            // old sound behind them.
            std::memset(first, silence, firstSize);
            if (second != nullptr)
                std::memset(second, silence, secondSize);
            m_writeOffset += firstSize + secondSize;
        }
        else
        {
            DWORD bytesRead = 0;
            result = m_source->Read(static_cast<BYTE*>(first), firstSize, &bytesRead);
            if (FAILED(result))
            {
                buffer->Unlock(first, firstSize, second, secondSize);
                return E_FAIL;
            }
            // Only the bytes really read count. If the source had 120 left for a 500-byte part,
            // the next pass goes on 120 bytes further, with silence or, when looping, with the
            // start of the file.
            m_writeOffset += bytesRead;
            // The second part is filled only after a full first one, or a gap of old sound would
            // stay between them.
            if (bytesRead == firstSize && second != nullptr && secondSize > 0)
            {
                result = m_source->Read(static_cast<BYTE*>(second), secondSize, &bytesRead);
                if (FAILED(result))
                {
                    buffer->Unlock(first, firstSize, second, secondSize);
                    return E_FAIL;
                }
                m_writeOffset += bytesRead;
            }
        }
        buffer->Unlock(first, firstSize, second, secondSize);
        if (m_loop && m_source->IsAtEnd())
            m_source->Rewind();
    }
    m_writeOffset %= size;
    m_lastPosition = position;
    return S_OK;
}
