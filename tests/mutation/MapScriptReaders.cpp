/*
 * Runs damaged text and packet bodies through the map mode's loaders and handlers and reports what
 * they kept. A Make function gives the undamaged seed; its Read partner stores the input as an
 * encrypted file or frames it as a packet, lets the loader or handler read it, summarises the kept
 * records and names a fault when a rule is broken. The table at the end pairs them and holds the
 * seed's expected summary. The managers are singletons that outlive an input, so readers clear or
 * reset them, and two readers need their Begin hook run first.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "client/MapMgr/quest/KorvelQuestListMgr.h"
#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/MapMgr/tables/MonsterInfoMgr.h"
#include "client/MapMgr/tables/NpcInfoList.h"
#include "client/MapMgr/tables/QVMEnemyInfo.h"
#include "client/MapMgr/talk/TalkInfoRes.h"
#include "client/MapMgr/talk/TalkScriptMgr.h"
#include "client/data/items/ItemCommon.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The map mode's tables and scripts: the enemy, monster and NPC tables, the quest talk lines, the
// tutorials' talk index and script files (the cursor walked after reading), the single-player map
// quests (every sort run after reading) and the quest log packet 8711 applied to the sample quests;
// the monsters' settings, the dungeon quests (with the sample's icon sheets registered) and the
// dungeon gate's answer 9801. The seeds are the sample tree's files.
namespace
{

// The slash is added here, so relative must start without one, as in
// "Res/Script/Talk/TalkList.ini".
std::string SampleFile(const std::string& relative)
{
    return TempDirectory::ReadFile(std::string(KORVEL_SAMPLE_DATA) + "/" + relative);
}

void WriteSet(const std::string& path, const std::string& plain)
{
    WriteInputFile(path, EncryptSetFile(plain, kMutationDataKey));
}

// An element takes at least "<a/>", four bytes.
const size_t kSmallestElement = 4;

std::string MakeEnemyList()
{
    return SampleFile("Res/MapSet/Script/MapEnemyInfo.xml");
}
std::string MakeMonsterList()
{
    return SampleFile("Res/Script/MonSet/Mon_List.xml");
}
std::string MakeNpcList()
{
    return SampleFile("Res/MapSet/Script/NPC_List.xml");
}
std::string MakeTalkList()
{
    return SampleFile("Res/Script/Text/Text_Quest.xml");
}
std::string MakeTalkIndex()
{
    return SampleFile("Res/Script/Talk/TalkList.ini");
}
// The same script also stands undamaged beside the index in ReadTalkIndex; here it is the text
// that gets damaged.
std::string MakeTalkScript()
{
    return SampleFile("Res/Script/Talk/TK_Tuto_Move.ini");
}
std::string MakeMapQuests()
{
    return SampleFile("Res/Script/ETC/MapQuest.xml");
}

// Loads the input as the enemy table and checks that whatever survived the damage can still be
// looked up. The loader takes no path, so the file has to be written at exactly this place.
MutationOutcome ReadEnemyList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/MapSet/Script/MapEnemyInfo.set", input);
    QVMEnemyInfo* table = QVMEnemyInfo::GetInstance();
    outcome.opened = table->LoadEnemyList();
    outcome.summary = "enemies";
    for (int n = 0; n < table->GetCount(); ++n)
    {
        const QVMEnemyRecord* enemy = table->GetRecord(n);
        outcome.summary += " " + std::to_string(enemy->m_index) + ":" + enemy->m_enemyId + ":" +
                           std::to_string(enemy->m_type) + "/" + std::to_string(enemy->m_model) + "/" +
                           std::to_string(enemy->m_aiLevel);
        // Only a null answer is a fault. Two enemies with the same index still pass, even if the
        // lookup gives the other one.
        if (table->FindByIndex(enemy->m_index) == nullptr)
            outcome.fault = "an enemy its own index does not find";
    }
    // Runs only without an earlier fault, so the lookup's message is not overwritten. An input of
    // 100 bytes may yield at most 100 / 4 = 25 enemies; more would mean records made from nothing.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("enemies", static_cast<size_t>(table->GetCount()), input.size() / kSmallestElement);
    // The table lives on after this call; without the clear its records would still be there when
    // the next input is read.
    table->Clear();
    return outcome;
}

// Works like ReadEnemyList but looks nothing up, so the count bound is the only fault it can
// report and is assigned without asking for an earlier one.
MutationOutcome ReadMonsterList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/MonSet/Mon_List.set", input);
    MonsterInfoMgr* table = MonsterInfoMgr::GetInstance();
    outcome.opened = table->LoadMonsterList();
    outcome.summary = "monsters";
    for (int n = 0; n < table->GetCount(); ++n)
    {
        const MonsterInfo* monster = table->GetRecord(n);
        outcome.summary += " " + std::to_string(monster->m_index) + ":" + Utf8Of(monster->m_name.c_str()) + ":" +
                           monster->m_resPath + ":" + std::to_string(monster->m_hp);
    }
    outcome.fault = CheckAtMost("monsters", static_cast<size_t>(table->GetCount()), input.size() / kSmallestElement);
    table->Clear();
    return outcome;
}

// Loads the input as the NPC table and summarises index, id and name, which gives "0:Guide01:Mira"
// for the seed's first NPC.
MutationOutcome ReadNpcList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/MapSet/Script/NPC_List.set", input);
    NpcInfoList* list = NpcInfoList::GetInstance();
    outcome.opened = list->LoadNpcList();
    outcome.summary = "npcs";
    for (int n = 0; n < list->GetCount(); ++n)
    {
        const NpcInfo* npc = list->GetRecord(n);
        outcome.summary += " " + std::to_string(npc->m_index) + ":" + npc->m_npcId + ":" + Utf8Of(npc->m_name.c_str());
        // Despite its name, FindByName is asked for the id here: "Guide01" and not "Mira". The id
        // is what has to lead back to a record.
        if (list->FindByName(npc->m_npcId.c_str()) == nullptr)
            outcome.fault = "an NPC its own id does not find";
    }
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("npcs", static_cast<size_t>(list->GetCount()), input.size() / kSmallestElement);
    list->Clear();
    return outcome;
}

MutationOutcome ReadTalkList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/Text/Text_Quest.set", input);
    TalkInfoRes* table = TalkInfoRes::GetInstance();
    outcome.opened = table->LoadTalkList();
    outcome.summary = "talks";
    for (int n = 0; n < table->GetCount(); ++n)
    {
        const TalkInfo* talk = table->GetRecord(n);
        // The text enters by its length only, which keeps the summary short yet still shows a cut
        // or grown line. The seed's first line ends in 0/-1/-1:42: left picture 0, -1 for the
        // middle and right ones, and a text size of 42.
        outcome.summary += " " + talk->m_label + ":" + std::to_string(talk->m_leftImg) + "/" +
                           std::to_string(talk->m_middleImg) + "/" + std::to_string(talk->m_rightImg) + ":" +
                           std::to_string(talk->m_text.size());
        // A talk line is reached through its label, so a kept record whose label finds nothing
        // could not be shown.
        if (table->FindByLabel(talk->m_label.c_str()) == nullptr)
            outcome.fault = "a line its own label does not find";
    }
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("talks", static_cast<size_t>(table->GetCount()), input.size() / kSmallestElement);
    table->Clear();
    return outcome;
}

// Every script selected and walked to its end: at most one step a line, texts read as far as
// the cursor gives them.
std::string WalkScripts(std::string* summary)
{
    TalkScriptMgr* scripts = TalkScriptMgr::GetInstance();
    for (int n = 0; n < scripts->GetScriptCount(); ++n)
    {
        const TalkScript* script = scripts->GetScript(n);
        *summary += " " + script->m_label + ":";
        // Selecting makes this script the one that the cursor calls below work on. A failure ends
        // the whole walk, and the summary then holds what was gathered so far.
        if (!scripts->SelectTalk(script->m_label.c_str()))
            return "a script its own label does not select";
        const size_t lines = script->m_lines.size();
        // Allows one step more than the script has lines, so two lines give at most three rounds.
        // The bound ends the loop even when the cursor never turns inactive; a healthy walk stops
        // earlier through IsActive.
        for (size_t line = 0; line <= lines && scripts->IsActive(); ++line)
        {
            int texts = 0;
            // Texts are counted by asking for one after another until null comes back, so the
            // count shows what the cursor really hands out and not what the record claims.
            while (scripts->GetLineText(texts) != nullptr)
                ++texts;
            if (texts > TalkScriptLine::MaxTexts)
                return "a line of more than 32 texts";
            int left = 0, middle = 0, right = 0;
            // All three pictures are fetched, but only the left one goes into the summary. A line
            // with two texts and left picture 0 is written as "2,0;".
            scripts->GetLinePictures(&left, &middle, &right);
            *summary += std::to_string(texts) + "," + std::to_string(left) + ";";
            scripts->NextLine();
        }
        // Reached with an active cursor only when the step bound ended the loop, which means
        // NextLine did not bring the script to its end.
        if (scripts->IsActive())
            return "a cursor still active past the last line";
    }
    return std::string();
}

// Damages the index while the scripts it names stay whole, then loads and walks whatever the index
// still leads to.
MutationOutcome ReadTalkIndex(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/Talk/TalkList.set", input);
    // Both scripts named by the seed's index must exist before LoadIndex runs, or the seed could
    // not give its two scripts.
    WriteSet("Res/Script/Talk/TK_Tuto_Move.set", SampleFile("Res/Script/Talk/TK_Tuto_Move.ini"));
    WriteSet("Res/Script/Talk/TK_Tuto_Serve.set", SampleFile("Res/Script/Talk/TK_Tuto_Serve.ini"));
    TalkScriptMgr* scripts = TalkScriptMgr::GetInstance();
    scripts->LoadIndex("Res/Script/Talk/TalkList.ini");
    // The index counts as opened when at least one script came out of it, so an index whose names
    // were all damaged is a refusal and not a fault.
    outcome.opened = scripts->GetScriptCount() > 0;
    outcome.summary = "scripts";
    outcome.fault = WalkScripts(&outcome.summary);
    // Each script needs a key of its own in the index.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("scripts", static_cast<size_t>(scripts->GetScriptCount()), input.size() / 4);
    scripts->Clear();
    return outcome;
}

// Damages one script file and loads it directly, without an index. The seed gives
// "TK_Tuto_Move:2,0;1,0;", a line with two texts followed by a line with one.
MutationOutcome ReadTalkScript(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/Talk/Script.set", input);
    TalkScriptMgr* scripts = TalkScriptMgr::GetInstance();
    // Clears before loading as well as after, because opened asks for exactly one script and a
    // leftover would make the count wrong.
    scripts->Clear();
    scripts->LoadTalkFile("Res/Script/Talk/Script.ini");
    outcome.opened = scripts->GetScriptCount() == 1;
    outcome.summary = "script";
    outcome.fault = WalkScripts(&outcome.summary);
    // The check on opened matters: GetScript(0) is dereferenced, and only a count of one shows
    // that it is there. The bound allows one line for three bytes of input, so 30 bytes allow ten
    // lines.
    if (outcome.fault.empty() && outcome.opened)
        outcome.fault = CheckAtMost("lines", scripts->GetScript(0)->m_lines.size(), input.size() / 3);
    scripts->Clear();
    return outcome;
}

// Lists the challenge indices in the order the log holds them now, so the result depends on the
// last SortQuestLog call before it.
std::string LogOrder()
{
    MapQuestMgr* quests = MapQuestMgr::GetInstance();
    std::string order;
    for (int n = 0; n < quests->GetQuestLogSize(MapQuestMgr::ChallengeLog); ++n)
        order += " " + std::to_string(quests->GetQuestLogEntry(MapQuestMgr::ChallengeLog, n)->m_index);
    return order;
}

// Loads the input as the map quest file, summarises locations and challenges, then sorts the log
// built from them in both directions by its four columns. Sorting comes after the size check, so
// it works on a log whose size was already compared with the challenges.
MutationOutcome ReadMapQuests(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/ETC/MapQuest.set", input);
    MapQuestMgr* quests = MapQuestMgr::GetInstance();
    outcome.opened = quests->LoadMapQuestFile("Res/Script/ETC/MapQuest.xml");
    outcome.summary = "locations";
    for (int n = 0; n < quests->GetLocationCount(); ++n)
    {
        const MapQuestLocation* location = quests->GetLocation(n);
        outcome.summary += " " + std::to_string(location->m_mapLocation) + ":" + std::to_string(location->m_gameType) +
                           ":" + std::to_string(location->m_indexCondition.size());
    }
    outcome.summary += " challenges";
    for (int n = 0; n < quests->GetChallengeCount(); ++n)
    {
        const MapQuestChallenge* challenge = quests->GetChallenge(n);
        outcome.summary += " " + std::to_string(challenge->m_index) + ":" + std::to_string(challenge->m_opponentKind) +
                           "/" + std::to_string(challenge->m_opponentModel) + "/" +
                           std::to_string(challenge->m_tennisCourt) + "/" + std::to_string(challenge->m_rewardCount);
        // The count tells how many reward places of a challenge are in use, so a value outside 0
        // to MaxRewards would lead past them.
        if (challenge->m_rewardCount < 0 || challenge->m_rewardCount > MapQuestChallenge::MaxRewards)
            outcome.fault = "a reward count outside 0-3";
        // The condition is a fixed block of ConditionBytes. Without a zero byte inside it, reading
        // it as text would run on into the memory behind.
        if (std::memchr(challenge->m_successCondition, 0, MapQuestChallenge::ConditionBytes) == nullptr)
            outcome.fault = "an unterminated success condition";
    }
    // Compared only for a file that was accepted. A difference would mean that a challenge has no
    // log entry or that an entry has no challenge.
    if (outcome.opened && quests->GetQuestLogSize(MapQuestMgr::ChallengeLog) != quests->GetChallengeCount())
        outcome.fault = "a log that is not one entry a challenge";
    // Each column is sorted with both values of the direction flag: even columns start with true,
    // odd ones with false. The last call is therefore column 3 with true, and that is the order
    // the summary shows, "101 201 102 103" for the seed.
    for (int column = 0; column < 4; ++column)
    {
        quests->SortQuestLog(MapQuestMgr::ChallengeLog, column, column % 2 == 0);
        quests->SortQuestLog(MapQuestMgr::ChallengeLog, column, column % 2 != 0);
    }
    outcome.summary += " sorted" + LogOrder();
    if (outcome.fault.empty())
        outcome.fault =
            CheckAtMost("records", static_cast<size_t>(quests->GetLocationCount() + quests->GetChallengeCount()),
                        input.size() / kSmallestElement);
    quests->Clear();
    return outcome;
}

// Builds a count of 3 followed by triples of index, successes and attempts: 101 with 1/2, 103 with
// 0/5, and 999, which is not among the sample quests and leaves no trace in the expected summary.
// The header is cut off, so only the body of 2 + 9 * 2 = 20 bytes is damaged; the reader puts a
// fresh header on.
std::string MakeQuestLogBody()
{
    CSendPacket log(GameProtocol::kMapQuestLog);
    log.AddShort(3);
    for (int16_t value : { 101, 1, 2, 103, 0, 5, 999, 1, 1 })
        log.AddShort(value);
    return std::string(reinterpret_cast<const char*>(log.GetBuffer() + kPacketHeaderSize), size_t(log.GetBodySize()));
}

// Loads the undamaged sample quests, whose log entries the packet then updates. Without them
// ReadQuestLog would have no entries to reset or summarise.
void BeginQuestLog()
{
    WriteSet("Res/Script/ETC/MapQuest.set", SampleFile("Res/Script/ETC/MapQuest.xml"));
    MapQuestMgr::GetInstance()->LoadMapQuestFile("Res/Script/ETC/MapQuest.xml");
}

void EndQuestLog()
{
    MapQuestMgr::GetInstance()->Clear();
    // A refused packet leaves the flag raised by ReadQuestLog, so it is lowered here and does not
    // reach later readers.
    CGameNet::SetQuestLogStale(false);
}

// Frames the input as a quest log packet, hands it to the quest manager and compares the log
// before and after.
MutationOutcome ReadQuestLog(const std::string& input)
{
    MutationOutcome outcome;
    CSendPacket sent(GameProtocol::kMapQuestLog);
    // Cut to the largest body before the cast, so the length fits both the packet and the 16-bit
    // parameter.
    sent.AddData(input.data(), static_cast<int16_t>(std::min(input.size(), size_t(kPacketMaxBodySize))));
    CReceivePacket packet;
    // Copies header and body together. The rewind comes after the copy, so that reading starts at
    // the beginning of the new content.
    std::memcpy(packet.GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    packet.Rewind();
    MapQuestMgr* quests = MapQuestMgr::GetInstance();
    // Each input starts from an untouched log.
    for (int n = 0; n < quests->GetQuestLogSize(MapQuestMgr::ChallengeLog); ++n)
    {
        const MapQuestLogEntry* entry = quests->GetQuestLogEntry(MapQuestMgr::ChallengeLog, n);
        quests->UpdateLogEntry(MapQuestMgr::ChallengeLog, entry->m_index, 0, 0);
    }
    // Raised first so that the handler has something to lower: opened below is true exactly when
    // the flag was taken back.
    CGameNet::SetQuestLogStale(true);
    quests->OnQuestLogPacket(&packet);
    outcome.opened = !CGameNet::IsQuestLogStale();
    outcome.summary = "log";
    size_t changed = 0;
    for (int n = 0; n < quests->GetQuestLogSize(MapQuestMgr::ChallengeLog); ++n)
    {
        const MapQuestLogEntry* entry = quests->GetQuestLogEntry(MapQuestMgr::ChallengeLog, n);
        outcome.summary += " " + std::to_string(entry->m_index) + ":" + std::to_string(entry->m_successes) + "/" +
                           std::to_string(entry->m_attempts);
        // An entry counts as changed when either number is not zero, which works because the loop
        // above set them all to 0/0. The seed gives 2, for 101 and 103.
        changed += entry->m_successes != 0 || entry->m_attempts != 0 ? 1 : 0;
    }
    // A refusal has to be complete: no entry may have been updated before the packet was turned
    // down. For an accepted log the bound is one entry for six bytes, the size of a triple, so 20
    // bytes allow three.
    if (!outcome.opened && changed != 0)
        outcome.fault = "a refused log changed entries";
    else
        outcome.fault = CheckAtMost("changed entries", changed, input.size() / 6);
    return outcome;
}

std::string MakeMonsterSettings()
{
    return SampleFile("Res/Script/MonSet/MonAISetA.ini");
}
std::string MakeQuestList()
{
    return SampleFile("Res/Script/Quest/Quest_List.xml");
}

// Loads the input as the one monster settings file and prints the values it left. Load takes no
// path, so the file must stand at this place.
MutationOutcome ReadMonsterSettings(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/MonSet/MonAISetA.set", input);
    MonsterAISetTable* table = MonsterAISetTable::GetInstance();
    outcome.opened = table->Load();
    const MonsterAISettings* settings = table->GetSettings();
    outcome.summary = "settings";
    // Without settings the summary stays the bare word "settings".
    if (settings != nullptr)
    {
        char text[160];
        // snprintf cuts the text at the buffer's size, so extreme values from a damaged file
        // shorten the summary and cannot write past the array.
        std::snprintf(text, sizeof(text), " %g/%g/%g/%u %g,%g %g %g,%g", settings->m_sight, settings->m_patrolTime,
                      settings->m_patrolRunTime, settings->m_counterAttackPersent, settings->m_chaseTime[0],
                      settings->m_chaseTime[1], settings->m_chaseUpdateTime, settings->m_attackDelay[0],
                      settings->m_attackDelay[1]);
        outcome.summary += text;
    }
    // The bound is 1 whatever the input's size, since one file describes one record.
    outcome.fault = CheckAtMost("settings", static_cast<size_t>(table->GetCount()), 1);
    table->ClearOwnedPtrVector();
    return outcome;
}

// Stands at namespace scope because ItemCommon is given its address in BeginQuestList and is asked
// for icons in calls made after that function has returned.
RecordingIconImages g_questIcons;

// Registers the sample's icons before any quest is read; ReadQuestList asks ItemCommon for the
// icon of the quests it kept.
void BeginQuestList()
{
    WriteSet("Res/Script/Item/Info_Item_Icon.set", SampleFile("Res/Script/Item/Info_Item_Icon.xml"));
    ItemCommon::GetInstance()->LoadIcons(&g_questIcons);
}

void EndQuestList()
{
    KorvelQuestListMgr::GetInstance()->Clear();
    // The icon set is taken away from ItemCommon first and only then replaced by an empty one.
    ItemCommon::GetInstance()->LoadIcons(nullptr);
    g_questIcons = RecordingIconImages();
}

// Loads the input as the dungeon quest list. A kept quest must be found by its index and must name
// a registered icon, such as Icon_Etc_03 for the seed's first quest.
MutationOutcome ReadQuestList(const std::string& input)
{
    MutationOutcome outcome;
    WriteSet("Res/Script/Quest/Quest_List.set", input);
    KorvelQuestListMgr* list = KorvelQuestListMgr::GetInstance();
    outcome.opened = list->LoadQuestList();
    outcome.summary = "quests";
    for (int n = 0; n < list->GetCount(); ++n)
    {
        const QuestListRecord* quest = list->GetQuest(n);
        outcome.summary +=
            " " + std::to_string(quest->m_index) + ":" + Utf8Of(quest->m_dungeon.c_str()) + ":" + quest->m_icon;
        if (list->FindByIndex(quest->m_index) == nullptr)
            outcome.fault = "a quest its own index does not find";
        else if (!ItemCommon::GetInstance()->HasIcon(quest->m_icon.c_str()))
            outcome.fault = "a quest with an icon no sheet registered";
    }
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("quests", static_cast<size_t>(list->GetCount()), input.size() / kSmallestElement);
    list->Clear();
    return outcome;
}

// The body holds quest 2, seed 7316 and the cell 7,8, which come back in the expected summary.
// One-byte and four-byte fields are mixed, so a lost or added byte shifts the fields behind it.
std::string MakeGateAnswer()
{
    CSendPacket opened(GameProtocol::kDungeonGateOpened);
    opened.AddByte(0);
    opened.AddInt(2);
    opened.AddInt(7316);
    opened.AddByte(7);
    opened.AddByte(8);
    opened.AddByte(0);
    return std::string(reinterpret_cast<const char*>(opened.GetBuffer() + kPacketHeaderSize),
                       size_t(opened.GetBodySize()));
}

// Without maps no floors can be built, so whatever the answer holds the gate stays closed.
MutationOutcome ReadGateAnswer(const std::string& input)
{
    MutationOutcome outcome;
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    // Puts the gate back to having no quest, so that a quest index other than -1 below can only
    // come from this packet.
    gate->ResetForTests();
    CSendPacket sent(GameProtocol::kDungeonGateOpened);
    sent.AddData(input.data(), static_cast<int16_t>(std::min(input.size(), size_t(kPacketMaxBodySize))));
    CReceivePacket packet;
    std::memcpy(packet.GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    packet.Rewind();
    // The packet's type is always right here, only its body is damaged, so the gate has to claim
    // it even when it makes nothing of the content.
    if (!gate->ProcessPacket(&packet))
        outcome.fault = "the gate refused its own answer";
    outcome.opened = gate->GetQuestIndex() != -1;
    int col = 0, row = 0;
    gate->GetGateCell(&col, &row);
    outcome.summary = "gate quest " + std::to_string(gate->GetQuestIndex()) + " seed " +
                      std::to_string(gate->GetSeed()) + " cell " + std::to_string(col) + "," + std::to_string(row) +
                      " map " + std::to_string(gate->GetOriginMap());
    // Column and row are one byte each in the packet, so anything outside 0 to 255 did not come
    // from a plain read of it.
    if (gate->IsActive())
        outcome.fault = "a gate opened without floors";
    else if (col < 0 || col > 255 || row < 0 || row > 255)
        outcome.fault = "a gate cell outside a byte";
    gate->ResetForTests();
    return outcome;
}

}

// Built on the first call and kept for the whole run, so the reference stays valid. A row holds
// the name, a number, the Make and Read functions and the summary expected for the seed, then the
// Begin and End hooks where needed. Changing how a reader writes its summary means changing the
// text here too.
const std::vector<MutationReader>& MapScriptMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "map_enemy_list", 7131, MakeEnemyList, ReadEnemyList,
          "enemies 1:Town_Tavi:2/0/1 2:Town_Dorapo:3/0/2 5:Shore_Gorvash:2/2/3 6:Shore_Kelpit:3/1/3" },
        { "map_monster_list", 7132, MakeMonsterList, ReadMonsterList,
          "monsters 1:Moss Sprite:Res/MapRes/Monster/Slime01.dat:40 2:Cave Brute:Res/MapRes/Monster/Slime01.dat:120" },
        { "map_npc_list", 7133, MakeNpcList, ReadNpcList, "npcs 0:Guide01:Mira 1:Gardener01:Bram" },
        { "quest_talk_list", 7134, MakeTalkList, ReadTalkList,
          "talks QST_Guide_Hello_0:0/-1/-1:42 QST_Guide_Hello_1:0/-1/-1:49 QST_Guide_Hello_2:0/-1/1:39 "
          "QST_Guide_Match_0:0/-1/1:46 "
          "QST_Villager_0:0/-1/-1:36 QST_Gardener_0:0/-1/-1:34 QST_Gardener_1:0/-1/-1:64" },
        { "talk_script_index", 7135, MakeTalkIndex, ReadTalkIndex, "scripts TK_Tuto_Move:2,0;1,0; TK_Tuto_Serve:2,0;" },
        { "talk_script_file", 7136, MakeTalkScript, ReadTalkScript, "script TK_Tuto_Move:2,0;1,0;" },
        { "map_quest_file", 7137, MakeMapQuests, ReadMapQuests,
          "locations 0:0:0 1:1:0 2:2:1 3:1:1 challenges 101:0/0/1/0 102:1/1/2/1 103:0/2/4/3 201:1/0/5/1 sorted 101 201 "
          "102 103" },
        { "map_quest_log", 7138, MakeQuestLogBody, ReadQuestLog, "log 101:1/2 102:0/0 103:0/5 201:0/0", BeginQuestLog,
          EndQuestLog },
        { "monster_ai_settings", 7231, MakeMonsterSettings, ReadMonsterSettings, "settings 30/4/3/20 6,10 0.5 1,2" },
        { "dungeon_quest_list", 7232, MakeQuestList, ReadQuestList,
          "quests 1:Mossy Cellar:Icon_Etc_03 2:Brute Caves:Item_Special00_02", BeginQuestList, EndQuestList },
        { "dungeon_gate_answer", 7233, MakeGateAnswer, ReadGateAnswer, "gate quest 2 seed 7316 cell 7,8 map 0" },
    };
    return readers;
}
