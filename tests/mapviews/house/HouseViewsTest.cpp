/*
 * Runs the house views one frame at a time on recording doubles and checks what they ask of the
 * engine. A test sets the house level through a 5401 packet, builds a view with Loaded, chooses
 * what to show and renders; the expectations then read the call log, the matrices set during the
 * frame and the models' own fields. The level must be set before Loaded or OnInit, because the
 * furniture view picks its interior there.
 */
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/mapviews/house/CGuiCtrlFurniture.h"
#include "client/mapviews/house/CGuiCtrlOutDoorHouse.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "engine/include/KepExports.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/ShellPackets.h"
#include "tests/support/platform/ScriptedDirect3D.h"
#include "tests/support/platform/ScriptedDirect3DDevice.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

// The house interior and exterior views over the sample decoration table, on the recording
// engine with its object doubles: the models they own, where they look from, how they dress the
// house, the whole frame they draw with nothing to show, and what a drag turns.
namespace
{
using testing::Return;

const char* const kTableFile = "Res/House/Furniture/Table01.dat";
const char* const kSmallInterior = "Res/MapRes/InHouseRes/Mesh00/L01.dat";
const char* const kLargeInterior = "Res/MapRes/InHouseRes/Mesh00/L02.dat";
const char* const kHut = "Res/MapRes/DecoRes/Mesh00/House00.dat";
const char* const kCottage = "Res/MapRes/DecoRes/Mesh00/House01.dat";
const float kPi = 3.14159265f;

// The views turned as a drag would turn them.
template <class View>
class Turned : public View
{
public:
    explicit Turned(KepGuiDialog* owningLayout) : View(owningLayout) {}
    // Writes the angle, in radians, straight into the view's rotation, so no mouse messages are
    // needed; the next RenderModel uses it.
    void Turn(float angle) { this->m_rotation = angle; }
};

// Keeps the doubles and the helpers that render a frame and judge it. The views are locals of the
// tests, so they die before the engine member and can still release their models into it.
class HouseViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The frame time is in milliseconds while models advance in seconds, so 20 here appears in
        // the log as "Update 0.02".
        ON_CALL(engine, GetFrameTime()).WillByDefault(Return(20.0f));
        ON_CALL(engine, GetScreenWidth()).WillByDefault(Return(1024));
        ON_CALL(engine, GetScreenHeight()).WillByDefault(Return(768));
        engine.LogViewports();
        ON_CALL(engine, GetDevice()).WillByDefault(Return(&device));
        // The two matrices differ from each other and from the identity, so a frame that failed to
        // restore one, or swapped them, would not match the saved copies.
        D3DXMatrixTranslation(&engine.view, 1, 2, 3);
        D3DXMatrixScaling(&engine.projection, 4, 5, 6);
        savedView = engine.view;
        savedProjection = engine.projection;
        SetHouseLevel(1);
    }

    // The account's house as the server's 5401 gives it.
    static void SetHouseLevel(int level)
    {
        // The body is the level as one byte, three ints and four zero bytes for bonuses. The level
        // is then read back from g_userInfo.
        CSendPacket house(5401);
        house.AddByte(uint8_t(level));
        for (int value : { 100, 200, 3 })
            house.AddInt(value);
        for (int bonus = 0; bonus < 4; ++bonus)
            house.AddByte(0);
        ASSERT_TRUE(g_userInfo.HandlePacket(Received(house).get()));
        ASSERT_EQ(level, g_userInfo.GetHouseLevel());
    }

    // Builds a view without an owning dialog at (10, 20), 200 wide and 100 high; these numbers
    // return in the frame's first SetViewport. A failed load is reported, but the view is still
    // handed back.
    template <class View>
    std::unique_ptr<View> Loaded()
    {
        std::unique_ptr<View> view(new View(nullptr));
        KepGuiControlTemplate place;
        place.m_x = 10;
        place.m_y = 20;
        place.m_w = 200;
        place.m_h = 100;
        EXPECT_TRUE(view->LoadFromXml("cView", nullptr, &place));
        return view;
    }

    static D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        return view;
    }

    // The look of the last frame: the view set before the saved one was put back.
    D3DXMATRIX LastLook() const
    {
        D3DXMATRIX none;
        D3DXMatrixIdentity(&none);
        // A frame sets its own view matrix and then the saved one, so its look is the second entry
        // from the end. With fewer than two entries the identity is returned, which makes the
        // comparison fail instead of reading out of range.
        return engine.viewsSet.size() >= 2 ? engine.viewsSet[engine.viewsSet.size() - 2] : none;
    }

    static bool Near(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (std::fabs(a[i] - b[i]) > 1e-4f)
                return false;
        }
        return true;
    }

    // One frame of the view, with only that frame's calls recorded.
    void RenderFrame(CGuiModelViewControl* view)
    {
        engine.log.clear();
        engine.viewsSet.clear();
        device.ClearCalls();
        view->RenderModel();
    }

    // The last frame ran whole and drew no model: the frame's own calls alone, its one depth
    // clear, and the engine's matrices put back.
    void ExpectFrameWithoutModel(const std::string& what) const
    {
        // The list is complete and in order, so one extra call fails it. Blend mode 1 marks the
        // blended pass, which runs between two settings of mode 0 even when there is no model. The
        // viewport goes from the view's rectangle back to the full screen.
        const MatchLog frame = {
            "SetViewport 10 20 200 100", "SetTransform 3",      "SetTransform 2",      "BeginCustomState",
            "SetAlphaBlendMode 0",       "SetAlphaBlendMode 1", "SetAlphaBlendMode 0", "UpdateAndRenderEffects",
            "SetViewport 0 0 1024 768",  "SetTransform 2",      "SetTransform 3",
        };
        EXPECT_EQ(frame, engine.log) << what;
        ASSERT_EQ(1u, device.Clears().size()) << what;
        EXPECT_EQ(DWORD(D3DCLEAR_ZBUFFER), device.Clears()[0].flags) << what;
        // With no rectangles Direct3D clears the whole current viewport, and only its depth: the
        // colours already drawn behind the view stay.
        EXPECT_EQ(0u, device.Clears()[0].rectCount) << what;
        EXPECT_FLOAT_EQ(1.0f, device.Clears()[0].z) << what;
        EXPECT_TRUE(Near(savedView, engine.view)) << what;
        EXPECT_TRUE(Near(savedProjection, engine.projection)) << what;
    }

    // The log's calls on one model file, without its name.
    MatchLog CallsOn(const std::string& file) const
    {
        MatchLog calls;
        for (const std::string& entry : engine.log)
        {
            // The dot is part of the match, so the file name has to end there. An entry shorter
            // than the prefix compares unequal and is skipped.
            if (entry.compare(0, file.size() + 1, file + ".") == 0)
                calls.push_back(entry.substr(file.size() + 1));
        }
        return calls;
    }

    // The sample decoration table, loaded as at start-up.
    PopupTestBed bed;
    ScopedReset account{ [] { g_userInfo.ResetForTests(); } };
    ScriptedDirect3D direct3d;
    // Refers into direct3d, so it must be declared after it: members are initialised in
    // declaration order.
    ScriptedDirect3DDevice& device = direct3d.Device();
    RecordingMatchEngine engine;
    D3DXMATRIX savedView;
    D3DXMATRIX savedProjection;
};

// Loading makes a piece with a ready model for each furniture entry. Entries such as 8003 and 8007
// are parts of the house and get no piece, hence the gaps in the indices.
TEST_F(HouseViewsTest, TheFurnitureViewOwnsAModelForEveryPieceOfTheTable)
{
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    std::vector<int> indices;
    for (const CGuiCtrlFurniture::Piece& piece : view->GetPieces())
    {
        indices.push_back(piece.m_itemIndex);
        EXPECT_NE(nullptr, piece.m_model->GetModel()) << piece.m_itemIndex;
    }
    EXPECT_EQ((std::vector<int>{ 8001, 8002, 8004, 8005, 8006, 8008 }), indices) << "furniture only, in table order";
    EXPECT_EQ(14, view->GetPieces().back().m_model->m_footprintType);
    EXPECT_EQ(-1, view->GetShownItem());
    EXPECT_EQ(CGuiCtrlFurniture::ModeFurniture, view->GetMode());

    // The recorded objects can still be looked up after the view is gone, so their flags show that
    // its destructor released them.
    view.reset();
    EXPECT_TRUE(engine.FindObject(kTableFile)->released);
    EXPECT_TRUE(engine.FindObject(kSmallInterior)->released);
}

TEST_F(HouseViewsTest, APieceIsDrawnAloneInTheFrameAndLookedAtByItsFootprint)
{
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    view->SetShownItem(CGuiCtrlFurniture::ModeFurniture, 8001);
    engine.log.clear();
    view->RenderModel();
    EXPECT_EQ((MatchLog{ "SetAlpha 1", "Update 0.02", "SetWorldMatrix", "Render", "RenderTranslucent" }),
              CallsOn(kTableFile));
    EXPECT_TRUE(CallsOn(kSmallInterior).empty());
    EXPECT_EQ(1, int(engine.Calls("UpdateAndRenderEffects").size()));
    const MapFurniture* table = view->GetShownPiece();
    ASSERT_NE(nullptr, table);
    EXPECT_FLOAT_EQ(6.0f, table->m_position.y);
    EXPECT_FLOAT_EQ(-1.0f, table->m_facing.z);
    EXPECT_FLOAT_EQ(1.0f, table->m_scale);

    // The camera moves onto the footprint's middle, turned to face it, and 3 up.
    struct Case
    {
        int type;
        float dx;
        float dz;
    };
    // Eye and target move by the same offset, so their distance stays 37.5. For type 5, (-5, 5)
    // puts the eye at (-5, 14, 42.5) and the target at (-5, 14, 5). Height 14 is the usual 11 plus
    // 3, and holds even for types that move nothing sideways.
    const Case cases[] = {
        { 0, 0.0f, 0.0f },  { 1, -2.5f, 0.0f }, { 2, -5.0f, 0.0f }, { 3, -2.5f, 2.5f }, { 4, -5.0f, 2.5f },
        { 5, -5.0f, 5.0f }, { 6, -7.5f, 2.5f }, { 7, -7.5f, 5.0f }, { 8, -7.5f, 7.5f }, { 9, 0.0f, 0.0f },
        { 10, 0.0f, 0.0f }, { 11, 0.0f, 0.0f }, { 12, 0.0f, 0.0f }, { 13, 0.0f, 0.0f }, { 14, -12.5f, 15.0f },
        { 15, 0.0f, 0.0f }, { -1, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        // The front piece is 8001, the one shown. Its type changes in place between frames, so the
        // camera must be worked out anew at each render.
        view->GetPieces().front().m_model->m_footprintType = c.type;
        view->RenderModel();
        EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(c.dx, 14.0f, 37.5f + c.dz), D3DXVECTOR3(c.dx, 14.0f, c.dz)), LastLook()))
            << "type " << c.type;
    }
}

TEST_F(HouseViewsTest, AShownItemWithoutALoadedPieceDrawsNothing)
{
    engine.failingFiles.insert(kTableFile);
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    ASSERT_EQ(8001, view->GetPieces().front().m_itemIndex) << "the entry stays";
    EXPECT_EQ(nullptr, view->GetPieces().front().m_model->GetModel());
    // Four ways to have nothing to draw: 8001 has an entry but no model, 8003 is a house part and
    // not furniture, 9999 is not in the table, and -1 means no item.
    for (int item : { 8001, 8003, 9999, -1 })
    {
        view->SetShownItem(CGuiCtrlFurniture::ModeFurniture, item);
        RenderFrame(view.get());
        ExpectFrameWithoutModel("item " + std::to_string(item));
        // The height is 11 and not 14, because the 3 up comes only with a piece that has a model.
        EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(0.0f, 11.0f, 37.5f), D3DXVECTOR3(0.0f, 11.0f, 0.0f)), LastLook()))
            << "item " << item << ": no footprint moves the camera";
    }
}

// Levels 0 and 6 lie outside the range with an interior and keep the default look. Levels 2 and 3
// share a file but are seen from x = -16.5 and -16. Eye and target have the same x, so the camera
// looks straight along z, down from height 21 to 11.
TEST_F(HouseViewsTest, TheInteriorIsTheHouseLevelsAndLookedIntoFromItsLevelsPlace)
{
    struct Case
    {
        int level;
        const char* file;
        D3DXVECTOR3 eye;
        float targetX;
    };
    const Case cases[] = {
        { 0, nullptr, {}, 0.0f },
        { 1, kSmallInterior, { -14.0f, 21.0f, 67.5f }, -14.0f },
        { 2, kLargeInterior, { -16.5f, 21.0f, 72.5f }, -16.5f },
        { 3, kLargeInterior, { -16.0f, 21.0f, 72.5f }, -16.0f },
        { 5, kLargeInterior, { -16.0f, 21.0f, 72.5f }, -16.0f },
        { 6, nullptr, {}, 0.0f },
    };
    for (const Case& c : cases)
    {
        SetHouseLevel(c.level);
        std::unique_ptr<Turned<CGuiCtrlFurniture>> view = Loaded<Turned<CGuiCtrlFurniture>>();
        view->SetShownItem(CGuiCtrlFurniture::ModeHouse, -1);
        // The angle is set to be ignored: none of the looks expected below contains it, with or
        // without an interior.
        view->Turn(1.0f);
        RenderFrame(view.get());
        if (c.file == nullptr)
        {
            EXPECT_EQ(nullptr, view->GetHouseModel()->GetModel()) << "level " << c.level;
            ExpectFrameWithoutModel("level " + std::to_string(c.level));
            EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(0.0f, 11.0f, 37.5f), D3DXVECTOR3(0.0f, 11.0f, 0.0f)), LastLook()))
                << "level " << c.level << ": without a house the level moves nothing";
            continue;
        }
        ASSERT_NE(nullptr, view->GetHouseModel()->GetModel()) << "level " << c.level;
        EXPECT_EQ(c.file, view->GetHouseModel()->GetModelFile()) << "level " << c.level;
        EXPECT_TRUE(Near(LookAt(c.eye, D3DXVECTOR3(c.targetX, 11.0f, 0.0f)), LastLook())) << "level " << c.level;
        EXPECT_FLOAT_EQ(0.4f, view->GetHouseModel()->m_scale);
        EXPECT_FLOAT_EQ(-1.0f, view->GetHouseModel()->m_facing.z);
    }
}

TEST_F(HouseViewsTest, TheInteriorWearsItsPartsOverPlainOnesAndSkipsAPartTheTableLacks)
{
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    // Set after loading, so the view has to ask the model for its parts later than that.
    engine.FindObject(kSmallInterior)->partCount = 2;
    view->SetShownItem(CGuiCtrlFurniture::ModeHouse, -1);
    // The wallpaper (part 0, skin 3), a part the table lacks, the carved trim (part 1, variant 1, skin 1).
    view->AddItem(8003);
    view->AddItem(9999);
    view->AddItem(8007);
    engine.log.clear();
    view->RenderModel();
    // The numbers are part, variant and skin. Both parts are first made plain, so one without an
    // item would not keep an old look; then 8003 puts skin 3 on part 0 and 8007 puts variant 1,
    // skin 1 on part 1. Item 9999 leaves no call and does not stop 8007 after it.
    EXPECT_EQ((MatchLog{ "SetPartVariant 0 0 0", "SetPartVariant 1 0 0", "SetPartVariant 0 0 3", "SetAlpha 1",
                         "SetPartVariant 1 1 1", "SetAlpha 1", "PlayAnimation 11 0 0", "Update 0.02", "SetWorldMatrix",
                         "Render" }),
              CallsOn(kSmallInterior));

    view->OnInit();
    EXPECT_TRUE(view->GetHouseParts().empty());
}

TEST_F(HouseViewsTest, OnInitAfterAnUpgradeLoadsTheNewLevelsInterior)
{
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    RecordingKepObject* small = engine.FindObject(kSmallInterior);
    ASSERT_NE(nullptr, small);
    view->SetShownItem(CGuiCtrlFurniture::ModeFurniture, 8001);
    SetHouseLevel(2);
    // OnInit releases the old interior, loads the one for level 2 and forgets that 8001 was shown.
    // The six pieces are kept; making them again would double the list.
    view->OnInit();
    EXPECT_TRUE(small->released);
    EXPECT_EQ(kLargeInterior, view->GetHouseModel()->GetModelFile());
    EXPECT_EQ(-1, view->GetShownItem());
    EXPECT_EQ(6u, view->GetPieces().size()) << "the pieces are made once";
}

TEST_F(HouseViewsTest, AnInteriorThatDoesNotLoadShowsNoHouse)
{
    engine.failingFiles.insert(kSmallInterior);
    std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
    // The failed load names its file in the trace message, yet loading the view itself succeeds.
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), kSmallInterior)) << KepGetTraceMsgA();
    view->SetShownItem(CGuiCtrlFurniture::ModeHouse, -1);
    RenderFrame(view.get());
    ExpectFrameWithoutModel("an interior that did not load");
    EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(0.0f, 11.0f, 37.5f), D3DXVECTOR3(0.0f, 11.0f, 0.0f)), LastLook()));
}

// Levels 0 and 3 keep their number in GetHouseType but have no model, so they draw the same empty
// frame as a missing interior.
TEST_F(HouseViewsTest, TheExteriorShowsLevelsOneAndTwoOnly)
{
    struct Case
    {
        int level;
        const char* file;
    };
    const Case cases[] = { { 0, nullptr }, { 1, kHut }, { 2, kCottage }, { 3, nullptr } };
    for (const Case& c : cases)
    {
        SetHouseLevel(c.level);
        std::unique_ptr<CGuiCtrlOutDoorHouse> view = Loaded<CGuiCtrlOutDoorHouse>();
        EXPECT_EQ(c.level, view->GetHouseType());
        RenderFrame(view.get());
        if (c.file == nullptr)
        {
            ExpectFrameWithoutModel("level " + std::to_string(c.level));
            continue;
        }
        EXPECT_EQ((MatchLog{ "SetAlpha 1", "Update 0.02", "SetWorldMatrix", "Render", "RenderTranslucent" }),
                  CallsOn(c.file))
            << "level " << c.level;
        const MapObject* shown = view->GetModel(c.level);
        EXPECT_FLOAT_EQ(0.17f, shown->m_scale);
        EXPECT_FLOAT_EQ(6.0f, shown->m_position.y);
        EXPECT_FLOAT_EQ(1.0f, shown->m_facing.z);
        EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(0.0f, 25.0f, 37.5f), D3DXVECTOR3(0.0f, 11.0f, 0.0f)), LastLook()));
    }
}

// In house mode the piece gets no update, world matrix or opaque draw in the frame, only its
// translucent call.
TEST_F(HouseViewsTest, APieceShownOverTheInteriorGetsItsBlendedPassAlone)
{
    // Level 0 has no interior: the piece's pass comes all the same.
    for (int level : { 1, 0 })
    {
        SetHouseLevel(level);
        std::unique_ptr<CGuiCtrlFurniture> view = Loaded<CGuiCtrlFurniture>();
        view->SetShownItem(CGuiCtrlFurniture::ModeHouse, 8001);
        RenderFrame(view.get());
        EXPECT_EQ(MatchLog{ "RenderTranslucent" }, CallsOn(kTableFile)) << "level " << level;
        const std::string pass = std::string(kTableFile) + ".RenderTranslucent";
        const auto drawn = std::find(engine.log.begin(), engine.log.end(), pass);
        ASSERT_NE(engine.log.end(), drawn) << "level " << level;
        // Searches backwards from the piece's draw for the last blend mode set before it; the
        // reverse iterator starts at the call just before drawn. A forward search would stop at
        // the frame's first mode 0.
        const auto blend =
            std::find_if(std::make_reverse_iterator(drawn), engine.log.rend(),
                         [](const std::string& call) { return call.rfind("SetAlphaBlendMode", 0) == 0; });
        ASSERT_NE(engine.log.rend(), blend) << "level " << level;
        EXPECT_EQ("SetAlphaBlendMode 1", *blend) << "level " << level << ": in the blended pass";
        EXPECT_EQ(level == 1, !CallsOn(kSmallInterior).empty()) << "level " << level;
    }
}

TEST_F(HouseViewsTest, DraggingTurnsTheSinglePieceAndTheExteriorButNotTheInterior)
{
    std::unique_ptr<Turned<CGuiCtrlFurniture>> furniture = Loaded<Turned<CGuiCtrlFurniture>>();
    std::unique_ptr<Turned<CGuiCtrlOutDoorHouse>> outside = Loaded<Turned<CGuiCtrlOutDoorHouse>>();
    const float angle = kPi / 2.0f;
    furniture->Turn(angle);
    outside->Turn(angle);

    furniture->SetShownItem(CGuiCtrlFurniture::ModeFurniture, 8001);
    furniture->RenderModel();
    // The turn swings the eye around the target: at a quarter turn the 37.5 goes wholly into x.
    // The footprint offset is added unturned, giving x = 37.5 - 2.5 = 35 and z = 0 + 2.5.
    EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(37.5f - 2.5f, 14.0f, 2.5f), D3DXVECTOR3(-2.5f, 14.0f, 2.5f)), LastLook()))
        << "the table (type 3) seen from the east";

    furniture->SetShownItem(CGuiCtrlFurniture::ModeHouse, -1);
    furniture->RenderModel();
    // The angle is still set, yet this is the unturned look of level 1.
    EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(-14.0f, 21.0f, 67.5f), D3DXVECTOR3(-14.0f, 11.0f, 0.0f)), LastLook()));

    outside->RenderModel();
    EXPECT_TRUE(Near(LookAt(D3DXVECTOR3(37.5f, 25.0f, 0.0f), D3DXVECTOR3(0.0f, 11.0f, 0.0f)), LastLook()));

    furniture->OnInit();
    outside->OnInit();
    EXPECT_FLOAT_EQ(0.0f, furniture->GetRotation());
    EXPECT_FLOAT_EQ(0.0f, outside->GetRotation());
}
}
