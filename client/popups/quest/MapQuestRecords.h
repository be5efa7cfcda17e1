#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records of the map quest manager that the single-mode popups show, and the opponent side
// a challenge sets up for its match.

// A single-mode location: its game type (0 tutorial, 1 challenge, 2 mini game), the range of its
// challenges and the challenge indices of its condition.
struct MapQuestLocation
{
    int m_mapLocation;
    int m_gameType;
    int m_startIndex;
    int m_endIndex;
    std::vector<int> m_indexCondition;
};

struct MapQuestReward
{
    int m_item;
    int m_quantityMin;
    int m_quantityMax;
};

// One challenge: a match against a computer opponent. m_opponentKind is 1 for a pet.
struct MapQuestChallenge
{
    enum
    {
        MaxRewards = 3,
        PartCount = 12,
        ConditionBytes = 32,
    };

    int m_index;
    int m_level;
    int m_levelRestriction;
    int m_npcAILevel;
    int m_gameMode;
    int m_rewardExp;
    int m_rewardGold;
    bool m_itemRewardRepeat;
    int m_rewardCount;
    MapQuestReward m_rewards[MaxRewards];
    int m_opponentKind;
    int m_opponentModel;
    char m_successCondition[ConditionBytes];
    int m_tennisCourt;
    // HAIR, FACE, UPPER, PANTS, LEGS, FOOT, HAND, RACKET, GLASSES, BAG, CAP, DYE.
    int m_npcParts[PartCount];
    int m_hp;
    int m_str;
    int m_sta;
    int m_dex;
    int m_wil;
};

struct MapQuestLogEntry
{
    int m_index;
    int m_gameMode;
    int m_level;
    int m_successes;
    int m_attempts;
    bool m_completed;
};
