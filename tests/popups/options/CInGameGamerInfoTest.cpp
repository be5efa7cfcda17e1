/*
 * Creates the in-game gamer info panel under the bed's owner, checks its images' names and frame
 * counts, and shows through the bed's draw log that Render adds no draw.
 */
#include "client/popups/options/CInGameGamerInfo.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <string>

TEST(InGameGamerInfo, NamesItsThreeImagesWithTheirFramesAndDrawsNothing)
{
    PopupTestBed bed;
    CInGameGamerInfo panel;
    panel.Create(&bed.Owner(), CGuiRect(10, 20, 210, 84), 5);
    EXPECT_EQ(5, panel.GetId());
    EXPECT_EQ(&bed.Owner(), panel.GetParent());
    struct Case
    {
        const CGuiImage* image;
        const char* name;
        int frames;
    };
    const Case cases[] = { { &panel.GetBack(), "InGame_GamerInfo_Back", 1 },
                           { &panel.GetPlayerPos(), "InGame_GamerInfo_PlayerPos", 4 },
                           { &panel.GetPortrait(), "InGame_GamerInfo_Portrait", 2 } };
    for (const Case& test : cases)
    {
        EXPECT_STREQ(test.name, test.image->GetName());
        EXPECT_EQ(test.frames, test.image->GetFrameCount());
    }
    const size_t drawsBefore = bed.Log().Entries().size();
    panel.Render();
    EXPECT_EQ(drawsBefore, bed.Log().Entries().size());
    panel.Destroy();
    // Destroy must also let go of the image's texture.
    EXPECT_EQ(nullptr, panel.GetBack().GetTexture());
    // The panel is a local that dies before the bed, so the owner must not keep it as a child.
    bed.Owner().RemoveChild(&panel);
}
