#include "client/Tennis/ai/CreatePlayerAI.h"

#include "client/Tennis/IMatchStageHost.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIPetBasic.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/net/sessions/CGameNet.h"

namespace
{

// The screen that plays the quest map's matches.
const int kQuestRoomStage = 14;
// Where the table gives no level the AI keeps CMatchSide's default; the screens set it later.
const int kDefaultLevel = 1;

struct AIChoice
{
    bool singles;
    bool active;
    int level;
};

int GuardianPartnerCount(const TennisGameMgr* match)
{
    int count = 0;
    for (int index = 0; match != nullptr && index < match->GetPlayerCount(); ++index)
    {
        const CTennisPlayer* other = match->GetPlayer(index);
        if (other != nullptr && other->IsGuardianPartner())
            ++count;
    }
    return count;
}

// False when the player gets no AI (the doubles rows too, until the doubles AI exists).
bool Choose(CTennisPlayer* player, AIChoice* choice)
{
    const TennisGameMgr* match = TennisGameMgr::GetInstance();
    const int controlType = player->GetControlType();
    const int matchPlayers = match != nullptr ? match->GetPlayerCount() : 0;
    const bool computerSide = controlType == CTennisPlayer::kLocal || controlType == CTennisPlayer::kComputer ||
                              controlType == CTennisPlayer::kPartner;
    *choice = AIChoice{true, controlType != CTennisPlayer::kLocal, kDefaultLevel};
    switch (TennisGameMgr::GetGameType())
    {
    case 0:
    {
        if (TennisGameMgr::GetGuardianMode() != 2 || GuardianPartnerCount(match) != 1)
            return false;
        const CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
        const CGameNet* session = GetGameNet();
        const bool partner = controlType == CTennisPlayer::kPartner;
        const bool teamMate = partner && local != nullptr && player->GetTeam() == local->GetTeam();
        const bool hostsPartner = partner && player->IsGuardianPartner() && session != nullptr && session->IsHost();
        choice->active = controlType != CTennisPlayer::kLocal && (teamMate || hostsPartner);
        choice->level = player->GetPetInfo().GetGradeUncapped();
        return true;
    }
    case 4:
        return computerSide && g_clientContext.GetPlayerCount() != 4;
    case 5:
        if (GetMatchStageHost()->GetCurrentStageIndex() == kQuestRoomStage)
        {
            if (!computerSide || g_clientContext.GetPlayerCount() == 4)
                return false;
            choice->level = choice->active ? 13 : kDefaultLevel;
            return true;
        }
        if (controlType != CTennisPlayer::kLocal && controlType != CTennisPlayer::kComputer)
            return false;
        choice->level = 11;
        return matchPlayers < 3;
    case 6:
        if (!computerSide || matchPlayers >= 3)
            return false;
        if (choice->active)
            choice->level = player->GetCourtSide() == 1 ? player->GetPetInfo().GetGrade()
                                                         : CMatchSetup::GetInstance()->GetSide(0).m_aiLevel;
        return true;
    default:
        return false;
    }
}

}

TennisAIBase* CreatePlayerAI(CTennisPlayer* player)
{
    AIChoice choice;
    if (player == nullptr || !Choose(player, &choice))
        return nullptr;
    TennisAIBase* ai = new TennisAIPetBasic(player, kDefaultLevel);
    ai->SetEnabled(choice.active);
    if (choice.level != kDefaultLevel)
        ai->SetLevel(choice.level);
    return ai;
}
