/*
 * Checks that icon names resolve to the right sheet and rectangle in the shared dialog, and that
 * shop, cart, item, character and guild controls end up drawing those icons. The first test ties
 * names to texture files and rectangles. The others feed a control sample data and compare its
 * look with the image found by name. Shop, cart, item and character controls are loaded on their
 * own, while the guild rows are found inside a built guild window.
 */
#include "client/data/CGuildData.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiImage.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/popups/character/CGuiCtrlCharSlot.h"
#include "client/popups/guild/CGuiCtrlGuildApplicationUser.h"
#include "client/popups/guild/CGuiCtrlGuildUser.h"
#include "client/popups/guild/CGuiCtrlQVGuildInfo.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "client/popups/shop/CGuiCtrlItemInfo.h"
#include "client/popups/shop/CGuiCtrlShopItem.h"
#include "engine/include/IKepTextureHandle.h"
#include "tests/popups/common/IconChecks.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/popups/shop/ShopFixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

// The item and character icons of the sample tables reach the controls that show them through the
// shared dialog, where start-up registered them.
namespace
{

class ItemIconsTest : public ShopTest
{
protected:
    // The texture the shared dialog's slot draws from, as the GUI's texture cache names it.
    static std::string SlotFile(int slot)
    {
        KepGuiDialog* shared = KepGuiDialog::GetSharedDialog();
        KepGuiResManager* manager = KepGuiResManager::GetInstance();
        IDirect3DTexture9* texture = shared->GetTexture(slot, nullptr, nullptr);
        for (int index = 0; texture != nullptr && index < manager->GetTextureCount(); ++index)
        {
            const KepGuiTextureEntry* entry = manager->GetTextureEntry(index);
            if (entry != nullptr && entry->m_texture != nullptr && entry->m_texture->GetTexture() == texture)
                return entry->m_fileName;
        }
        return "<none>";
    }

    static testing::AssertionResult Shows(KepGuiControl* control, const char* icon) { return ShowsIcon(control, icon); }

    // The guild rows keep pointers to their records until the bed goes.
    CGuildMember m_member = {};
    CGuildApplicant m_applicant = {};
    CGuildInfo m_guild;
};

TEST_F(ItemIconsTest, EverySheetCellIsAnImageOfTheSharedDialogOnItsSheet)
{
    struct Case
    {
        const char* icon;
        const char* sheet;
        RECT source;
    };
    // The cells are 100 pixels square on a 102-pixel pitch, start at 2 and run five to a row. For
    // Icon_Parts_07, 7 % 5 = 2 gives left 2 + 2 * 102 = 206, and 7 / 5 = 1 gives top 2 + 102 =
    // 104.
    const Case cases[] = {
        { "Icon_Char_00", "Res/Gui/Icon/Icon_Char", { 2, 2, 102, 102 } },
        { "Icon_Parts_07", "Res/Gui/Icon/Icon_Parts", { 206, 104, 306, 204 } },
        { "Icon_Etc_24", "Res/Gui/Icon/Icon_Etc", { 410, 410, 510, 510 } },
        // The empty slot of the transmutation and result popups.
        { "Item_Special00_04", "Res/Gui/Icon/Item_Special00", { 410, 2, 510, 102 } },
    };
    for (const Case& c : cases)
    {
        const KepGuiImage* image = KepGuiDialog::GetSharedDialog()->FindImage(c.icon);
        // Fatal, because the checks after it read the image.
        ASSERT_NE(nullptr, image) << c.icon;
        EXPECT_EQ(c.sheet, SlotFile(image->m_textureSlot)) << c.icon;
        EXPECT_TRUE(EqualRect(&c.source, &image->m_source)) << c.icon;
    }
    // Cell 24 is column 4 of row 4, the last one expected on this sheet, so the next number must
    // find no image.
    EXPECT_EQ(nullptr, KepGuiDialog::GetSharedDialog()->FindImage("Icon_Etc_25"));
}

TEST_F(ItemIconsTest, ShopAndItemControlsShowTheIconsOfTheSampleTables)
{
    SetMoney(100000, 100000);
    std::unique_ptr<CGuiCtrlShopItem> cell = Loaded<CGuiCtrlShopItem>();
    std::unique_ptr<CGuiCtrlCartItem> row = Loaded<CGuiCtrlCartItem>();
    std::unique_ptr<CGuiCtrlItemInfo> item = Loaded<CGuiCtrlItemInfo>();
    struct Case
    {
        const char* what;
        std::function<void()> show;
        KepGuiControl* control;
        const char* icon;
    };
    // The child pointers are read while the table is built, before any show runs; the lambdas
    // capture by reference and change the same three controls later. The children must therefore
    // stay the same objects through SetProduct and SetItem.
    const Case cases[] = {
        { "a shop cell's single part", [&] { cell->SetProduct(201); }, cell->GetChild(CGuiCtrlShopItem::IdItemImage),
          "Icon_Parts_00" },
        { "a shop cell's set", [&] { cell->SetProduct(203); }, cell->GetChild(CGuiCtrlShopItem::IdItemImage),
          "Icon_Parts_03" },
        { "a shop cell's character", [&] { cell->SetProduct(102); }, cell->GetChild(CGuiCtrlShopItem::IdItemImage),
          "Icon_Char_02" },
        { "a shop cell's character mark", [&] { cell->SetProduct(102); }, cell->GetChild(CGuiCtrlShopItem::IdCharIcon),
          "Icon_Char_02" },
        { "a cart row's special item", [&] { row->SetProduct(Find(301), false); },
          row->GetChild(CGuiCtrlCartItem::IdItemImage), "Icon_Etc_00" },
        { "a cart row's mark of the set's character", [&] { row->SetProduct(Find(203), false); },
          row->GetChild(CGuiCtrlCartItem::IdCharIcon), "Icon_Char_01" },
        { "an item cell's part", [&] { item->SetItem(ItemCategoryParts, 1502); },
          item->GetChild(CGuiCtrlItemInfo::IdItemImage), "Icon_Parts_13" },
        { "an item cell's character", [&] { item->SetItem(ItemCategoryChar, 4); },
          item->GetChild(CGuiCtrlItemInfo::IdItemImage), "Icon_Char_04" },
    };
    // The rows run in order on shared controls. The shop cell's picture goes from product 201 to
    // 203 to 102, so an icon left over from an earlier product would fail the next check.
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.control) << c.what;
        c.show();
        EXPECT_TRUE(Shows(c.control, c.icon)) << c.what;
    }
}

TEST_F(ItemIconsTest, CharacterRowsShowTheCharacterIconOfTheirType)
{
    AddCurrentCharacter(3, 7, L"Ace", true);
    LoadedControl<CGuiCtrlCharSlot> slot;
    // Load builds the layout, caches the children and runs OnInit, so it has to succeed before the
    // row gets an index and its icon child is asked for.
    ASSERT_TRUE(slot.Load(&bed.Owner()));
    slot.SetCharIndex(0);
    slot.UpdateView();
    EXPECT_TRUE(Shows(slot.GetChild(CGuiCtrlCharSlot::IdIcon), "Icon_Char_03"));

    CGuiPopGuildSystem* window = bed.Build<CGuiPopGuildSystem>();
    ASSERT_NE(nullptr, window->GetLayout());
    bed.SetTarget(window);
    CGuiCtrlGuildUser* member = dynamic_cast<CGuiCtrlGuildUser*>(bed.Find("cGuildUserInfo_00"));
    CGuiCtrlGuildApplicationUser* applicant =
        dynamic_cast<CGuiCtrlGuildApplicationUser*>(bed.Find("cGuildApplicationUser_00"));
    CGuiCtrlQVGuildInfo* guild = dynamic_cast<CGuiCtrlQVGuildInfo*>(bed.Find("cQVGuildInfo_00"));
    // A null here means either that no control came back for the name or that it is of another
    // class, since dynamic_cast gives null for both.
    ASSERT_NE(nullptr, member);
    ASSERT_NE(nullptr, applicant);
    ASSERT_NE(nullptr, guild);
    m_member.m_charType = 1;
    member->SetMember(&m_member);
    EXPECT_TRUE(Shows(member->GetChild(4), "Icon_Char_01"));
    m_applicant.m_charType = 4;
    applicant->SetApplicant(&m_applicant);
    EXPECT_TRUE(Shows(applicant->GetChild(1), "Icon_Char_04"));
    // The two entry checks drive separate children: 2 shows as Icon_Char_02 in child 4, and 0 as
    // Icon_Char_00 in child 5, so zero counts as a character type and not as an empty entry.
    m_guild.m_entryChecks = { 2, 0 };
    guild->SetGuild(&m_guild);
    EXPECT_TRUE(Shows(guild->GetChild(4), "Icon_Char_02"));
    EXPECT_TRUE(Shows(guild->GetChild(5), "Icon_Char_00"));
}

}
