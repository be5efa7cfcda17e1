/*
 * Renders the lottery and box views on a recording engine and checks what they do to it, by
 * comparing the engine's call log, its list of view matrices and the camera with expected values.
 * The fixture fixes the frame time, screen size and starting matrices, builds a control at a known
 * place and loads models by file name. A test then hands raw model pointers to a view, renders or
 * plays effects, and reads back what was recorded. The tests own the models. The lottery camera is
 * static and outlives any one view, so the fixture resets it around each test.
 */
#include "client/MapMgr/objects/MapObject.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/mapviews/lottery/CGuiCtrlLotteryBox.h"
#include "client/mapviews/lottery/CGuiCtrlMoxiraBox.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The lottery and box views on the recording engine: the frame's calls in order, what they put
// back, the camera's zoom and the boxes' return to idle.
namespace
{
using testing::Return;

const char* const kNpc = "Npc.dat";
const char* const kMachine = "Gacha.dat";
const char* const kOpenMachine = "Gacha_Open.dat";

// Counts the default-state calls the views make through the character views' source.
class CountingViewSource : public ICharacterViewSource
{
public:
    CountingViewSource() { SetCharacterViewSource(this); }
    // Withdraws the registration made in the constructor, since that pointer would dangle once the
    // fixture is destroyed.
    ~CountingViewSource() override { SetCharacterViewSource(nullptr); }
    // Writing into the engine's own log puts this call in sequence with the engine's calls, so the
    // frame test can check that it falls between BeginCustomState and the first blend mode.
    void SetDefaultRenderStates() override { log->push_back("SetDefaultRenderStates"); }
    // Borrowed from the engine. SetUp must fill it before a view renders, because the call above
    // writes straight through it.
    MatchLog* log = nullptr;
};

// A lottery view turned as a drag would turn it.
class TurnedLotteryBox : public CGuiCtrlLotteryBox
{
public:
    explicit TurnedLotteryBox(KepGuiDialog* owningLayout) : CGuiCtrlLotteryBox(owningLayout) {}
    // The angle is in radians and replaces the old one rather than adding to it; 3.1 is just short
    // of half a turn.
    void Turn(float angle) { m_rotation = angle; }
};

class ModelViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The zoom is kept in static state. Without a reset, the first frame of a test would start
        // from the distance the last zoom ended at.
        CGuiCtrlLotteryBox::ResetCamera();
        source.log = &engine.log;
        // Milliseconds. The 20 comes back as "Update 0.02" in the log and as a camera step of 1
        // per frame.
        ON_CALL(engine, GetFrameTime()).WillByDefault(Return(20.0f));
        ON_CALL(engine, GetScreenWidth()).WillByDefault(Return(1024));
        ON_CALL(engine, GetScreenHeight()).WillByDefault(Return(768));
        engine.LogViewports();
        // Neither saved matrix is the identity or one of the views' own looks, so a frame that
        // leaves its matrices in place, or resets them instead of restoring them, fails the
        // comparison.
        D3DXMatrixTranslation(&engine.view, 1, 2, 3);
        D3DXMatrixScaling(&engine.projection, 4, 5, 6);
    }
    void TearDown() override { CGuiCtrlLotteryBox::ResetCamera(); }

    // Builds a view with no owning dialog and places it through its template. The four numbers set
    // here are the ones expected in the frame's first SetViewport.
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

    // Uses EXPECT because gtest's ASSERT macros need a function returning void, so after a failed
    // load the test carries on with an empty model. The caller must hold the result for as long as
    // a view renders with it.
    std::unique_ptr<MapObject> Model(const char* file)
    {
        std::unique_ptr<MapObject> model(new MapObject());
        EXPECT_TRUE(model->LoadModel(file)) << file;
        return model;
    }

    // The target lies on the vertical axis, so only its height varies. LookAt(0, 11, 37.5, 11) is
    // a level look at the axis from 37.5 away, the resting look of both views.
    static D3DXMATRIX LookAt(float x, float y, float z, float targetY)
    {
        const D3DXVECTOR3 eye(x, y, z);
        const D3DXVECTOR3 target(0.0f, targetY, 0.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        return view;
    }

    // The look of the last frame: the view set before the saved one was put back.
    D3DXMATRIX LastLook() const
    {
        // A frame adds two matrices, its look and then the restored view, so the look is second
        // from the end: index 2 of 4. With fewer than two recorded, the identity is returned,
        // which matches none of the expected looks.
        D3DXMATRIX none;
        D3DXMatrixIdentity(&none);
        return engine.viewsSet.size() >= 2 ? engine.viewsSet[engine.viewsSet.size() - 2] : none;
    }

    // Allows 0.0001 of difference per element, since looks computed by different routes can differ
    // in the last float digits.
    static bool Near(const D3DXMATRIX& a, const D3DXMATRIX& b)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (std::fabs(a[i] - b[i]) > 1e-4f)
                return false;
        }
        return true;
    }

    // Must stay declared before the source: members are destroyed in reverse order, and the source
    // points into this engine's log.
    RecordingMatchEngine engine;
    CountingViewSource source;
};

TEST_F(ModelViewsTest, TheLotteryFrameRunsInOrderAndPutsMatricesAndViewportBack)
{
    std::unique_ptr<MapObject> npc = Model(kNpc);
    std::unique_ptr<MapObject> machine = Model(kMachine);
    std::unique_ptr<MapObject> open = Model(kOpenMachine);
    std::unique_ptr<CGuiCtrlLotteryBox> view = Loaded<CGuiCtrlLotteryBox>();
    view->SetModels(npc.get(), machine.get(), open.get());
    npc->SetMotion(0, 0.0f, 0);
    const D3DXMATRIX savedView = engine.view;
    const D3DXMATRIX savedProjection = engine.projection;
    // Drops whatever loading and setting up logged, so the comparison covers one frame only.
    engine.log.clear();
    view->RenderModel();
    // In Direct3D, transform 3 is the projection and 2 the view; they are restored in the reverse
    // order. The open machine gets its alpha and update but is not drawn in this motion. Solid
    // parts are drawn under blend mode 0 and translucent ones under 1, and mode 0 is back before
    // the effects run.
    const MatchLog expected = {
        "SetViewport 10 20 200 100",
        "SetTransform 3",
        "SetTransform 2",
        "Gacha.dat.SetAlpha 1",
        "Gacha_Open.dat.SetAlpha 1",
        "BeginCustomState",
        "SetDefaultRenderStates",
        "SetAlphaBlendMode 0",
        "Gacha.dat.Update 0.02",
        "Gacha_Open.dat.Update 0.02",
        "Gacha.dat.SetWorldMatrix",
        "Gacha.dat.Render",
        "Npc.dat.PlayAnimation 0 0 0",
        "Npc.dat.Update 0.02",
        "Npc.dat.SetWorldMatrix",
        "Npc.dat.Render",
        "SetAlphaBlendMode 1",
        "Gacha.dat.RenderTranslucent",
        "Npc.dat.RenderTranslucent",
        "SetAlphaBlendMode 0",
        "UpdateAndRenderEffects",
        "SetViewport 0 0 1024 768",
        "SetTransform 2",
        "SetTransform 3",
    };
    EXPECT_EQ(expected, engine.log);
    EXPECT_TRUE(Near(savedView, engine.view));
    EXPECT_TRUE(Near(savedProjection, engine.projection));
    // An ASSERT, because the next check indexes the list and must not run on an empty one.
    ASSERT_EQ(2u, engine.viewsSet.size());
    EXPECT_TRUE(Near(LookAt(0.0f, 11.0f, 37.5f, 11.0f), engine.viewsSet[0]));
    // The test never assigns these two values, so they show the scale and height the view itself
    // gives its models.
    EXPECT_FLOAT_EQ(1.1f, npc->m_scale);
    EXPECT_FLOAT_EQ(2.0f, machine->m_position.y);
}

TEST_F(ModelViewsTest, AViewWithoutAllItsModelsDrawsAndChangesNothing)
{
    struct Case
    {
        const char* what;
        bool npc;
        bool machine;
        bool open;
        const char* failing;
    };
    // Three cases leave out one pointer each. The last passes all three but makes one file fail,
    // so a model that is present but not loaded must stop the frame as well.
    const Case cases[] = {
        { "no NPC", false, true, true, nullptr },
        { "no machine", true, false, true, nullptr },
        { "no open machine", true, true, false, nullptr },
        { "an open machine whose model did not load", true, true, true, kOpenMachine },
    };
    for (const Case& c : cases)
    {
        engine.failingFiles.clear();
        if (c.failing != nullptr)
            engine.failingFiles.insert(c.failing);
        // Declared ahead of the view so that they outlive it in each pass. The load results are
        // not checked here because the last case is meant to fail.
        MapObject npc, machine, open;
        npc.LoadModel(kNpc);
        machine.LoadModel(kMachine);
        open.LoadModel(kOpenMachine);
        std::unique_ptr<CGuiCtrlLotteryBox> view = Loaded<CGuiCtrlLotteryBox>();
        view->SetModels(c.npc ? &npc : nullptr, c.machine ? &machine : nullptr, c.open ? &open : nullptr);
        engine.log.clear();
        view->RenderModel();
        EXPECT_TRUE(engine.log.empty()) << c.what;
    }
    engine.failingFiles.clear();
    std::unique_ptr<CGuiCtrlMoxiraBox> boxes = Loaded<CGuiCtrlMoxiraBox>();
    MapObject first;
    first.LoadModel("Cube.dat");
    boxes->SetBoxModels(&first, nullptr);
    engine.log.clear();
    boxes->RenderModel();
    EXPECT_TRUE(engine.log.empty()) << "one box";
}

TEST_F(ModelViewsTest, TheBallZoomsInByFrameTimeStepsAndTheFirstFrameBackUsesTheZoomedDistance)
{
    std::unique_ptr<MapObject> npc = Model(kNpc);
    std::unique_ptr<MapObject> machine = Model(kMachine);
    std::unique_ptr<MapObject> open = Model(kOpenMachine);
    std::unique_ptr<CGuiCtrlLotteryBox> view = Loaded<CGuiCtrlLotteryBox>();
    view->SetModels(npc.get(), machine.get(), open.get());
    npc->SetMotion(CGuiCtrlLotteryBox::MotionBallOut, 0.0f, 0);
    // 20 ms a frame: steps of 1.
    struct Step
    {
        int frames;
        CGuiCtrlLotteryBox::Camera camera;
    };
    // The start is distance 37.5 with both heights at 11, so one step gives 36.5, 10 and 10. Eye
    // height then stays at 10, look height stops at 8 and x at 3. Thirty more steps would bring
    // 34.5 down to 4.5, but the distance stops at 10 and z at 12.
    const Step steps[] = {
        { 1, { 36.5f, 10.0f, 10.0f, 1.0f, 36.5f } },
        { 1, { 35.5f, 10.0f, 9.0f, 2.0f, 35.5f } },
        { 1, { 34.5f, 10.0f, 8.0f, 3.0f, 34.5f } },
        { 30, { 10.0f, 10.0f, 8.0f, 3.0f, 12.0f } },
    };
    for (const Step& step : steps)
    {
        for (int frame = 0; frame < step.frames; ++frame)
            view->RenderModel();
        const CGuiCtrlLotteryBox::Camera& camera = CGuiCtrlLotteryBox::GetCamera();
        EXPECT_FLOAT_EQ(step.camera.m_distance, camera.m_distance);
        EXPECT_FLOAT_EQ(step.camera.m_eyeHeight, camera.m_eyeHeight);
        EXPECT_FLOAT_EQ(step.camera.m_lookHeight, camera.m_lookHeight);
        EXPECT_FLOAT_EQ(step.camera.m_eyeX, camera.m_eyeX);
        EXPECT_FLOAT_EQ(step.camera.m_eyeZ, camera.m_eyeZ);
    }
    EXPECT_TRUE(Near(LookAt(3.0f, 10.0f, 12.0f, 8.0f), LastLook()));

    npc->SetMotion(0, 0.0f, 0);
    // Restarts the indexes, so that entries 0 and 2 are the looks of the two frames below.
    engine.viewsSet.clear();
    view->RenderModel();
    view->RenderModel();
    ASSERT_EQ(4u, engine.viewsSet.size()) << "each frame sets its look and puts the saved view back";
    EXPECT_TRUE(Near(LookAt(0.0f, 11.0f, 10.0f, 11.0f), engine.viewsSet[0])) << "the zoomed distance once";
    EXPECT_TRUE(Near(LookAt(0.0f, 11.0f, 37.5f, 11.0f), engine.viewsSet[2]));
}

TEST_F(ModelViewsTest, TheCameraRoundsTheMachineFromBehindBeforeItCloses)
{
    std::unique_ptr<MapObject> npc = Model(kNpc);
    std::unique_ptr<MapObject> machine = Model(kMachine);
    std::unique_ptr<MapObject> open = Model(kOpenMachine);
    std::unique_ptr<TurnedLotteryBox> view = Loaded<TurnedLotteryBox>();
    view->SetModels(npc.get(), machine.get(), open.get());
    // Dragged half round: the eye behind the machine at a small positive x.
    npc->SetMotion(0, 0.0f, 0);
    view->Turn(3.1f);
    view->RenderModel();
    const float startX = CGuiCtrlLotteryBox::GetCamera().m_eyeX;
    const float startZ = CGuiCtrlLotteryBox::GetCamera().m_eyeZ;
    // Preconditions for the steps checked below: the eye has to start well behind the machine and
    // to the positive side.
    ASSERT_LT(startZ, -5.0f);
    ASSERT_GT(startX, 0.0f);
    npc->SetMotion(CGuiCtrlLotteryBox::MotionBallOut, 0.0f, 0);
    view->RenderModel();
    // From behind, z rises by 1 per frame towards the machine, where the zoom from the front
    // lowers it by 1.
    EXPECT_FLOAT_EQ(startX + 1.0f, CGuiCtrlLotteryBox::GetCamera().m_eyeX);
    EXPECT_FLOAT_EQ(startZ + 1.0f, CGuiCtrlLotteryBox::GetCamera().m_eyeZ);
    // If the angle still counted, turning back to 0 would move the eye to the front. One more step
    // of 1 in x shows that it does not.
    view->Turn(0.0f);
    view->RenderModel();
    EXPECT_FLOAT_EQ(startX + 2.0f, CGuiCtrlLotteryBox::GetCamera().m_eyeX) << "the drag does not move the zoom";
}

TEST_F(ModelViewsTest, AnOpenedBoxGoesBackToIdleWithAHundredMillisecondBlend)
{
    std::unique_ptr<MapObject> first = Model("Cube_A.dat");
    std::unique_ptr<MapObject> second = Model("Cube_B.dat");
    std::unique_ptr<CGuiCtrlMoxiraBox> view = Loaded<CGuiCtrlMoxiraBox>();
    view->SetBoxModels(first.get(), second.get());
    first->SetMotion(CGuiCtrlMoxiraBox::MotionOpening, 0.0f, 0);
    second->SetMotion(CGuiCtrlMoxiraBox::MotionOpening, 0.0f, 0);
    // The opening motion has to be started by a frame before its position can be set by hand.
    view->RenderModel();
    // Positions are fractions of the animation: 1.0 has reached the end, 0.5 is half way.
    engine.FindObject("Cube_A.dat")->animationPosition = 1.0f;
    engine.FindObject("Cube_B.dat")->animationPosition = 0.5f;
    view->RenderModel();
    // Clearing here means the return to idle must be logged by the third frame.
    engine.log.clear();
    view->RenderModel();
    EXPECT_EQ((std::vector<std::string>{ "Cube_A.dat.PlayAnimation 0 0 100" }),
              engine.Calls("Cube_A.dat.PlayAnimation"));
    EXPECT_TRUE(engine.Calls("Cube_B.dat.PlayAnimation").empty()) << "half open";
    EXPECT_FLOAT_EQ(1.5f, first->m_scale);
    EXPECT_FLOAT_EQ(6.0f, second->m_position.y);
    EXPECT_TRUE(Near(LookAt(0.0f, 11.0f, 37.5f, 11.0f), LastLook()));
}

TEST_F(ModelViewsTest, EffectsPlayAtTheMachinesAndTheBallBoneAndStopByTheirIds)
{
    // Filled before the model loads. The loaded object has its own bone list, which is the one
    // cleared further down.
    engine.objectBones[kOpenMachine] = { { "Bone01", 4 } };
    std::unique_ptr<MapObject> npc = Model(kNpc);
    std::unique_ptr<MapObject> machine = Model(kMachine);
    std::unique_ptr<MapObject> open = Model(kOpenMachine);
    engine.FindObject(kOpenMachine)->bonePositions[4] = D3DXVECTOR3(1.0f, 7.0f, -2.0f);
    std::unique_ptr<CGuiCtrlLotteryBox> view = Loaded<CGuiCtrlLotteryBox>();
    view->SetModels(npc.get(), machine.get(), open.get());
    machine->m_position = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    machine->m_facing = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    open->m_position = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    open->m_facing = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    engine.log.clear();
    view->PlayLoopEffect();
    view->StopLoopEffect();
    // The second stop must log nothing, since the first one already gave up the effect's id.
    view->StopLoopEffect();
    view->PlayOpenEffects();
    view->PlayBallEffect();
    view->StopBallEffect();
    const std::string effects = "Res/Effect/EftE/";
    // Ids count up with each effect played: the first loop is 1, the opening's loop 2, its burst 3
    // and the ball 4. The ball appears at the bone's 1,7,-2 and the others at 0,2,0.
    EXPECT_EQ((MatchLog{ "PlayEffect " + effects + "EF_Gacha_Loop.Eft 1.1 0,2,0 0,0,1 group 0", "StopEffect 1",
                         "PlayEffect " + effects + "EF_Gacha_Loop.Eft 1.1 0,2,0 0,0,1 group 0",
                         "PlayEffect " + effects + "EF_Gacha_Open.Eft 1.1 0,2,0 0,0,1 group 0",
                         "PlayEffect " + effects + "EF_Gacha_Ball.Eft 1.1 1,7,-2 0,0,1 group 0", "StopEffect 4" }),
              engine.log);
    EXPECT_EQ(2, view->GetLoopEffectId()) << "the opening's loop is the one kept";

    engine.log.clear();
    engine.FindObject(kOpenMachine)->bones.clear();
    view->PlayBallEffect();
    EXPECT_EQ((MatchLog{ "PlayEffect " + effects + "EF_Gacha_Ball.Eft 1.1 0,2,0 0,0,1 group 0" }), engine.log)
        << "without its bone the ball plays at the open machine";
}

TEST_F(ModelViewsTest, AMissingEffectPlaysNothing)
{
    engine.failingFiles = { "Res/Effect/EftE/EF_Gacha_Loop.Eft", "Res/Effect/EftC/EF_Item_Cube_Loop.Eft" };
    std::unique_ptr<MapObject> first = Model("Cube_A.dat");
    std::unique_ptr<CGuiCtrlLotteryBox> lottery = Loaded<CGuiCtrlLotteryBox>();
    std::unique_ptr<CGuiCtrlMoxiraBox> boxes = Loaded<CGuiCtrlMoxiraBox>();
    // One model stands for both boxes, and its opening effect is expected once.
    boxes->SetBoxModels(first.get(), first.get());
    engine.log.clear();
    lottery->PlayLoopEffect();
    boxes->PlayLoopEffect();
    EXPECT_TRUE(engine.Calls("PlayEffect").empty());
    EXPECT_EQ(0, lottery->GetLoopEffectId());
    boxes->PlayOpenEffect();
    // The position 0,0,0 and the facing 0,0,-1 are those of a model nobody has moved, and 1.5 is
    // the scale the box view passes.
    EXPECT_EQ((MatchLog{ "PlayEffect Res/Effect/EftC/EF_Item_Cube_Open.Eft 1.5 0,0,0 0,0,-1 group 0" }),
              engine.Calls("PlayEffect"));
}
}
