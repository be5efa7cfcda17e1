#pragma once

#include "tests/support/screens/ClientDriver.h"
#include "tests/support/net/DevServerProcess.h"

#include <cstdint>
#include <functional>
#include <string>

// The road from start-up to the character selection and on as a user walks it, shared by the
// screens' road test, tools/play's walker and the road benchmark: a copy of the sample
// installation whose login server is a development server on a free port, the client driven by
// keys and clicks, and each screen known by a colour of its own layout. Every wait is bounded;
// a step that fails says why in Failure.
class ClientRoad
{
public:
    // Colours the screens' layouts draw (data/Res/GuiRes/Login/Login.draw, CharSelect.draw):
    // the login panel and the panel behind the character slots.
    static constexpr uint32_t kLoginPanel = 0xE8D8A8;
    static constexpr uint32_t kCharSelectPanel = 0x46506A;
    // The main menus' backdrops where the road looks (data/Res/GuiRes/MainMenu.draw, stretched
    // from 64 x 64: row 30 of each gradient): Gui_Main.xml's and Gui_Main_2.xml's.
    static constexpr uint32_t kMainMenuBackdrop = 0x155A4B;
    static constexpr uint32_t kMainMenu2Backdrop = 0x8A4E39;
    // The inside of an empty lobby row (data/Res/GuiRes/Lobby.draw); filled rows take their kind's.
    static constexpr uint32_t kLobbyEmptyRow = 0x242424;
    // The game rooms' backdrops: the theme's panel inside (#384450, data/Res/GuiRes/Common.draw)
    // tinted by Gui_RoomGame.xml (120, 160, 255) and Gui_RoomGame_2.xml (255, 120, 200).
    static constexpr uint32_t kGameRoomBackdrop = 0x1A2A50;
    static constexpr uint32_t kGameRoom2Backdrop = 0x38203E;
    // The pet pick-up's panel: the theme's panel inside (#384450, data/Res/GuiRes/Common.draw)
    // tinted by GuiPop_PetPickup.xml's colour (60, 140, 90).
    static constexpr uint32_t kPetPickupPanel = 0x0D251C;
    // The messenger's and the personal information's panels: the same inside tinted by
    // GuiPop_Messenger.xml's (40, 120, 150) and GuiPop_MyInfo.xml's (130, 60, 140).
    static constexpr uint32_t kMessengerPanel = 0x08202F;
    static constexpr uint32_t kMyInfoPanel = 0x1C102B;

    // The installation in folder with SkipTitle as given and the login server at a free port,
    // and the development server started there with the script (empty: its default script).
    bool Prepare(const std::string& folder, const std::string& scriptPath, bool skipTitle);
    // One of the scripts beside the development server (DevServerScripts/name).
    static std::string ServerScript(const std::string& name);
    // UseNewGUI in the copy's settings (the sample has it on), before StartClient.
    bool UseNewGui(bool on);

    bool StartClient();
    // Space on the logo screen until the switch to the login screen (not with SkipTitle), then
    // its panel on the display.
    bool ReachLogin(DWORD timeoutMs);
    bool ShowsLogin();
    bool ShowsCharSelect();
    // The id, Tab, the password and Enter, then the character selection on the display.
    bool LogIn(const std::string& userId, const std::string& password);
    // The guided creation of a new account: the first model, its confirmation, the nickname.
    bool CreateFirstCharacter(const std::string& name);
    // btConnect, until the switch to the main menu is asked for and its layout shows.
    bool Connect();
    bool ShowsMainMenu();
    // The shared popups both main menus open from buttons of their own, placed alike in both
    // layouts: the options (btOption), the guild window (btGuildSystem), the messenger
    // (btMessenger) and the personal information (btInfo).
    enum MainMenuPopup
    {
        kOptionsPopup,
        kGuildPopup,
        kMessengerPopup,
        kMyInfoPopup
    };
    // The popup's button, until the popup covers the middle of the main menu (and, for a popup
    // with a panel colour of its own, until that colour shows).
    bool OpenMainMenuPopup(MainMenuPopup popup);
    // The popup's way out (btCancel, btClose), until the main menu shows there again.
    bool CloseMainMenuPopup(MainMenuPopup popup);
    // btMultiplayer, No to the tutorial question should it come, until the switch to the lobby
    // is asked for and its layout shows.
    bool EnterLobby();
    bool ShowsLobby();
    // btPetPickup of the lobby, until the pet pick-up's panel shows.
    bool OpenPetPickup();
    bool ShowsPetPickup();
    // Rows of the lobby's page that show a room (not the empty row's colour).
    int FilledLobbyRows();
    // btMakeRoom of the lobby, the name typed into the make-room popup and btOK, until the switch to
    // the game room is asked for and its backdrop shows.
    bool MakeGameRoom(const std::string& name);
    // btJoin of the lobby's row (0-5), until the game room shows.
    bool JoinListedRoom(int row);
    bool ShowsGameRoom();
    // A button of both game-room layouts: btStart and btReady share a place.
    void ClickRoomStart();
    // btBack of the game room, until the lobby shows again.
    bool LeaveGameRoom();
    // The client area as a 24-bit BMP file.
    bool SaveShot(const std::string& path);

    ClientDriver& Client() { return m_client; }
    DevServerProcess& Server() { return m_server; }
    const std::string& Failure() const { return m_failure; }

private:
    bool Fail(const std::string& why);
    bool WaitForColour(int x, int y, uint32_t colour, DWORD timeoutMs);
    // Looks at the display until shown holds, every 100 ms; false at the time limit or when the
    // client has ended.
    bool WaitUntil(const std::function<bool()>& shown, DWORD timeoutMs);
    // The theme's button face at a point of the layout.
    bool ShowsButtonFace(int x, int y);
    // The message box with Yes and No, or with OK alone; the nickname popup of a new character.
    bool ShowsQuestionBox();
    bool ShowsOkBox();
    bool ShowsNickNamePopup();
    bool ShowsTypedNickName();
    // A point of the layout as it is on the display now.
    uint32_t LayoutPixel(int x, int y);
    // A point of the 1024 x 768 screen layout in the client area as it is now.
    void ClickLayout(int x, int y);
    bool PressEnterUntilLine(const std::string& line, DWORD timeoutMs);

    std::string m_folder;
    bool m_skipTitle = false;
    bool m_newGui = true;
    // The main menu at the popups' probe before the last popup opened.
    uint32_t m_menuProbe = 0;
    ClientDriver m_client;
    DevServerProcess m_server;
    std::string m_failure;
};
