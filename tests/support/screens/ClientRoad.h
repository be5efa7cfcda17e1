#pragma once

#include "tests/support/net/DevServerProcess.h"
#include "tests/support/screens/ClientDriver.h"

#include <cstdint>
#include <functional>
#include <string>

// The road from start-up to the character selection and on as a user walks it, shared by the
// screens' road test, tools/play's walker and the road benchmark: a copy of the sample
// installation whose login server is a development server on a free port, the client driven by
// keys and clicks. Each step waits for signs that hold on a slow machine too: the lines the client
// traces (its stage switches and the ends of their fades, the shared popups opened and closed, the
// match's phases), the requests the server's transcript holds, and spots of the display compared,
// with a tolerance, with colours the layouts define, looked at once the screen's fade has ended.
// A click the client missed is made again; no step sleeps for a fixed time. Every wait is bounded;
// a step that fails says in Failure what it waited for and what it saw.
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
    // The two gradients' top and bottom rows (64 rows stretched over the screen's 768).
    static constexpr uint32_t kMainMenuBackdropTop = 0x0C3C4C, kMainMenuBackdropBottom = 0x1E7A4A;
    static constexpr uint32_t kMainMenu2BackdropTop = 0x4A1850, kMainMenu2BackdropBottom = 0xD08A20;
    // The theme's panel inside (data/Res/GuiRes/Common.draw), which popups show untinted.
    static constexpr uint32_t kThemePanel = 0x384450;
    // The inside of an empty lobby row (data/Res/GuiRes/Lobby.draw); filled rows take their kind's.
    static constexpr uint32_t kLobbyEmptyRow = 0x242424;
    // The game rooms' backdrops: the theme's panel inside (#384450, data/Res/GuiRes/Common.draw)
    // tinted by Gui_RoomGame.xml (120, 160, 255) and Gui_RoomGame_2.xml (255, 120, 200).
    static constexpr uint32_t kGameRoomBackdrop = 0x1A2A50;
    static constexpr uint32_t kGameRoom2Backdrop = 0x38203E;
    // The chat room's plate behind the room's name (data/Res/GuiRes/RoomChat.draw, opaque).
    static constexpr uint32_t kChatRoomPlate = 0x6A2E8C;
    // The house room's plate behind the room's name (data/Res/GuiRes/RoomHouse.draw, opaque).
    static constexpr uint32_t kHouseRoomPlate = 0x7A4A22;
    // The pet pick-up's panel: the theme's panel inside (#384450, data/Res/GuiRes/Common.draw)
    // tinted by GuiPop_PetPickup.xml's colour (60, 140, 90).
    static constexpr uint32_t kPetPickupPanel = 0x0D251C;
    // The messenger's and the personal information's panels: the same inside tinted by
    // GuiPop_Messenger.xml's (40, 120, 150) and GuiPop_MyInfo.xml's (130, 60, 140).
    static constexpr uint32_t kMessengerPanel = 0x08202F;
    static constexpr uint32_t kMyInfoPanel = 0x1C102B;
    // The shop's and the pocket's backdrops: the same inside tinted by Gui_Shop.xml's (255, 200,
    // 120) and Gui_Pocket.xml's (120, 255, 200).
    static constexpr uint32_t kShopBackdrop = 0x383525;
    static constexpr uint32_t kPocketBackdrop = 0x1A443E;
    // The ranking's backdrop: the same inside tinted by Gui_Ranking.xml (255, 200, 90); its rows'
    // emblems of the first and second pages (GuiCtrl_RankingInfo.xml's element sets 0 and 1).
    static constexpr uint32_t kRankingBackdrop = 0x38351C;
    static constexpr uint32_t kRankingGoldEmblem = 0x373812;
    static constexpr uint32_t kRankingSilverEmblem = 0x2C3542;
    // The single mode's sea around its island (data/Res/GuiRes/SingleMode.draw).
    static constexpr uint32_t kSingleModeSea = 0x1E5A86;
    // The house's top bar behind the gold and the notice (data/Res/GuiRes/House.draw).
    static constexpr uint32_t kHouseTopBar = 0x6A4A2C;

    // The installation in folder with SkipTitle as given and the login server at a free port,
    // and the development server started there with the script (empty: its default script) and
    // the arguments given to UseServerArguments.
    bool Prepare(const std::string& folder, const std::string& scriptPath, bool skipTitle);
    // The development server's life in milliseconds (its --lifetime) for the next Prepare: a long
    // run outlives the script's own limit.
    void UseServerLifetime(DWORD milliseconds) { m_serverLifetime = milliseconds; }
    // The installation alone, its login server one started elsewhere (at loginPort).
    bool PrepareInstallation(const std::string& folder, uint16_t loginPort, bool skipTitle);
    // One of the scripts beside the development server (DevServerScripts/name).
    static std::string ServerScript(const std::string& name);
    // Further arguments of the development server Prepare starts (hostile bursts, faults on cue).
    void UseServerArguments(const std::string& arguments) { m_serverArguments = arguments; }
    // UseNewGUI in the copy's settings (the sample has it on), before StartClient.
    bool UseNewGui(bool on);

    // What drives the local player in a match (KORVEL_MATCH_INPUT, e.g. "auto:2"), set for the
    // client alone when StartClient starts it; empty: the keyboard.
    void UseMatchInput(const std::string& source) { m_matchInput = source; }
    // The dungeon quests offered (KORVEL_QUEST_SWITCH, the quest switch that has no configuration
    // key), set for the client alone when StartClient starts it.
    void UseQuestSwitch(bool on) { m_questSwitch = on; }
    // The client's "resources: ..." line at every stage switch (KORVEL_RESOURCE_COUNTS), set for
    // the client alone when StartClient starts it: what ReadClientFigures (ClientFigures.h) reads.
    void UseResourceCounts(bool on) { m_resourceCounts = on; }

    bool StartClient();
    // The stage the client switched to last, by its traced switches (-1 before the first).
    int CurrentStage() const;
    // Until the client is on the stage and has traced the end of the fade into it ("stage N
    // shown"): from then on the screen shows as its layout draws it.
    bool WaitForStageShown(int stage, DWORD timeoutMs);
    // Space on the logo screen until the switch to the login screen (not with SkipTitle), then
    // its panel on the display.
    bool ReachLogin(DWORD timeoutMs);
    bool ShowsLogin();
    bool ShowsCharSelect();
    // The id, Tab, the password and Enter (btLogin should Enter not send the login), then the
    // character selection on the display.
    bool LogIn(const std::string& userId, const std::string& password);
    // The same until the login has gone out (the client's switch, or the server's transcript),
    // without waiting for what follows (the fault cases).
    bool SendLogin(const std::string& userId, const std::string& password);
    // The guided creation of a new account: the first model, its confirmation, the nickname.
    bool CreateFirstCharacter(const std::string& name);
    // btConnect, until the switch to the main menu is asked for and its layout shows.
    bool Connect();
    // btConnect once, without waiting for what follows (the fault cases).
    void ClickConnect();
    // The message box's OK (mode 1) once.
    void ClickMessageBoxOk();
    bool ShowsMainMenu();
    // The main menus' character view (cMyCharacter of Gui_Main.xml and Gui_Main_2.xml), every
    // second pixel: those away from the backdrop of their row (the character and its pet), and
    // those of them in the default racket's yellow, which only a dressed character holds.
    struct ViewPixels
    {
        int figure = 0;
        int racket = 0;
    };
    ViewPixels MainMenuCharacterPixels();
    // Until the view shows a character holding its racket.
    bool ShowsMainMenuCharacter(DWORD timeoutMs);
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
    // The popup's button, until the client traces the popup opened and its panel shows.
    bool OpenMainMenuPopup(MainMenuPopup popup);
    // The popup's way out (btCancel, btClose), until the client traces the popup closed and the
    // main menu's backdrop shows where the popup stood.
    bool CloseMainMenuPopup(MainMenuPopup popup);
    // btSingleplayer of the second main menu (single mode on), until the switch to the single mode
    // is asked for and its sea shows.
    bool EnterSingleMode();
    bool ShowsSingleMode();
    // btBack of the single mode, until the main menu shows again.
    bool LeaveSingleMode();
    // btMyHome of the second main menu, until the switch to the house is asked for, its top bar
    // shows and the server has sent the arrangement (9551).
    bool EnterHouse();
    bool ShowsHouse();
    // A click on the house's scene where a piece stands (points of the 1024 x 768 layout), until
    // the house traces the piece held; the pointer moved to where it goes and a click there, until
    // the house traces it put down on another cell (put back where it was, it is picked up again).
    bool MoveHousePiece(int clickX, int clickY, int toX, int toY);
    // btBack of the house and Yes to leaving, until the main menu shows again.
    bool LeaveHouse();
    // btMultiplayer, No to the tutorial question should it come, until the switch to the lobby
    // is asked for and its layout shows.
    bool EnterLobby();
    // The same by btPet: the pet lobby, whose rooms are pet rooms.
    bool EnterPetLobby();
    bool ShowsLobby();
    // From the single mode its btLoc00, else the main menu's single-player entry (the classic
    // menu's btTutorial), until the switch to the tutorial is asked for and its exit button shows
    // over the court.
    bool EnterTutorial();
    // btTutoExit and Yes to its question, until the screen it was entered from shows again.
    bool LeaveTutorial();
    // The single mode's button of a challenge location (1-3) is shown: the quest log opened it.
    bool ShowsSingleModeLocation(int location);
    // The location's button (btLoc01..btLoc03), until its map-mode popup covers the island.
    bool OpenSingleModeLocation(int location);
    // btStart of the map-mode popup, until the switch to the challenge (18) is asked for and its
    // local match comes into play (a new phase 4 traced).
    bool StartChallenge();
    // The challenge's local match played on to its end, bounded by timeoutMs, until the switch back
    // to the single mode is asked for and its sea shows.
    bool FinishChallenge(DWORD timeoutMs);
    // btTutoFree of the tutorial's menu (every lesson done), until the switch to the quest room
    // (14) is asked for and its local match comes into play.
    bool EnterFreePlay();
    // btBack of the quest room, until the switch back to the tutorial and its exit button shows.
    bool LeaveFreePlay();
    // btPetPickup of the lobby, until the pet pick-up's panel shows.
    bool OpenPetPickup();
    bool ShowsPetPickup();
    // The pet pick-up's btClose, until its panel is gone.
    bool ClosePetPickup();
    // btBack of the lobby, until the switch to the main menu is asked for and its backdrop shows.
    bool LeaveLobby();
    // Rows of the lobby's page that show a room (not the empty row's colour).
    int FilledLobbyRows();
    // Until that many rows show a room.
    bool WaitForLobbyRows(int rows, DWORD timeoutMs);
    // btMakeRoom of the lobby, the name typed into the make-room popup in place of the suggested
    // one, and btOK, until the switch to
    // the game room is asked for and its backdrop shows.
    // The popup's own choice, or (classic layout only) a room of two players, basic or battle, a
    // basic room of four, or in the pet lobby a basic pet room (its size is the lobby's).
    enum RoomChoice
    {
        kRoomAsOffered,
        kSinglesBasic,
        kSinglesBattle,
        kDoublesBasic,
        kPetBasic,
    };
    bool MakeGameRoom(const std::string& name, RoomChoice choice = kRoomAsOffered);
    // btJoin of the lobby's row (0-5), until the game room shows.
    bool JoinListedRoom(int row);
    bool ShowsGameRoom();
    // A button of both game-room layouts: btStart and btReady share a place.
    void ClickRoomStart();
    // The line typed into the game room's chat box and Enter (typed as its character: Wine turns a
    // key's scan code into no character, and the box sends on the character), until the server
    // has the line (6007).
    bool SayInRoom(const std::string& line);
    // A game room's card (column 0-3 from the left: positions 2, 0, 1, 3) shows a character
    // rather than the empty card's back.
    bool ShowsRoomCard(int column);
    // The card's ready mark (its label) is on the display.
    bool ShowsReadyMark(int column);
    bool WaitForReadyMark(int column, DWORD timeoutMs);
    // Near-white pixels around where a game-room position's newest speech bubble stands.
    int RoomBubblePixels(int position);
    // OK to each message box, No to each question, until neither shows (a server's answers may
    // leave them open over any screen); false when one still shows after attempts clicks.
    bool CloseBoxes(int attempts = 10);
    // btBack of the game room, until the lobby shows again.
    bool LeaveGameRoom();
    // btStart of the made room until the server has the start (6011) or the client switches to the
    // match screen (stage 10), then until the match is in play (a new phase 4 traced).
    bool StartMatch();
    // Until a point of the match started last has been played (its score traced once in play).
    bool WaitForPointPlayed(DWORD timeoutMs);
    // The match played on to its end, bounded by timeoutMs: the result (6214) and the ranking
    // (6216) traced, then the ranking's screen shown.
    bool FinishMatch(DWORD timeoutMs);
    // The finishing order's first row, and the local player's result panel, on the display.
    bool ShowsMatchRanking();
    bool ShowsMatchDetail();
    // The ranking giving way to the detail (its four seconds), until the detail shows.
    bool ReachMatchDetail();
    // The detail's count-up at its final figures (the line it traces a frame after the last
    // change), bounded by timeoutMs.
    bool WaitForMatchDetailCounted(DWORD timeoutMs);
    // The server's way back (6016), until the switch to the game room and its backdrop.
    bool ReturnFromMatch(DWORD timeoutMs);
    // btJoin of the lobby's row (0-5) of a chat room, until the chat room shows over its scene.
    bool JoinChatRoom(int row);
    bool ShowsChatRoom();
    // The line typed into the chat room's chat line and Enter, until the server has it (6007).
    bool SayInChatRoom(const std::string& line);
    // Near-white pixels of the chat room's scene (left of the user rows, between the name plate and
    // the chat line), where the speech bubbles stand over the avatars' heads.
    int ChatRoomScenePixels();
    // Until the chat room's history, over the scene's lower left, shows the own line's colour
    // (#9696FF, blended into the scene at the letters' edges).
    bool WaitForOwnChatLine(DWORD timeoutMs);
    // A click on the chat room's floor, clear of its controls, until the server has the walk (6306).
    bool ClickChatRoomFloor();
    // btBack of the chat room and Yes to leaving, until the lobby shows again.
    bool LeaveChatRoom();
    // btJoin of the lobby's row (0-5) of a house room, until the house room shows over its house.
    bool JoinHouseRoom(int row);
    bool ShowsHouseRoom();
    // Near-white pixels of the house room's scene (left of the member cards, between the house level
    // and the chat line): the members' name tags, white on black.
    int HouseRoomNameTagPixels();
    // Until the house room's scene stops moving: its view has come to rest on the own member.
    bool WaitForHouseRoomViewAtRest(DWORD timeoutMs);
    // A click on the house room's floor, clear of its controls, until the server has the walk
    // target (6308).
    bool ClickHouseRoomFloor();
    // btBack of the house room (a member who is not the master leaves at once, the master after
    // Yes to its question), until the lobby shows again.
    bool LeaveHouseRoom();
    // btChannel00 of the second lobby, until the lobby of the chat channel (type 0, whose lobby
    // makes chat rooms) asks for its rooms.
    bool EnterChatChannel();
    // The own house room and its dungeon (the quest switch on, UseQuestSwitch): the chat channel
    // entered, btMakeChatRoom of the lobby, the name "My Room ^.~" typed, the house chosen and
    // btOK, until the house room made (5001) shows over its house with its member list (5012).
    bool MakeOwnHouseRoom();
    // btQuestList of the house room (the master's), until the quest list shows its first row.
    bool OpenQuestList();
    // The quest list's panel and its first row's start button on the display.
    bool ShowsQuestList();
    // The start button of the quest list's first row and Yes to its question, until the server has
    // the gate request (9800) and has opened the gate (9801).
    bool StartFirstQuest();
    // A click with Left Shift held on the house room's floor on the cell right of the own member's
    // start cell, where the gate opened, until the member stands on the gate, whose request (6410)
    // the server answers with the change to the first random floor (6411), traced by the room. Made
    // again (after a click on the own cell) while the member does not reach the gate.
    bool WalkIntoDungeonGate();
    // Pixels of the scene where the green of a moss sprite (data/Res/MapRes/Monster) shows.
    int DungeonMonsterPixels();
    // Pixels of the scene that are neither black nor the sprite's green: the floor's tiles lit.
    int DungeonFloorPixels();
    // Until the floor's tiles light the scene and a moss sprite shows in it.
    bool WaitForDungeonView(DWORD timeoutMs);
    // The yard of the house room "Ria's house" (the hut's map 1), where the room traces the own
    // member's rests ("house room: the own member rests on map M cell C,R facing C,R") and its
    // actions' ends ("... is free again"). A click with Left Shift on the interior's way out, two
    // cells south of the member's start cell, until the server's change of map (6410, 6411) has put
    // the member on the yard's fishing stand (12, 10), resting there facing the pond (12, 11).
    bool WalkIntoHouseYard();
    // D at the pond, until the server has the start (11205) and the float's landing (11208).
    bool CastIntoYardPond();
    // Pixels of the float's red where the view, resting on the float, shows it.
    int YardFloatPixels();
    bool WaitForYardFloat(DWORD timeoutMs);
    // D while the float is out, until the server has the reel-in (11212) and, its bait taken away
    // (11125), the member is free again.
    bool ReelInFromYardPond();
    // A click with Left Shift on the cell east of the stand, until the member rests there facing
    // the fruit tree (14, 10); D, until the server has the shake (11305) and answered it (11306).
    bool ShakeYardTree();
    // The rhythm game's frame and drum over the scene's top.
    bool ShowsTaiko();
    bool WaitForTaiko(DWORD timeoutMs);
    // The song played out without a key (so it fails: 11312; or it scored: 11326), until the member
    // is free again.
    bool WaitForYardTreeDone(DWORD timeoutMs);
    // A click with Left Shift on the cell west (the stand), until the member rests there facing the
    // gardener (11, 10); D, until his talk window shows.
    bool TalkToYardGardener();
    bool ShowsTalkWindow();
    // btOK of the talk window, until the talk has ended and the window is gone.
    bool EndYardTalk();
    // btShop of the lobby (placed alike in both layouts), until the shop shows.
    bool EnterShop();
    bool ShowsShop();
    // The costume tab btTabParts<tab> of the shop, the buy button of its cell (0-5), OK in the
    // checkout, and OK to the "bought" message once the answer came.
    bool BuyShopProduct(int tab, int cell);
    // The same up to OK in the checkout, until the server has the purchase (7015); not waiting for
    // its answer (the fault cases).
    bool CheckOutShopProduct(int tab, int cell);
    // btDressRoom of the shop, until the pocket shows.
    bool EnterPocket();
    bool ShowsPocket();
    // The costume tab btTabParts<tab> of the pocket and the check box of its cell (0-15), until the
    // pocket traces the part worn.
    bool WearPocketItem(int tab, int cell);
    // btCategoryRecipe of the pocket, its tab btTabRecipe<tab> and the check box of the cell (0-15)
    // until the transmutation's popup is traced open, then the popup's btOK until the mix is traced
    // started (its request follows once the item cube has opened).
    bool StartPocketTransmutation(int tab, int cell);
    // btBack of the pocket, until the stage before it (the shop) shows again.
    bool LeavePocket();
    // btBack of the shop, until the lobby shows again.
    bool LeaveShop();
    // btRanking of either lobby, until the switch to the ranking is asked for and its backdrop
    // shows.
    bool OpenRanking();
    bool ShowsRanking();
    // Ranking rows that show a player (the row's panel, not the band behind the rows).
    int ShownRankingRows();
    // The emblem of a shown ranking row (0-9), as the display shows it.
    uint32_t RankingRowEmblem(int row);
    bool ShowsRankingEmblem(int row, uint32_t colour) { return IsNear(RankingRowEmblem(row), colour); }
    // Ink on the light plate's own-ranking line.
    bool ShowsOwnRanking();
    // Until the page shows its ten rows and the own ranking.
    bool WaitForRankingPage(DWORD timeoutMs);
    // btNextPage of the ranking.
    void ClickRankingNextPage();
    // btBack of the ranking, until the lobby shows again.
    bool LeaveRanking();
    // The client area as a 24-bit BMP file.
    bool SaveShot(const std::string& path);

    // btChannel01 of the second lobby, until the lobby of the default script's channel of type 1
    // (a match channel, whose rooms play as match rooms) asks for its rooms.
    bool EnterFirstMatchChannel();
    // The guardian game (EnableGuardianGame, off in the sample) in the copy's settings, before
    // StartClient: the second lobby's guardian quick join, the guardian map of a guardian room and
    // the battle's reward cards.
    bool UseGuardianGame(bool on);
    // btQuickGuardian of the second lobby (the guardian game on; in a match channel, as a chat
    // channel plays its rooms as chat), until the server has the quick join (5007) and the switch
    // to the game room is asked for, and its backdrop shows.
    bool QuickJoinGuardianRoom();
    // Until the guardian battle started last (StartMatch) shows what makes it one, as the client
    // traces it: its guardian partner made, a crystal on the court (traced on, not yet off) and
    // the guardian shown for its serve (not yet hidden) at the far end, where the view from behind
    // the own player takes it in whole (it serves from there for the partners' side every second
    // round), its round still in play (no point traced since).
    bool WaitForGuardianBattleView(DWORD timeoutMs);
    // Once the reward cards the battle's end offered have turned face down, the card's
    // btItemSelect (0-3), made again until the server has the pick (7506), then until the client
    // traces the card as the own pick (7507).
    bool PickGuardianReward(int card, DWORD timeoutMs);

    ClientDriver& Client() { return m_client; }
    DevServerProcess& Server() { return m_server; }
    const std::string& Failure() const { return m_failure; }

    // Looks until shown holds, every 100 ms; false at the time limit or when the client has ended.
    bool WaitUntil(const std::function<bool()>& shown, DWORD timeoutMs);

private:
    // A point of the 1024 x 768 layout and the colour a layout draws there, within the tolerance.
    struct LayoutSpot
    {
        int x;
        int y;
        uint32_t colour;
        int tolerance;
    };

    static bool IsNear(uint32_t a, uint32_t b);
    bool Fail(const std::string& why);
    bool ShowsSpot(const LayoutSpot& spot);
    // What the spot awaited and what the display shows there now.
    std::string DescribeSpot(const LayoutSpot& spot);
    bool WaitForSpot(const LayoutSpot& spot, const std::string& what, DWORD timeoutMs);
    // The fade into the stage ended, then until shows holds; seen tells what the display showed.
    bool ReachScreen(int stage, const std::string& screen, const std::function<bool()>& shows,
                     const std::function<std::string()>& seen, DWORD timeoutMs);
    bool ReachScreen(int stage, const std::string& screen, const LayoutSpot& spot, DWORD timeoutMs);
    // The spot of each screen's layout the road knows it by.
    LayoutSpot MainMenuSpot() const;
    LayoutSpot GameRoomSpot() const;
    // The main menu's backdrop at a row of the layout, as its gradient is stretched.
    uint32_t MainMenuBackdropAt(int y) const;
    std::string DescribeLobby();
    bool EnterLobbyBy(int buttonY, const std::string& button);
    std::string DescribeButtonFace(int x, int y);
    // Clicks the layout point until the client has traced the line once more than before the first
    // click, waiting a few seconds after each; a click it missed is made again.
    bool ClickUntilLine(int x, int y, const std::string& line, const std::string& what, int attempts = 5);
    // Clicks the layout point until the server's transcript holds the request once more or the
    // client has traced the line once more (a request the server answers before the client
    // switches), then until the line, bounded by timeoutMs. Without a server of the road's own,
    // the line alone.
    bool ClickUntilAsked(int x, int y, const std::string& request, const std::string& line, const std::string& what,
                         DWORD timeoutMs);
    // The line traced since that offset of the client's standard error.
    bool WaitForLineSince(const std::string& line, size_t from, DWORD timeoutMs);
    // How often the server's transcript holds the text so far.
    size_t CountTranscript(const std::string& text) const;
    // What follows the last line starting with prefix, up to its end.
    std::string LastLineAfter(const std::string& prefix) const;
    // btJoin of a lobby row until the server has the request or the stage line is traced, then the
    // screen it opens.
    bool JoinLobbyRow(int row, const std::string& entered, int stage, const LayoutSpot& spot,
                      const std::string& screen);
    // btBack of a room, Yes to its question should it come, until the switch back to the lobby.
    bool LeaveRoom(int stage, const std::string& what);
    // Clicks with Left Shift on a point of the house room's floor until the room asks the server for
    // its cell (6308), then until arrived holds, bounded by timeoutMs; made again after a click on
    // the own cell while it does not (the room asks for a cell only when it is not the one it asked
    // for last).
    bool WalkHouseRoomUntil(int x, int y, const std::function<bool()>& arrived, DWORD timeoutMs);
    // The same with the point asked for anew before each walk to it.
    bool WalkHouseRoomUntil(const std::function<POINT()>& target, const std::function<bool()>& arrived,
                            DWORD timeoutMs);
    // Where a cell of the own house room's interior shows, the view centred on the own member.
    POINT AimAtInteriorCell(int col, int row) const;
    // D until the server's transcript holds the request once more, waiting timeoutMs after each.
    bool PressDUntilAsked(const std::string& request, DWORD timeoutMs);
    // Where the house room traced the own member resting last.
    std::string DescribeOwnMember() const;
    // The theme's button face at a point of the layout.
    bool ShowsButtonFace(int x, int y);
    // The message box with Yes and No, or with OK alone; the nickname popup of a new character.
    bool ShowsQuestionBox();
    bool ShowsOkBox();
    bool ShowsNickNamePopup();
    bool ShowsTypedNickName();
    // A point of the layout as it is on the display now, or in a shot taken.
    uint32_t LayoutPixel(int x, int y);
    static uint32_t LayoutPixelIn(const ScreenCapture& shot, int x, int y);
    static bool HasInk(const ScreenCapture& shot, int left, int top, int right, int bottom, uint32_t background,
                       int tolerance);
    // A point of the 1024 x 768 screen layout in the client area as it is now.
    POINT LayoutToClient(int x, int y);
    // A click at a point of the layout.
    void ClickLayout(int x, int y);
    // The same with the button held until taken() or a few long frames have passed: for the
    // floors, which read the mouse once a frame.
    void ClickLayoutHeld(int x, int y, const std::function<bool()>& taken);
    // The pointer moved there without a click.
    void PointAtLayout(int x, int y);
    // How often the client has traced the line so far.
    size_t CountLines(const std::string& line) const;
    // Clicks the layout point until the switch is asked for, then waits for a phase 4 traced since
    // the first click: the local match in play.
    bool StartLocalMatch(int x, int y, const std::string& asked, const std::string& what);

    // btChannel0<type> of the second lobby, until the lobby asks the channel's game server (the
    // script's name) for its rooms.
    bool EnterChannel(int type, const std::string& server);
    // The setting's line of the copy's Save/Config.ini given the value.
    bool WriteConfigValue(const char* key, const char* value);
    // What the guardian battle started last shows now, as the client traced it.
    struct GuardianBattleView
    {
        bool partner = false;
        size_t crystalsOn = 0;
        size_t crystalsOff = 0;
        bool guardianShown = false;
        float guardianZ = 0.0f;
        bool guardianFar = false;
        bool roundInPlay = false;
    };
    GuardianBattleView SeeGuardianBattle() const;

    std::string m_folder;
    bool m_skipTitle = false;
    bool m_newGui = true;
    bool m_tutorialFromSingleMode = false;
    std::string m_matchInput;
    bool m_questSwitch = false;
    std::string m_serverArguments;
    bool m_resourceCounts = false;
    // 0: the script's own lifetime.
    DWORD m_serverLifetime = 0;
    // The development server is the road's own (Prepare), so its transcript tells what was asked.
    bool m_ownServer = false;
    // Where the client's standard error stood when the last match was started.
    size_t m_matchFrom = 0;
    ClientDriver m_client;
    DevServerProcess m_server;
    std::string m_failure;
};
