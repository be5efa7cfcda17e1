#pragma once

#include "client/Tennis/screenfx/ScreenEffect.h"
#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

// The full-screen overlay flipbooks (Res/Effect/Screen/ScreenEff0.ini and ScreenEff1.ini), loaded
// with the match scripts and played on the local screen; the stage manager moves and draws them
// every frame on every screen, so one started at a match's end still finishes.
class CScreenEffectMgr
{
public:
    static const char* const kFiles[2];

    static CScreenEffectMgr& GetInstance();

    // One slot per setting file: a file that does not load leaves its slot empty, so the next
    // keeps its number.
    void LoadAll();
    void Clear();
    // Appends an effect the manager then owns; null keeps an empty slot.
    void Add(ScreenEffect* effect);
    // Ignored for a number outside the list, an empty slot or an effect without frames.
    void Play(int effect);
    // Seconds.
    void Update(float seconds);
    void Render();

    int GetEffectCount() const { return static_cast<int>(m_effects.size()); }
    // Null for an empty slot or a number outside the list.
    const ScreenEffect* GetEffect(int index) const;
    int GetPlayingCount() const { return static_cast<int>(m_playing.size()); }
    // The alpha of a playing instance in start order; 0 outside the list.
    float GetPlayingAlpha(int index) const;

private:
    struct Instance
    {
        int32_t m_effect = 0;
        float m_time = 0.0f;
        int32_t m_frame = 0;
        float m_alpha = 0.0f;
        bool m_finished = false;
        bool m_soundPlayed = false;
    };

    CScreenEffectMgr() = default;
    ~CScreenEffectMgr();
    CScreenEffectMgr(const CScreenEffectMgr&) = delete;
    CScreenEffectMgr& operator=(const CScreenEffectMgr&) = delete;

    void Advance(Instance* instance, float seconds) const;

    std::vector<std::unique_ptr<ScreenEffect>> m_effects;
    std::vector<Instance> m_playing;
    CSprite2D m_sprite;
};
