#pragma once

#include "client/gui/windows/CSprite2D.h"

#include <cstdint>
#include <map>

class IKepEngine;
class IKepTextureHandle;
class IKepXmlParser;
class TiXmlElement;

// One note of a song: its time, picture, tone and end-of-song or mode flag, and how far the
// judging has dealt with it.
struct TaikoNote
{
    float time;
    int32_t button;
    int32_t pitch;
    int32_t flag;
    uint8_t passed;
    uint8_t flagDone;
    uint8_t attempted;
    uint8_t hit;
};

// A song: its notes by millisecond, and the count of playable notes read (replaced ones included).
struct TaikoSong
{
    std::map<int, TaikoNote> notes;
    int noteCount = 0;
};

// The rhythm game the fruit-tree shake plays: notes scroll from the right towards a drum, one key
// judges the nearest note as a hit or a miss, and a song ends at its end note with success or
// failure by the share of misses. The gatherer owns the one game, sets it up, updates and draws it.
class TaikoMgr
{
public:
    // The settings file's keys, by slot.
    enum Setting
    {
        kNumberOfSongs,
        kDefaultSong,
        kPixelToSecond,
        kHitWindow,
        kMissWindow,
        kMissToFail,
        kTaikoPosX,
        kTaikoPosY,
        kFrameSizeX,
        kFrameSizeY,
        kButtonOffsetX,
        kButtonOffsetY,
        kFadeTime,
        kBasicAnimTime,
        kShinyAnimTime,
        kShowDebugWindow,
        kSettingCount
    };

    // Note pictures.
    enum Button
    {
        kButtonNone = 0,
        kButtonBurst = 1,
        kButtonDrum = 2,
        kButtonDrumGlow = 3,
        kButtonHitAway = 4,
        kButtonMissAway = 5,
        kButtonNote1 = 6,
        kButtonNote4 = 9,
        kButtonUnknown = 10,
    };

    enum Flag
    {
        kFlagNone = 0,
        kFlagBasic = 1,
        kFlagShiny = 2,
        kFlagEnd = 3,
        kFlagUnknown = 4,
    };

    enum Result
    {
        kResultNone = 0,
        kResultSuccess = 1,
        kResultFailed = 2,
    };

    static constexpr int kSongCount = 10;
    static constexpr int kNoPitch = -1;
    static constexpr int kToneCount = 10;
    // Tones are sounds 298 + pitch; a press with no note near plays 303.
    static constexpr int kFirstToneSound = 298;
    static constexpr int kWrongPressSound = 303;
    // A song without an end note fails this long after its last note, so the shake never waits
    // for good.
    static constexpr float kEndlessSongLimit = 10.0f;
    static constexpr const char* kSongFile = "Res/Script/ETC/TaikoInfo.xml";
    static constexpr const char* kTextureFiles[2] = { "Res/GuiRes/Ingame01/InGameGUIQuest01",
                                                      "Res/GuiRes/Ingame01/InGameGUIQuest02" };

    // The textures go with Release, not with the game: the gatherer's game outlives the engine
    // at the program's exit.
    TaikoMgr();

    // Once only: the settings and songs, the two textures on engine and the fixed sprites; answers
    // whether the file was read (the game is initialised either way).
    bool Initialize(IKepEngine* engine);
    bool LoadSongFile(const char* path);
    // Refused, traced, for an index outside the songs or a song without notes.
    bool SelectSong(int index);
    void SetActive(bool active);
    void KeyPressed();
    void Update(float seconds);
    void Render();
    void ResetPlay();
    void Release();
    void ReportResult();
    // -1 until a result; then hits x 100 / the song's note count, 0 for a song of no notes.
    int GetScorePercent() const;

    bool IsInitialized() const { return m_initialized != 0; }
    bool IsActive() const { return m_active != 0; }
    int GetResult() const { return m_result; }
    int GetCurrentSong() const { return m_currentSong; }
    int GetHits() const { return m_hits; }
    int GetMisses() const { return m_misses; }
    int GetAnimMode() const { return m_animMode; }
    int GetHitEffect() const { return m_hitEffect; }
    int GetJudgeState() const { return m_judgeState; }
    float GetSongTime() const { return m_songTime; }
    float GetHitGlowTimer() const { return m_hitGlowTimer; }
    float GetLaneFlashTimer() const { return m_laneFlashTimer; }
    int SettingInt(int setting) const;
    float SettingFloat(int setting) const;
    // Null outside 0-9.
    const TaikoSong* GetSong(int index) const;
    IKepTextureHandle* GetTexture(int index) const { return index == 0 || index == 1 ? m_textures[index] : nullptr; }

private:
    TaikoMgr(const TaikoMgr&) = delete;
    TaikoMgr& operator=(const TaikoMgr&) = delete;

    bool ReadSettingElement(IKepXmlParser* parser, TiXmlElement* element);
    void ReadSongNote(IKepXmlParser* parser, TiXmlElement* element, TaikoSong* song);
    void ClearSongs();
    void ResetNoteFlags();
    void SetAnimMode(int mode);
    void SetHitEffect(int kind);
    void SetJudgeState(int state);
    float AnimTime() const;
    bool WalkNotes();
    void JudgePress();
    void PlayTone(int pitch) const;
    void EndSong(int result);
    TaikoSong& CurrentSong();
    const TaikoSong& CurrentSong() const;

    void SetUpSprites();
    void DrawButton(int picture, float x, float y, float alpha);
    void DrawDigit(int digit, float x, float y, float alpha);
    void DrawNotes(const TaikoSong& song);
    void DrawScore(const TaikoSong& song);
    void DrawJudgedNotes(const TaikoSong& song);

    uint8_t m_initialized;
    uint8_t m_active;
    uint8_t m_keyPressed;
    int m_animMode;
    int m_hitEffect;
    int m_judgeState;
    int m_currentSong;
    int m_misses;
    int m_hits;
    int m_result;
    float m_songTime;
    float m_laneFlashTimer;
    float m_hitGlowTimer;
    float m_animTimer;
    float m_blinkTimer;
    // Each slot holds an int or a float's bits, as the file types it.
    int32_t m_settings[kSettingCount];
    TaikoSong m_songs[kSongCount];

    IKepEngine* m_engine;
    IKepTextureHandle* m_textures[2];
    CSprite2D m_frameLeft;
    CSprite2D m_frameMiddle;
    CSprite2D m_frameRight;
    CSprite2D m_frameOrnament;
    CSprite2D m_framePlate;
    CSprite2D m_scorePlate;
    CSprite2D m_blinkLight;
    CSprite2D m_burst;
    CSprite2D m_lane;
    CSprite2D m_laneFlash;
    CSprite2D m_judgeMarker;
};
