// tools/play's walk without a display: the client over a copy of the sample installation against
// the development server's default script, from the logo screen through the login, the
// character selection and the main menu (and from it the single mode and its tutorial, and the
// house) to the lobby, the ranking, a game room and its match (played
// to its result, then back to the room), the chat room, the house room and its yard (a cast, a
// tree shaken, the gardener's talk), the own house room walked through its dungeon gate onto a
// random floor, the shop (a product bought) and the pocket (the product worn), the lobby's pet
// pick-up and a guardian room quick-joined from it, its battle played to a reward card picked (the
// copy's settings have the guardian game on), and last, back through the main menu and the single
// mode, a challenge in play, with a shot of each screen.
//   WalkRoad.exe FOLDER [--to-lobby]
//                         (--to-lobby: ends, passed, once the lobby's shot is saved)
//                         (the shots: FOLDER/play-logo.bmp, play-login.bmp, play-charselect.bmp,
//                          play-mainmenu.bmp, play-options.bmp, play-guild.bmp,
//                          play-messenger.bmp, play-myinfo.bmp, play-singlemode.bmp,
//                          play-tutorial.bmp, play-house.bmp, play-lobby.bmp, play-ranking.bmp,
//                          play-room.bmp, play-match.bmp, play-result.bmp, play-chatroom.bmp, play-houseroom.bmp,
//                          play-houseroom-fishing.bmp, play-houseroom-tree.bmp, play-houseroom-talk.bmp,
//                          play-dungeon.bmp, play-shop.bmp, play-pocket.bmp, play-petpickup.bmp,
//                          play-guardian.bmp, play-guardian-reward.bmp, play-challenge.bmp)
#include "tests/support/screens/ClientRoad.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace
{

// The middle of the sample publisher logo (data/Res/GuiRes/Logo/EU/LogoPub_EU.draw).
const uint32_t kPublisherBlue = 0x1E4FB8;
// The client's own arrow (data/Res/GuiRes/ETC/Cursor_Normal.draw, drawn twice its size from its
// tip): its outline's left edge below the tip, and a point of its fill, which shimmers between
// white and a pale blue.
const uint32_t kCursorOutline = 0x101010;
const int kOutlineOffsets[][2] = { { 0, 0 }, { 1, 10 }, { 1, 20 } };
const int kFillOffsetX = 4, kFillOffsetY = 9;

bool NearColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

// Looks until shown holds, every 100 ms, for at most timeoutMs.
bool WaitFor(const std::function<bool()>& shown, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!shown())
    {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(100);
    }
    return true;
}

// The client shows its arrow with the tip at the point.
bool ShowsCursorAt(ClientDriver& client, POINT tip)
{
    ScreenCapture shot;
    if (!client.Shot(&shot) || tip.x < 0 || tip.y < 0 || tip.x + kFillOffsetX >= shot.Width() ||
        tip.y + kOutlineOffsets[2][1] >= shot.Height())
        return false;
    for (const auto& offset : kOutlineOffsets)
    {
        if (!NearColour(shot.Pixel(tip.x + offset[0], tip.y + offset[1]), kCursorOutline, 24))
            return false;
    }
    const uint32_t fill = shot.Pixel(tip.x + kFillOffsetX, tip.y + kFillOffsetY);
    const int red = int(fill >> 16 & 0xFF), green = int(fill >> 8 & 0xFF), blue = int(fill & 0xFF);
    return red >= 0xC0 && green >= 0xC0 && blue >= red;
}

// The pointer to the client area's bottom-right corner, which no screen puts a label under, so
// the shot shows every label whole (after the lobby's tutorial question the pointer rests where
// its No was, over the quick-join buttons). When the client's arrow showed at the tip it left,
// waits, bounded, until the client has drawn it away from there (and the look under it with it).
void MovePointerAside(ClientDriver& client)
{
    POINT tip = {};
    RECT area = {};
    if (!GetCursorPos(&tip) || !ScreenToClient(client.Window(), &tip) || !GetClientRect(client.Window(), &area))
        return;
    POINT corner = { area.right - 1, area.bottom - 1 };
    if (tip.x == corner.x && tip.y == corner.y)
        return;
    const bool shown = ShowsCursorAt(client, tip);
    ClientToScreen(client.Window(), &corner);
    SetCursorPos(corner.x, corner.y);
    if (shown)
        WaitFor([&] { return !ShowsCursorAt(client, tip); }, 5000);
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

// A wait for what a picture shows that did not end as awaited: the walk goes on, and says what it
// waited for and what it saw (the failure's first line; the traces follow it).
void Note(ClientRoad& road)
{
    const std::string& failure = road.Failure();
    std::printf("walk: note: %s\n", failure.substr(0, failure.find('\n')).c_str());
}

// The yard of the house room "Ria's house": out of the hut onto the fishing stand, a cast into the
// pond (the float come down on it), the line reeled in; a step east and a shake of the fruit tree
// (its rhythm game playing over the scene), the song played out; a step back west and the
// gardener's talk, ended by its OK. 0, or the failed step's code.
int WalkTheHouseYard(ClientRoad& road, const std::string& folder)
{
    if (!road.WalkIntoHouseYard())
        return Fail(road, folder, "going out into the house room's yard");
    if (!road.CastIntoYardPond())
        return Fail(road, folder, "casting into the yard's pond");
    // The view follows the float out and comes to rest on it.
    if (!road.WaitForHouseRoomViewAtRest(30000))
        Note(road);
    if (!road.WaitForYardFloat(15000))
        Note(road);
    Shot(road, folder, "houseroom-fishing");
    std::printf("walk: cast into the house yard's pond\n");
    if (!road.ReelInFromYardPond())
        return Fail(road, folder, "reeling in from the yard's pond");
    // The clicks on the cells beside the member are made where the view, resting on it, shows them.
    if (!road.WaitForHouseRoomViewAtRest(30000))
        Note(road);
    if (!road.ShakeYardTree())
        return Fail(road, folder, "shaking the yard's fruit tree");
    if (!road.WaitForTaiko(15000))
        Note(road);
    Shot(road, folder, "houseroom-tree");
    std::printf("walk: shook the house yard's fruit tree\n");
    if (!road.WaitForYardTreeDone(60000))
        return Fail(road, folder, "playing out the fruit tree's song");
    if (!road.WaitForHouseRoomViewAtRest(30000))
        Note(road);
    if (!road.TalkToYardGardener())
        return Fail(road, folder, "talking to the yard's gardener");
    Shot(road, folder, "houseroom-talk");
    std::printf("walk: talked to the house yard's gardener\n");
    if (!road.EndYardTalk())
        return Fail(road, folder, "ending the gardener's talk");
    return 0;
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
    if (!road.WaitForDungeonView(30000))
        Note(road);
    Shot(road, folder, "dungeon");
    std::printf("walk: reached the dungeon's first floor\n");
    if (!road.LeaveHouseRoom())
        return Fail(road, folder, "leaving the own house room");
    return 0;
}

// The guardian room "Guardian's gate", quick-joined from the second lobby (btQuickGuardian) back in
// the first match channel (the chat channel's lobby, where the dungeon left the walk, would play
// it as a chat room) and started alone: its battle against the guardian partner Titanor, with a
// crystal on the court and the server's guardian shown for its serve; played on the input hook
// until a side is knocked out, a reward card picked at its end, then the server's way back to the
// room and btBack to the lobby. 0, or the failed step's code.
int WalkIntoGuardianBattle(ClientRoad& road, const std::string& folder)
{
    if (!road.EnterFirstMatchChannel())
        return Fail(road, folder, "entering the first match channel");
    if (!road.QuickJoinGuardianRoom())
        return Fail(road, folder, "quick-joining a guardian room");
    if (!road.StartMatch())
        return Fail(road, folder, "starting the guardian battle");
    if (!road.WaitForGuardianBattleView(90000))
        Note(road);
    Shot(road, folder, "guardian");
    std::printf("walk: in the guardian battle\n");
    if (!road.FinishMatch(240000))
        return Fail(road, folder, "playing the guardian battle to its result");
    if (!road.PickGuardianReward(0, 30000))
        return Fail(road, folder, "picking a reward card");
    Shot(road, folder, "guardian-reward");
    std::printf("walk: picked a guardian reward\n");
    if (!road.ReturnFromMatch(30000))
        return Fail(road, folder, "going back to the guardian room");
    if (!road.LeaveGameRoom())
        return Fail(road, folder, "leaving the guardian room");
    return 0;
}

}

int main(int argc, char** argv)
{
    const bool toLobby = argc == 3 && std::string(argv[2]) == "--to-lobby";
    if (argc < 2 || (argc > 2 && !toLobby))
    {
        std::fprintf(stderr, "usage: WalkRoad FOLDER [--to-lobby]\n");
        return 2;
    }
    const std::string folder = argv[1];
    ClientRoad road;
    road.UseMatchInput("auto:2");
    road.UseQuestSwitch(true);
    if (!road.Prepare(folder, "", false))
        return Fail(road, folder, "preparing the installation");
    if (!road.UseGuardianGame(true))
        return Fail(road, folder, "switching the guardian game on");
    if (!road.StartClient())
        return Fail(road, folder, "starting the client");
    ClientDriver& client = road.Client();
    if (!client.WaitForLine(ClientDriver::StageLine(-1, 4) + "\n", 60000))
        return Fail(road, folder, "reaching the logo screen");
    if (!client.WaitForPixel(512, 384, kPublisherBlue, 10, 30000))
    {
        ScreenCapture shot;
        const uint32_t seen = client.Shot(&shot) ? shot.Pixel(shot.Width() / 2, shot.Height() / 2) : 0;
        std::printf("walk: note: the publisher logo did not show: awaited #%06X (within 10) in the middle, saw #%06X\n",
                    unsigned(kPublisherBlue), unsigned(seen & 0xFFFFFF));
    }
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
    if (!road.ShowsMainMenuCharacter(30000))
        Note(road);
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
    if (!road.WaitForLobbyRows(6, 30000))
        Note(road);
    Shot(road, folder, "lobby");
    std::printf("walk: reached the lobby\n");
    if (toLobby)
        return 0;
    if (!road.OpenRanking())
        return Fail(road, folder, "opening the ranking");
    // The first page and the own rank come a moment after the layout.
    if (!road.WaitForRankingPage(30000))
        Note(road);
    Shot(road, folder, "ranking");
    if (!road.LeaveRanking())
        return Fail(road, folder, "leaving the ranking");
    if (!road.MakeGameRoom("Rally"))
        return Fail(road, folder, "making a game room");
    // The scripted user's ready mark on its card (the third from the left).
    if (!road.Server().WaitForTranscript("kRoomReadyEcho 6006", 30000))
        std::printf("walk: note: the scripted user's ready (\"kRoomReadyEcho 6006\") did not come\n");
    if (!road.WaitForReadyMark(2, 30000))
        Note(road);
    Shot(road, folder, "room");
    std::printf("walk: made a game room\n");
    // btStart: its one game on the input hook (at most two returns a point), its first point
    // played; the own result at the end; the server's way back to the room.
    if (!road.StartMatch())
        return Fail(road, folder, "starting the match");
    if (!road.WaitForPointPlayed(60000))
        Note(road);
    Shot(road, folder, "match");
    std::printf("walk: in the match\n");
    // The detail counts its experience and gold up from 0: the picture shows the final figures.
    if (!road.FinishMatch(240000) || !road.ReachMatchDetail() || !road.WaitForMatchDetailCounted(15000))
        return Fail(road, folder, "playing the match to its result");
    Shot(road, folder, "result");
    std::printf("walk: the match's result\n");
    if (!road.ReturnFromMatch(30000))
        return Fail(road, folder, "going back to the room");
    if (!road.LeaveGameRoom())
        return Fail(road, folder, "leaving the game room");
    // The chat room "Town square" (the fifth row), with the own line said in it.
    if (!road.WaitForLobbyRows(6, 30000))
        return Fail(road, folder, "filling the lobby's page");
    if (!road.JoinChatRoom(4))
        return Fail(road, folder, "joining the chat room");
    if (!road.Server().WaitForTranscript("kRoomInfo 6010", 30000))
        std::printf("walk: note: the chat room's information (\"kRoomInfo 6010\") did not come\n");
    if (!road.SayInChatRoom("Hello, square!"))
        return Fail(road, folder, "speaking in the chat room");
    if (!road.Server().WaitForTranscript("kRoomChatEcho 6008", 30000))
        std::printf("walk: note: the line's echo (\"kRoomChatEcho 6008\") did not come\n");
    // The own line in the room's history.
    if (!road.WaitForOwnChatLine(30000))
        Note(road);
    Shot(road, folder, "chatroom");
    std::printf("walk: joined the chat room\n");
    if (!road.LeaveChatRoom())
        return Fail(road, folder, "leaving the chat room");
    // The house room "Ria's house" (room 4, the fourth row): the members under their name tags in the hut.
    if (!road.WaitForLobbyRows(6, 30000))
        return Fail(road, folder, "filling the lobby's page");
    if (!road.JoinHouseRoom(3))
        return Fail(road, folder, "joining the house room");
    if (!road.Server().WaitForTranscript("kHouseFurnitureList 9551", 30000))
        std::printf("walk: note: the hut's furniture (\"kHouseFurnitureList 9551\") did not come\n");
    int tags = 0;
    if (!WaitFor([&] { return (tags = road.HouseRoomNameTagPixels()) >= 20; }, 30000))
        std::printf("walk: note: the members' name tags did not show: awaited 20 near-white pixels, saw %d\n", tags);
    // The view comes to rest on the own member.
    if (!road.WaitForHouseRoomViewAtRest(30000))
        Note(road);
    Shot(road, folder, "houseroom");
    std::printf("walk: joined the house room\n");
    if (const int failed = WalkTheHouseYard(road, folder))
        return failed;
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
    if (!road.WearPocketItem(4, 0))
        return Fail(road, folder, "wearing the bought face");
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
    if (const int failed = WalkIntoGuardianBattle(road, folder))
        return failed;
    if (!road.LeaveLobby())
        return Fail(road, folder, "leaving the lobby");
    if (!road.EnterSingleMode())
        return Fail(road, folder, "entering the single mode again");
    if (!road.OpenSingleModeLocation(3))
        return Fail(road, folder, "opening the challenge location");
    if (!road.StartChallenge())
        return Fail(road, folder, "starting the challenge");
    if (!road.WaitForPointPlayed(60000))
        Note(road);
    Shot(road, folder, "challenge");
    std::printf("walk: in the challenge\n");
    client.Close();
    return 0;
}
