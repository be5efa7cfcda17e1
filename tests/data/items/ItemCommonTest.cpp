/*
 * Checks the shared item resources: icon sheets cut into named images on a dialog, mesh paths
 * looked up by character and number, and attribute names that depend on the language. Each test
 * enters a fixture directory first, then loads through the singleton with a recorder in place of
 * the dialog. Icons and meshes are kept apart, so clearing the meshes leaves the icons.
 */
#include "client/data/items/ItemCommon.h"

#include "tests/data/items/ItemDataFixture.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <cstdio>
#include <cstring>

using ItemCommonTest = ItemDataTest;

TEST_F(ItemCommonTest, RegistersEachSheetAsTwentyFiveCellsAtPitch102)
{
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load(&icons));
    EXPECT_EQ((std::vector<std::string>{ "Res/Gui/Icon/Icon_Char", "Res/Gui/Icon/Icon_Parts", "Res/Gui/Icon/Icon_Etc",
                                         "Res/Gui/Icon/Item_Special00" }),
              icons.textures);
    EXPECT_EQ(100, ItemCommon::GetInstance()->GetIconCount());
    const char* const sheets[] = { "Icon_Char", "Icon_Parts", "Icon_Etc", "Item_Special00" };
    for (int sheet = 0; sheet < 4; ++sheet)
    {
        for (int i = 0; i < 25; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "%s_%02d", sheets[sheet], i);
            const RecordingIconImages::Image* image = icons.Find(name);
            ASSERT_NE(nullptr, image) << name;
            EXPECT_EQ(sheet, image->slot) << name;
            // Cells run left to right, then down, five to a row, with a 2-pixel margin and 2
            // pixels between them. Cell 7 is column 2, row 1, so it starts at x 206, y 104.
            EXPECT_EQ(2 + 102 * (i % 5), image->x) << name;
            EXPECT_EQ(2 + 102 * (i / 5), image->y) << name;
            EXPECT_EQ(100, image->width) << name;
            EXPECT_EQ(100, image->height) << name;
            EXPECT_TRUE(ItemCommon::GetInstance()->HasIcon(name)) << name;
        }
        // Numbers run from 00 to 24, so 25 is the first that must not exist.
        std::string past = std::string(sheets[sheet]) + "_25";
        EXPECT_EQ(nullptr, icons.Find(past.c_str()));
        EXPECT_FALSE(ItemCommon::GetInstance()->HasIcon(past.c_str()));
    }
    // The last cell ends at 510 of the 512-pixel sheet.
    const RecordingIconImages::Image* last = icons.Find("Item_Special00_24");
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(410, last->x);
    EXPECT_EQ(410, last->y);
}

// The shared dialog refuses a name it already holds, as a second load of the same sheets meets,
// and a texture it cannot take; without a dialog there is nowhere to register.
TEST_F(ItemCommonTest, FailsWhenTheDialogRefusesATextureOrAnImageOrIsMissing)
{
    EnterTree();
    ASSERT_EQ(0, icons.AddTexture("Res/Gui/Other.png"));
    // Takes one name from the middle of the second sheet in advance. Loading has to fail on that
    // clash, and the trace message has to name the sheet.
    ASSERT_TRUE(icons.AddImage("Icon_Parts_07", 0, 0, 0, 1, 1));
    EXPECT_FALSE(ItemCommon::GetInstance()->LoadIcons(&icons));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Icon_Parts")) << KepGetTraceMsgA();

    RecordingIconImages refusing;
    refusing.refuseTextures = true;
    EXPECT_FALSE(ItemCommon::GetInstance()->LoadIcons(&refusing));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Icon_Char")) << KepGetTraceMsgA();
    // When the texture is refused, no image of that sheet may be registered, since it would have
    // no texture to refer to.
    EXPECT_TRUE(refusing.images.empty());

    EXPECT_FALSE(ItemCommon::GetInstance()->LoadIcons(nullptr));
    EXPECT_EQ(0, ItemCommon::GetInstance()->GetIconCount());
}

// Keyed by the parts item's Mesh number, with each character's default racket at 0.
TEST_F(ItemCommonTest, FindsMeshPathsByCharacterAndMeshNumber)
{
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load(&icons));
    ItemCommon* common = ItemCommon::GetInstance();
    EXPECT_STREQ("Res/Mesh/Item/Tavi_Cap_01.dat", common->FindMeshPath(0, 2));
    EXPECT_STREQ("Res/Mesh/Item/Teno_Glasses_01.dat", common->FindMeshPath(4, 1));
    for (int charType = 0; charType < 5; ++charType)
        EXPECT_STREQ("Res/Mesh/Item/Racket_Default.dat", common->FindMeshPath(charType, 0)) << charType;
    // 1102 is an item index. Mesh numbers are a separate numbering, so it finds nothing even
    // though character 0 has a mesh.
    EXPECT_EQ(nullptr, common->FindMeshPath(0, 1102)) << "not by item index";
    EXPECT_EQ(nullptr, common->FindMeshPath(1, 2));
    // Characters run from 0 to 4; the values just outside give null, even for mesh 0, which every
    // valid character has.
    EXPECT_EQ(nullptr, common->FindMeshPath(-1, 2));
    EXPECT_EQ(nullptr, common->FindMeshPath(5, 0));
    common->Clear();
    EXPECT_EQ(nullptr, common->FindMeshPath(0, 2));
    EXPECT_TRUE(common->HasIcon("Icon_Char_00"));
}

TEST_F(ItemCommonTest, KeepsTheFirstOfTwoMeshesForOneIndex)
{
    EnterTree("TwoMeshes");
    ASSERT_TRUE(ItemCommon::GetInstance()->Load(&icons));
    // The key is the pair of character and mesh number. A second mesh for the pair (0, 2) does not
    // replace the path already held.
    EXPECT_STREQ("Res/Mesh/Item/Tavi_Cap_01.dat", ItemCommon::GetInstance()->FindMeshPath(0, 2));
    EXPECT_EQ(10, ItemCommon::GetInstance()->GetMeshCount());
}

TEST_F(ItemCommonTest, BuildsTheLanguageAttributeNamesFromTheClientLanguage)
{
    // The language is set before Load, and the attribute names read afterwards carry its suffix,
    // here "_de".
    ASSERT_TRUE(LoadTexts(CClientContext::LanguageGerman));
    EnterTree();
    ASSERT_TRUE(ItemCommon::GetInstance()->Load(&icons));
    EXPECT_STREQ("Name_de", ItemBase::GetNameAttribute());
    EXPECT_STREQ("Desc_de", ItemBase::GetDescAttribute());
}
