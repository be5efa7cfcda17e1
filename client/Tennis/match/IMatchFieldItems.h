#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <vector>

struct FieldItemDefinition;

// What the players, the battle skills and the tutorial ask of the battle items: a definition
// by item number, the crystals on a side, the skill keys' cool-down, and the reset of a lesson.
class IMatchFieldItems
{
public:
    virtual ~IMatchFieldItems() = default;

    // Null for a number outside the list.
    virtual const FieldItemDefinition* GetDefinition(int32_t index) const = 0;
    virtual uint32_t GetRandMaxTime(int32_t index) const = 0;
    virtual float GetChantTime(int32_t index) const = 0;
    virtual void GetItemPositions(std::vector<D3DXVECTOR3>* positions, bool side) const = 0;
    virtual bool IsCooldownRunning() const = 0;
    virtual void Reset() = 0;
};
