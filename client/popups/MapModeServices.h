#pragma once

#include <cstdint>
#include <string>

struct Product;

// The records and calls of the map quest manager, the quest list, the dungeon gate, the match
// setup and the stage manager that the quest and single-mode popups use, until those are built.
// Every call but the catalogue's starts on an empty default: nothing found, an empty log, no
// gate, nothing stored.

// A single-mode location: its game type (0 tutorial, 1 challenge, 2 mini game) and the range of
// its challenges.
struct MapQuestLocation
{
    int m_mapLocation;
    int m_gameType;
    int m_startIndex;
    int m_endIndex;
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

// One quest of the quest list.
struct QuestListRecord
{
    int m_index;
    int m_requireLevel;
    std::wstring m_desc;
};

// The opponent side a challenge builds: kind 2 character or 3 pet, the second word (the AI
// level), model, name, level, HP, the four stats and, for a character, its parts (-1 none).
struct ChallengeMatchSide
{
    int m_kind;
    int m_flagWord;
    int m_model;
    std::wstring m_name;
    int m_level;
    int m_hp;
    uint8_t m_stats[4];
    int m_parts[MapQuestChallenge::PartCount];
};

struct CMapModeServices
{
    // MapQuestMgr::FindLocation, FindChallenge, GetQuestLogSize, GetQuestLogEntry, SortQuestLog.
    const MapQuestLocation* (*FindLocation)(int mapLocation);
    const MapQuestChallenge* (*FindChallenge)(int index);
    int (*GetQuestLogSize)(int log);
    const MapQuestLogEntry* (*GetQuestLogEntry)(int log, int n);
    void (*SortQuestLog)(int log, int column, bool ascending);
    // KorvelQuestListMgr::GetCount and FindByIndex.
    int (*GetQuestCount)();
    const QuestListRecord* (*FindQuestByIndex)(int index);
    // Whether DungeonGateMgr has an active gate.
    bool (*IsDungeonGateActive)();
    // CMatchSetup::SetSide (slot, side), then the setup's mode word.
    void (*SetMatchSide)(int slot, const ChallengeMatchSide* side);
    void (*SetMatchModeWord)(int modeWord);
    // The stage manager's change to the stage of that index.
    void (*ChangeStage)(int stageIndex);
    // The single-mode stage forgets its selected location (-1).
    void (*ResetSelectedLocation)();
    // The shop catalogue's ProductInfo::FindProduct, for the reward items (this one starts on
    // the real catalogue).
    const Product* (*FindProduct)(int index);
};

CMapModeServices& GetMapModeServices();
// Back to the empty defaults (tests).
void ResetMapModeServices();
