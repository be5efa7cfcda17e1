/*
 * Supplies the answers for a map without a manager: nothing locked, no map or listener, no cell
 * open to enter. One stateless object serves every caller, so nobody may delete it.
 */
#include "client/MapMgr/objects/IMapFocus.h"

namespace
{

class NoMapFocus : public IMapFocus
{
public:
    bool IsInputLocked() const override { return false; }
    int GetCurrentMapIndex() const override { return -1; }
    IMapFloor* GetCurrentFloor() const override { return nullptr; }
    const MapObject* GetLocalListener() const override { return nullptr; }
    bool CanCharacterEnterCell(const MapCharacter*, int, int) const override { return false; }
};

NoMapFocus g_noFocus;

}

IMapFocus* GetNoMapFocus()
{
    return &g_noFocus;
}
