#pragma once

// Where the map's characters show their name tags, as the floating numbers follow them.
class IMapNameTags
{
public:
    virtual ~IMapNameTags() = default;

    // MapMgr::GetCharacterPosition: the screen point of the name tag of the character with that
    // character id (monster: of the monster with that object id) on the current map; x and y are
    // left as they were when it is not there.
    virtual void GetCharacterPosition(float* x, float* y, int id, bool monster) = 0;
};
