#pragma once

#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <memory>
#include <string>

// The popup test bed with the sample item tables and an empty inventory that the test fills
// through the inventory's own entry, as the server's lists do.
class PocketTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        PopupsTest::SetUp();
        CInventory::GetInstance()->ResetForTests();
    }
    void TearDown() override
    {
        CInventory::GetInstance()->ResetForTests();
        PopupsTest::TearDown();
    }

    static COwnedItem* Own(int uid, int category, int itemIndex, int useType, int count, uint64_t expiry = 0)
    {
        CInventory::GetInstance()->AddOrUpdate(uid, category, itemIndex, useType, count, uint32_t(expiry),
                                               uint32_t(expiry >> 32));
        COwnedItem* item = CInventory::GetInstance()->FindByUid(uid);
        EXPECT_NE(nullptr, item) << "item " << itemIndex << " of category " << category;
        return item;
    }

    // A custom control loaded from its own layout outside any owning layout, telling the bed's owner.
    template <class Control>
    std::unique_ptr<Control> Loaded()
    {
        std::unique_ptr<Control> control(new Control(nullptr));
        control->SetOwnerWindow(&bed.Owner());
        const KepGuiControlTemplate place;
        EXPECT_TRUE(control->LoadFromXml("cTest", nullptr, &place));
        EXPECT_TRUE(control->OnInit());
        return control;
    }

    static std::wstring TextOf(KepGuiControl* control)
    {
        KepGuiStatic* label = control != nullptr ? control->AsStatic() : nullptr;
        return label != nullptr ? std::wstring(label->GetText()) : std::wstring(L"<none>");
    }

    static bool Shown(KepGuiControl* control)
    {
        return control != nullptr && control->IsActive() && control->IsVisible();
    }

    std::vector<PopupNotification> TakeNotifications()
    {
        std::vector<PopupNotification> taken = bed.Notifications();
        bed.Owner().notifications.clear();
        return taken;
    }
};
