#include "tests/support/screens/ClientRoad.h"

#include "tests/support/net/ScriptedServer.h"
#include "tests/support/files/TempDirectory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

const WORD kSpace = 0x39;
const WORD kTab = 0x0F;
const WORD kEnter = 0x1C;
const WORD kLeftShift = 0x2A;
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
// The main menus' character view (cMyCharacter), where the current character and its pet stand.
const int kMenuViewLeft = 278, kMenuViewTop = 96, kMenuViewRight = 594, kMenuViewBottom = 446;
// The main menu's btSingleplayer (Gui_Main_2.xml) and btTutorial (Gui_Main.xml); the tutorial's
// btTutoExit (Gui_Tutorial.xml) and a spot of its face clear of its text.
const int kSingleplayerX = 210, kSingleplayerY = 224, kTutorialButtonY = 160;
const int kTutoExitX = 955, kTutoExitY = 103, kTutoExitFaceX = 906;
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
// The pet pick-up's btClose (its panel's corner at 232,154) and the lobbies' btBack.
const int kPetPickupCloseX = 742, kPetPickupCloseY = 172;
const int kLobbyLeaveX = 955, kLobbyLeaveY = 23;
const uint32_t kLobbyBack = 0x060C0A;
// The lobbies' btShop; the shop's and the pocket's backdrops clear of their controls, their
// btDressRoom and btBack, the first costume tab and the steps between tabs, the shop's first cell
// with its buy button and the pocket's first cell with the steps between cells; the checkout's OK
// (GuiPop_BuyItem.xml, 380 x 330, centred).
const int kLobbyShopX = 79, kLobbyShopY = 64;
const int kShopBackdropX = 1010, kShopBackdropY = 600;
const int kPocketBackdropX = 1010, kPocketBackdropY = 740;
const int kShopDressRoomX = 855, kShopDressRoomY = 23;
const int kShopBackX = 960, kShopBackY = 23;
const int kPocketBackX = 955, kPocketBackY = 23;
const int kShopTabX = 386, kShopTabY = 101, kPocketTabX = 386, kPocketTabY = 97, kTabStep = 96;
const int kShopCellBuyX = 386, kShopCellBuyY = 258, kShopCellStepX = 192, kShopCellStepY = 162;
const int kPocketCellX = 370, kPocketCellY = 150, kPocketCellStep = 70;
const int kCheckoutOkX = 462, kCheckoutOkY = 534;
// The lobbies' btMakeRoom (Gui_Lobby_2.xml, Gui_Lobby.xml), the make-room popups centred (340 x 256
// and the classic one's size) with their name box and btOK, and a row's btJoin (GuiCtrl_RoomInfo.xml).
const int kMakeRoomX = 89, kMakeRoomNewGuiY = 95, kMakeRoomClassicY = 111;
const int kRoomNameX = 552, kRoomNameNewGuiY = 278, kRoomNameClassicY = 297;
// More backspaces than a room name has characters.
const int kRoomNameErasures = 32;
const int kMakeRoomOkX = 462, kMakeRoomOkNewGuiY = 490, kMakeRoomOkClassicY = 471;
// The classic popup's singles, basic and battle choices (rbSingles, rbBasic, rbBattle of
// GuiPop_MakeRoom.xml, the popup at 342, 275). With no mode checked the popup makes a battle room.
const int kSinglesClassicX = 472, kSinglesClassicY = 355, kBasicClassicY = 381, kBattleClassicX = 362;
const int kJoinX = 346, kJoinY = 49;
// A point of the game rooms' backdrop both layouts leave free, and their btStart/btReady.
const int kRoomBackdropX = 500, kRoomBackdropY = 200;
const int kRoomStartX = 880, kRoomStartNewGuiX = 900, kRoomStartY = 645;
const int kRoomBackX = 955, kRoomBackY = 23;
// The chat room (Gui_RoomChat.xml): a spot of the name plate right of the name, the chat line,
// the scene left of the user rows between the plate and the chat line, and a point of the floor
// clear of every control.
const int kChatPlateX = 410, kChatPlateY = 33;
const int kChatLineX = 300, kChatLineY = 742;
const int kChatSceneLeft = 0, kChatSceneTop = 44, kChatSceneRight = 800, kChatSceneBottom = 720;
const int kChatFloorX = 400, kChatFloorY = 560;
// The house room (Gui_RoomHouse.xml): its plate right of the name, its scene between the house
// level and the chat line left of the member cards, and a point of the floor below the own member
// (the view looks down on it from behind) clear of every control.
const int kHousePlateX = 410, kHousePlateY = 33;
const int kHouseSceneLeft = 0, kHouseSceneTop = 66, kHouseSceneRight = 800, kHouseSceneBottom = 630;
const int kHouseFloorX = 512, kHouseFloorY = 520;
// The second lobby's btChannel00, the chat channels' (type 0).
const int kChatChannelX = 915, kChatChannelY = 152;
// The lobbies' btMakeChatRoom, and the chat-room popup (GuiPop_MakeChatRoom.xml, centred): its
// name box, the house choice and btOK.
const int kMakeChatRoomX = 229, kMakeChatRoomNewGuiY = 95, kMakeChatRoomClassicY = 111;
const int kChatRoomNameX = 552, kChatRoomNameY = 293;
const int kChatRoomHouseX = 475, kChatRoomHouseY = 377;
const int kMakeChatRoomOkX = 462, kMakeChatRoomOkY = 475;
const int kChatRoomPanelX = 642, kChatRoomPanelY = 331;
const uint32_t kChatRoomPanel = 0x384450;
const char* const kOwnHouseRoomName = "My Room ^.~";
// The house room's btQuestList, and the quest list (GuiPop_QuestList.xml, centred): a point of
// its panel (the theme's panel inside, #384450) below the rows, and the first row's start button
// (GuiCtrl_QuestInfo.xml, the plain button's grey face) with a point of its face left of its label.
const int kQuestListX = 685, kQuestListY = 743;
const int kQuestPanelX = 330, kQuestPanelY = 545;
const uint32_t kQuestPanel = 0x384450, kQuestMakeFace = 0xC8C8C8;
const int kQuestMakeX = 650, kQuestMakeY = 256, kQuestMakeFaceX = 610;
// The own house room's view of the floor: the cell right of the own member's start cell (8, 10),
// where the dungeon gate opens. On the random floor, the pixels (of every second row and column of
// the scene) the lit tiles fill at least, and those of a moss sprite's green in view.
const int kGateX = 690, kGateY = 568;
const int kLitFloorPixels = 2000, kSpritePixels = 20;
// The moss sprite's green body (data/Res/MapRes/Monster/Slime01_Body.draw) as lit on screen: green
// well above red and blue.
const int kSpriteGreenLead = 40, kSpriteGreenLeast = 80;
// The band of the scene the own member stands in, the view centred on it.
const int kOwnMemberLeft = 400, kOwnMemberRight = 600;
// Darker than this (the sum of the channels) counts as the black around a floor.
const int kBlackSum = 60;
// The game rooms' chat boxes (Gui_RoomGame.xml, Gui_RoomGame_2.xml) and the top-left corners of
// each position's newest speech bubble (the rooms' bubble anchors), whose middle is white
// (data/Res/GuiRes/ETC/BubbleBox_Back.draw).
const int kRoomChatX = 300, kRoomChatY = 696, kRoomChatNewGuiX = 198, kRoomChatNewGuiY = 702;
const int kBubbleAnchors[4][2] = {{260, 264}, {664, 264}, {60, 235}, {864, 235}};
const int kBubbleAnchorsNewGui[4][2] = {{215, 220}, {410, 220}, {20, 220}, {605, 220}};
// The game rooms' cards from the left (Gui_RoomGame.xml, Gui_RoomGame_2.xml; 150 x 240): a spot
// of an occupied card's character panel (GuiCtrl_CharCard.xml, the theme's panel inside) and the
// ready mark's label (GuiCtrl_RoomCharCard.xml) on the room's backdrop.
const int kCardLefts[4] = {40, 240, 640, 840}, kCardTop = 330;
const int kCardLeftsNewGui[4] = {10, 205, 400, 595}, kCardTopNewGui = 280;
const int kCardPanelX = 17, kCardPanelY = 150;
const uint32_t kCardPanel = 0x384450;
const int kReadyLeft = 4, kReadyTop = 24, kReadyRight = 44, kReadyBottom = 40;
// The match screen (Gui_InGame.xml): a spot of the finishing order's first row right of its texts
// (GuiCtrl_GameResultRank.xml: the theme's panel inside, #384450, tinted 40,60,90) and of the
// local player's result panel right of its values (GuiCtrl_GameResultDetail.xml, untinted).
const int kMatchRankRowX = 990, kMatchRankRowY = 140;
const uint32_t kMatchRankRow = 0x09101C;
const int kMatchDetailX = 994, kMatchDetailY = 460;
const uint32_t kMatchDetailPanel = 0x384450;
// The ranking (Gui_Ranking.xml): btRanking of both lobbies, a spot of the backdrop right of the
// rows, the first row's corner and the step between rows, a spot of a row's panel clear of its
// texts, its emblem's middle, the band behind the rows (data/Res/GuiRes/Ranking.draw) and the
// row panel's inside (Common.draw), the own-ranking line on its light plate, btNextPage, btBack.
const int kRankingX = 319, kRankingY = 64;
const int kRankingBackX = 960, kRankingBackY = 400;
const int kRankingRowX = 400, kRankingRowY = 132, kRankingRowStep = 30;
const int kRankingRowSpotX = 80, kRankingRowSpotY = 12, kRankingEmblemX = 58;
const uint32_t kRankingRowPanel = 0x384450;
const uint32_t kRankingPlate = 0xF0E6C8;
const int kOwnRankLeft = 44, kOwnRankTop = 598, kOwnRankRight = 336, kOwnRankBottom = 614;
const int kRankingNextX = 700, kRankingNextY = 453;
const int kRankingLeaveX = 955, kRankingLeaveY = 23;
// The single mode: a spot of the sea (data/Res/GuiRes/SingleMode.draw) clear of the places, btBack
// and btLoc00, the tutorial (Gui_SingleMode.xml).
const int kSingleModeSeaX = 40, kSingleModeSeaY = 720;
const int kSingleModeBackX = 955, kSingleModeBackY = 23;
const int kTutorialPlaceX = 175, kTutorialPlaceY = 655;
// The challenge locations' buttons (Gui_SingleMode.xml btLoc01..btLoc03): a point of each face left
// of its label.
const int kLocationFaces[3][2] = {{238, 575}, {388, 635}, {528, 575}};
// The map-mode popup (GuiPop_MapGameMode.xml, 380 x 454, centred): btStart, and a point of its
// frame right of btClose, which the island shows until the popup covers it.
const int kMapStartX = 547, kMapStartY = 589;
const int kMapFrameX = 697, kMapFrameY = 597;
// The tutorial menu's btTutoFree (Gui_Tutorial.xml), its face left of its label; the quest room's
// btBack stands where btTutoExit does.
const int kTutoFreeX = 885, kTutoFreeY = 509, kTutoFreeFaceX = 778;
// The second main menu's btMyHome (Gui_Main_2.xml); the house's top bar behind the gold clear of
// its number, and its btBack (Gui_House.xml).
const int kMyHomeX = 210, kMyHomeY = 160;
const int kHouseBarX = 30, kHouseBarY = 18;
const int kHouseBackX = 875, kHouseBackY = 739;
// The insides of the filled rows by the room's kind (data/Res/GuiRes/Lobby.draw): square chat,
// house chat, basic, battle, pet, guardian.
const uint32_t kLobbyFilledRows[] = { 0x1E5050, 0x5A3C22, 0x2A5A2A, 0x642424, 0x4A2A6A, 0x6A5A20 };

// An environment variable set for the client a road starts (null: left as it is); this
// process's own value comes back when it goes.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : m_name(name), m_set(value != nullptr)
    {
        if (!m_set)
            return;
        const DWORD length = GetEnvironmentVariableA(name, m_saved, sizeof m_saved);
        m_hadValue = length > 0 && length < sizeof m_saved;
        SetEnvironmentVariableA(name, value);
    }
    ~ScopedVariable()
    {
        if (m_set)
            SetEnvironmentVariableA(m_name, m_hadValue ? m_saved : nullptr);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_set;
    bool m_hadValue = false;
    char m_saved[256] = {};
};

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
    const uint16_t port = FreePort();
    if (port == 0)
        return Fail("no free port for the login server");
    if (!PrepareInstallation(folder, port, skipTitle))
        return false;
    if (!m_server.Start(folder, scriptPath, "--config Save/Config.ini --transcript devserver-transcript.txt --idle 120000"))
        return Fail("the development server did not start: " + m_server.GetOutput());
    return true;
}

bool ClientRoad::PrepareInstallation(const std::string& folder, uint16_t loginPort, bool skipTitle)
{
    m_folder = folder;
    m_skipTitle = skipTitle;
    // The stage switches are traced on the standard error only with this set.
    SetEnvironmentVariableA("KORVEL_NO_MODAL_BOXES", "1");
    if (!ClientDriver::MakeInstallation(folder))
        return Fail("the sample installation could not be copied");
    const std::string configPath = folder + "/Save/Config.ini";
    std::string config = TempDirectory::ReadFile(configPath);
    if (!SetIniValue(&config, "Port_1", std::to_string(loginPort)) ||
        !SetIniValue(&config, "SkipTitle", skipTitle ? "1" : "0"))
        return Fail("Save/Config.ini has no login port or SkipTitle");
    FILE* file = std::fopen(configPath.c_str(), "wb");
    if (file == nullptr)
        return Fail("Save/Config.ini could not be written");
    std::fwrite(config.data(), 1, config.size(), file);
    std::fclose(file);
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
    // The client inherits the variables; this process gets its own values back at once.
    bool started = false;
    {
        ScopedVariable matchInput("KORVEL_MATCH_INPUT", m_matchInput.empty() ? nullptr : m_matchInput.c_str());
        ScopedVariable questSwitch("KORVEL_QUEST_SWITCH", m_questSwitch ? "1" : nullptr);
        started = m_client.Start(m_folder);
    }
    if (!started)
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

uint32_t ClientRoad::LayoutPixelIn(const ScreenCapture& shot, int x, int y)
{
    return shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight);
}

// Text or a mark in a layout rectangle: at least eight columns with a pixel away from its
// background (letters cover several columns, a caret one or two).
bool ClientRoad::HasInk(const ScreenCapture& shot, int left, int top, int right, int bottom, uint32_t background,
                        int tolerance)
{
    int inkedColumns = 0;
    for (int x = left; x < right; ++x)
    {
        for (int y = top; y < bottom; ++y)
        {
            if (!Near(LayoutPixelIn(shot, x, y), background, tolerance))
            {
                ++inkedColumns;
                break;
            }
        }
    }
    return inkedColumns >= 8;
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
    return HasInk(shot, kNickTextLeft, kNickTextTop, kNickTextRight, kNickTextBottom, kEditBoxWhite, 96);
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

// The default racket's flat yellow (data/Res/Mesh/Item/Racket_Default_Skin.draw), shaded or not;
// the amber of the backdrop's lower half has far less green than red.
bool IsRacketYellow(uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return red > 100 && green > 100 && blue + 60 < std::min(red, green) && std::abs(red - green) < 50;
}

}

ClientRoad::ViewPixels ClientRoad::MainMenuCharacterPixels()
{
    ViewPixels counted;
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return counted;
    for (int y = kMenuViewTop; y < kMenuViewBottom; y += 2)
    {
        // The backdrop is a vertical gradient: the figure is what differs from its row.
        const uint32_t backdrop = LayoutPixelIn(shot, kMainMenuBackdropX, y);
        for (int x = kMenuViewLeft; x < kMenuViewRight; x += 2)
        {
            const uint32_t pixel = LayoutPixelIn(shot, x, y);
            if (Near(pixel, backdrop, 24))
                continue;
            ++counted.figure;
            counted.racket += IsRacketYellow(pixel) ? 1 : 0;
        }
    }
    return counted;
}

bool ClientRoad::ShowsMainMenuCharacter(DWORD timeoutMs)
{
    // A figure of a few thousand samples holding the racket's few hundred: a character stands.
    ViewPixels seen;
    if (WaitUntil([this, &seen] {
            seen = MainMenuCharacterPixels();
            return seen.figure >= 2000 && seen.racket >= 50;
        }, timeoutMs))
        return true;
    return Fail("the main menu's view showed no character with its racket (" + std::to_string(seen.figure) +
                " figure, " + std::to_string(seen.racket) + " racket samples)");
}

namespace
{

// A point of the main menu's backdrop, clear of its character view (whose idle motion never
// rests), that all four centred popups cover: the options (500 x 474), the guild window
// (620 x 460), the messenger (420 x 430) and the personal information (520 x 460).
const int kPopupProbeX = 700;
const int kPopupProbeY = 560;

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

bool ClientRoad::EnterTutorial()
{
    // With the single mode on (the sample's), the tutorial is its first place; else the main
    // menu's entry opens it.
    const bool fromSingleMode = ShowsSingleMode();
    const std::string asked = fromSingleMode ? "stage 17 -> 11" : "stage 3 -> 11";
    if (!fromSingleMode)
    {
        const uint32_t menuColour = m_newGui ? kMainMenu2Backdrop : kMainMenuBackdrop;
        if (!WaitUntil([this, menuColour] { return Near(LayoutPixel(kMainMenuBackdropX, kMainMenuBackdropY), menuColour, 3); }, 10000))
            return Fail("the main menu's fade-in did not end");
    }
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        if (fromSingleMode)
            ClickLayout(kTutorialPlaceX, kTutorialPlaceY);
        else
            ClickLayout(kSingleplayerX, m_newGui ? kSingleplayerY : kTutorialButtonY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail(fromSingleMode ? "the single mode's btLoc00 did not ask for the tutorial"
                                   : "the main menu's tutorial entry did not ask for the tutorial");
    if (!WaitUntil([this] { return ShowsButtonFace(kTutoExitFaceX, kTutoExitY); }, 60000))
        return Fail("the tutorial's exit button did not show");
    m_tutorialFromSingleMode = fromSingleMode;
    return true;
}

bool ClientRoad::LeaveTutorial()
{
    const std::string asked = m_tutorialFromSingleMode ? "stage 11 -> 17" : "stage 11 -> 3";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kTutoExitX, kTutoExitY);
            WaitUntil([this] { return ShowsQuestionBox(); }, 3000);
        }
        if (ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            m_client.WaitForLine(asked, 3000);
        }
    }
    if (!m_client.HasLine(asked))
        return Fail("btTutoExit and Yes did not leave the tutorial");
    if (m_tutorialFromSingleMode ? !WaitUntil([this] { return ShowsSingleMode(); }, 30000)
                                 : !WaitUntil([this] { return ShowsMainMenu(); }, 30000))
        return Fail(m_tutorialFromSingleMode ? "the single mode did not show again" : "the main menu did not show again");
    return true;
}

bool ClientRoad::ShowsSingleModeLocation(int location)
{
    if (location < 1 || location > 3)
        return false;
    return ShowsButtonFace(kLocationFaces[location - 1][0], kLocationFaces[location - 1][1]);
}

bool ClientRoad::OpenSingleModeLocation(int location)
{
    if (!ShowsSingleModeLocation(location))
        return Fail("the single mode does not show location " + std::to_string(location));
    const int x = kLocationFaces[location - 1][0] + 60;
    const int y = kLocationFaces[location - 1][1];
    const uint32_t island = LayoutPixel(kMapFrameX, kMapFrameY);
    const auto shown = [this, island] { return !Near(LayoutPixel(kMapFrameX, kMapFrameY), island, 24); };
    for (int attempt = 0; attempt < 5 && !shown(); ++attempt)
    {
        ClickLayout(x, y);
        WaitUntil(shown, 2000);
    }
    if (!shown())
        return Fail("location " + std::to_string(location) + " did not open its map-mode popup");
    return true;
}

size_t ClientRoad::CountLines(const std::string& line) const
{
    const std::string text = m_client.ErrorText();
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

bool ClientRoad::StartLocalMatch(int x, int y, const std::string& asked, const std::string& what)
{
    const std::string inPlay = "match phase 4";
    const size_t before = CountLines(inPlay);
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(x, y);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked) || m_client.HasLine(asked + " refused"))
        return Fail(what + " did not ask for its match screen");
    // The court's intro flight plays first; the first point's placement ends it.
    if (!WaitUntil([this, &inPlay, before] { return CountLines(inPlay) > before; }, 60000))
        return Fail("the local match of " + what + " did not come into play");
    return true;
}

bool ClientRoad::StartChallenge()
{
    return StartLocalMatch(kMapStartX, kMapStartY, ClientDriver::StageLine(17, 18), "the map-mode popup's btStart");
}

bool ClientRoad::FinishChallenge(DWORD timeoutMs)
{
    if (!m_client.WaitForLine(ClientDriver::StageLine(18, 17), timeoutMs))
        return Fail("the challenge's match did not end back in the single mode");
    if (!WaitUntil([this] { return ShowsSingleMode(); }, 30000))
        return Fail("the single mode did not show after the challenge");
    return true;
}

bool ClientRoad::EnterFreePlay()
{
    if (!WaitUntil([this] { return ShowsButtonFace(kTutoFreeFaceX, kTutoFreeY); }, 10000))
        return Fail("the tutorial's free play is not offered");
    return StartLocalMatch(kTutoFreeX, kTutoFreeY, ClientDriver::StageLine(11, 14), "btTutoFree");
}

bool ClientRoad::LeaveFreePlay()
{
    const std::string asked = ClientDriver::StageLine(14, 11);
    const size_t before = CountLines(asked);
    for (int attempt = 0; attempt < 5 && CountLines(asked) == before; ++attempt)
    {
        ClickLayout(kTutoExitX, kTutoExitY);
        WaitUntil([this, &asked, before] { return CountLines(asked) > before; }, 3000);
    }
    if (CountLines(asked) == before)
        return Fail("the quest room's btBack did not ask for the tutorial");
    if (!WaitUntil([this] { return ShowsButtonFace(kTutoExitFaceX, kTutoExitY); }, 60000))
        return Fail("the tutorial did not show again");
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

bool ClientRoad::ClosePetPickup()
{
    for (int attempt = 0; attempt < 5 && ShowsPetPickup(); ++attempt)
    {
        ClickLayout(kPetPickupCloseX, kPetPickupCloseY);
        WaitUntil([this] { return !ShowsPetPickup(); }, 2000);
    }
    if (ShowsPetPickup())
        return Fail("btClose did not close the pet pick-up");
    return true;
}

bool ClientRoad::LeaveLobby()
{
    // Counted: the lobby may have been left before.
    const std::string asked = ClientDriver::StageLine(5, 3);
    const size_t before = CountLines(asked);
    for (int attempt = 0; attempt < 5 && CountLines(asked) == before; ++attempt)
    {
        ClickLayout(kLobbyLeaveX, kLobbyLeaveY);
        WaitUntil([this, &asked, before] { return CountLines(asked) > before; }, 3000);
    }
    if (CountLines(asked) == before)
        return Fail("btBack did not leave the lobby");
    if (!WaitUntil([this] { return ShowsMainMenu(); }, 30000))
        return Fail("the main menu did not show again");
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
    return m_client.Shot(&shot) && shot.SaveBmp(path);
}

bool ClientRoad::ShowsGameRoom()
{
    return Near(LayoutPixel(kRoomBackdropX, kRoomBackdropY), m_newGui ? kGameRoom2Backdrop : kGameRoomBackdrop, 12);
}

bool ClientRoad::MakeGameRoom(const std::string& name, RoomChoice choice)
{
    const bool singles = choice != kRoomAsOffered;
    if (singles && m_newGui)
        return Fail("singles are chosen in the classic layout's popup only");
    const std::string asked = "stage 5 -> 6";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kMakeRoomX, m_newGui ? kMakeRoomNewGuiY : kMakeRoomClassicY);
        Sleep(500);
        ClickLayout(kRoomNameX, m_newGui ? kRoomNameNewGuiY : kRoomNameClassicY);
        // The suggested name (one of ten, drawn at random) erased first, so the room has the name
        // given: the caret stands at its end, and the box takes character 8 as a backspace.
        m_client.TypeText(std::string(kRoomNameErasures, '\b') + name);
        if (singles)
        {
            ClickLayout(kSinglesClassicX, kSinglesClassicY);
            ClickLayout(choice == kSinglesBasic ? kSinglesClassicX : kBattleClassicX, kBasicClassicY);
        }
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
    return JoinLobbyRow(row, "stage 5 -> 6", "the room", [this] { return ShowsGameRoom(); }, "the game room");
}

bool ClientRoad::JoinLobbyRow(int row, const std::string& asked, const std::string& entered,
                              const std::function<bool()>& shows, const std::string& screen)
{
    const int x = kLobbyRowX + (row % 2) * kLobbyColumnStep + kJoinX;
    const int y = kLobbyRowY + (row / 2) * kLobbyLineStep + kJoinY;
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(x, y);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btJoin of the row did not enter " + entered);
    if (!WaitUntil(shows, 30000))
        return Fail(screen + " did not show");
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

bool ClientRoad::JoinChatRoom(int row)
{
    return JoinLobbyRow(row, "stage 5 -> 7", "the chat room", [this] { return ShowsChatRoom(); }, "the chat room");
}

bool ClientRoad::ShowsChatRoom()
{
    return Near(LayoutPixel(kChatPlateX, kChatPlateY), kChatRoomPlate, 12);
}

bool ClientRoad::SayInChatRoom(const std::string& line)
{
    const char* sent = "kRoomChat 6007";
    for (int attempt = 0; attempt < 3 && !m_server.WaitForTranscript(sent, 0); ++attempt)
    {
        ClickLayout(kChatLineX, kChatLineY);
        m_client.TypeText(line);
        m_client.TypeText("\r");
        m_server.WaitForTranscript(sent, 5000);
    }
    if (!m_server.WaitForTranscript(sent, 0))
        return Fail("the typed chat line was not sent");
    return true;
}

int ClientRoad::ChatRoomScenePixels()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int white = 0;
    for (int y = kChatSceneTop; y < kChatSceneBottom; y += 2)
    {
        for (int x = kChatSceneLeft; x < kChatSceneRight; x += 2)
        {
            if (Near(LayoutPixelIn(shot, x, y), 0xF0F0F0, 24))
                ++white;
        }
    }
    return white;
}

bool ClientRoad::ClickChatRoomFloor()
{
    const char* sent = "kChatRoomMove 6306";
    for (int attempt = 0; attempt < 3 && !m_server.WaitForTranscript(sent, 0); ++attempt)
    {
        ClickLayout(kChatFloorX, kChatFloorY);
        m_server.WaitForTranscript(sent, 3000);
    }
    if (!m_server.WaitForTranscript(sent, 0))
        return Fail("the floor click was not sent as a walk");
    return true;
}

bool ClientRoad::JoinHouseRoom(int row)
{
    return JoinLobbyRow(row, "stage 5 -> 8", "the house room", [this] { return ShowsHouseRoom(); }, "the house room");
}

bool ClientRoad::ShowsHouseRoom()
{
    return Near(LayoutPixel(kHousePlateX, kHousePlateY), kHouseRoomPlate, 12);
}

int ClientRoad::HouseRoomNameTagPixels()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int white = 0;
    for (int y = kHouseSceneTop; y < kHouseSceneBottom; y += 2)
    {
        for (int x = kHouseSceneLeft; x < kHouseSceneRight; x += 2)
        {
            if (Near(LayoutPixelIn(shot, x, y), 0xF8F8F8, 12))
                ++white;
        }
    }
    return white;
}

bool ClientRoad::ClickHouseRoomFloor()
{
    const char* sent = "kHouseWalkRequest 6308";
    for (int attempt = 0; attempt < 3 && !m_server.WaitForTranscript(sent, 0); ++attempt)
    {
        ClickLayout(kHouseFloorX, kHouseFloorY);
        m_server.WaitForTranscript(sent, 3000);
    }
    if (!m_server.WaitForTranscript(sent, 0))
        return Fail("the floor click was not sent as a walk target");
    return true;
}

bool ClientRoad::LeaveHouseRoom()
{
    // A house room left before has traced the same switch.
    const std::string asked = "stage 8 -> 5";
    const size_t before = CountLines(asked);
    const auto left = [&] { return CountLines(asked) > before; };
    for (int attempt = 0; attempt < 5 && !left(); ++attempt)
    {
        ClickLayout(kRoomBackX, kRoomBackY);
        // The master is asked first.
        if (!WaitUntil(left, 1500) && WaitUntil([this] { return ShowsQuestionBox(); }, 3000))
            ClickLayout(kBoxYesX, kBoxButtonY);
        WaitUntil(left, 3000);
    }
    if (!left())
        return Fail("btBack did not leave the house room");
    if (!WaitUntil([this] { return ShowsLobby(); }, 30000))
        return Fail("the lobby did not show again");
    return true;
}

bool ClientRoad::EnterChatChannel()
{
    if (!m_newGui)
        return Fail("the chat channel is chosen in the second lobby only");
    // The default script's chat channel is the game server "chat0": its lobby asks for its rooms.
    const auto entered = [this] {
        const std::string transcript = m_server.ReadTranscript();
        for (size_t at = transcript.find("chat0#"); at != std::string::npos; at = transcript.find("chat0#", at + 1))
        {
            // The line's rest (substr takes what there is when no line end follows).
            const size_t end = transcript.find('\n', at);
            if (transcript.substr(at, end - at).find("kFilteredRoomListRequest 5100") != std::string::npos)
                return true;
        }
        return false;
    };
    for (int attempt = 0; attempt < 5 && !entered(); ++attempt)
    {
        ClickLayout(kChatChannelX, kChatChannelY);
        WaitUntil(entered, 5000);
    }
    if (!entered())
        return Fail("btChannel00 did not enter the chat channel");
    return true;
}

bool ClientRoad::MakeOwnHouseRoom()
{
    if (!EnterChatChannel())
        return false;
    // A house room joined before has traced the same switch and had its member list.
    const std::string asked = "stage 5 -> 8";
    const size_t before = CountLines(asked);
    const auto memberLists = [this] {
        const std::string transcript = m_server.ReadTranscript();
        size_t count = 0;
        for (size_t at = transcript.find("kRoomUserList 5012"); at != std::string::npos;
             at = transcript.find("kRoomUserList 5012", at + 1))
            ++count;
        return count;
    };
    const size_t listsBefore = memberLists();
    for (int attempt = 0; attempt < 5 && CountLines(asked) == before; ++attempt)
    {
        ClickLayout(kMakeChatRoomX, m_newGui ? kMakeChatRoomNewGuiY : kMakeChatRoomClassicY);
        // Typed before the popup shows, the name would go nowhere and a game room be made.
        if (!WaitUntil([this] { return Near(LayoutPixel(kChatRoomPanelX, kChatRoomPanelY), kChatRoomPanel, 12); }, 5000))
            continue;
        ClickLayout(kChatRoomNameX, kChatRoomNameY);
        // Whatever name the box holds is erased first (the box takes character 8 as a backspace).
        m_client.TypeText(std::string(kRoomNameErasures, '\b') + kOwnHouseRoomName);
        ClickLayout(kChatRoomHouseX, kChatRoomHouseY);
        ClickLayout(kMakeChatRoomOkX, kMakeChatRoomOkY);
        WaitUntil([&] { return CountLines(asked) > before; }, 3000);
    }
    if (CountLines(asked) == before)
        return Fail("the chat-room popup did not make the own house room");
    if (!WaitUntil([this] { return ShowsHouseRoom(); }, 30000))
        return Fail("the own house room did not show");
    if (!WaitUntil([&] { return memberLists() > listsBefore; }, 10000))
        return Fail("the own house room's member list did not come");
    return true;
}

bool ClientRoad::ShowsQuestList()
{
    return Near(LayoutPixel(kQuestPanelX, kQuestPanelY), kQuestPanel, 12) &&
           Near(LayoutPixel(kQuestMakeFaceX, kQuestMakeY), kQuestMakeFace, 12);
}

bool ClientRoad::OpenQuestList()
{
    for (int attempt = 0; attempt < 5 && !ShowsQuestList(); ++attempt)
    {
        ClickLayout(kQuestListX, kQuestListY);
        WaitUntil([this] { return ShowsQuestList(); }, 2000);
    }
    if (!ShowsQuestList())
        return Fail("btQuestList did not open the quest list with a quest to start");
    return true;
}

bool ClientRoad::StartFirstQuest()
{
    const char* sent = "kDungeonGateOpen 9800";
    for (int attempt = 0; attempt < 3 && !m_server.WaitForTranscript(sent, 0); ++attempt)
    {
        ClickLayout(kQuestMakeX, kQuestMakeY);
        if (WaitUntil([this] { return ShowsQuestionBox(); }, 5000))
            ClickLayout(kBoxYesX, kBoxButtonY);
        m_server.WaitForTranscript(sent, 3000);
    }
    if (!m_server.WaitForTranscript(sent, 0))
        return Fail("the quest's start and Yes did not ask for a dungeon gate");
    if (!m_server.WaitForTranscript("kDungeonGateOpened 9801", 5000))
        return Fail("the server did not open the gate");
    return true;
}

bool ClientRoad::WalkIntoDungeonGate()
{
    const char* entered = "on a random floor";
    for (int attempt = 0; attempt < 3 && !m_client.HasLine(entered); ++attempt)
    {
        // With Left Shift held the picked cell is the walk target as it is (without, the room
        // asks for the member's own cell).
        m_client.HoldKey(kLeftShift, true);
        ClickLayout(kGateX, kGateY);
        m_client.HoldKey(kLeftShift, false);
        if (m_server.WaitForTranscript("kMapChangeRequest 6410", 5000))
            m_client.WaitForLine(entered, 5000);
    }
    if (!m_server.WaitForTranscript("kMapChangeRequest 6410", 0))
        return Fail("the own member did not step onto the gate");
    if (!m_client.HasLine(entered))
        return Fail("the server's change of map did not take the own member onto the random floor");
    return true;
}

int ClientRoad::DungeonMonsterPixels()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int green = 0;
    for (int y = kHouseSceneTop; y < kHouseSceneBottom; y += 2)
    {
        for (int x = kHouseSceneLeft; x < kHouseSceneRight; x += 2)
        {
            // The own member's costume has a green of the same shade.
            if (x >= kOwnMemberLeft && x < kOwnMemberRight)
                continue;
            const uint32_t colour = LayoutPixelIn(shot, x, y);
            const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
            if (g >= kSpriteGreenLeast && g >= r + kSpriteGreenLead && g >= b + kSpriteGreenLead)
                ++green;
        }
    }
    return green;
}

int ClientRoad::DungeonFloorPixels()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int lit = 0;
    for (int y = kHouseSceneTop; y < kHouseSceneBottom; y += 2)
    {
        for (int x = kHouseSceneLeft; x < kHouseSceneRight; x += 2)
        {
            const uint32_t colour = LayoutPixelIn(shot, x, y);
            const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
            const bool green = g >= kSpriteGreenLeast && g >= r + kSpriteGreenLead && g >= b + kSpriteGreenLead;
            if (r + g + b > kBlackSum && !green)
                ++lit;
        }
    }
    return lit;
}

bool ClientRoad::WaitForDungeonView(DWORD timeoutMs)
{
    int floor = 0;
    int sprite = 0;
    const bool shown = WaitUntil(
        [&] {
            floor = DungeonFloorPixels();
            sprite = DungeonMonsterPixels();
            return floor >= kLitFloorPixels && sprite >= kSpritePixels;
        },
        timeoutMs);
    if (!shown)
        return Fail("the random floor showed " + std::to_string(floor) + " lit pixels and " + std::to_string(sprite) +
                    " of a moss sprite");
    return true;
}

bool ClientRoad::LeaveChatRoom()
{
    const std::string asked = "stage 7 -> 5";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kRoomBackX, kRoomBackY);
        if (WaitUntil([this] { return ShowsQuestionBox(); }, 5000))
            ClickLayout(kBoxYesX, kBoxButtonY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack and Yes did not leave the chat room");
    if (!WaitUntil([this] { return ShowsLobby(); }, 30000))
        return Fail("the lobby did not show again");
    return true;
}

bool ClientRoad::IsNear(uint32_t a, uint32_t b)
{
    return Near(a, b, 12);
}

bool ClientRoad::ShowsSingleMode()
{
    return Near(LayoutPixel(kSingleModeSeaX, kSingleModeSeaY), kSingleModeSea, 12);
}

bool ClientRoad::EnterSingleMode()
{
    // Counted: the single mode may have been entered before.
    const std::string asked = "stage 3 -> 17";
    const size_t before = CountLines(asked);
    if (!WaitUntil([this] { return Near(LayoutPixel(kMainMenuBackdropX, kMainMenuBackdropY), kMainMenu2Backdrop, 3); }, 10000))
        return Fail("the second main menu's fade-in did not end");
    for (int attempt = 0; attempt < 5 && CountLines(asked) == before; ++attempt)
    {
        ClickLayout(kSingleplayerX, kSingleplayerY);
        WaitUntil([this, &asked, before] { return CountLines(asked) > before; }, 3000);
    }
    if (CountLines(asked) == before)
        return Fail("btSingleplayer did not ask for the single mode");
    if (!WaitUntil([this] { return ShowsSingleMode(); }, 30000))
        return Fail("the single mode did not show");
    return true;
}

bool ClientRoad::LeaveSingleMode()
{
    const std::string asked = "stage 17 -> 3";
    const size_t before = CountLines(asked);
    for (int attempt = 0; attempt < 5 && CountLines(asked) == before; ++attempt)
    {
        ClickLayout(kSingleModeBackX, kSingleModeBackY);
        WaitUntil([this, &asked, before] { return CountLines(asked) > before; }, 3000);
    }
    if (CountLines(asked) == before)
        return Fail("btBack did not leave the single mode");
    if (!WaitUntil([this] { return ShowsMainMenu(); }, 30000))
        return Fail("the main menu did not show again");
    return true;
}

bool ClientRoad::ShowsHouse()
{
    return Near(LayoutPixel(kHouseBarX, kHouseBarY), kHouseTopBar, 12);
}

bool ClientRoad::EnterHouse()
{
    const std::string asked = "stage 3 -> 15";
    if (!WaitUntil([this] { return Near(LayoutPixel(kMainMenuBackdropX, kMainMenuBackdropY), kMainMenu2Backdrop, 3); }, 10000))
        return Fail("the second main menu's fade-in did not end");
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kMyHomeX, kMyHomeY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btMyHome did not ask for the house");
    if (!WaitUntil([this] { return ShowsHouse(); }, 30000))
        return Fail("the house did not show");
    if (!m_server.WaitForTranscript("kHouseFurnitureList 9551", 10000))
        return Fail("the house's arrangement did not come");
    return true;
}

bool ClientRoad::MoveHousePiece(int clickX, int clickY, int watchX, int watchY, int toX, int toY)
{
    // A held piece is drawn translucent, so the watched point of it changes colour; a click the
    // client's input missed is made again.
    const uint32_t standing = LayoutPixel(watchX, watchY);
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt)
    {
        ClickLayout(clickX, clickY);
        held = WaitUntil([&] { return !Near(LayoutPixel(watchX, watchY), standing, 12); }, 2000);
    }
    if (!held)
        return Fail("the click did not pick the house's piece up");
    // The piece follows the pointer away from the watched point, then a click puts it down. Once
    // down it no longer follows: the pointer back over its old place leaves that place bare.
    PointAtLayout(toX, toY);
    if (!WaitUntil([&] { return !Near(LayoutPixel(watchX, watchY), standing, 12); }, 2000))
        return Fail("the held piece did not follow the pointer");
    Sleep(300);
    const uint32_t bare = LayoutPixel(watchX, watchY);
    bool put = false;
    for (int attempt = 0; attempt < 5 && !put; ++attempt)
    {
        PointAtLayout(toX, toY);
        Sleep(300);
        ClickLayout(toX, toY);
        Sleep(500);
        PointAtLayout(clickX, clickY);
        Sleep(800);
        put = Near(LayoutPixel(watchX, watchY), bare, 12);
    }
    if (!put)
        return Fail("the click did not put the house's piece down");
    return true;
}

void ClientRoad::PointAtLayout(int x, int y)
{
    POINT target = { x, y };
    RECT area = {};
    if (GetClientRect(m_client.Window(), &area) && area.right > 0 && area.bottom > 0)
    {
        target.x = x * area.right / kLayoutWidth;
        target.y = y * area.bottom / kLayoutHeight;
    }
    ClientToScreen(m_client.Window(), &target);
    SetCursorPos(target.x, target.y);
}

bool ClientRoad::LeaveHouse()
{
    const std::string asked = "stage 15 -> 3";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kHouseBackX, kHouseBackY);
        if (WaitUntil([this] { return ShowsQuestionBox(); }, 5000))
            ClickLayout(kBoxYesX, kBoxButtonY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack and Yes did not leave the house");
    if (!WaitUntil([this] { return ShowsMainMenu(); }, 30000))
        return Fail("the main menu did not show again");
    return true;
}

bool ClientRoad::ShowsRanking()
{
    return Near(LayoutPixel(kRankingBackX, kRankingBackY), kRankingBackdrop, 12);
}

bool ClientRoad::OpenRanking()
{
    const std::string asked = "stage 5 -> 16";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kRankingX, kRankingY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btRanking did not ask for the ranking");
    if (!WaitUntil([this] { return ShowsRanking(); }, 30000))
        return Fail("the ranking did not show");
    return true;
}

int ClientRoad::ShownRankingRows()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int shown = 0;
    for (int row = 0; row < 10; ++row)
    {
        const int x = kRankingRowX + kRankingRowSpotX;
        const int y = kRankingRowY + row * kRankingRowStep + kRankingRowSpotY;
        if (Near(shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight), kRankingRowPanel, 12))
            ++shown;
    }
    return shown;
}

uint32_t ClientRoad::RankingRowEmblem(int row)
{
    return LayoutPixel(kRankingRowX + kRankingEmblemX, kRankingRowY + row * kRankingRowStep + kRankingRowSpotY);
}

bool ClientRoad::ShowsOwnRanking()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return false;
    return HasInk(shot, kOwnRankLeft, kOwnRankTop, kOwnRankRight, kOwnRankBottom, kRankingPlate, 96);
}

void ClientRoad::ClickRankingNextPage()
{
    ClickLayout(kRankingNextX, kRankingNextY);
}

bool ClientRoad::LeaveRanking()
{
    const std::string asked = "stage 16 -> 5";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kRankingLeaveX, kRankingLeaveY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack did not leave the ranking");
    if (!WaitUntil([this] { return ShowsLobby(); }, 30000))
        return Fail("the lobby did not show again");
    return true;
}

bool ClientRoad::SayInRoom(const std::string& line)
{
    const char* sent = "kRoomChat 6007";
    for (int attempt = 0; attempt < 3 && !m_server.WaitForTranscript(sent, 0); ++attempt)
    {
        ClickLayout(m_newGui ? kRoomChatNewGuiX : kRoomChatX, m_newGui ? kRoomChatNewGuiY : kRoomChatY);
        m_client.TypeText(line);
        m_client.TypeText("\r");
        m_server.WaitForTranscript(sent, 5000);
    }
    if (!m_server.WaitForTranscript(sent, 0))
        return Fail("the typed chat line was not sent");
    return true;
}

bool ClientRoad::ShowsRoomCard(int column)
{
    if (column < 0 || column > 3)
        return false;
    const int left = m_newGui ? kCardLeftsNewGui[column] : kCardLefts[column];
    const int top = m_newGui ? kCardTopNewGui : kCardTop;
    return Near(LayoutPixel(left + kCardPanelX, top + kCardPanelY), kCardPanel, 12);
}

bool ClientRoad::ShowsReadyMark(int column)
{
    ScreenCapture shot;
    if (column < 0 || column > 3 || !m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return false;
    const int left = m_newGui ? kCardLeftsNewGui[column] : kCardLefts[column];
    const int top = m_newGui ? kCardTopNewGui : kCardTop;
    const uint32_t backdrop = m_newGui ? kGameRoom2Backdrop : kGameRoomBackdrop;
    return HasInk(shot, left + kReadyLeft, top + kReadyTop, left + kReadyRight, top + kReadyBottom, backdrop, 60);
}

int ClientRoad::RoomBubblePixels(int position)
{
    ScreenCapture shot;
    if (position < 0 || position > 3 || !m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    const int* anchor = m_newGui ? kBubbleAnchorsNewGui[position] : kBubbleAnchors[position];
    int white = 0;
    for (int y = anchor[1] - 10; y < anchor[1] + 40; y += 2)
    {
        for (int x = anchor[0] - 10; x < anchor[0] + 120; x += 2)
        {
            if (x >= 0 && y >= 0 && Near(LayoutPixelIn(shot, x, y), 0xF0F0F0, 24))
                ++white;
        }
    }
    return white;
}

bool ClientRoad::ShowsShop()
{
    return Near(LayoutPixel(kShopBackdropX, kShopBackdropY), kShopBackdrop, 12);
}

bool ClientRoad::ShowsPocket()
{
    return Near(LayoutPixel(kPocketBackdropX, kPocketBackdropY), kPocketBackdrop, 12);
}

bool ClientRoad::EnterShop()
{
    const std::string asked = "stage 5 -> 9";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kLobbyShopX, kLobbyShopY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btShop did not ask for the shop");
    if (!WaitUntil([this] { return ShowsShop(); }, 30000))
        return Fail("the shop did not show");
    return true;
}

bool ClientRoad::BuyShopProduct(int tab, int cell)
{
    ClickLayout(kShopTabX + tab * kTabStep, kShopTabY);
    Sleep(300);
    const int buyX = kShopCellBuyX + (cell % 3) * kShopCellStepX;
    const int buyY = kShopCellBuyY + (cell / 3) * kShopCellStepY;
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt)
    {
        ClickLayout(buyX, buyY);
        Sleep(500);
        ClickLayout(kCheckoutOkX, kCheckoutOkY);
        answered = WaitUntil([this] { return ShowsOkBox(); }, 5000);
    }
    if (!answered)
        return Fail("the checkout did not end in a message");
    for (int attempt = 0; attempt < 5 && ShowsOkBox(); ++attempt)
    {
        ClickLayout(kBoxOkX, kBoxButtonY);
        WaitUntil([this] { return !ShowsOkBox(); }, 2000);
    }
    if (ShowsOkBox())
        return Fail("OK did not close the message of the purchase");
    return true;
}

bool ClientRoad::EnterPocket()
{
    const std::string asked = "stage 9 -> 12";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kShopDressRoomX, kShopDressRoomY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btDressRoom did not ask for the pocket");
    if (!WaitUntil([this] { return ShowsPocket(); }, 30000))
        return Fail("the pocket did not show");
    return true;
}

bool ClientRoad::WearPocketItem(int tab, int cell)
{
    ClickLayout(kPocketTabX + tab * kTabStep, kPocketTabY);
    Sleep(300);
    ClickLayout(kPocketCellX + (cell % 4) * kPocketCellStep, kPocketCellY + (cell / 4) * kPocketCellStep);
    Sleep(300);
    return true;
}

bool ClientRoad::LeavePocket()
{
    const std::string asked = "stage 12 -> 9";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kPocketBackX, kPocketBackY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack did not leave the pocket for the shop");
    if (!WaitUntil([this] { return ShowsShop(); }, 30000))
        return Fail("the shop did not show again");
    return true;
}

bool ClientRoad::LeaveShop()
{
    const std::string asked = "stage 9 -> 5";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickLayout(kShopBackX, kShopBackY);
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked))
        return Fail("btBack did not leave the shop");
    if (!WaitUntil([this] { return ShowsLobby(); }, 30000))
        return Fail("the lobby did not show again");
    return true;
}

bool ClientRoad::StartMatch()
{
    const std::string asked = "stage 6 -> 10";
    for (int attempt = 0; attempt < 5 && !m_client.HasLine(asked); ++attempt)
    {
        ClickRoomStart();
        m_client.WaitForLine(asked, 3000);
    }
    if (!m_client.HasLine(asked) || m_client.HasLine(asked + " refused"))
        return Fail("btStart did not lead to the match screen");
    // The intro ends by the members' 6113 or the server's time limit; the first placement follows.
    if (!m_client.WaitForLine("match phase 4", 60000))
        return Fail("the match did not come into play");
    return true;
}

bool ClientRoad::FinishMatch(DWORD timeoutMs)
{
    if (!m_client.WaitForLine("Match result ", timeoutMs))
        return Fail("the match did not end in the own result (6214)");
    if (!m_client.WaitForLine("Match ranking: ", 10000))
        return Fail("the match's ranking (6216) did not come");
    if (!m_client.WaitForLine("match result screen 1", 10000))
        return Fail("the ranking's screen did not open");
    if (!WaitUntil([this] { return ShowsMatchRanking(); }, 3000))
        return Fail("the finishing order did not show");
    return true;
}

bool ClientRoad::ShowsMatchRanking()
{
    return Near(LayoutPixel(kMatchRankRowX, kMatchRankRowY), kMatchRankRow, 12);
}

bool ClientRoad::ShowsMatchDetail()
{
    return Near(LayoutPixel(kMatchDetailX, kMatchDetailY), kMatchDetailPanel, 12);
}

bool ClientRoad::ReachMatchDetail()
{
    if (!m_client.WaitForLine("match result screen 2", 10000))
        return Fail("the ranking did not give way to the result's detail");
    if (!WaitUntil([this] { return ShowsMatchDetail(); }, 3000))
        return Fail("the result's detail did not show");
    return true;
}

bool ClientRoad::ReturnFromMatch(DWORD timeoutMs)
{
    if (!m_client.WaitForLine(ClientDriver::StageLine(10, 6), timeoutMs))
        return Fail("the server's way back (6016) did not leave the match screen");
    if (!WaitUntil([this] { return ShowsGameRoom(); }, 30000))
        return Fail("the game room did not show again");
    return true;
}
