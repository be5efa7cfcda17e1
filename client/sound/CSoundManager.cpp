/*
 * Owns the DirectSound device, the numbered effect sounds and the one streamed music track.
 * Initialize has to succeed first; LoadSoundFileList then builds the effects from a text list, and
 * a sound's position in that list is the index used to play it. Effects are loaded whole from wave
 * files into several buffers, while music is streamed from Ogg files. Update must be called
 * regularly with the elapsed seconds, because delayed effects and deferred music volume changes
 * are carried out there. Volumes come in as percentages and are stored as DirectSound
 * attenuations.
 */
#include "client/sound/CSoundManager.h"

#include "client/sound/COggSoundSource.h"
#include "client/sound/CSound.h"
#include "client/sound/CStreamingSound.h"
#include "client/sound/CWaveSoundSource.h"

#include <cmath>
#include <cstring>

namespace
{
// The %511s widths in ReadSoundList are this size less the terminator, so the two must change
// together.
const int kListLineSize = 512;
const int kPathSize = MAX_PATH;
const float kBGMVolumeDelaySeconds = 0.2f;

// Indexed by the kind given to PlayBGM, so the order must not change on its own.
const char* const kBGMFiles[CSoundManager::kBGMKindCount] = {
    "Res/sound/BGM_LobbyGame.ogg", "Res/sound/BGM_Waiting_Room.ogg", "Res/sound/BGM_QuestMap.ogg",
    "Res/sound/BGM_game_win.ogg",  "Res/sound/BGM_game_lose.ogg",    "Res/sound/BGM_Shop.ogg",
    "Res/sound/BGM_My_Home.ogg",
};

// List names are single file names below the sound folder.
bool IsPlainFileName(const char* name)
{
    // The name is joined to the sound folder, and these forms could lead out of it: "hit.wav"
    // passes, "..\hit.wav" and "c:hit.wav" do not.
    if (name[0] == '\0' || name[0] == '/' || name[0] == '\\')
        return false;
    return std::strstr(name, "..") == nullptr && std::strchr(name, ':') == nullptr;
}
}

// A m_bgmKind of -1 stands for no current kind. The starting music attenuation of -1500
// corresponds to about 17 percent.
CSoundManager::CSoundManager()
    : m_device(nullptr), m_bgm(nullptr), m_bgmAttenuation(-1500), m_bgmKind(-1), m_listLoaded(0),
      m_effectAttenuation(0), m_pendingBGMPercent(0), m_pendingBGMSeconds(0.0f), m_bgmEnabled(true),
      m_createDirectSound(DirectSoundCreate8)
{
}

CSoundManager::~CSoundManager()
{
    // The sounds and the music hold buffers made by the device, so they go before it.
    ReleaseAllSounds();
    delete m_bgm;
    m_bgm = nullptr;
    if (m_device != nullptr)
    {
        m_device->Release();
        m_device = nullptr;
    }
}

CSoundManager* CSoundManager::GetInstance()
{
    static CSoundManager instance;
    return &instance;
}

void CSoundManager::SetDirectSoundCreate(DirectSoundCreateFunction create)
{
    // Null puts the standard DirectSoundCreate8 back; a replacement takes effect at the next
    // Initialize.
    m_createDirectSound = create != nullptr ? create : DirectSoundCreate8;
}

HRESULT CSoundManager::Initialize(HWND window, DWORD cooperativeLevel)
{
    if (m_device != nullptr)
    {
        m_device->Release();
        m_device = nullptr;
    }
    IDirectSound8* device = nullptr;
    HRESULT result = m_createDirectSound(nullptr, &device, nullptr);
    if (FAILED(result))
        return result;
    result = device->SetCooperativeLevel(window, cooperativeLevel);
    if (FAILED(result))
    {
        device->Release();
        return result;
    }
    // Stored only once both steps have succeeded, so the null tests elsewhere also cover a failed
    // start.
    m_device = device;
    return S_OK;
}

HRESULT CSoundManager::SetPrimaryBufferFormat(DWORD channels, DWORD rate, DWORD bits)
{
    if (m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    HRESULT result = m_device->CreateSoundBuffer(&description, &primary, nullptr);
    if (FAILED(result))
        return result;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes per frame of all channels: 16 bits and 2 channels give 16 / 8 * 2 = 4, and at 44100 Hz
    // that makes 176400 bytes per second.
    format.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    result = primary->SetFormat(&format);
    primary->Release();
    return FAILED(result) ? result : S_OK;
}

bool CSoundManager::ReadListLine(char* line, FILE* file)
{
    // Lines starting with '#' are comments and are skipped; false means the file has no further
    // line.
    do
    {
        if (std::fgets(line, kListLineSize, file) == nullptr)
            return false;
        // The rest of a longer line is dropped: read as a line of its own it could pass for an entry.
        if (std::strchr(line, '\n') == nullptr)
        {
            // A last line without a line feed also gets here, and the loop then ends at once at
            // the end of the file.
            int character;
            while ((character = std::fgetc(file)) != EOF && character != '\n')
            {
            }
        }
    } while (line[0] == '#');
    return true;
}

bool CSoundManager::LoadSoundFileList(const char* path)
{
    if (m_device == nullptr || path == nullptr)
        return false;
    // A second load replaces the list; appending would shift every index.
    ReleaseAllSounds();
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    bool loaded = ReadSoundList(file);
    std::fclose(file);
    if (!loaded)
    {
        // Sounds made before the faulty line are dropped too: a list loads completely or not at
        // all.
        ReleaseAllSounds();
        return false;
    }
    m_listLoaded = 1;
    return true;
}

// Expects three header lines, namely a fixed marker, a word with version 1 and a word with the
// number of sounds, followed by one "index name" line per sound. A mismatch ends the reading with
// false and leaves the clean-up to LoadSoundFileList.
bool CSoundManager::ReadSoundList(FILE* file)
{
    char line[kListLineSize];
    char word[kListLineSize];
    if (!ReadListLine(line, file) || std::sscanf(line, "%511s", word) != 1 || std::strcmp(word, "ZOP_STUDIO") != 0)
        return false;
    int version = 0;
    if (!ReadListLine(line, file) || std::sscanf(line, "%511s %d", word, &version) != 2 || version != 1)
        return false;
    int count = 0;
    if (!ReadListLine(line, file) || std::sscanf(line, "%511s %d", word, &count) != 2)
        return false;
    // Just the upper end is tested: with a count of zero or less the loop does not run, and the
    // list loads empty.
    if (count > kMaxSoundCount)
        return false;

    for (int expected = 0; expected < count; ++expected)
    {
        int index = -1;
        char name[kListLineSize] = {};
        if (!ReadListLine(line, file) || std::sscanf(line, "%d %511s", &index, name) != 2)
            return false;
        // Indexes must run 0, 1, 2 and so on without gaps, because each sound is appended to
        // m_sounds and later found by that position.
        if (index != expected || !IsPlainFileName(name))
            return false;
        char soundPath[kPathSize];
        if (!FindSoundFile(name, soundPath))
            return false;
        CSound* sound = nullptr;
        // Volume control has to be requested here, or CSound would ignore the effect volume. The
        // buffer count sets how many plays of one effect can overlap.
        if (FAILED(CreateSound(&sound, soundPath, DSBCAPS_CTRLVOLUME, GUID_NULL, kEffectBufferCount)))
        {
            delete sound;
            return false;
        }
        m_sounds.push_back(sound);
    }
    return true;
}

// Looks in the region's folder first and then in the common one, opening the file just to see
// whether it exists. On true, path holds the file that was found; it must have room for kPathSize
// characters.
bool CSoundManager::FindSoundFile(const char* name, char* path)
{
    if (!m_regionFolder.empty())
    {
        int length = std::snprintf(path, kPathSize, "Res/Sound/%s/%s", m_regionFolder.c_str(), name);
        // A region path that would be cut off is not tried, and the search goes on in the common
        // folder.
        if (length > 0 && length < kPathSize)
        {
            FILE* file = std::fopen(path, "rb");
            if (file != nullptr)
            {
                std::fclose(file);
                return true;
            }
        }
    }
    int length = std::snprintf(path, kPathSize, "Res/Sound/%s", name);
    if (length <= 0 || length >= kPathSize)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// On success the new sound owns the source. If opening the file or making the buffers fails, the
// source is deleted here and *sound stays null.
HRESULT CSoundManager::CreateSound(CSound** sound, const char* path, DWORD creationFlags, GUID algorithm3D,
                                   DWORD bufferCount)
{
    if (m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    if (path == nullptr || sound == nullptr || bufferCount == 0)
        return E_INVALIDARG;
    *sound = nullptr;
    CWaveSoundSource* source = new CWaveSoundSource();
    HRESULT result = source->Open(path);
    if (SUCCEEDED(result))
        result = CreateSoundBuffers(sound, source, creationFlags, algorithm3D, bufferCount);
    if (FAILED(result))
    {
        delete source;
        return result;
    }
    return S_OK;
}

// Takes over the source only on success; after a failure it still belongs to the caller, which has
// to delete it.
HRESULT CSoundManager::CreateSoundBuffers(CSound** sound, CSoundSource* source, DWORD creationFlags, GUID algorithm3D,
                                          DWORD bufferCount)
{
    if (m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    if (sound == nullptr || source == nullptr || bufferCount == 0)
        return E_INVALIDARG;
    if (source->GetSize() == 0 || source->GetFormat() == nullptr)
        return E_FAIL;

    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = creationFlags;
    description.dwBufferBytes = source->GetSize();
    description.lpwfxFormat = const_cast<WAVEFORMATEX*>(source->GetFormat());
    description.guid3DAlgorithm = algorithm3D;

    // Starting with null pointers lets the clean-up below tell which buffers were really made.
    std::vector<IDirectSoundBuffer*> buffers(bufferCount, nullptr);
    HRESULT result = m_device->CreateSoundBuffer(&description, &buffers[0], nullptr);
    HRESULT reported = S_OK;
    // This is a success code: the buffer exists, but without the requested 3D algorithm. It is
    // remembered because result is overwritten while the other buffers are made.
    if (result == DS_NO_VIRTUALIZATION)
        reported = result;
    else if (FAILED(result))
        return result;

    for (DWORD index = 1; index < bufferCount; ++index)
    {
        // DirectSound cannot duplicate a buffer that has effects control, so those are created one
        // by one. Duplicates share the memory of the first buffer.
        if (creationFlags & DSBCAPS_CTRLFX)
            result = m_device->CreateSoundBuffer(&description, &buffers[index], nullptr);
        else
            result = m_device->DuplicateSoundBuffer(buffers[0], &buffers[index]);
        if (FAILED(result))
        {
            for (IDirectSoundBuffer* made : buffers)
            {
                if (made != nullptr)
                    made->Release();
            }
            return result;
        }
    }
    *sound = new CSound(buffers.data(), source->GetSize(), bufferCount, source, creationFlags);
    return reported;
}

// Follows the ownership rule of CreateSound: the source goes to the new sound on success and is
// deleted here on failure.
HRESULT CSoundManager::CreateStreamingSound(CStreamingSound** sound, const char* path, DWORD creationFlags,
                                            GUID algorithm3D)
{
    if (m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    if (path == nullptr || sound == nullptr)
        return E_INVALIDARG;
    *sound = nullptr;
    COggSoundSource* source = new COggSoundSource();
    HRESULT result = source->Open(path);
    if (SUCCEEDED(result))
        result = CreateStreamingBuffer(sound, source, creationFlags, algorithm3D);
    if (FAILED(result))
    {
        delete source;
        return result;
    }
    return S_OK;
}

HRESULT CSoundManager::CreateStreamingBuffer(CStreamingSound** sound, CSoundSource* source, DWORD creationFlags,
                                             GUID algorithm3D)
{
    if (m_device == nullptr)
        return CO_E_NOTINITIALIZED;
    if (sound == nullptr || source == nullptr)
        return E_INVALIDARG;
    const WAVEFORMATEX* format = source->GetFormat();
    if (format == nullptr || format->nAvgBytesPerSec == 0)
        return E_FAIL;

    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    // Asks DirectSound for the more accurate play position.
    description.dwFlags = creationFlags | DSBCAPS_GETCURRENTPOSITION2;
    // The buffer lasts one second however long the track is: 176400 bytes for 16-bit stereo at
    // 44100 Hz.
    description.dwBufferBytes = format->nAvgBytesPerSec;
    description.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
    description.guid3DAlgorithm = algorithm3D;
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT result = m_device->CreateSoundBuffer(&description, &buffer, nullptr);
    if (FAILED(result))
        return result;
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    // The size is read back from the buffer, and this value, not the requested one, goes to the
    // streaming sound.
    result = buffer->GetCaps(&caps);
    if (FAILED(result) || caps.dwBufferBytes == 0)
    {
        buffer->Release();
        return FAILED(result) ? result : E_FAIL;
    }
    *sound = new CStreamingSound(buffer, caps.dwBufferBytes, source, creationFlags);
    return S_OK;
}

CSound* CSoundManager::GetSound(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_sounds.size())
        return nullptr;
    return m_sounds[index];
}

void CSoundManager::PlaySound(int index, BOOL loop)
{
    // At the silent level an effect is not started at all, so turning the volume up later does not
    // bring it in midway.
    if (!m_listLoaded || m_device == nullptr || m_effectAttenuation <= kSilentAttenuation)
        return;
    CSound* sound = GetSound(index);
    if (sound != nullptr)
        sound->Play(loop, m_effectAttenuation);
}

void CSoundManager::StopSound(int index)
{
    if (!m_listLoaded || m_device == nullptr)
        return;
    CSound* sound = GetSound(index);
    if (sound != nullptr)
        sound->Stop();
}

void CSoundManager::PlaySoundDelayed(float delaySeconds, int index, BOOL loop)
{
    if (!m_listLoaded || m_device == nullptr)
        return;
    // The index is not checked until Update passes it to PlaySound, where an unknown one plays
    // nothing. The queue owns the entry.
    m_delayedPlays.push_back(new DelayedSoundPlay{ 0.0f, delaySeconds, index, loop });
}

void CSoundManager::StopAllSounds()
{
    if (!m_listLoaded || m_device == nullptr)
        return;
    for (CSound* sound : m_sounds)
    {
        if (sound != nullptr)
            sound->Stop();
    }
    // Waiting plays are cancelled as well; otherwise they would start after everything had been
    // stopped.
    for (DelayedSoundPlay* play : m_delayedPlays)
        delete play;
    m_delayedPlays.clear();
}

// Leaves the list empty and marked as not loaded, so plays are refused until the next successful
// load.
void CSoundManager::ReleaseAllSounds()
{
    StopAllSounds();
    for (CSound* sound : m_sounds)
        delete sound;
    m_sounds.clear();
    // Without a device StopAllSounds leaves the queue alone; it must not outlive the list.
    for (DelayedSoundPlay* play : m_delayedPlays)
        delete play;
    m_delayedPlays.clear();
    m_listLoaded = 0;
}

const char* CSoundManager::GetBGMFile(int kind)
{
    return (kind >= 0 && kind < kBGMKindCount) ? kBGMFiles[kind] : nullptr;
}

HRESULT CSoundManager::PlayBGM(int kind, BOOL loop)
{
    // Asking again for the current kind leaves the track as it is; StopBGM must come first to
    // start it over.
    if (kind == m_bgmKind)
        return S_OK;
    HRESULT result = PlayBGMFile(GetBGMFile(kind), loop);
    // Set after the call, because PlayBGMFile resets m_bgmKind when it replaces a track. If
    // creating the new track fails, the kind stays -1 and the same request can be tried again.
    if (result == S_OK)
        m_bgmKind = kind;
    return result;
}

HRESULT CSoundManager::PlayBGMFile(const char* path, BOOL loop)
{
    if (!m_bgmEnabled)
        return S_OK;
    if (m_bgmKind != -1)
    {
        m_bgmKind = -1;
        if (m_bgm != nullptr)
            m_bgm->Stop();
    }
    // Kept: a silenced track stays allocated until the next one replaces it.
    if (m_bgmAttenuation <= kSilentAttenuation)
        return S_OK;
    // The old track is deleted before the new one is created, so a failure here leaves no music.
    // An unknown kind arrives as a null path and fails in CreateStreamingSound.
    delete m_bgm;
    m_bgm = nullptr;
    CStreamingSound* sound = nullptr;
    HRESULT result = CreateStreamingSound(&sound, path, DSBCAPS_CTRLVOLUME, GUID_NULL);
    if (FAILED(result))
        return result;
    m_bgm = sound;
    m_bgm->Play(loop, m_bgmAttenuation);
    return S_OK;
}

void CSoundManager::StopBGM()
{
    if (m_bgmKind == -1)
        return;
    m_bgmKind = -1;
    if (m_bgm != nullptr)
        m_bgm->Stop();
}

void CSoundManager::SetEffectVolume(int percent)
{
    SetEffectAttenuation(PercentToAttenuation(percent));
}

void CSoundManager::SetEffectAttenuation(int attenuation)
{
    m_effectAttenuation = attenuation;
    if (!m_listLoaded || m_device == nullptr)
        return;
    // The volume is applied when a play starts, so running sounds are stopped and started again
    // with their own loop setting. Overlapping plays of one sound come back as a single play.
    for (CSound* sound : m_sounds)
    {
        if (sound != nullptr && sound->IsPlaying())
        {
            sound->Stop();
            sound->Play(sound->IsLooping(), m_effectAttenuation);
        }
    }
}

int CSoundManager::GetEffectVolume() const
{
    return AttenuationToPercent(m_effectAttenuation);
}

void CSoundManager::SetBGMVolume(int percent)
{
    m_bgmAttenuation = PercentToAttenuation(percent);
    // As with the effects, a running track takes the new level by being stopped and started;
    // otherwise the stored level serves the next track.
    if (m_bgm != nullptr && m_bgm->IsPlaying())
    {
        m_bgm->Stop();
        m_bgm->Play(m_bgm->IsLooping(), m_bgmAttenuation);
    }
}

void CSoundManager::ChangeBGMVolume(int percent, bool deferred)
{
    if (!deferred)
    {
        SetBGMVolume(percent);
        return;
    }
    // Each deferred call replaces the waiting value and restarts the delay, so a quick series of
    // changes is applied once, with the last value.
    m_pendingBGMPercent = percent;
    m_pendingBGMSeconds = kBGMVolumeDelaySeconds;
}

int CSoundManager::GetBGMVolume() const
{
    return AttenuationToPercent(m_bgmAttenuation);
}

void CSoundManager::Update(float seconds)
{
    // Without a loaded list or a device, a deferred music volume does not count down either.
    if (!m_listLoaded || m_device == nullptr)
        return;
    for (size_t index = 0; index < m_delayedPlays.size();)
    {
        DelayedSoundPlay* play = m_delayedPlays[index];
        // The time is added before the test: a delay of 0.5 with steps of 0.2 plays on the third
        // call, at 0.6, and a delay of 0 on the first.
        play->elapsed += seconds;
        if (play->delay <= play->elapsed)
        {
            // Erasing moves the next entry to this index, so the index advances only in the other
            // branch.
            m_delayedPlays.erase(m_delayedPlays.begin() + index);
            PlaySound(play->index, play->loop);
            delete play;
        }
        else
        {
            ++index;
        }
    }
    // Zero means that no change is waiting.
    if (m_pendingBGMSeconds > 0.0f)
    {
        m_pendingBGMSeconds -= seconds;
        if (m_pendingBGMSeconds <= 0.0f)
        {
            m_pendingBGMSeconds = 0.0f;
            SetBGMVolume(m_pendingBGMPercent);
        }
    }
}

// DirectSound counts attenuation in hundredths of a decibel, which is 2000 * log10 of the
// fraction: 50 percent gives -602 and 10 percent about -2000. Zero is handled apart because its
// logarithm has no finite value.
int CSoundManager::PercentToAttenuation(int percent)
{
    if (percent <= 0)
        return kSilentAttenuation;
    if (percent >= 100)
        return 0;
    float fraction = static_cast<float>(percent) * 0.01f;
    float logarithm = static_cast<float>(std::log10(static_cast<double>(fraction)));
    return static_cast<int>(logarithm * 2000.0f);
}

// The inverse of PercentToAttenuation, after limiting the input to the range from silent to 0. For
// -602 the exponent is -0.301 and the power just over 0.5, so 50 comes back.
int CSoundManager::AttenuationToPercent(int attenuation)
{
    if (attenuation < kSilentAttenuation)
        attenuation = kSilentAttenuation;
    if (attenuation > 0)
        attenuation = 0;
    float exponent = static_cast<float>(attenuation / 2000.0);
    float power = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    return static_cast<int>(power * 100.0);
}
