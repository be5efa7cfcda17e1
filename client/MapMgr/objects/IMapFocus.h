#pragma once

class IMapFloor;
class MapCharacter;
class MapObject;

// What the parts standing on a map ask of the maps as a whole: the map shown and updated now,
// whether a chat or text box has the keyboard, and the local player. MapMgr answers it and hands
// it to every map it makes; a map made alone (a room template, a test's) has the stand-in, which
// answers as a manager without maps does.
class IMapFocus
{
public:
    virtual ~IMapFocus() = default;

    virtual bool IsInputLocked() const = 0;
    // -1 without a current map.
    virtual int GetCurrentMapIndex() const = 0;
    // Null without a current map.
    virtual IMapFloor* GetCurrentFloor() const = 0;
    // The local player of the first map that has one, as the objects hear their motion sounds
    // from it; null without one.
    virtual const MapObject* GetLocalListener() const = 0;
    // Whether the character may step onto the cell of the map that holds it; false when no map
    // holds it.
    virtual bool CanCharacterEnterCell(const MapCharacter* character, int col, int row) const = 0;
};

// The stand-in: no map, no lock, no local player.
IMapFocus* GetNoMapFocus();
