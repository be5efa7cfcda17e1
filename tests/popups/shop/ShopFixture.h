#pragma once

#include "client/data/items/CInventory.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <memory>
#include <string>

// The popup test bed (with the sample item tables) and the sample shop, with an empty inventory
// and one current character holding the gold the test gives; cash likewise.
class ShopTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        PopupsTest::SetUp();
        CInventory::GetInstance()->ResetForTests();
        ASSERT_TRUE(ProductInfo::GetInstance()->Load());
    }
    void TearDown() override
    {
        ProductInfo::GetInstance()->Clear();
        CInventory::GetInstance()->ResetForTests();
        PopupsTest::TearDown();
    }

    // A custom control loaded from its own layout outside any owning layout, telling the bed's owner.
    template <class Control>
    std::unique_ptr<Control> Loaded()
    {
        std::unique_ptr<Control> control(new Control(nullptr));
        control->SetOwnerWindow(&bed.Owner());
        const KepGuiControlTemplate place;
        EXPECT_TRUE(control->LoadFromXml("cTest", nullptr, &place));
        return control;
    }

    void SetMoney(int gold, int cash)
    {
        if (g_userInfo.GetCurrentChar() == nullptr)
            AddCurrentCharacter(0, 7, L"Ace", true);
        g_userInfo.SetGold(gold);
        g_userInfo.SetCash(cash);
    }

    static Product* Find(int index)
    {
        Product* product = ProductInfo::GetInstance()->FindProduct(index);
        EXPECT_NE(nullptr, product) << "sample product " << index;
        return product;
    }

    static std::wstring TextOf(KepGuiControl* control)
    {
        KepGuiStatic* label = control != nullptr ? control->AsStatic() : nullptr;
        return label != nullptr ? std::wstring(label->GetText()) : std::wstring(L"<none>");
    }
};
