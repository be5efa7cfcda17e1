#pragma once

#include <cstdint>
#include <vector>

class IKepEffParticleObj;

// One player's racket-special emitters on the ball: the attack set and the defence set, played
// at the racket when that player hits a special shot and carried along with the ball.
class CBallEffectGroup
{
public:
    explicit CBallEffectGroup(int32_t playerId) : m_playerId(playerId) {}
    // The engine's particle manager owns the emitters: they are told to self-destruct.
    ~CBallEffectGroup();

    int32_t m_playerId;
    std::vector<IKepEffParticleObj*> m_attackEmitters;
    std::vector<IKepEffParticleObj*> m_defenceEmitters;

private:
    CBallEffectGroup(const CBallEffectGroup&) = delete;
    CBallEffectGroup& operator=(const CBallEffectGroup&) = delete;
};
