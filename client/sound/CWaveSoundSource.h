#pragma once

#include "CSoundSource.h"

#include <vector>

// A RIFF WAVE file read through the multimedia I/O functions.
class CWaveSoundSource : public CSoundSource
{
public:
    CWaveSoundSource();
    ~CWaveSoundSource() override;

    HRESULT Open(const char* path) override;
    HRESULT OpenFromMemory(const BYTE* data, DWORD size, const WAVEFORMATEX* format) override;
    HRESULT Close() override;
    HRESULT Read(BYTE* buffer, DWORD size, DWORD* bytesRead) override;
    HRESULT Rewind() override;
    BOOL IsAtEnd() override;

private:
    HRESULT OpenResource(const char* name);
    HRESULT ReadHeader();
    HRESULT ReadMemory(BYTE* buffer, DWORD size, DWORD* bytesRead);

    HMMIO m_mmio;
    // Its size counts the bytes still unread.
    MMCKINFO m_dataChunk;
    MMCKINFO m_riffChunk;
    std::vector<BYTE> m_resourceCopy;
};
