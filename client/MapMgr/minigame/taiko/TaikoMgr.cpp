/*
 * Plays a song of timed notes, judges key presses against them and settles success or failure.
 * Initialize loads settings and songs from the XML file, SelectSong picks a song and SetActive
 * starts it; from then on Update moves the song clock. Each step passes the notes through
 * WalkNotes first and only then gives a waiting press to JudgePress, so both work on the same time
 * and the same passed marks. Distances are in pixels: seconds times the Pixel_To_Second setting.
 * An end note or the time limit leads to EndSong, which stops play but keeps the result and counts
 * for the caller.
 */
#include "client/MapMgr/minigame/taiko/TaikoMgr.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGameXml.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

// The position of a name is its slot in m_settings, so the order must match the Setting enum.
const char* const kSettingNames[TaikoMgr::kSettingCount] = {
    "Number_of_Songs", "Default_Song",    "Pixel_To_Second", "Hit_Window",        "Miss_Window",     "Miss_To_Fail",
    "Taiko_Pos_X",     "Taiko_Pos_Y",     "Frame_Size_X",    "Frame_Size_Y",      "Button_Offset_X", "Button_Offset_Y",
    "Fade_Time",       "Basic_Anim_Time", "Shiny_Anim_Time", "Show_Debug_Window",
};

const char* const kTypeNames[] = { "INT", "FLOAT" };
const int kTypeInt = 0;

// The reports name the game's source and the lines of its reads, as the data's authors know them.
const char* const kReportSource = ".\\MapMgr\\TaikoMgr";
const int kSettingsLine = 128;
const int kTypeLine = 129;
const int kIntValueLine = 132;
const int kFloatValueLine = 134;

// Keyword tables: the names and the values they stand for; anything else is the last value + 1
// for the flags, and the documented 10 for buttons and tones.
struct Keyword
{
    const char* name;
    int value;
};
// Button 9 has no keyword: a note reaches it when WalkNotes steps its picture on from 8.
const Keyword kButtons[] = { { "none", TaikoMgr::kButtonNone }, { "Note_1", 6 }, { "Note_2", 7 }, { "Note_3", 8 } };
const Keyword kNotes[] = { { "none", TaikoMgr::kNoPitch },
                           { "C", 0 },
                           { "D", 1 },
                           { "E", 2 },
                           { "F", 3 },
                           { "G", 4 },
                           { "A", 5 },
                           { "B", 6 },
                           { "C2", 7 },
                           { "D2", 8 },
                           { "E2", 9 } };
const Keyword kFlags[] = { { "none", TaikoMgr::kFlagNone },
                           { "Basic", TaikoMgr::kFlagBasic },
                           { "Shiny", TaikoMgr::kFlagShiny },
                           { "End", TaikoMgr::kFlagEnd } };

// Up to 31 characters of the keyword; a missing attribute is "none".
template <size_t N>
int ReadKeyword(IKepXmlParser* parser, const char* attribute, const Keyword (&table)[N], int unknown)
{
    char text[32] = {};
    // The first entry of each table must be its none value, since it answers for a missing
    // attribute.
    if (!parser->GetString(attribute, "none", text, sizeof text))
        return table[0].value;
    for (const Keyword& keyword : table)
    {
        if (_stricmp(keyword.name, text) == 0)
            return keyword.value;
    }
    KepTraceA("%s type '%s' not recognized.\n", attribute, text);
    return unknown;
}

// Answers false so that a reader can report and fail in one return.
bool ReportMissing(int line, const char* name)
{
    KepXmlErrorReport(true, "%s (%d) : Failed to find %s. \"%s\".\n", kReportSource, line, "attribute", name);
    return false;
}

bool ReadEnum(IKepXmlParser* parser, const char* name, const char* const* names, int count, int line, int* out)
{
    if (!parser->HasAttribute(name))
        return ReportMissing(line, name);
    if (parser->GetEnum(name, -1, out, names, count))
        return true;
    KepXmlErrorReport(true, "%s (%d) : Error unknown %s. \"%s\".\n", kReportSource, line, name,
                      parser->GetLastEnumText());
    return false;
}

bool IsPlayable(int button)
{
    return button >= TaikoMgr::kButtonNote1 && button <= TaikoMgr::kButtonNote4;
}

// Times beyond this many seconds (or no number) make no millisecond key; such a note is dropped.
const float kLongestNoteTime = 1000000.0f;

}

TaikoMgr::TaikoMgr()
    : m_initialized(0), m_active(0), m_keyPressed(0), m_animMode(0), m_hitEffect(0), m_judgeState(0), m_currentSong(0),
      m_misses(0), m_hits(0), m_result(kResultNone), m_songTime(0.0f), m_laneFlashTimer(0.0f), m_hitGlowTimer(0.0f),
      m_animTimer(0.0f), m_blinkTimer(1.0f), m_settings(), m_engine(nullptr), m_textures()
{
}

// The slot's bits are taken as they are, so the file's Type must suit the reader: 1.0 stored as
// FLOAT would read here as 1065353216. An index out of range gives 0.
int TaikoMgr::SettingInt(int setting) const
{
    return setting >= 0 && setting < kSettingCount ? m_settings[setting] : 0;
}

float TaikoMgr::SettingFloat(int setting) const
{
    float value = 0.0f;
    if (setting >= 0 && setting < kSettingCount)
        memcpy(&value, &m_settings[setting], sizeof value);
    return value;
}

const TaikoSong* TaikoMgr::GetSong(int index) const
{
    return index >= 0 && index < kSongCount ? &m_songs[index] : nullptr;
}

TaikoSong& TaikoMgr::CurrentSong()
{
    // The index starts at 0 and SelectSong checks the range, so it is not tested here.
    return m_songs[m_currentSong];
}

const TaikoSong& TaikoMgr::CurrentSong() const
{
    return m_songs[m_currentSong];
}

bool TaikoMgr::Initialize(IKepEngine* engine)
{
    if (m_initialized)
        return true;
    // The file comes first because the animation time below is read from its settings. After a
    // failed load the game still counts as initialised, and a later call answers true without
    // trying again.
    const bool loaded = LoadSongFile(kSongFile);
    m_engine = engine;
    for (int index = 0; index < 2 && engine != nullptr; ++index)
    {
        IKepTextureHandle* texture = nullptr;
        // A texture that fails to load leaves its slot null, which Release skips.
        if (engine->CreateKepTextureFromFile(kTextureFiles[index], 1, 0, D3DFMT_A8R8G8B8, &texture) == 0)
            m_textures[index] = texture;
    }
    SetUpSprites();
    m_animTimer = SettingFloat(kBasicAnimTime);
    m_initialized = 1;
    return loaded;
}

bool TaikoMgr::ReadSettingElement(IKepXmlParser* parser, TiXmlElement* element)
{
    parser->SetCurrentNode(element);
    int key = -1;
    int type = -1;
    if (!ReadEnum(parser, "Settings", kSettingNames, kSettingCount, kSettingsLine, &key) ||
        !ReadEnum(parser, "Type", kTypeNames, 2, kTypeLine, &type))
        return false;
    if (type == kTypeInt)
    {
        int value = 0;
        if (!parser->QueryInt("Value", &value))
            return ReportMissing(kIntValueLine, "Value");
        memcpy(&m_settings[key], &value, sizeof value);
        return true;
    }
    float value = 0.0f;
    if (!parser->QueryFloat("Value", &value))
        return ReportMissing(kFloatValueLine, "Value");
    memcpy(&m_settings[key], &value, sizeof value);
    return true;
}

void TaikoMgr::ReadSongNote(IKepXmlParser* parser, TiXmlElement* element, TaikoSong* song)
{
    parser->SetCurrentNode(element);
    TaikoNote note = {};
    parser->GetFloat("Time", -1.0f, &note.time);
    note.button = ReadKeyword(parser, "Button", kButtons, kButtonUnknown);
    note.pitch = ReadKeyword(parser, "Note", kNotes, kToneCount);
    note.flag = ReadKeyword(parser, "Flag", kFlags, kFlagUnknown);
    // The negated comparison also drops a time that is not a number, and the limit keeps the
    // millisecond key inside an int: 1000000 s makes 1000000000.
    if (!(std::fabs(note.time) <= kLongestNoteTime))
    {
        KepTraceA("Note time '%f' is out of range; the note is skipped.\n", note.time);
        return;
    }
    // A later note of the same millisecond replaces the earlier; both count.
    song->notes[WholeOf(note.time * 1000.0f)] = note;
    // noteCount is the divisor of both the miss share and the score, so notes without a button or
    // with an unknown one stay out of it.
    if (note.button >= kButtonNote1 && note.button <= 8)
        ++song->noteCount;
}

bool TaikoMgr::LoadSongFile(const char* path)
{
    std::unique_ptr<IKepXmlParser> parser(OpenMiniGameXml(path, "TaikoMgr::LoadSongFile"));
    if (!parser)
        return false;
    TiXmlNode* tables = parser->FindChild(parser->GetDocument(), "Tables");
    if (tables == nullptr)
    {
        KepTraceA("[%s] Failed to find a node by the name of 'Tables' in file (%s).\n", "TaikoMgr::LoadSongFile", path);
        return false;
    }
    // Settings are read before songs because the number of songs is one of them. A bad entry stops
    // the load before any song is read; the settings read so far stay.
    for (TiXmlElement* element = tables->FirstChildElement("Global"); element;
         element = element->NextSiblingElement("Global"))
    {
        if (!ReadSettingElement(parser.get(), element))
            return false;
    }
    // The game holds ten songs; a larger count reads ten.
    for (int index = 0; index < SettingInt(kNumberOfSongs) && index < kSongCount; ++index)
    {
        char name[16];
        snprintf(name, sizeof name, "Song%d", index);
        TaikoSong& song = m_songs[index];
        for (TiXmlElement* element = tables->FirstChildElement(name); element;
             element = element->NextSiblingElement(name))
            ReadSongNote(parser.get(), element, &song);
        KepTraceA("The size of Song[%d] is %d while note count is %d\n", index, static_cast<int>(song.notes.size()),
                  song.noteCount);
    }
    // A default song that is refused leaves the earlier selection, and the load still succeeds.
    SelectSong(SettingInt(kDefaultSong));
    return true;
}

bool TaikoMgr::SelectSong(int index)
{
    if (index < 0 || index >= kSongCount || m_songs[index].notes.empty())
    {
        KepTraceA("Song(%d) dosen't exist you boob!\n", index);
        return false;
    }
    m_currentSong = index;
    return true;
}

void TaikoMgr::SetActive(bool active)
{
    m_active = active ? 1 : 0;
    // Counts and result are cleared only on a start, so they can still be read after a stop.
    if (active)
    {
        m_result = kResultNone;
        m_misses = 0;
        m_hits = 0;
    }
    ResetPlay();
}

void TaikoMgr::KeyPressed()
{
    // The press just sets a mark for the next Update, so several presses between two updates count
    // as one.
    if (m_initialized && m_active)
        m_keyPressed = 1;
}

void TaikoMgr::ClearSongs()
{
    for (TaikoSong& song : m_songs)
    {
        song.notes.clear();
        song.noteCount = 0;
    }
}

void TaikoMgr::ResetNoteFlags()
{
    // The marks of all songs are cleared, not just the current one's. The pictures are not put
    // back: a note keeps the frame it had reached.
    for (TaikoSong& song : m_songs)
    {
        for (auto& entry : song.notes)
        {
            entry.second.passed = 0;
            entry.second.flagDone = 0;
            entry.second.attempted = 0;
            entry.second.hit = 0;
        }
    }
}

// Rewinds the clock and the notes' marks so that the song can be played again. Result, hits and
// misses are left alone, which lets EndSong call this after storing the result.
void TaikoMgr::ResetPlay()
{
    m_laneFlashTimer = 0.0f;
    m_songTime = 0.0f;
    m_animTimer = SettingFloat(kBasicAnimTime);
    m_blinkTimer = 1.0f;
    SetAnimMode(0);
    SetHitEffect(0);
    SetJudgeState(0);
    ResetNoteFlags();
}

void TaikoMgr::Release()
{
    if (m_initialized)
    {
        m_active = 0;
        ResetPlay();
        m_initialized = 0;
        ClearSongs();
    }
    // This runs even when the game is not initialised; the null written back keeps a second call
    // from releasing a texture twice.
    for (IKepTextureHandle*& texture : m_textures)
    {
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }
}

float TaikoMgr::AnimTime() const
{
    return SettingFloat(m_animMode == 1 ? kShinyAnimTime : kBasicAnimTime);
}

void TaikoMgr::Update(float seconds)
{
    if (!m_initialized || !m_active)
        return;
    m_songTime += seconds;
    m_laneFlashTimer = m_laneFlashTimer - seconds > 0.0f ? m_laneFlashTimer - seconds : 0.0f;
    m_hitGlowTimer = m_hitGlowTimer - seconds > 0.0f ? m_hitGlowTimer - seconds : 0.0f;
    m_animTimer -= seconds;
    // The timer restarts at the full animation time in the same update in which WalkNotes looks
    // for that value, so a restart turns the pictures by one frame.
    if (m_animTimer < 0.0f)
        m_animTimer = AnimTime();
    m_blinkTimer -= seconds;
    if (m_blinkTimer < 0.0f)
        m_blinkTimer = 1.0f;
    // When the song has just ended, its clock and marks are already reset, so a waiting press must
    // not be judged.
    if (!WalkNotes())
        return;
    if (m_keyPressed)
        JudgePress();
    m_keyPressed = 0;
}

// Flags, animation and notes passing the drum; false when the song ended.
bool TaikoMgr::WalkNotes()
{
    TaikoSong& song = CurrentSong();
    const float pixelsPerSecond = static_cast<float>(SettingInt(kPixelToSecond));
    const float hitWindow = static_cast<float>(SettingInt(kHitWindow));
    // Notes come in time order, so a missed note can clear the judge state and a later one within
    // reach sets it again in the same walk.
    for (auto& entry : song.notes)
    {
        TaikoNote& note = entry.second;
        if (m_songTime >= note.time && !note.flagDone)
        {
            if (note.flag == kFlagBasic)
                SetAnimMode(0);
            else if (note.flag == kFlagShiny)
                SetAnimMode(1);
            else if (note.flag == kFlagEnd)
            {
                // ReportResult resets the clock and the marks of every note, so the walk must stop
                // here instead of going on with the cleared values.
                ReportResult();
                return false;
            }
            note.flagDone = 1;
        }
        // The timer has just restarted: the note shows its next frame.
        if (!note.attempted && note.button >= kButtonNote1 && note.button <= kButtonNote4 &&
            m_animTimer > AnimTime() - 0.001f)
            note.button = note.button == kButtonNote4 ? kButtonNote1 : note.button + 1;
        // The picture turns before this test, so a note that was let by keeps changing its frame:
        // 6, 7, 8, 9 and back to 6. An attempted note keeps its last picture.
        if (note.passed)
            continue;
        // A note without a button is passed on the first walk, before a press can meet it, so it
        // is neither hit nor missed. Its flag still waits for its time, as the flag test stands
        // above.
        if (note.button == kButtonNone)
        {
            note.passed = 1;
            continue;
        }
        // Positive while the note is still to come, negative once it is late. With 200 pixels to
        // the second and a hit window of 20, a note due in 0.5 s is 100 ahead, and an untouched
        // one becomes a miss when it is more than 0.1 s late.
        const float ahead = (note.time - m_songTime) * pixelsPerSecond;
        if (ahead < hitWindow)
            SetJudgeState(1);
        if (ahead < -hitWindow)
        {
            note.passed = 1;
            if (!note.attempted)
                ++m_misses;
            SetJudgeState(0);
        }
    }
    // No song waits for good for an end note that is not there.
    const float lastTime = song.notes.empty() ? 0.0f : song.notes.rbegin()->second.time;
    // With its last note at 57 s a song fails at 67 s; without notes it fails at 10 s.
    if (m_songTime >= lastTime + kEndlessSongLimit)
    {
        KepTraceA("Song(%d) has no end; it fails %.0f s after its last note.\n", m_currentSong, kEndlessSongLimit);
        EndSong(kResultFailed);
        return false;
    }
    return true;
}

void TaikoMgr::JudgePress()
{
    TaikoSong& song = CurrentSong();
    const float pixelsPerSecond = static_cast<float>(SettingInt(kPixelToSecond));
    // The first note not yet passed takes the press, even if a later one is nearer. WalkNotes has
    // just passed those that are late by more than the hit window.
    for (auto& entry : song.notes)
    {
        TaikoNote& note = entry.second;
        if (note.passed)
            continue;
        const float distance = std::fabs((note.time - m_songTime) * pixelsPerSecond);
        // The notes after this one come later in time, so the search ends here. With 200 pixels to
        // the second, a hit window of 20 and a miss window of 60, a press 0.05 s off is 10 pixels
        // and hits, 0.2 s is 40 and misses, and 0.5 s is 100 and judges no note.
        if (!(distance < static_cast<float>(SettingInt(kMissWindow))))
            break;
        const bool hit = distance < static_cast<float>(SettingInt(kHitWindow));
        if (IsPlayable(note.button))
            SetHitEffect(hit ? 1 : 0);
        if (hit)
        {
            PlayTone(note.pitch);
            ++m_hits;
            m_hitGlowTimer = SettingFloat(kFadeTime);
            note.hit = 1;
        }
        else
        {
            // A near miss sounds a drawn tone in place of the note's own; a note without a pitch
            // stays silent.
            if (note.pitch != kNoPitch)
                PlayTone(DrawModulo(kToneCount));
            ++m_misses;
        }
        // Marking the note as passed keeps WalkNotes from counting it as a second miss, and the
        // attempted mark stops its picture from changing.
        note.passed = 1;
        note.attempted = 1;
        SetJudgeState(0);
        return;
    }
    // Nothing near enough: a wrong press, counted nowhere.
    for (const auto& entry : song.notes)
    {
        if (!entry.second.passed)
        {
            // The note next in line decides whether the wrong press shows an effect, however far
            // away it is.
            if (IsPlayable(entry.second.button))
                SetHitEffect(0);
            break;
        }
    }
    CSoundManager::GetInstance()->PlaySound(kWrongPressSound, FALSE);
}

// Only the ten tones have sounds; none and an unrecognised tone play nothing.
void TaikoMgr::PlayTone(int pitch) const
{
    if (pitch >= 0 && pitch < kToneCount)
        CSoundManager::GetInstance()->PlaySound(kFirstToneSound + pitch, FALSE);
}

void TaikoMgr::ReportResult()
{
    const TaikoSong& song = CurrentSong();
    // A song of no playable notes has nothing to pass: it fails.
    const float missPercent =
        song.noteCount > 0 ? static_cast<float>(m_misses) / static_cast<float>(song.noteCount) * 100.0f : 100.0f;
    // Reaching the limit is already a failure: with a limit of 20, 3 misses in 20 notes are 15 %
    // and succeed, while 4 are 20 % and fail.
    const int result = song.noteCount > 0 && missPercent < static_cast<float>(SettingInt(kMissToFail)) ? kResultSuccess
                                                                                                       : kResultFailed;
    KepTraceA("Result = Miss(%d) / Total(%d) = %.2f%% -- %s\n", m_misses, song.noteCount, missPercent,
              result == kResultSuccess ? "Success" : "Failed");
    EndSong(result);
}

void TaikoMgr::EndSong(int result)
{
    m_result = result;
    m_active = 0;
    ResetPlay();
    // A press still waiting from this song must not be judged in the next one.
    m_keyPressed = 0;
}

int TaikoMgr::GetScorePercent() const
{
    if (m_result == kResultNone)
        return -1;
    // The divisor comes from the song selected now, so the score must be read before SelectSong
    // picks another. 17 hits in 20 notes give 85.
    const TaikoSong& song = CurrentSong();
    if (song.noteCount <= 0)
        return 0;
    return WholeOf(static_cast<float>(m_hits) * 100.0f / static_cast<float>(song.noteCount));
}
