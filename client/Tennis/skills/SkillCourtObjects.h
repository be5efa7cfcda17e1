#pragma once

#include "engine/include/IKepObject.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

// The objects the battle skills leave on the court besides their casts: drop objects and area
// skills the host owns and names, the blasts of triggered drops and the short zones each client
// keeps for itself.

struct KepObjectRelease
{
    void operator()(IKepObject* object) const
    {
        if (object != nullptr)
            object->Release();
    }
};

// A falling object that explodes into a blast when a player or a projectile reaches it.
struct DropObject
{
    static constexpr float kTriggerRadius = 4.0f;

    uint8_t id = 0;
    // 0: the spider, with its model.
    int32_t kind = 0;
    D3DXVECTOR3 position{ 0, 0, 0 };
    // Null when the model could not be made: never drawn, still triggered.
    std::unique_ptr<IKepObject, KepObjectRelease> model;
    float triggerRadius = kTriggerRadius;
    bool triggered = false;
};

// The explosion of a triggered drop object: it hurts each player once inside its window.
struct DropBlast
{
    int32_t kind = 0;
    D3DXVECTOR3 position{ 0, 0, 0 };
    float age = 0.0f;
    bool active = false;
    float windowStart = 0.1f;
    float windowEnd = 0.6f;
    float life = 0.7f;
    float radius = 37.0f;
    int32_t dropId = -1;
    std::vector<int32_t> hitPlayers;
};

// One magic circle of an area skill.
struct AreaSkillObject
{
    uint8_t id = 0;
    D3DXVECTOR3 position{ 0, 0, 0 };
    int32_t loopEffectId = 0;
    float age = 0.0f;
    bool removed = false;
    bool removalRequested = false;
    bool removalShown = false;
};

// Magic circles appearing one after another on the owner's half; touched all in time they burst
// on the owner's opponents, else the skill expires.
struct AreaSkill
{
    static constexpr float kObjectRadius = 5.0f;

    uint8_t id = 0;
    float spawnTimer = 0.0f;
    int32_t ownerId = -1;
    int32_t item = 13;
    int32_t damage = -1;
    float objectLife = 0.0f;
    float objectRadius = kObjectRadius;
    std::vector<AreaSkillObject> objects;
    int32_t maxObjects = 0;
    int32_t spawnedCount = 0;
    bool allSpawned = false;
    bool burst = false;
    bool expired = false;
};

// A short zone around a caster that heals (or hurts) each player in it once.
struct SkillZone
{
    static constexpr float kLife = 1.5f;

    float age = 0.0f;
    bool done = false;
    float radius = 0.0f;
    int32_t casterId = -1;
    int32_t item = -1;
    D3DXVECTOR3 position{ 0, 0, 0 };
    int32_t property = 0;
    float rate = 0.0f;
    std::vector<int32_t> affectedPlayers;
};
