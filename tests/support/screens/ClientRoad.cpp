#include "tests/support/screens/ClientRoad.h"

#include "tests/support/files/TempDirectory.h"
#include "tests/support/net/ScriptedServer.h"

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
// btPet of Gui_Main.xml, below btMultiplayer: the pet lobby.
const int kPetModeY = 416;
const int kBoxNoX = 572;
const int kBoxPanelX = 345, kBoxPanelY = 465;
// The tolerance of a spot of a screen's own layout once its fade has ended.
const int kLayoutTolerance = 12;
// The bounds of the waits: a switch's fade and the screen's layout (a court to load included), a
// click's answer (a traced line, a popup) before the click is made again, a popup's panel once
// the popup was traced open.
const DWORD kScreenWait = 60000;
const DWORD kClickWait = 5000;
// How long a floor click's button is held at most, waiting for the client to take it: several of
// a loaded run's frames, which can each outlast a plain click's 100 ms.
const DWORD kFloorHoldMs = 1500;
const DWORD kPanelWait = 15000;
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
// btCategoryRecipe of Gui_Pocket.xml; btOK of GuiPop_TransMutation.xml, which opens at the
// screen's top left.
const int kPocketRecipeCategoryX = 866, kPocketRecipeCategoryY = 63;
const int kTransmuteOkX = 135, kTransmuteOkY = 213;
const int kCheckoutOkX = 462, kCheckoutOkY = 534;
// A point of the checkout's panel (the theme's, untinted) that none of its controls covers.
const int kCheckoutPanelX = 690, kCheckoutPanelY = 537;
// The lobbies' btMakeRoom (Gui_Lobby_2.xml, Gui_Lobby.xml), the make-room popups centred (340 x 256
// and the classic one's size) with their name box and btOK, and a row's btJoin (GuiCtrl_RoomInfo.xml).
const int kMakeRoomX = 89, kMakeRoomNewGuiY = 95, kMakeRoomClassicY = 111;
const int kRoomNameX = 552, kRoomNameNewGuiY = 278, kRoomNameClassicY = 297;
// More backspaces than a room name has characters.
const int kRoomNameErasures = 32;
const int kMakeRoomOkX = 462, kMakeRoomOkNewGuiY = 490, kMakeRoomOkClassicY = 471;
// A point of each make-room popup's panel (the theme's, untinted) that none of its controls covers.
const int kMakeRoomPanelX = 670, kMakeRoomPanelNewGuiY = 500, kMakeRoomPanelClassicY = 481;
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
// Floor spots far apart, one an attempt: an avatar that a stray click (a retried click of the
// screen before) has already walked near one spot walks to the next.
const int kChatFloorX[] = { 400, 250, 550 }, kChatFloorY[] = { 560, 600, 640 };
// The chat history's lines over the scene's lower left, and the own line's blue (#9696FF) as its
// letters show there, blended into the court at their edges: blue well above red and green.
const int kChatHistoryLeft = 8, kChatHistoryTop = 610, kChatHistoryRight = 400, kChatHistoryBottom = 700;
const int kOwnLineBlueLeast = 128, kOwnLineBlueLead = 40, kOwnLinePixels = 20;
// The house room (Gui_RoomHouse.xml): its plate right of the name, its scene between the house
// level and the chat line left of the member cards, and a point of the floor below the own member
// (the view looks down on it from behind) clear of every control.
const int kHousePlateX = 410, kHousePlateY = 33;
const int kHouseSceneLeft = 0, kHouseSceneTop = 66, kHouseSceneRight = 800, kHouseSceneBottom = 630;
const int kHouseFloorX = 512, kHouseFloorY = 520;
// The second lobby's btChannel00, the chat channels' (type 0), and the step to the next type's.
const int kChatChannelX = 915, kChatChannelY = 152, kChannelStep = 28;
// The lobbies' btMakeChatRoom, and the chat-room popup (GuiPop_MakeChatRoom.xml, centred): its
// name box, the house choice and btOK.
const int kMakeChatRoomX = 229, kMakeChatRoomNewGuiY = 95, kMakeChatRoomClassicY = 111;
const int kChatRoomNameX = 552, kChatRoomNameY = 293;
const int kChatRoomHouseX = 475, kChatRoomHouseY = 377;
const int kMakeChatRoomOkX = 462, kMakeChatRoomOkY = 475;
const int kChatRoomPanelX = 642, kChatRoomPanelY = 331;
const char* const kOwnHouseRoomName = "My Room ^.~";
// The house room's btQuestList, and the quest list (GuiPop_QuestList.xml, centred): a point of
// its panel (the theme's panel inside, #384450) below the rows, and the first row's start button
// (GuiCtrl_QuestInfo.xml, the plain button's grey face) with a point of its face left of its label.
const int kQuestListX = 685, kQuestListY = 743;
const int kQuestPanelX = 330, kQuestPanelY = 545;
const uint32_t kQuestPanel = ClientRoad::kThemePanel, kQuestMakeFace = 0xC8C8C8;
const int kQuestMakeX = 650, kQuestMakeY = 256, kQuestMakeFaceX = 610;
// The own house room's view of the floor, centred on the own member: the cell under it, one
// column across (the dungeon gate opens right of the start cell (8, 10)) and two rows down (the
// hut's way out, two cells south of the start). A walk to an interior cell is aimed from the cell
// the member rests on, so one that went astray (a click while the view still moved) is followed
// by one that reaches the cell. On the random floor, the pixels (of every second row and column of
// the scene) the lit tiles fill at least, and those of a moss sprite's green in view.
const int kOwnCellX = 512, kOwnCellY = 568;
const int kOwnStartCol = 8, kOwnStartRow = 10;
const int kHouseColumnAcross = 178, kHouseTwoRowsDown = 103;
const int kLitFloorPixels = 2000, kSpritePixels = 20;
// The moss sprite's green body (data/Res/MapRes/Monster/Slime01_Body.draw) as lit on screen: green
// well above red and blue.
const int kSpriteGreenLead = 40, kSpriteGreenLeast = 80;
// The band of the scene the own member stands in, the view centred on it.
const int kOwnMemberLeft = 400, kOwnMemberRight = 600;
// Darker than this (the sum of the channels) counts as the black around a floor.
const int kBlackSum = 60;
// The yard of the house room "Ria's house" (data/Res/House/Level01), the view resting on the own
// member on its stand (12, 10): the cells east and west of it.
const int kYardEastX = 641, kYardWestX = 383, kYardRowY = 550;
const WORD kKeyD = 0x20;
const char* const kOwnRest = "house room: the own member rests on ";
const char* const kOwnFree = "house room: the own member is free again";
// Where the view, resting on the float four cells south of the stand, shows the float's red
// (data/Res/MapRes/EventRes/Mesh00/Float_Red.draw, #E82818, lit or shaded): below the middle.
const int kFloatLeft = 452, kFloatTop = 550, kFloatRight = 572, kFloatBottom = 690;
const int kFloatRedLeast = 140, kFloatRedLead = 70, kFloatPixels = 6;
// The rhythm game over the scene's top (data/Res/Script/ETC/TaikoInfo.xml: its frame at 212, 40,
// 600 x 93, its drum at 296, 54, 64 x 64; data/Res/GuiRes/Ingame01/InGameGUIQuest01.draw): the
// frame's left edge, and the drum's red skin.
const uint32_t kTaikoFrameEdge = 0x5A2E0E;
const int kTaikoEdgeX = 215, kTaikoEdgeTop = 70, kTaikoEdgeBottom = 130;
const int kTaikoDrumLeft = 312, kTaikoDrumTop = 70, kTaikoDrumRight = 344, kTaikoDrumBottom = 102;
const int kTaikoDrumRedLeast = 120, kTaikoDrumRedLead = 60, kTaikoDrumPixels = 40;
// The talk window (GuiPop_QuestMsg.xml, 600 x 220, centred): a spot of its panel (the theme's,
// #384450) between the left portrait and the text, and its btOK.
const int kTalkPanelX = 412, kTalkPanelY = 374;
const int kTalkOkX = 757, kTalkOkY = 466;
// The game rooms' chat boxes (Gui_RoomGame.xml, Gui_RoomGame_2.xml) and the top-left corners of
// each position's newest speech bubble (the rooms' bubble anchors), whose middle is white
// (data/Res/GuiRes/ETC/BubbleBox_Back.draw).
const int kRoomChatX = 300, kRoomChatY = 696, kRoomChatNewGuiX = 198, kRoomChatNewGuiY = 702;
const int kBubbleAnchors[4][2] = { { 260, 264 }, { 664, 264 }, { 60, 235 }, { 864, 235 } };
const int kBubbleAnchorsNewGui[4][2] = { { 215, 220 }, { 410, 220 }, { 20, 220 }, { 605, 220 } };
// The game rooms' cards from the left (Gui_RoomGame.xml, Gui_RoomGame_2.xml; 150 x 264): a spot
// of an occupied card's character panel (GuiCtrl_CharCard.xml, the theme's panel inside) and the
// ready mark's label (GuiCtrl_RoomCharCard.xml) on the room's backdrop.
const int kCardLefts[4] = { 40, 240, 640, 840 }, kCardTop = 330;
const int kCardLeftsNewGui[4] = { 10, 205, 400, 595 }, kCardTopNewGui = 280;
const int kCardPanelX = 17, kCardPanelY = 150;
const uint32_t kCardPanel = ClientRoad::kThemePanel;
const int kReadyLeft = 4, kReadyTop = 24, kReadyRight = 44, kReadyBottom = 40;
// The match screen (Gui_InGame.xml): a spot of the finishing order's first row right of its texts
// (GuiCtrl_GameResultRank.xml: the theme's panel inside, #384450, tinted 40,60,90) and of the
// local player's result panel right of its values (GuiCtrl_GameResultDetail.xml, untinted).
const int kMatchRankRowX = 990, kMatchRankRowY = 140;
const uint32_t kMatchRankRow = 0x09101C;
const int kMatchDetailX = 994, kMatchDetailY = 460;
const uint32_t kMatchDetailPanel = ClientRoad::kThemePanel;
// The ranking (Gui_Ranking.xml): btRanking of both lobbies, a spot of the backdrop right of the
// rows, the first row's corner and the step between rows, a spot of a row's panel clear of its
// texts, its emblem's middle, the band behind the rows (data/Res/GuiRes/Ranking.draw) and the
// row panel's inside (Common.draw), the own-ranking line on its light plate, btNextPage, btBack.
const int kRankingX = 319, kRankingY = 64;
const int kRankingBackX = 960, kRankingBackY = 400;
const int kRankingRowX = 400, kRankingRowY = 132, kRankingRowStep = 30;
const int kRankingRowSpotX = 80, kRankingRowSpotY = 12, kRankingEmblemX = 58;
const uint32_t kRankingRowPanel = ClientRoad::kThemePanel;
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
const int kLocationFaces[3][2] = { { 238, 575 }, { 388, 635 }, { 528, 575 } };
// The map-mode popup (GuiPop_MapGameMode.xml, 380 x 454, centred): btStart, and a point of its
// panel (the theme's, untinted) that none of its controls covers.
const int kMapStartX = 547, kMapStartY = 589;
const int kMapPanelX = 690, kMapPanelY = 560;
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

// A colour as #RRGGBB; "no picture" for the value LayoutPixel gives when the display could not
// be read.
std::string Hex(uint32_t colour)
{
    if (colour == 0xFFFFFFFF)
        return "no picture";
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(colour & 0xFFFFFF));
    return text;
}

std::string At(int x, int y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A line as a failure quotes it, without its line end.
std::string Quoted(const std::string& line)
{
    const size_t end = line.find('\n');
    return "\"" + line.substr(0, end) + "\"";
}

size_t CountIn(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The exact line of a switch, its line end included, so "stage 5 -> 1" is not found in
// "stage 5 -> 16" nor a refusal counted.
std::string SwitchLine(int from, int to)
{
    return ClientDriver::StageLine(from, to) + "\n";
}

std::string ShownLine(int stage)
{
    return "stage " + std::to_string(stage) + " shown\n";
}

}

bool ClientRoad::Fail(const std::string& why)
{
    m_failure = why + (m_client.HasExited() ? " (the client has ended)" : "") + "\nclient:\n" + m_client.ErrorText() +
                "\ndevelopment server:\n" + m_server.ReadTranscript();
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
    std::string arguments = "--config Save/Config.ini --transcript devserver-transcript.txt --idle 120000";
    if (m_serverLifetime != 0)
        arguments += " --lifetime " + std::to_string(m_serverLifetime);
    if (!m_serverArguments.empty())
        arguments += " " + m_serverArguments;
    if (!m_server.Start(folder, scriptPath, arguments))
        return Fail("the development server did not start: " + m_server.GetOutput());
    m_ownServer = true;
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
    if (!WriteConfigValue("UseNewGUI", on ? "1" : "0"))
        return false;
    m_newGui = on;
    return true;
}

bool ClientRoad::WriteConfigValue(const char* key, const char* value)
{
    const std::string configPath = m_folder + "/Save/Config.ini";
    std::string config = TempDirectory::ReadFile(configPath);
    if (!SetIniValue(&config, key, value))
        return Fail(std::string("Save/Config.ini has no ") + key);
    FILE* file = std::fopen(configPath.c_str(), "wb");
    if (file == nullptr)
        return Fail("Save/Config.ini could not be written");
    std::fwrite(config.data(), 1, config.size(), file);
    std::fclose(file);
    return true;
}

bool ClientRoad::StartClient()
{
    // The client inherits the variables; this process gets its own values back at once.
    bool started = false;
    {
        ScopedVariable matchInput("KORVEL_MATCH_INPUT", m_matchInput.empty() ? nullptr : m_matchInput.c_str());
        ScopedVariable questSwitch("KORVEL_QUEST_SWITCH", m_questSwitch ? "1" : nullptr);
        ScopedVariable resourceCounts("KORVEL_RESOURCE_COUNTS", m_resourceCounts ? "1" : nullptr);
        started = m_client.Start(m_folder);
    }
    if (!started)
        return Fail("the client's window did not show");
    return true;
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

POINT ClientRoad::LayoutToClient(int x, int y)
{
    RECT area = {};
    if (!GetClientRect(m_client.Window(), &area) || area.right <= 0 || area.bottom <= 0)
        return POINT{ x, y };
    return POINT{ x * area.right / kLayoutWidth, y * area.bottom / kLayoutHeight };
}

void ClientRoad::ClickLayout(int x, int y)
{
    const POINT at = LayoutToClient(x, y);
    m_client.Click(at.x, at.y);
}

void ClientRoad::ClickLayoutHeld(int x, int y, const std::function<bool()>& taken)
{
    const POINT at = LayoutToClient(x, y);
    m_client.ClickHeld(at.x, at.y, taken, kFloorHoldMs);
}

bool ClientRoad::WaitUntil(const std::function<bool()>& shown, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        if (shown())
            return true;
        if (GetTickCount() - start >= timeoutMs || m_client.HasExited())
            return false;
        Sleep(100);
    }
}

bool ClientRoad::ShowsSpot(const LayoutSpot& spot)
{
    return Near(LayoutPixel(spot.x, spot.y), spot.colour, spot.tolerance);
}

std::string ClientRoad::DescribeSpot(const LayoutSpot& spot)
{
    return "awaited " + Hex(spot.colour) + " (within " + std::to_string(spot.tolerance) + ") at " + At(spot.x, spot.y) +
           " of the layout, saw " + Hex(LayoutPixel(spot.x, spot.y));
}

bool ClientRoad::WaitForSpot(const LayoutSpot& spot, const std::string& what, DWORD timeoutMs)
{
    if (WaitUntil([this, &spot] { return ShowsSpot(spot); }, timeoutMs))
        return true;
    return Fail(what + " did not show: " + DescribeSpot(spot));
}

size_t ClientRoad::CountLines(const std::string& line) const
{
    return CountIn(m_client.ErrorText(), line);
}

size_t ClientRoad::CountTranscript(const std::string& text) const
{
    return CountIn(m_server.ReadTranscript(), text);
}

std::string ClientRoad::LastLineAfter(const std::string& prefix) const
{
    const std::string text = m_client.ErrorText();
    const size_t at = text.rfind(prefix);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + prefix.size();
    return text.substr(start, text.find('\n', start) - start);
}

bool ClientRoad::WaitForLineSince(const std::string& line, size_t from, DWORD timeoutMs)
{
    return WaitUntil([this, &line, from] { return m_client.ErrorText().find(line, from) != std::string::npos; },
                     timeoutMs);
}

bool ClientRoad::ClickUntilLine(int x, int y, const std::string& line, const std::string& what, int attempts)
{
    const size_t before = CountLines(line);
    const auto traced = [this, &line, before] { return CountLines(line) > before; };
    for (int attempt = 0; attempt < attempts && !traced(); ++attempt)
    {
        ClickLayout(x, y);
        WaitUntil(traced, kClickWait);
    }
    if (traced())
        return true;
    return Fail(what + ": awaited the line " + Quoted(line) + " after " + std::to_string(attempts) + " clicks at " +
                At(x, y));
}

bool ClientRoad::ClickUntilAsked(int x, int y, const std::string& request, const std::string& line,
                                 const std::string& what, DWORD timeoutMs)
{
    const size_t before = CountLines(line);
    const size_t asked = m_ownServer ? CountTranscript(request) : 0;
    const auto traced = [this, &line, before] { return CountLines(line) > before; };
    const auto taken = [&] { return traced() || (m_ownServer && CountTranscript(request) > asked); };
    for (int attempt = 0; attempt < 5 && !taken(); ++attempt)
    {
        ClickLayout(x, y);
        WaitUntil(taken, kClickWait);
    }
    if (!taken())
        return Fail(what + ": awaited the request " + Quoted(request) + " in the server's transcript or the line " +
                    Quoted(line) + " after 5 clicks at " + At(x, y));
    if (!WaitUntil(traced, timeoutMs))
        return Fail(what + ": the server had the request " + Quoted(request) + ", but the client did not trace " +
                    Quoted(line));
    return true;
}

int ClientRoad::CurrentStage() const
{
    const std::string text = m_client.ErrorText();
    int current = -1;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        int from = 0;
        int to = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "stage %d -> %d%n", &from, &to, &used) == 2 && size_t(used) == line.size())
            current = to;
        start = end + 1;
    }
    return current;
}

bool ClientRoad::WaitForStageShown(int stage, DWORD timeoutMs)
{
    const std::string entered = " -> " + std::to_string(stage) + "\n";
    const auto shown = [this, &entered, stage]
    {
        if (CurrentStage() != stage)
            return false;
        const std::string text = m_client.ErrorText();
        return text.find(ShownLine(stage), text.rfind(entered)) != std::string::npos;
    };
    if (WaitUntil(shown, timeoutMs))
        return true;
    const int current = CurrentStage();
    return Fail("the fade into stage " + std::to_string(stage) + " did not end: awaited the line " +
                Quoted(ShownLine(stage)) + " after the switch into it; the client is on stage " +
                std::to_string(current));
}

bool ClientRoad::ReachScreen(int stage, const std::string& screen, const std::function<bool()>& shows,
                             const std::function<std::string()>& seen, DWORD timeoutMs)
{
    if (!WaitForStageShown(stage, timeoutMs))
        return false;
    if (WaitUntil(shows, timeoutMs))
        return true;
    return Fail(screen + " did not show: " + seen());
}

bool ClientRoad::ReachScreen(int stage, const std::string& screen, const LayoutSpot& spot, DWORD timeoutMs)
{
    return ReachScreen(
        stage, screen, [this, spot] { return ShowsSpot(spot); }, [this, spot] { return DescribeSpot(spot); },
        timeoutMs);
}

ClientRoad::LayoutSpot ClientRoad::MainMenuSpot() const
{
    return { kMainMenuBackdropX, kMainMenuBackdropY, m_newGui ? kMainMenu2Backdrop : kMainMenuBackdrop,
             kLayoutTolerance };
}

ClientRoad::LayoutSpot ClientRoad::GameRoomSpot() const
{
    return { kRoomBackdropX, kRoomBackdropY, m_newGui ? kGameRoom2Backdrop : kGameRoomBackdrop, kLayoutTolerance };
}

uint32_t ClientRoad::MainMenuBackdropAt(int y) const
{
    const uint32_t top = m_newGui ? kMainMenu2BackdropTop : kMainMenuBackdropTop;
    const uint32_t bottom = m_newGui ? kMainMenu2BackdropBottom : kMainMenuBackdropBottom;
    // The row of the 64 the pixel's middle falls on, between the rows' middles.
    const double row = std::min(63.0, std::max(0.0, (y + 0.5) * 64.0 / kLayoutHeight - 0.5));
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double from = double((top >> shift) & 0xFF);
        const double to = double((bottom >> shift) & 0xFF);
        colour |= uint32_t(from + (to - from) * row / 63.0 + 0.5) << shift;
    }
    return colour;
}

bool ClientRoad::ShowsLogin()
{
    return ShowsSpot({ kLoginPanelX, kLoginPanelY, kLoginPanel, 24 });
}

bool ClientRoad::ShowsCharSelect()
{
    return ShowsSpot({ kCharSelectPanelX, kCharSelectPanelY, kCharSelectPanel, 24 });
}

bool ClientRoad::ReachLogin(DWORD timeoutMs)
{
    if (!m_skipTitle)
    {
        if (!m_client.WaitForLine(SwitchLine(-1, 4), timeoutMs))
            return Fail("the logo screen was not reached: awaited the line " + Quoted(SwitchLine(-1, 4)));
        if (!m_client.PressKeyUntilLine(kSpace, SwitchLine(4, 1), timeoutMs))
            return Fail("Space did not end the logo screen: awaited the line " + Quoted(SwitchLine(4, 1)));
    }
    else if (!m_client.WaitForLine(SwitchLine(-1, 1), timeoutMs))
    {
        return Fail("the login screen was not the first: awaited the line " + Quoted(SwitchLine(-1, 1)));
    }
    return ReachScreen(1, "the login panel", { kLoginPanelX, kLoginPanelY, kLoginPanel, 24 }, timeoutMs);
}

bool ClientRoad::SendLogin(const std::string& userId, const std::string& password)
{
    if (!WaitForStageShown(1, kScreenWait))
        return false;
    const std::string asked = SwitchLine(1, 2);
    const size_t loginsBefore = m_ownServer ? CountTranscript("<- kLogin 4001") : 0;
    ClickLayout(kUserIdX, kUserIdY);
    m_client.TypeText(userId);
    m_client.PressKey(kTab);
    // The password box by the mouse too, should Tab not have reached the id box.
    ClickLayout(kPasswordX, kPasswordY);
    m_client.TypeText(password);
    m_client.PressKey(kEnter);
    // Enter sends the login from the password box; should the box not have taken it, btLogin does.
    const auto sent = [&]
    { return m_client.HasLine(asked) || (m_ownServer && CountTranscript("<- kLogin 4001") > loginsBefore); };
    if (!WaitUntil(sent, 10000))
        ClickLayout(kLoginX, kLoginY);
    return !m_ownServer || WaitUntil(sent, 10000) || Fail("the login did not go out");
}

bool ClientRoad::LogIn(const std::string& userId, const std::string& password)
{
    if (!SendLogin(userId, password))
        return false;
    const std::string asked = SwitchLine(1, 2);
    if (!m_client.WaitForLine(asked, 30000))
        return Fail("the login did not lead to the character selection: awaited the line " + Quoted(asked));
    return ReachScreen(2, "the character selection's panel",
                       { kCharSelectPanelX, kCharSelectPanelY, kCharSelectPanel, 24 }, kScreenWait);
}

bool ClientRoad::ShowsButtonFace(int x, int y)
{
    const uint32_t colour = LayoutPixel(x, y);
    for (uint32_t face : kButtonFaces)
    {
        if (Near(colour, face, kLayoutTolerance))
            return true;
    }
    return false;
}

std::string ClientRoad::DescribeButtonFace(int x, int y)
{
    return "awaited the theme's button face " + Hex(kButtonFaces[0]) + " or " + Hex(kButtonFaces[1]) + " at " +
           At(x, y) + ", saw " + Hex(LayoutPixel(x, y));
}

bool ClientRoad::ShowsQuestionBox()
{
    // The box's panel too: its buttons' row crosses the main menus' character view.
    return ShowsButtonFace(kBoxYesFaceX, kBoxFaceY) && ShowsButtonFace(kBoxNoFaceX, kBoxFaceY) &&
           ShowsSpot({ kBoxPanelX, kBoxPanelY, kThemePanel, kLayoutTolerance });
}

bool ClientRoad::ShowsOkBox()
{
    // The OK button lies where a question's Yes button reaches too.
    return ShowsButtonFace(kBoxOkFaceX, kBoxFaceY) && !ShowsButtonFace(kBoxYesFaceX, kBoxFaceY) &&
           ShowsSpot({ kBoxPanelX, kBoxPanelY, kThemePanel, kLayoutTolerance });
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
        return Fail("the model choice did not open: " + DescribeButtonFace(kModelOkFaceX, kModelOkFaceY));
    const size_t modelsBefore = CountTranscript("kSelectModel 4126");
    const auto modelSent = [&] { return CountTranscript("kSelectModel 4126") > modelsBefore; };
    for (int attempt = 0; attempt < 5 && !modelSent(); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kModelOkX, kModelOkY);
            WaitUntil([&] { return ShowsQuestionBox() || modelSent(); }, kClickWait);
        }
        if (ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            WaitUntil(modelSent, kClickWait);
        }
    }
    if (!modelSent())
        return Fail("the model choice's OK and Yes did not send the model: awaited \"kSelectModel 4126\" in the "
                    "server's transcript; the question's " +
                    DescribeButtonFace(kBoxYesFaceX, kBoxFaceY));
    // The reply opens the nickname popup and the box "MSG_CHAR_SELECTED" together. The box may lie
    // hidden under the popup, yet it takes every click until its OK is clicked.
    if (!WaitUntil([this] { return ShowsOkBox() || ShowsNickNamePopup(); }, 15000))
        return Fail("neither the chosen model's box nor the nickname popup showed: the box's OK " +
                    DescribeButtonFace(kBoxOkFaceX, kBoxFaceY) + "; the nickname box awaited " + Hex(kEditBoxWhite) +
                    " at " + At(kNickNameX, kNickNameY) + ", saw " + Hex(LayoutPixel(kNickNameX, kNickNameY)));
    ClickLayout(kBoxOkX, kBoxButtonY);
    if (!WaitUntil([this] { return ShowsNickNamePopup(); }, 15000))
        return Fail("the nickname popup did not open: awaited " + Hex(kEditBoxWhite) + " at " +
                    At(kNickNameX, kNickNameY) + ", saw " + Hex(LayoutPixel(kNickNameX, kNickNameY)));
    ClickLayout(kNickNameX, kNickNameY);
    m_client.TypeText(name);
    if (!WaitUntil([this] { return ShowsTypedNickName(); }, 15000))
        return Fail("the typed nickname did not show in its box: awaited ink on " + Hex(kEditBoxWhite) + " in " +
                    At(kNickTextLeft, kNickTextTop) + " - " + At(kNickTextRight, kNickTextBottom));
    const size_t createsBefore = CountTranscript("kCreateCharacter 4123");
    const auto created = [&] { return CountTranscript("kCreateCharacter 4123") > createsBefore; };
    for (int attempt = 0; attempt < 5 && !created(); ++attempt)
    {
        ClickLayout(kCreateX, kCreateY);
        WaitUntil(created, kClickWait);
    }
    if (!created())
        return Fail("btCreate did not send the nickname: awaited \"kCreateCharacter 4123\" in the server's transcript");
    if (!WaitUntil([this] { return ShowsOkBox(); }, 15000))
        return Fail("the new character's box did not show: its OK " + DescribeButtonFace(kBoxOkFaceX, kBoxFaceY));
    for (int attempt = 0; attempt < 5 && ShowsOkBox(); ++attempt)
    {
        ClickLayout(kBoxOkX, kBoxButtonY);
        WaitUntil([this] { return !ShowsOkBox(); }, kClickWait);
    }
    if (ShowsOkBox())
        return Fail("OK did not close the new character's box");
    return true;
}

bool ClientRoad::Connect()
{
    if (!WaitForStageShown(2, kScreenWait))
        return false;
    // The channel's log-in comes first: the switch may take a few clicks' time.
    if (!ClickUntilLine(kConnectX, kConnectY, SwitchLine(2, 3), "btConnect did not ask for the main menu", 10))
        return false;
    return ReachScreen(3, "the main menu's backdrop", MainMenuSpot(), kScreenWait);
}

void ClientRoad::ClickConnect()
{
    ClickLayout(kConnectX, kConnectY);
}

void ClientRoad::ClickMessageBoxOk()
{
    ClickLayout(kBoxOkX, kBoxButtonY);
}

bool ClientRoad::ShowsMainMenu()
{
    return ShowsSpot(MainMenuSpot());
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
    if (WaitUntil(
            [this, &seen]
            {
                seen = MainMenuCharacterPixels();
                return seen.figure >= 2000 && seen.racket >= 50;
            },
            timeoutMs))
        return true;
    return Fail("the main menu's view showed no character with its racket: awaited 2000 figure and 50 racket "
                "samples, saw " +
                std::to_string(seen.figure) + " figure, " + std::to_string(seen.racket) + " racket samples");
}

namespace
{

// A point of the main menu's bare backdrop, clear of its character view and its advert panel,
// that all four centred popups cover: the options (500 x 474), the guild window (620 x 460), the
// messenger (420 x 430) and the personal information (520 x 460).
const int kPopupProbeX = 700;
const int kPopupProbeY = 560;

struct MainMenuPopupPlace
{
    // As the client traces it ("popup <name> opened"), and as the road names it.
    const char* traced;
    const char* name;
    // The main menu's button (Gui_Main.xml) and the popup's way out, in layout points.
    int buttonX, buttonY;
    int closeX, closeY;
    // A point of the centred popup's panel that none of its controls covers, and the panel's
    // colour there.
    int panelX, panelY;
    uint32_t panel;
};

// The options are 500 x 474 (btCancel at 400, 440), the guild window 620 x 460 (btClose at 590,
// 8), the messenger 420 x 430 (btClose at 330, 4), the personal information 520 x 460 (btOK at
// 420, 424); their panel points are (438, 413), (430, 406), (405, 85) and (300, 440) of their
// layouts.
const MainMenuPopupPlace kMainMenuPopups[] = {
    { "options", "options", 130, 678, 707, 599, 700, 560, ClientRoad::kThemePanel },
    { "guild", "guild", 580, 678, 803, 173, 632, 560, ClientRoad::kThemePanel },
    { "messenger", "messenger", 280, 678, 672, 183, 707, 254, ClientRoad::kMessengerPanel },
    { "my info", "personal information", 430, 678, 717, 590, 552, 594, ClientRoad::kMyInfoPanel },
};

}

bool ClientRoad::OpenMainMenuPopup(MainMenuPopup popup)
{
    const MainMenuPopupPlace& place = kMainMenuPopups[popup];
    const std::string name = std::string("the ") + place.name + " popup";
    if (!WaitForStageShown(3, kScreenWait))
        return false;
    if (!ClickUntilLine(place.buttonX, place.buttonY, std::string("popup ") + place.traced + " opened\n",
                        "its button did not open " + name))
        return false;
    return WaitForSpot({ place.panelX, place.panelY, place.panel, kLayoutTolerance }, name + "'s panel", kPanelWait);
}

bool ClientRoad::CloseMainMenuPopup(MainMenuPopup popup)
{
    const MainMenuPopupPlace& place = kMainMenuPopups[popup];
    const std::string name = std::string("the ") + place.name + " popup";
    if (!ClickUntilLine(place.closeX, place.closeY, std::string("popup ") + place.traced + " closed\n",
                        "its way out did not close " + name))
        return false;
    return WaitForSpot({ kPopupProbeX, kPopupProbeY, MainMenuBackdropAt(kPopupProbeY), kLayoutTolerance },
                       "the main menu's backdrop where " + name + " stood", kPanelWait);
}

bool ClientRoad::EnterLobby()
{
    return EnterLobbyBy(kMultiplayerY, "btMultiplayer");
}

bool ClientRoad::EnterPetLobby()
{
    return EnterLobbyBy(kPetModeY, "btPet");
}

bool ClientRoad::EnterLobbyBy(int buttonY, const std::string& button)
{
    // The account may not have finished the basic tutorial: the question's box then comes, and No
    // goes on to the lobby.
    if (!WaitForStageShown(3, kScreenWait) || !WaitForSpot(MainMenuSpot(), "the main menu's backdrop", kScreenWait))
        return false;
    const std::string asked = SwitchLine(3, 5);
    const size_t before = CountLines(asked);
    const auto switched = [&] { return CountLines(asked) > before; };
    bool boxShown = false;
    for (int attempt = 0; attempt < 5 && !boxShown && !switched(); ++attempt)
    {
        ClickLayout(kMultiplayerX, buttonY);
        WaitUntil([&] { return switched() || (boxShown = ShowsQuestionBox()); }, kClickWait);
    }
    for (int attempt = 0; attempt < 5 && boxShown && !switched(); ++attempt)
    {
        ClickLayout(kBoxNoX, kBoxButtonY);
        WaitUntil(switched, kClickWait);
    }
    if (!switched())
        return Fail(boxShown
                        ? "No to the tutorial question did not ask for the lobby: awaited the line " + Quoted(asked)
                        : button + " did not ask for the lobby: awaited the line " + Quoted(asked) +
                              " or the tutorial question's box (its Yes " +
                              DescribeButtonFace(kBoxYesFaceX, kBoxFaceY) + ")");
    return ReachScreen(
        5, "the lobby", [this] { return ShowsLobby(); }, [this] { return DescribeLobby(); }, kScreenWait);
}

bool ClientRoad::EnterTutorial()
{
    // With the single mode on (the sample's), the tutorial is its first place; else the main
    // menu's entry opens it.
    const int from = CurrentStage();
    const bool fromSingleMode = from == 17;
    if (!fromSingleMode && from != 3)
        return Fail("the tutorial is entered from the single mode or the main menu, not from stage " +
                    std::to_string(from));
    if (!WaitForStageShown(from, kScreenWait))
        return false;
    const std::string asked = SwitchLine(from, 11);
    const bool asksTutorial = fromSingleMode
                                  ? ClickUntilLine(kTutorialPlaceX, kTutorialPlaceY, asked,
                                                   "the single mode's btLoc00 did not ask for the tutorial")
                                  : ClickUntilLine(kSingleplayerX, m_newGui ? kSingleplayerY : kTutorialButtonY, asked,
                                                   "the main menu's tutorial entry did not ask for the tutorial");
    if (!asksTutorial)
        return false;
    m_tutorialFromSingleMode = fromSingleMode;
    return ReachScreen(
        11, "the tutorial's exit button", [this] { return ShowsButtonFace(kTutoExitFaceX, kTutoExitY); },
        [this] { return DescribeButtonFace(kTutoExitFaceX, kTutoExitY); }, kScreenWait);
}

bool ClientRoad::LeaveTutorial()
{
    const int back = m_tutorialFromSingleMode ? 17 : 3;
    const std::string asked = SwitchLine(11, back);
    const size_t before = CountLines(asked);
    const auto left = [&] { return CountLines(asked) > before; };
    for (int attempt = 0; attempt < 5 && !left(); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kTutoExitX, kTutoExitY);
            WaitUntil([&] { return left() || ShowsQuestionBox(); }, kClickWait);
        }
        if (!left() && ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            WaitUntil(left, kClickWait);
        }
    }
    if (!left())
        return Fail("btTutoExit and Yes did not leave the tutorial: awaited the line " + Quoted(asked) +
                    "; the question's Yes " + DescribeButtonFace(kBoxYesFaceX, kBoxFaceY));
    if (m_tutorialFromSingleMode)
        return ReachScreen(17, "the single mode's sea",
                           { kSingleModeSeaX, kSingleModeSeaY, kSingleModeSea, kLayoutTolerance }, kScreenWait);
    return ReachScreen(3, "the main menu's backdrop", MainMenuSpot(), kScreenWait);
}

bool ClientRoad::ShowsSingleModeLocation(int location)
{
    if (location < 1 || location > 3)
        return false;
    return ShowsButtonFace(kLocationFaces[location - 1][0], kLocationFaces[location - 1][1]);
}

bool ClientRoad::OpenSingleModeLocation(int location)
{
    if (location < 1 || location > 3)
        return Fail("the single mode has no location " + std::to_string(location));
    if (!WaitForStageShown(17, kScreenWait))
        return false;
    const int faceX = kLocationFaces[location - 1][0];
    const int faceY = kLocationFaces[location - 1][1];
    if (!ShowsSingleModeLocation(location))
        return Fail("the single mode does not show location " + std::to_string(location) + ": " +
                    DescribeButtonFace(faceX, faceY));
    const LayoutSpot popup = { kMapPanelX, kMapPanelY, kThemePanel, kLayoutTolerance };
    for (int attempt = 0; attempt < 5 && !ShowsSpot(popup); ++attempt)
    {
        ClickLayout(faceX + 60, faceY);
        WaitUntil([this, &popup] { return ShowsSpot(popup); }, kClickWait);
    }
    if (!ShowsSpot(popup))
        return Fail("location " + std::to_string(location) + " did not open its map-mode popup: its panel " +
                    DescribeSpot(popup));
    return true;
}

bool ClientRoad::StartLocalMatch(int x, int y, const std::string& asked, const std::string& what)
{
    m_matchFrom = m_client.ErrorText().size();
    if (!ClickUntilLine(x, y, asked, what + " did not ask for its match screen"))
    {
        const std::string refused = asked.substr(0, asked.size() - 1) + " refused";
        if (m_client.HasLine(refused))
            m_failure = "the client traced " + Quoted(refused) + "; " + m_failure;
        return false;
    }
    // The court's intro flight plays first; the first point's placement ends it.
    if (!WaitForLineSince("match phase 4\n", m_matchFrom, 60000))
        return Fail("the local match of " + what + " did not come into play: awaited the line \"match phase 4\"");
    return true;
}

bool ClientRoad::WaitForPointPlayed(DWORD timeoutMs)
{
    // The score is traced as the match is set up too: a point's is the one after the play began.
    const auto played = [this]
    {
        const std::string text = m_client.ErrorText();
        const size_t inPlay = text.find("match phase 4\n", m_matchFrom);
        return inPlay != std::string::npos && text.find("match score ", inPlay) != std::string::npos;
    };
    if (WaitUntil(played, timeoutMs))
        return true;
    return Fail("no point of the match was played: awaited a line \"match score ...\" after \"match phase 4\"");
}

bool ClientRoad::StartChallenge()
{
    if (!WaitForStageShown(17, kScreenWait))
        return false;
    return StartLocalMatch(kMapStartX, kMapStartY, SwitchLine(17, 18), "the map-mode popup's btStart");
}

bool ClientRoad::FinishChallenge(DWORD timeoutMs)
{
    if (!WaitForLineSince(SwitchLine(18, 17), m_matchFrom, timeoutMs))
        return Fail("the challenge's match did not end back in the single mode: awaited the line " +
                    Quoted(SwitchLine(18, 17)));
    return ReachScreen(17, "the single mode's sea after the challenge",
                       { kSingleModeSeaX, kSingleModeSeaY, kSingleModeSea, kLayoutTolerance }, kScreenWait);
}

bool ClientRoad::EnterFreePlay()
{
    if (!WaitForStageShown(11, kScreenWait))
        return false;
    if (!WaitUntil([this] { return ShowsButtonFace(kTutoFreeFaceX, kTutoFreeY); }, kPanelWait))
        return Fail("the tutorial's free play is not offered: " + DescribeButtonFace(kTutoFreeFaceX, kTutoFreeY));
    return StartLocalMatch(kTutoFreeX, kTutoFreeY, SwitchLine(11, 14), "btTutoFree");
}

bool ClientRoad::LeaveFreePlay()
{
    if (!ClickUntilLine(kTutoExitX, kTutoExitY, SwitchLine(14, 11),
                        "the quest room's btBack did not ask for the tutorial"))
        return false;
    return ReachScreen(
        11, "the tutorial's exit button again", [this] { return ShowsButtonFace(kTutoExitFaceX, kTutoExitY); },
        [this] { return DescribeButtonFace(kTutoExitFaceX, kTutoExitY); }, kScreenWait);
}

bool ClientRoad::OpenPetPickup()
{
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    for (int attempt = 0; attempt < 5 && !ShowsPetPickup(); ++attempt)
    {
        ClickLayout(kPetPickupX, m_newGui ? kPetPickupNewGuiY : kPetPickupClassicY);
        WaitUntil([this] { return ShowsPetPickup(); }, kClickWait);
    }
    if (!ShowsPetPickup())
        return Fail("btPetPickup did not open the pet pick-up: its panel " +
                    DescribeSpot({ kPetPickupPanelX, kPetPickupPanelY, kPetPickupPanel, kLayoutTolerance }));
    return true;
}

bool ClientRoad::ClosePetPickup()
{
    for (int attempt = 0; attempt < 5 && ShowsPetPickup(); ++attempt)
    {
        ClickLayout(kPetPickupCloseX, kPetPickupCloseY);
        WaitUntil([this] { return !ShowsPetPickup(); }, kClickWait);
    }
    if (ShowsPetPickup())
        return Fail("btClose did not close the pet pick-up: awaited anything but its panel's " + Hex(kPetPickupPanel) +
                    " at " + At(kPetPickupPanelX, kPetPickupPanelY));
    return true;
}

bool ClientRoad::LeaveLobby()
{
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    if (!ClickUntilLine(kLobbyLeaveX, kLobbyLeaveY, SwitchLine(5, 3), "btBack did not leave the lobby"))
        return false;
    return ReachScreen(3, "the main menu's backdrop again", MainMenuSpot(), kScreenWait);
}

bool ClientRoad::ShowsPetPickup()
{
    return ShowsSpot({ kPetPickupPanelX, kPetPickupPanelY, kPetPickupPanel, kLayoutTolerance });
}

bool ClientRoad::ShowsLobby()
{
    if (!ShowsSpot({ kLobbyBackX, kLobbyBackY, kLobbyBack, 24 }))
        return false;
    const uint32_t firstRow = LayoutPixel(kLobbyRowX + kLobbyRowSpotX, kLobbyRowY + kLobbyRowSpotY);
    bool isRow = Near(firstRow, kLobbyEmptyRow, kLayoutTolerance);
    for (uint32_t filled : kLobbyFilledRows)
        isRow = isRow || Near(firstRow, filled, kLayoutTolerance);
    return isRow;
}

std::string ClientRoad::DescribeLobby()
{
    const int rowX = kLobbyRowX + kLobbyRowSpotX;
    const int rowY = kLobbyRowY + kLobbyRowSpotY;
    return "its backdrop " + DescribeSpot({ kLobbyBackX, kLobbyBackY, kLobbyBack, 24 }) +
           "; its first row awaited the empty row's " + Hex(kLobbyEmptyRow) + " or a filled row's colour at " +
           At(rowX, rowY) + ", saw " + Hex(LayoutPixel(rowX, rowY));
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
            if (Near(colour, kind, kLayoutTolerance))
            {
                ++filled;
                break;
            }
        }
    }
    return filled;
}

bool ClientRoad::WaitForLobbyRows(int rows, DWORD timeoutMs)
{
    int filled = 0;
    if (WaitUntil([&] { return (filled = FilledLobbyRows()) >= rows; }, timeoutMs))
        return true;
    return Fail("the lobby's page did not fill: awaited " + std::to_string(rows) +
                " rows in the colours of a room's kind, saw " + std::to_string(filled));
}

bool ClientRoad::SaveShot(const std::string& path)
{
    ScreenCapture shot;
    return m_client.Shot(&shot) && shot.SaveBmp(path);
}

bool ClientRoad::ShowsGameRoom()
{
    return ShowsSpot(GameRoomSpot());
}

bool ClientRoad::MakeGameRoom(const std::string& name, RoomChoice choice)
{
    const bool singles = choice != kRoomAsOffered;
    if (singles && m_newGui)
        return Fail("singles are chosen in the classic layout's popup only");
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    const std::string asked = SwitchLine(5, 6);
    const size_t before = CountLines(asked);
    const size_t requests = CountTranscript("<- kMakeRoom 5001");
    const auto switched = [&] { return CountLines(asked) > before; };
    const auto sent = [&] { return switched() || (m_ownServer && CountTranscript("<- kMakeRoom 5001") > requests); };
    const LayoutSpot popup = { kMakeRoomPanelX, m_newGui ? kMakeRoomPanelNewGuiY : kMakeRoomPanelClassicY, kThemePanel,
                               kLayoutTolerance };
    for (int attempt = 0; attempt < 5 && !sent(); ++attempt)
    {
        // Typed before the popup shows, the name would go nowhere.
        if (!ShowsSpot(popup))
        {
            ClickLayout(kMakeRoomX, m_newGui ? kMakeRoomNewGuiY : kMakeRoomClassicY);
            if (!WaitUntil([&] { return ShowsSpot(popup); }, kClickWait))
                continue;
        }
        ClickLayout(kRoomNameX, m_newGui ? kRoomNameNewGuiY : kRoomNameClassicY);
        // The suggested name (one of ten, drawn at random) erased first, so the room has the name
        // given: the caret stands at its end, and the box takes character 8 as a backspace.
        m_client.TypeText(std::string(kRoomNameErasures, '\b') + name);
        // rbDoubles stands left of rbSingles, above rbBattle.
        if (singles && choice != kPetBasic)
            ClickLayout(choice == kDoublesBasic ? kBattleClassicX : kSinglesClassicX, kSinglesClassicY);
        if (singles)
            ClickLayout(choice == kSinglesBattle ? kBattleClassicX : kSinglesClassicX, kBasicClassicY);
        ClickLayout(kMakeRoomOkX, m_newGui ? kMakeRoomOkNewGuiY : kMakeRoomOkClassicY);
        WaitUntil(sent, kClickWait);
    }
    if (!sent())
        return Fail("the make-room popup did not make a room: awaited \"<- kMakeRoom 5001\" in the server's "
                    "transcript or the line " +
                    Quoted(asked) + "; the popup's panel " + DescribeSpot(popup));
    if (!WaitUntil(switched, 30000))
        return Fail("the server had the room's request, but the client did not trace " + Quoted(asked));
    return ReachScreen(6, "the game room's backdrop", GameRoomSpot(), kScreenWait);
}

bool ClientRoad::JoinListedRoom(int row)
{
    return JoinLobbyRow(row, "the room", 6, GameRoomSpot(), "the game room's backdrop");
}

bool ClientRoad::JoinLobbyRow(int row, const std::string& entered, int stage, const LayoutSpot& spot,
                              const std::string& screen)
{
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    const int x = kLobbyRowX + (row % 2) * kLobbyColumnStep + kJoinX;
    const int y = kLobbyRowY + (row / 2) * kLobbyLineStep + kJoinY;
    if (!ClickUntilAsked(x, y, "<- kEnterRoom 5003", SwitchLine(5, stage), "btJoin of the row did not enter " + entered,
                         30000))
        return false;
    return ReachScreen(stage, screen, spot, kScreenWait);
}

void ClientRoad::ClickRoomStart()
{
    ClickLayout(m_newGui ? kRoomStartNewGuiX : kRoomStartX, kRoomStartY);
}

bool ClientRoad::LeaveRoom(int stage, const std::string& what)
{
    if (!WaitForStageShown(stage, kScreenWait))
        return false;
    // A room left before has traced the same switch. A member who is not the master leaves at
    // once; the master, and every member of a chat room, is asked first.
    const std::string asked = SwitchLine(stage, 5);
    const size_t before = CountLines(asked);
    const size_t leaves = CountTranscript("<- kRoomLeave 6001");
    const auto left = [&] { return CountLines(asked) > before; };
    const auto sent = [&] { return left() || (m_ownServer && CountTranscript("<- kRoomLeave 6001") > leaves); };
    for (int attempt = 0; attempt < 5 && !sent(); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kRoomBackX, kRoomBackY);
            WaitUntil([&] { return sent() || ShowsQuestionBox(); }, kClickWait);
        }
        if (!sent() && ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            WaitUntil(sent, kClickWait);
        }
    }
    if (!sent())
        return Fail(what + " did not leave: awaited \"<- kRoomLeave 6001\" in the server's transcript or the line " +
                    Quoted(asked) + "; the question's Yes " + DescribeButtonFace(kBoxYesFaceX, kBoxFaceY));
    if (!WaitUntil(left, 30000))
        return Fail(what + ": the server had the leave, but the client did not trace " + Quoted(asked));
    return ReachScreen(
        5, "the lobby again", [this] { return ShowsLobby(); }, [this] { return DescribeLobby(); }, kScreenWait);
}

bool ClientRoad::CloseBoxes(int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const bool question = ShowsQuestionBox();
        if (!question && !ShowsOkBox())
            return true;
        ClickLayout(question ? kBoxNoX : kBoxOkX, kBoxButtonY);
        WaitUntil([&] { return !ShowsQuestionBox() && !ShowsOkBox(); }, kClickWait);
    }
    if (ShowsQuestionBox() || ShowsOkBox())
        return Fail("a message box still shows after " + std::to_string(attempts) + " clicks on its button");
    return true;
}

bool ClientRoad::LeaveGameRoom()
{
    return LeaveRoom(6, "btBack of the game room");
}

bool ClientRoad::JoinChatRoom(int row)
{
    return JoinLobbyRow(row, "the chat room", 7, { kChatPlateX, kChatPlateY, kChatRoomPlate, kLayoutTolerance },
                        "the chat room's name plate");
}

bool ClientRoad::ShowsChatRoom()
{
    return ShowsSpot({ kChatPlateX, kChatPlateY, kChatRoomPlate, kLayoutTolerance });
}

bool ClientRoad::SayInChatRoom(const std::string& line)
{
    const char* sent = "kRoomChat 6007";
    const size_t before = CountTranscript(sent);
    const auto said = [&] { return CountTranscript(sent) > before; };
    for (int attempt = 0; attempt < 3 && !said(); ++attempt)
    {
        ClickLayout(kChatLineX, kChatLineY);
        m_client.TypeText(line);
        m_client.TypeText("\r");
        WaitUntil(said, kClickWait);
    }
    if (!said())
        return Fail("the typed chat line was not sent: awaited \"kRoomChat 6007\" in the server's transcript");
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

bool ClientRoad::WaitForOwnChatLine(DWORD timeoutMs)
{
    int inked = 0;
    const auto shown = [&]
    {
        ScreenCapture shot;
        inked = 0;
        if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
            return false;
        for (int y = kChatHistoryTop; y < kChatHistoryBottom; ++y)
        {
            for (int x = kChatHistoryLeft; x < kChatHistoryRight; ++x)
            {
                const uint32_t colour = LayoutPixelIn(shot, x, y);
                const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
                inked += b >= kOwnLineBlueLeast && b >= r + kOwnLineBlueLead && b >= g + kOwnLineBlueLead ? 1 : 0;
            }
        }
        return inked >= kOwnLinePixels;
    };
    if (WaitUntil(shown, timeoutMs))
        return true;
    return Fail("the own line did not show in the chat room's history: awaited " + std::to_string(kOwnLinePixels) +
                " pixels of its blue in " + At(kChatHistoryLeft, kChatHistoryTop) + " - " +
                At(kChatHistoryRight, kChatHistoryBottom) + ", saw " + std::to_string(inked));
}

bool ClientRoad::ClickChatRoomFloor()
{
    const char* sent = "kChatRoomMove 6306";
    const size_t before = CountTranscript(sent);
    const auto walked = [&] { return CountTranscript(sent) > before; };
    for (int attempt = 0; attempt < 3 && !walked(); ++attempt)
    {
        ClickLayoutHeld(kChatFloorX[attempt], kChatFloorY[attempt], walked);
        WaitUntil(walked, kClickWait);
    }
    if (!walked())
        return Fail(
            "the floor click was not sent as a walk: awaited \"kChatRoomMove 6306\" in the server's transcript");
    return true;
}

bool ClientRoad::JoinHouseRoom(int row)
{
    return JoinLobbyRow(row, "the house room", 8, { kHousePlateX, kHousePlateY, kHouseRoomPlate, kLayoutTolerance },
                        "the house room's name plate");
}

bool ClientRoad::ShowsHouseRoom()
{
    return ShowsSpot({ kHousePlateX, kHousePlateY, kHouseRoomPlate, kLayoutTolerance });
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

bool ClientRoad::WaitForHouseRoomViewAtRest(DWORD timeoutMs)
{
    // Every fourth pixel of the scene in two shots a moment apart: at rest when few of them moved
    // (the members' idle motion stays small beside the panning of the whole view).
    const auto sample = [this](std::vector<uint32_t>* pixels)
    {
        ScreenCapture shot;
        pixels->clear();
        if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
            return;
        for (int y = kHouseSceneTop; y < kHouseSceneBottom; y += 4)
        {
            for (int x = kHouseSceneLeft; x < kHouseSceneRight; x += 4)
                pixels->push_back(LayoutPixelIn(shot, x, y));
        }
    };
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    size_t moved = 0;
    sample(&before);
    const bool rested = WaitUntil(
        [&]
        {
            sample(&after);
            moved = 0;
            for (size_t at = 0; at < after.size() && after.size() == before.size(); ++at)
                moved += Near(after[at], before[at], 24) ? 0 : 1;
            const bool still = !after.empty() && after.size() == before.size() && moved * 100 < after.size();
            before.swap(after);
            return still;
        },
        timeoutMs);
    if (rested)
        return true;
    return Fail("the house room's view did not come to rest: awaited under 1% of its scene's samples moving between "
                "two looks, saw " +
                std::to_string(moved) + " of " + std::to_string(before.size()));
}

bool ClientRoad::ClickHouseRoomFloor()
{
    const char* sent = "kHouseWalkRequest 6308";
    const size_t before = CountTranscript(sent);
    const auto walked = [&] { return CountTranscript(sent) > before; };
    for (int attempt = 0; attempt < 3 && !walked(); ++attempt)
    {
        ClickLayoutHeld(kHouseFloorX, kHouseFloorY, walked);
        WaitUntil(walked, kClickWait);
    }
    if (!walked())
        return Fail("the floor click was not sent as a walk target: awaited \"kHouseWalkRequest 6308\" in the server's "
                    "transcript");
    return true;
}

bool ClientRoad::LeaveHouseRoom()
{
    return LeaveRoom(8, "btBack of the house room");
}

bool ClientRoad::EnterChatChannel()
{
    // The default script's chat channel is the game server "chat0".
    return EnterChannel(0, "chat0");
}

bool ClientRoad::EnterChannel(int type, const std::string& server)
{
    const std::string button = "btChannel0" + std::to_string(type);
    if (!m_newGui)
        return Fail(button + " is a channel button of the second lobby only");
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    // The channel's lobby asks its game server for its rooms.
    const std::string label = server + "#";
    const auto entered = [this, &label]
    {
        const std::string transcript = m_server.ReadTranscript();
        for (size_t at = transcript.find(label); at != std::string::npos; at = transcript.find(label, at + 1))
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
        ClickLayout(kChatChannelX, kChatChannelY + type * kChannelStep);
        WaitUntil(entered, kClickWait);
    }
    if (!entered())
        return Fail(button +
                    " did not enter its channel: awaited \"kFilteredRoomListRequest 5100\" to the game "
                    "server " +
                    server + " in the server's transcript");
    return true;
}

bool ClientRoad::MakeOwnHouseRoom()
{
    if (!EnterChatChannel())
        return false;
    // A house room joined before has traced the same switch and had its member list.
    const std::string asked = SwitchLine(5, 8);
    const size_t before = CountLines(asked);
    const size_t requests = CountTranscript("<- kMakeRoom 5001");
    const size_t listsBefore = CountTranscript("kRoomUserList 5012");
    const auto switched = [&] { return CountLines(asked) > before; };
    const auto sent = [&] { return switched() || (m_ownServer && CountTranscript("<- kMakeRoom 5001") > requests); };
    const LayoutSpot popup = { kChatRoomPanelX, kChatRoomPanelY, kThemePanel, kLayoutTolerance };
    for (int attempt = 0; attempt < 5 && !sent(); ++attempt)
    {
        // Typed before the popup shows, the name would go nowhere and a game room be made.
        if (!ShowsSpot(popup))
        {
            ClickLayout(kMakeChatRoomX, m_newGui ? kMakeChatRoomNewGuiY : kMakeChatRoomClassicY);
            if (!WaitUntil([&] { return ShowsSpot(popup); }, kClickWait))
                continue;
        }
        ClickLayout(kChatRoomNameX, kChatRoomNameY);
        // Whatever name the box holds is erased first (the box takes character 8 as a backspace).
        m_client.TypeText(std::string(kRoomNameErasures, '\b') + kOwnHouseRoomName);
        ClickLayout(kChatRoomHouseX, kChatRoomHouseY);
        ClickLayout(kMakeChatRoomOkX, kMakeChatRoomOkY);
        WaitUntil(sent, kClickWait);
    }
    if (!sent())
        return Fail("the chat-room popup did not make the own house room: awaited \"<- kMakeRoom 5001\" in the "
                    "server's transcript or the line " +
                    Quoted(asked) + "; the popup's panel " + DescribeSpot(popup));
    if (!WaitUntil(switched, 30000))
        return Fail("the server had the house room's request, but the client did not trace " + Quoted(asked));
    if (!ReachScreen(8, "the own house room's name plate",
                     { kHousePlateX, kHousePlateY, kHouseRoomPlate, kLayoutTolerance }, kScreenWait))
        return false;
    if (!WaitUntil([&] { return CountTranscript("kRoomUserList 5012") > listsBefore; }, 30000))
        return Fail("the own house room's member list did not come: awaited another \"kRoomUserList 5012\" in the "
                    "server's transcript");
    return true;
}

bool ClientRoad::ShowsQuestList()
{
    return ShowsSpot({ kQuestPanelX, kQuestPanelY, kQuestPanel, kLayoutTolerance }) &&
           ShowsSpot({ kQuestMakeFaceX, kQuestMakeY, kQuestMakeFace, kLayoutTolerance });
}

bool ClientRoad::OpenQuestList()
{
    if (!WaitForStageShown(8, kScreenWait))
        return false;
    for (int attempt = 0; attempt < 5 && !ShowsQuestList(); ++attempt)
    {
        ClickLayout(kQuestListX, kQuestListY);
        WaitUntil([this] { return ShowsQuestList(); }, kClickWait);
    }
    if (!ShowsQuestList())
        return Fail("btQuestList did not open the quest list with a quest to start: its panel " +
                    DescribeSpot({ kQuestPanelX, kQuestPanelY, kQuestPanel, kLayoutTolerance }) +
                    "; the first row's start " +
                    DescribeSpot({ kQuestMakeFaceX, kQuestMakeY, kQuestMakeFace, kLayoutTolerance }));
    return true;
}

bool ClientRoad::StartFirstQuest()
{
    const char* sent = "kDungeonGateOpen 9800";
    const size_t before = CountTranscript(sent);
    const auto asked = [&] { return CountTranscript(sent) > before; };
    for (int attempt = 0; attempt < 3 && !asked(); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kQuestMakeX, kQuestMakeY);
            WaitUntil([&] { return asked() || ShowsQuestionBox(); }, kClickWait);
        }
        if (!asked() && ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            WaitUntil(asked, kClickWait);
        }
    }
    if (!asked())
        return Fail(
            "the quest's start and Yes did not ask for a dungeon gate: awaited \"kDungeonGateOpen 9800\" in the "
            "server's transcript; the question's Yes " +
            DescribeButtonFace(kBoxYesFaceX, kBoxFaceY));
    if (!m_server.WaitForTranscript("kDungeonGateOpened 9801", 15000))
        return Fail("the server did not open the gate: awaited \"kDungeonGateOpened 9801\" in its transcript");
    return true;
}

bool ClientRoad::WalkIntoDungeonGate()
{
    const char* entered = "on a random floor";
    const char* request = "kMapChangeRequest 6410";
    const size_t requestsBefore = CountTranscript(request);
    const auto asked = [&] { return CountTranscript(request) > requestsBefore; };
    if (!WalkHouseRoomUntil([this] { return AimAtInteriorCell(kOwnStartCol + 1, kOwnStartRow); }, asked, 15000))
        return Fail("the own member did not step onto the gate: awaited \"kMapChangeRequest 6410\" in the server's "
                    "transcript after the walks to the gate's cell (\"kHouseWalkRequest 6308\") it holds");
    if (!m_client.WaitForLine(entered, 15000))
        return Fail("the server's change of map did not take the own member onto the random floor: awaited the line "
                    "\"house room: the own member moved to ..., on a random floor\"");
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
        [&]
        {
            floor = DungeonFloorPixels();
            sprite = DungeonMonsterPixels();
            return floor >= kLitFloorPixels && sprite >= kSpritePixels;
        },
        timeoutMs);
    if (!shown)
        return Fail("the random floor did not show: awaited " + std::to_string(kLitFloorPixels) + " lit pixels and " +
                    std::to_string(kSpritePixels) + " of a moss sprite, saw " + std::to_string(floor) + " and " +
                    std::to_string(sprite));
    return true;
}

bool ClientRoad::WalkHouseRoomUntil(int x, int y, const std::function<bool()>& arrived, DWORD timeoutMs)
{
    return WalkHouseRoomUntil([x, y] { return POINT{ x, y }; }, arrived, timeoutMs);
}

POINT ClientRoad::AimAtInteriorCell(int col, int row) const
{
    // From the cell the member last rested on; the start cell before it rested on any.
    int map = 0, ownCol = 0, ownRow = 0;
    if (std::sscanf(LastLineAfter(kOwnRest).c_str(), "map %d cell %d,%d", &map, &ownCol, &ownRow) != 3 || map != 0)
    {
        ownCol = kOwnStartCol;
        ownRow = kOwnStartRow;
    }
    return POINT{ kOwnCellX + (col - ownCol) * kHouseColumnAcross, kOwnCellY + (row - ownRow) * kHouseTwoRowsDown / 2 };
}

bool ClientRoad::WalkHouseRoomUntil(const std::function<POINT()>& target, const std::function<bool()>& arrived,
                                    DWORD timeoutMs)
{
    const char* walk = "kHouseWalkRequest 6308";
    // With Left Shift held the picked cell is the walk target as it is; true once the room asked
    // the server for it.
    const auto walkTo = [&](int px, int py)
    {
        const size_t walks = CountTranscript(walk);
        const auto asked = [&] { return CountTranscript(walk) > walks; };
        m_client.HoldKey(kLeftShift, true);
        ClickLayoutHeld(px, py, asked);
        m_client.HoldKey(kLeftShift, false);
        return WaitUntil(asked, kClickWait);
    };
    for (int attempt = 0; attempt < 4 && !arrived(); ++attempt)
    {
        // The room does not ask again for the cell it asked for last: the own cell first, so a
        // walk that did not arrive (a click the member was too busy to take) is asked for anew.
        if (attempt > 0)
            walkTo(kOwnCellX, kOwnCellY);
        const POINT at = target();
        if (walkTo(at.x, at.y))
            WaitUntil(arrived, timeoutMs);
    }
    return arrived();
}

bool ClientRoad::PressDUntilAsked(const std::string& request, DWORD timeoutMs)
{
    const size_t before = CountTranscript(request);
    const auto asked = [&] { return CountTranscript(request) > before; };
    // D is held until the client asks: it reads the keyboard buffered once a frame, and a down
    // and an up read in the same frame leave the key not pressed, as a loaded machine's long frame
    // can (the client acts on the down alone). A press the client missed is made again; one it
    // took is never repeated, as a second press is the mini-game's own key.
    for (int attempt = 0; attempt < 3 && !asked(); ++attempt)
    {
        m_client.HoldKey(kKeyD, true);
        WaitUntil(asked, timeoutMs);
        m_client.HoldKey(kKeyD, false);
    }
    return asked();
}

std::string ClientRoad::DescribeOwnMember() const
{
    const std::string rest = LastLineAfter(kOwnRest);
    return rest.empty() ? "the room traced no rest of the own member" : "the room traced it last resting on " + rest;
}

bool ClientRoad::WalkIntoHouseYard()
{
    if (!WaitForStageShown(8, kScreenWait))
        return false;
    const std::string moved = "house room: the own member moved to map 1 cell 12,10, on a house map";
    const std::string rest = std::string(kOwnRest) + "map 1 cell 12,10 facing 12,11";
    const size_t from = m_client.ErrorText().size();
    const auto there = [&] { return m_client.ErrorText().find(rest, from) != std::string::npos; };
    if (!WalkHouseRoomUntil([this] { return AimAtInteriorCell(kOwnStartCol, kOwnStartRow + 2); }, there, 15000))
        return Fail("the own member did not go out into the yard: awaited the lines " + Quoted(moved) + " and " +
                    Quoted(rest) +
                    " after the walks to the way out (\"kHouseWalkRequest 6308\") and the change of map " +
                    "asked (\"kMapChangeRequest 6410\": " + std::to_string(CountTranscript("kMapChangeRequest 6410")) +
                    " in the server's transcript); " + DescribeOwnMember());
    return true;
}

bool ClientRoad::CastIntoYardPond()
{
    const char* landed = "kCreateBait 11208";
    const size_t before = CountTranscript(landed);
    if (!PressDUntilAsked("kStartFishing 11205", kClickWait))
        return Fail(
            "D at the pond did not start fishing: awaited \"kStartFishing 11205\" in the server's transcript; " +
            DescribeOwnMember());
    if (!WaitUntil([&] { return CountTranscript(landed) > before; }, 15000))
        return Fail("the float did not come down: awaited \"kCreateBait 11208\" in the server's transcript after the "
                    "start granted (\"kStartFishingReply 11206\": " +
                    std::to_string(CountTranscript("kStartFishingReply 11206")) + ")");
    return true;
}

int ClientRoad::YardFloatPixels()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return 0;
    int red = 0;
    for (int y = kFloatTop; y < kFloatBottom; y += 2)
    {
        for (int x = kFloatLeft; x < kFloatRight; x += 2)
        {
            const uint32_t colour = LayoutPixelIn(shot, x, y);
            const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
            if (r >= kFloatRedLeast && r >= g + kFloatRedLead && r >= b + kFloatRedLead)
                ++red;
        }
    }
    return red;
}

bool ClientRoad::WaitForYardFloat(DWORD timeoutMs)
{
    int red = 0;
    if (WaitUntil([&] { return (red = YardFloatPixels()) >= kFloatPixels; }, timeoutMs))
        return true;
    return Fail("the float did not show on the pond: awaited " + std::to_string(kFloatPixels) +
                " pixels of its red below the scene's middle, saw " + std::to_string(red));
}

bool ClientRoad::ReelInFromYardPond()
{
    const size_t from = m_client.ErrorText().size();
    if (!PressDUntilAsked("kReelIn 11212", kClickWait))
        return Fail("D while the float is out did not reel in: awaited \"kReelIn 11212\" in the server's transcript");
    if (!WaitForLineSince(kOwnFree, from, 20000))
        return Fail("the line did not come in: awaited the line " + Quoted(kOwnFree) +
                    " after the bait was taken away "
                    "(\"kBaitRemoved 11125\": " +
                    std::to_string(CountTranscript("kBaitRemoved 11125")) + " in the server's transcript)");
    return true;
}

bool ClientRoad::ShakeYardTree()
{
    const std::string rest = std::string(kOwnRest) + "map 1 cell 13,10 facing 14,10";
    const size_t from = m_client.ErrorText().size();
    const auto there = [&] { return m_client.ErrorText().find(rest, from) != std::string::npos; };
    if (!WalkHouseRoomUntil(kYardEastX, kYardRowY, there, 10000))
        return Fail("the own member did not step beside the fruit tree: awaited the line " + Quoted(rest) +
                    " after the walks east of the stand (\"kHouseWalkRequest 6308\"); " + DescribeOwnMember());
    const char* reply = "kShakeTreeReply 11306";
    const size_t replies = CountTranscript(reply);
    if (!PressDUntilAsked("kShakeTree 11305", kClickWait))
        return Fail("D at the fruit tree did not shake it: awaited \"kShakeTree 11305\" in the server's transcript; " +
                    DescribeOwnMember());
    if (!WaitUntil([&] { return CountTranscript(reply) > replies; }, 10000))
        return Fail("the server did not answer the shake: awaited another \"kShakeTreeReply 11306\" in its transcript");
    return true;
}

bool ClientRoad::ShowsTaiko()
{
    ScreenCapture shot;
    if (!m_client.Shot(&shot) || shot.Width() <= 0 || shot.Height() <= 0)
        return false;
    // The chat history's lines may cross the frame's edge: most of the edge is enough.
    int edge = 0;
    int looked = 0;
    for (int y = kTaikoEdgeTop; y < kTaikoEdgeBottom; y += 4, ++looked)
        edge += Near(LayoutPixelIn(shot, kTaikoEdgeX, y), kTaikoFrameEdge, 24) ? 1 : 0;
    int red = 0;
    for (int y = kTaikoDrumTop; y < kTaikoDrumBottom; y += 2)
    {
        for (int x = kTaikoDrumLeft; x < kTaikoDrumRight; x += 2)
        {
            const uint32_t colour = LayoutPixelIn(shot, x, y);
            const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
            if (r >= kTaikoDrumRedLeast && r >= g + kTaikoDrumRedLead && r >= b + kTaikoDrumRedLead)
                ++red;
        }
    }
    return edge * 2 > looked && red >= kTaikoDrumPixels;
}

bool ClientRoad::WaitForTaiko(DWORD timeoutMs)
{
    if (WaitUntil([this] { return ShowsTaiko(); }, timeoutMs))
        return true;
    return Fail("the rhythm game did not show over the scene: awaited its frame's edge " +
                DescribeSpot({ kTaikoEdgeX, (kTaikoEdgeTop + kTaikoEdgeBottom) / 2, kTaikoFrameEdge, 24 }) +
                " and its drum's red around " + std::to_string((kTaikoDrumLeft + kTaikoDrumRight) / 2) + "," +
                std::to_string((kTaikoDrumTop + kTaikoDrumBottom) / 2));
}

bool ClientRoad::WaitForYardTreeDone(DWORD timeoutMs)
{
    const size_t from = m_client.ErrorText().size();
    const auto ends = [this] { return CountTranscript("kEndShake 11312") + CountTranscript("kTreeResult 11326"); };
    const size_t before = ends();
    const auto ended = [&] { return ends() > before; };
    if (!WaitUntil(ended, timeoutMs))
        return Fail("the song did not end: awaited \"kEndShake 11312\" or \"kTreeResult 11326\" in the server's "
                    "transcript");
    if (!WaitForLineSince(kOwnFree, from, 20000))
        return Fail("the shake did not end: awaited the line " + Quoted(kOwnFree) + " after the server's answer (\"" +
                    "kTreeShakeEnded 11325\": " + std::to_string(CountTranscript("kTreeShakeEnded 11325")) +
                    ", \"kFruitDropped 11330\": " + std::to_string(CountTranscript("kFruitDropped 11330")) + ")");
    return true;
}

bool ClientRoad::ShowsTalkWindow()
{
    return ShowsSpot({ kTalkPanelX, kTalkPanelY, kThemePanel, kLayoutTolerance });
}

bool ClientRoad::TalkToYardGardener()
{
    const std::string rest = std::string(kOwnRest) + "map 1 cell 12,10 facing 11,10";
    const size_t from = m_client.ErrorText().size();
    const auto there = [&] { return m_client.ErrorText().find(rest, from) != std::string::npos; };
    if (!WalkHouseRoomUntil(kYardWestX, kYardRowY, there, 10000))
        return Fail("the own member did not step back beside the gardener: awaited the line " + Quoted(rest) +
                    " after the walks west (\"kHouseWalkRequest 6308\"); " + DescribeOwnMember());
    for (int attempt = 0; attempt < 3 && !ShowsTalkWindow(); ++attempt)
    {
        m_client.PressKey(kKeyD);
        WaitUntil([this] { return ShowsTalkWindow(); }, kClickWait);
    }
    if (!ShowsTalkWindow())
        return Fail("D at the gardener did not open his talk: awaited the talk window's panel " +
                    DescribeSpot({ kTalkPanelX, kTalkPanelY, kThemePanel, kLayoutTolerance }) + "; " +
                    DescribeOwnMember());
    return true;
}

bool ClientRoad::EndYardTalk()
{
    // The room opens the window again in the frame its OK closed it while the talk goes on, and
    // closes it when the talk has ended.
    const auto gone = [this] { return !ShowsTalkWindow(); };
    for (int attempt = 0; attempt < 5 && !gone(); ++attempt)
    {
        ClickLayout(kTalkOkX, kTalkOkY);
        WaitUntil(gone, kClickWait);
    }
    if (gone())
        return true;
    return Fail("btOK of the talk window did not end the talk: its panel " +
                DescribeSpot({ kTalkPanelX, kTalkPanelY, kThemePanel, kLayoutTolerance }));
}

bool ClientRoad::LeaveChatRoom()
{
    return LeaveRoom(7, "btBack and Yes of the chat room");
}

bool ClientRoad::IsNear(uint32_t a, uint32_t b)
{
    return Near(a, b, kLayoutTolerance);
}

bool ClientRoad::ShowsSingleMode()
{
    return ShowsSpot({ kSingleModeSeaX, kSingleModeSeaY, kSingleModeSea, kLayoutTolerance });
}

bool ClientRoad::EnterSingleMode()
{
    if (!m_newGui)
        return Fail("the single mode is entered from the second main menu only");
    if (!WaitForStageShown(3, kScreenWait) ||
        !WaitForSpot(MainMenuSpot(), "the second main menu's backdrop", kScreenWait))
        return false;
    if (!ClickUntilLine(kSingleplayerX, kSingleplayerY, SwitchLine(3, 17),
                        "btSingleplayer did not ask for the single mode"))
        return false;
    return ReachScreen(17, "the single mode's sea",
                       { kSingleModeSeaX, kSingleModeSeaY, kSingleModeSea, kLayoutTolerance }, kScreenWait);
}

bool ClientRoad::LeaveSingleMode()
{
    if (!WaitForStageShown(17, kScreenWait))
        return false;
    if (!ClickUntilLine(kSingleModeBackX, kSingleModeBackY, SwitchLine(17, 3), "btBack did not leave the single mode"))
        return false;
    return ReachScreen(3, "the main menu's backdrop again", MainMenuSpot(), kScreenWait);
}

bool ClientRoad::ShowsHouse()
{
    return ShowsSpot({ kHouseBarX, kHouseBarY, kHouseTopBar, kLayoutTolerance });
}

bool ClientRoad::EnterHouse()
{
    if (!m_newGui)
        return Fail("the house is entered from the second main menu only");
    if (!WaitForStageShown(3, kScreenWait) ||
        !WaitForSpot(MainMenuSpot(), "the second main menu's backdrop", kScreenWait))
        return false;
    const size_t listsBefore = CountTranscript("kHouseFurnitureList 9551");
    if (!ClickUntilLine(kMyHomeX, kMyHomeY, SwitchLine(3, 15), "btMyHome did not ask for the house"))
        return false;
    if (!ReachScreen(15, "the house's top bar", { kHouseBarX, kHouseBarY, kHouseTopBar, kLayoutTolerance },
                     kScreenWait))
        return false;
    if (!WaitUntil([&] { return CountTranscript("kHouseFurnitureList 9551") > listsBefore; }, 30000))
        return Fail("the house's arrangement did not come: awaited \"kHouseFurnitureList 9551\" in the server's "
                    "transcript");
    return true;
}

bool ClientRoad::MoveHousePiece(int clickX, int clickY, int toX, int toY)
{
    if (!WaitForStageShown(15, kScreenWait))
        return false;
    const std::string held = "house piece held at cell ";
    const std::string put = "house piece put down at cell ";
    std::string from;
    std::string to;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (!ClickUntilLine(clickX, clickY, held, "the click did not pick the house's piece up"))
            return false;
        from = LastLineAfter(held);
        // Held, the piece follows the pointer's cell every frame; the click that puts it down
        // takes the cell under the pointer.
        PointAtLayout(toX, toY);
        if (!ClickUntilLine(toX, toY, put, "the click did not put the house's piece down"))
            return false;
        to = LastLineAfter(put);
        if (to != from)
            return true;
    }
    return Fail("the house's piece was put down where it was picked up, at cell " + to + ", on every attempt");
}

void ClientRoad::PointAtLayout(int x, int y)
{
    POINT target = LayoutToClient(x, y);
    ClientToScreen(m_client.Window(), &target);
    SetCursorPos(target.x, target.y);
}

bool ClientRoad::LeaveHouse()
{
    if (!WaitForStageShown(15, kScreenWait))
        return false;
    const std::string asked = SwitchLine(15, 3);
    const size_t before = CountLines(asked);
    const auto left = [&] { return CountLines(asked) > before; };
    for (int attempt = 0; attempt < 5 && !left(); ++attempt)
    {
        if (!ShowsQuestionBox())
        {
            ClickLayout(kHouseBackX, kHouseBackY);
            WaitUntil([&] { return left() || ShowsQuestionBox(); }, kClickWait);
        }
        if (!left() && ShowsQuestionBox())
        {
            ClickLayout(kBoxYesX, kBoxButtonY);
            WaitUntil(left, kClickWait);
        }
    }
    if (!left())
        return Fail("btBack and Yes did not leave the house: awaited the line " + Quoted(asked) +
                    "; the question's Yes " + DescribeButtonFace(kBoxYesFaceX, kBoxFaceY));
    return ReachScreen(3, "the main menu's backdrop again", MainMenuSpot(), kScreenWait);
}

bool ClientRoad::ShowsRanking()
{
    return ShowsSpot({ kRankingBackX, kRankingBackY, kRankingBackdrop, kLayoutTolerance });
}

bool ClientRoad::OpenRanking()
{
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    if (!ClickUntilLine(kRankingX, kRankingY, SwitchLine(5, 16), "btRanking did not ask for the ranking"))
        return false;
    return ReachScreen(16, "the ranking's backdrop",
                       { kRankingBackX, kRankingBackY, kRankingBackdrop, kLayoutTolerance }, kScreenWait);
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
        if (Near(shot.Pixel(x * shot.Width() / kLayoutWidth, y * shot.Height() / kLayoutHeight), kRankingRowPanel,
                 kLayoutTolerance))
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

bool ClientRoad::WaitForRankingPage(DWORD timeoutMs)
{
    int rows = 0;
    bool own = false;
    if (WaitUntil([&] { return (rows = ShownRankingRows()) >= 10 && (own = ShowsOwnRanking()); }, timeoutMs))
        return true;
    return Fail("the ranking's page did not fill: awaited 10 rows on " + Hex(kRankingRowPanel) +
                " and ink on the own ranking's plate, saw " + std::to_string(rows) + " rows" +
                (own ? " and the own ranking" : " and no own ranking"));
}

void ClientRoad::ClickRankingNextPage()
{
    ClickLayout(kRankingNextX, kRankingNextY);
}

bool ClientRoad::LeaveRanking()
{
    if (!WaitForStageShown(16, kScreenWait))
        return false;
    if (!ClickUntilLine(kRankingLeaveX, kRankingLeaveY, SwitchLine(16, 5), "btBack did not leave the ranking"))
        return false;
    return ReachScreen(
        5, "the lobby again", [this] { return ShowsLobby(); }, [this] { return DescribeLobby(); }, kScreenWait);
}

bool ClientRoad::SayInRoom(const std::string& line)
{
    const char* sent = "kRoomChat 6007";
    const size_t before = CountTranscript(sent);
    const auto said = [&] { return CountTranscript(sent) > before; };
    for (int attempt = 0; attempt < 3 && !said(); ++attempt)
    {
        ClickLayout(m_newGui ? kRoomChatNewGuiX : kRoomChatX, m_newGui ? kRoomChatNewGuiY : kRoomChatY);
        m_client.TypeText(line);
        m_client.TypeText("\r");
        WaitUntil(said, kClickWait);
    }
    if (!said())
        return Fail("the typed chat line was not sent: awaited \"kRoomChat 6007\" in the server's transcript");
    return true;
}

bool ClientRoad::ShowsRoomCard(int column)
{
    if (column < 0 || column > 3)
        return false;
    const int left = m_newGui ? kCardLeftsNewGui[column] : kCardLefts[column];
    const int top = m_newGui ? kCardTopNewGui : kCardTop;
    return ShowsSpot({ left + kCardPanelX, top + kCardPanelY, kCardPanel, kLayoutTolerance });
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

bool ClientRoad::WaitForReadyMark(int column, DWORD timeoutMs)
{
    if (WaitUntil([this, column] { return ShowsReadyMark(column); }, timeoutMs))
        return true;
    return Fail("the ready mark of the game room's card " + std::to_string(column) +
                " did not show: awaited ink on the room's backdrop under the card");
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
    return ShowsSpot({ kShopBackdropX, kShopBackdropY, kShopBackdrop, kLayoutTolerance });
}

bool ClientRoad::ShowsPocket()
{
    return ShowsSpot({ kPocketBackdropX, kPocketBackdropY, kPocketBackdrop, kLayoutTolerance });
}

bool ClientRoad::EnterShop()
{
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    if (!ClickUntilLine(kLobbyShopX, kLobbyShopY, SwitchLine(5, 9), "btShop did not ask for the shop"))
        return false;
    return ReachScreen(9, "the shop's backdrop", { kShopBackdropX, kShopBackdropY, kShopBackdrop, kLayoutTolerance },
                       kScreenWait);
}

bool ClientRoad::BuyShopProduct(int tab, int cell)
{
    if (!WaitForStageShown(9, kScreenWait))
        return false;
    // The tab's click is the layout's message before the buy button's: the cells show the tab's
    // products when the buy button is clicked.
    ClickLayout(kShopTabX + tab * kTabStep, kShopTabY);
    const int buyX = kShopCellBuyX + (cell % 3) * kShopCellStepX;
    const int buyY = kShopCellBuyY + (cell / 3) * kShopCellStepY;
    const LayoutSpot checkout = { kCheckoutPanelX, kCheckoutPanelY, kThemePanel, kLayoutTolerance };
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt)
    {
        if (!ShowsSpot(checkout))
        {
            ClickLayout(buyX, buyY);
            if (!WaitUntil([&] { return ShowsSpot(checkout); }, kClickWait))
                continue;
        }
        ClickLayout(kCheckoutOkX, kCheckoutOkY);
        answered = WaitUntil([this] { return ShowsOkBox(); }, 15000);
    }
    if (!answered)
        return Fail("the checkout did not end in a message: the checkout's panel " + DescribeSpot(checkout) +
                    "; the message's OK " + DescribeButtonFace(kBoxOkFaceX, kBoxFaceY));
    for (int attempt = 0; attempt < 5 && ShowsOkBox(); ++attempt)
    {
        ClickLayout(kBoxOkX, kBoxButtonY);
        WaitUntil([this] { return !ShowsOkBox(); }, kClickWait);
    }
    if (ShowsOkBox())
        return Fail("OK did not close the message of the purchase");
    return true;
}

bool ClientRoad::CheckOutShopProduct(int tab, int cell)
{
    if (!WaitForStageShown(9, kScreenWait))
        return false;
    ClickLayout(kShopTabX + tab * kTabStep, kShopTabY);
    const int buyX = kShopCellBuyX + (cell % 3) * kShopCellStepX;
    const int buyY = kShopCellBuyY + (cell / 3) * kShopCellStepY;
    const LayoutSpot checkout = { kCheckoutPanelX, kCheckoutPanelY, kThemePanel, kLayoutTolerance };
    const std::string request = "<- kBuyProducts 7015";
    const size_t before = CountTranscript(request);
    const auto asked = [&] { return CountTranscript(request) > before; };
    for (int attempt = 0; attempt < 5 && !asked(); ++attempt)
    {
        if (!ShowsSpot(checkout))
        {
            ClickLayout(buyX, buyY);
            if (!WaitUntil([&] { return ShowsSpot(checkout) || asked(); }, kClickWait))
                continue;
        }
        if (!asked())
            ClickLayout(kCheckoutOkX, kCheckoutOkY);
        WaitUntil(asked, kClickWait);
    }
    if (!asked())
        return Fail("the checkout did not send the purchase: the checkout's panel " + DescribeSpot(checkout));
    return true;
}

bool ClientRoad::EnterPocket()
{
    if (!WaitForStageShown(9, kScreenWait))
        return false;
    if (!ClickUntilLine(kShopDressRoomX, kShopDressRoomY, SwitchLine(9, 12), "btDressRoom did not ask for the pocket"))
        return false;
    return ReachScreen(12, "the pocket's backdrop",
                       { kPocketBackdropX, kPocketBackdropY, kPocketBackdrop, kLayoutTolerance }, kScreenWait);
}

bool ClientRoad::WearPocketItem(int tab, int cell)
{
    if (!WaitForStageShown(12, kScreenWait))
        return false;
    // The tab's click is the layout's message before the cell's.
    ClickLayout(kPocketTabX + tab * kTabStep, kPocketTabY);
    return ClickUntilLine(kPocketCellX + (cell % 4) * kPocketCellStep, kPocketCellY + (cell / 4) * kPocketCellStep,
                          "pocket part ", "the cell's check box did not wear its part");
}

bool ClientRoad::StartPocketTransmutation(int tab, int cell)
{
    if (!WaitForStageShown(12, kScreenWait))
        return false;
    // The category's and the tab's clicks are the layout's messages before the cell's.
    ClickLayout(kPocketRecipeCategoryX, kPocketRecipeCategoryY);
    ClickLayout(kPocketTabX + tab * kTabStep, kPocketTabY);
    if (!ClickUntilLine(kPocketCellX + (cell % 4) * kPocketCellStep, kPocketCellY + (cell / 4) * kPocketCellStep,
                        "pocket transmutation of ", "the recipe's cell did not open the transmutation"))
        return false;
    return ClickUntilLine(kTransmuteOkX, kTransmuteOkY, "pocket transmutation started\n",
                          "btOK of the transmutation did not start the mix");
}

bool ClientRoad::LeavePocket()
{
    if (!WaitForStageShown(12, kScreenWait))
        return false;
    if (!ClickUntilLine(kPocketBackX, kPocketBackY, SwitchLine(12, 9), "btBack did not leave the pocket for the shop"))
        return false;
    return ReachScreen(9, "the shop's backdrop again",
                       { kShopBackdropX, kShopBackdropY, kShopBackdrop, kLayoutTolerance }, kScreenWait);
}

bool ClientRoad::LeaveShop()
{
    if (!WaitForStageShown(9, kScreenWait))
        return false;
    if (!ClickUntilLine(kShopBackX, kShopBackY, SwitchLine(9, 5), "btBack did not leave the shop"))
        return false;
    return ReachScreen(
        5, "the lobby again", [this] { return ShowsLobby(); }, [this] { return DescribeLobby(); }, kScreenWait);
}

bool ClientRoad::StartMatch()
{
    if (!WaitForStageShown(6, kScreenWait))
        return false;
    m_matchFrom = m_client.ErrorText().size();
    // The server answers the start with the match's set-up before the client switches.
    const std::string asked = SwitchLine(6, 10);
    if (!ClickUntilAsked(m_newGui ? kRoomStartNewGuiX : kRoomStartX, kRoomStartY, "<- kRoomStart 6011", asked,
                         "btStart did not lead to the match screen", 30000))
    {
        const std::string refused = ClientDriver::StageLine(6, 10) + " refused";
        if (m_client.HasLine(refused))
            m_failure = "the client traced " + Quoted(refused) + "; " + m_failure;
        return false;
    }
    // The intro ends by the members' 6113 or the server's time limit; the first placement follows.
    if (!WaitForLineSince("match phase 4\n", m_matchFrom, 60000))
        return Fail("the match did not come into play: awaited the line \"match phase 4\"");
    return true;
}

bool ClientRoad::FinishMatch(DWORD timeoutMs)
{
    if (!WaitForLineSince("Match result ", m_matchFrom, timeoutMs))
        return Fail("the match did not end in the own result (6214): awaited the line \"Match result ...\"");
    if (!WaitForLineSince("Match ranking: ", m_matchFrom, 30000))
        return Fail("the match's ranking (6216) did not come: awaited the line \"Match ranking: ...\"");
    if (!WaitForLineSince("match result screen 1\n", m_matchFrom, 30000))
        return Fail("the ranking's screen did not open: awaited the line \"match result screen 1\"");
    return WaitForSpot({ kMatchRankRowX, kMatchRankRowY, kMatchRankRow, kLayoutTolerance },
                       "the finishing order's first row", kPanelWait);
}

bool ClientRoad::ShowsMatchRanking()
{
    return ShowsSpot({ kMatchRankRowX, kMatchRankRowY, kMatchRankRow, kLayoutTolerance });
}

bool ClientRoad::ShowsMatchDetail()
{
    return ShowsSpot({ kMatchDetailX, kMatchDetailY, kMatchDetailPanel, kLayoutTolerance });
}

bool ClientRoad::ReachMatchDetail()
{
    if (!WaitForLineSince("match result screen 2\n", m_matchFrom, 30000))
        return Fail("the ranking did not give way to the result's detail: awaited the line \"match result screen 2\"");
    return WaitForSpot({ kMatchDetailX, kMatchDetailY, kMatchDetailPanel, kLayoutTolerance }, "the result's detail",
                       kPanelWait);
}

bool ClientRoad::WaitForMatchDetailCounted(DWORD timeoutMs)
{
    if (WaitForLineSince("match result detail counted", m_matchFrom, timeoutMs))
        return true;
    return Fail("the result's detail did not reach its final figures: awaited the line \"match result detail "
                "counted\"");
}

bool ClientRoad::ReturnFromMatch(DWORD timeoutMs)
{
    if (!WaitForLineSince(SwitchLine(10, 6), m_matchFrom, timeoutMs))
        return Fail("the server's way back (6016) did not leave the match screen: awaited the line " +
                    Quoted(SwitchLine(10, 6)));
    return ReachScreen(6, "the game room's backdrop again", GameRoomSpot(), kScreenWait);
}

namespace
{
// The second lobby's btQuickGuardian (Gui_Lobby_2.xml).
const int kQuickGuardianX = 544, kQuickGuardianY = 485;
// The in-game screen's reward cards (cGameResultGuardianItem of Gui_InGame.xml at 20, 300): the
// first card's btItemSelect00 and the step between the cards.
const int kRewardPickX = 68, kRewardPickY = 426, kRewardCardStep = 88;

// How often the text holds what, from the offset on.
size_t CountSince(const std::string& text, const std::string& what, size_t from)
{
    return from < text.size() ? CountIn(text.substr(from), what) : 0;
}
}

bool ClientRoad::UseGuardianGame(bool on)
{
    return WriteConfigValue("EnableGuardianGame", on ? "1" : "0");
}

bool ClientRoad::EnterFirstMatchChannel()
{
    // The default script's channel of type 1 is the game server "channel1".
    return EnterChannel(1, "channel1");
}

bool ClientRoad::QuickJoinGuardianRoom()
{
    if (!m_newGui)
        return Fail("the guardian quick join is a button of the second lobby only");
    if (!WaitForStageShown(5, kScreenWait))
        return false;
    if (!ClickUntilAsked(kQuickGuardianX, kQuickGuardianY, "<- kQuickJoin 5007", SwitchLine(5, 6),
                         "btQuickGuardian did not enter a guardian room", 30000))
        return false;
    return ReachScreen(6, "the guardian room's backdrop", GameRoomSpot(), kScreenWait);
}

ClientRoad::GuardianBattleView ClientRoad::SeeGuardianBattle() const
{
    const std::string text = m_client.ErrorText();
    GuardianBattleView view;
    view.partner = text.find("match guardian partner ", m_matchFrom) != std::string::npos;
    view.crystalsOn = CountSince(text, " on the court at ", m_matchFrom);
    view.crystalsOff = CountSince(text, " off the court\n", m_matchFrom);
    const std::string shownLine = "match guardian shown at ";
    const size_t shown = text.rfind(shownLine);
    const size_t hidden = text.rfind("match guardian hidden\n");
    view.guardianShown =
        shown != std::string::npos && shown >= m_matchFrom && (hidden == std::string::npos || hidden < shown);
    float x = 0.0f;
    view.guardianFar = view.guardianShown &&
                       std::sscanf(text.c_str() + shown + shownLine.size(), "%f,%f", &x, &view.guardianZ) == 2 &&
                       view.guardianZ > 0.0f;
    view.roundInPlay = view.guardianShown && text.find("match point team ", shown) == std::string::npos;
    return view;
}

bool ClientRoad::WaitForGuardianBattleView(DWORD timeoutMs)
{
    // The guardian shows a second into its round, under the round's banner, and serves half a
    // second later; once the round is over the view turns to the own player.
    const auto shows = [this]
    {
        const GuardianBattleView view = SeeGuardianBattle();
        return view.partner && view.crystalsOn > view.crystalsOff && view.guardianFar && view.roundInPlay;
    };
    if (WaitUntil(shows, timeoutMs))
        return true;
    const GuardianBattleView view = SeeGuardianBattle();
    return Fail(std::string("the guardian battle did not show its partner, a crystal and the guardian at the far "
                            "end at once: the partner ") +
                (view.partner ? "made" : "not made (\"match guardian partner ...\")") + ", " +
                std::to_string(view.crystalsOn) + " crystals traced on the court and " +
                std::to_string(view.crystalsOff) + " off (\"match field item ...\"), the guardian " +
                (view.guardianShown ? "shown at z " + std::to_string(int(view.guardianZ)) +
                                          (view.roundInPlay ? ", its round in play" : ", its round over")
                                    : std::string("not shown (\"match guardian shown at ...\" after the last "
                                                  "\"match guardian hidden\")")));
}

bool ClientRoad::PickGuardianReward(int card, DWORD timeoutMs)
{
    if (!WaitForLineSince("guardian reward cards offered, shown\n", m_matchFrom, timeoutMs))
        return Fail("the battle's reward cards (7505) did not show: awaited the line "
                    "\"guardian reward cards offered, shown\"");
    if (!WaitForLineSince("guardian reward cards face down\n", m_matchFrom, 30000))
        return Fail("the reward cards did not turn face down: awaited the line \"guardian reward cards face down\"");
    const std::string own = "guardian reward card " + std::to_string(card) + " is the own pick\n";
    return ClickUntilAsked(kRewardPickX + card * kRewardCardStep, kRewardPickY, "<- kGuardianPick 7506", own,
                           "btItemSelect of reward card " + std::to_string(card) + " did not pick it", 30000);
}
