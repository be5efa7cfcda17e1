#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemPartsList.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <cstdint>

// The two costumed players the match viewer stands on its court, in the fixed view (header only;
// link the match library): Tavi in the court cap (orange) with the default racket (yellow) on the
// near half, Gorvash with the heavy racket (violet) on the far half, each facing the net. They
// are other users' players (control type 1) to whom no report comes, so they stand idle.
struct CostumedPair
{
    static constexpr int kNearId = 0;
    static constexpr int kFarId = 1;
    static constexpr int kTavi = 0;
    static constexpr int kGorvash = 2;
    static constexpr int32_t kCourtCap = 1102;
    static constexpr int32_t kHeavyRacket = 1301;
    static constexpr int kRacketSlot = 7;
    static constexpr int kCapSlot = 10;

    CTennisPlayer* nearPlayer = nullptr;
    CTennisPlayer* farPlayer = nullptr;
};

// Stands the pair up on a begun match, loading the item icons, meshes and costume parts first when
// they are not loaded; false when they cannot be read or a player cannot be made.
inline bool StandCostumedPair(TennisGameMgr* match, CostumedPair* pair)
{
    if (ItemPartsList::GetInstance()->FindItem(CostumedPair::kCourtCap) == nullptr)
    {
        // A part is read only with an icon of the sheets, which the client registers on its GUI.
        RecordingIconImages icons;
        if (!ItemCommon::GetInstance()->Load(&icons) || !ItemPartsList::GetInstance()->Load())
            return false;
    }
    pair->nearPlayer = match->CreatePlayer(CTennisPlayer::kRemote, CostumedPair::kNearId, CostumedPair::kTavi);
    pair->farPlayer = match->CreatePlayer(CTennisPlayer::kRemote, CostumedPair::kFarId, CostumedPair::kGorvash);
    if (pair->nearPlayer == nullptr || pair->farPlayer == nullptr)
        return false;
    int32_t nearParts[12] = {};
    nearParts[CostumedPair::kCapSlot] = CostumedPair::kCourtCap;
    int32_t farParts[12] = {};
    farParts[CostumedPair::kRacketSlot] = CostumedPair::kHeavyRacket;
    pair->nearPlayer->AssembleCostume(nearParts);
    pair->farPlayer->AssembleCostume(farParts);
    // Near: on the viewer's side of the net, left of the middle; far: inside the far baseline.
    pair->nearPlayer->SetCourtSide(1);
    pair->nearPlayer->SetPosition(D3DXVECTOR3(-18.0f, 0.0f, -55.0f));
    pair->nearPlayer->SetDirection(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    pair->farPlayer->SetCourtSide(0);
    pair->farPlayer->SetPosition(D3DXVECTOR3(18.0f, 0.0f, 95.0f));
    pair->farPlayer->SetDirection(D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    return true;
}
