#pragma once

#include "client/Tennis/hud/HudDraw.h"

class IMatch;

// The captions of the waiting (phase 1) and intro (phase 2) phases, and the entrance's limit:
// phase 3 ends by itself after 15 s.
class CPhaseHud
{
public:
    static constexpr float kEntranceLimit = 15.0f;

    explicit CPhaseHud(IMatch* match) : m_match(match) {}

    void Setup();
    void OnPhaseChange(int phase);
    void Update(float seconds);
    void Render();

    float GetEntranceTime() const { return m_entranceTime; }

private:
    IMatch* m_match;
    bool m_setUp = false;
    float m_entranceTime = 0.0f;
};
