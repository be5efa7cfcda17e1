/*
 * Checks the lookups from names to motion, shot type and hit row numbers, all of which ignore case
 * and answer an unknown or null name with a no-match value. The closing loops feed the name tables
 * back through the lookups.
 */
#include "client/Tennis/tables/MatchNameTables.h"

#include <gtest/gtest.h>

TEST(MatchNameTables, FindsMotionsByNameWithoutCaseAndGivesNoMotionForOthers)
{
    struct Case
    {
        const char* name;
        int motion;
    };
    const Case cases[] = {
        { "RootIdle", 0 },
        { "rootidle", 0 },
        { "BackHand_Near_Low", 26 },
        { "FOREHAND_LOW", 38 },
        { "Lob_ForeHand_Volley", 88 },
        // The player's room idle is named NULL_ANI here, not by its own name.
        { "NULL_ANI", 89 },
        { "MT_RootIdle", kNoMotion },
        { "RootIdle ", kNoMotion },
        { "", kNoMotion },
        { nullptr, kNoMotion },
    };
    // Streaming a null char pointer is undefined, so the message puts a text in its place.
    for (const Case& c : cases)
        EXPECT_EQ(c.motion, FindMotionByName(c.name)) << (c.name ? c.name : "(null)");
}

TEST(MatchNameTables, FindsShotTypesAndHitRowsByNameWithoutCase)
{
    EXPECT_EQ(HitAct_Stroke, FindShotType("HitAct_Stroke"));
    EXPECT_EQ(HitAct_Att_SuperEagle, FindShotType("hitact_att_supereagle"));
    EXPECT_EQ(-1, FindShotType("Default"));
    EXPECT_EQ(-1, FindShotType(nullptr));
    EXPECT_EQ(0, FindHitRow("HIT_PNAME_NearLow"));
    EXPECT_EQ(12, FindHitRow("hit_pname_tcstroke"));
    EXPECT_EQ(-1, FindHitRow("NearLow"));
    // Two names equal but for case could not both give back their own index, so this also shows
    // that none repeats.
    for (int type = 0; type < kShotTypeCount; ++type)
        EXPECT_EQ(type, FindShotType(kShotTypeNames[type]));
    for (int motion = 0; motion < kHitMotionNameCount; ++motion)
        EXPECT_EQ(motion, FindMotionByName(kHitMotionNames[motion])) << "names are unique";
}
