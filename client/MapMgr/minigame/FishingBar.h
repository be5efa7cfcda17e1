#pragma once

#include "client/gui/windows/CSprite2D.h"

#include <cstdint>
#include <vector>

class IKepEngine;
class IKepIniParser;
class IKepTextureHandle;

// The fishing mini-game's timing bar: a fill runs from left to right over a set time, a zone marks
// where a press counts as a hit, and the bar allows a set number of attempts. Fishing runs it as a
// plain countdown (the struggle) or with the fish's difficulty group A, B or C. The gatherer owns
// the one bar, updates and draws it.
class FishingBar
{
public:
    struct Zone
    {
        int32_t start;
        int32_t size;
    };

    static constexpr int kGroupCount = 3;
    static constexpr int kNoGroup = -1;
    static constexpr float kBarLength = 218.0f;
    static constexpr const char* kSettingsFile = "Res/Script/ETC/FishingBar.ini";
    static constexpr const char* kTextureFile = "Res/GuiRes/Ingame01/InGameGUIQuest02";

    // The texture goes with Release, not with the bar: the gatherer's bar outlives the engine at
    // the program's exit.
    FishingBar();

    // The settings file, the texture on engine and the five images.
    void Setup(IKepEngine* engine);
    bool LoadSettings(const char* path);
    void Reset();
    void SetPosition(float x, float y, float z);
    void SetupStruggle(float duration, int maximumAttemptIndex, int zoneSize, int zoneStart);
    // Refused, traced and answering false, for a group outside 0-2.
    bool SetGroup(int group);
    void Show(bool show);
    bool IsHit() const;
    // -1, traced, for a group outside 0-2.
    int GetSuccessAttempts(int group) const;
    // Ends the current attempt at the next update (a hit that does not finish the fight).
    void SetRestart() { m_restart = 1; }
    void Update(float seconds);
    void Render();
    void Release();

    bool IsActive() const { return m_active != 0; }
    bool IsVisible() const { return m_visible != 0; }
    bool IsClosing() const { return m_closing != 0; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetDuration() const { return m_duration; }
    int GetMaximumAttemptIndex() const { return m_maximumAttemptIndex; }
    int GetZoneSize() const { return m_zoneSize; }
    int GetZoneStart() const { return m_zoneStart; }
    float GetZoneImageWidth() const { return m_zoneImageWidth; }
    float GetFill() const { return m_fill; }
    float GetFillWidth() const { return m_fillWidth; }
    int GetAttempts() const { return m_attempts; }
    int GetGroup() const { return m_group; }
    int GetAttemptCount(int group) const { return IsGroup(group) ? m_attemptCounts[group] : -1; }
    float GetBarSpeed(int group) const { return IsGroup(group) ? m_barSpeeds[group] : 0.0f; }
    const std::vector<Zone>& GetZones(int group) const;
    IKepTextureHandle* GetTexture() const { return m_texture; }
    // For a fill a test chooses: fraction 0-1.
    void SetFillForTests(float fraction) { SetFill(fraction); }

private:
    FishingBar(const FishingBar&) = delete;
    FishingBar& operator=(const FishingBar&) = delete;

    static bool IsGroup(int group) { return group >= 0 && group < kGroupCount; }
    bool ReadZoneSection(IKepIniParser* ini, const char* path);
    void SetZoneSize(int size);
    void PlaceZone(int size, int start);
    Zone PickZone(int group) const;
    void SetFill(float fraction);
    void SetOpacity(float alpha);

    IKepTextureHandle* m_texture;
    CSprite2D m_background;
    CSprite2D m_fillImage;
    CSprite2D m_zoneImage;
    CSprite2D m_frame;
    CSprite2D m_cap;
    float m_fadeTime;
    uint8_t m_closing;
    uint8_t m_active;
    uint8_t m_visible;
    float m_duration;
    int32_t m_maximumAttemptIndex;
    int32_t m_zoneSize;
    int32_t m_zoneStart;
    float m_barLength;
    float m_fillWidth;
    float m_fill;
    int32_t m_attempts;
    uint8_t m_restart;
    float m_zoneImageWidth;
    float m_position[3];
    float m_offset[2];
    int32_t m_group;
    int32_t m_successCounts[kGroupCount];
    int32_t m_attemptCounts[kGroupCount];
    float m_barSpeeds[kGroupCount];
    std::vector<Zone> m_zones[kGroupCount];
};
