/*
 * Runs one test body against both lobby classes. The pick-up command is sent first without pets,
 * which gives only a message box, then again after a pet list packet, which opens the popup.
 */
#include "client/stages/CLobbyStage.h"
#include "client/stages/CLobbyStage2.h"
#include "tests/stages/LobbyFixture.h"
#include "tests/stages/ReceivedPackets.h"

// Both lobbies own the pet pick-up popup and open it from btPetPickup once the account has pets.
namespace
{

// The base depends on Lobby, so test bodies must reach inherited members through this->.
template <class Lobby>
class LobbyPetPickupTest : public LobbyFixture<Lobby>
{
};

using Lobbies = testing::Types<CLobbyStage, CLobbyStage2>;
TYPED_TEST_SUITE(LobbyPetPickupTest, Lobbies);

TYPED_TEST(LobbyPetPickupTest, PetPickupOpensThePopupOnceThereArePets)
{
    this->Open();
    this->lobby->OnCommand(TypeParam::IdPetPickup);
    EXPECT_EQ(std::vector<std::wstring>{ this->Text("MSG_NO_PET") }, this->boxHost.Texts());
    EXPECT_EQ(nullptr, this->lobby->GetActivePopup());
    EXPECT_TRUE(this->SentCommands().empty());

    // The first half's message must be gone, because the later check expects no box texts at all.
    this->boxHost.CloseMessageBox();
    this->Forget();
    ASSERT_TRUE(g_userInfo.HandlePacket(OnePetList().get()));
    this->lobby->OnCommand(TypeParam::IdPetPickup);
    CGuiPopPetPickup* popup = &this->lobby->GetPetPickupPopup();
    ASSERT_NE(nullptr, popup->GetLayout()) << "built with the lobby";
    EXPECT_EQ(popup, this->lobby->GetActivePopup());
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_TRUE(this->boxHost.Texts().empty());
    EXPECT_EQ(std::vector<int>{ 5402 }, this->SentCommands()) << "fresh pet data asked for";
    EXPECT_EQ(0, popup->GetSelected());

    popup->OnCommand(CGuiPopPetPickup::IdClose);
    EXPECT_FALSE(popup->IsOpen());
    // Slot 5 is the lobby, so an unchanged index means closing switched no stage.
    EXPECT_EQ(5, this->manager->GetCurrentIndex()) << "its close code asks nothing of the lobby";
}

}
