/*
 * Checks the account data the client builds from server packets: characters, pets, pet timers and
 * the house. Tests deliver a built packet to the global g_userInfo and read the result from its
 * getters, from the notices and boxes recorded by the stage host, and from the packets recorded in
 * s_sent. Most packets about a character act on the current one, so a character list is usually
 * delivered first. Pet timers move on through Update, which compares their end times with
 * s_serverClock.
 */
#include "tests/data/AccountFixture.h"

#include "client/data/IMatchRoster.h"

#include <gtest/gtest.h>

namespace
{

class UserInfoTest : public AccountTest
{
};

TEST_F(UserInfoTest, CharacterListMakesTheSelectedCharacterCurrent)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, const wchar_t*>> chars;
        int selectedId;
        int expectedIndex;
        int expectedId;
    };
    // An id that is not in the list falls back to the first character, while an empty list leaves
    // no current character and gives -1 for both index and id.
    const Case cases[] = {
        { "selected second", { { 5, L"Ann" }, { 8, L"Bob" }, { 9, L"Cid" } }, 8, 1, 8 },
        { "selected none", { { 5, L"Ann" }, { 8, L"Bob" } }, 42, 0, 5 },
        { "empty list", {}, 5, -1, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stage host is shared by the cases, so it is cleared to let the count below cover one
        // list.
        stageHost.notices.clear();
        ASSERT_TRUE(Deliver(CharacterList(c.chars, c.selectedId, 1)));
        EXPECT_EQ(int(c.chars.size()), g_userInfo.GetCharCount());
        EXPECT_EQ(c.expectedIndex, g_userInfo.GetCurrentCharIndex());
        EXPECT_EQ(c.expectedId, g_userInfo.GetCurrentCharId());
        EXPECT_EQ(c.expectedIndex < 0, g_userInfo.GetCurrentChar() == nullptr);
        EXPECT_EQ(1500, g_userInfo.GetCash());
        EXPECT_TRUE(g_userInfo.IsListReceived());
        ASSERT_EQ(1u, stageHost.notices.size());
        // The notice carries the command number of the packet, 4101, as its value.
        EXPECT_EQ(37, stageHost.notices[0].code);
        EXPECT_EQ(4101, stageHost.notices[0].value);
    }
}

// The match's players as the account drops them: what the account held when they were dropped.
class RecordingMatchRoster : public IMatchRoster
{
public:
    // Stores the character count at the moment of the call, which fixes where in the handling of a
    // list the players are dropped.
    void RemoveAllPlayers() override { charCountsSeen.push_back(g_userInfo.GetCharCount()); }

    std::vector<int> charCountsSeen;
};

struct ScopedMatchRoster
{
    // Keeps the roster that was set before and puts it back on destruction. The global account
    // would otherwise go on pointing at a roster local to a finished test.
    explicit ScopedMatchRoster(IMatchRoster* roster) : previous(g_userInfo.SetMatchRoster(roster)) {}
    ~ScopedMatchRoster() { g_userInfo.SetMatchRoster(previous); }
    IMatchRoster* previous;
};

// A new list drops the match's players once the old characters are gone;
// a list cut short changes nothing and drops nobody.
TEST_F(UserInfoTest, CharacterListDropsTheMatchsPlayers)
{
    RecordingMatchRoster roster;
    // Declared after the roster, so the old pointer is restored before the roster is destroyed.
    ScopedMatchRoster handed(&roster);
    Deliver(CharacterList({ { 5, L"Ann" }, { 8, L"Bob" } }, 8));
    // A count of 0, and not 2, means the players were dropped before the two new characters were
    // stored.
    EXPECT_EQ(std::vector<int>{ 0 }, roster.charCountsSeen) << "after the old list was emptied";
    const CSendPacket list = CharacterList({ { 6, L"Dan" } }, 6);
    // One byte is missing from the end. The packet still counts as handled, but the roster is not
    // called again and the two characters stay.
    EXPECT_TRUE(g_userInfo.HandlePacket(ReceivedCut(list, int16_t(list.GetBodySize() - 1)).get()));
    EXPECT_EQ(1u, roster.charCountsSeen.size());
    EXPECT_EQ(2, g_userInfo.GetCharCount());
}

TEST_F(UserInfoTest, CharacterListEntriesAreOwnAndCarryTheAccountChatMark)
{
    Deliver(CharacterList({ { 5, L"Ann" }, { 8, L"Bob" } }, 8, 1));
    const CCharInfo* bob = g_userInfo.GetCharByIndex(1);
    ASSERT_NE(nullptr, bob);
    EXPECT_STREQ(L"Bob", bob->m_name);
    EXPECT_EQ(1, bob->m_own);
    EXPECT_EQ(1, bob->m_chatMark);
    EXPECT_EQ(12, bob->m_level);
    EXPECT_EQ(300, bob->m_gold);
    EXPECT_EQ(2, bob->m_charType);
    EXPECT_EQ(1001, bob->m_partItems[0]);
    // Lookup by id and by index must give the same object, not two copies.
    EXPECT_EQ(bob, g_userInfo.FindCharById(8));
    EXPECT_EQ(nullptr, g_userInfo.GetCharByIndex(2));
}

TEST_F(UserInfoTest, ShortPacketsChangeNothing)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    Deliver(PetList({ Pet(1) }));
    stageHost.notices.clear();
    // Complete packets of five commands; the loop below cuts the last byte off each. Their values
    // differ from the stored ones, so a field written before the length check would show up in the
    // expectations at the end.
    const CSendPacket packets[] = {
        CharacterList({ { 6, L"Dan" }, { 7, L"Eve" } }, 7),
        PetList({ Pet(2), Pet(3) }),
        []
        {
            // Layout of 7022: the HP as an int, then four stats and the stat points as bytes.
            CSendPacket p(7022);
            p.AddInt(777);
            for (int i = 0; i < 5; ++i)
                p.AddByte(9);
            return p;
        }(),
        []
        {
            CSendPacket p(7023);
            for (int i = 0; i < 8; ++i)
                p.AddInt(50);
            return p;
        }(),
        []
        {
            // Layout of 5401: the house level as a byte, three ints, then four bonus bytes.
            CSendPacket p(5401);
            p.AddByte(4);
            for (int i = 0; i < 3; ++i)
                p.AddInt(9);
            for (int i = 0; i < 4; ++i)
                p.AddByte(9);
            return p;
        }(),
    };
    for (const CSendPacket& packet : packets)
    {
        SCOPED_TRACE(packet.GetCommand());
        // The return value tells that the command belongs to the account, not that its content was
        // accepted.
        EXPECT_TRUE(g_userInfo.HandlePacket(ReceivedCut(packet, int16_t(packet.GetBodySize() - 1)).get()));
    }
    EXPECT_EQ(1, g_userInfo.GetCharCount());
    EXPECT_EQ(5, g_userInfo.GetCurrentCharId());
    EXPECT_EQ(1, g_userInfo.GetPetCount());
    EXPECT_EQ(1, g_userInfo.GetPetAt(0)->m_type);
    EXPECT_EQ(200, g_userInfo.GetCurrentChar()->m_hp);
    EXPECT_EQ(0, g_userInfo.GetCurrentChar()->m_matchStats.m_basicWins);
    EXPECT_EQ(1, g_userInfo.GetHouseLevel());
    EXPECT_TRUE(stageHost.notices.empty());
}

TEST_F(UserInfoTest, TakesEveryCommandOfTheAccountAndNoOther)
{
    // These packets have no body at all, so being taken depends on the command alone.
    for (int16_t command : { 4101, 4205, 5401, 5403, 5405, 5407, 5408, 7022, 7023, 8101, 8102 })
        EXPECT_TRUE(Deliver(CSendPacket(command))) << command;
    EXPECT_FALSE(Deliver(CSendPacket(4102)));
    EXPECT_FALSE(Deliver(CSendPacket(6007)));
}

TEST_F(UserInfoTest, PetValidityFollowsNameLifeLevelTypeAndHp)
{
    struct Case
    {
        const char* name;
        PetFields pet;
        bool valid;
        int lifeAfter;
    };
    // Each limit is tried on both sides: level 50 passes and 51 fails, HP 900 passes and 901
    // fails. Life 0 is a special case: the record is invalid, and the life is raised to 1 as well.
    const Case cases[] = {
        { "valid", { 1, L"Fluff", 10, 300, 30, 0, 1 }, true, 30 },
        { "life 0", { 1, L"Fluff", 10, 300, 0, 0, 1 }, false, 1 },
        { "level 51", { 1, L"Fluff", 51, 300, 30, 0, 1 }, false, 30 },
        { "level 50", { 1, L"Fluff", 50, 300, 30, 0, 1 }, true, 30 },
        { "HP 901", { 1, L"Fluff", 10, 901, 30, 0, 1 }, false, 30 },
        { "HP 900", { 1, L"Fluff", 10, 900, 30, 0, 1 }, true, 30 },
        { "HP 0", { 1, L"Fluff", 10, 0, 30, 0, 1 }, false, 30 },
        { "type 5", { 5, L"Fluff", 10, 300, 30, 0, 1 }, false, 30 },
        { "no name", { 1, L"", 10, 300, 30, 0, 1 }, false, 30 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSendPacket sent(5408);
        AddPetRecord(&sent, c.pet, 0);
        CPetInfo pet;
        // The record is read into a fresh pet that is in no list, so the checks of Read are tested
        // without the account.
        EXPECT_EQ(c.valid, pet.Read(Received(sent).get(), CPetInfo::ReadNew));
        EXPECT_EQ(c.lifeAfter, pet.m_life);
    }
}

TEST_F(UserInfoTest, PetListReadsRecordsAndTimersInOrder)
{
    // Pet takes a type, a life end and a life. The first life end needs more than 32 bits, which
    // shows that both halves are read; the second pet has life 0 and is the dead one below.
    Deliver(PetList({ Pet(3, 0x100000002ull), Pet(1, 5, 0) }));
    ASSERT_EQ(2, g_userInfo.GetPetCount());
    const CPetInfo* first = g_userInfo.GetPet(0);
    EXPECT_EQ(3, first->m_type);
    EXPECT_EQ(1, first->m_accountPet);
    EXPECT_EQ(0x100000002ull, first->m_lifeEnd);
    EXPECT_EQ(8, first->m_matchStats.m_gamesPlayed);
    EXPECT_EQ(13, first->m_stats[2]);
    // The list creates one timer per pet in the order of the records, and the dead pet gets one
    // too.
    ASSERT_EQ(2u, g_userInfo.GetPetTimers().size());
    EXPECT_EQ(3, g_userInfo.GetPetTimers()[0].m_petType);
    EXPECT_EQ(1, g_userInfo.GetPetTimers()[1].m_petType);
    EXPECT_EQ(1, g_userInfo.CountDeadPets());
    std::vector<CPetInfo> dead;
    EXPECT_EQ(1, g_userInfo.CopyDeadPets(&dead));
    EXPECT_EQ(1, dead[0].m_type);
    // Indexes on both sides of the two pets return null.
    EXPECT_EQ(nullptr, g_userInfo.GetPet(-1));
    EXPECT_EQ(nullptr, g_userInfo.GetPet(2));
}

TEST_F(UserInfoTest, PetUpdateThatKillsTheCurrentPetDropsThePetKey)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    Deliver(PetList({ Pet(2) }));
    ASSERT_TRUE(g_userInfo.SetCurrentPet(2));
    ASSERT_EQ(0, g_userInfo.GetCurrentPetIndex());
    stageHost.notices.clear();
    CSendPacket update(5405);
    update.AddByte(2);
    AddPetRecord(&update, Pet(2, 1000, 0), 2);
    Deliver(update);
    // 255 is the key of a character without a pet. The dead pet loses its place as current pet, so
    // the index becomes -1 too.
    EXPECT_EQ(255, g_userInfo.GetCurrentChar()->m_petKey);
    EXPECT_EQ(-1, g_userInfo.GetCurrentPetIndex());
    EXPECT_FALSE(g_userInfo.HasCurrentPet());
    EXPECT_EQ(1u, stageHost.notices.size());
}

TEST_F(UserInfoTest, PetUpdateOfAnUnknownPetOrInvalidRecordNotifiesNothing)
{
    Deliver(PetList({ Pet(2) }));
    stageHost.notices.clear();
    CSendPacket unknown(5405);
    // Pet 4 is not in the list, so the update has no target.
    unknown.AddByte(4);
    AddPetRecord(&unknown, Pet(4), 2);
    Deliver(unknown);
    CSendPacket invalid(5405);
    invalid.AddByte(2);
    PetFields tooHigh = Pet(2);
    tooHigh.level = 51;
    AddPetRecord(&invalid, tooHigh, 2);
    Deliver(invalid);
    EXPECT_TRUE(stageHost.notices.empty());
    // Kept: the fields read stay although the record is invalid.
    EXPECT_EQ(51, g_userInfo.GetPet(0)->m_level);
}

TEST_F(UserInfoTest, PetSelectReplySetsTheKeyOnlyOnSuccess)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    Deliver(PetList({ Pet(2), Pet(4) }));
    CSendPacket refused(5407);
    // A result other than 0 is a refusal, and the key stays at 255.
    refused.AddShort(3);
    Deliver(refused);
    EXPECT_EQ(255, g_userInfo.GetCurrentChar()->m_petKey);
    CSendPacket accepted(5407);
    accepted.AddShort(0);
    // The pet key is the low byte of this int: 0x104 gives 4. Pet 4 is the second in the list,
    // hence index 1.
    accepted.AddInt(0x104);
    Deliver(accepted);
    EXPECT_EQ(4, g_userInfo.GetCurrentChar()->m_petKey);
    EXPECT_EQ(1, g_userInfo.GetCurrentPetIndex());
    EXPECT_EQ(g_userInfo.GetPet(1), g_userInfo.GetCurrentPet());
}

TEST_F(UserInfoTest, StatsChangedShowsItsBoxOnlyInTheMainMenuAndLobby)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    // Walks the scene kinds by number from None to Challenge, so a kind added between them is
    // covered as well and is expected to show no box.
    for (int kind = static_cast<int>(SceneKind::None); kind <= static_cast<int>(SceneKind::Challenge); ++kind)
    {
        const SceneKind scene = static_cast<SceneKind>(kind);
        SCOPED_TRACE(testing::Message() << scene);
        stageHost.currentScene = scene;
        stageHost.boxes.clear();
        CSendPacket stats(7022);
        // The HP changes with each scene, so a round cannot pass on the value left by the one
        // before.
        stats.AddInt(250 + kind);
        for (uint8_t value : { 20, 21, 22, 23, 4 })
            stats.AddByte(value);
        Deliver(stats);
        EXPECT_EQ(250 + kind, g_userInfo.GetCurrentChar()->m_hp);
        EXPECT_EQ(23, g_userInfo.GetCurrentChar()->m_stats[3]);
        EXPECT_EQ(4, g_userInfo.GetCurrentChar()->m_statPoints);
        EXPECT_EQ(scene == SceneKind::MainMenu || scene == SceneKind::Lobby ? 1u : 0u, stageHost.boxes.size());
    }
}

TEST_F(UserInfoTest, PacketsOfTheCurrentCharacterNeedOne)
{
    CSendPacket stats(7022);
    stats.AddInt(250);
    for (int i = 0; i < 5; ++i)
        stats.AddByte(1);
    CSendPacket record(7023);
    for (int i = 0; i < 8; ++i)
        record.AddInt(i);
    // No character list has been delivered, so there is no current character. The main menu is
    // chosen because a box would be shown there if the stats were applied.
    stageHost.currentScene = SceneKind::MainMenu;
    EXPECT_TRUE(Deliver(stats));
    EXPECT_TRUE(Deliver(record));
    EXPECT_TRUE(stageHost.notices.empty());
    EXPECT_TRUE(stageHost.boxes.empty());
    // The full character packet still sends its notice without a current character, unlike the two
    // before it.
    EXPECT_TRUE(Deliver(CSendPacket(4205)));
    EXPECT_EQ(1u, stageHost.notices.size());
}

TEST_F(UserInfoTest, FullCharacterFillsTheCurrentOne)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    CSendPacket full(4205);
    full.AddWString(L"Aces", 12);
    full.AddByte(0);
    // The eight match stats are filled with 1 to 8, so a value names its position: the best streak
    // of 6 is the sixth int.
    for (int i = 0; i < 8; ++i)
        full.AddInt(i + 1);
    for (int value : { 1200, 7, 8, 240 })
        full.AddInt(value);
    for (uint8_t value : { 30, 31, 32, 33, 5 })
        full.AddByte(value);
    // Just the low byte becomes the pet key: 0x303 gives 3.
    full.AddInt(0x303);
    Deliver(full);
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    EXPECT_STREQ(L"Aces", current->m_guildName);
    EXPECT_EQ(6, current->m_matchStats.m_bestStreak);
    EXPECT_EQ(1200, current->m_experience);
    EXPECT_EQ(240, current->m_hp);
    EXPECT_EQ(33, current->m_stats[3]);
    EXPECT_EQ(5, current->m_statPoints);
    EXPECT_EQ(3, current->m_petKey);
}

TEST_F(UserInfoTest, SelectAddAndDeleteCharacters)
{
    Deliver(CharacterList({ { 5, L"Ann" }, { 8, L"Bob" }, { 9, L"Cid" } }, 9));
    // Index 2 is already current, because the list selected id 9, and choosing it again is
    // refused. Index 3 is past the end. After a move to 0, index 2 is accepted.
    EXPECT_FALSE(g_userInfo.SelectChar(2));
    EXPECT_FALSE(g_userInfo.SelectChar(3));
    EXPECT_TRUE(g_userInfo.SelectChar(0));
    EXPECT_TRUE(g_userInfo.SelectChar(2));
    EXPECT_TRUE(g_userInfo.DeleteChar(9));
    // The deleted character was the current one and the last in the list, so the current index
    // moves from 2 to 1.
    EXPECT_EQ(1, g_userInfo.GetCurrentCharIndex());
    EXPECT_FALSE(g_userInfo.DeleteChar(9));
    EXPECT_TRUE(g_userInfo.DeleteChar(5));
    EXPECT_TRUE(g_userInfo.DeleteChar(8));
    EXPECT_EQ(0, g_userInfo.GetCharCount());
    EXPECT_EQ(-1, g_userInfo.GetCurrentCharIndex());
    // Added to an empty list, the character becomes the current one. The false argument arrives as
    // m_created 0, and the new entry can be deleted.
    g_userInfo.AddChar(3, 12, false);
    const CCharInfo* added = g_userInfo.GetCurrentChar();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(12, added->m_charId);
    EXPECT_EQ(3, added->m_charType);
    EXPECT_EQ(0, added->m_created);
    EXPECT_EQ(1, added->m_deletable);
    EXPECT_EQ(1, added->m_own);
}

TEST_F(UserInfoTest, PetTimerReportsOnlyStrictlyLaterClocksOncePerTenSeconds)
{
    Deliver(PetList({ Pet(3, 5000), Pet(1, 100) }));
    s_serverClock = 5000;
    // The ten seconds are over, but the clock merely equals the pet's end time of 5000, so nothing
    // is reported. The interval starts again from here.
    g_userInfo.Update(10.5f);
    EXPECT_TRUE(s_sent.empty()) << "equal clock";
    s_serverClock = 5001;
    g_userInfo.Update(9.0f);
    EXPECT_TRUE(s_sent.empty()) << "within the ten seconds";
    // 9.0 and 1.0 seconds complete the interval, and 5001 is later than 5000, so pet 3 is reported
    // with its type as the body.
    g_userInfo.Update(1.0f);
    ASSERT_EQ(std::vector<int16_t>{ 5409 }, SentCommands());
    EXPECT_EQ(std::vector<uint8_t>{ 3 }, s_sent[0].body);
    // One step reports at most one pet: pet 1 was overdue all along but goes out a full interval
    // after pet 3. The step after that finds no timers left.
    g_userInfo.Update(10.5f);
    ASSERT_EQ(2u, s_sent.size());
    EXPECT_EQ(std::vector<uint8_t>{ 1 }, s_sent[1].body);
    g_userInfo.Update(10.5f);
    EXPECT_EQ(2u, s_sent.size());
}

TEST_F(UserInfoTest, PetTimerKeepsArrivalOrderSoALaterFirstEntryHoldsTheRest)
{
    Deliver(PetList({ Pet(3, 9000), Pet(1, 100) }));
    s_serverClock = 5000;
    // Pet 1 ended at 100 and is long overdue, but just the first entry is looked at, and pet 3
    // lasts until 9000. Two full intervals therefore send nothing.
    g_userInfo.Update(10.5f);
    g_userInfo.Update(10.5f);
    EXPECT_TRUE(s_sent.empty());
    s_serverClock = 9001;
    g_userInfo.Update(10.5f);
    g_userInfo.Update(10.5f);
    ASSERT_EQ(2u, s_sent.size());
    EXPECT_EQ(3, s_sent[0].body[0]);
    EXPECT_EQ(1, s_sent[1].body[0]);
}

TEST_F(UserInfoTest, PetTimerDropsItsFirstEntryWhetherOrNotItsReportWentOut)
{
    struct Case
    {
        const char* why;
        bool sendWorks;
        std::vector<int16_t> sent;
    };
    const Case cases[] = {
        { "sent", true, { 5409 } },
        { "the connector refused it", false, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        s_sent.clear();
        s_sendWorks = c.sendWorks;
        // Each list replaces the timers. The second case starts with the timer of pet 1 still left
        // from the first, and it ends with one timer only because that one was thrown away.
        Deliver(PetList({ Pet(3, 100), Pet(1, 100) }));
        s_serverClock = 200;
        g_userInfo.Update(10.5f);
        // A failed send is not repeated: the entry of pet 3 is gone in both cases, and the timer
        // of pet 1 is now first.
        EXPECT_EQ(c.sent, SentCommands());
        ASSERT_EQ(1u, g_userInfo.GetPetTimers().size());
        EXPECT_EQ(1, int(g_userInfo.GetPetTimers()[0].m_petType)) << "the next step reports the next pet";
    }
}

TEST_F(UserInfoTest, SpeedFactorScalesWithTheStomachUpToFullSpeed)
{
    struct Case
    {
        int stomach;
        int minPercent;
        int fullStomach;
        float factor;
    };
    // The factor rises from the minimum percent to 100 with the stomach: 25 of 50 with a minimum
    // of 60 gives 60 + 40 * 25 / 50 = 80, or 0.8. The percent is cut to a whole number, so 1 of 3
    // gives 73 and not 73.33. A stomach above the full mark stays at 1.0, and a full mark of 0 or
    // less also gives 1.0, which avoids dividing by it.
    const Case cases[] = {
        { 51, 60, 50, 1.0f }, { 50, 60, 50, 1.0f }, { 25, 60, 50, 0.8f }, { 0, 60, 50, 0.6f },
        { 0, 60, 0, 1.0f },   { -5, 60, -1, 1.0f }, { 1, 60, 3, 0.73f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stomach << " " << c.minPercent << " " << c.fullStomach);
        EXPECT_FLOAT_EQ(c.factor, CPetInfo::ComputeSpeedFactor(c.stomach, c.minPercent, c.fullStomach));
    }
}

TEST_F(UserInfoTest, HouseInfoIsStored)
{
    CSendPacket house(5401);
    house.AddByte(4);
    house.AddInt(100);
    house.AddInt(200);
    house.AddInt(12);
    for (uint8_t bonus : { 5, 6, 7, 8 })
        house.AddByte(bonus);
    Deliver(house);
    EXPECT_EQ(4, g_userInfo.GetHouseLevel());
    EXPECT_EQ(200, g_userInfo.GetHouseFame());
    EXPECT_EQ(8, g_userInfo.GetHouseBonus(3));
    // There are four bonuses, 0 to 3; an index past them gives 0.
    EXPECT_EQ(0, g_userInfo.GetHouseBonus(4));
}

}
