/*
 * Plays the part of DirectSound for tests. A test makes a device, Create hands that device to the
 * code under test, and the buffers it makes record their calls and answer from scripted values.
 * Each buffer guards its own state with its own mutex, while the device takes no lock. The device
 * owns its buffers through unique_ptr, so the pointers it gives out die with it, whatever their
 * reference counts say.
 */
#include "tests/support/platform/ScriptedDirectSound.h"

#include <algorithm>
#include <cstring>

ScriptedDirectSound* ScriptedDirectSound::s_current = nullptr;
std::atomic<int> ScriptedSoundBuffer::s_playSequence{ 0 };

// Filling with 0xAB lets a test tell bytes that were never written from zeros written as silence.
ScriptedSoundBuffer::ScriptedSoundBuffer(DWORD size, DWORD capsSize)
    : m_memory(std::make_shared<std::vector<BYTE>>(size, 0xAB)), m_capsSize(capsSize)
{
}

// Only the memory and the reported size carry over; status, volume, lock state, scripts and counts
// start fresh. The shared_ptr keeps the memory alive whichever buffer goes first. The unnamed int
// only sets this constructor apart from a copy constructor.
ScriptedSoundBuffer::ScriptedSoundBuffer(const ScriptedSoundBuffer& original, int)
    : m_memory(original.m_memory), m_capsSize(original.m_capsSize)
{
}

void ScriptedSoundBuffer::QueuePositions(std::initializer_list<DWORD> positions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_positions.insert(m_positions.end(), positions.begin(), positions.end());
}

void ScriptedSoundBuffer::SetLost(bool lost)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = lost ? (m_status | DSBSTATUS_BUFFERLOST) : (m_status & ~DSBSTATUS_BUFFERLOST);
}

HRESULT ScriptedSoundBuffer::GetCaps(LPDSBCAPS caps)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A non-zero m_capsSize changes only what is reported here. Lock still checks against the real
    // memory size.
    caps->dwBufferBytes = m_capsSize != 0 ? m_capsSize : static_cast<DWORD>(m_memory->size());
    caps->dwFlags = 0;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::GetCurrentPosition(LPDWORD play, LPDWORD write)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each call uses up one queued position, even when both pointers are null. With 100 and 200
    // queued, three calls give 100, 200, 200; before anything is queued the answer is 0.
    if (!m_positions.empty())
    {
        m_position = m_positions.front();
        m_positions.pop_front();
    }
    if (play != nullptr)
        *play = m_position;
    if (write != nullptr)
        *write = m_position;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::GetVolume(LPLONG volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *volume = m_volume;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::GetStatus(LPDWORD status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *status = m_status;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstSize, LPVOID* second,
                                  LPDWORD secondSize, DWORD flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the scripted failure and the range checks, so LockCalls includes refused
    // attempts.
    ++m_locks;
    m_lastLockThread = GetCurrentThreadId();
    if (FAILED(lockAnswer))
        return lockAnswer;
    DWORD size = static_cast<DWORD>(m_memory->size());
    if (flags & DSBLOCK_ENTIREBUFFER)
    {
        offset = 0;
        bytes = size;
    }
    // One lock at a time: a second is refused until Unlock. A zero-sized buffer, such as the
    // primary one, refuses every lock because no offset is below its size.
    if (offset >= size || bytes > size || m_locked)
        return DSERR_INVALIDPARAM;
    // A range past the end wraps to the start. With size 100, offset 80 and 50 bytes, the first
    // part is the 20 bytes at 80 and the second the 30 bytes at 0. A caller that passes no second
    // pointer can't lock such a range.
    DWORD head = std::min(bytes, size - offset);
    *first = m_memory->data() + offset;
    *firstSize = head;
    if (second != nullptr)
    {
        *second = bytes > head ? m_memory->data() : nullptr;
        *secondSize = bytes - head;
    }
    else if (bytes > head)
    {
        return DSERR_INVALIDPARAM;
    }
    m_locked = true;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::Play(DWORD, DWORD priority, DWORD flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FAILED(playAnswer))
        return playAnswer;
    // The volume is captured at this moment, so a later SetVolume doesn't alter the record. The
    // sequence is atomic because buffers with different mutexes share it.
    m_plays.push_back(PlayCall{ priority, flags, m_volume, ++s_playSequence });
    m_status |= DSBSTATUS_PLAYING;
    if (flags & DSBPLAY_LOOPING)
        m_status |= DSBSTATUS_LOOPING;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copies the fixed structure only, not extra format bytes that may follow it.
    m_format = *format;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::SetVolume(LONG volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // DirectSound volume is attenuation, so 0 is the loudest value. A refused value leaves the
    // former volume in place.
    if (volume > 0 || volume < DSBVOLUME_MIN)
        return DSERR_INVALIDPARAM;
    m_volume = volume;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::SetPan(LONG)
{
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::SetFrequency(DWORD)
{
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_stops;
    // The lost flag is kept: only Restore or SetLost clears it.
    m_status &= ~(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The pointers are ignored because Lock gave direct access to m_memory, leaving nothing to
    // copy back.
    if (!m_locked)
        return DSERR_INVALIDPARAM;
    m_locked = false;
    return DS_OK;
}

HRESULT ScriptedSoundBuffer::Restore()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_restores;
    if (!restoreAnswers.empty())
    {
        HRESULT answer = restoreAnswers.front();
        restoreAnswers.pop_front();
        // A queued DSERR_BUFFERLOST leaves the buffer lost. With two of them queued, the third
        // call is the one that clears the flag.
        if (answer == DSERR_BUFFERLOST)
            return answer;
    }
    m_status &= ~DSBSTATUS_BUFFERLOST;
    return DS_OK;
}

std::vector<BYTE> ScriptedSoundBuffer::Bytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so later refills don't change what the test holds.
    return *m_memory;
}

std::vector<ScriptedSoundBuffer::PlayCall> ScriptedSoundBuffer::PlayCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plays;
}

bool ScriptedSoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (m_status & DSBSTATUS_PLAYING) != 0;
}

int ScriptedSoundBuffer::StopCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stops;
}

int ScriptedSoundBuffer::LockCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locks;
}

DWORD ScriptedSoundBuffer::LastLockThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLockThread;
}

int ScriptedSoundBuffer::RestoreCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_restores;
}

LONG ScriptedSoundBuffer::Volume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

WAVEFORMATEX ScriptedSoundBuffer::Format() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

bool ScriptedSoundBuffer::IsLocked() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locked;
}

// Devices nest: the newest becomes current and remembers the one before it. They must be destroyed
// in reverse order for the right one to come back.
ScriptedDirectSound::ScriptedDirectSound() : m_previous(s_current)
{
    s_current = this;
}

ScriptedDirectSound::~ScriptedDirectSound()
{
    s_current = m_previous;
}

HRESULT WINAPI ScriptedDirectSound::Create(LPCGUID, LPDIRECTSOUND8* sound, LPUNKNOWN)
{
    *sound = nullptr;
    if (s_current == nullptr)
        return DSERR_NODRIVER;
    if (FAILED(s_current->createAnswer))
        return s_current->createAnswer;
    s_current->AddRef();
    *sound = s_current;
    return DS_OK;
}

HRESULT ScriptedDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC description, LPLPDIRECTSOUNDBUFFER buffer, IUnknown*)
{
    *buffer = nullptr;
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER)
    {
        if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr)
            return DSERR_INVALIDPARAM;
        primary.reset(new ScriptedSoundBuffer(0));
        primary->AddRef();
        *buffer = primary.get();
        return DS_OK;
    }
    BufferRequest request = { description->dwFlags, description->dwBufferBytes, {}, description->guid3DAlgorithm };
    if (description->lpwfxFormat != nullptr)
        request.format = *description->lpwfxFormat;
    // Recorded before any answer is chosen, so refused requests show up too. Primary buffers
    // return earlier and use up no queued answer.
    requests.push_back(request);
    HRESULT answer = DS_OK;
    if (!bufferAnswers.empty())
    {
        answer = bufferAnswers.front();
        bufferAnswers.pop_front();
    }
    if (FAILED(answer))
        return answer;
    // A queued success doesn't skip these checks.
    if (description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX ||
        description->lpwfxFormat == nullptr)
        return DSERR_INVALIDPARAM;
    DWORD caps = (description->dwFlags & DSBCAPS_GETCURRENTPOSITION2) ? capsSize : 0;
    // The vector may move its unique_ptrs as it grows, but the buffers stay put, so pointers
    // already handed out remain valid.
    buffers.emplace_back(new ScriptedSoundBuffer(description->dwBufferBytes, caps));
    buffers.back()->AddRef();
    *buffer = buffers.back().get();
    return answer;
}

HRESULT ScriptedDirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPLPDIRECTSOUNDBUFFER duplicate)
{
    ++duplicateCalls;
    *duplicate = nullptr;
    if (FAILED(duplicateAnswer))
        return duplicateAnswer;
    // The cast requires that original is a ScriptedSoundBuffer; the 0 selects the duplicating
    // constructor.
    buffers.emplace_back(new ScriptedSoundBuffer(*static_cast<ScriptedSoundBuffer*>(original), 0));
    buffers.back()->AddRef();
    *duplicate = buffers.back().get();
    return DS_OK;
}

HRESULT ScriptedDirectSound::SetCooperativeLevel(HWND window, DWORD level)
{
    // Stored even when the scripted answer is a failure.
    cooperativeWindow = window;
    cooperativeLevel = level;
    return cooperativeAnswer;
}
