#pragma once

#include <cstdint>

class MapCharacter;

// The characters of every map as their users look them up: by id (the room position) and the
// local player. MapMgr answers it.
class IMapCharacters
{
public:
    virtual ~IMapCharacters() = default;

    // The first map's character with that id; null when no map has it.
    virtual MapCharacter* FindCharacter(int16_t id) const = 0;
    // The local player (kind 0) of the first map that has one; null without one.
    virtual MapCharacter* GetLocalPlayer() const = 0;
};
