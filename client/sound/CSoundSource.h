#pragma once

#include "KepPlatform.h"

#include <mmsystem.h>

// Decoded PCM audio read from a file.
class CSoundSource
{
public:
    CSoundSource();
    virtual ~CSoundSource();

    virtual HRESULT Open(const char* path) = 0;
    // Memory mode: size bytes of PCM at data in the given format, both kept by the caller (not
    // copied) until the source is closed or opened again. Nothing in the client plays from memory.
    virtual HRESULT OpenFromMemory(const BYTE* data, DWORD size, const WAVEFORMATEX* format) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT Read(BYTE* buffer, DWORD size, DWORD* bytesRead) = 0;
    virtual HRESULT Rewind() = 0;
    virtual BOOL IsAtEnd() = 0;
    virtual DWORD GetSize();

    const WAVEFORMATEX* GetFormat() const { return m_format; }
    // 128 for 8-bit samples, else 0.
    BYTE GetSilenceByte() const;

protected:
    // Drops the format (freed unless the caller owns it) and leaves memory mode.
    void FreeFormat();
    // FreeFormat, then memory mode over the caller's block and format (neither null).
    void EnterMemoryMode(const BYTE* data, DWORD size, const WAVEFORMATEX* format);
    void ForgetMemoryBlock();

    WAVEFORMATEX* m_format;
    BOOL m_memoryMode;
    const BYTE* m_memoryStart;
    const BYTE* m_memoryPosition;
    DWORD m_memorySize;
    DWORD m_size;

private:
    CSoundSource(const CSoundSource&) = delete;
    CSoundSource& operator=(const CSoundSource&) = delete;
};
