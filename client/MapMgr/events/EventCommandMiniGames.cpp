/*
 * Starts fishing and tree shaking for the local player when an event runs. Both commands first
 * check the tool, then that the player stands still, and only then pass the cell of the event's
 * spot to the player's action. They complete in the same call whatever the outcome, so the event
 * does not wait for the action to end. The fruit tree command also works while the map loads, as
 * its Parse registers the tree.
 */
#include "client/MapMgr/events/EventCommandMiniGames.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/config/MapCell.h"
#include "client/data/CMatchSetup.h"
#include "client/data/UserInfo.h"
#include "client/sound/CSoundManager.h"

namespace
{

// The current character's tool slot (0 the fishing rod, 1 the basket) holds nothing. Without a
// current character nothing is known to be missing.
bool LacksTool(int slot)
{
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    return character != nullptr && character->m_toolSlots[slot] == 0;
}

// The local player when it stands still; null without one or while it walks.
MapCharacter* StandingLocalPlayer(const IEventMaps* maps)
{
    MapCharacter* player = maps->GetLocalPlayer();
    if (player == nullptr || player->GetMovementState() != MapCharacter::MovementIdle)
        return nullptr;
    return player;
}

// Gives cell 0, 0 for a command that has no owner.
void GetSpotCell(const EventCommand* command, int* col, int* row)
{
    *col = 0;
    *row = 0;
    if (command->GetOwner() != nullptr)
        command->GetOwner()->GetSpotCell(col, row);
}

}

bool EventCommandFishing::Execute()
{
    // The tool comes before the standing test, so a walking player without a rod still gets the
    // sound and the flag.
    if (LacksTool(0))
    {
        CSoundManager::GetInstance()->PlaySound(kNoToolSound, FALSE);
        CMatchSetup::GetInstance()->m_noFishingRod = 1;
        return true;
    }
    MapCharacter* player = StandingLocalPlayer(GetMaps());
    // The cast of a walking player is dropped, not held back until the player stops.
    if (player == nullptr)
        return true;
    int col = 0;
    int row = 0;
    GetSpotCell(this, &col, &row);
    // Rows run towards negative z: column 3, row 5 becomes x = 3 * kMapCellSize and z = -5 *
    // kMapCellSize.
    player->GetFishingAction()->StartTowards(
        D3DXVECTOR3(static_cast<float>(col) * kMapCellSize, 0.0f, static_cast<float>(-row) * kMapCellSize));
    return true;
}

int EventCommandFruitTree::Parse(MapEvent* owner, const std::vector<std::string>&, size_t)
{
    // This has to come first, because it stores the owner that both GetSpotCell and GetMaps read
    // below.
    const int consumed = ParseNoArguments(owner);
    int col = 0;
    int row = 0;
    GetSpotCell(this, &col, &row);
    // The map being loaded is the current one.
    GathererMgr::GetInstance()->CreateTree(GetMaps()->GetCurrentMapIndex(), col, row);
    return consumed;
}

bool EventCommandFruitTree::Execute()
{
    if (LacksTool(1))
    {
        CSoundManager::GetInstance()->PlaySound(EventCommandFishing::kNoToolSound, FALSE);
        CMatchSetup::GetInstance()->m_noBasket = 1;
        return true;
    }
    MapCharacter* player = StandingLocalPlayer(GetMaps());
    if (player == nullptr)
        return true;
    int col = 0;
    int row = 0;
    GetSpotCell(this, &col, &row);
    // Map index and cell are obtained the same way as in Parse, where the tree was registered
    // under them.
    UseFruitTree(player, player->GetTreeShakeAction(), GetMaps()->GetCurrentMapIndex(), col, row);
    return true;
}
