#pragma once

class CCharInfo;

// The match's local player as the inventory sees it: a confirmed wear gives it the character's
// new look. client/app hands the match's down at start-up; without one nothing is told.
class ILocalPlayerLook
{
public:
    virtual ~ILocalPlayerLook() = default;

    // Nothing when no match has a local player.
    virtual void ApplyLook(const CCharInfo& character) = 0;
};
