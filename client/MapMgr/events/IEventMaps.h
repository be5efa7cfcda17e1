#pragma once

#include <cstdint>

class MapCharacter;
class MapObject;

// What the map events ask of the maps as a whole: the local player and the keyboard lock their
// triggers watch, the talk flags of their conditions, the NPCs they stand on the current map and
// the map changes they make. MapMgr answers it and hands it to the maps it makes, which hand it to
// their event spots; a spot made alone has the stand-in, which answers as a manager without maps.
class IEventMaps
{
public:
    virtual ~IEventMaps() = default;

    // Null without a local player.
    virtual MapCharacter* GetLocalPlayer() const = 0;
    virtual bool IsInputLocked() const = 0;
    // -1 without a current map.
    virtual int GetCurrentMapIndex() const = 0;
    virtual int GetTalkFlag(const char* name, int slot) const = 0;
    virtual void RaiseTalkFlag(const char* name, const char* label, int value) = 0;
    // An object of that type made on the current map; null without one or when it does not load.
    virtual MapObject* CreateMapObject(int type, const char* modelFile, bool blocks) = 0;
    // -1 when no map has the name.
    virtual int FindMapByName(const char* name) const = 0;
    virtual bool HasMap(int index) const = 0;
    virtual void ChangeMap(int index) = 0;
    // Onto map index; null when no map has the id or the index is outside the list.
    virtual MapCharacter* MoveCharacterToMap(int16_t id, int index) = 0;
};

// The stand-in: no maps, no flags.
IEventMaps* GetNoEventMaps();
