/*
 * Builds the list of motion names once at program start and hands them out by motion id. The
 * prefixed hit names come first and the later names follow, so a name's position in the joined
 * list is its id.
 */
#include "client/Tennis/players/MotionNames.h"

#include "client/Tennis/tables/MatchNameTables.h"

#include <string>
#include <vector>

namespace
{

// With the ninety hit names in front, entry 0 here is motion 90 and entry 36 is motion 126.
// Leaving one out would put a null pointer at the end, which std::string must not be given.
const char* const kLaterMotionNames[kMotionCount - kHitMotionNameCount] = {
    "MT_Getpoint",
    "MT_GetPoint_1",
    "MT_GetPoint_2",
    "MT_LosePoint",
    "MT_LosePoint_1",
    "MT_LosePoint_2",
    "MT_EntranceIdle",
    "MT_Entrance_1",
    "MT_Entrance_2",
    "MT_Defend_Cycle",
    "MT_Defend_End",
    "MT_Beginning",
    "MT_FailSwing_F",
    "MT_Special_Attack_0",
    "MT_Special_Attack_1",
    "MT_Special_Attack_2",
    "MT_Special_Attack_3",
    "MT_Special_Attack_4",
    "MT_Special_Defend_0",
    "MT_Special_Defend_1",
    "MT_Special_Defend_2",
    "MT_Special_Defend_3",
    "MT_Special_Defend_4",
    "MT_Rolling_Long",
    "MT_Casting_Ready",
    "MT_Casting",
    "MT_Shock",
    "MT_DamageAni",
    "MT_DeathAni",
    "MT_Fun",
    "MT_Cry",
    "MT_Angry",
    "MT_TPM_Rootidle1",
    "MT_TPM_Rootidle2",
    "MT_TPM_Rootidle3",
    "MT_TPM_Revive",
    "MT_TPM_UseItem",
};

std::vector<std::string> MakeMotionNames()
{
    std::vector<std::string> names;
    for (const char* name : kHitMotionNames)
        names.push_back(std::string("MT_") + name);
    for (const char* name : kLaterMotionNames)
        names.push_back(name);
    return names;
}

const std::vector<std::string> kMotionNames = MakeMotionNames();

}

const char* GetMotionName(int motion)
{
    return motion >= 0 && motion < kMotionCount ? kMotionNames[static_cast<size_t>(motion)].c_str() : nullptr;
}
