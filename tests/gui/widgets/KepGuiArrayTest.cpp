/*
 * Pins down how KepGuiArray grows, keeps its items and gives its storage back, with capacity and
 * item count checked separately.
 */
#include "client/gui/widgets/base/KepGuiArray.h"

#include <gtest/gtest.h>

TEST(KepGuiArray, CapacityDoublesFromSixteenOrJumpsToTheSizeAsked)
{
    struct Case
    {
        int startCapacity;
        int asked;
        int capacity;
    };
    // From 16, asking for 17 doubles to 32, but asking for 40 gives 40 because 32 would not do.
    // From empty, 1 is raised to 16.
    for (const Case& c :
         { Case{ 0, 17, 17 }, Case{ 16, 17, 32 }, Case{ 0, 1, 16 }, Case{ 16, 40, 40 }, Case{ 16, 16, 16 } })
    {
        KepGuiArray<int> array;
        if (c.startCapacity > 0)
        {
            ASSERT_EQ(S_OK, array.SetSize(c.startCapacity));
        }
        EXPECT_EQ(S_OK, array.SetSize(c.asked));
        EXPECT_EQ(c.capacity, array.GetCapacity()) << c.startCapacity << " -> " << c.asked;
        // SetSize reserves room only and adds no items.
        EXPECT_EQ(0, array.GetSize());
    }
}

TEST(KepGuiArray, AddKeepsItemsAcrossGrowthAndRejectsNegativeSizes)
{
    KepGuiArray<int> array;
    EXPECT_EQ(E_INVALIDARG, array.SetSize(-1));
    for (int item = 0; item < 40; ++item)
        ASSERT_EQ(S_OK, array.Add(item * 3));
    EXPECT_EQ(40, array.GetSize());
    // Forty single adds grow the capacity 16, 32, 64.
    EXPECT_EQ(64, array.GetCapacity());
    for (int item = 0; item < 40; ++item)
        EXPECT_EQ(item * 3, array[item]);
    array.SetAt(5, -7);
    EXPECT_EQ(-7, array.GetAt(5));

    EXPECT_EQ(S_OK, array.SetSize(0));
    EXPECT_EQ(0, array.GetSize());
    EXPECT_EQ(0, array.GetCapacity());
}
