// tools/play's walk without a display: the client over a copy of the sample installation against
// the development server's default script, from the logo screen through the login, the
// character selection and the main menu (and from it the single mode and its tutorial, and the
// house) to the lobby, the ranking, a game room and its match (played
// to its result, then back to the room), the chat room, the house room, the own house room walked
// through its dungeon gate onto a random floor, the shop (a product bought) and the pocket (the product worn), and the lobby's pet pick-up,
// and last, back through the main menu and the single mode, a challenge in play, with a shot of each screen.
//   WalkRoad.exe FOLDER   (the shots: FOLDER/play-logo.bmp, play-login.bmp, play-charselect.bmp,
//                          play-mainmenu.bmp, play-options.bmp, play-guild.bmp,
//                          play-messenger.bmp, play-myinfo.bmp, play-singlemode.bmp,
//                          play-tutorial.bmp, play-house.bmp, play-lobby.bmp, play-ranking.bmp,
//                          play-room.bmp, play-match.bmp, play-result.bmp, play-chatroom.bmp, play-houseroom.bmp, play-dungeon.bmp, play-shop.bmp, play-pocket.bmp,
//                          play-petpickup.bmp, play-challenge.bmp)
#include "tests/support/screens/ClientRoad.h"

#include <cstdio>
#include <string>
#include <utility>

namespace
{

// The middle of the sample publisher logo (data/Res/GuiRes/Logo/EU/LogoPub_EU.draw).
const uint32_t kPublisherBlue = 0x1E4FB8;

// The pointer to the client area's bottom-right corner, which no screen puts a label under, so
// the shot shows every label whole (after the lobby's tutorial question the pointer rests where
// its No was, over the quick-join buttons). Waits, bounded, until the pixel at the tip it left
// shows the screen again.
void MovePointerAside(ClientDriver& client)
{
    POINT tip = {};
    RECT area = {};
    if (!GetCursorPos(&tip) || !ScreenToClient(client.Window(), &tip) || !GetClientRect(client.Window(), &area))
        return;
    POINT corner = {area.right - 1, area.bottom - 1};
    if (tip.x == corner.x && tip.y == corner.y)
        return;
    ScreenCapture before;
    const bool seen = client.Shot(&before) && tip.x >= 0 && tip.y >= 0 && tip.x < before.Width() && tip.y < before.Height();
    ClientToScreen(client.Window(), &corner);
    SetCursorPos(corner.x, corner.y);
    for (int look = 0; seen && look < 50; ++look)
    {
        ScreenCapture after;
        if (client.Shot(&after) && after.Pixel(tip.x, tip.y) != before.Pixel(tip.x, tip.y))
            return;
        Sleep(100);
    }
}

bool Shot(ClientRoad& road, const std::string& folder, const char* name)
{
    MovePointerAside(road.Client());
    const std::string path = folder + "/play-" + name + ".bmp";
    const bool saved = road.SaveShot(path);
    std::printf("walk: %s %s\n", saved ? "saved" : "could not save", path.c_str());
    return saved;
}

// Opens each shared popup of the main menu from its button, saves its shot and closes it again.
bool ShowMainMenuPopups(ClientRoad& road, const std::string& folder)
{
    const std::pair<ClientRoad::MainMenuPopup, const char*> popups[] = {
        { ClientRoad::kOptionsPopup, "options" },
        { ClientRoad::kGuildPopup, "guild" },
        { ClientRoad::kMessengerPopup, "messenger" },
        { ClientRoad::kMyInfoPopup, "myinfo" },
    };
    for (const auto& popup : popups)
    {
        if (!road.OpenMainMenuPopup(popup.first))
            return false;
        Shot(road, folder, popup.second);
        if (!road.CloseMainMenuPopup(popup.first))
            return false;
    }
    return true;
}

// What the display showed when a step failed goes to play-failed.bmp.
int Fail(ClientRoad& road, const std::string& folder, const char* step)
{
    std::fprintf(stderr, "walk: %s failed: %s\n", step, road.Failure().c_str());
    Shot(road, folder, "failed");
    return 1;
}

// The own house room "My Room ^.~", made from the lobby's chat-room popup (the client masters it):
// btQuestList, the first quest started, the gate walked into, and the first random floor with its
// moss sprites; btBack and Yes lead back to the lobby. 0, or the failed step's code.
int WalkIntoDungeon(ClientRoad& road, const std::string& folder)
{
    if (!road.MakeOwnHouseRoom())
        return Fail(road, folder, "making the own house room");
    if (!road.OpenQuestList())
        return Fail(road, folder, "opening the quest list");
    if (!road.StartFirstQuest())
        return Fail(road, folder, "starting the first quest");
    if (!road.WalkIntoDungeonGate())
        return Fail(road, folder, "walking into the dungeon gate");
    if (!road.WaitForDungeonView(10000))
        std::printf("walk: %s\n", road.Failure().c_str());
    Shot(road, folder, "dungeon");
    std::printf("walk: reached the dungeon's first floor\n");
    if (!road.LeaveHouseRoom())
        return Fail(road, folder, "leaving the own house room");
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: WalkRoad FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    ClientRoad road;
    road.UseMatchInput("auto:2");
    road.UseQuestSwitch(true);
    if (!road.Prepare(folder, "", false))
        return Fail(road, folder, "preparing the installation");
    if (!road.StartClient())
        return Fail(road, folder, "starting the client");
    ClientDriver& client = road.Client();
    if (!client.WaitForLine(ClientDriver::StageLine(-1, 4), 60000))
        return Fail(road, folder, "reaching the logo screen");
    client.WaitForPixel(512, 384, kPublisherBlue, 10, 10000);
    Shot(road, folder, "logo");
    if (!road.ReachLogin(60000))
        return Fail(road, folder, "reaching the login screen");
    Shot(road, folder, "login");
    if (!road.LogIn("player", "password"))
        return Fail(road, folder, "logging in");
    Shot(road, folder, "charselect");
    if (!road.Connect())
        return Fail(road, folder, "entering the main menu");
    // The current character and its pet in the view beside the buttons.
    if (!road.ShowsMainMenuCharacter(10000))
        std::printf("walk: %s\n", road.Failure().c_str());
    Shot(road, folder, "mainmenu");
    if (!ShowMainMenuPopups(road, folder))
        return Fail(road, folder, "opening the main menu's popups");
    // btSingleplayer: the single mode's location menu (single mode is on in the sample); its first
    // place, the tutorial's lesson menu (the account has done three lessons); the tutorial's exit
    // and Yes lead back to the single mode, its btBack to the main menu.
    if (!road.EnterSingleMode())
        return Fail(road, folder, "entering the single mode");
    Shot(road, folder, "singlemode");
    std::printf("walk: reached the single mode\n");
    if (!road.EnterTutorial())
        return Fail(road, folder, "entering the tutorial");
    Shot(road, folder, "tutorial");
    std::printf("walk: reached the tutorial\n");
    if (!road.LeaveTutorial())
        return Fail(road, folder, "leaving the tutorial");
    if (!road.LeaveSingleMode())
        return Fail(road, folder, "leaving the single mode");
    // btMyHome: the house with the server's furniture, then btBack and Yes.
    if (!road.EnterHouse())
        return Fail(road, folder, "entering the house");
    Shot(road, folder, "house");
    std::printf("walk: reached the house\n");
    if (!road.LeaveHouse())
        return Fail(road, folder, "leaving the house");
    if (!road.EnterLobby())
        return Fail(road, folder, "entering the lobby");
    // The first page of rooms comes a moment after the layout.
    for (int attempt = 0; attempt < 100 && road.FilledLobbyRows() < 6; ++attempt)
        Sleep(100);
    Shot(road, folder, "lobby");
    std::printf("walk: reached the lobby\n");
    if (!road.OpenRanking())
        return Fail(road, folder, "opening the ranking");
    // The first page and the own rank come a moment after the layout.
    for (int attempt = 0; attempt < 100 && (road.ShownRankingRows() < 10 || !road.ShowsOwnRanking()); ++attempt)
        Sleep(100);
    Shot(road, folder, "ranking");
    if (!road.LeaveRanking())
        return Fail(road, folder, "leaving the ranking");
    if (!road.MakeGameRoom("Rally"))
        return Fail(road, folder, "making a game room");
    // The scripted user's ready mark.
    road.Server().WaitForTranscript("kRoomReadyEcho 6006", 10000);
    Sleep(500);
    Shot(road, folder, "room");
    std::printf("walk: made a game room\n");
    // btStart: its one game on the input hook (at most two returns a point), a moment into the
    // first point; the own result at the end; the server's way back to the room.
    if (!road.StartMatch())
        return Fail(road, folder, "starting the match");
    road.Client().WaitForLine("match input: the local player plays", 10000);
    Sleep(1500);
    Shot(road, folder, "match");
    std::printf("walk: in the match\n");
    if (!road.FinishMatch(240000) || !road.ReachMatchDetail())
        return Fail(road, folder, "playing the match to its result");
    Shot(road, folder, "result");
    std::printf("walk: the match's result\n");
    if (!road.ReturnFromMatch(30000))
        return Fail(road, folder, "going back to the room");
    if (!road.LeaveGameRoom())
        return Fail(road, folder, "leaving the game room");
    // The chat room "Town square" (the fifth row), its own avatar's bubble over its head.
    for (int attempt = 0; attempt < 100 && road.FilledLobbyRows() < 6; ++attempt)
        Sleep(100);
    if (!road.JoinChatRoom(4))
        return Fail(road, folder, "joining the chat room");
    road.Server().WaitForTranscript("kRoomInfo 6010", 10000);
    if (!road.SayInChatRoom("Hello, square!"))
        return Fail(road, folder, "speaking in the chat room");
    road.Server().WaitForTranscript("kRoomChatEcho 6008", 5000);
    Sleep(500);
    Shot(road, folder, "chatroom");
    std::printf("walk: joined the chat room\n");
    if (!road.LeaveChatRoom())
        return Fail(road, folder, "leaving the chat room");
    // The house room "Ria's house" (room 4, the fourth row): the members under their name tags in the hut.
    for (int attempt = 0; attempt < 100 && road.FilledLobbyRows() < 6; ++attempt)
        Sleep(100);
    if (!road.JoinHouseRoom(3))
        return Fail(road, folder, "joining the house room");
    road.Server().WaitForTranscript("kHouseFurnitureList 9551", 10000);
    for (int attempt = 0; attempt < 30 && road.HouseRoomNameTagPixels() < 20; ++attempt)
        Sleep(100);
    // The view settles on the own member.
    Sleep(1500);
    Shot(road, folder, "houseroom");
    std::printf("walk: joined the house room\n");
    if (!road.LeaveHouseRoom())
        return Fail(road, folder, "leaving the house room");
    if (const int failed = WalkIntoDungeon(road, folder))
        return failed;
    if (!road.EnterShop())
        return Fail(road, folder, "entering the shop");
    // Gorvash's face on the extras tab, bought from its cell.
    if (!road.BuyShopProduct(5, 0))
        return Fail(road, folder, "buying a product");
    Shot(road, folder, "shop");
    std::printf("walk: bought a product in the shop\n");
    if (!road.EnterPocket())
        return Fail(road, folder, "entering the pocket");
    road.WearPocketItem(4, 0);
    Shot(road, folder, "pocket");
    std::printf("walk: wore it in the pocket\n");
    if (!road.LeavePocket())
        return Fail(road, folder, "leaving the pocket");
    if (!road.LeaveShop())
        return Fail(road, folder, "leaving the shop");
    if (!road.OpenPetPickup())
        return Fail(road, folder, "opening the pet pick-up");
    Shot(road, folder, "petpickup");
    // The quest log's answer at the first entry has opened the locked challenge location: its
    // map-mode popup's btStart plays the local match on the input hook, a moment into the first
    // point. The challenge screen is left only at the match's end, so it comes last.
    if (!road.ClosePetPickup())
        return Fail(road, folder, "closing the pet pick-up");
    if (!road.LeaveLobby())
        return Fail(road, folder, "leaving the lobby");
    if (!road.EnterSingleMode())
        return Fail(road, folder, "entering the single mode again");
    if (!road.OpenSingleModeLocation(3))
        return Fail(road, folder, "opening the challenge location");
    if (!road.StartChallenge())
        return Fail(road, folder, "starting the challenge");
    road.Client().WaitForLine("match input: the local player plays", 10000);
    Sleep(1500);
    Shot(road, folder, "challenge");
    std::printf("walk: in the challenge\n");
    client.Close();
    return 0;
}
