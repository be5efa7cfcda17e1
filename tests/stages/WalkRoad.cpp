// tools/play's walk without a display: the client over a copy of the sample installation against
// the development server's default script, from the logo screen through the login, the
// character selection and the main menu to the lobby and its pet pick-up, with a shot of each
// screen.
//   WalkRoad.exe FOLDER   (the shots: FOLDER/play-logo.bmp, play-login.bmp, play-charselect.bmp,
//                          play-mainmenu.bmp, play-options.bmp, play-guild.bmp,
//                          play-messenger.bmp, play-myinfo.bmp, play-lobby.bmp, play-petpickup.bmp)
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
    Shot(road, folder, "mainmenu");
    if (!ShowMainMenuPopups(road, folder))
        return Fail(road, folder, "opening the main menu's popups");
    if (!road.EnterLobby())
        return Fail(road, folder, "entering the lobby");
    // The first page of rooms comes a moment after the layout.
    for (int attempt = 0; attempt < 100 && road.FilledLobbyRows() < 6; ++attempt)
        Sleep(100);
    Shot(road, folder, "lobby");
    std::printf("walk: reached the lobby\n");
    if (!road.MakeGameRoom("Rally"))
        return Fail(road, folder, "making a game room");
    // The scripted user's ready mark.
    road.Server().WaitForTranscript("kRoomReadyEcho 6006", 10000);
    Sleep(500);
    Shot(road, folder, "room");
    std::printf("walk: made a game room\n");
    if (!road.LeaveGameRoom())
        return Fail(road, folder, "leaving the game room");
    if (!road.OpenPetPickup())
        return Fail(road, folder, "opening the pet pick-up");
    Shot(road, folder, "petpickup");
    client.Close();
    return 0;
}
