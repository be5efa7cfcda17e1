#pragma once

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/monsters/MonsterAISetTable.h"
#include "client/MapMgr/tables/MonsterInfoMgr.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <cstdint>
#include <string>
#include <vector>

// The monsters' settings as a test writes them: sight 12 (two cells and a bit), idle 1 s before a
// patrol, patrols of 2 s, chases of 4 to 6 s re-aimed every half second, attack delays 1 to 3 s.
inline std::string MonsterSettingsText(const std::string& chaseTime = "4,6")
{
    return "[Default]\nSight = 12\nPatrolTime = 1\nPatrolRunTime = 2\nCounterAttackPersent = 20\nChaseTime = " +
           chaseTime + "\nChaseUpdateTime = 0.5\nAttackDelay = 1,3\n";
}

// The character bed's 10 x 10 map made a random floor (map 0, current), with monster 1 of the
// monster table ("Res/Mon/Slime.dat", skill set 5 with one bite) and the settings of the text
// loaded; effects and sends recorded, the tables emptied when it goes.
struct MonsterBed
{
    MapTableTree tree;
    MapCharacterBed chars;
    RecordingMapEffects effects;
    ScopedReset tables{ []
                        {
                            MonsterInfoMgr::GetInstance()->Clear();
                            MonsterAISetTable::GetInstance()->ClearOwnedPtrVector();
                        } };
    TileMap* floor = nullptr;

    explicit MonsterBed(const std::string& settings = MonsterSettingsText())
    {
        tree.Write(
            "Res/Script/MonSet/Mon_List.xml",
            "<MonsterList>\n<Monster Index=\"1\" Enable=\"1\" Name_en=\"Slime\" ResPath=\"Res/Mon/Slime.dat\" "
            "Scale=\"0.8\""
            " Level=\"2\" AI_Level=\"1\" HP=\"40\" Properties=\"0\" Attack=\"6\" Defence=\"3\" FireResistance=\"0\""
            " WaterResistance=\"0\" WindResistance=\"0\" EarthResistance=\"0\"/>\n</MonsterList>\n");
        tree.Write("Res/Script/MonSet/MonAISetA.ini", settings);
        MonsterInfoMgr::GetInstance()->LoadMonsterList();
        MonsterAISetTable::GetInstance()->Load();
        // The characters' set 0 is loaded; monsters of index 1 play set 5.
        for (int set = 1; set <= 5; ++set)
        {
            std::string skills = "[Default]\n[Bite]\nAttAni = 8\nMoveMyself = 0\nHitInfo0 = 0,1,0,500\n";
            CCombatSkillTable::GetInstance()->LoadFile(MapTextStream(&skills).get());
        }
        floor = chars.map;
        floor->SetRandomFloor(true, 0);
    }

    MapMonster* Spawn(int16_t id, int col, int row)
    {
        floor->SpawnMonster(id, 1, col, row);
        return floor->FindMonster(id);
    }

    // The bodies of one command sent so far.
    std::vector<std::vector<uint8_t>> Sent(int16_t command) const
    {
        std::vector<std::vector<uint8_t>> bodies;
        for (const RecordingMainSession::Sent& packet : chars.bed.session.sent)
        {
            if (packet.command == command)
                bodies.push_back(packet.body);
        }
        return bodies;
    }
    void ClearSent() { chars.bed.session.sent.clear(); }

    // A monster's move as 6311 carries it.
    static std::vector<uint8_t> Move(uint16_t id, uint8_t direction, uint16_t col, uint16_t row, uint8_t motion = 1)
    {
        return { uint8_t(id),       uint8_t(id >> 8), direction, uint8_t(col), uint8_t(col >> 8), uint8_t(row),
                 uint8_t(row >> 8), motion,           0 };
    }
};
