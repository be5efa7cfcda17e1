/*
 * Checks that interning a text gives one lasting pointer, with or without regard to case. The pool
 * is a single shared instance, so the fixture creates it before each test and destroys it
 * afterwards. Counts and first stored forms therefore start from nothing in each test.
 */
#include "engine/foundation/KepStringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class KepStringPoolTest : public testing::Test
{
protected:
    void SetUp() override { KepStringPool::Create(); }
    void TearDown() override { KepStringPool::Destroy(); }
};

}

TEST_F(KepStringPoolTest, FirstStoredFormAnswersCaseInsensitiveLookups)
{
    KepStringPool* pool = KepStringPool::GetInstance();
    const char* upper = pool->Intern("DATA", false);
    EXPECT_STREQ("DATA", upper);
    EXPECT_EQ(upper, pool->Intern("Data", false));
    EXPECT_EQ(upper, pool->Intern("DATA", true));
    // An exact lookup does not accept "DATA" for "Data", so a second text is stored. Lookups that
    // ignore case still answer with the older one.
    const char* exact = pool->Intern("Data", true);
    EXPECT_STREQ("Data", exact);
    EXPECT_NE(upper, exact);
    EXPECT_EQ(upper, pool->Intern("data", false));
    EXPECT_EQ(nullptr, pool->Intern(nullptr, false));
    EXPECT_EQ(KepStringPool::Hash("Res/Script"), KepStringPool::Hash("RES/SCRIPT"));
}

TEST_F(KepStringPoolTest, GrowingKeepsEveryTextAndItsPointer)
{
    KepStringPool* pool = KepStringPool::GetInstance();
    std::vector<const char*> stored;
    for (int i = 0; i < 3000; ++i)
        stored.push_back(pool->Intern(("Res/Mesh/Part" + std::to_string(i) + ".Dat").c_str(), false));
    EXPECT_EQ(3000, pool->GetCount());
    EXPECT_GT(pool->GetBucketCount(), 1500);
    // These pointers were taken while the table was still growing, so growth must not move a
    // stored text.
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(stored[i], pool->Intern(("res/mesh/PART" + std::to_string(i) + ".dat").c_str(), false));

    // A text longer than an arena block is stored whole.
    const std::string huge(20000, 'h');
    const char* copy = pool->Intern(huge.c_str(), true);
    EXPECT_EQ(huge, copy);
}
