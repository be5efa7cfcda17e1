#pragma once

#include "engine/include/KepPlatform.h"

// mmsystem.h renames PlaySound to PlaySoundA; included here so every caller agrees on the name.
#include <mmsystem.h>

// After mmsystem.h: it declares the wave formats dsound.h uses.
#include <dsound.h>

#include <cstdio>
#include <string>
#include <vector>

class CSound;
class CSoundSource;
class CStreamingSound;

struct DelayedSoundPlay
{
    float elapsed;
    float delay;
    int index;
    int loop;
};

// The client's one object for audio: the DirectSound device, the effect sounds of the sound
// list, one streamed music track and the two volumes (held in hundredths of a decibel).
class CSoundManager
{
public:
    typedef HRESULT(WINAPI* DirectSoundCreateFunction)(LPCGUID device, LPDIRECTSOUND8* sound, LPUNKNOWN outer);

    static constexpr int kBGMKindCount = 7;
    static constexpr int kMaxSoundCount = 4096;
    static constexpr int kEffectBufferCount = 8;
    static constexpr int kSilentAttenuation = -10000;

    // Public so tests can make fresh managers; the game uses GetInstance only.
    CSoundManager();
    ~CSoundManager();

    static CSoundManager* GetInstance();

    // The region folder name tried first for every sound-list entry (empty: none).
    void SetRegionFolder(const char* folder) { m_regionFolder = folder != nullptr ? folder : ""; }
    // The EnableBGM switch of the client configuration.
    void SetBGMEnabled(bool enabled) { m_bgmEnabled = enabled; }
    // Tests put a scripted device behind this; null restores DirectSoundCreate8.
    void SetDirectSoundCreate(DirectSoundCreateFunction create);

    HRESULT Initialize(HWND window, DWORD cooperativeLevel);
    HRESULT SetPrimaryBufferFormat(DWORD channels, DWORD rate, DWORD bits);
    bool LoadSoundFileList(const char* path);

    HRESULT CreateSound(CSound** sound, const char* path, DWORD creationFlags, GUID algorithm3D, DWORD bufferCount);
    HRESULT CreateSoundBuffers(CSound** sound, CSoundSource* source, DWORD creationFlags, GUID algorithm3D,
                               DWORD bufferCount);
    HRESULT CreateStreamingSound(CStreamingSound** sound, const char* path, DWORD creationFlags, GUID algorithm3D);
    HRESULT CreateStreamingBuffer(CStreamingSound** sound, CSoundSource* source, DWORD creationFlags, GUID algorithm3D);
    // Reads lines until one does not start with '#'; false at the end of the file.
    static bool ReadListLine(char* line, FILE* file);

    void PlaySound(int index, BOOL loop);
    void StopSound(int index);
    void PlaySoundDelayed(float delaySeconds, int index, BOOL loop);
    void StopAllSounds();
    void ReleaseAllSounds();

    HRESULT PlayBGM(int kind, BOOL loop);
    HRESULT PlayBGMFile(const char* path, BOOL loop);
    void StopBGM();

    void SetEffectVolume(int percent);
    void SetEffectAttenuation(int attenuation);
    int GetEffectVolume() const;
    void SetBGMVolume(int percent);
    void ChangeBGMVolume(int percent, bool deferred);
    int GetBGMVolume() const;

    void Update(float seconds);

    static int PercentToAttenuation(int percent);
    static int AttenuationToPercent(int attenuation);
    // Null outside 0..kBGMKindCount-1.
    static const char* GetBGMFile(int kind);

    IDirectSound8* GetDevice() const { return m_device; }
    CStreamingSound* GetBGM() const { return m_bgm; }
    int GetBGMKind() const { return m_bgmKind; }
    int GetBGMAttenuation() const { return m_bgmAttenuation; }
    int GetEffectAttenuation() const { return m_effectAttenuation; }
    bool IsListLoaded() const { return m_listLoaded != 0; }
    size_t GetSoundCount() const { return m_sounds.size(); }
    CSound* GetSound(int index) const;
    size_t GetDelayedPlayCount() const { return m_delayedPlays.size(); }

private:
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    bool ReadSoundList(FILE* file);
    bool FindSoundFile(const char* name, char* path);

    IDirectSound8* m_device;
    CStreamingSound* m_bgm;
    int m_bgmAttenuation;
    int m_bgmKind;
    std::vector<CSound*> m_sounds;
    std::vector<DelayedSoundPlay*> m_delayedPlays;
    BYTE m_listLoaded;
    int m_effectAttenuation;
    int m_pendingBGMPercent;
    float m_pendingBGMSeconds;

    std::string m_regionFolder;
    bool m_bgmEnabled;
    DirectSoundCreateFunction m_createDirectSound;
};
