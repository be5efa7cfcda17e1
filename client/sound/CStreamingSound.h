#pragma once

#include "client/sound/CSound.h"
#include "client/sound/CThread.h"

class CStreamingSound;

// The refill thread of one streaming sound.
class StreamThreadState : public CThread
{
public:
    explicit StreamThreadState(CStreamingSound* owner);

    CStreamingSound* GetOwner() const { return m_owner; }

private:
    CStreamingSound* m_owner;
};

// Music streamed from its source through one looping buffer that a thread of its own refills.
class CStreamingSound : public CSound
{
public:
    // bufferSize: the size DirectSound reports for the buffer.
    CStreamingSound(IDirectSoundBuffer* buffer, DWORD bufferSize, CSoundSource* source, DWORD creationFlags);
    ~CStreamingSound() override;

    HRESULT Play(BOOL loop, LONG volume) override;
    HRESULT Stop() override;

    // One refill pass; the thread calls it every kRefillPeriodMs while the sound plays.
    HRESULT Refill();

    bool IsStreaming() const { return m_threadState->IsRunning(); }
    bool HasThread() const { return m_threadState->HasThread(); }
    // The refill thread writes these: read them only while no thread runs.
    DWORD GetWriteOffset() const { return m_writeOffset; }
    DWORD GetProgress() const { return m_progress; }

    static constexpr DWORD kRefillPeriodMs = 34;

private:
    static unsigned __stdcall StreamingSoundThread(void* argument);

    DWORD m_writeOffset;
    StreamThreadState* m_threadState;
    // Bytes played since the start of the current pass through the file.
    DWORD m_progress;
    DWORD m_lastPosition;
};
