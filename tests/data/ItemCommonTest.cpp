/*
 * Checks how item data is loaded from a test tree: icon sheets are cut into named cells in the
 * shared dialog images, and mesh paths are looked up by character and index. The tests enter a
 * tree first, because loading reads from it, and then query the single ItemCommon instance. Icons
 * live in two places that have to agree, the shared dialog's entries and the instance's own set of
 * names.
 */
#include "ItemCommon.h"

#include "ItemDataFixture.h"
#include "SharedDialogImages.h"

#include <cstdio>
#include <cstring>

using ItemCommonTest = ItemDataTest;

TEST_F(ItemCommonTest, RegistersEachSheetAsTwentyFiveCellsAtPitch102)
{
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load());
    // One texture is registered per sheet, and 3 sheets of 25 cells make the 75 icons.
    EXPECT_EQ(3, GetSharedDialogTextureCount());
    EXPECT_EQ(75, ItemCommon::GetInstance()->GetIconCount());
    for (const char* sheet : {"Icon_Char.png", "Icon_Parts.png", "Icon_Etc.png"})
    {
        for (int i = 0; i < 25; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "%s_%02d", sheet, i);
            const SharedDialogImageEntry* entry = FindSharedDialogImage(name);
            ASSERT_NE(nullptr, entry) << name;
            EXPECT_EQ(std::string("Res/Gui/Icon/") + sheet, GetSharedDialogTexture(entry->m_texture)) << name;
            // Cells run row by row, five to a row, with a 2-pixel margin. Cell 7 is in column 2
            // and row 1, so x is 2 + 102 * 2 = 206 and y is 2 + 102 * 1 = 104.
            EXPECT_EQ(2 + 102 * (i % 5), entry->m_image.m_x) << name;
            EXPECT_EQ(2 + 102 * (i / 5), entry->m_image.m_y) << name;
            EXPECT_EQ(100, entry->m_image.m_width) << name;
            EXPECT_EQ(100, entry->m_image.m_height) << name;
            EXPECT_TRUE(ItemCommon::GetInstance()->HasIcon(name)) << name;
        }
        // Numbering starts at 00, so the 25th cell is _24 and _25 must not exist.
        std::string past = std::string(sheet) + "_25";
        EXPECT_EQ(nullptr, FindSharedDialogImage(past.c_str()));
        EXPECT_FALSE(ItemCommon::GetInstance()->HasIcon(past.c_str()));
    }
    // The last cell ends at 510 of the 512-pixel sheet.
    const SharedDialogImageEntry* last = FindSharedDialogImage("Icon_Etc.png_24");
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(410, last->m_image.m_x);
    EXPECT_EQ(410, last->m_image.m_y);
}

// The shared dialog refuses a name it already holds, as a second load of the same sheets meets.
TEST_F(ItemCommonTest, FailsWhenTheDialogRefusesAnImage)
{
    EnterTree();
    // A single name from the middle of the second sheet is occupied in advance. That is enough to
    // fail the load, and the trace message has to name the sheet.
    SharedDialogImage taken = {"Icon_Parts.png_07", 0, 0, 1, 1};
    ASSERT_TRUE(AddSharedDialogImages("Res/Gui/Other.png", &taken, 1));
    EXPECT_FALSE(ItemCommon::GetInstance()->LoadIcons());
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Icon_Parts.png")) << KepGetTraceMsgA();
}

TEST_F(ItemCommonTest, FindsMeshPathsByCharacterAndIndex)
{
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load());
    ItemCommon* common = ItemCommon::GetInstance();
    EXPECT_STREQ("Res/Mesh/Item/Tavi_Hair_01", common->FindMeshPath(0, 1101));
    EXPECT_STREQ("Res/Mesh/Item/Teno_Wristband_01", common->FindMeshPath(4, 1502));
    // Index 1101 exists for character 0, so a miss here shows that the character is part of the
    // key. The next two calls use characters below 0 and above 4 and must return null.
    EXPECT_EQ(nullptr, common->FindMeshPath(1, 1101));
    EXPECT_EQ(nullptr, common->FindMeshPath(-1, 1101));
    EXPECT_EQ(nullptr, common->FindMeshPath(5, 1101));
    common->Clear();
    EXPECT_EQ(nullptr, common->FindMeshPath(0, 1101));
    // Clear drops the mesh paths but leaves the icon names registered.
    EXPECT_TRUE(common->HasIcon("Icon_Char.png_00"));
}

TEST_F(ItemCommonTest, KeepsTheFirstOfTwoMeshesForOneIndex)
{
    EnterTree("TwoMeshes");
    ASSERT_TRUE(ItemCommon::GetInstance()->Load());
    EXPECT_STREQ("Res/Mesh/Item/Tavi_Hair_01", ItemCommon::GetInstance()->FindMeshPath(0, 1101));
    EXPECT_EQ(7, ItemCommon::GetInstance()->GetMeshCount());
}

TEST_F(ItemCommonTest, BuildsTheLanguageAttributeNamesFromTheClientLanguage)
{
    // The language is chosen before Load runs, and both attribute names must end in its suffix.
    ASSERT_TRUE(LoadTexts(CClientContext::LanguageGerman));
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load());
    EXPECT_STREQ("Name_de", ItemBase::GetNameAttribute());
    EXPECT_STREQ("Desc_de", ItemBase::GetDescAttribute());
}
