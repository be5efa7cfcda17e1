#pragma once

#include "engine/include/KepPlatform.h"

#include <mmsystem.h>

// After mmsystem.h: it declares the wave formats dsound.h uses.
#include <dsound.h>

class CSoundSource;

// One effect sound: several DirectSound buffers holding the same data, so plays can overlap.
class CSound
{
public:
    // Takes the buffers (the array is copied) and the source; fills buffer 0 from the source.
    CSound(IDirectSoundBuffer** buffers, DWORD bufferSize, DWORD bufferCount, CSoundSource* source,
           DWORD creationFlags);
    virtual ~CSound();

    virtual HRESULT Play(BOOL loop, LONG volume);
    virtual HRESULT Stop();

    HRESULT PlayBuffer(DWORD priority, DWORD playFlags, LONG volume, LONG frequency, LONG pan);
    IDirectSoundBuffer* FindFreeBuffer();
    HRESULT RestoreLostBuffer(IDirectSoundBuffer* buffer, BOOL* restored);
    HRESULT FillBuffer(IDirectSoundBuffer* buffer, BOOL repeat);
    BOOL IsPlaying();

    BOOL IsLooping() const { return m_loop; }
    CSoundSource* GetSource() const { return m_source; }
    DWORD GetBufferCount() const { return m_bufferCount; }
    IDirectSoundBuffer* GetBuffer(DWORD index) const { return index < m_bufferCount ? m_buffers[index] : nullptr; }

    // DirectSound may answer "lost" for as long as another application holds the device;
    // the main thread gives up after this many restore attempts 10 ms apart.
    static constexpr int kMaxRestoreAttempts = 10;

protected:
    IDirectSoundBuffer** m_buffers;
    DWORD m_bufferSize;
    DWORD m_bufferCount;
    DWORD m_creationFlags;
    CSoundSource* m_source;
    BOOL m_loop;

private:
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;
};
