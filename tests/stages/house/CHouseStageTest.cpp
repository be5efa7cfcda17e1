// The house over the popup test bed with the map characters' bed (the recording engine and
// session, scripted input and cursor), the match manager's camera on the map manager, and the
// sample hut's project read from the installed sample tree with the sample decorations: the
// layout, the arrangement's list (9551) with its mended values, the pieces placed, moved,
// removed and used, what goes to the server, the back button, the bonuses and the camera arrows.

#include "client/stages/house/CHouseStage.h"
#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/house/MapFurniture.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/stages/ReceivedPackets.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Sample decorations: furniture inside (8001 table 2 x 2, 8002 shelf 3 x 1 with bonuses),
// outside (8006 bench), and two parts of the house shell's element 0 (8003 wallpaper) and 1
// (8007 trim).
const int kTable = 8001;
const int kShelf = 8002;
const int kWallpaper = 8003;
const int kBench = 8006;
const int kTrim = 8007;

struct Piece
{
    int32_t placedId;
    int32_t itemIndex;
    int map;
    int rotation;
    int col;
    int row;
};

// One 9552 record as sent.
struct SentRecord
{
    int32_t ownedId;
    int32_t placedId;
    int32_t itemIndex;
    int map;
    int rotation;
    int col;
    int row;

    bool operator==(const SentRecord& other) const
    {
        return ownedId == other.ownedId && placedId == other.placedId && itemIndex == other.itemIndex &&
               map == other.map && rotation == other.rotation && col == other.col && row == other.row;
    }
};

std::ostream& operator<<(std::ostream& out, const SentRecord& record)
{
    return out << "{" << record.ownedId << ", " << record.placedId << ", " << record.itemIndex << ", " << record.map
               << ", " << record.rotation << ", " << record.col << ", " << record.row << "}";
}

int32_t ReadInt(const std::vector<uint8_t>& body, size_t at)
{
    return int32_t(uint32_t(body[at]) | uint32_t(body[at + 1]) << 8 | uint32_t(body[at + 2]) << 16 |
                   uint32_t(body[at + 3]) << 24);
}

class HouseStageTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        m_characters.reset(new MapCharacterBed);
        // The unit tests place the picked cell themselves: the engine's picking ray needs a device.
        m_characters->controls.hasCursor = false;
        m_previousMaps = SetMatchMaps(&m_matchMaps);
        match.reset(new TennisGameMgr(&m_characters->bed.engine));
        house = static_cast<CHouseStage*>(manager->GetStage(15));
        ASSERT_NE(nullptr, house);
        ASSERT_NE(nullptr, house->GetLayout());
    }

    void TearDown() override
    {
        manager->ChangeStage(3);
        CInventory::GetInstance()->Clear();
        match.reset();
        SetMatchMaps(m_previousMaps);
        m_characters.reset();
        StageManagerFixture::TearDown();
    }

    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[15] = { MakeStage<CHouseStage>, nullptr };
        return table;
    }

    // The house entered from the main menu, its project read from the installed sample tree.
    void Enter()
    {
        ScopedCurrentDirectory sample(MapFixturesPath("Sample"));
        manager->ChangeStage(15);
        ASSERT_EQ(15, manager->GetCurrentIndex());
    }
    void Frame() { manager->Frame(20.0f); }

    void List(const std::vector<Piece>& pieces)
    {
        CSendPacket list(GameProtocol::kHouseFurnitureList);
        list.AddShort(int16_t(pieces.size()));
        for (const Piece& piece : pieces)
        {
            list.AddInt(piece.placedId);
            list.AddInt(piece.itemIndex);
            list.AddByte(uint8_t(piece.map));
            list.AddByte(uint8_t(piece.rotation));
            list.AddByte(uint8_t(piece.col));
            list.AddByte(uint8_t(piece.row));
        }
        EXPECT_TRUE(house->OnPacket(Received(list).get()));
    }

    // The bodies of the packets of that command sent so far.
    std::vector<std::vector<uint8_t>> Sent(int16_t command) const
    {
        std::vector<std::vector<uint8_t>> bodies;
        for (const RecordingMainSession::Sent& packet : m_characters->bed.session.sent)
        {
            if (packet.command == command)
                bodies.push_back(packet.body);
        }
        return bodies;
    }
    static std::vector<SentRecord> Records(const std::vector<uint8_t>& body)
    {
        std::vector<SentRecord> records;
        if (body.size() < 2)
            return records;
        const size_t count = size_t(body[0]) | size_t(body[1]) << 8;
        EXPECT_EQ(2 + count * HouseArrangementRecordWireSize, body.size());
        for (size_t index = 0; index < count && 2 + (index + 1) * 16 <= body.size(); ++index)
        {
            const size_t at = 2 + index * 16;
            records.push_back(SentRecord{ ReadInt(body, at), ReadInt(body, at + 4), ReadInt(body, at + 8),
                                          body[at + 12], body[at + 13], body[at + 14], body[at + 15] });
        }
        return records;
    }

    static int PiecesOn(int map)
    {
        TileMap* tiles = MapMgr::GetInstance()->GetMap(map);
        return tiles != nullptr ? tiles->GetFurnitureSet().GetCount() : -1;
    }
    static MapFurniture* PieceOn(int map, int index)
    {
        TileMap* tiles = MapMgr::GetInstance()->GetMap(map);
        return tiles != nullptr ? tiles->GetFurnitureSet().GetByIndex(index) : nullptr;
    }
    static MapFurniture* Selected() { return MapMgr::GetInstance()->GetSelectedFurniture(); }

    static COwnedItem* Own(int32_t uid, int32_t itemIndex, int32_t count)
    {
        CInventory::GetInstance()->AddOrUpdate(uid, ItemCategoryHouseDeco, itemIndex, ItemUseCount, count, 0, 0);
        return CInventory::GetInstance()->FindByUid(uid);
    }

    // A left click in the next frame, the cursor's pick left to the test.
    void Click()
    {
        Keys().leftPressed = true;
        Frame();
        Keys().leftPressed = false;
    }
    // The selected piece put on the cell and committed by a click.
    void PlaceSelectedAt(int col, int row)
    {
        ASSERT_NE(nullptr, Selected());
        Selected()->SetCell(col, row);
        Click();
        EXPECT_EQ(nullptr, Selected());
    }
    // The current map's picked cell, as a ray straight down onto the cell's middle leaves it.
    static void PickCell(int col, int row)
    {
        const D3DXVECTOR3 origin(col * 5.0f + 2.5f, 100.0f, -(row * 5.0f + 2.5f));
        const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
        int tileCol = 0;
        int tileRow = 0;
        MapMgr::GetInstance()->GetCurrentMap()->PickTile(&down, &origin, &tileCol, &tileRow);
    }

    std::wstring BoxText()
    {
        if (!manager->IsMessageBoxOpen())
            return L"";
        KepGuiStatic* message = manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage);
        return message != nullptr ? message->GetText() : L"";
    }
    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }
    bool Enabled(int id) const { return house->GetControl(id) != nullptr && house->GetControl(id)->GetEnabled(); }
    ScriptedMouseInput& Keys() { return m_characters->controls.input; }
    void ClearSent() { m_characters->bed.session.sent.clear(); }
    CMatchCamera* Camera() const { return match->GetCamera(); }

    CHouseStage* house = nullptr;
    std::unique_ptr<TennisGameMgr> match;

private:
    std::unique_ptr<MapCharacterBed> m_characters;
    MapMatchMaps m_matchMaps{ MapMgr::GetInstance() };
    IMatchMaps* m_previousMaps = nullptr;
};

TEST_F(HouseStageTest, LoadsItsLayoutWithEveryControlAndMakesItsPopups)
{
    for (int id = 0; id < CHouseStage::BindingCount; ++id)
        EXPECT_NE(nullptr, house->GetControl(id)) << id;
    EXPECT_NE(nullptr, house->GetControl(CHouseStage::IdInHouse)->AsRadioButton());
    EXPECT_NE(nullptr, house->GetHouseItemPopup().GetLayout());
    EXPECT_NE(nullptr, house->GetPetPickupPopup().GetLayout());
    EXPECT_NE(nullptr, house->GetHelpPopup().GetLayout());
    EXPECT_FALSE(house->GetHouseItemPopup().IsOpen());
    EXPECT_EQ(0, house->GetCurrentMap());
}

// The house asks for its arrangement and shows the hut; until the list comes nothing but the
// camera works, then a piece held on the mouse keeps the player on its map.
TEST_F(HouseStageTest, ButtonsWaitForTheListAndASelectedPieceHoldsTheMap)
{
    Enter();
    EXPECT_EQ(1u, Sent(GameProtocol::kHouseFurnitureRequest).size());
    EXPECT_EQ(3, MapMgr::GetInstance()->GetMapCount());
    EXPECT_EQ(CMatchCamera::kModeMapOverview, Camera()->GetMode());
    Frame();
    for (int id : { int(CHouseStage::IdInHouse), int(CHouseStage::IdOutHouse), int(CHouseStage::IdPetHouse),
                    int(CHouseStage::IdHouseItem), int(CHouseStage::IdBack) })
        EXPECT_FALSE(Enabled(id)) << id;
    List({});
    EXPECT_TRUE(house->IsListLoaded());
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex());
    EXPECT_EQ(0, PiecesOn(0));
    Frame();
    for (int id : { int(CHouseStage::IdInHouse), int(CHouseStage::IdOutHouse), int(CHouseStage::IdPetHouse),
                    int(CHouseStage::IdHouseItem), int(CHouseStage::IdBack) })
        EXPECT_TRUE(Enabled(id)) << id;

    house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, Own(600, kTable, 1), 0);
    ASSERT_NE(nullptr, Selected());
    Frame();
    for (int id : { int(CHouseStage::IdInHouse), int(CHouseStage::IdOutHouse), int(CHouseStage::IdPetHouse),
                    int(CHouseStage::IdHouseItem) })
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(CHouseStage::IdBack));
}

TEST_F(HouseStageTest, ClearsBehindItsMapsToBlackAndLeavesThePaleGreenOfTheRooms)
{
    // As a match's end leaves it.
    manager->SetClearColour(CStageManager::RoomClearColour);
    Enter();
    EXPECT_EQ(D3DCOLOR(0xFF000000), manager->GetClearColour());
    manager->ChangeStage(3);
    EXPECT_EQ(D3DCOLOR(0xFFB4E6B1), manager->GetClearColour());
}

TEST_F(HouseStageTest, TheMapButtonsChangeTheMapAndTheNextVisitShowsItOnceTheListCame)
{
    Enter();
    List({});
    house->OnCommand(CHouseStage::IdOutHouse);
    EXPECT_EQ(1, MapMgr::GetInstance()->GetCurrentMapIndex());
    EXPECT_EQ(1, house->GetCurrentMap());
    manager->ChangeStage(3);
    EXPECT_EQ(0, MapMgr::GetInstance()->GetMapCount());
    Enter();
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex());
    EXPECT_TRUE(house->GetControl(CHouseStage::IdOutHouse)->AsRadioButton()->GetChecked());
    List({});
    EXPECT_EQ(1, MapMgr::GetInstance()->GetCurrentMapIndex());
}

// The list's pieces by where they may stand: furniture on its own kind of map, a part of the shell
// into the shell list; a piece on the wrong kind of map gives its message and stays out; the
// server's map and cell values are not trusted.
TEST_F(HouseStageTest, PlacesTheListedPiecesWhereTheyBelong)
{
    struct Case
    {
        const char* what;
        Piece piece;
        int mapPieces;
        size_t listed;
        size_t shell;
        const char* message;
    };
    const Case cases[] = {
        { "a table inside", { 7001, kTable, 0, 1, 6, 7 }, 1, 1, 0, nullptr },
        { "a bench in the yard", { 7002, kBench, 1, 0, 10, 8 }, 1, 1, 0, nullptr },
        { "a bench inside", { 7003, kBench, 0, 0, 6, 7 }, 0, 0, 0, "GUI_ONLY_ARRAYMENT_INHOUSE" },
        { "a table in the yard", { 7004, kTable, 1, 0, 6, 7 }, 0, 0, 0, "GUI_ONLY_ARRAYMENT_OUTHOUSE" },
        { "the wallpaper", { 7005, kWallpaper, 0, 0, 0, 0 }, 0, 0, 1, nullptr },
        { "an item without a record", { 7006, 8999, 0, 0, 6, 7 }, 0, 0, 0, nullptr },
        { "a map past the project", { 7007, kTable, 5, 0, 6, 7 }, 0, 0, 0, nullptr },
        { "a cell past the grid", { 7008, kTable, 0, 0, 200, 7 }, 0, 0, 0, nullptr },
    };
    for (const Case& c : cases)
    {
        Enter();
        List({ c.piece });
        EXPECT_TRUE(house->IsListLoaded()) << c.what;
        EXPECT_EQ(c.mapPieces, c.piece.map < 3 ? PiecesOn(c.piece.map) : 0) << c.what;
        EXPECT_EQ(c.listed, house->GetServerList().size()) << c.what;
        EXPECT_EQ(c.listed, house->GetCurrentList().size()) << c.what;
        EXPECT_EQ(c.shell, house->GetShellList().size()) << c.what;
        EXPECT_EQ(c.message != nullptr ? Text(c.message) : L"", BoxText()) << c.what;
        if (c.listed == 1)
        {
            MapFurniture* piece = PieceOn(c.piece.map, 0);
            ASSERT_NE(nullptr, piece) << c.what;
            int col = -1;
            int row = -1;
            piece->GetCell(&col, &row);
            EXPECT_EQ(c.piece.col, col) << c.what;
            EXPECT_EQ(c.piece.row, row) << c.what;
            EXPECT_EQ(c.piece.rotation, piece->GetRotation()) << c.what;
            EXPECT_EQ(-1, piece->m_keyA) << c.what;
            EXPECT_EQ(c.piece.placedId, piece->m_keyB) << c.what;
        }
        manager->CloseMessageBox();
        manager->ChangeStage(3);
    }
}

TEST_F(HouseStageTest, TwoWrongPiecesGiveTheMessageOnceEach)
{
    Enter();
    List({ { 7003, kBench, 0, 0, 6, 7 } });
    EXPECT_EQ(Text("GUI_ONLY_ARRAYMENT_INHOUSE"), BoxText());
    manager->CloseMessageBox();
    Frame();
    EXPECT_FALSE(manager->IsMessageBoxOpen());
}

// A second list starts again on every map: the pieces of the maps not shown are not doubled,
// while the shell keeps its parts.
TEST_F(HouseStageTest, ASecondListRebuildsEveryMap)
{
    Enter();
    const std::vector<Piece> pieces = { { 7001, kTable, 0, 0, 6, 7 },
                                        { 7002, kBench, 1, 0, 10, 8 },
                                        { 7005, kWallpaper, 0, 0, 0, 0 } };
    List(pieces);
    List(pieces);
    EXPECT_EQ(1, PiecesOn(0));
    EXPECT_EQ(1, PiecesOn(1));
    EXPECT_EQ(2u, house->GetServerList().size());
    EXPECT_EQ(2u, house->GetCurrentList().size());
    EXPECT_EQ(2u, house->GetShellList().size());
}

TEST_F(HouseStageTest, AShortListChangesNothing)
{
    Enter();
    List({ { 7001, kTable, 0, 0, 6, 7 } });
    CSendPacket list(GameProtocol::kHouseFurnitureList);
    list.AddShort(2);
    for (int value : { 7009, kTable })
        list.AddInt(value);
    for (int value : { 0, 0, 3, 3 })
        list.AddByte(uint8_t(value));
    list.AddInt(7010);
    EXPECT_TRUE(house->OnPacket(Received(list).get()));
    EXPECT_EQ(1, PiecesOn(0));
    ASSERT_EQ(1u, house->GetCurrentList().size());
    EXPECT_EQ(7001, house->GetCurrentList()[0].m_placedId);
}

// One owned table placed three times: copies 1, 2 and 3 in the middle of the map, each held on
// the mouse until a click leaves it; leaving sends the three as three records, no copy number.
TEST_F(HouseStageTest, ThreeCopiesOfOneItemAreSentAsThreeRecords)
{
    Enter();
    List({});
    COwnedItem* table = Own(600, kTable, 3);
    const int cells[3][2] = { { 2, 2 }, { 6, 2 }, { 10, 2 } };
    for (int copy = 1; copy <= 3; ++copy)
    {
        house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, table, 0);
        ASSERT_NE(nullptr, Selected());
        EXPECT_EQ(copy, Selected()->m_keyC);
        int col = -1;
        int row = -1;
        Selected()->GetCell(&col, &row);
        EXPECT_EQ(8, col) << "the middle of the hut's 8 x 8 tiles";
        EXPECT_EQ(8, row);
        PlaceSelectedAt(cells[copy - 1][0], cells[copy - 1][1]);
    }
    ASSERT_EQ(3u, house->GetCurrentList().size());
    for (int copy = 1; copy <= 3; ++copy)
        EXPECT_EQ(copy, house->GetCurrentList()[size_t(copy - 1)].m_copy);
    EXPECT_EQ(std::vector<uint32_t>{ 600 }, house->GetHouseItemPopup().GetPlacedItems());

    house->OnNotify(CHouseStage::NotifyGotoMain, nullptr, 1);
    EXPECT_EQ(CHouseStage::StageMainMenu, manager->GetCurrentIndex());
    ASSERT_EQ(1u, Sent(GameProtocol::kHouseFurnitureArrange).size());
    EXPECT_EQ((std::vector<SentRecord>{
                  { 600, -1, kTable, 0, 0, 2, 2 }, { 600, -1, kTable, 0, 0, 6, 2 }, { 600, -1, kTable, 0, 0, 10, 2 } }),
              Records(Sent(GameProtocol::kHouseFurnitureArrange)[0]));
}

// What leaving reports: a listed piece moved, a new piece, and a listed piece moved back to its
// listed cell (nothing: count 0).
TEST_F(HouseStageTest, LeavingSendsOnlyTheChangedAndNewPieces)
{
    struct Case
    {
        const char* what;
        bool move;
        bool moveBack;
        bool addNew;
        std::vector<SentRecord> sent;
    };
    const Case cases[] = {
        { "moved", true, false, false, { { -1, 7001, kTable, 0, 0, 3, 3 } } },
        { "new", false, false, true, { { 600, -1, kTable, 0, 0, 11, 11 } } },
        { "moved back", true, true, false, {} },
    };
    for (const Case& c : cases)
    {
        ClearSent();
        Enter();
        List({ { 7001, kTable, 0, 0, 6, 7 } });
        if (c.move)
        {
            MapMgr::GetInstance()->SelectFurniture(PieceOn(0, 0));
            PlaceSelectedAt(3, 3);
        }
        if (c.moveBack)
        {
            MapMgr::GetInstance()->SelectFurniture(PieceOn(0, 0));
            PlaceSelectedAt(6, 7);
        }
        if (c.addNew)
        {
            house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, Own(600, kTable, 1), 0);
            PlaceSelectedAt(11, 11);
        }
        house->OnNotify(CHouseStage::NotifyGotoMain, nullptr, 1);
        ASSERT_EQ(1u, Sent(GameProtocol::kHouseFurnitureArrange).size()) << c.what;
        const std::vector<uint8_t> body = Sent(GameProtocol::kHouseFurnitureArrange)[0];
        EXPECT_EQ(c.sent, Records(body)) << c.what;
        EXPECT_EQ(2 + c.sent.size() * 16, body.size()) << c.what;
    }
}

// Yes to putting a piece back into the pocket: a listed piece is reported at once (9553), a new
// one only goes back to the popup's list with its count.
TEST_F(HouseStageTest, RemovingAPieceReportsOnlyListedPieces)
{
    Enter();
    List({ { 7001, kTable, 0, 0, 6, 7 } });
    COwnedItem* table = Own(600, kTable, 1);
    house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, table, 0);
    table->m_count = 0;
    house->OnNotify(CHouseStage::NotifyRemovePiece, nullptr, 1);
    EXPECT_TRUE(Sent(GameProtocol::kHouseFurnitureRemove).empty());
    EXPECT_EQ(1, table->m_count);
    EXPECT_TRUE(house->GetHouseItemPopup().GetPlacedItems().empty());
    EXPECT_EQ(1, PiecesOn(0));
    ASSERT_EQ(1u, house->GetCurrentList().size());

    MapMgr::GetInstance()->SelectFurniture(PieceOn(0, 0));
    house->OnNotify(CHouseStage::NotifyRemovePiece, nullptr, 1);
    ASSERT_EQ(1u, Sent(GameProtocol::kHouseFurnitureRemove).size());
    EXPECT_EQ(7001, ReadInt(Sent(GameProtocol::kHouseFurnitureRemove)[0], 0));
    EXPECT_EQ(0, PiecesOn(0));
    EXPECT_TRUE(house->GetCurrentList().empty());
    EXPECT_FALSE(house->IsRemoveQuestionPending());
}

// A right click on a piece asks before it goes into the pocket; No puts it back at the next frame.
// A right click on an empty cell does nothing, and on a held piece turns it.
TEST_F(HouseStageTest, ARightClickAsksToRemoveAndTurnsAHeldPiece)
{
    Enter();
    List({ { 7001, kTable, 0, 0, 6, 7 } });
    PickCell(12, 12);
    Keys().rightPressed = true;
    Frame();
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_EQ(nullptr, Selected());

    PickCell(6, 7);
    Frame();
    Keys().rightPressed = false;
    EXPECT_TRUE(house->IsRemoveQuestionPending());
    EXPECT_EQ(Text("GUI_FURNITURE_REMOVE_POCKET"), BoxText());
    EXPECT_EQ(PieceOn(0, 0), Selected());
    manager->CloseMessageBox();
    Frame();
    EXPECT_FALSE(house->IsRemoveQuestionPending());
    EXPECT_EQ(nullptr, Selected());
    EXPECT_EQ(1, PiecesOn(0));

    MapMgr::GetInstance()->SelectFurniture(PieceOn(0, 0));
    Keys().rightPressed = true;
    Frame();
    Keys().rightPressed = false;
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_NE(0, PieceOn(0, 0)->GetRotation());
}

// btBack: with nothing held it asks before the main menu; a held piece whose place is free goes
// back there; a held piece whose place was taken meanwhile leaves the house.
TEST_F(HouseStageTest, TheBackButtonEndsAnEditBeforeItAsksToLeave)
{
    Enter();
    List({ { 7001, kTable, 0, 0, 6, 7 } });
    house->OnCommand(CHouseStage::IdBack);
    EXPECT_EQ(Text("GUI_GOTO_MAIN"), BoxText());
    manager->CloseMessageBox();

    MapFurniture* listed = PieceOn(0, 0);
    MapMgr::GetInstance()->SelectFurniture(listed);
    listed->SetCell(2, 2);
    house->OnCommand(CHouseStage::IdBack);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_EQ(nullptr, Selected());
    int col = -1;
    int row = -1;
    listed->GetCell(&col, &row);
    EXPECT_EQ(6, col);
    EXPECT_EQ(7, row);

    // A new piece appears in the middle (8, 8) and is held; a listed table then covers its middle.
    COwnedItem* table = Own(600, kTable, 1);
    house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, table, 0);
    table->m_count = 0;
    Selected()->SetCell(2, 2);
    listed->SetCell(8, 8);
    house->OnCommand(CHouseStage::IdBack);
    EXPECT_FALSE(manager->IsMessageBoxOpen());
    EXPECT_EQ(nullptr, Selected());
    EXPECT_EQ(1, PiecesOn(0));
    EXPECT_EQ(listed, PieceOn(0, 0));
    ASSERT_EQ(1u, house->GetCurrentList().size());
    EXPECT_EQ(-1, house->GetCurrentList()[0].m_ownedId);
    EXPECT_EQ(1, table->m_count);
}

// A part of the house used from the popup: reported at once as the record {u, -1, i, map, 0, 0, 0},
// the part it replaces leaves the shell list; a part without a record keeps its count.
TEST_F(HouseStageTest, AHousePartIsUsedAtOnce)
{
    Enter();
    List({ { 7005, kWallpaper, 0, 0, 0, 0 }, { 7006, kTrim, 0, 0, 0, 0 } });
    ASSERT_EQ(2u, house->GetShellList().size());
    COwnedItem* wallpaper = Own(601, kWallpaper, 2);
    house->OnNotify(CGuiPopHouseItem::NotifyUseHousePart, wallpaper, 1);
    EXPECT_EQ(1, wallpaper->m_count);
    ASSERT_EQ(1u, Sent(GameProtocol::kHouseFurnitureArrange).size());
    EXPECT_EQ((std::vector<SentRecord>{ { 601, -1, kWallpaper, 0, 0, 0, 0 } }),
              Records(Sent(GameProtocol::kHouseFurnitureArrange)[0]));
    ASSERT_EQ(2u, house->GetShellList().size());
    EXPECT_EQ(kTrim, house->GetShellList()[0].m_itemIndex);
    const HouseFurnitureRecord& made = house->GetShellList()[1];
    EXPECT_EQ(0, made.m_ownedId);
    EXPECT_EQ(-1, made.m_placedId);
    EXPECT_EQ(1, made.m_copy);
    EXPECT_EQ(kWallpaper, made.m_itemIndex);
    EXPECT_EQ(0, PiecesOn(0));

    // The inventory keeps no item without a record, so the part is made here.
    COwnedItem unknown = { nullptr, 602, ItemCategoryHouseDeco, 1, 8999, ItemUseCount, 2, 0, false };
    house->OnNotify(CGuiPopHouseItem::NotifyUseHousePart, &unknown, 1);
    EXPECT_EQ(2, unknown.m_count);
    EXPECT_EQ(1u, Sent(GameProtocol::kHouseFurnitureArrange).size());
    EXPECT_FALSE(house->GetHouseItemPopup().IsOpen());
}

TEST_F(HouseStageTest, ClearingTheHouseGivesTheNewPiecesBackAndTellsTheServer)
{
    Enter();
    List({ { 7001, kTable, 0, 0, 6, 7 } });
    COwnedItem* table = Own(600, kTable, 1);
    house->OnNotify(CGuiPopHouseItem::NotifyPlacePiece, table, 0);
    table->m_count = 0;
    house->OnNotify(CGuiPopHouseItem::NotifyClearAll, nullptr, 1);
    EXPECT_EQ(1, table->m_count);
    EXPECT_EQ(1u, Sent(GameProtocol::kHouseFurnitureClear).size());
}

// The house's bonuses summed from the placed pieces and the shell: the four percentages never
// above the house's MaxAddPersent (5 for level 2), the housing points as they are.
TEST_F(HouseStageTest, TheBonusesAreCappedByTheHouse)
{
    CSendPacket info(5401);
    info.AddByte(2);
    for (int value : { 150, 30, 6 })
        info.AddInt(value);
    for (int bonus = 0; bonus < 4; ++bonus)
        info.AddByte(0);
    ASSERT_TRUE(g_userInfo.HandlePacket(Received(info).get()));
    ASSERT_EQ(2, g_userInfo.GetHouseLevel());
    Enter();
    // Four shelves: 20 housing points, gold 1, exp 1, battle gold 2, battle exp 2 each.
    List({ { 7011, kShelf, 0, 0, 2, 2 },
           { 7012, kShelf, 0, 0, 2, 5 },
           { 7013, kShelf, 0, 0, 2, 8 },
           { 7014, kShelf, 0, 0, 2, 11 },
           { 7005, kWallpaper, 0, 0, 0, 0 } });
    const CHouseStage::Bonus& bonus = house->GetBonus();
    EXPECT_EQ(85, bonus.m_housingPoints);
    EXPECT_EQ(4, bonus.m_basicGold);
    EXPECT_EQ(4, bonus.m_basicExp);
    EXPECT_EQ(5, bonus.m_battleGold);
    EXPECT_EQ(5, bonus.m_battleExp);
    const std::wstring expected = Text("GUIPOP_MYINFO_HOUSE_LEVEL") + L" : 2\n" + Text("TIP_HOUSE_HOUSING_POINT") +
                                  L" : 85\n" + Text("TIP_HOUSE_ADD_BASIC_GOLD") + L" : +4 %   (MAX : 5 %)\n" +
                                  Text("TIP_HOUSE_ADD_BASIC_EXP") + L" : +4 %   (MAX : 5 %)\n" +
                                  Text("TIP_HOUSE_ADD_BATTLE_GOLD") + L" : +5 %   (MAX : 5 %)\n" +
                                  Text("TIP_HOUSE_ADD_BATTLE_EXP") + L" : +5 %   (MAX : 5 %)\n";
    EXPECT_EQ(expected, house->GetStatic(CHouseStage::IdHousingInfo)->GetText());
}

// Hovering over an arrow or holding its key pans the overview 30 units a second; a held key makes
// the arrow blink until it is let go.
TEST_F(HouseStageTest, TheArrowsPanTheCameraByHoverAndHeldKeys)
{
    // No match player to follow: the main menu took the user's character away.
    ASSERT_EQ(nullptr, match->GetLocalPlayer());
    Enter();
    List({});
    Frame();
    const float z = Camera()->GetMapCentreZ();
    const float x = Camera()->GetMapCentreX();
    house->GetControl(CHouseStage::IdArrowUp)->OnMouseEnter();
    Frame();
    house->GetControl(CHouseStage::IdArrowUp)->OnMouseLeave();
    EXPECT_NEAR(z + 0.6f, Camera()->GetMapCentreZ(), 1e-4f);

    KepGuiControl* right = house->GetControl(CHouseStage::IdArrowRight);
    Keys().m_held.insert(CHouseStage::KeyRight);
    Frame();
    EXPECT_NEAR(x + 0.6f, Camera()->GetMapCentreX(), 1e-4f);
    for (int state : { 0, 1 })
    {
        EXPECT_TRUE(right->GetStateEffect(state).m_on) << state;
        EXPECT_EQ(5, right->GetStateEffect(state).m_type) << state;
    }
    EXPECT_FALSE(house->GetControl(CHouseStage::IdArrowLeft)->GetStateEffect(0).m_on);
    Keys().m_held.erase(CHouseStage::KeyRight);
    Frame();
    EXPECT_NEAR(x + 0.6f, Camera()->GetMapCentreX(), 1e-4f);
    for (int state : { 0, 1 })
        EXPECT_FALSE(right->GetStateEffect(state).m_on) << state;
}

TEST_F(HouseStageTest, ThePetButtonWantsAPet)
{
    Enter();
    house->OnCommand(CHouseStage::IdPetSelect);
    EXPECT_EQ(Text("MSG_NO_PET"), BoxText());
    manager->CloseMessageBox();
    house->OnCommand(CHouseStage::IdHelp);
    EXPECT_EQ(&house->GetHelpPopup(), house->GetActivePopup());
}

TEST_F(HouseStageTest, TheItemListAddsToTheInventory)
{
    Enter();
    CSendPacket items(GameProtocol::kHouseItemsAdded);
    items.AddShort(0);
    items.AddShort(1);
    items.AddInt(610);
    items.AddByte(ItemCategoryHouseDeco);
    items.AddInt(kShelf);
    items.AddByte(ItemUseCount);
    items.AddInt(2);
    items.AddInt64(0, 0);
    EXPECT_TRUE(house->OnPacket(Received(items).get()));
    ASSERT_NE(nullptr, CInventory::GetInstance()->FindByUid(610));
    EXPECT_EQ(2, CInventory::GetInstance()->FindByUid(610)->m_count);
    EXPECT_FALSE(house->OnPacket(CommandPacket(GameProtocol::kRoomInfo).get()));
}

}
