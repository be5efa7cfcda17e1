/*
 * Answers the map events as if there were no maps, so they can call through the interface without
 * testing for null. The one shared object has no state and static lifetime; a caller must not
 * delete it.
 */
#include "client/MapMgr/events/IEventMaps.h"

namespace
{

class NoEventMaps : public IEventMaps
{
public:
    MapCharacter* GetLocalPlayer() const override { return nullptr; }
    bool IsInputLocked() const override { return false; }
    int GetCurrentMapIndex() const override { return -1; }
    int GetTalkFlag(const char*, int) const override { return 0; }
    void RaiseTalkFlag(const char*, const char*, int) override {}
    MapObject* CreateMapObject(int, const char*, bool) override { return nullptr; }
    int FindMapByName(const char*) const override { return -1; }
    bool HasMap(int) const override { return false; }
    void ChangeMap(int) override {}
    MapCharacter* MoveCharacterToMap(int16_t, int) override { return nullptr; }
};

NoEventMaps g_noEventMaps;

}

IEventMaps* GetNoEventMaps()
{
    return &g_noEventMaps;
}
