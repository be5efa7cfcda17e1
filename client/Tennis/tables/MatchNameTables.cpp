/*
 * Holds the match's fixed name tables and finds the index of a name in them. The three public
 * lookups share one linear search and differ in the table they pass and in the answer for a
 * missing name. An entry's position is its number everywhere else, so entries must not be
 * reordered, and a new one in the middle renumbers those after it.
 */
#include "client/Tennis/tables/MatchNameTables.h"

#include <cstring>

// The order must follow the ShotType enum: HitAct_Lob is the third entry here and 2 there. With
// fewer names than kShotTypeCount, the last entries would be null pointers that FindName passes to
// _stricmp.
const char* const kShotTypeNames[kShotTypeCount] = {
    "HitAct_Stroke",          "HitAct_Slice",         "HitAct_Lob",        "HitAct_Smash",      "HitAct_Volley",
    "HitAct_TopSpin",         "HitAct_Rising",        "HitAct_Serve",      "HitAct_GBreakShot", "HitAct_GuardianServe",
    "HitAct_AttSpec0",        "HitAct_DefSpec0",      "HitAct_Att_Cobra",  "HitAct_Att_Eagle",  "HitAct_Def_FastReturn",
    "HitAct_Def_CurveReturn", "HitAct_Def_RobReturn", "HitAct_Att_Dragon", "HitAct_Att_Under",  "HitAct_Att_SuperEagle",
};

// The Near rows are 0 to 3, the Mid rows 4 to 7, the Un rows 8 to 10 and the Tc rows 11 and 12.
// The next number, 13, is taken: CShotRecord uses it for a racket special.
const char* const kHitRowNames[kHitRowCount] = {
    "HIT_PNAME_NearLow",   "HIT_PNAME_NearStroke", "HIT_PNAME_NearVolley", "HIT_PNAME_NearSmash", "HIT_PNAME_MidLow",
    "HIT_PNAME_MidStroke", "HIT_PNAME_MidVolley",  "HIT_PNAME_MidSmash",   "HIT_PNAME_UnLow",     "HIT_PNAME_UnStroke",
    "HIT_PNAME_UnVolley",  "HIT_PNAME_TcLow",      "HIT_PNAME_TcStroke",
};

// Ids 0 to 88 are the player's motion names without "MT_"; 89, the player's room idle, is
// "NULL_ANI" here.
const char* const kHitMotionNames[kHitMotionNameCount] = {
    "RootIdle",
    "RunForward",
    "RunBackward",
    "RunLeft",
    "RunRight",
    "RunForwardLeft",
    "RunForwardRight",
    "RunBackwardLeft",
    "RunBackwardRight",
    "F_delay",
    "B_delay",
    "L_delay",
    "R_delay",
    "FL_delay",
    "FR_delay",
    "BL_delay",
    "BR_delay",
    "ServeIdle",
    "ServeLeft",
    "ServeRight",
    "ServeShot",
    "FailSwing_L",
    "FailSwing_R",
    "FailSwing_Up",
    "BackHand_Stroke_Ready",
    "ForeHand_Stroke_Ready",
    "BackHand_Near_Low",
    "BackHand_Near_Stroke",
    "BackHand_Near_Volley",
    "BackHand_Near_Smash",
    "ForeHand_Near_Low",
    "ForeHand_Near_Stroke",
    "ForeHand_Near_Volley",
    "ForeHand_Near_Smash",
    "BackHand_Low",
    "BackHand_Stroke",
    "BackHand_Volley",
    "BackHand_Smash",
    "ForeHand_Low",
    "ForeHand_Stroke",
    "ForeHand_Volley",
    "ForeHand_Smash",
    "BackHand_Un_Low_Move",
    "BackHand_Un_Stroke_Move",
    "BackHand_Un_Volley_Move",
    "ForeHand_Un_Low_Move",
    "ForeHand_Un_Stroke_Move",
    "ForeHand_Un_Volley_Move",
    "BackHand_Tackle_Down_Diving",
    "BackHand_Tackle_Up_Diving",
    "ForeHand_Tackle_Down_Diving",
    "ForeHand_Tackle_Up_Diving",
    "BackHand_Un_Low",
    "BackHand_Un_Stroke",
    "BackHand_Un_Volley",
    "ForeHand_Un_Low",
    "ForeHand_Un_Stroke",
    "ForeHand_Un_Volley",
    "BackHand_Tackle_Down",
    "BackHand_Tackle_Up",
    "ForeHand_Tackle_Down",
    "ForeHand_Tackle_Up",
    "SideStep_L",
    "SideStep_R",
    "Hit_Body",
    "Volley_BackHand_Near_Low",
    "Volley_BackHand_Near_Stroke",
    "Volley_BackHand_Near",
    "Volley_ForeHand_Near_Low",
    "Volley_ForeHand_Near_Stroke",
    "Volley_ForeHand_Near",
    "Volley_BackHand_Low",
    "Volley_BackHand_Stroke",
    "Volley_BackHand",
    "Volley_ForeHand_Low",
    "Volley_ForeHand_Stroke",
    "Volley_ForeHand",
    "Lob_BackHand_Near_Low",
    "Lob_BackHand_Near_Stroke",
    "Lob_BackHand_Near",
    "Lob_ForeHand_Near_Low",
    "Lob_ForeHand_Near_Stroke",
    "Lob_ForeHand_Near",
    "Lob_BackHand_Low",
    "Lob_BackHand_Stroke",
    "Lob_BackHand_Volley",
    "Lob_ForeHand_Low",
    "Lob_ForeHand_Stroke",
    "Lob_ForeHand_Volley",
    "NULL_ANI",
};

namespace
{

// Gives the first match, so a name listed twice would yield its lower index. Null is turned away
// before the loop because _stricmp needs two real strings.
int FindName(const char* const* names, int count, const char* name)
{
    if (name == nullptr)
        return -1;
    for (int index = 0; index < count; ++index)
    {
        if (_stricmp(names[index], name) == 0)
            return index;
    }
    return -1;
}

}

int FindShotType(const char* name)
{
    return FindName(kShotTypeNames, kShotTypeCount, name);
}

int FindHitRow(const char* name)
{
    return FindName(kHitRowNames, kHitRowCount, name);
}

int FindMotionByName(const char* name)
{
    const int index = FindName(kHitMotionNames, kHitMotionNameCount, name);
    // The test is for below zero because 0, RootIdle, is a valid motion. kNoMotion lies past the
    // table's last index, 89, so it must not be used to index the names.
    return index < 0 ? kNoMotion : index;
}
