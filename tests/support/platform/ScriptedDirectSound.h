#pragma once

#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <mmsystem.h>

// After mmsystem.h: it declares the wave formats dsound.h uses.
#include <dsound.h>

// The DirectSound headers give these interfaces no __uuidof.
__CRT_UUID_DECL(IDirectSound8, 0xc50a7e93, 0xf395, 0x4834, 0x9e, 0xf6, 0x7f, 0xa9, 0x9d, 0xe5, 0x09, 0x66)
__CRT_UUID_DECL(IDirectSoundBuffer, 0x279afa85, 0x4981, 0x11ce, 0xa5, 0x21, 0x00, 0x20, 0xaf, 0x0b, 0xe5, 0x60)

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A DirectSound buffer over plain memory. Play sets the playing status, Stop clears it; the
// play position comes from a script. Duplicates share the memory. Safe to call from a refill
// thread while the test reads it. Release never deletes it.
class ScriptedSoundBuffer : public ScriptedUnknown<IDirectSoundBuffer>
{
public:
    struct PlayCall
    {
        DWORD priority;
        DWORD flags;
        LONG volume;
        // Counts every Play of every buffer, so plays of different buffers can be put in order.
        int sequence;
    };

    explicit ScriptedSoundBuffer(DWORD size, DWORD capsSize = 0);
    // A duplicate: shares the original's memory, as DuplicateSoundBuffer's result does.
    ScriptedSoundBuffer(const ScriptedSoundBuffer& original, int duplicate);

    // GetCurrentPosition answers these in order and repeats the last one.
    void QueuePositions(std::initializer_list<DWORD> positions);
    void SetLost(bool lost);

    STDMETHOD(GetCaps)(LPDSBCAPS caps) override;
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override;
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetVolume)(LPLONG volume) override;
    STDMETHOD(GetPan)(LPLONG) override { return E_NOTIMPL; }
    STDMETHOD(GetFrequency)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetStatus)(LPDWORD status) override;
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(Lock)
    (DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstSize, LPVOID* second, LPDWORD secondSize,
     DWORD flags) override;
    STDMETHOD(Play)(DWORD reserved, DWORD priority, DWORD flags) override;
    STDMETHOD(SetCurrentPosition)(DWORD) override { return DS_OK; }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX format) override;
    STDMETHOD(SetVolume)(LONG volume) override;
    STDMETHOD(SetPan)(LONG pan) override;
    STDMETHOD(SetFrequency)(DWORD frequency) override;
    STDMETHOD(Stop)() override;
    STDMETHOD(Unlock)(LPVOID first, DWORD firstSize, LPVOID second, DWORD secondSize) override;
    STDMETHOD(Restore)() override;

    DWORD Size() const { return static_cast<DWORD>(m_memory->size()); }
    std::vector<BYTE> Bytes() const;
    std::vector<PlayCall> PlayCalls() const;
    bool IsPlaying() const;
    int StopCalls() const;
    int LockCalls() const;
    // The thread that made the latest Lock call (0 before any).
    DWORD LastLockThread() const;
    int RestoreCalls() const;
    LONG Volume() const;
    WAVEFORMATEX Format() const;
    bool IsLocked() const;

    // Restore answers these in order, then DS_OK (which also clears the lost status).
    std::deque<HRESULT> restoreAnswers;
    HRESULT lockAnswer = DS_OK;
    HRESULT playAnswer = DS_OK;

private:
    static std::atomic<int> s_playSequence;
    mutable std::mutex m_mutex;
    std::shared_ptr<std::vector<BYTE>> m_memory;
    DWORD m_capsSize;
    DWORD m_status = 0;
    std::deque<DWORD> m_positions;
    DWORD m_position = 0;
    std::vector<PlayCall> m_plays;
    LONG m_volume = 0;
    WAVEFORMATEX m_format = {};
    int m_stops = 0;
    int m_locks = 0;
    DWORD m_lastLockThread = 0;
    int m_restores = 0;
    bool m_locked = false;
};

// An IDirectSound8 that makes scripted buffers and keeps them until it goes.
class ScriptedDirectSound : public ScriptedUnknown<IDirectSound8>
{
public:
    ScriptedDirectSound();
    ~ScriptedDirectSound();

    // Hands out the current scripted device; the signature of DirectSoundCreate8.
    static HRESULT WINAPI Create(LPCGUID device, LPDIRECTSOUND8* sound, LPUNKNOWN outer);

    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC description, LPLPDIRECTSOUNDBUFFER buffer, IUnknown* outer) override;
    STDMETHOD(GetCaps)(LPDSCAPS) override { return E_NOTIMPL; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER duplicate) override;
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD level) override;
    STDMETHOD(Compact)() override { return DS_OK; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
    STDMETHOD(VerifyCertification)(LPDWORD) override { return E_NOTIMPL; }

    struct BufferRequest
    {
        DWORD flags;
        DWORD bytes;
        WAVEFORMATEX format;
        GUID algorithm;
    };

    // Every buffer made, in order, duplicates included; the primary buffer is apart.
    std::vector<std::unique_ptr<ScriptedSoundBuffer>> buffers;
    std::vector<BufferRequest> requests;
    std::unique_ptr<ScriptedSoundBuffer> primary;
    // Streaming buffers report this size to GetCaps when non-zero (real devices may round).
    DWORD capsSize = 0;
    HRESULT createAnswer = DS_OK;
    // Answers of CreateSoundBuffer for secondary buffers, in order; then DS_OK.
    std::deque<HRESULT> bufferAnswers;
    HRESULT duplicateAnswer = DS_OK;
    HRESULT cooperativeAnswer = DS_OK;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeLevel = 0;
    int duplicateCalls = 0;

private:
    static ScriptedDirectSound* s_current;
    ScriptedDirectSound* m_previous;
};
