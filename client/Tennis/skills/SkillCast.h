#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

class IKepEffect;
class IKepEffParticleObj;

// One projectile of a cast: waiting for its start delay, started, then finished, with has-hit
// and moving as side states.
struct SkillProjectile
{
    struct EffectCue
    {
        bool fired;
        float time;
        IKepEffect* effect;
    };
    // The emitter is the engine's; the cue hands it back when the projectile is released.
    struct ParticleCue
    {
        bool started;
        float time;
        IKepEffParticleObj* emitter;
    };

    D3DXVECTOR3 position{ 0, 0, 0 };
    float startDelay = 0.0f;
    bool started = false;
    float age = 0.0f;
    bool finished = false;
    bool inWindow = false;
    bool hasHit = false;
    bool shaken = false;
    bool moving = true;
    bool endEffectPlayed = false;
    // Set by the first steering step, which places a homing projectile at its caster.
    bool launched = false;
    std::vector<EffectCue> effectCues;
    std::vector<ParticleCue> particleCues;
    std::vector<int> effectHandles;
    float speed = 0.0f;
    D3DXVECTOR3 direction{ 0, 0, 1 };
    D3DXMATRIX world;
};

// One cast, from its 6316 until all its projectiles are finished or its caster or target leaves.
// The definition's values the cast reads are copied in at the cast.
struct SkillCast
{
    int32_t casterId = -1;
    int32_t targetId = -1;
    int32_t item = -1;
    int32_t seed = 0;
    int32_t delaySpread = 0;
    float playTime = 0.0f;
    float windowStart = 0.0f;
    float windowLength = 0.0f;
    float strikeRadius = 0.0f;
    float shakeStart = 0.0f;
    float shakeDuration = 0.0f;
    float shakeAmplitude = 0.0f;
    int32_t projectileCount = 0;
    float homingSpeed = 0.0f;
    float turnRate = 0.0f;
    D3DXVECTOR3 aimPoint{ 0, 0, 0 };
    bool hasAimPoint = false;
    int32_t property = 0;
    int32_t shotType = 0;
    int32_t explosion = 0;
    int32_t damage = 0;
    float damageRate = 0.0f;
    int32_t targeting = 0;
    int32_t shotSound = -1;
    int32_t hitSound = -1;
    std::vector<std::unique_ptr<SkillProjectile>> projectiles;
    float elapsed = 0.0f;
    // The caster is a partner on the local player's team.
    bool ownPartner = false;
};
