/*
 * Builds a guardian match around an engine, a sound device and a session that keep a record, so
 * tests of the battle skills can read back what was played and sent. SetUp makes a room and a
 * manager; a test needing another game type or player count calls MakeRoom again, which replaces
 * the manager, so pointers taken from the old one must not be used any more. Items are then added
 * through Define and players through Make. Members are destroyed in reverse order: the manager
 * goes first, then its room, then the player count is restored, and the test bed whose engine the
 * manager was given goes after them.
 */
#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/skills/CBattleSkillMgr.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/UserInfo.h"
#include "client/input/CPlayerControlInput.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A guardian match on the sample court, on the match test bed (session mode 0), in a room of the
// test's game type; the tests make the players and the item definitions.
class BattleSkills : public testing::Test
{
protected:
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    MatchTestBed bed{ 5 };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    struct PlayerCountGuard
    {
        int saved = g_clientContext.GetPlayerCount();
        ~PlayerCountGuard() { g_clientContext.SetPlayerCount(saved); }
    } m_playerCount;
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<TennisGameMgr> mgr;
    CBattleSkillMgr* skills = nullptr;

    void SetUp() override { MakeRoom(0, 1, 2); }

    void MakeRoom(int gameType, int guardianMode, int playerCount)
    {
        // Both are emptied before the new room is made, the manager first because it was built
        // inside the old room. A plain reset(new ...) would construct the new room while the old
        // one still existed.
        mgr.reset();
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(gameType, guardianMode));
        g_clientContext.SetPlayerCount(playerCount);
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        skills = mgr->GetBattleSkills();
        mgr->GetFieldItems()->ClearDefinitions();
    }

    // A player of 200 hit points, 0 in every stat, on a team, at a place facing its opponents.
    CTennisPlayer* Make(int controlType, int id, int team, float z, int dexterity = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, 0);
        EXPECT_NE(nullptr, player);
        // EXPECT_NE lets the function go on, and ASSERT_NE cannot stand in a function that returns
        // a value, so the null is handled by hand.
        if (player == nullptr)
            return nullptr;
        CCharInfo info;
        player->CopyCharInfo(&info);
        info.m_hp = 200;
        info.m_own = 1;
        for (uint8_t& stat : info.m_stats)
            stat = 0;
        info.m_stats[2] = static_cast<uint8_t>(dexterity);
        player->SetCharInfo(info);
        player->Init();
        player->SetTeam(team);
        player->SetPosition(D3DXVECTOR3(0, 0, z));
        player->SetDirection(D3DXVECTOR3(0, 0, z > 0 ? -1.0f : 1.0f));
        return player;
    }

    // Blank definitions up to index, then this one; called in rising index order.
    void Define(int index, const FieldItemDefinition& definition)
    {
        CFieldItemMgr* items = mgr->GetFieldItems();
        // After a clear, Define(11) adds blanks 0 to 10 and lands at 11; a following Define(13)
        // adds just blank 12.
        while (items->GetDefinitionCount() < index)
            items->AddDefinition(std::unique_ptr<FieldItemDefinition>(new FieldItemDefinition()));
        items->AddDefinition(std::unique_ptr<FieldItemDefinition>(new FieldItemDefinition(definition)));
    }

    static FieldItemDefinition Item(int shotType, int shotCount, int spread, float playTime)
    {
        FieldItemDefinition definition;
        definition.m_shotType = static_cast<uint32_t>(shotType);
        definition.m_shotCount = static_cast<uint32_t>(shotCount);
        definition.m_randMaxTime = static_cast<uint32_t>(spread);
        definition.m_playTime = playTime;
        return definition;
    }

    std::vector<std::string> Sounds() const { return bed.sound.entries; }

    bool Played(int globalEffect) const
    {
        const std::vector<IKepEffect*>& effects = mgr->GetGlobalEffects();
        if (globalEffect >= static_cast<int>(effects.size()) || effects[static_cast<size_t>(globalEffect)] == nullptr)
            return false;
        const std::string name = static_cast<RecordingEffect*>(effects[static_cast<size_t>(globalEffect)])->name;
        // The space after the name ends it, so an effect whose longer name begins the same way
        // does not count as this one.
        return !bed.engine.Calls("PlayEffect " + name + " ").empty();
    }
};
