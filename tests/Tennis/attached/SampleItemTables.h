#pragma once

#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemLists.h"
#include "client/data/items/ItemPartsList.h"
#include "tests/support/handdown/RecordingIconImages.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

// The sample tree's item icons, meshes and costume parts loaded (the tree's folder and key must be
// set), every table emptied again when the guard goes.
struct ScopedSampleItemTables
{
    ScopedSampleItemTables()
    {
        EXPECT_TRUE(ItemCommon::GetInstance()->Load(&icons)) << "the sample icons and meshes";
        EXPECT_TRUE(ItemPartsList::GetInstance()->Load()) << "the sample costume parts";
    }

    RecordingIconImages icons;
    ScopedReset tables{ [] { ClearItemLists(); } };
};
