/*
 * Runs damaged match settings and packet bodies through the loaders and event records of the match
 * and reports what they kept. Seeds are built in the code, so the expected summaries in the table
 * at the end can be traced to them line by line. A reader writes the input to a file or wraps it
 * as a packet, loads it, summarises the result and checks limits that have to hold for any input.
 * Some loaders fill singletons, which their readers clear; others return an object that the reader
 * owns and that goes away with it.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/camera/CEffSeqMgr.h"
#include "client/Tennis/camera/CamMgr.h"
#include "client/Tennis/court/CStageInfo.h"
#include "client/Tennis/input/CMatchKeyScript.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/movie/RtMovie.h"
#include "client/Tennis/screenfx/ScreenEffect.h"
#include "client/Tennis/tables/CBallFlight.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/gui/windows/CGuiRoot.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/mutation/PacketInputs.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/match/RecordingStageBuilder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// The match's setting files, each read through its loader from an encrypted file: the ball
// settings (and a flight of every shot type over them), the racket specials' shots, a hit file, a
// cut-scene, a screen effect and the battle items' settings.

// The battle items' icons are GUI sprites, which ask for the GUI tree's engine only when they draw;
// the harness carries no GUI tree, and its readers draw nothing.
CGuiRoot* GetGuiRoot()
{
    return nullptr;
}

namespace
{

// Only three shot types have a section. Bound1AbsHeight = HIT_HEIGHT is a word in place of a
// number: in the expected summary the stroke row shows it as height -1 with the hit-height mark
// set to 1, while the other two rows show 0 and 0.
std::string MakeBallSettings()
{
    return "[Default]\r\nBallDistDivide = 100\r\nBallStartSpeed = 20\r\nBallEndSpeed = 10\r\nBallStartMinSpeed = 22\r\n"
           "BallStartAddSpeed = 8\r\n[HitAct_Stroke]\r\nTrailPower0_Length = 20\r\nBound0Divide = 3\r\nBound0_Bridge0 "
           "= 1\r\n"
           "Bound0_Bridge1 = 2\r\nBound0AbsHeight = 0\r\nBound0Height = 0.45\r\nBound1Divide = 3\r\nBound1_Bridge0 = "
           "1\r\n"
           "Bound1_Bridge1 = 2\r\nBound1AbsHeight = HIT_HEIGHT\r\nBound1Height = 0.5\r\nReduceDist = 0.4\r\n"
           "[HitAct_Lob]\r\nBound0Divide = 3\r\nBound0Height = 1.4\r\nReduceDist = 0.35\r\n"
           "[HitAct_Att_Under]\r\nBound0Divide = 2\r\nBound0AbsHeight = -20\r\nBound1Height = 0.5\r\nReduceDist = "
           "0.4\r\n";
}

// NaN is the only value that does not equal itself. An infinity passes this test.
bool IsNumber(float value)
{
    return value == value;
}

// A shot of every type over the table, with three later bounces: no point, speed or time is NaN.
std::string FlyEveryShot(const CBallSetTable* table)
{
    // One flight object serves all shot types, so BuildFlight has to replace what the previous
    // type left behind.
    CBallFlight flight;
    flight.SetBallSettings(table);
    for (int type = 0; type < kShotTypeCount; ++type)
    {
        CShotRecord shot;
        // Start, displacement and curve are the same for all types, so differences between the
        // flights come from the type and its row in the table.
        shot.m_shotType = type;
        shot.m_start = D3DXVECTOR3(5, 12, -40);
        shot.m_displacement = D3DXVECTOR3(-10, 0, 120);
        shot.m_curve = 3.0f;
        flight.BuildFlight(shot);
        // The bounces are built in rising order, 2, 3 and 4, on top of what BuildFlight laid down.
        for (int k = 2; k < 5; ++k)
            flight.BuildNextBounce(k);
        for (int n = 0; n < 3; ++n)
        {
            D3DXVECTOR3 point;
            flight.GetCurvePoint(&point, n, 0.5f);
            // The time is worked out from the same speed, acceleration and length that the flight
            // holds, so damaged values that only clash when combined show up here.
            const float time =
                CBallFlight::TimeToCover(flight.GetStartSpeed(n), flight.GetAccel(n), flight.GetPathLength(n));
            // AdvanceSegment stands last in the chain, so it is called only when all the values
            // before it are numbers.
            if (!IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z) || !IsNumber(flight.GetStartSpeed(n)) ||
                !IsNumber(flight.GetEndSpeed(n)) || !IsNumber(flight.GetAccel(n)) || !IsNumber(time) ||
                !IsNumber(flight.AdvanceSegment(n, 0.016f)))
                return std::string("shot type ") + kShotTypeNames[type] + " flies into NaN";
        }
    }
    return std::string();
}

// Loads the input as the ball settings, summarises three rows and then flies a shot of each type
// over the table. A refused file returns early with opened false and no summary.
MutationOutcome ReadBallSettings(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Ball.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<CBallSetTable> table(LoadBallSettings("Ball.ini", nullptr));
    outcome.opened = table != nullptr;
    if (!table)
        return outcome;
    outcome.summary = "header " + std::to_string(table->m_distDivide) + "/" + std::to_string(table->m_startSpeed) +
                      " rows " + std::to_string(table->m_rowCount);
    // These are the types the seed has sections for. A type without a row is left out of the
    // summary; the check below reports the missing row.
    for (int type : { HitAct_Stroke, HitAct_Lob, HitAct_Att_Under })
    {
        const BallSetRow* row = table->FindRowByType(type);
        if (row == nullptr)
            continue;
        outcome.summary += " " + std::to_string(row->m_divide[0]) + ":" + std::to_string(row->m_absHeight[1]) + ":" +
                           std::to_string(row->m_hitHeight[1]) + ":" + std::to_string(row->m_reduceDist);
    }
    // The table must hold a row for all shot types even when the file describes a few, as the seed
    // does with three sections and 20 rows. The flights run only over a complete table, because
    // they go through all types.
    if (table->m_rowCount != kShotTypeCount || table->m_rows.size() != static_cast<size_t>(kShotTypeCount))
        outcome.fault = "the table does not hold one row per shot type";
    else if (outcome.fault.empty())
        outcome.fault = FlyEveryShot(table.get());
    return outcome;
}

// Cobra sets UnStable and the other two leave it out, so the summary shows both cases: Cobra/12/2
// against Eagle/13/-1.
std::string MakeShotInfo()
{
    return "[Default]\r\n[Shot]\r\nName = Cobra\r\nBallAct = 12\r\nAddSpeed = 3.5\r\nSpin = 8\r\nABS_Center = T\r\n"
           "ABS_Zpos = 90\r\nUnStable = 2\r\n[Shot]\r\nName = Eagle\r\nBallAct = 13\r\n[Shot]\r\nName = "
           "Dragon\r\nBallAct = 17\r\n";
}

// Loads the input into the shared shot table, which is cleared before and after, so the rows
// counted come from this input alone.
MutationOutcome ReadShotInfo(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Shot.set", EncryptSetFile(input, kMutationDataKey));
    CShotInfoTable* table = CShotInfoTable::GetInstance();
    table->Clear();
    table->Load("Shot.ini");
    outcome.opened = table->GetRowCount() > 0;
    outcome.summary = "rows " + std::to_string(table->GetRowCount());
    for (int index = 0; index < table->GetRowCount(); ++index)
    {
        const ShotInfoRow* row = table->GetRow(index);
        outcome.summary += std::string(" ") + row->m_name + "/" + std::to_string(row->m_shotType) + "/" +
                           std::to_string(row->m_unstableEffect);
    }
    // A section needs a header line of at least three bytes.
    outcome.fault = CheckAtMost("shot rows", static_cast<size_t>(table->GetRowCount()), input.size() / 3);
    const bool empty = table->GetRowCount() == 0;
    // With rows in the table, an index outside it must answer a row; with none, it must answer
    // null. For three rows GetRow(-1) and GetRow(3) are both expected to be non-null. Only null or
    // not is compared, not which row came back.
    if ((table->GetRow(-1) == nullptr) != empty || (table->GetRow(table->GetRowCount()) == nullptr) != empty)
        outcome.fault = "a row outside the table is not the first row (or an empty table answers one)";
    table->Clear();
    return outcome;
}

// Writes one item section with fixed values except for icon, shot count and the extra lines.
// effects is added at the end of the same section, so it must consist of complete lines or be
// empty.
std::string FieldItemSection(const char* name, int icon, int shots, const char* effects)
{
    return std::string("[") + name + "]\r\nName = " + name + "\r\nTexID = 0\r\nIconID = " + std::to_string(icon) +
           "\r\nShotType = 2\r\nChantTime = 1.5\r\nRandMaxTime = 2\r\nPlayTime = 2\r\nVibration = 1,2,3\r\nShotCnt = " +
           std::to_string(shots) +
           "\r\nSoundShotID = 120\r\nSoundHitID = 121\r\nDamage = -20\r\nDamageRate = 1\r\nDamageInfo = 0.5,0.5,6\r\n"
           "Property = 0\r\nTargeting = 13\r\nTPosion = 0,0,40\r\nRadius = 0\r\nShotSpeed = 50\r\nShotRot = 90\r\n"
           "Explosion = 0\r\nCoolingTime = 5000\r\nGdCoolingTime = 4000\r\n" +
           effects;
}

// Burst asks for 100 shots and is expected back with 64, the most a definition keeps. Both items
// use icon 5 and share one icon slot, so the summary shows slot 0 twice and one icon. The drop
// weights are 60/40 for the first table and 0/100 for the second.
std::string MakeFieldItems()
{
    return "[Default]\r\nIconSize = 64\r\nIconXcnt = 8\r\nIconYcnt = 8\r\nItemGradeCnt = 2\r\nItemObjCnt = 2\r\n"
           "0_ItemDrop0 = 60\r\n0_ItemDrop1 = 40\r\n1_ItemDrop0 = 0\r\n1_ItemDrop1 = 100\r\nItemDropRebirth = 30\r\n" +
           FieldItemSection("Burst", 5, 100,
                            "AddEftTime_0 = 0\r\nAddEftPath_0 = Burst.eft\r\nAddSspAttTime_0 = 0.1\r\n"
                            "AddSspPath_0 = Burst.ssp\r\n") +
           FieldItemSection("Twin", 5, 3, "");
}

// Without an engine: the settings, icons and drop tables only.
MutationOutcome ReadFieldItems(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Items.set", EncryptSetFile(input, kMutationDataKey));
    CFieldItemMgr items(nullptr);
    items.Load("Items.ini");
    const int count = items.GetDefinitionCount();
    outcome.opened = count > 0;
    outcome.summary = "defs " + std::to_string(count);
    for (int index = 0; index < count; ++index)
    {
        const FieldItemDefinition* definition = items.GetDefinition(index);
        outcome.summary += std::string(" ") + definition->m_name + "/" + std::to_string(definition->m_iconSlot) + "/" +
                           std::to_string(definition->m_shotCount) + "/" + std::to_string(definition->m_effects.size());
        // The comparison is unsigned, so a negative number from a damaged file would appear as a
        // huge count and be caught as well.
        if (definition->m_shotCount > static_cast<uint32_t>(CFieldItemMgr::kMaxShotCount))
            outcome.fault = "a definition keeps more than 64 projectiles";
        // A slot has to be below the icon count. A negative slot is accepted only when the sheet
        // has no icon columns, since no icon can be cut out of it then.
        if (definition->m_iconSlot >= items.GetIconCount() ||
            (definition->m_iconSlot < 0 && items.GetIconColumns() > 0))
            outcome.fault = "a definition's icon slot lies outside the icons";
    }
    outcome.summary += " icons " + std::to_string(items.GetIconCount()) + " tables";
    for (int table = 0; table < items.GetGradeCount(); ++table)
    {
        const size_t weights = items.GetGradeWeights(table)->size();
        // Entry 99 shows which item the end of the chance table falls to: item 1 in both of the
        // seed's tables, as the weights 60/40 and 0/100 suggest.
        outcome.summary += " " + std::to_string(weights) + ":" + std::to_string(items.GetGradeChance(table, 99));
        for (int entry = 0; entry < CFieldItemMgr::kChanceEntries; ++entry)
        {
            const int32_t chance = items.GetGradeChance(table, entry);
            // Entries are positions in the weight list. Zero is accepted even for an empty list,
            // because an entry that was never filled looks the same as one naming the first item.
            if (chance < 0 || (chance > 0 && static_cast<size_t>(chance) >= weights))
                outcome.fault = "a chance entry names an item outside its table";
        }
    }
    outcome.summary += " rebirth " + std::to_string(items.GetDropRebirth());
    // Tests one place before and one behind the list. A missing definition must answer null, and
    // its damage must be 0.
    if (items.GetDefinition(-1) != nullptr || items.GetDefinition(count) != nullptr || items.GetDamage(count) != 0)
        outcome.fault = "a definition answers outside the list";
    return outcome;
}

// The first guardian refers to battle-item list 7 and the second to 0, so two guardians lead to a
// single list in the expected summary.
std::string MakeGuardianList()
{
    return "<?xml version=\"1.0\"?>\r\n<GuardianList>\r\n"
           "<Guardian Index=\"1\" Name_en=\"Titanor\" ResID=\"3\" TexID=\"0\" BtItemID=\"7\" HPPer=\"100\" "
           "GdLevel=\"35\" "
           "BaseSTR=\"1\" BaseSTA=\"2\" BaseDEX=\"3\" BaseWILL=\"4\" AddSTR=\"5\" AddSTA=\"6\" AddDEX=\"7\" "
           "AddWILL=\"8\"/>\r\n"
           "<Guardian Index=\"2\" Name_en=\"Scarlo\" ResID=\"4\" TexID=\"1\" BtItemID=\"0\" HPPer=\"90\" "
           "GdLevel=\"40\" "
           "BaseSTR=\"1\" BaseSTA=\"2\" BaseDEX=\"3\" BaseWILL=\"4\" AddSTR=\"5\" AddSTA=\"6\" AddDEX=\"7\" "
           "AddWILL=\"8\"/>\r\n"
           "</GuardianList>\r\n";
}

// The chances are 40 and 30, so 70 entries of the chance table are filled. The first entry names
// item 7 and the last stays 0, which the summary shows as "at0 7 at99 0".
std::string MakeBattleItemList()
{
    return "<?xml version=\"1.0\"?>\r\n<GuardianBtItemList>\r\n"
           "<GuardianBtItem _Name_=\"FireBall\" BtIndex=\"7\" ChansPer=\"40\"/>\r\n"
           "<GuardianBtItem _Name_=\"Shield\" BtIndex=\"9\" ChansPer=\"30\"/>\r\n"
           "</GuardianBtItemList>\r\n";
}

// What the guardians and their lists hold, with a fault for a chance table that names more
// entries than its items fill or a slot that answers outside 0..2.
MutationOutcome SummariseGuardians(const GuardianInfoMgr& guardians, bool loaded)
{
    MutationOutcome outcome;
    // A load that reports failure but still kept guardians counts as opened, so a partly read list
    // is judged by what it left.
    outcome.opened = loaded || guardians.GetGuardianCount() > 0;
    outcome.summary = "guardians " + std::to_string(guardians.GetGuardianCount()) + " lists " +
                      std::to_string(guardians.GetBattleItemListCount());
    // List 7 is the one both readers write to disk. Damage to the guardian's reference can leave
    // it unloaded, and then this part is skipped.
    const BattleItemList* list = guardians.FindBattleItems(7);
    if (list != nullptr)
    {
        // Wide: a mutant's chances may sum past int.
        int64_t filled = 0;
        // A chance below zero adds nothing, so it cannot lower the sum and turn a good table into
        // a fault.
        for (const auto& item : list->m_items)
            filled += item->m_chance > 0 ? item->m_chance : 0;
        int nonZero = 0;
        for (int32_t chance : list->m_chances)
            nonZero += chance != 0 ? 1 : 0;
        outcome.summary += " items " + std::to_string(list->m_items.size()) + " at0 " +
                           std::to_string(list->m_chances[0]) + " at99 " + std::to_string(list->m_chances[99]);
        // Fewer filled entries than the sum are fine: the sum may exceed the table's length, and
        // an item numbered 0 fills entries that look empty. More are not, since no item accounts
        // for them.
        if (nonZero > filled)
            outcome.fault = "the chance table holds more entries than its items fill";
    }
    // Asks just past both ends of the three slots: slot 3 has to give null and slot -1 has to be
    // unused.
    if (guardians.GetSlotInfo(3) != nullptr || guardians.IsSlotUsed(-1))
        outcome.fault = "a slot answers outside 0..2";
    return outcome;
}

// The guardian list mutated beside a valid list 7.
MutationOutcome ReadGuardianList(const std::string& input)
{
    // The 07 in the file name answers to BtItemID 7 in the guardian list. Both files must be in
    // place before LoadList, which follows the reference while it loads.
    WriteInputFile("Res/Script/ItemMob/EU/EU_GdBtItem_07.set", EncryptSetFile(MakeBattleItemList(), kMutationDataKey));
    WriteInputFile("Guardians.set", EncryptSetFile(input, kMutationDataKey));
    // A local manager, so nothing is left to clear for the next input.
    GuardianInfoMgr guardians;
    const bool loaded = guardians.LoadList("Guardians.xml");
    return SummariseGuardians(guardians, loaded);
}

// A battle-item list mutated under a valid guardian list.
MutationOutcome ReadBattleItemList(const std::string& input)
{
    WriteInputFile("Res/Script/ItemMob/EU/EU_GdBtItem_07.set", EncryptSetFile(input, kMutationDataKey));
    WriteInputFile("Guardians.set", EncryptSetFile(MakeGuardianList(), kMutationDataKey));
    GuardianInfoMgr guardians;
    const bool loaded = guardians.LoadList("Guardians.xml");
    MutationOutcome outcome = SummariseGuardians(guardians, loaded);
    // The guardian list is whole here, so SummariseGuardians would report opened for any input.
    // What counts is whether the damaged battle-item list was accepted.
    outcome.opened = guardians.GetBattleItemListCount() > 0;
    return outcome;
}

// Levels 3 and 7 carry opposite switches, so a value that slips from one section into the other
// changes the summary. The cell counts stand only in Default and come back in both rows as 10x20.
std::string MakeAILevelFile()
{
    return "[Default]\r\nMaxCells_X = 10\r\nMaxCells_X_Doubles = 14\r\nMaxCells_Z = 20\r\nNetPlay_Distance = 6\r\n"
           "Receive_Serve_Distance = 2\r\nDebugMode_AITrace_Output = 0\r\n[Level3]\r\nTackle = 1\r\nCharge = 1\r\n"
           "Smash = 0\r\nPredict_Movement = 1\r\nHit_Direction = 0\r\nSlice = 1\r\nLob = 1\r\nNetPlay = 0\r\n"
           "Skill_Shot = 0\r\nMax_Serve_Probability = 45\r\nAttack_Skill_Shot_Chance = 40\r\nDefend_Skill_Shot_Chance "
           "= 30\r\n"
           "Pickup_Crystal = 0\r\nCrystal_Radius_Check = 35.5\r\nBall_Speed_Modifier = 0.2\r\n[Level7]\r\nTackle = "
           "0\r\n"
           "Charge = 1\r\nSmash = 1\r\nPredict_Movement = 0\r\nHit_Direction = 1\r\nSlice = 0\r\nLob = 0\r\nNetPlay = "
           "1\r\n"
           "Skill_Shot = 1\r\nMax_Serve_Probability = 80\r\nAttack_Skill_Shot_Chance = 60\r\nDefend_Skill_Shot_Chance "
           "= 50\r\n"
           "Pickup_Crystal = 1\r\nCrystal_Radius_Check = 40\r\nBall_Speed_Modifier = 0.6\r\n";
}

// Loads the input as AI table 0 of the shared manager and prints a part of each row. The tackle
// and lob switches are written without a separator, so "11" means both are on.
MutationOutcome ReadAILevelFile(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("AI.set", EncryptSetFile(input, kMutationDataKey));
    TennisAIMgr* manager = TennisAIMgr::GetInstance();
    manager->Clear();
    outcome.opened = manager->LoadScriptFile("AI.ini", 0);
    // A reference into the manager, not a copy. The summary and the count check must be finished
    // before Clear empties the table below.
    const std::vector<AILevelParams>& rows = manager->GetTable(0);
    outcome.summary = "rows " + std::to_string(rows.size());
    for (const AILevelParams& row : rows)
    {
        outcome.summary += " " + std::to_string(row.m_level) + ":" + std::to_string(row.m_cellsX) + "x" +
                           std::to_string(row.m_cellsZ) + ":" + std::to_string(row.m_serveProbability) + ":" +
                           std::to_string(row.m_tackle) + std::to_string(row.m_lob) + ":" +
                           std::to_string(row.m_ballSpeedFactor);
    }
    // A section needs a header line of at least three bytes.
    outcome.fault = CheckAtMost("level rows", rows.size(), input.size() / 3);
    manager->Clear();
    return outcome;
}

// Jab has one hit entry and Sweep two, with a negative column in the first. A hit shows its first
// two numbers in the summary, so "HitInfo0 = -1,1,200,400" becomes "-1,1".
std::string MakeCombatSkills()
{
    return "[Default]\r\n[Jab]\r\nIndex = 0\r\nAttAni = 8\r\nHitInfo0 = 0,1,100,300\r\n[Sweep]\r\nIndex = 1\r\n"
           "AttAni = 10\r\nMoveMyself = 1\r\nMoveEnemy = 1\r\nHitInfo0 = -1,1,200,400\r\nHitInfo1 = 1,1,200,400\r\n"
           "Serial0 = 0,1,2\r\n";
}

// Loads the input as one skill set and checks the order of the skills and the limits on their
// lists.
MutationOutcome ReadCombatSkills(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Combat.set", EncryptSetFile(input, kMutationDataKey));
    CCombatSkillTable* table = CCombatSkillTable::GetInstance();
    table->Clear();
    // The .ini name is opened with the ending "set", which leads to the Combat.set written above.
    // opened tells only that the stream could be opened, not that skills were found in it.
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt("Combat.ini", "set", nullptr));
    outcome.opened = stream != nullptr;
    if (stream)
        table->LoadFile(stream.get());
    // May be null when nothing was loaded, which is why the loop and the count check both test it.
    const CombatSkillSet* set = table->GetSkillSet(0);
    outcome.summary = "sets " + std::to_string(table->GetSetCount());
    for (size_t skill = 0; set != nullptr && skill < set->m_skills.size(); ++skill)
    {
        const CombatSkill& row = *set->m_skills[skill];
        outcome.summary += " " + std::to_string(row.m_id) + ":" + std::to_string(row.m_attackAnimation) + ":" +
                           std::to_string(row.m_moveMyself) + ":" + std::to_string(row.m_moveEnemy);
        for (const CombatHitInfo& hit : row.m_hits)
            outcome.summary += " " + std::to_string(hit.m_column) + "," + std::to_string(hit.m_row);
        // A skill's id has to equal its position, so that an id can be used as an index into the
        // list.
        if (row.m_id != static_cast<int32_t>(skill))
            outcome.fault = "a skill away from its place";
        if (row.m_hits.size() > static_cast<size_t>(CombatSkill::kMaxEntries) ||
            row.m_serials.size() > static_cast<size_t>(CombatSkill::kMaxEntries))
            outcome.fault = "more than 64 hit or serial entries";
    }
    // One file makes at most one set. Asking for set -1 and for the one behind the last must give
    // null.
    if (table->GetSetCount() > 1 || table->GetSkillSet(-1) != nullptr ||
        table->GetSkillSet(table->GetSetCount()) != nullptr)
        outcome.fault = "a set answers outside the table";
    if (outcome.fault.empty() && set != nullptr)
        outcome.fault = CheckAtMost("skills", set->m_skills.size(), input.size() / 3);
    table->Clear();
    return outcome;
}

// Mixes tabs and spaces, plain line feeds and a comment line. NearLow sets left motions and
// NearSmash a right one, and only NearSmash has a top plane, so the two filled rows differ in
// every printed value.
std::string MakeHitFile()
{
    return "// hit settings\nHit_Zoffset\t6.0\nCharacter_Scale 1.0\nGuardCount 3\nBallArriveSize0 2\nMAX_POWER 10\n"
           "Hit_Plane HIT_PNAME_NearLow\n{\n\tLMovingMotion RunLeft\n\tLHitMotion BackHand_Near_Low\n\tPlaneMax 9 5 0\n"
           "\tPlaneMin 1 0 0\n\tPlaneColor 255 64 64\n\tArriveLevel 1\n\tL_Stk_HitTime 0.3\n}\n"
           "Hit_Plane HIT_PNAME_NearSmash\n{\n\tRHitMotion ForeHand_Near_Smash\n\tPlaneMax 9 36 0\n\tPlaneMin 1 22 0\n"
           "\tTopPlaneMax 9 0 12\n\tTopPlaneMin 1 0 0\n\tArriveLevel 2\n}\n";
}

// Loads the input as a hit file and checks the record against its fixed shape: a set number of
// rows, six motions a side, and values that point into other tables.
MutationOutcome ReadHitFile(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Hit.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<CHitSettings> record(LoadHitSettings("Hit.txt"));
    outcome.opened = record != nullptr;
    if (!record)
        return outcome;
    outcome.summary =
        "offset " + std::to_string(record->m_hitZOffset) + " guards " + std::to_string(record->m_guardCount) + " rows";
    // Stops here on a wrong row count, because the rows are then not what the loop below is meant
    // to judge.
    if (record->m_rowCount != kHitRowCount || record->m_rows.size() != static_cast<size_t>(kHitRowCount))
    {
        outcome.fault = "the record does not hold its thirteen rows";
        return outcome;
    }
    for (const HitRow& row : record->m_rows)
    {
        // Rows the file does not name stay in place and are printed as zeros. The seed fills rows
        // 0 and 3: "1:26:0:1:0" is defined, with a left hit motion 26, arrive level 1 and no top
        // plane.
        outcome.summary += " " + std::to_string(row.m_defined) + ":" + std::to_string(row.m_leftMotions[3]) + ":" +
                           std::to_string(row.m_rightMotions[3]) + ":" + std::to_string(row.m_arriveLevel) + ":" +
                           std::to_string(row.m_hasTopPlane);
        // The level chooses one of three targets, so only 0, 1 and 2 may be kept.
        if (row.m_arriveLevel < 0 || row.m_arriveLevel > 2)
            outcome.fault = "an arrive level outside the three aim targets";
        for (int motion = 0; motion < 6; ++motion)
        {
            for (int32_t id : { row.m_leftMotions[motion], row.m_rightMotions[motion] })
            {
                // An id must lie inside the motion table or be kNoMotion, the mark for no motion
                // at all.
                if ((id < 0 || id >= kHitMotionNameCount) && id != kNoMotion)
                    outcome.fault = "a motion outside the motion table";
            }
        }
    }
    return outcome;
}

std::string MakeStageInfo()
{
    return "[Default]\r\nShadowColor = 10,20,30,40\r\nSkyFile = Sky.dat\r\nSkyColor = 1,2,3\r\nSkyPos = 0,-10,0\r\n"
           "SkyScale = 2\r\nWorldFile = World.dat\r\nCollision = Col.dat\r\nLightMap2X = 1\r\nFogNear = 100\r\n"
           "FogFar = 5000\r\nBGM = a.ogg\r\nBGM_Battle = b.ogg\r\nBGM_Chat = c.ogg\r\nCam_Intro = Intro\r\n"
           "Cam_Enter = Enter\r\n[Object]\r\nFile = Stands.dat\r\n[DecoObj]\r\nFile = Tree.dat\r\nPosition = 1,2,3\r\n"
           "Position2 = 4,5,6\r\nRotation = 10\r\nRotation2 = 20\r\nScale = 2\r\nBoneID = Bip01\r\nParticle = "
           "Leaf.ssp\r\n"
           "[Effect]\r\nFile = Glow.eft\r\nPosition = 1,1,1\r\nHead = 0,0,1\r\n[DecoObj]\r\nLevel = 2\r\nFile = "
           "Bird.dat\r\n";
}

// NaN and infinities fail the first test. The second limits the size in both directions, so a
// finite but absurd coordinate fails as well.
bool IsPlaced(float value)
{
    return std::isfinite(value) && std::fabs(value) <= 1000000.0f;
}

// Parses the input as a court description while a recording builder takes the place of the real
// one, so the test can look at what would have been placed.
MutationOutcome ReadStageInfo(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Stage.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt("Stage.ini", "set", nullptr));
    CStageInfo info;
    RecordingStageBuilder built;
    // The stream is tested first, so Parse never gets a null stream. A missing stream and a
    // refused parse both return with an empty summary.
    outcome.opened = stream && info.Parse(stream.get(), 0, 2, &built);
    if (!outcome.opened)
        return outcome;
    outcome.summary = info.m_worldFile + " " + info.m_skyFile + " sections " + std::to_string(built.Built().size()) +
                      " of " + std::to_string(built.sections);
    // Only decorations are looked at one by one; objects and effects enter the summary through the
    // section counts.
    for (const RecordingStageBuilder::Decoration& placed : built.decorations)
    {
        const StageDecoration& decoration = placed.decoration;
        outcome.summary += " " + decoration.m_file + "@" + std::to_string(decoration.m_scale);
        if (!IsPlaced(placed.position.x) || !IsPlaced(placed.position.y) || !IsPlaced(placed.position.z) ||
            !IsPlaced(placed.rotation) || !IsPlaced(decoration.m_scale) || !IsPlaced(decoration.m_animPos))
            outcome.fault = "a decoration is placed outside any court";
    }
    if (!IsPlaced(info.m_fogNear) || !IsPlaced(info.m_fogFar) || !IsPlaced(info.m_skyScale) ||
        !IsPlaced(info.m_skyRotation))
        outcome.fault = "a fog or sky value outside any court";
    // Keeps a fault found above and asks for the section count only when there is none.
    outcome.fault =
        outcome.fault.empty() ? CheckAtMost("sections", built.Built().size(), input.size() / 3) : outcome.fault;
    return outcome;
}

// Covers the forms a script may take: comment lines, a comment behind a press, an empty line and a
// key in lower case, which is printed as S. A press is a time, a key and a hold time.
std::string MakeKeyScript()
{
    return "# serve, run left, then a lob\r\n1000 S 0\r\n3500 s 0\r\n\r\n4000 Left 600 # the wide ball\r\n"
           "4800 Space 0\r\n5200 Up 150\r\n6000 PageDown 0\r\n";
}

MutationOutcome ReadKeyScript(const std::string& input)
{
    MutationOutcome outcome;
    // Written as it is, without encryption, unlike the setting files.
    WriteInputFile("Keys.txt", input);
    CMatchKeyScript script;
    std::string error;
    outcome.opened = script.Load("Keys.txt", &error);
    if (!outcome.opened)
    {
        // A refusal has two duties: it has to name a reason, and it must not keep the presses read
        // before the bad line.
        if (error.empty() || !script.GetPresses().empty())
            outcome.fault = "a refused script without its reason or with presses kept";
        return outcome;
    }
    outcome.summary = "presses " + std::to_string(script.GetPresses().size());
    for (const CMatchKeyScript::Press& press : script.GetPresses())
    {
        outcome.summary += " " + std::to_string(press.m_atMs) + ":" + CMatchKeyScript::KeyName(press.m_key) + ":" +
                           std::to_string(press.m_holdMs);
        // Time and hold have upper limits, and the key must lie below kKeyCount; KeyName above has
        // already been asked for that key.
        if (press.m_atMs > CMatchKeyScript::kMaxTimeMs || press.m_holdMs > CMatchKeyScript::kMaxHoldMs ||
            press.m_key < 0 || press.m_key >= CMatchKeyScript::kKeyCount)
            outcome.fault = "a press outside the script's limits";
    }
    // A short press such as "0 S 0" takes five characters, which gives the divisor; the extra one
    // makes room for rounding down. An input of 12 bytes allows 12 / 5 + 1 = 3 presses.
    outcome.fault = outcome.fault.empty() ? CheckAtMost("presses", script.GetPresses().size(), input.size() / 5 + 1)
                                          : outcome.fault;
    return outcome;
}

// A shot of the ball (3003) as a peer sends it: a charged cobra by player 3.
std::string MakeBallShot()
{
    CShotRecord shot;
    shot.m_start = D3DXVECTOR3(1.5f, 20.25f, -30.0f);
    shot.m_displacement = D3DXVECTOR3(-12.0f, 0.0f, 98.5f);
    shot.m_curve = 3.5f;
    shot.m_addedSpeed = 2.0f;
    shot.m_shotType = 12;
    shot.m_hitRow = 13;
    shot.m_chargeLevel = 2;
    shot.m_unstableEffect = 3;
    shot.m_playerId = 3;
    CBallShotEvent event;
    // Packs the shot together with the hit parameter 0.75 and segment 1, which open the expected
    // summary as "0.750000@1".
    event.Pack(0.75f, 1, shot);
    CSendPacket sent;
    event.Write(&sent, 30);
    return Bytes(sent);
}

// The body after the net id, as the ball reads it once the session's dispatch has taken the id.
MutationOutcome ReadBallShot(const std::string& input)
{
    MutationOutcome outcome;
    // No packet can be made from some inputs; they end here as not opened and without a fault.
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Takes off the net id, so the event starts reading at its own first field. Left out, all
    // fields would be read one byte too early.
    packet->GetByte();
    CBallShotEvent event;
    outcome.opened = event.Read(packet.get());
    float hitParameter = 0.0f;
    int segment = 0;
    CShotRecord shot;
    // Unpacks even after a refused read, so the summary always has values. The checks below
    // therefore ask for opened first: what a refused event holds is not judged.
    event.Unpack(&hitParameter, &segment, &shot);
    outcome.summary = std::to_string(hitParameter) + "@" + std::to_string(segment) + " type " +
                      std::to_string(shot.m_shotType) + " row " + std::to_string(shot.m_hitRow) + " charge " +
                      std::to_string(shot.m_chargeLevel) + " by " + std::to_string(shot.m_playerId) + " from " +
                      std::to_string(shot.m_start.z) + " by " + std::to_string(shot.m_displacement.z);
    // The ranges come first and the read error last, so one message is given. An accepted shot
    // must name a type in the table and a charge level of 0 to 2, and must not need more bytes
    // than the body had.
    if (outcome.opened && (shot.m_shotType < 0 || shot.m_shotType >= kShotTypeCount))
        outcome.fault = "a shot type outside the table was kept";
    else if (outcome.opened && (shot.m_chargeLevel < 0 || shot.m_chargeLevel > 2))
        outcome.fault = "a charge level outside 0..2 was kept";
    else if (outcome.opened && packet->HasReadError())
        outcome.fault = "a shot was read past the body";
    return outcome;
}

// A player's state (3001) and action (3106) as a peer sends them, read as the player's
// ReceivePacket reads them: through their event records, after the net id.
std::string MakePlayerState()
{
    // Positions and speeds include negative numbers, so a lost sign would show in the summary. The
    // 40 given to Write comes back as m_halfPing, the first number of the expected text.
    CPlayerStateEvent event;
    event.m_x = 150;
    event.m_z = -6000;
    event.m_velocityX = -2500;
    event.m_velocityZ = 320;
    event.m_motionId = 9;
    CSendPacket sent;
    event.Write(&sent, 2, 40);
    return Bytes(sent);
}

// Reads the state like ReadBallShot reads a shot: drop the net id, read the event, print it. No
// range is checked, only that an accepted state did not run past the body.
MutationOutcome ReadPlayerState(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    packet->GetByte();
    CPlayerStateEvent event;
    outcome.opened = event.Read(packet.get());
    outcome.summary = std::to_string(event.m_halfPing) + " " + std::to_string(event.m_x) + "," +
                      std::to_string(event.m_z) + " " + std::to_string(event.m_velocityX) + "," +
                      std::to_string(event.m_velocityZ) + " motion " + std::to_string(event.m_motionId);
    if (outcome.opened && packet->HasReadError())
        outcome.fault = "a state was read past the body";
    return outcome;
}

std::string MakePlayerAction()
{
    // The second word is 65535, the largest a 16-bit field holds; read as signed it would come
    // back as -1.
    CPlayerActionEvent event;
    const uint8_t bytes[4] = { 1, 2, 3, 4 };
    std::memcpy(event.m_bytes, bytes, sizeof bytes);
    event.m_words[0] = 500;
    event.m_words[1] = 65535;
    event.m_words[2] = 7;
    CSendPacket sent;
    event.Write(&sent, 2);
    return Bytes(sent);
}

MutationOutcome ReadPlayerAction(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    packet->GetByte();
    CPlayerActionEvent event;
    outcome.opened = event.Read(packet.get());
    // Prints the first and last of the four bytes, "1.4" for the seed, which is enough to notice
    // when the bytes have shifted.
    outcome.summary = std::to_string(event.m_bytes[0]) + "." + std::to_string(event.m_bytes[3]) + " " +
                      std::to_string(event.m_words[0]) + " " + std::to_string(event.m_words[1]) + " " +
                      std::to_string(event.m_words[2]);
    if (outcome.opened && packet->HasReadError())
        outcome.fault = "an action was read past the body";
    return outcome;
}

// The first step gives five eye points and four target points. The second is written in lower case
// and has no points, so it shows both that case does not matter and that an empty path answers
// 0,0,0 at every point asked for.
std::string MakeCameraAnimation()
{
    return "// a flight\r\nCycle 0\r\nCamAniStep\r\n{\r\n\tLink 1\r\n\tTime 1.5\r\n\tFOV 30\r\n\tAddControl\r\n\t{\r\n"
           "\t\tEyePos 0 30 -90\r\n\t\tEyePos 0 40 -100\r\n\t\tEyePos 0 50 -110\r\n\t\tEyePos 0 60 -120\r\n"
           "\t\tEyePos 5 60 -125\r\n\t\tTarPos 0 0 0\r\n\t\tTarPos 1 2 3\r\n\t\tTarPos 2 4 6\r\n\t\tTarPos 3 6 9\r\n"
           "\t}\r\n}\r\ncamanistep\r\n{\r\n\ttime 0\r\n\tfov 45\r\n}\r\n";
}

// %g keeps whole numbers short, so a point reads "0,30,-90" and not with six decimals.
std::string Point(const D3DXVECTOR3& point)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g,%g,%g", point.x, point.y, point.z);
    return text;
}

// Every step played through at a few points: no point leaves the paths' reach, none is NaN.
MutationOutcome ReadCameraAnimation(const std::string& input)
{
    // Takes paths at their start, inside and at their end, so the summary covers their whole
    // length and not only the stored points.
    MutationOutcome outcome;
    WriteInputFile("Cam/Flight.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<CamAnim> anim = CamMgr::LoadAnimFile("Cam/Flight.txt");
    outcome.opened = anim != nullptr;
    if (!anim)
        return outcome;
    outcome.summary = "steps " + std::to_string(anim->m_steps.size()) + (anim->m_cycle ? " cycle" : "");
    for (const auto& step : anim->m_steps)
    {
        outcome.summary += " " + std::to_string(step->m_link) + ":" + std::to_string(step->m_eyePath.GetPointCount()) +
                           ":" + std::to_string(step->m_eyePath.GetSegmentCount()) + ":" +
                           std::to_string(step->m_targetPath.GetSegmentCount());
        // The seed's second eye segment is expected to end at its fifth point, so the value at 1
        // reads 5,60,-125.
        for (float t : { 0.0f, 0.4f, 1.0f })
            outcome.summary += " " + Point(step->m_eyePath.Evaluate(t)) + ">" + Point(step->m_targetPath.Evaluate(t));
        for (const CamBezierPath* path : { &step->m_eyePath, &step->m_targetPath })
        {
            // Neighbouring segments share an end point, so n segments need 3 * n + 1 points: 7 for
            // two and 4 for one. The test for more than zero segments keeps an empty path, with no
            // points, from counting as a fault.
            if (3 * path->GetSegmentCount() + 1 > path->GetPointCount() && path->GetSegmentCount() > 0)
                outcome.fault = "a path with more segments than its points make";
        }
    }
    // A step opens with the word CamAniStep, ten letters, which gives the divisor.
    outcome.fault =
        outcome.fault.empty() ? CheckAtMost("steps", anim->m_steps.size(), input.size() / 10 + 1) : outcome.fault;
    return outcome;
}

// The paths carry no folder. The reader puts the flights beside the list in Cam, where they are
// looked for.
std::string MakeCameraList()
{
    return "<?xml version=\"1.0\"?>\r\n<CamAnimList>\r\n\t<CamAnim Name=\"Intro\" Path=\"Intro.txt\"/>\r\n"
           "\t<CamAnim Name=\"Enter\" Path=\"Enter.txt\"/>\r\n</CamAnimList>\r\n";
}

MutationOutcome ReadCameraList(const std::string& input)
{
    MutationOutcome outcome;
    // Both names get the same whole flight, so only the list is damaged and each animation found
    // has two steps.
    const std::string flight = EncryptSetFile(MakeCameraAnimation(), kMutationDataKey);
    WriteInputFile("Cam/Intro.set", flight);
    WriteInputFile("Cam/Enter.set", flight);
    WriteInputFile("Cam/List.set", EncryptSetFile(input, kMutationDataKey));
    CamMgr manager;
    outcome.opened = manager.LoadList("Cam/List.xml");
    outcome.summary = "animations " + std::to_string(manager.GetAnimationCount());
    for (const char* name : { "Intro", "Enter" })
    {
        const CamAnim* anim = manager.Find(name);
        if (anim != nullptr)
            outcome.summary += std::string(" ") + anim->m_name + ":" + std::to_string(anim->m_steps.size());
        // Find must give the animation that carries the name asked for; a mixed-up list would
        // otherwise play the wrong flight.
        if (anim != nullptr && std::string(anim->m_name) != name)
            outcome.fault = "an animation filed under another name";
    }
    // Plays the animation only to run its code over the loaded data; the camera values are not
    // checked. Four updates of 0.5 make 2, past the 1.5 of the first step, so the change to the
    // second step is covered.
    if (manager.GetAnimationCount() > 0 && manager.Play("Intro"))
    {
        D3DXVECTOR3 eye(0, 0, 0);
        D3DXVECTOR3 target(0, 0, 0);
        float fov = 0.0f;
        for (int frame = 0; frame < 4; ++frame)
            manager.Update(0.5f, nullptr, nullptr, &eye, &target, &fov);
    }
    // One entry is at least about twenty characters with its tag and attributes, and the extra one
    // covers short inputs.
    outcome.fault = outcome.fault.empty()
                        ? CheckAtMost("animations", manager.GetAnimationCount(), input.size() / 20 + 1)
                        : outcome.fault;
    return outcome;
}

// The first entry leaves ParPath empty and the second fills it, so only the second is printed with
// a "p". -1 stands in both for an effect or sound that is not used.
std::string MakeEffectSequence()
{
    return "[Default]\r\nTotalTime = 2500\r\n[AddEffSeq]\r\nTime = 0\r\nAttach = 1\r\nPos = 0,0,0\r\nHead = 0,0,1\r\n"
           "Scale = 1.3\r\nEff1ID = 33\r\nEff2ID = -1\r\nParPath =\r\nParBone =\r\nSoundID = 7\r\n[AddEffSeq]\r\n"
           "Time = 1200\r\nAttach = 0\r\nPos = 0,0,120\r\nHead = 0,0,-1\r\nScale = 2.0\r\nEff1ID = 11\r\nEff2ID = "
           "20\r\n"
           "ParPath = Res/Effect/Particle/Att_000.ssp\r\nParBone = Bip01\r\nSoundID = -1\r\n";
}

// Returns the text and reports a bad effect through outcome, so callers must take care not to
// overwrite that fault afterwards. Both effect sequence readers use it.
std::string SummariseSequences(MutationOutcome* outcome)
{
    const CEffSeqMgr& sequences = CEffSeqMgr::GetInstance();
    std::string summary = "sequences " + std::to_string(sequences.GetSequenceCount());
    for (int index = 0; index < sequences.GetSequenceCount(); ++index)
    {
        const EffSeq* sequence = sequences.GetSequence(index);
        summary += " " + std::to_string(sequence->m_totalTime) + "ms";
        for (const EffSeqEntry& entry : sequence->m_entries)
        {
            summary += " " + std::to_string(entry.m_time) + ":" + std::to_string(entry.m_effect1) + ":" +
                       std::to_string(entry.m_effect2) + ":" + std::to_string(entry.m_sound) +
                       (entry.m_hasParticle ? "p" : "");
            // -1 means no effect. Otherwise the first id may go up to 47 and the second up to 29,
            // as they count in different tables.
            if (entry.m_effect1 < -1 || entry.m_effect1 > 47 || entry.m_effect2 < -1 || entry.m_effect2 > 29)
                outcome->fault = "an effect outside its table was kept";
        }
    }
    return summary;
}

// Loads the input as a single sequence, summarises it and plays it when it was accepted. The
// shared manager is emptied before, so the count after a refusal must be 0.
MutationOutcome ReadEffectSequence(const std::string& input)
{
    MutationOutcome outcome;
    CEffSeqMgr& sequences = CEffSeqMgr::GetInstance();
    sequences.Release();
    WriteInputFile("Seq.set", EncryptSetFile(input, kMutationDataKey));
    outcome.opened = sequences.LoadSequence("Seq.ini");
    outcome.summary = SummariseSequences(&outcome);
    if (!outcome.opened && sequences.GetSequenceCount() != 0)
        outcome.fault = "a refused sequence was kept";
    // Four updates of 1000 reach past the seed's entries at 0 and 1200 and its total of 2500, so
    // starting, triggering and ending are all run through.
    if (outcome.opened && sequences.Play(3, 0))
    {
        for (int frame = 0; frame < 4; ++frame)
            sequences.Update(1000.0f, nullptr);
    }
    sequences.Release();
    return outcome;
}

// The list holds only a count. The names of the sequence files follow from it, numbered from 000.
std::string MakeEffectSequenceList()
{
    return "; the sequences\r\n[Default]\r\nEffSeqCnt = 2\r\n";
}

MutationOutcome ReadEffectSequenceList(const std::string& input)
{
    MutationOutcome outcome;
    CEffSeqMgr& sequences = CEffSeqMgr::GetInstance();
    const std::string sequence = EncryptSetFile(MakeEffectSequence(), kMutationDataKey);
    // Two whole sequences are laid out, as many as the seed's count asks for, so the damage is
    // limited to the list.
    WriteInputFile("Res/Script/EffSeq/EffSeq000.set", sequence);
    WriteInputFile("Res/Script/EffSeq/EffSeq001.set", sequence);
    WriteInputFile("Res/Script/EffSeq/EffSeqList.set", EncryptSetFile(input, kMutationDataKey));
    outcome.opened = sequences.LoadList("Res/Script/EffSeq/EffSeqList.ini");
    outcome.summary = SummariseSequences(&outcome);
    // The bound is 2 because no more files were written. A damaged count of, say, 90 must not
    // yield more sequences than there are files.
    outcome.fault = outcome.fault.empty() ? CheckAtMost("sequences", sequences.GetSequenceCount(), 2) : outcome.fault;
    sequences.Release();
    return outcome;
}

// Holds one main actor with two animation steps and a sound, one model without steps and one
// effect. The summary shows them as "0m:0:2:155", "0:3:0:-1" and "1:2:0:-1": kind, position type,
// steps and sound, with -1 where none is given.
std::string MakeCutScene()
{
    return "[Default]\r\nMainActor = 2\r\nTotalTime = 1.6\r\nBallHitTime = 1.2\r\nCamera = "
           "CAM_RTM_ATTACK\r\nItemRender = 0\r\n"
           "[Shooter]\r\nMainActor = 1\r\nPath = Res/Char/Char00/Char00.Dat\r\nSound = 155\r\nShowTime = 0, 0\r\n"
           "Add_Ani_0 = 0, 0, 105\r\nAdd_Ani_1 = 0.9, 0.5, 105\r\nAttachPath = Res/Object/Movie/RtmOrb.dat\r\n"
           "AttachBone = Bone_Racket\r\n[Pillar]\r\nPath = Res/Object/Movie/RtmPillar.dat\r\nShowTime = 0.2, 1.4\r\n"
           "PosType = 3\r\nPosition = 12, 0, -8\r\nShadowSize = 14\r\n[Burst]\r\nPath = "
           "Res/Effect/EftA/EF_Rtm_Attack.Eft\r\n"
           "ShowTime = 0.6, 0\r\nPosType = 2\r\nScale = 1.5\r\n";
}

// Returns the first broken rule of an actor, or an empty text when all of them hold.
std::string CheckActor(const RtMovieActor& actor)
{
    if (actor.m_steps.size() > 16)
        return "more than 16 steps";
    for (const RtMovieStep& step : actor.m_steps)
    {
        // Written as a negated range so that NaN, which fails every comparison, is reported as
        // well.
        if (!(step.m_start >= 0.0f && step.m_start <= 1.0f))
            return "a step's start outside 0..1";
    }
    // The kind follows from the path's ending: ".Eft" in exactly this spelling makes an effect,
    // anything else must not be one.
    const bool effect = std::strstr(actor.m_path, ".Eft") != nullptr;
    if (effect != (actor.m_kind == RtMovieActor::kKindEffect))
        return "an actor's kind disagrees with its path";
    // Path and bone are arrays of fixed size, so a zero in the last place means that a text of any
    // length has its end inside.
    if (actor.m_path[RtMovieActor::kTextSize - 1] != '\0' || actor.m_attachBone[RtMovieActor::kTextSize - 1] != '\0')
        return "a text without its end";
    return std::string();
}

// Loads the input as a cut-scene and checks its actors one by one. The loader hands over the
// movie, which the unique_ptr frees on each way out.
MutationOutcome ReadCutScene(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Rtm.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<RtMovie> movie(LoadRtMovie("Rtm.ini"));
    outcome.opened = movie != nullptr;
    if (!movie)
        return outcome;
    outcome.summary = "model " + std::to_string(movie->m_mainModel) + " " + std::to_string(movie->m_totalTime) +
                      "s hit " + std::to_string(movie->m_ballHitTime) + " " + movie->m_camera +
                      (movie->m_itemRender ? " racket" : "") + " actors " + std::to_string(movie->m_actors.size());
    for (const auto& actor : movie->m_actors)
    {
        outcome.summary += " " + std::to_string(actor->m_kind) + (actor->m_main ? "m" : "") + ":" +
                           std::to_string(actor->m_posType) + ":" + std::to_string(actor->m_steps.size()) + ":" +
                           std::to_string(actor->m_sound);
        // Once an actor has a fault the later ones are only summarised, so the message names the
        // first problem.
        if (outcome.fault.empty())
            outcome.fault = CheckActor(*actor);
    }
    outcome.fault =
        outcome.fault.empty() ? CheckAtMost("actors", movie->m_actors.size(), input.size() / 3 + 1) : outcome.fault;
    return outcome;
}

// Position and size turn into a rectangle whose right and bottom edges are the last pixels inside
// it: position 32,0 with size 32,64 gives 32,0,63,63. The first frame leaves out the position and
// starts at 0,0; frames without a sound show -1.
std::string MakeScreenEffect()
{
    return "[Default]\r\nAddTexture0 = Res/Effect/Screen/ScreenEff0\r\nAddTexture1 = Res/Effect/Screen/Edge\r\n"
           "[Start]\r\nTexID = 0\r\nDuration = 0\r\nAlpha = 0\r\nPixelSize = 32, 64\r\n[In]\r\nTexID = 0\r\n"
           "Duration = 0.25\r\nAlpha = 0.8\r\nSound = 155\r\nPixelPos = 0, 0\r\nPixelSize = 32, 64\r\n[Out]\r\nTexID = "
           "1\r\n"
           "Duration = 0.5\r\nAlpha = 0\r\nPixelPos = 32, 0\r\nPixelSize = 32, 64\r\n";
}

// Loads the input as a screen effect without an engine, so textures are only counted and nothing
// is drawn.
MutationOutcome ReadScreenEffect(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/Effect/Screen/ScreenEff0.set", EncryptSetFile(input, kMutationDataKey));
    std::unique_ptr<ScreenEffect> effect(LoadScreenEffect("Res/Effect/Screen/ScreenEff0.ini", nullptr));
    outcome.opened = effect != nullptr;
    if (!effect)
        return outcome;
    outcome.summary =
        "textures " + std::to_string(effect->m_textures.size()) + " frames " + std::to_string(effect->m_frames.size());
    for (const ScreenEffectFrame& frame : effect->m_frames)
    {
        outcome.summary += " " + std::to_string(frame.m_texture) + ":" + std::to_string(frame.m_duration) + ":" +
                           std::to_string(frame.m_alpha) + ":" + std::to_string(frame.m_sound) + ":" +
                           std::to_string(frame.m_source.left) + "," + std::to_string(frame.m_source.top) + "," +
                           std::to_string(frame.m_source.right) + "," + std::to_string(frame.m_source.bottom);
    }
    // The number of textures is limited by kTextureLimit, not by the input's size, so a long file
    // with many AddTexture lines must still stay within it.
    if (effect->m_textures.size() > static_cast<size_t>(ScreenEffect::kTextureLimit))
        outcome.fault = "more than 16 textures";
    // A frame needs a section header of at least three bytes such as "[a]", hence the division; an
    // earlier fault is kept.
    outcome.fault =
        outcome.fault.empty() ? CheckAtMost("frames", effect->m_frames.size(), input.size() / 3 + 1) : outcome.fault;
    return outcome;
}

}

// Built once on the first call and handed out by reference. The expected texts are tied to the
// seeds and the summary format above, floats with the six decimals of std::to_string included, so
// a change to either has to be repeated here. No row needs hooks, since these readers set up and
// clear everything themselves.
const std::vector<MutationReader>& MatchMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "ball_settings", 5601, MakeBallSettings, ReadBallSettings,
          "header 100.000000/20.000000 rows 20 3.000000:-1.000000:1:0.400000 3.000000:0.000000:0:0.350000 "
          "2.000000:0.000000:0:0.400000" },
        { "shot_info", 5602, MakeShotInfo, ReadShotInfo, "rows 3 Cobra/12/2 Eagle/13/-1 Dragon/17/-1" },
        { "field_items", 5650, MakeFieldItems, ReadFieldItems,
          "defs 2 Burst/0/64/1 Twin/0/3/0 icons 1 tables 2:1 2:1 rebirth 30" },
        { "guardian_list", 5660, MakeGuardianList, ReadGuardianList, "guardians 2 lists 1 items 2 at0 7 at99 0" },
        { "battle_item_list", 5661, MakeBattleItemList, ReadBattleItemList,
          "guardians 2 lists 1 items 2 at0 7 at99 0" },
        { "ai_level_file", 5640, MakeAILevelFile, ReadAILevelFile,
          "rows 2 3:10x20:45:11:0.200000 7:10x20:80:00:0.600000" },
        { "combat_skills", 5662, MakeCombatSkills, ReadCombatSkills, "sets 1 0:8:0:0 0,1 1:10:1:1 -1,1 1,1" },
        { "hit_file", 5603, MakeHitFile, ReadHitFile,
          "offset 6.000000 guards 3 rows 1:26:0:1:0 0:0:0:0:0 0:0:0:0:0 1:0:33:2:1 0:0:0:0:0 0:0:0:0:0 0:0:0:0:0 "
          "0:0:0:0:0 0:0:0:0:0 0:0:0:0:0 0:0:0:0:0 0:0:0:0:0 0:0:0:0:0" },
        { "ball_shot_packet", 5605, MakeBallShot, ReadBallShot,
          "0.750000@1 type 12 row 13 charge 2 by 3 from -30.000000 by 98.500000" },
        { "player_state_packet", 5631, MakePlayerState, ReadPlayerState, "40 150,-6000 -2500,320 motion 9" },
        { "player_action_packet", 5632, MakePlayerAction, ReadPlayerAction, "1.4 500 65535 7" },
        { "stage_info", 5604, MakeStageInfo, ReadStageInfo,
          "World.dat Sky.dat sections 4 of 4 Tree.dat@2.000000 Bird.dat@1.000000" },
        { "match_key_script", 5606, MakeKeyScript, ReadKeyScript,
          "presses 6 1000:S:0 3500:S:0 4000:Left:600 4800:Space:0 5200:Up:150 6000:PageDown:0" },
        { "camera_animation", 5607, MakeCameraAnimation, ReadCameraAnimation,
          "steps 2 1:7:2:1 0,30,-90>0,0,0 0,44,-104>1.2,2.4,3.6 5,60,-125>3,6,9 0:0:0:0 0,0,0>0,0,0 0,0,0>0,0,0 "
          "0,0,0>0,0,0" },
        { "camera_list", 5608, MakeCameraList, ReadCameraList, "animations 2 Intro:2 Enter:2" },
        { "effect_sequence", 5609, MakeEffectSequence, ReadEffectSequence,
          "sequences 1 2500ms 0:33:-1:7 1200:11:20:-1p" },
        { "effect_sequence_list", 5610, MakeEffectSequenceList, ReadEffectSequenceList,
          "sequences 2 2500ms 0:33:-1:7 1200:11:20:-1p 2500ms 0:33:-1:7 1200:11:20:-1p" },
        { "cutscene_movie", 5621, MakeCutScene, ReadCutScene,
          "model 2 1.600000s hit 1.200000 CAM_RTM_ATTACK actors 3 0m:0:2:155 0:3:0:-1 1:2:0:-1" },
        { "screen_effect", 5622, MakeScreenEffect, ReadScreenEffect,
          "textures 2 frames 3 0:0.000000:0.000000:-1:0,0,31,63 0:0.250000:0.800000:155:0,0,31,63 "
          "1:0.500000:0.000000:-1:32,0,63,63" },
    };
    return readers;
}
