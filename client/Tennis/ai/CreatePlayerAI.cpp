/*
 * Decides whether a player gets computer control and of which kind, then builds it. Choose writes
 * default settings and lets the case for the game type overwrite them; its return value says
 * whether anything is built. CreatePlayerAI turns the settings into a singles or doubles object,
 * enables or disables it and sets its level. Having an inactive object is not the same as having
 * none: in game type 4 a local player gets one that is switched off.
 */
#include "client/Tennis/ai/CreatePlayerAI.h"

#include "client/Tennis/ai/TennisAIPetBasic.h"
#include "client/Tennis/ai/TennisAIPetDouble.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/net/sessions/CGameNet.h"

namespace
{

// Where the table gives no level the AI keeps CMatchSide's default; the screens set it later.
const int kDefaultLevel = 1;

struct AIChoice
{
    bool singles;
    bool active;
    int level;
};

int GuardianPartnerCount(const IMatch* match)
{
    // The null test sits in the loop condition, so without a match the count is 0.
    int count = 0;
    for (int index = 0; match != nullptr && index < match->GetPlayerCount(); ++index)
    {
        const CTennisPlayer* other = match->GetPlayer(index);
        if (other != nullptr && other->IsGuardianPartner())
            ++count;
    }
    return count;
}

// False when the player gets no AI.
bool Choose(CTennisPlayer* player, AIChoice* choice)
{
    const IMatch* match = player->GetMatch();
    const int controlType = player->GetControlType();
    const int matchPlayers = match != nullptr ? match->GetPlayerCount() : 0;
    const bool computerSide = controlType == CTennisPlayer::kLocal || controlType == CTennisPlayer::kComputer ||
                              controlType == CTennisPlayer::kPartner;
    const bool partner = controlType == CTennisPlayer::kPartner;
    const CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
    // Without a match or a local player there is no team to compare with, and no partner counts as
    // a team mate.
    const bool teamMate = partner && local != nullptr && player->GetTeam() == local->GetTeam();
    const bool roomOfFour = g_clientContext.GetPlayerCount() == 4;
    *choice = AIChoice{ true, controlType != CTennisPlayer::kLocal, kDefaultLevel };
    switch (IMatch::GetGameType())
    {
    case 0:
    {
        const CGameNet* session = GetGameNet();
        const bool hostsPartner = partner && player->IsGuardianPartner() && session != nullptr && session->IsHost();
        choice->singles = IMatch::GetGuardianMode() == 2 && GuardianPartnerCount(match) == 1;
        // Every player gets an object in this game type, but it is active only for a partner on
        // the local player's team, or for a guardian partner while this client hosts the session.
        choice->active = controlType != CTennisPlayer::kLocal && (teamMate || hostsPartner);
        choice->level = player->GetPetInfo().GetGradeUncapped();
        return true;
    }
    case 2:
        *choice = AIChoice{ false, teamMate, player->GetPetInfo().GetGradeUncapped() };
        return true;
    case 4:
        choice->singles = !roomOfFour;
        return computerSide;
    case 5:
        if (GetMatchStageHost()->GetCurrentScene() == SceneKind::QuestRoom)
        {
            if (!computerSide)
                return false;
            choice->singles = !roomOfFour;
            // Only an active object is raised to 13; a local player's stays at the default.
            choice->level = choice->active ? 13 : kDefaultLevel;
            return true;
        }
        if (partner)
        {
            *choice = AIChoice{ false, true, kDefaultLevel };
            return true;
        }
        if (controlType != CTennisPlayer::kLocal && controlType != CTennisPlayer::kComputer)
            return false;
        // Two players make a singles match, three or four a doubles match. Without a match the
        // count is 0, which also gives singles.
        choice->singles = matchPlayers < 3;
        choice->level = 11;
        return true;
    case 6:
        if (!computerSide)
            return false;
        choice->singles = matchPlayers < 3;
        // On court side 1 the level comes from the player's own pet, otherwise from side 0 of the
        // match setup. An inactive object keeps the default.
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
    // Both kinds are built with the default level, so SetLevel is called below only for a
    // different one. No pointer is kept here; the caller receives the new object.
    TennisAIBase* ai = choice.singles ? static_cast<TennisAIBase*>(new TennisAIPetBasic(player, kDefaultLevel))
                                      : new TennisAIPetDouble(player, kDefaultLevel);
    ai->SetEnabled(choice.active);
    if (choice.level != kDefaultLevel)
        ai->SetLevel(choice.level);
    return ai;
}
