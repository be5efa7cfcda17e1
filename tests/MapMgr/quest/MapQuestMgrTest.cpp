/*
 * Checks the map quest manager against quest files that each test writes for itself, and against a
 * sample installation. Small builders turn attribute maps into XML records, the fixture's tree
 * stores them where the manager loads them, and the tests then look at locations, challenges, the
 * quest log and the reports shown. Server logs are built as packets and passed straight to the
 * manager's handler. The manager is a singleton and the stale flag is static, so both outlive a
 * test and have to be reset around each one. A load has to come before log updates, because the
 * log entries are made from the loaded challenges.
 */
#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/net/GameProtocol.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/quest/MapQuestsModeSource.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <map>

// The single-player map quests: the file's locations and challenges, the quest log from 8711 and
// its sorting, and the single-mode popups' source answering from the manager.
namespace
{

const char* const kQuestPath = "Res/Script/ETC/MapQuest.xml";

using Attributes = std::map<std::string, std::string>;

// Gives a complete, loadable challenge, so that a test states only what it changes or leaves out.
// The result is a sorted map, so the attributes are written in key order and not in the order
// listed here.
Attributes ChallengeAttributes(int index)
{
    Attributes attributes = { { "Index", std::to_string(index) },
                              { "Level", "3" },
                              { "LevelRestriction", "2" },
                              { "GameMode", "BATTLE" },
                              { "RewardEXP", "40" },
                              { "RewardGOLD", "60" },
                              { "ItemRewardRepeat", "T" },
                              { "SuccessCondition", "QUEST_CONDITION_WIN_ONE" },
                              { "TennisCourt", "arena" },
                              { "NpcAILevel", "5" },
                              { "NpcModel", "SEFA" },
                              { "HP", "210" },
                              { "STR", "1" },
                              { "STA", "2" },
                              { "DEX", "3" },
                              { "WIL", "4" } };
    for (int k = 1; k <= 3; ++k)
    {
        // Item 0 ends the reward list, so a challenge with these defaults has no rewards. A test
        // opens slot 1 by overriding its item, minimum and maximum together.
        attributes["RewardItem" + std::to_string(k)] = "0";
        attributes["QuantityMin" + std::to_string(k)] = "0";
        attributes["QuantityMax" + std::to_string(k)] = "0";
    }
    for (const char* part : { "NpcHAIR", "NpcFACE", "NpcUPPER", "NpcPANTS", "NpcLEGS", "NpcFOOT", "NpcHAND",
                              "NpcRACKET", "NpcGLASSES", "NpcBAG", "NpcCAP", "NpcDYE" })
        attributes[part] = "-1";
    return attributes;
}

// Writes one self-closing record followed by a line break. Values are not escaped, so they must
// not contain quotes or markup. One record per line is what makes the line numbers in the expected
// reports predictable.
std::string Element(const char* name, const Attributes& attributes)
{
    std::string element = std::string("<") + name;
    for (const auto& attribute : attributes)
        element += " " + attribute.first + "=\"" + attribute.second + "\"";
    return element + "/>\n";
}

// Lays the changes over the defaults and then removes one attribute. The removal comes last, so it
// wins over a change of the same name.
std::string Challenge(int index, Attributes changes = {}, const char* without = "")
{
    Attributes attributes = ChallengeAttributes(index);
    for (const auto& change : changes)
        attributes[change.first] = change.second;
    // The default empty name matches no key, so nothing is erased unless a test asks for it.
    attributes.erase(without);
    return Element("Challenge", attributes);
}

// A null type or condition leaves that attribute out altogether, which is a different case from an
// unknown or empty value. The index range is 10 to 12 for each location built here.
std::string Location(int id, const char* type, const char* condition)
{
    Attributes attributes = { { "MapLocation", std::to_string(id) }, { "StartIndex", "10" }, { "EndIndex", "12" } };
    if (type != nullptr)
        attributes["GameType"] = type;
    if (condition != nullptr)
        attributes["IndexCondition"] = condition;
    return Element("Global", attributes);
}

std::string Tables(const std::string& body)
{
    return "<Tables>\n" + body + "</Tables>\n";
}

// Drops the loaded quests and the stale flag together, since the packet tests change both and a
// later test would otherwise start from their state.
void ResetQuests()
{
    MapQuestMgr::GetInstance()->Clear();
    CGameNet::SetQuestLogStale(false);
}

// 8711 as the server sends it: count, then {index, successes, attempts} triples.
std::unique_ptr<CReceivePacket> QuestLogPacket(int count, std::vector<std::vector<int>> triples)
{
    CSendPacket sent(GameProtocol::kMapQuestLog);
    // The count is written as given and not taken from the triples, so a test can announce more
    // entries than the packet holds.
    sent.AddShort(static_cast<int16_t>(count));
    for (const std::vector<int>& triple : triples)
    {
        // Each value is cut to 16 bits: 0xFFFD travels as the same two bytes as -3, and 0xFFFF as
        // those of -1.
        for (int value : triple)
            sent.AddShort(static_cast<int16_t>(value));
    }
    std::unique_ptr<CReceivePacket> packet = Received(sent);
    packet->Rewind();
    return packet;
}

class MapQuests : public testing::Test
{
protected:
    MapTableTree m_tree;
    // Declared after the tree and so destroyed before it: the manager's reset comes while the
    // temporary installation is still current.
    ScopedReset m_quests{ &ResetQuests };
    static MapQuestMgr* Quests() { return MapQuestMgr::GetInstance(); }

    // Renders the challenge log in its current order, one string per entry, so that a single
    // comparison covers order, level, mode, counts and completion. An entry reading "-3 L2 M1 1/-1
    // done" is challenge -3 of level 2 and mode 1 with 1 success, -1 attempts and the completed
    // mark.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> log;
        for (int n = 0; n < Quests()->GetQuestLogSize(MapQuestMgr::ChallengeLog); ++n)
        {
            const MapQuestLogEntry* entry = Quests()->GetQuestLogEntry(MapQuestMgr::ChallengeLog, n);
            log.push_back(std::to_string(entry->m_index) + " L" + std::to_string(entry->m_level) + " M" +
                          std::to_string(entry->m_gameMode) + " " + std::to_string(entry->m_successes) + "/" +
                          std::to_string(entry->m_attempts) + (entry->m_completed ? " done" : ""));
        }
        return log;
    }
};

TEST_F(MapQuests, ChallengesReadTheirOpponentCourtAndRewardsWithTheFileKeywordsInAnyCase)
{
    // The first challenge matches known keywords in another case, the second uses an unknown
    // model, court and mode, and the third fills all three reward slots and has no model. Each
    // deviation must leave the rest of the load untouched.
    m_tree.Write(kQuestPath, Tables(Challenge(1, { { "NpcModel", "scarlo" },
                                                   { "RewardItem1", "10" },
                                                   { "QuantityMin1", "1" },
                                                   { "QuantityMax1", "3" },
                                                   { "NpcCAP", "77" } }) +
                                    Challenge(2, { { "NpcModel", "Tavo" },
                                                   { "TennisCourt", "Moon" },
                                                   { "GameMode", "FREE" },
                                                   { "RewardItem1", "5" },
                                                   { "QuantityMin1", "2" },
                                                   { "QuantityMax1", "1" } }) +
                                    Challenge(3,
                                              { { "RewardItem1", "5" },
                                                { "QuantityMin1", "1" },
                                                { "QuantityMax1", "1" },
                                                { "RewardItem2", "6" },
                                                { "QuantityMin2", "2" },
                                                { "QuantityMax2", "2" },
                                                { "RewardItem3", "7" },
                                                { "QuantityMin3", "3" },
                                                { "QuantityMax3", "4" } },
                                              "NpcModel")));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath));
    EXPECT_TRUE(Quests()->IsLoaded());

    const MapQuestChallenge* pet = Quests()->FindChallenge(1);
    ASSERT_NE(nullptr, pet);
    EXPECT_EQ(1, pet->m_opponentKind) << "scarlo is the pet of model 4";
    EXPECT_EQ(4, pet->m_opponentModel);
    EXPECT_EQ(1, pet->m_gameMode);
    // The default court is written "arena" in lower case and still resolves, while "Moon" in the
    // second challenge leaves -1.
    EXPECT_EQ(7, pet->m_tennisCourt);
    EXPECT_TRUE(pet->m_itemRewardRepeat);
    EXPECT_STREQ("QUEST_CONDITION_WIN_ONE", pet->m_successCondition);
    // Parts are stored in the order the builder lists them, counted from 0: NpcHAIR is 0 and
    // NpcCAP, the eleventh, is 10.
    EXPECT_EQ(77, pet->m_npcParts[10]);
    EXPECT_EQ(std::vector<int>({ 210, 1, 2, 3, 4, 5 }),
              std::vector<int>({ pet->m_hp, pet->m_str, pet->m_sta, pet->m_dex, pet->m_wil, pet->m_npcAILevel }));
    ASSERT_EQ(1, pet->m_rewardCount) << "RewardItem2 = 0 ends the list";
    EXPECT_EQ(std::vector<int>({ 10, 1, 3 }),
              std::vector<int>(
                  { pet->m_rewards[0].m_item, pet->m_rewards[0].m_quantityMin, pet->m_rewards[0].m_quantityMax }));

    const MapQuestChallenge* unknown = Quests()->FindChallenge(2);
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(0, unknown->m_opponentKind);
    EXPECT_EQ(-1, unknown->m_opponentModel) << "an unknown model leaves the field";
    EXPECT_EQ(-1, unknown->m_tennisCourt);
    EXPECT_EQ(-1, unknown->m_gameMode);
    EXPECT_EQ(0, unknown->m_rewardCount) << "a maximum below the minimum ends the list";

    const MapQuestChallenge* threeRewards = Quests()->FindChallenge(3);
    ASSERT_NE(nullptr, threeRewards);
    // Slots 1 and 2 have equal minimum and maximum, 1 to 1 and 2 to 2. Equal bounds are valid;
    // only a maximum below the minimum ends the list, as in the second challenge with 2 to 1.
    EXPECT_EQ(3, threeRewards->m_rewardCount);
    EXPECT_EQ(-1, threeRewards->m_opponentModel) << "no NpcModel: the fresh model";
    EXPECT_EQ(nullptr, Quests()->FindChallenge(4));
    EXPECT_TRUE(m_tree.BoxTexts().empty());
}

TEST_F(MapQuests, LocationsKeepTheirConditionUpToTheFirstIndexBelowOne)
{
    m_tree.Write(kQuestPath, Tables(Location(1, "challenge", "3,5,0,7") + Location(2, "Quest", "4") +
                                    Location(3, "MINIGAME", nullptr) + Location(4, nullptr, "8,9")));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath)) << "neither a missing type nor condition stops the load";
    struct Case
    {
        int id;
        int gameType;
        std::vector<int> condition;
    };
    const Case cases[] = { { 1, 1, { 3, 5 } }, { 2, -1, { 4 } }, { 3, 2, {} }, { 4, -1, { 8, 9 } } };
    for (const Case& c : cases)
    {
        const MapQuestLocation* location = Quests()->FindLocation(c.id);
        ASSERT_NE(nullptr, location) << c.id;
        EXPECT_EQ(c.gameType, location->m_gameType) << c.id;
        EXPECT_EQ(c.condition, location->m_indexCondition) << c.id;
        EXPECT_EQ(10, location->m_startIndex);
        EXPECT_EQ(12, location->m_endIndex);
    }
    // The reports come in file order, one for each absent attribute. The exact comparison also
    // proves that the unknown type of location 2 shows no box.
    EXPECT_EQ(std::vector<std::string>({ "MapQuestMgr (4) : Failed to find attribute. \"IndexCondition\".\n",
                                         "MapQuestMgr (5) : Failed to find attribute. \"GameType\".\n" }),
              m_tree.BoxTexts());
}

TEST_F(MapQuests, AMissingRequiredAttributeEndsTheLoadKeepingTheRecordsBeforeItAndBuildsNoLog)
{
    m_tree.Write(kQuestPath,
                 Tables(Location(1, "TUTORIAL", "1") + Challenge(10) + Challenge(11, {}, "STA") + Challenge(12)));
    EXPECT_FALSE(Quests()->LoadMapQuestFile(kQuestPath));
    EXPECT_FALSE(Quests()->IsLoaded());
    EXPECT_NE(nullptr, Quests()->FindLocation(1));
    EXPECT_NE(nullptr, Quests()->FindChallenge(10));
    EXPECT_EQ(nullptr, Quests()->FindChallenge(11));
    // Challenge 10 was kept, yet the log is empty: log entries are made only when the whole file
    // has loaded, not record by record.
    EXPECT_EQ(0, Quests()->GetQuestLogSize(MapQuestMgr::ChallengeLog));
    EXPECT_EQ(std::vector<std::string>({ "MapQuestMgr (4) : Failed to find attribute. \"STA\".\n" }),
              m_tree.BoxTexts());
}

TEST_F(MapQuests, AFileThatCannotBeReadIsTracedAndLeavesNothing)
{
    EXPECT_FALSE(Quests()->LoadMapQuestFile("Res/Script/ETC/None.xml"));
    // The trace buffer is read straight after the load it belongs to, because the second load
    // below replaces the message.
    EXPECT_STREQ("[MapQuestMgr::LoadMapQuestFile] Failed to open XML file (Res/Script/ETC/None.xml).\n",
                 KepGetTraceMsgA());
    m_tree.Write(kQuestPath, "<Quests>\n" + Challenge(1) + "</Quests>\n");
    EXPECT_FALSE(Quests()->LoadMapQuestFile(kQuestPath));
    EXPECT_STREQ("[Res/Script/ETC/MapQuest.xml] Failed to find 'Tables' node.\n", KepGetTraceMsgA());
    EXPECT_EQ(0, Quests()->GetChallengeCount());
}

TEST_F(MapQuests, TheServersLogFillsLogOneAndClearsTheStaleFlag)
{
    m_tree.Write(kQuestPath,
                 Tables(Challenge(10, { { "Level", "1" } }) + Challenge(-3, { { "Level", "2" } }) + Challenge(12)));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath));
    // A fresh log follows the order of the file, not the index or the level, with all counts at
    // zero. Negative indices such as -3 are ordinary keys.
    EXPECT_EQ(std::vector<std::string>({ "10 L1 M1 0/0", "-3 L2 M1 0/0", "12 L3 M1 0/0" }), Log());
    EXPECT_EQ(0, Quests()->GetQuestLogSize(0));
    // The log has three entries, so position 3 is the first one past the end. Positions outside
    // the log and an unknown log number give null instead of an entry.
    EXPECT_EQ(nullptr, Quests()->GetQuestLogEntry(MapQuestMgr::ChallengeLog, 3));
    EXPECT_EQ(nullptr, Quests()->GetQuestLogEntry(MapQuestMgr::ChallengeLog, -1));
    EXPECT_EQ(nullptr, Quests()->GetQuestLogEntry(5, 0));

    CGameNet::SetQuestLogStale(true);
    // Challenge 99 is not in the file, but its triple is still consumed, so the one after it is
    // read in step. 0xFFFD finds challenge -3, whose one success marks it done, while 12 with 0
    // successes and 4 attempts stays open.
    Quests()->OnQuestLogPacket(QuestLogPacket(3, { { 12, 0, 4 }, { 99, 1, 1 }, { 0xFFFD, 1, 0xFFFF } }).get());
    EXPECT_EQ(std::vector<std::string>({ "10 L1 M1 0/0", "-3 L2 M1 1/-1 done", "12 L3 M1 0/4" }), Log())
        << "an unknown index is skipped; the counts are sign-extended";
    EXPECT_FALSE(CGameNet::IsQuestLogStale());

    // The counts are replaced, not added: 1/-1 becomes 0/2. The completed mark is kept although
    // the new success count is zero.
    Quests()->OnQuestLogPacket(QuestLogPacket(1, { { -3, 0, 2 } }).get());
    EXPECT_EQ("-3 L2 M1 0/2 done", Log()[1]) << "a completed challenge stays completed";
}

TEST_F(MapQuests, AShortLogChangesNothing)
{
    m_tree.Write(kQuestPath, Tables(Challenge(10) + Challenge(11)));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath));
    CGameNet::SetQuestLogStale(true);
    // The packet announces two entries, but the second lacks its attempts. Even the complete first
    // triple must not reach the log, so a log is applied whole or not at all, and the stale flag
    // stays set because nothing was taken over.
    Quests()->OnQuestLogPacket(QuestLogPacket(2, { { 10, 1, 1 }, { 11, 1 } }).get());
    EXPECT_EQ(std::vector<std::string>({ "10 L3 M1 0/0", "11 L3 M1 0/0" }), Log());
    EXPECT_TRUE(CGameNet::IsQuestLogStale());
    Quests()->OnQuestLogPacket(QuestLogPacket(0, {}).get());
    EXPECT_FALSE(CGameNet::IsQuestLogStale()) << "an empty log is whole";
}

TEST_F(MapQuests, SortingTurnsOnlyTheFirstKey)
{
    m_tree.Write(kQuestPath, Tables(Challenge(1, { { "Level", "2" }, { "GameMode", "BATTLE" } }) +
                                    Challenge(2, { { "Level", "5" }, { "GameMode", "BASIC" } }) +
                                    Challenge(3, { { "Level", "2" }, { "GameMode", "BASIC" } }) +
                                    Challenge(4, { { "Level", "5" }, { "GameMode", "GUARDIAN" } })));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath));
    // Leaves 1 and 4 completed with 3 attempts each, 3 open with 1 attempt, and 2 untouched with
    // none. These ties are what make the second key visible.
    Quests()->UpdateLogEntry(MapQuestMgr::ChallengeLog, 1, 1, 3);
    Quests()->UpdateLogEntry(MapQuestMgr::ChallengeLog, 4, 2, 3);
    Quests()->UpdateLogEntry(MapQuestMgr::ChallengeLog, 3, 0, 1);
    struct Case
    {
        // Column 0 sorts by level, 1 by game mode, 2 by attempts and 3 by completion.
        int column;
        bool ascending;
        std::vector<int> order;
    };
    // The direction turns the chosen column only; ties keep one order both ways. By level, 2 comes
    // before 4 and 3 before 1 whether 5 or 2 leads. In column 3, challenges 1 and 4 count as equal
    // despite 1 and 2 successes, so completion decides there and not the number.
    const Case cases[] = {
        { 0, false, { 2, 4, 3, 1 } }, { 0, true, { 3, 1, 2, 4 } },  { 1, true, { 3, 2, 1, 4 } },
        { 1, false, { 4, 1, 3, 2 } }, { 2, false, { 1, 4, 3, 2 } }, { 2, true, { 2, 3, 1, 4 } },
        { 3, true, { 3, 2, 1, 4 } },  { 3, false, { 1, 4, 3, 2 } },
    };
    for (const Case& c : cases)
    {
        Quests()->SortQuestLog(MapQuestMgr::ChallengeLog, c.column, c.ascending);
        std::vector<int> order;
        for (int n = 0; n < 4; ++n)
            order.push_back(Quests()->GetQuestLogEntry(MapQuestMgr::ChallengeLog, n)->m_index);
        EXPECT_EQ(c.order, order) << "column " << c.column << (c.ascending ? " ascending" : " descending");
    }
    const std::vector<std::string> before = Log();
    // Neither call may move an entry, so the order left by the last case above has to survive
    // both.
    Quests()->SortQuestLog(0, 0, true);
    Quests()->SortQuestLog(MapQuestMgr::ChallengeLog, 4, true);
    EXPECT_EQ(before, Log()) << "only log 1 and columns 0-3 sort";
}

TEST_F(MapQuests, TheSingleModePopupsAskTheManagerHandedDown)
{
    m_tree.Write(kQuestPath, Tables(Location(1, "CHALLENGE", "10") + Challenge(10) + Challenge(11)));
    ASSERT_TRUE(Quests()->LoadMapQuestFile(kQuestPath));
    IMapModeSource* source = MapQuestsModeSource::Get();
    // The manager is already loaded here, so null shows that the source answers only from what was
    // handed down and does not reach for the singleton itself.
    EXPECT_EQ(nullptr, source->FindLocation(1)) << "nothing handed down yet";

    ScopedHandDown<IMapQuests, SetMapQuests> handed(Quests());
    // Pointers are compared, so the source must return the manager's own records and not copies of
    // them.
    EXPECT_EQ(Quests()->FindLocation(1), source->FindLocation(1));
    EXPECT_EQ(Quests()->FindChallenge(11), source->FindChallenge(11));
    EXPECT_EQ(2, source->GetQuestLogSize(MapQuestMgr::ChallengeLog));
    source->SortQuestLog(MapQuestMgr::ChallengeLog, 2, true);
    // The update goes to the manager and the sorting through the source. With 5 attempts against
    // 0, challenge 11 moves to the front of the descending order, which shows that both work on
    // one log.
    Quests()->UpdateLogEntry(MapQuestMgr::ChallengeLog, 11, 0, 5);
    source->SortQuestLog(MapQuestMgr::ChallengeLog, 2, false);
    EXPECT_EQ(11, source->GetQuestLogEntry(MapQuestMgr::ChallengeLog, 0)->m_index);
}

TEST(SampleMapQuests, TheSampleQuestsHoldALocationOfEachTypeAndCharacterAndPetOpponents)
{
    SampleTree sample;
    ScopedReset quests(&ResetQuests);
    MapQuestMgr* manager = MapQuestMgr::GetInstance();
    ASSERT_TRUE(manager->LoadMapQuestFile(kQuestPath));
    EXPECT_TRUE(sample.boxes.Boxes().empty());
    for (int type = 0; type < 3; ++type)
    {
        // The sample uses location ids 0 to 2 that equal their type numbers, so one loop variable
        // serves as both key and expected value.
        const MapQuestLocation* location = manager->FindLocation(type);
        ASSERT_NE(nullptr, location);
        EXPECT_EQ(type, location->m_gameType);
    }
    const MapQuestLocation* challenges = manager->FindLocation(1);
    // The end index belongs to the range, so the last challenge is checked too; a gap in the file
    // would show up here by its index.
    for (int index = challenges->m_startIndex; index <= challenges->m_endIndex; ++index)
        EXPECT_NE(nullptr, manager->FindChallenge(index)) << index;
    std::vector<int> kinds, rewards;
    for (int n = 0; n < manager->GetChallengeCount(); ++n)
    {
        // Challenges are fetched by position here and not by index, so the two lists below follow
        // the order of the file. Kind 1 is a pet opponent.
        kinds.push_back(manager->GetChallenge(n)->m_opponentKind);
        rewards.push_back(manager->GetChallenge(n)->m_rewardCount);
    }
    EXPECT_EQ(std::vector<int>({ 0, 1, 0, 1 }), kinds);
    EXPECT_EQ(std::vector<int>({ 0, 1, 3, 1 }), rewards);
    EXPECT_EQ(manager->GetChallengeCount(), manager->GetQuestLogSize(MapQuestMgr::ChallengeLog));
}

}
