/*
 * Checks what a map character plays, wears, sounds and draws, mostly by reading the calls the
 * recording engine writes to its log. A test makes a character on a MapCharacterBed, gives it a
 * motion or parts items, runs frames or a render pass where needed, and compares the log or the
 * character's own state. Where setup calls would blur the result, the log's length is noted first
 * and only later entries are read. Table-driven tests build a new bed for each case, since the
 * managers behind it are shared singletons. Tests that dress characters make SampleItems before
 * the bed, so the item tables outlast the bed's teardown.
 */
#include "client/MapMgr/chars/FishingRodModel.h"
#include "client/MapMgr/chars/MapCharacterViews.h"
#include "client/actors/CAttachedItemModel.h"
#include "client/actors/MotionManager.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/match/EffectSoundLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace
{

// The rod's log entries begin with this path, so it must match the name the engine object is
// created under.
const char* const kRodFile = "Res/MapRes/EventRes/Mesh00/FishRod_A.dat";

// The animations an object made from file started, in order.
std::vector<int> StartedAnimations(const MapCharacterBed& bed, const std::string& file, size_t from = 0)
{
    std::vector<int> played;
    // The trailing space ends the method name, so a longer name that begins with PlayAnimation
    // does not match.
    const std::string prefix = file + ".PlayAnimation ";
    for (size_t entry = from; entry < bed.bed.engine.log.size(); ++entry)
    {
        const std::string& call = bed.bed.engine.log[entry];
        // stoi reads the first number after the prefix and stops there, so later arguments in the
        // entry are ignored.
        if (call.compare(0, prefix.size(), prefix) == 0)
            played.push_back(std::stoi(call.substr(prefix.size())));
    }
    return played;
}

// The sample tree of the map fixtures current, with its key and its item tables.
struct SampleItems
{
    // Members are built in this order and destroyed in reverse: the working directory and the key
    // are in place before the tables are made and stay until the tables are gone.
    ScopedCurrentDirectory cwd{ MapFixturesPath("Sample") };
    ScopedDataKey key{ SampleDataKey().c_str() };
    ScopedSampleItemTables tables;
};

std::vector<int32_t> Parts(std::initializer_list<std::pair<int, int>> items)
{
    // Twelve part slots, where 0 means nothing worn. Each pair is slot and item, so { 10, 1102 }
    // puts item 1102 in slot 10. The slot is not checked and must lie in 0 to 11.
    std::vector<int32_t> parts(12, 0);
    for (const auto& item : items)
        parts[static_cast<size_t>(item.first)] = item.second;
    return parts;
}

// The part-variant calls on the character's model since from, "part variant skin".
std::vector<std::string> Variants(const MapCharacterBed& bed, int part, size_t from)
{
    std::vector<std::string> found;
    const std::string prefix = "Res/Char/Tavi.dat.SetPartVariant " + std::to_string(part) + " ";
    for (size_t entry = from; entry < bed.bed.engine.log.size(); ++entry)
    {
        const std::string& call = bed.bed.engine.log[entry];
        // Stepping back two characters keeps the part digit and its space: with part 3 the result
        // reads "3 4 0", not "4 0". This holds for one-digit parts only.
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call.substr(prefix.size() - 2));
    }
    return found;
}

}

TEST(MapCharacterMotions, AnEmotionPlaysWholeWhenStandingAndOnTheFaceAloneOtherwise)
{
    // Each case asks for one emotion from a different state. The flag whole says whether the body
    // must play it; the face must run in all three.
    struct Case
    {
        const char* what;
        bool combat;
        bool walk;
        int emotion;
        bool whole;
    };
    const Case cases[] = {
        { "standing idle", false, false, 16, true },
        { "just arrived from a run", false, true, 17, false },
        { "in combat mode the idle is the attack stance", true, false, 18, false },
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, remote);
        remote->SetCombatMode(c.combat);
        bed.Frames(2);
        // The bed's motion list gives motion m animation m, so 0 is the attack idle and 11 the
        // chat idle.
        EXPECT_EQ(c.combat ? 0 : 11, bed.ModelOf(remote)->animation) << c.what;
        if (c.walk)
        {
            ASSERT_TRUE(remote->MoveTo(0, 8, 5));
            bed.Frames(3);
        }
        remote->SetPendingMotion(c.emotion);
        // Taken before the frames that consume the pending motion, so animations started by the
        // setup or the walk are not counted.
        const size_t before = bed.bed.engine.log.size();
        EXPECT_TRUE(remote->GetFace().GetTimeline().empty()) << c.what << ": no face before";
        // 60 frames of 1/50 s are 1.2 s, twice the 0.6 s an emotion's animation lasts, so the
        // emotion has been taken up and has ended by the checks.
        bed.Frames(60);
        EXPECT_EQ(-1, remote->GetPendingMotion()) << c.what;
        const std::vector<int> played = StartedAnimations(bed, "Res/Char/Tavi.dat", before);
        // The face-only records have town animation -1, so the emotion's own number appears among
        // the started animations only if the whole-body record was played.
        const bool wholeBody = std::find(played.begin(), played.end(), c.emotion) != played.end();
        EXPECT_EQ(c.whole, wholeBody) << c.what;
        // The idle's record has no face, so a face laid down by either record keeps running.
        EXPECT_FALSE(remote->GetFace().GetTimeline().empty()) << c.what << ": the face plays";
    }
}

TEST(MapCharacterMotions, CombatModeExchangesIdleAndRunForTheAttackStance)
{
    MapCharacterBed bed;
    MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
    ASSERT_NE(nullptr, remote);
    remote->SetCombatMode(true);
    // No frame runs in this test: PlayMotion itself makes the exchange, and GetPlayedMotion
    // reports the motion chosen rather than the one asked for.
    remote->PlayMotion(MapCharacter::MotionChatIdle, 0.0f, 34);
    EXPECT_EQ(MapCharacter::MotionAttackIdle, remote->GetPlayedMotion());
    remote->PlayMotion(MapCharacter::MotionChatRun, 0.0f, 34);
    EXPECT_EQ(MapCharacter::MotionAttackRun, remote->GetPlayedMotion());
    remote->SetCombatMode(false);
    // The same request as the first one now passes unchanged, so the exchange depends on the mode
    // at the time of the call.
    remote->PlayMotion(MapCharacter::MotionChatIdle, 0.0f, 34);
    EXPECT_EQ(MapCharacter::MotionChatIdle, remote->GetPlayedMotion());
}

TEST(MapCharacterMotions, FishingMotionsMoveTheRodAndOnlyOthersTakeThemAsPending)
{
    struct Case
    {
        int motion;
        int rodAnimation;
    };
    // By the bed's motion list 21 is the throw, 22 the wait, 23 the struggle and 24 the finish.
    // The rod numbers its own animations differently, with 0 for the wait.
    for (const Case& c : { Case{ 21, 1 }, Case{ 22, 0 }, Case{ 23, 2 }, Case{ 24, 3 } })
    {
        MapCharacterBed bed;
        MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, remote);
        // The rod is there straight after creation, with no parts applied and no item tables
        // loaded.
        ASSERT_NE(nullptr, remote->GetHeldItem()) << "the rod at Bone_Racket";
        bed.Frames(1);
        remote->SetPendingMotion(c.motion);
        bed.Frames(2);
        // The log is read from its start, so this also requires that the rod starts no animation
        // when it is created or during the first frame.
        EXPECT_EQ(std::vector<int>{ c.rodAnimation }, StartedAnimations(bed, kRodFile)) << c.motion;
    }
    MapCharacterBed bed;
    MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 5, 5);
    ASSERT_NE(nullptr, local);
    local->SetPendingMotion(21);
    // The refused motion leaves the pending value at -1. The emotion set next is accepted, so the
    // local player is barred from the fishing motion and not from pending motions as such.
    EXPECT_EQ(-1, local->GetPendingMotion()) << "the local player's fishing is its own action's";
    local->SetPendingMotion(16);
    EXPECT_EQ(16, local->GetPendingMotion());
}

TEST(MapCharacterMotions, ACastStepPlaysTheThrowThenWaitsWithTheRodAtRest)
{
    MapCharacterBed bed;
    MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
    ASSERT_NE(nullptr, remote);
    bed.Frames(1);
    remote->QueueRemoteStep(0, 5, 5, 5, MapCharacter::MotionThrowLure, 0);
    // The throw plays once in 0.6 s, so 1.2 s of frames carry the character past its end.
    bed.Frames(60);
    EXPECT_EQ(MapCharacter::MotionThrowLure, remote->GetPlayedMotion());
    EXPECT_EQ(MapCharacter::MotionFishWait, remote->GetPendingMotion()) << "the throw has ended";
    // Rod animation 1 belongs to the throw and 0 to the wait. The rod is already at rest although
    // the wait is still pending and the body's played motion is still the throw.
    EXPECT_EQ((std::vector<int>{ 1, 0 }), StartedAnimations(bed, kRodFile));
}

TEST(MapCharacterLooks, DressesFromThePartsItemsAsTheCostumeRulesSay)
{
    struct Case
    {
        const char* what;
        // The item per slot, as Parts builds it.
        std::vector<int32_t> parts;
        int part;
        // Expected calls for this part in order, each as part, variant and skin: "4 5 0" is part
        // 4, variant 5, skin 0.
        std::vector<std::string> variants;
        std::vector<int> clearedSlots;
    };
    // In the first two cases the variants 4 and 5 come from the names given to the model below,
    // not from the pants or socks. In the last, part 0 is set twice, once for the hair slot and
    // once for the cap, so the same call is expected two times.
    const Case cases[] = {
        { "a style-2 dress drops pants and socks for the model's one-piece variants",
          Parts({ { 2, 1403 }, { 3, 1202 }, { 4, 1402 } }),
          3,
          { "3 4 0" },
          { 3, 4 } },
        { "the same on part 4", Parts({ { 2, 1403 }, { 3, 1202 }, { 4, 1402 } }), 4, { "4 5 0" }, { 3, 4 } },
        { "socks shifted by the pants' leg offset", Parts({ { 3, 1202 }, { 4, 1402 } }), 4, { "4 2 0" }, {} },
        { "shoes shifted by the pants' foot offset", Parts({ { 3, 1202 }, { 5, 1203 } }), 5, { "5 4 0" }, {} },
        { "no cap: the hair with the dye's skin", Parts({ { 0, 1101 }, { 11, 1401 } }), 0, { "0 1 3" }, {} },
        { "a cap: its hair on the base mesh",
          Parts({ { 0, 1101 }, { 10, 1102 }, { 11, 1401 } }),
          0,
          { "0 1 3", "0 1 3" },
          {} },
    };
    for (const Case& c : cases)
    {
        SampleItems items;
        MapCharacterBed bed;
        MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, character);
        // Keys are a part and a variant name, values the variant number the model answers with.
        // They must be set before the parts are applied, because the dress looks its one-piece
        // variants up then.
        bed.ModelOf(character)->variantNames = { { "3 D_TAVI_Z", 4 }, { "4 E_TAVI_Z", 5 } };
        const size_t before = bed.bed.engine.log.size();
        character->ApplyPartsItems(c.parts.data());
        EXPECT_EQ(c.variants, Variants(bed, c.part, before)) << c.what;
        // The dropped items are also cleared from the character's record, not merely left undrawn.
        for (int slot : c.clearedSlots)
            EXPECT_EQ(0, character->GetCharInfo().m_partItems[slot]) << c.what << ": slot " << slot;
        // An item that is unknown or in the wrong slot would raise a message box, so an empty list
        // shows that the table's items were all accepted.
        EXPECT_TRUE(bed.bed.stage.boxes.empty()) << c.what;
    }
}

TEST(MapCharacterLooks, HangsTheItemsOnTheirBonesWithADefaultRacketAndTheRodAtTheRacketBone)
{
    SampleItems items;
    MapCharacterBed bed;
    MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
    ASSERT_NE(nullptr, character);
    CCharInfo record;
    record.m_charType = 0;
    // Differs from the id 4 given to Make, so the check below can tell that SetCharInfo replaced
    // the id.
    record.m_roomId = 9;
    // Part slots and attachment places are numbered separately: the cap in part slot 10 hangs as
    // attachment 3, and the racket of part slot 7 as attachment 0.
    record.m_partItems[10] = 1102;
    character->SetCharInfo(record);
    EXPECT_EQ(9, character->m_objectId) << "the room position names the character";
    ASSERT_NE(nullptr, character->GetAttachment(0)) << "an empty racket slot still holds a racket";
    EXPECT_EQ(1, character->GetAttachment(0)->GetBone());
    // Item 0 marks the default racket, as the record names none.
    EXPECT_EQ(0, character->GetAttachment(0)->GetPartsItem());
    ASSERT_NE(nullptr, character->GetAttachment(3));
    EXPECT_EQ(2, character->GetAttachment(3)->GetBone()) << "the cap on Bip01_Head";
    const size_t before = bed.bed.engine.log.size();
    character->ApplyPartsItems(Parts({}).data());
    EXPECT_EQ(nullptr, character->GetAttachment(3)) << "taken off again";
    // Both calls put part 0 back to variant 0 with skin 0.
    EXPECT_EQ((std::vector<std::string>{ "0 0 0", "0 0 0" }), Variants(bed, 0, before))
        << "the hair slot, then the cap's removal";
    ASSERT_NE(nullptr, character->GetHeldItem());
    EXPECT_NE(nullptr, bed.bed.engine.FindObject(kRodFile));
}

TEST(MapCharacterLooks, TheRacketsGaugeWordFollowsTheRoomsMatchType)
{
    struct Case
    {
        int matchType;
        int gauge;
    };
    for (const Case& c : { Case{ 0, 35 }, Case{ 1, 32 }, Case{ 2, 32 } })
    {
        SampleItems items;
        MapCharacterBed bed;
        // The room must exist before the parts are applied, because the gauge is worked out from
        // its match type at that point.
        ScopedMatchRoom room(6, c.matchType);
        MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, character);
        character->ApplyPartsItems(Parts({ { 7, 1301 }, { 0, 1101 } }).data());
        EXPECT_EQ(c.gauge, character->GetPartsStats().m_gauge) << "match type " << c.matchType;
        EXPECT_EQ(2, character->GetPartsStats().m_socket);
        EXPECT_EQ(4, character->GetPartsStats().m_stats[0]) << "STR 3 + 1";
        EXPECT_EQ(character->GetPartsStats().m_addHP, character->GetPartsEffectSum());
        // STR 4 fills the lowest byte and the other three stats are 0, so the word is simply 4.
        EXPECT_EQ(4u, character->GetPartsEffectBytes()) << "the four stat bytes as one word";
    }
}

TEST(MapCharacterLooks, AMissingOrMisplacedPartShowsItsBoxInBothPassesAndKeepsTheSlot)
{
    struct Case
    {
        std::vector<int32_t> parts;
        std::wstring box;
    };
    // Item 9999 is in no table. Item 1101 exists but belongs to part 0, so in slot 1 it is found
    // and then rejected.
    const Case cases[] = {
        { Parts({ { 0, 9999 } }), L"1:Could not find parts item." },
        { Parts({ { 1, 1101 } }), L"1:Parts item's part is invalid." },
    };
    for (const Case& c : cases)
    {
        SampleItems items;
        MapCharacterBed bed;
        MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, character);
        const size_t before = bed.bed.engine.log.size();
        character->ApplyPartsItems(c.parts.data());
        // One box per pass over the parts, hence the same text twice.
        EXPECT_EQ((std::vector<std::wstring>{ c.box, c.box }), bed.bed.stage.boxes);
        // Only the first case names an item in slot 0, and there no call for part 0 may follow. In
        // the second that slot is empty, so calls that set the bare hair are allowed.
        EXPECT_TRUE(Variants(bed, 0, before).empty() || c.parts[0] == 0) << "the slot keeps its look";
    }
}

TEST(MapCharacterLooks, SwingAndDeathSoundsCarryThirtyUnitsFromTheLocalPlayer)
{
    struct Case
    {
        int col;
        int motion;
        std::vector<int> sounds;
    };
    // Both characters stand in row 5 and a cell is 5 units wide, so column 11 is (11 - 5) * 5 = 30
    // units away and still heard, while column 12 at 35 is not. Motions 8 to 10 are swings, 7 is
    // the death, and 11, the chat idle, has no sound even nearby.
    const Case cases[] = {
        { 6, 8, { 13 } },   // 5 units away
        { 11, 10, { 13 } }, // 30 units
        { 12, 9, {} },      // 35 units
        { 6, 7, { 191 } },  { 6, 11, {} },
    };
    for (const Case& c : cases)
    {
        EffectSoundLog sounds;
        MapCharacterBed bed;
        // The distance is measured from this character, so it has to be on the map before the
        // other one plays its motion.
        ASSERT_NE(nullptr, bed.Make(MapObject::KindStartPoint, 3, 5, 5));
        MapCharacter* other = bed.Make(MapObject::KindRemote, 4, c.col, 5);
        ASSERT_NE(nullptr, other);
        other->PlayMotion(c.motion, 0.0f, 34);
        // No frame has run, so the sound is started by PlayMotion itself.
        EXPECT_EQ(c.sounds, sounds.Played()) << c.col << " " << c.motion;
    }
}

TEST(MapCharacterLooks, TheMapDrawsTheHungItemsAndTheRacketOnlyInCombatOrASwing)
{
    struct Case
    {
        const char* what;
        bool combat;
        int motion;
        bool visible;
        int capDrawn;
        int racketDrawn;
    };
    const Case cases[] = {
        { "walking the town: the cap, no racket", false, MapCharacter::MotionChatIdle, true, 1, 0 },
        { "in combat mode every item", true, MapCharacter::MotionChatIdle, true, 1, 1 },
        { "a swing shows the racket", false, MapCharacter::MotionFirstSkill, true, 1, 1 },
        { "attachments hidden", true, MapCharacter::MotionFirstSkill, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SampleItems items;
        MapCharacterBed bed;
        // A ground layer, so the map draws what stands on it.
        bed.map->AddLayerInfo("Ground", false, false, 0, 0.0f, true, {});
        MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, character);
        CCharInfo record;
        record.m_charType = 0;
        record.m_roomId = 4;
        // The racket slot stays empty, so the racket looked for below is the default one.
        record.m_partItems[10] = 1102;
        character->SetCharInfo(record);
        character->SetCombatMode(c.combat);
        character->PlayMotion(c.motion, 0.0f, 34);
        character->SetAttachmentsVisible(c.visible);
        const size_t before = bed.bed.engine.log.size();
        MapMgr::GetInstance()->RenderOpaque();
        const std::vector<std::string> log(bed.bed.engine.log.begin() + static_cast<std::ptrdiff_t>(before),
                                           bed.bed.engine.log.end());
        // Expected in the hidden case too: hiding the attachments must not hide the character.
        ASSERT_EQ(1, std::count(log.begin(), log.end(), "Res/Char/Tavi.dat.Render"))
            << c.what << ": the character itself";
        EXPECT_EQ(c.capDrawn, std::count(log.begin(), log.end(), "Res/Mesh/Item/Tavi_Cap_01.dat.Render")) << c.what;
        EXPECT_EQ(c.racketDrawn, std::count(log.begin(), log.end(), "Res/Mesh/Item/Racket_Default.dat.Render"))
            << c.what;
    }
}

TEST(MapCharacterLooks, TheTranslucentPassDrawsTheShownItemsAndHandsTheRacketTheSharedTexture)
{
    struct Case
    {
        const char* what;
        int motion;
        bool texture;
        int racketDrawn;
        int trailsDrawn;
    };
    const Case cases[] = {
        { "a swing: the racket's trails take the shared texture", MapCharacter::MotionFirstSkill, true, 1, 2 },
        { "a swing without the texture: no trail", MapCharacter::MotionFirstSkill, false, 1, 0 },
        { "walking: the cap alone", MapCharacter::MotionChatIdle, true, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SampleItems items;
        MapCharacterBed bed;
        RecordingMapEffects effects;
        RecordingTexture tail("tail");
        // Set before the draw; without the texture the racket itself is still drawn but its two
        // trails are not.
        effects.sharedTexture = c.texture ? &tail : nullptr;
        bed.map->AddLayerInfo("Ground", false, false, 0, 0.0f, true, {});
        MapCharacter* character = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, character);
        CCharInfo record;
        record.m_charType = 0;
        record.m_roomId = 4;
        record.m_partItems[10] = 1102;
        character->SetCharInfo(record);
        character->PlayMotion(c.motion, 0.0f, 34);
        const size_t before = bed.bed.engine.log.size();
        MapMgr::GetInstance()->RenderTranslucent();
        const std::vector<std::string> log(bed.bed.engine.log.begin() + static_cast<std::ptrdiff_t>(before),
                                           bed.bed.engine.log.end());
        EXPECT_EQ(1, std::count(log.begin(), log.end(), "Res/Mesh/Item/Tavi_Cap_01.dat.RenderTranslucent")) << c.what;
        EXPECT_EQ(c.racketDrawn,
                  std::count(log.begin(), log.end(), "Res/Mesh/Item/Racket_Default.dat.RenderTranslucent"))
            << c.what;
        int trails = 0;
        for (const auto& trail : bed.bed.engine.trails)
        {
            // count compares whole entries, so a trail's ".Render" is not confused with a longer
            // call name that begins the same way.
            const int drawn = int(std::count(log.begin(), log.end(), trail->name + ".Render"));
            trails += drawn;
            if (drawn > 0)
            {
                // Compares the pointer, so a trail drawn with any other texture fails here.
                EXPECT_EQ(&tail, trail->renderedWith) << c.what;
            }
        }
        EXPECT_EQ(c.trailsDrawn, trails) << c.what;
    }
}

TEST(MapCharacterLooks, ThePersonalInformationReadsTheLocalPlayersPartsBonus)
{
    SampleItems items;
    MapCharacterBed bed;
    // Made before any character exists, so the local player created later must be found through
    // the manager.
    MapCharacterViews views(MapMgr::GetInstance());
    MapCharacter* other = bed.Make(MapObject::KindRemote, 4, 5, 5);
    ASSERT_NE(nullptr, other);
    other->ApplyPartsItems(Parts({ { 7, 1301 } }).data());
    EXPECT_EQ(0u, views.GetPartsEffectBytes()) << "another player's parts are not the own";
    MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 6, 5);
    ASSERT_NE(nullptr, local);
    // The racket's STR 3 and the dress's 1 of each stat and 5 HP, as bytes STR STA DEX WIL.
    local->ApplyPartsItems(Parts({ { 7, 1301 }, { 2, 1403 } }).data());
    // STR is 3 + 1 = 4 in the lowest byte, then STA, DEX and WIL with 1 each going upwards, which
    // gives 0x01010104.
    EXPECT_EQ(0x01010104u, views.GetPartsEffectBytes());
    EXPECT_EQ(5, views.GetPartsEffectSum());
    local->ApplyPartsItems(Parts({}).data());
    // The views follow the change with no refresh call in between.
    EXPECT_EQ(0u, views.GetPartsEffectBytes()) << "undressed";
    EXPECT_EQ(0, views.GetPartsEffectSum());
}
