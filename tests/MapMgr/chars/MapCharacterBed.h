#pragma once

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/paths/MapPathClient.h"
#include "client/actors/CPlayerResTable.h"
#include "client/actors/MotionManager.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/ScriptedMatchControls.h"

#include <memory>
#include <string>
#include <vector>

// A stream over a text the caller keeps alive.
inline std::unique_ptr<IKepStream> MapTextStream(std::string* text)
{
    return std::unique_ptr<IKepStream>(KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&(*text)[0]),
                                                                        static_cast<unsigned>(text->size())));
}

// Model 0's town motion list: motion m of the table plays animation m; the five face-only
// emotions play no animation (town -1) and show the face "Smile"; idle and sitting loop it.
inline std::string MapMotionList()
{
    static const char* const names[27] = {
        "MT_QVM_ATTIDLE",
        "MT_QVM_ATTRUN",
        "MT_QVM_DELAY",
        "MT_QVM_STDJUMP",
        "MT_QVM_FWDJUMP",
        "MT_QVM_SDEMAGE",
        "MT_QVM_BDEMAGE",
        "MT_QVM_DEATH",
        "MT_QVM_ATT0",
        "MT_QVM_ATT1",
        "MT_QVM_ATT2",
        "MT_QVM_CHAT_IDLE",
        "MT_QVM_CHAT_RUN",
        "MT_QVM_CHAT_SIT",
        "MT_QVM_CHAT_SITDOWN",
        "MT_QVM_CHAT_STANDUP",
        "MT_QVM_EMO_FUN",
        "MT_QVM_EMO_CRY",
        "MT_QVM_EMO_ANGRY",
        "MT_QVM_EMO_TAI_BOW",
        "MT_QVM_EMO_LOVE",
        "MT_QVM_FISHING_THROWLURE",
        "MT_QVM_FISHING_WAITING",
        "MT_QVM_FISHING_STRUGGLING",
        "MT_QVM_FISHING_FINISH",
        "MT_QVM_PICKING_GROUND",
        "MT_QVM_SHAKING_TREE",
    };
    std::string text =
        "[<Default>]\n[<FacialAnim>]\n[Face]\nName = Smile\nRandom = 0\nRepeat = 0\nFrame = 1\nFrameTime = 0.5\n"
        "[<Motion>]\n";
    auto motion = [&](const std::string& name, int town, const char* face)
    {
        text += "[Motion]\nName = " + name + "\nCharAnim = -1\nQVMCharAnim = " + std::to_string(town) +
                "\nLoop = 0\nFacialAnim = " + face + "\n";
    };
    for (int index = 0; index < 27; ++index)
        motion(names[index], index, index >= 16 && index <= 20 ? "Smile" : "NULL");
    for (const char* name :
         { "MT_Only_Face_Fun", "MT_Only_Face_Cry", "MT_Only_Face_Angry", "MT_Only_Face_Tai_Bow", "MT_Only_Face_Love" })
        motion(name, -1, "Smile");
    return text;
}

// The town set's 27 animations as they run: the idles (0, 11 and 13) loop over a second, the
// runs (1 and 12) over half a second, every other motion plays once in 0.6 s.
inline const std::vector<RecordedAnimation>* TownAnimations()
{
    static std::vector<RecordedAnimation> animations;
    if (animations.empty())
    {
        for (int motion = 0; motion < 27; ++motion)
        {
            const bool idle = motion == 0 || motion == 11 || motion == 13;
            const bool run = motion == 1 || motion == 12;
            animations.push_back(RecordedAnimation{ idle ? 1.0f : run ? 0.5f : 0.6f, idle || run });
        }
    }
    return &animations;
}

// One town map of 10 x 10 tiles (cells 0-20) on the recording engine, current and with its path
// finder, the models' animations running on their own, and what a character of model 0 is made from: its mesh "Res/Char/Tavi.dat" (bones
// "Bone_Racket" 1, "Bip01_Head" 2, "Bip01_Spine2" 3, "bone_ball" 4), its town motion list, and
// one combat skill (animation 8, one cell of self move). Everything put back when it goes.
struct MapCharacterBed
{
    MatchTestBed bed;
    ScriptedMatchControls controls;
    ScopedReset maps{ [] { MapMgr::GetInstance()->ResetForTests(); } };
    ScopedReset motions{ [] { MotionManager::GetInstance()->Reset(); } };
    ScopedReset models{ [] { CPlayerResTable::GetInstance()->Clear(); } };
    ScopedReset skills{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
    ScopedReset keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    TileMap* map = nullptr;

    explicit MapCharacterBed(bool pathFinder = true)
    {
        RunAnimationsOnTheirOwn(&bed.engine, TownAnimations());
        bed.engine.objectBones["Res/Char/Tavi.dat"] = {
            { "Bone_Racket", 1 }, { "Bip01_Head", 2 }, { "Bip01_Spine2", 3 }, { "bone_ball", 4 }
        };
        std::string models = "[Default]\n[Tavi]\nModelType = 0\nModelNo = 0\nDatName = Res/Char/Tavi.dat\n";
        CPlayerResTable::GetInstance()->LoadFile(MapTextStream(&models).get());
        std::string list = MapMotionList();
        MotionManager::GetInstance()->LoadFromStream(0, MapTextStream(&list).get(), "PlayerMotionA.ini");
        std::string skillSet = "[Default]\n[Slash]\nAttAni = 8\nMoveMyself = 1\nHitInfo0 = 0,1,0,1000\n";
        CCombatSkillTable::GetInstance()->LoadFile(MapTextStream(&skillSet).get());
        MapMgr::GetInstance()->SetEngine(&bed.engine);
        map = MapMgr::GetInstance()->AddMap("Town", 10, 10, true);
        MapMgr::GetInstance()->ChangeMap(0);
        if (pathFinder)
            map->RebuildPathFinder();
    }

    // A character of model 0 with the id (its room position), standing on the cell.
    MapCharacter* Make(int kind, int16_t id, int col, int row)
    {
        MapCharacter* character = MapMgr::GetInstance()->CreateCharacter(kind, id, 0);
        if (character == nullptr)
            return nullptr;
        character->m_objectId = id;
        character->SetCell(col, row);
        return character;
    }

    RecordingKepObject* ModelOf(const MapCharacter* character) const
    {
        return static_cast<RecordingKepObject*>(character->GetModel());
    }

    // Frames of the map manager at a fixed 1/50 s.
    void Frames(int count, float dt = 0.02f)
    {
        for (int frame = 0; frame < count; ++frame)
            MapMgr::GetInstance()->Update(dt);
    }

    // Frames until the character stands idle with nothing queued, at most limit.
    int FramesUntilIdle(MapCharacter* character, int limit = 600)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            Frames(1);
            if (character->GetMovementState() == MapCharacter::MovementIdle &&
                character->GetStepQueue()->GetCount() == 0 &&
                character->GetStepQueue()->GetState() == MapStepQueue::StateIdle && !character->HasPathRequest() &&
                !character->GetPathClient()->HasSteps())
            {
                // The idle motion asked for at the end starts with the next frames.
                Frames(2);
                return frame + 1;
            }
        }
        return -1;
    }

    // The bodies of the steps (6309) sent so far; model loading sends keep-alives beside them.
    std::vector<std::vector<uint8_t>> StepsSent() const
    {
        std::vector<std::vector<uint8_t>> steps;
        for (const RecordingMainSession::Sent& packet : bed.session.sent)
        {
            if (packet.command == 6309)
                steps.push_back(packet.body);
        }
        return steps;
    }

    void Block(int col, int row) { map->m_blockedCells.push_back(MapCell{ col, row }); }
};
