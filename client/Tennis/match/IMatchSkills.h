#pragma once

// What the players and the tutorial ask of the guardian modes' battle skills.
class IMatchSkills
{
public:
    virtual ~IMatchSkills() = default;

    virtual void ReleaseAll() = 0;
    virtual void OnCastSkill(int caster, int target, int item, int seed, float x, float y, float z) = 0;
    virtual void SendPlayerDamage(int playerId, int amount, int source, int item, float x, float z) = 0;
};
