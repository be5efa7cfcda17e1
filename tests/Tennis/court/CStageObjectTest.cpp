/*
 * Drives a stage object against a recording engine and checks the calls it logs, the world
 * matrices it writes and the pointers it keeps. Each test builds a Decoration and loads, or tries
 * to load, a mesh through it, then picks a bone, creates an emitter or sets a placement before
 * running the update and drawing passes. The engine's log is shared by the mesh and the particles,
 * so it also shows the order of calls between them.
 */
#include "client/Tennis/court/CStageObject.h"

#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

namespace
{

// A decoration on a skinned mesh with a bone "Bip01" at (1, 2, 3).
struct Decoration
{
    // Declared before the object, which is given the engine's address: members are built in this
    // order and destroyed in reverse, so the engine outlives the object.
    MatchTestBed bed;
    CStageObject object{ &bed.engine };

    RecordingKepObject* Load(const char* file = "Tree.dat")
    {
        if (!object.LoadMesh(file))
            return nullptr;
        RecordingKepObject* mesh = bed.engine.FindObject(file);
        // The number 4 joins the two maps: the name leads to 4 and 4 leads to the position, so
        // both entries are needed.
        mesh->bones["Bip01"] = 4;
        mesh->bonePositions[4] = D3DXVECTOR3(1, 2, 3);
        return mesh;
    }
};

TEST(StageObject, AnEmitterNeedsBothABoneAndAParticleFile)
{
    struct Case
    {
        const char* bone;
        const char* particle;
        bool emitter;
    };
    const Case cases[] = {
        { "", "Leaf.ssp", false },
        { "NoSuchBone", "Leaf.ssp", false },
        { "Bip01", "", false },
        { "Bip01", "Leaf.ssp", true },
    };
    for (const Case& c : cases)
    {
        // A new fixture for each row, so an emitter made for one row cannot satisfy another.
        Decoration deco;
        ASSERT_NE(nullptr, deco.Load());
        deco.object.SetBone(deco.object.FindBone(c.bone));
        EXPECT_EQ(c.emitter, deco.object.CreateEmitter(c.particle)) << c.bone << " " << c.particle;
        EXPECT_EQ(c.emitter, deco.object.GetEmitter() != nullptr) << c.bone << " " << c.particle;
    }
}

TEST(StageObject, AMeshThatCannotBeMadeLeavesNothingToDraw)
{
    Decoration deco;
    deco.bed.engine.failingFiles.insert("Broken.dat");
    EXPECT_FALSE(deco.object.LoadMesh("Broken.dat"));
    // Without a mesh each of these calls has to return without reaching the engine, which the
    // empty log confirms below.
    deco.object.Update(0.1f);
    deco.object.UpdateTransform();
    deco.object.RenderShadowCaster();
    EXPECT_EQ(-1, deco.object.FindBone("Bip01"));
    EXPECT_TRUE(deco.bed.engine.log.empty());
}

TEST(StageObject, TheBoneEmitterFollowsItsBoneAndLoops)
{
    Decoration deco;
    ASSERT_NE(nullptr, deco.Load());
    deco.object.SetBone(deco.object.FindBone("Bip01"));
    ASSERT_TRUE(deco.object.CreateEmitter("Leaf.ssp"));
    RecordingParticle* leaf = deco.bed.engine.particles.back().get();
    // Drops the entries of loading and creating, so the expected list starts at Update.
    deco.bed.engine.log.clear();

    deco.object.Update(0.5f);
    deco.object.UpdateTransform();
    // The flag stays false over the next two passes, so Play is expected in both, each time ahead
    // of the mesh's matrix. The first pass found the particle playing and logs no Play.
    leaf->playing = false;
    deco.object.UpdateTransform();
    deco.object.UpdateTransform();
    const MatchLog expected = {
        "Tree.dat.Update 0.5",     "Leaf.ssp.SetPosition 1,2,3 0",
        "Tree.dat.SetWorldMatrix", "Tree.dat.Render",
        "Leaf.ssp.Play",           "Tree.dat.SetWorldMatrix",
        "Tree.dat.Render",         "Leaf.ssp.Play",
        "Tree.dat.SetWorldMatrix", "Tree.dat.Render",
    };
    EXPECT_EQ(expected, deco.bed.engine.log);
}

TEST(StageObject, TheShadowPassLeavesOutTheScaleTheVisiblePassApplies)
{
    Decoration deco;
    RecordingKepObject* mesh = deco.Load();
    ASSERT_NE(nullptr, mesh);
    deco.object.SetPosition(D3DXVECTOR3(10, 0, -20));
    deco.object.SetRotationY(90.0f);
    deco.object.SetScale(3.0f);

    deco.object.UpdateTransform();
    // Copied, because the shadow pass overwrites the same mesh->world.
    const D3DXMATRIX visible = mesh->world;
    deco.object.RenderShadowCaster();
    const D3DXMATRIX shadow = mesh->world;

    // A quarter turn about y takes x to -z; the visible pass is three times as long.
    EXPECT_NEAR(-3.0f, visible._13, 1e-5f);
    EXPECT_NEAR(-1.0f, shadow._13, 1e-5f);
    EXPECT_NEAR(3.0f, visible._22, 1e-5f);
    EXPECT_NEAR(1.0f, shadow._22, 1e-5f);
    for (const D3DXMATRIX* world : { &visible, &shadow })
    {
        EXPECT_FLOAT_EQ(10.0f, world->_41);
        EXPECT_FLOAT_EQ(-20.0f, world->_43);
    }
    EXPECT_EQ("Tree.dat.RenderUntextured", deco.bed.engine.log.back());
}

TEST(StageObject, ThePositionSetAfterTheRotationStillPlacesTheVisibleObject)
{
    Decoration deco;
    RecordingKepObject* mesh = deco.Load();
    ASSERT_NE(nullptr, mesh);
    // The order matters here: the rotation is stored while the position is still the origin, so
    // the shadow matrix keeps x = 0 although the visible one moves to x = 5. The test above sets
    // the position first and gets 10 in both passes.
    deco.object.SetRotationY(0.0f);
    deco.object.SetPosition(D3DXVECTOR3(5, 6, 7));
    deco.object.UpdateTransform();
    EXPECT_FLOAT_EQ(5.0f, mesh->world._41);
    // Kept: the shadow pass uses the rotation as stored, translated when the rotation was set.
    deco.object.RenderShadowCaster();
    EXPECT_FLOAT_EQ(0.0f, mesh->world._41);
}

TEST(StageObject, ReleaseHandsTheEmitterToTheParticleManager)
{
    Decoration deco;
    RecordingKepObject* mesh = deco.Load();
    ASSERT_NE(nullptr, mesh);
    deco.object.SetBone(deco.object.FindBone("Bip01"));
    ASSERT_TRUE(deco.object.CreateEmitter("Leaf.ssp"));
    // Taken before Release, after which the object no longer returns its emitter. The engine's
    // particle list still owns the recording, so the pointer stays valid for the check.
    RecordingParticle* leaf = deco.bed.engine.particles.back().get();
    deco.object.Release();
    EXPECT_TRUE(mesh->released);
    EXPECT_TRUE(leaf->selfDestruct);
    EXPECT_EQ(nullptr, deco.object.GetObject());
    EXPECT_EQ(nullptr, deco.object.GetEmitter());
    // A second Release must do nothing: the log still holds one release of the mesh.
    deco.object.Release();
    EXPECT_EQ(1u, deco.bed.engine.Calls("Tree.dat.Release").size());
}

TEST(StageObject, PlaysItsAnimationWithoutBlending)
{
    Decoration deco;
    ASSERT_NE(nullptr, deco.Load());
    deco.object.PlayAnimation(2, 0.25f);
    EXPECT_EQ("Tree.dat.PlayAnimation 2 0.25 0", deco.bed.engine.log.back());
}

}
