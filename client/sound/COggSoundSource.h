/*
 * Declares a sound source that reads Ogg Vorbis files through the CSoundSource interface and owns
 * its decoder.
 */
#pragma once

#include "client/sound/CSoundSource.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

// An Ogg Vorbis file decoded to 16-bit little-endian PCM.
class COggSoundSource : public CSoundSource
{
public:
    COggSoundSource();
    ~COggSoundSource() override;

    HRESULT Open(const char* path) override;
    HRESULT OpenFromMemory(const BYTE* data, DWORD size, const WAVEFORMATEX* format) override;
    HRESULT Close() override;
    HRESULT Read(BYTE* buffer, DWORD size, DWORD* bytesRead) override;
    HRESULT Rewind() override;
    BOOL IsAtEnd() override;

private:
    // Belongs to m_vorbis once ov_open succeeds; ov_clear then closes it.
    FILE* m_file;
    OggVorbis_File* m_vorbis;
    vorbis_info* m_info;
    BOOL m_atEnd;
};
