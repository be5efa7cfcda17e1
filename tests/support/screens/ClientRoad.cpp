#include "tests/support/screens/ClientRoad.h"

#include "tests/support/net/ScriptedServer.h"
#include "tests/support/files/TempDirectory.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace
{

const WORD kSpace = 0x39;
const WORD kTab = 0x0F;
const WORD kEnter = 0x1C;
const int kLayoutWidth = 1024;
const int kLayoutHeight = 768;

// Points of the sample layouts, in the 1024 x 768 screen: a spot of each screen's panel, and
// the controls the road clicks (popups and the message box are centred on the screen).
const int kLoginPanelX = 340, kLoginPanelY = 532;
const int kCharSelectPanelX = 37, kCharSelectPanelY = 300;
const int kModelOkX = 462, kModelOkY = 485;
const int kNickNameX = 554, kNickNameY = 303;
const int kCreateX = 564, kCreateY = 485;
const int kBoxYesX = 452, kBoxOkX = 512, kBoxButtonY = 445;
const int kConnectX = 512, kConnectY = 602;
const int kUserIdX = 557, kUserIdY = 323;
const int kPasswordX = 557, kPasswordY = 359;
const int kLoginX = 512, kLoginY = 431;
// Spots of the popups' buttons clear of their texts, ten pixels in from their left edges: the
// model choice's OK, and the message box's Yes, OK and No. The theme's button face there, as it
// shows normally and under the mouse (data/Res/GuiRes/Common.draw), tells that the popup is open.
const int kModelOkFaceX = 432, kModelOkFaceY = 485;
const int kBoxYesFaceX = 417, kBoxOkFaceX = 477, kBoxNoFaceX = 537, kBoxFaceY = 445;
const uint32_t kButtonFaces[] = { 0x5C82C0, 0x86AAE6 };
// The nickname popup's edit box (at kNickNameX, kNickNameY) is white; typed text shows dark in
// its left part, clear of the mouse pointer left on the box.
const uint32_t kEditBoxWhite = 0xFFFFFF;
const int kNickTextLeft = 478, kNickTextTop = 296, kNickTextRight = 540, kNickTextBottom = 312;
// The main menu's backdrop (clear of the buttons) and btMultiplayer; the message box's No and a spot
// of its panel below its buttons, where the main menu shows its bare backdrop.
const int kMainMenuBackdropX = 20, kMainMenuBackdropY = 360;
const int kMultiplayerX = 210, kMultiplayerY = 288;
const int kBoxNoX = 572;
const int kBoxPanelX = 345, kBoxPanelY = 465;
// The lobby: the first room row's corner, the steps between the rows of its two columns and
// three lines, and a spot of a row's background clear of its texts, marks and button.
const int kLobbyRowX = 24, kLobbyRowY = 140, kLobbyColumnStep = 392, kLobbyLineStep = 76;
const int kLobbyRowSpotX = 200, kLobbyRowSpotY = 55;
const int kLobbyRows = 6;
// A spot of the lobby's backdrop right of the rows, and its colour: the theme's dark panel
// (data/Res/GuiRes/Common.draw) tinted 34,52,40 by Gui_Lobby.xml and Gui_Lobby_2.xml.
const int kLobbyBackX = 812, kLobbyBackY = 250;
// btPetPickup of Gui_Lobby_2.xml and of Gui_Lobby.xml (its centre), and a point of the pet
// pick-up's panel (560 x 460, centred) that no control of GuiPop_PetPickup.xml covers.
const int kPetPickupX = 369, kPetPickupNewGuiY = 95, kPetPickupClassicY = 111;
const int kPetPickupPanelX = 732, kPetPickupPanelY = 554;
const uint32_t kLobbyBack = 0x060C0A;
// The lobbies' btMakeRoom (Gui_Lobby_2.xml, Gui_Lobby.xml), the make-room popups centred (340 x 256
// and the classic one's size) with their name box and btOK, and a row's btJoin (GuiCtrl_RoomInfo.xml).
const int kMakeRoomX = 89, kMakeRoomNewGuiY = 95, kMakeRoomClassicY = 111;
const int kRoomNameX = 552, kRoomNameNewGuiY = 278, kRoomNameClassicY = 297;
const int kMakeRoomOkX = 462, kMakeRoomOkNewGuiY = 490, kMakeRoomOkClassicY = 471;
const int kJoinX = 346, kJoinY = 49;
// A point of the game rooms' backdrop both layouts leave free, and their btStart/btReady.
const int kRoomBackdropX = 500, kRoomBackdropY = 200;
const int kRoomStartX = 880, kRoomStartNewGuiX = 900, kRoomStartY = 645;
const int kRoomBackX = 955, kRoomBackY = 23;
// The insides of the filled rows by the room's kind (data/Res/GuiRes/Lobby.draw): square chat,
// house chat, basic, battle, pet, guardian.
const uint32_t kLobbyFilledRows[] = { 0x1E5050, 0x5A3C22, 0x2A5A2A, 0x642424, 0x4A2A6A, 0x6A5A20 };

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

uint16_t FreePort()
{
    WinsockSession winsock;
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    uint16_t port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(probe);
    return port;
}

// Replaces the value of "key = ..." in an INI text; false when the key is not there.
bool SetIniValue(std::string* text, const std::string& key, const std::string& value)
{
    const size_t at = text->find("\n" + key + " = ");
    if (at == std::string::npos)
        return false;
    const size_t start = at + key.size() + 4;
    size_t end = text->find_first_of("\r\n", start);
    if (end == std::string::npos)
        end = text->size();
    text->replace(start, end - start, value);
    return true;
}

}

bool ClientRoad::Fail(const std::string& why)
{
    m_failure = why + "\nclient:\n" + m_client.ErrorText() + "\ndevelopment server:\n" + m_server.ReadTranscript();
    return false;
}

std::string ClientRoad::ServerScript(const std::string& name)
{
    const std::string program = DevServerProcess::ProgramPath();
    return program.substr(0, program.find_last_of('/')) + "/DevServerScripts/" + name;
}

bool ClientRoad::Prepare(const std::string& folder, const std::string& scriptPath, bool skipTitle)
{
    m_folder = folder;
    m_skipTitle = skipTitle;
    // The stage switches are traced on the standard error only with this set.
    SetEnvironmentVariableA("KORVEL_NO_MODAL_BOXES", "1");
    if (!ClientDriver::MakeInstallation(folder))
        return Fail("the sample installation could not be copied");
    const std::string configPath = folder + "/Save/Config.ini";
    std::string config = TempDirectory::ReadFile(configPath);
    const uint16_t port = FreePort();
    if (port == 0 || !SetIniValue(&config, "Port_1", std::to_string(port)) ||
        !SetIniValue(&config, "SkipTitle", skipTitle ? "1" : "0"))
        return Fail("Save/Config.ini has no login port or SkipTitle");
    FILE* file = std::fopen(configPath.c_str(), "wb");
    if (file == nullptr)
        return Fail("Save/Config.ini could not be written");
    std::fwrite(config.data(), 1, config.size(), file);
    std::fclose(file);
    if (!m_server.Start(folder, scriptPath, "--config Save/Config.ini --transcript devserver-transcript.txt --idle 120000"))
        return Fail("the development server did not start: " + m_server.GetOutput());
    return true;
}

bool ClientRoad::UseNewGui(bool on)
{
    const std::string configPath = m_folder + "/Save/Config.ini";
    std::string config = TempDirectory::ReadFile(configPath);
    if (!SetIniValue(&config, "UseNewGUI", on ? "1" : "0"))
        return Fail("Save/Config.ini has no UseNewGUI");
    FILE* file = std::fopen(configPath.c_str(), "wb");
    if (file == nullptr)
        return Fail("Save/Config.ini could not be written");
    std::fwrite(config.data(), 1, config.size(), file);
    std::fclose(file);
    m_newGui = on;
    return true;
}

bool ClientRoad::StartClient()
{
    if (!m_client.Start(m_folder))
        return Fail("the client's window did not show");
    return true;
}

bool ClientRoad::WaitForColour(int x, int y, uint32_t colour, DWORD timeoutMs)
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0)
        return false;
    return m_client.WaitForPixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight, colour, 24,
                                 timeoutMs);
}

uint32_t ClientRoad::LayoutPixel(int x, int y)
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0xFFFFFFFF;
    return shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight);
}

void ClientRoad::ClickLayout(int x, int y)
{
    ScreenCapture shot;
    const int width = m_client.Shot(&shot) && shot.Width() > 0 ? shot.Width() : kLayoutWidth;
    const int height = shot.Height() > 0 ? shot.Height() : kLayoutHeight;
    m_client.Click(x * width / kLayoutWidth, y * height / kLayoutHeight);
}

bool ClientRoad::ShowsLogin()
{
    return WaitForColour(kLoginPanelX, kLoginPanelY, kLoginPanel, 0);
}

bool ClientRoad::ShowsCharSelect()
{
    return WaitForColour(kCharSelectPanelX, kCharSelectPanelY, kCharSelectPanel, 0);
}

bool ClientRoad::ReachLogin(DWORD timeoutMs)
{
    if (!m_skipTitle)
    {
        if (!m_client.WaitForLine(ClientDriver::StageLine(-1, 4), timeoutMs))
            return Fail("the logo screen was not reached");
        if (!m_client.PressKeyUntilLine(kSpace, ClientDriver::StageLine(4, 1), timeoutMs))
            return Fail("Space did not end the logo screen");
    }
    else if (!m_client.WaitForLine(ClientDriver::StageLine(-1, 1), timeoutMs))
    {
        return Fail("the login screen was not the first");
    }
    if (!WaitForColour(kLoginPanelX, kLoginPanelY, kLoginPanel, timeoutMs))
        return Fail("the login panel did not show");
    return true;
}

bool ClientRoad::LogIn(const std::string& userId, const std::string& password)
{
    ClickLayout(kUserIdX, kUserIdY);
    m_client.TypeText(userId);
    m_client.PressKey(kTab);
    // The password box by the mouse too, should Tab not have reached the id box.
    ClickLayout(kPasswordX, kPasswordY);
    m_client.TypeText(password);
    m_client.PressKey(kEnter);
    if (!m_client.WaitForLine(ClientDriver::StageLine(1, 2), 5000))
        ClickLayout(kLoginX, kLoginY);
    if (!m_client.WaitForLine(ClientDriver::StageLine(1, 2), 30000))
        return Fail("the login did not lead to the character selection");
    if (!WaitForColour(kCharSelectPanelX, kCharSelectPanelY, kCharSelectPanel, 30000))
        return Fail("the character selection did not show");
    return true;
}

bool ClientRoad::WaitUntil(const std::function<bool()>& shown, DWORD timeoutMs)
{
    for (DWORD waited = 0;; waited += 100)
    {
        if (shown())
            return true;
        if (waited >= timeoutMs || m_client.HasExited())
            return false;
        Sleep(100);
    }
}

bool ClientRoad::ShowsButtonFace(int x, int y)
{
    const uint32_t colour = LayoutPixel(x, y);
    for (uint32_t face : kButtonFaces)
    {
        if (Near(colour, face, 12))
            return true;
    }
    return false;
}

bool ClientRoad::ShowsQuestionBox()
{
    return ShowsButtonFace(kBoxYesFaceX, kBoxFaceY) && ShowsButtonFace(kBoxNoFaceX, kBoxFaceY);
}

bool ClientRoad::ShowsOkBox()
{
    // The OK button lies where a question's Yes button reaches too.
    return ShowsButtonFace(kBoxOkFaceX, kBoxFaceY) && !ShowsButtonFace(kBoxYesFaceX, kBoxFaceY);
}

bool ClientRoad::ShowsNickNamePopup()
{
    return Near(LayoutPixel(kNickNameX, kNickNameY), kEditBoxWhite, 24);
}

bool ClientRoad::ShowsTypedNickName()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return false;
    // Columns with ink: letters cover several, the caret one or two.
    int inkedColumns = 0;
    for (int x = kNickTextLeft; x < kNickTextRight; ++x)
    {
        for (int y = kNickTextTop; y < kNickTextBottom; ++y)
        {
            if (!Near(shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight), kEditBoxWhite, 96))
            {
                ++inkedColumns;
                break;
            }
        }
    }
    return inkedColumns >= 8;
}

bool ClientRoad::CreateFirstCharacter(const std::string& name)
{
    // The model choice opens by itself once the empty list is in.
    if (!WaitUntil([this] { return ShowsButtonFace(kModelOkFaceX, kModelOkFaceY); }, 30000))
        return Fail("the model choice did not open");
    ClickLayout(kModelOkX, kModelOkY);
    if (!WaitUntil([this] { return ShowsQuestionBox(); }, 15000))
        return Fail("the model choice's OK asked no question");
    ClickLayout(kBoxYesX, kBoxButtonY);
    if (!m_server.WaitForTranscript("kSelectModel 4126", 15000))
        return Fail("the model choice was not sent");
    // The reply opens the nickname popup and the box "MSG_CHAR_SELECTED" together. The box may lie
    // hidden under the popup, yet it takes every click until its OK is clicked.
    if (!WaitUntil([this] { return ShowsOkBox() || ShowsNickNamePopup(); }, 15000))
        return Fail("neither the chosen model's box nor the nickname popup showed");
    ClickLayout(kBoxOkX, kBoxButtonY);
    if (!WaitUntil([this] { return ShowsNickNamePopup(); }, 15000))
        return Fail("the nickname popup did not open");
    ClickLayout(kNickNameX, kNickNameY);
    m_client.TypeText(name);
    if (!WaitUntil([this] { return ShowsTypedNickName(); }, 5000))
        return Fail("the typed nickname did not show in its box");
    ClickLayout(kCreateX, kCreateY);
    if (!m_server.WaitForTranscript("kCreateCharacter 4123", 15000))
        return Fail("the nickname was not sent");
    if (!WaitUntil([this] { return ShowsOkBox(); }, 15000))
        return Fail("the new character's box did not show");
    ClickLayout(kBoxOkX, kBoxButtonY);
    if (!WaitUntil([this] { return !ShowsOkBox(); }, 15000))
        return Fail("the new character's box did not close");
    return true;
}

bool ClientRoad::Connect()
{
    const std::string asked = "stage 2 -> 3";
    for (int attempt = 0; attempt < 10 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kConnectX, kConnectY);
        m_client.WaitForLine(asked, 2000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btConnect did not ask for the main menu");
    if (!WaitForColour(kMainMenuBackdropX, kMainMenuBackdropY, m_newGui ? kMainMenu2Backdrop : kMainMenuBackdrop, 30000))
        return Fail("the main menu did not show");
    return true;
}

bool ClientRoad::ShowsMainMenu()
{
    return WaitForColour(kMainMenuBackdropX, kMainMenuBackdropY, m_newGui ? kMainMenu2Backdrop : kMainMenuBackdrop, 0);
}

namespace
{

// A point both centred popups of the main menu cover: the options (500 x 474) and the guild
// window (620 x 460).
const int kPopupProbeX = 512;
const int kPopupProbeY = 300;

struct MainMenuPopupPlace
{
    const char* name;
    // The main menu's button (Gui_Main.xml) and the popup's way out, in layout points.
    int buttonX, buttonY;
    int closeX, closeY;
    // A point of the centred popup's panel that none of its controls covers, and the panel's
    // colour there; 0 for the popups told only by the probe.
    int panelX, panelY;
    uint32_t panel;
};

// The messenger is 420 x 430 (btClose at 330, 4), the personal information 520 x 460 (btOK at
// 420, 424); their panel points are (405, 85) and (300, 440) of their layouts.
const MainMenuPopupPlace kMainMenuPopups[] = {
    { "options", 130, 678, 707, 599, 0, 0, 0 },
    { "guild", 580, 678, 803, 173, 0, 0, 0 },
    { "messenger", 280, 678, 672, 183, 707, 254, ClientRoad::kMessengerPanel },
    { "personal information", 430, 678, 717, 590, 552, 594, ClientRoad::kMyInfoPanel },
};

}

bool ClientRoad::OpenMainMenuPopup(MainMenuPopup popup)
{
    const MainMenuPopupPlace& place = kMainMenuPopups[popup];
    m_menuProbe = LayoutPixel(kPopupProbeX, kPopupProbeY);
    ClickLayout(place.buttonX, place.buttonY);
    if (!WaitUntil([this] { return LayoutPixel(kPopupProbeX, kPopupProbeY) != m_menuProbe; }, 10000))
        return Fail(std::string("the ") + place.name + " popup did not open");
    if (place.panel != 0 &&
        !WaitUntil([this, &place] { return Near(LayoutPixel(place.panelX, place.panelY), place.panel, 12); }, 10000))
        return Fail(std::string("the ") + place.name + " popup's panel did not show");
    return true;
}

bool ClientRoad::CloseMainMenuPopup(MainMenuPopup popup)
{
    const MainMenuPopupPlace& place = kMainMenuPopups[popup];
    ClickLayout(place.closeX, place.closeY);
    if (!WaitUntil([this] { return LayoutPixel(kPopupProbeX, kPopupProbeY) == m_menuProbe; }, 10000))
        return Fail(std::string("the ") + place.name + " popup did not close");
    return true;
}

bool ClientRoad::EnterLobby()
{
    const std::string asked = "stage 3 -> 5";
    // The account may not have finished the basic tutorial: the question's box then covers the
    // backdrop below its buttons, and No goes on to the lobby. The switch's fade-in ends first:
    // then the backdrop shows its own colour, not one blended with the fade's.
    const uint32_t menuColour = m_newGui ? kMainMenu2Backdrop : kMainMenuBackdrop;
    if (!WaitUntil([this, menuColour] { return Near(LayoutPixel(kMainMenuBackdropX, kMainMenuBackdropY), menuColour, 3); }, 10000))
        return Fail("the main menu's fade-in did not end");
    const uint32_t backdrop = LayoutPixel(kBoxPanelX, kBoxPanelY);
    bool boxShown = false;
    for (int attempt = 0; attempt < 5 && !boxShown && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kMultiplayerX, kMultiplayerY);
        for (int wait = 0; wait < 30 && !boxShown && !m_client.HasLine(asked); ++wait)
        {
            Sleep(100);
            boxShown = !Near(LayoutPixel(kBoxPanelX, kBoxPanelY), backdrop, 24);
        }
    }
    for (int attempt = 0; attempt < 5 && boxShown && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kBoxNoX, kBoxButtonY);
        m_client.WaitForLine(asked, 2000);
    }
    if (!m_client.HasLine(asked))
        return Fail(boxShown ? "No to the tutorial question did not ask for the lobby"
                             : "btMultiplayer did not ask for the lobby");
    for (int wait = 0; wait < 300 && !ShowsLobby(); ++wait)
        Sleep(100);
    if (!ShowsLobby())
        return Fail("the lobby did not show");
    return true;
}

bool ClientRoad::OpenPetPickup()
{
    for (int attempt = 0; attempt < 5 && !ShowsPetPickup(); ++attempt)
    {
        ClickLayout(kPetPickupX, m_newGui ? kPetPickupNewGuiY : kPetPickupClassicY);
        WaitUntil([this] { return ShowsPetPickup(); }, 2000);
    }
    if (!ShowsPetPickup())
        return Fail("btPetPickup did not open the pet pick-up");
    return true;
}

bool ClientRoad::ShowsPetPickup()
{
    return Near(LayoutPixel(kPetPickupPanelX, kPetPickupPanelY), kPetPickupPanel, 12);
}

bool ClientRoad::ShowsLobby()
{
    if (!WaitForColour(kLobbyBackX, kLobbyBackY, kLobbyBack, 0))
        return false;
    const uint32_t firstRow = LayoutPixel(kLobbyRowX + kLobbyRowSpotX, kLobbyRowY + kLobbyRowSpotY);
    bool isRow = Near(firstRow, kLobbyEmptyRow, 12);
    for (uint32_t filled : kLobbyFilledRows)
        isRow = isRow || Near(firstRow, filled, 12);
    return isRow;
}

int ClientRoad::FilledLobbyRows()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int filled = 0;
    for (int row = 0; row < kLobbyRows; ++row)
    {
        const int x = kLobbyRowX + (row % 2) * kLobbyColumnStep + kLobbyRowSpotX;
        const int y = kLobbyRowY + (row / 2) * kLobbyLineStep + kLobbyRowSpotY;
        const uint32_t colour = shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight);
        for (uint32_t kind : kLobbyFilledRows)
        {
            if (Near(colour, kind, 12))
            {
                ++filled;
                break;
            }
        }
    }
    return filled;
}

bool ClientRoad::SaveShot(const std::string& path)
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return false;
    const int rowBytes = (shot.Width() * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(shot.Height());
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = fileHeader.bfOffBits + pixelBytes;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = shot.Width();
    info.biHeight = shot.Height();
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(pixelBytes, 0);
    for (int y = 0; y < shot.Height(); ++y)
    {
        uint8_t* row = pixels.data() + size_t(shot.Height() - 1 - y) * size_t(rowBytes);
        for (int x = 0; x < shot.Width(); ++x)
        {
            const uint32_t colour = shot.Pixel(x, y);
            row[x * 3 + 0] = uint8_t(colour);
            row[x * 3 + 1] = uint8_t(colour >> 8);
            row[x * 3 + 2] = uint8_t(colour >> 16);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(&fileHeader, sizeof fileHeader, 1, file) == 1 &&
                         std::fwrite(&info, sizeof info, 1, file) == 1 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    std::fclose(file);
    return written;
}

bool ClientRoad::ShowsGameRoom()
{
    return Near(LayoutPixel(kRoomBackdropX, kRoomBackdropY), m_newGui ? kGameRoom2Backdrop : kGameRoomBackdrop, 12);
}

bool ClientRoad::MakeGameRoom(const std::string& name)
{
    const std::string asked = "stage 5 -> 6";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kMakeRoomX, m_newGui ? kMakeRoomNewGuiY : kMakeRoomClassicY);
        Sleep(500);
        ClickLayout(kRoomNameX, m_newGui ? kRoomNameNewGuiY : kRoomNameClassicY);
        m_client.TypeText(name);
        ClickLayout(kMakeRoomOkX, m_newGui ? kMakeRoomOkNewGuiY : kMakeRoomOkClassicY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("the make-room popup did not make a room");
    if (!WaitUntil([this] { return ShowsGameRoom(); }, 30000))
        return Fail("the game room did not show");
    return true;
}

bool ClientRoad::JoinListedRoom(int row)
{
    const std::string asked = "stage 5 -> 6";
    const int x = kLobbyRowX + (row % 2) * kLobbyColumnStep + kJoinX;
    const int y = kLobbyRowY + (row / 2) * kLobbyLineStep + kJoinY;
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(x, y);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btJoin of the row did not enter the room");
    if (!WaitUntil([this] { return ShowsGameRoom(); }, 30000))
        return Fail("the game room did not show");
    return true;
}

void ClientRoad::ClickRoomStart()
{
    ClickLayout(m_newGui ? kRoomStartNewGuiX : kRoomStartX, kRoomStartY);
}

bool ClientRoad::LeaveGameRoom()
{
    const std::string asked = "stage 6 -> 5";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kRoomBackX, kRoomBackY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack did not leave the game room");
    if (!WaitUntil([this] { return ShowsLobby(); }, 30000))
        return Fail("the lobby did not show again");
    return true;
}
