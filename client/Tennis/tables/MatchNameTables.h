#pragma once

// The match's fixed name tables: the twenty shot types (the section names of the ball settings),
// the thirteen hit rows of a hit file, and the ninety motion names a hit file may give, whose
// index is the motion id the player plays.

const int kShotTypeCount = 20;
const int kHitRowCount = 13;
const int kHitMotionNameCount = 90;
// The player's "no motion".
const int kNoMotion = 127;

enum ShotType
{
    HitAct_Stroke = 0,
    HitAct_Slice = 1,
    HitAct_Lob = 2,
    HitAct_Smash = 3,
    HitAct_Volley = 4,
    HitAct_TopSpin = 5,
    HitAct_Rising = 6,
    HitAct_Serve = 7,
    HitAct_GBreakShot = 8,
    HitAct_GuardianServe = 9,
    HitAct_AttSpec0 = 10,
    HitAct_DefSpec0 = 11,
    HitAct_Att_Cobra = 12,
    HitAct_Att_Eagle = 13,
    HitAct_Def_FastReturn = 14,
    HitAct_Def_CurveReturn = 15,
    HitAct_Def_RobReturn = 16,
    HitAct_Att_Dragon = 17,
    HitAct_Att_Under = 18,
    HitAct_Att_SuperEagle = 19,
};

extern const char* const kShotTypeNames[kShotTypeCount];
extern const char* const kHitRowNames[kHitRowCount];
extern const char* const kHitMotionNames[kHitMotionNameCount];

// Names compare without case; a null or unlisted name gives -1 (shot types, hit rows) or
// kNoMotion (motions).
int FindShotType(const char* name);
int FindHitRow(const char* name);
int FindMotionByName(const char* name);
