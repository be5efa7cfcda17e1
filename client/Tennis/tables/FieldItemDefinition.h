#pragma once

#include <cstdint>
#include <vector>

class IKepEffect;

// One effect of an item definition: its start time and file, and the effect loaded from it
// (owned by the definition's manager).
struct FieldItemEffect
{
    float m_time = 0.0f;
    char m_path[512] = {};
    IKepEffect* m_effect = nullptr;
};

// One particle file of an item definition: only its name is kept; casts make the emitters.
struct FieldItemParticle
{
    float m_time = 0.0f;
    char m_path[512] = {};
};

// A battle item: what casting it does, how it hits, which icon and effects show it. The index
// in the manager's list is its item number (the slots', the skills' and the casts').
struct FieldItemDefinition
{
    char m_name[64] = {};
    uint32_t m_texId = 0;
    uint32_t m_iconId = 0;
    // Index in the icon list, -1 until the icons are built.
    int32_t m_iconSlot = -1;
    uint32_t m_shotType = 0;
    uint32_t m_shotCount = 0;
    float m_chantTime = 0.0f;
    uint32_t m_randMaxTime = 0;
    float m_playTime = 0.0f;
    int32_t m_soundShotId = -1;
    int32_t m_soundHitId = -1;
    // Signed: below 1 it hurts by the formula, from 1 it heals by maximum hit points.
    int32_t m_damage = 0;
    float m_damageRate = 0.0f;
    // Hit window start, window length, strike radius.
    float m_damageInfo[3] = {};
    // Shake start, shake duration, shake amplitude: the key's first, third and second number.
    float m_vibration[3] = {};
    uint32_t m_property = 0;
    uint32_t m_targeting = 0;
    float m_shotSpeed = 0.0f;
    float m_shotRot = 0.0f;
    float m_targetPosition[3] = {};
    float m_radius = 0.0f;
    uint32_t m_explosion = 0;
    // Milliseconds of frame time the skill keys rest after a use; the second in guardian mode 2.
    float m_coolingTime = 0.0f;
    float m_gdCoolingTime = 0.0f;
    std::vector<FieldItemEffect> m_effects;
    std::vector<FieldItemParticle> m_particles;
};
