/*
 * Loads locations and challenges from the map quest XML, keeps a log entry for each challenge and
 * updates that log from server packets. LoadMapQuestFile clears the old data, reads the Global
 * elements, then the Challenge elements, and builds the log last, so packets find entries only
 * after a complete load. A missing required attribute stops the load, while an unknown keyword is
 * stored as -1 or left unset and the load goes on. The manager owns the records and hands out
 * plain pointers, which are good until Clear or the next load.
 */
#include "client/MapMgr/quest/MapQuestMgr.h"

#include "client/data/items/ItemXmlReader.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

namespace
{

const char* const kSource = "MapQuestMgr";
const int kConditionChars = 511;
const int kKeywordChars = 63;
const int kLogRecordBytes = 6;

// A name's position in its table is the code kept in the records, so BATTLE is stored as 1; moving
// or inserting a name changes what the stored numbers mean.
const char* const kGameTypes[] = { "TUTORIAL", "CHALLENGE", "MINIGAME" };
const char* const kGameModes[] = { "BASIC", "BATTLE", "GUARDIAN" };
const char* const kCharacterModels[] = { "TAVI", "PEMPEM", "GORVASH", "SEFA", "TENO" };
const char* const kPetModels[] = { "DORAPO", "KELPIT", "FAZZLE", "TITANOR", "SCARLO" };
const char* const kCourts[] = { "TUTORIAL",  "EMERALD_BEACH", "TWINKLE_TOWN", "THE_AEOLOS",
                                "SNOW_MOON", "LIFE_WOOD",     "MONSLAVA",     "ARENA" };
// Entry n names the attribute read into m_npcParts[n], so the order here fixes the order of that
// array.
const char* const kPartNames[MapQuestChallenge::PartCount] = { "NpcHAIR",    "NpcFACE", "NpcUPPER", "NpcPANTS",
                                                               "NpcLEGS",    "NpcFOOT", "NpcHAND",  "NpcRACKET",
                                                               "NpcGLASSES", "NpcBAG",  "NpcCAP",   "NpcDYE" };

// Compares without regard to case and gives the position of the match: "battle" in kGameModes
// gives 1. Text that matches no name gives -1.
template <size_t Count>
int KeywordIndex(const char* const (&names)[Count], const char* text)
{
    for (size_t n = 0; n < Count; ++n)
    {
        if (_stricmp(names[n], text) == 0)
            return static_cast<int>(n);
    }
    return -1;
}

// A keyword attribute that must be there: absent it is reported and out stays as it was; any
// text outside the names gives -1.
template <size_t Count>
void ReadReportedKeyword(const ItemXmlReader& reader, const char* name, const char* const (&names)[Count], int* out)
{
    std::string text;
    if (reader.Text(kSource, name, kKeywordChars, &text))
        *out = KeywordIndex(names, text.c_str());
}

// "3,5,0,7" gives 3, 5: the first piece below 1 ends the list.
void ReadIndexCondition(const ItemXmlReader& reader, std::vector<int>* condition)
{
    std::string text;
    if (!reader.Text(kSource, "IndexCondition", kConditionChars, &text))
        return;
    size_t start = 0;
    // start may equal the size, so the end after a trailing comma still counts as a piece: "3,"
    // gives 3, then an empty piece that atoi turns into 0, which ends the list.
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // atoi gives 0 for text that is no number, so "3,x,7" keeps just the 3.
        const int index = std::atoi(piece.c_str());
        if (index < 1)
            return;
        condition->push_back(index);
        if (comma == std::string::npos)
            return;
        start = comma + 1;
    }
}

bool ReadLocation(const ItemXmlReader& reader, MapQuestLocation* location)
{
    if (!reader.Ints(kSource, { { "MapLocation", &location->m_mapLocation },
                                { "StartIndex", &location->m_startIndex },
                                { "EndIndex", &location->m_endIndex } }))
        return false;
    // Nothing from here on fails the location: without a GameType it keeps the -1 it was created
    // with, and without an IndexCondition its list stays empty.
    ReadReportedKeyword(reader, "GameType", kGameTypes, &location->m_gameType);
    ReadIndexCondition(reader, &location->m_indexCondition);
    return true;
}

// Up to three {item, minimum, maximum}: a missing attribute, an item below 1 or a quantity range
// that makes no sense ends the list; none of them stops the load.
void ReadRewards(const ItemXmlReader& reader, MapQuestChallenge* challenge)
{
    challenge->m_rewardCount = 0;
    for (int k = 1; k <= MapQuestChallenge::MaxRewards; ++k)
    {
        char itemName[32], minName[32], maxName[32];
        snprintf(itemName, sizeof itemName, "RewardItem%d", k);
        snprintf(minName, sizeof minName, "QuantityMin%d", k);
        snprintf(maxName, sizeof maxName, "QuantityMax%d", k);
        // A fresh reward in each round keeps a partly read one out of the challenge.
        MapQuestReward reward = {};
        if (!reader.Ints(kSource, { { itemName, &reward.m_item },
                                    { minName, &reward.m_quantityMin },
                                    { maxName, &reward.m_quantityMax } }))
            return;
        if (reward.m_item < 1)
            return;
        // A range of one value is allowed: 3 to 3 passes, 3 to 2 ends the list.
        if (reward.m_quantityMin < 1 || reward.m_quantityMax < reward.m_quantityMin)
        {
            KepTraceA("Item#%d minimum quantity is less than 1 or more than higher than maximum quantity!\n", k);
            return;
        }
        // Slots fill without gaps because the first bad reward ends the list: RewardItem1 lands in
        // slot 0, and m_rewardCount tells how many slots hold a reward.
        challenge->m_rewards[challenge->m_rewardCount++] = reward;
    }
}

// Looks the name up among both characters and pets. When the query fails or the name is unknown,
// kind and model stay as FreshChallenge set them; only the unknown name is traced.
void ReadOpponentModel(IKepXmlParser* parser, MapQuestChallenge* challenge)
{
    char text[kKeywordChars + 1] = {};
    if (!parser->QueryString("NpcModel", text, sizeof text))
        return;
    const int character = KeywordIndex(kCharacterModels, text);
    const int pet = KeywordIndex(kPetModels, text);
    if (character >= 0 || pet >= 0)
    {
        // The model number counts within its own table, so it has to be read together with the
        // kind: 2 is GORVASH for kind 0 and FAZZLE for kind 1.
        challenge->m_opponentKind = character >= 0 ? 0 : 1;
        challenge->m_opponentModel = character >= 0 ? character : pet;
        return;
    }
    KepTraceA("Player model string '%s' does not match anything.\n", text);
}

// An unknown court is traced and leaves m_tennisCourt at -1; neither that nor a failed query stops
// the load.
void ReadCourt(IKepXmlParser* parser, MapQuestChallenge* challenge)
{
    char text[kKeywordChars + 1] = {};
    if (!parser->QueryString("TennisCourt", text, sizeof text))
        return;
    const int court = KeywordIndex(kCourts, text);
    if (court >= 0)
        challenge->m_tennisCourt = court;
    else
        KepTraceA("Tennis court string '%s' does not match anything.\n", text);
}

MapQuestChallenge FreshChallenge()
{
    // The braces zero the fields not set below, among them the reward count and the opponent kind.
    MapQuestChallenge challenge = {};
    // -1 marks a value not read. It can remain in a loaded challenge for the game mode, the court
    // and the opponent model; the other fields set here come from required attributes, whose
    // absence drops the challenge.
    challenge.m_index = challenge.m_level = challenge.m_levelRestriction = challenge.m_npcAILevel = -1;
    challenge.m_gameMode = challenge.m_rewardExp = challenge.m_rewardGold = -1;
    challenge.m_opponentModel = challenge.m_tennisCourt = -1;
    for (int& part : challenge.m_npcParts)
        part = -1;
    challenge.m_hp = 200;
    challenge.m_str = challenge.m_sta = challenge.m_dex = challenge.m_wil = -1;
    return challenge;
}

// Gives false at the first required attribute that is missing. The helpers for game mode, rewards,
// court and opponent model return nothing, because their attributes cannot fail a challenge.
bool ReadChallenge(IKepXmlParser* parser, const ItemXmlReader& reader, MapQuestChallenge* challenge)
{
    if (!reader.Ints(kSource, { { "Index", &challenge->m_index },
                                { "Level", &challenge->m_level },
                                { "LevelRestriction", &challenge->m_levelRestriction } }))
        return false;
    ReadReportedKeyword(reader, "GameMode", kGameModes, &challenge->m_gameMode);
    if (!reader.Ints(kSource,
                     { { "RewardEXP", &challenge->m_rewardExp }, { "RewardGOLD", &challenge->m_rewardGold } }) ||
        !reader.Bool(kSource, "ItemRewardRepeat", &challenge->m_itemRewardRepeat))
        return false;
    ReadRewards(reader, challenge);
    std::string condition;
    if (!reader.Text(kSource, "SuccessCondition", MapQuestChallenge::ConditionBytes - 1, &condition))
        return false;
    // string::copy writes no terminator, so the next line adds it, after the text or in the last
    // byte of the buffer, whichever comes first.
    condition.copy(challenge->m_successCondition, MapQuestChallenge::ConditionBytes - 1);
    challenge->m_successCondition[std::min(condition.size(), size_t(MapQuestChallenge::ConditionBytes - 1))] = '\0';
    ReadCourt(parser, challenge);
    if (!reader.Int(kSource, "NpcAILevel", &challenge->m_npcAILevel))
        return false;
    ReadOpponentModel(parser, challenge);
    for (int part = 0; part < MapQuestChallenge::PartCount; ++part)
    {
        if (!reader.Int(kSource, kPartNames[part], &challenge->m_npcParts[part]))
            return false;
    }
    return reader.Ints(kSource, { { "HP", &challenge->m_hp },
                                  { "STR", &challenge->m_str },
                                  { "STA", &challenge->m_sta },
                                  { "DEX", &challenge->m_dex },
                                  { "WIL", &challenge->m_wil } });
}

// The first key of a sort column, which the direction turns, and the keys after it, which always
// ascend: 0 Level then GameMode, 1 GameMode then Level, 2 attempts then successes, 3 completed
// then Level and GameMode.
struct SortKeys
{
    int first;
    std::tuple<int, int> rest;
};

SortKeys KeysOf(const MapQuestLogEntry& entry, int column)
{
    switch (column)
    {
    case 0:
        // The 0 pads the tuple so that the columns share one key type; it is equal on both sides
        // and decides nothing.
        return { entry.m_level, std::make_tuple(entry.m_gameMode, 0) };
    case 1:
        return { entry.m_gameMode, std::make_tuple(entry.m_level, 0) };
    case 2:
        return { entry.m_attempts, std::make_tuple(entry.m_successes, 0) };
    default:
        // Completed counts as 1, so a descending sort puts the completed challenges first.
        return { entry.m_completed ? 1 : 0, std::make_tuple(entry.m_level, entry.m_gameMode) };
    }
}

// The direction turns the first key alone: sorted by Level descending, a level 5 BASIC entry still
// comes before a level 5 BATTLE one. Entries with equal keys give false both ways round, as
// std::sort requires of its comparison.
bool SortsBefore(const MapQuestLogEntry& a, const MapQuestLogEntry& b, int column, bool ascending)
{
    const SortKeys keysA = KeysOf(a, column);
    const SortKeys keysB = KeysOf(b, column);
    if (keysA.first != keysB.first)
        return ascending ? keysA.first < keysB.first : keysA.first > keysB.first;
    return keysA.rest < keysB.rest;
}

}

MapQuestMgr* MapQuestMgr::GetInstance()
{
    static MapQuestMgr s_manager;
    return &s_manager;
}

MapQuestMgr::~MapQuestMgr()
{
    Clear();
}

// Clear resets m_loaded and only the last step sets it again, so a return at an earlier step
// leaves the manager marked as not loaded.
bool MapQuestMgr::LoadMapQuestFile(const char* path)
{
    Clear();
    if (path == nullptr)
        return false;
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser)
    {
        KepTraceA("[%s] Failed to open XML file (%s).\n", "MapQuestMgr::LoadMapQuestFile", path);
        return false;
    }
    TiXmlNode* tables = parser->FindChild(parser->GetDocument(), "Tables");
    if (tables == nullptr)
    {
        KepTraceA("[%s] Failed to find 'Tables' node.\n", path);
        return false;
    }
    // Each element name gets its own pass over the children, so Global and Challenge elements may
    // be mixed in the file.
    for (TiXmlElement* element = tables->FirstChildElement("Global"); element != nullptr;
         element = element->NextSiblingElement("Global"))
    {
        std::unique_ptr<MapQuestLocation> location(new MapQuestLocation{ -1, -1, -1, -1, {} });
        if (!ReadLocation(ItemXmlReader(parser.get(), path, element), location.get()))
            return false;
        // A location enters the list once it is read in full; one that fails is freed by its
        // unique_ptr.
        m_locations.push_back(std::move(location));
    }
    for (TiXmlElement* element = tables->FirstChildElement("Challenge"); element != nullptr;
         element = element->NextSiblingElement("Challenge"))
    {
        std::unique_ptr<MapQuestChallenge> challenge(new MapQuestChallenge(FreshChallenge()));
        if (!ReadChallenge(parser.get(), ItemXmlReader(parser.get(), path, element), challenge.get()))
            return false;
        m_challenges.push_back(std::move(challenge));
    }
    // Entries start in file order, with no successes, no attempts and not completed. Index, mode
    // and level are copied from the challenge, so sorting needs no lookup in m_challenges.
    for (const std::unique_ptr<MapQuestChallenge>& challenge : m_challenges)
    {
        m_logs[ChallengeLog].push_back(std::unique_ptr<MapQuestLogEntry>(
            new MapQuestLogEntry{ challenge->m_index, challenge->m_gameMode, challenge->m_level, 0, 0, false }));
    }
    m_loaded = true;
    return true;
}

void MapQuestMgr::Clear()
{
    m_locations.clear();
    m_challenges.clear();
    for (std::vector<std::unique_ptr<MapQuestLogEntry>>& log : m_logs)
        log.clear();
    m_loaded = false;
}

const MapQuestLocation* MapQuestMgr::FindLocation(int mapLocation)
{
    // When several locations share a MapLocation, the first in file order is found.
    for (const std::unique_ptr<MapQuestLocation>& location : m_locations)
    {
        if (location->m_mapLocation == mapLocation)
            return location.get();
    }
    return nullptr;
}

const MapQuestChallenge* MapQuestMgr::FindChallenge(int index)
{
    for (const std::unique_ptr<MapQuestChallenge>& challenge : m_challenges)
    {
        if (challenge->m_index == index)
            return challenge.get();
    }
    return nullptr;
}

// Turns a log number into its list, or into null outside 0 to 2, which the callers handle like a
// log without entries.
std::vector<std::unique_ptr<MapQuestLogEntry>>* MapQuestMgr::Log(int log)
{
    return log >= 0 && log < LogCount ? &m_logs[log] : nullptr;
}

int MapQuestMgr::GetQuestLogSize(int log)
{
    const std::vector<std::unique_ptr<MapQuestLogEntry>>* entries = Log(log);
    return entries != nullptr ? static_cast<int>(entries->size()) : 0;
}

const MapQuestLogEntry* MapQuestMgr::GetQuestLogEntry(int log, int n)
{
    const std::vector<std::unique_ptr<MapQuestLogEntry>>* entries = Log(log);
    if (entries == nullptr || n < 0 || n >= static_cast<int>(entries->size()))
        return nullptr;
    return (*entries)[static_cast<size_t>(n)].get();
}

void MapQuestMgr::SortQuestLog(int log, int column, bool ascending)
{
    if (log != ChallengeLog || column < 0 || column > 3)
        return;
    std::vector<std::unique_ptr<MapQuestLogEntry>>& entries = m_logs[ChallengeLog];
    // The sort moves the owning pointers, not the entries: a pointer from GetQuestLogEntry stays
    // valid, but the position it was fetched by may now hold another entry. Entries with equal
    // keys can end up in either order.
    std::sort(
        entries.begin(), entries.end(),
        [column, ascending](const std::unique_ptr<MapQuestLogEntry>& a, const std::unique_ptr<MapQuestLogEntry>& b)
        { return SortsBefore(*a, *b, column, ascending); });
}

void MapQuestMgr::OnQuestLogPacket(CReceivePacket* packet)
{
    // The cast keeps a count above 32767 positive: the bits 0xFFFF mean 65535 entries, not -1,
    // which would slip past the size test below.
    const int count = static_cast<uint16_t>(packet->GetShort());
    // The size is tested before the first entry is applied. Ten entries need 60 bytes; bytes
    // beyond those are accepted.
    if (packet->HasReadError() || packet->GetRemaining() < count * kLogRecordBytes)
    {
        KepTraceA("QuestLog: a log of %d entries in %d bytes. Discarding packet.\n", count, packet->GetRemaining());
        return;
    }
    for (int n = 0; n < count; ++n)
    {
        // Separate statements keep the three reads in packet order; written as arguments of one
        // call they could run in any order.
        const int index = packet->GetShort();
        const int successes = packet->GetShort();
        const int attempts = packet->GetShort();
        UpdateLogEntry(ChallengeLog, index, successes, attempts);
    }
    // Reached only when the entries have been gone through; a discarded packet leaves the flag as
    // it was.
    CGameNet::SetQuestLogStale(false);
}

void MapQuestMgr::UpdateLogEntry(int log, int index, int successes, int attempts)
{
    std::vector<std::unique_ptr<MapQuestLogEntry>>* entries = Log(log);
    if (entries != nullptr)
    {
        for (const std::unique_ptr<MapQuestLogEntry>& entry : *entries)
        {
            // Both sides are cut to 16 bits to match the short in the packet, so an entry with
            // index 65537 answers to 1.
            if (static_cast<int16_t>(entry->m_index) != static_cast<int16_t>(index))
                continue;
            entry->m_successes = successes;
            entry->m_attempts = attempts;
            if (successes > 0)
                entry->m_completed = true;
            return;
        }
    }
    // Also reached for a log number out of range. OnQuestLogPacket goes on with its next entry
    // after this.
    KepTraceA("QuestLog[%d] Entry with index#%d not found. Discarding packet.\n", log, index);
}

const MapQuestLocation* MapQuestMgr::GetLocation(int n) const
{
    // The range test comes before the cast to size_t, which would turn -1 into a huge position.
    return n >= 0 && n < GetLocationCount() ? m_locations[static_cast<size_t>(n)].get() : nullptr;
}

const MapQuestChallenge* MapQuestMgr::GetChallenge(int n) const
{
    return n >= 0 && n < GetChallengeCount() ? m_challenges[static_cast<size_t>(n)].get() : nullptr;
}
