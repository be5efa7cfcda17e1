/*
 * Loads effect fixtures and checks what reaches the effect object: loop flag, keys, parts,
 * materials and vertices. Some tests read a file directly and own the result, others create
 * effects through the engine, which shares them and counts references, and the last one reads text
 * headers that only name a mesh. Refusals are checked by the return value, the output pointer and,
 * for effect files, the last trace message, which has to be read before another call can replace
 * it.
 */
#include "tests/scene/effects/EffectFixtureTest.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/textures/KepFileLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using EffectFileTest = EffectFixtureTest;

// Flattens one key into 17 floats: 3 of position, 4 of rotation, 7 of scale, 1 of opacity and 2 of
// offset. Each array holds a track's keys one after another, so frame 2 has its position at float
// 6 and its scale at float 14. The track and the frame must exist.
std::vector<float> Frame(const KepEffect& effect, int track, int frame)
{
    const KepEffectTrack& keys = effect.m_tracks[track];
    std::vector<float> values;
    values.insert(values.end(), &keys.m_positions[frame * 3], &keys.m_positions[frame * 3] + 3);
    values.insert(values.end(), &keys.m_rotations[frame * 4], &keys.m_rotations[frame * 4] + 4);
    values.insert(values.end(), &keys.m_scales[frame * 7], &keys.m_scales[frame * 7] + 7);
    values.push_back(keys.m_opacities[frame]);
    values.insert(values.end(), &keys.m_offsets[frame * 2], &keys.m_offsets[frame * 2] + 2);
    return values;
}

// Copies the position from the first 12 bytes of the vertex, using the stride to find it, and
// unlocks before returning. A failed lock gives the origin.
D3DXVECTOR3 LockedPosition(KepVertexBuffer* buffer, unsigned vertex)
{
    D3DXVECTOR3 position(0, 0, 0);
    if (FAILED(buffer->LockVertices()))
        return position;
    memcpy(&position, buffer->GetLockedVertices() + vertex * buffer->GetStride(), sizeof(position));
    buffer->UnlockVertices();
    return position;
}
}

TEST_F(EffectFileTest, ReadsTheAuthoredLoopFramesLengthAndTracks)
{
    std::unique_ptr<KepEffect> hit(LoadFixture("HitA.eft"));
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(0, hit->m_looping);
    EXPECT_EQ(4, hit->m_frameCount);
    EXPECT_FLOAT_EQ(0.5f, hit->GetDuration());
    ASSERT_EQ(2, hit->m_trackCount);
    EXPECT_EQ(2, hit->m_mesh.GetPartCount());
    // Position (0, 2, 0), rotation (0, 0, 0, 1), seven scale values that begin with 3, 3, 3,
    // opacity 0.25 and no offset.
    EXPECT_EQ((std::vector<float>{ 0, 2, 0, 0, 0, 0, 1, 3, 3, 3, 0, 0, 0, 1, 0.25f, 0, 0 }), Frame(*hit, 0, 2));
    EXPECT_EQ((std::vector<float>{ 3, 2, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0 }), Frame(*hit, 1, 3));
    const KepMeshMaterial& flash = hit->m_mesh.GetPart(0)->m_variants[0]->m_materials[0];
    EXPECT_TRUE(flash.IsTranslucent());
    EXPECT_NE(0, flash.m_flags[2]) << "the flash is additive";
    EXPECT_EQ(0, hit->m_mesh.GetPart(1)->m_variants[0]->m_materials[0].m_flags[2]);
    // One matrix and one alpha for each part, already sized by the load, before any render.
    EXPECT_EQ(2u, hit->m_partMatrices.size());
    EXPECT_EQ(2u, hit->m_partAlphas.size());

    std::unique_ptr<KepEffect> cube(LoadFixture("CubeLoop.eft"));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(1, cube->m_looping);
    const KepMeshVariant* glow = cube->m_mesh.GetPart(0)->m_variants[0];
    EXPECT_NE(0, glow->m_reservedC) << "the glow is a billboard";
    // The two parts carry different values here: the glow's texture offset is blended between
    // keys, the cube's is held at a key.
    EXPECT_EQ(1, glow->m_reservedD);
    EXPECT_EQ(2, cube->m_mesh.GetPart(1)->m_variants[0]->m_reservedD);
}

TEST_F(EffectFileTest, StoresEachPartInTheSpaceOfItsFirstKey)
{
    std::unique_ptr<KepEffect> hit(LoadFixture("HitA.eft"));
    ASSERT_NE(nullptr, hit);
    // The ring was authored from y 2 to 3 and its first key lifts it by 2.
    KepVertexBuffer* ring = hit->m_mesh.GetPart(1)->m_variants[0]->m_materials[0].m_buffer;
    ASSERT_NE(nullptr, ring);
    for (unsigned vertex = 0; vertex < ring->GetVertexCount(); ++vertex)
    {
        const D3DXVECTOR3 position = LockedPosition(ring, vertex);
        // With the lift of 2 taken out, the ring spans y 0 to 1; left in, the first key would lift
        // it a second time when drawn. The 0.001 allows for rounding.
        EXPECT_GE(position.y, -0.001f) << vertex;
        EXPECT_LE(position.y, 1.001f) << vertex;
    }
    KepVertexBuffer* flash = hit->m_mesh.GetPart(0)->m_variants[0]->m_materials[0].m_buffer;
    EXPECT_FLOAT_EQ(0.0f, LockedPosition(flash, 0).y) << "a first key at rest leaves its part as authored";
}

TEST_F(EffectFileTest, LoadsAnEffectWithoutTracksAsOneWithoutGeometry)
{
    std::unique_ptr<KepEffect> empty(LoadFixture("NoTracks.eft"));
    ASSERT_NE(nullptr, empty);
    // Having no tracks is valid and not a damaged file: the load succeeds with nothing to draw.
    EXPECT_EQ(0, empty->m_trackCount);
    EXPECT_EQ(0, empty->m_mesh.GetPartCount());
    EXPECT_TRUE(empty->m_tracks.empty());
}

TEST_F(EffectFileTest, RefusesDamagedFilesWithATraceSayingWhy)
{
    struct Case
    {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        { "Truncated.eft", "key blocks run past the data" },
        { "TracksUnlikeParts.eft", "differs from the mesh's part count" },
        { "ZeroFrames.eft", "fewer than one frame" },
        { "ZeroLength.eft", "length is not above 0" },
    };
    // Each file is read twice: into a local effect, to see the reason for the refusal, and through
    // LoadFixture, which must give null.
    for (const Case& testCase : cases)
    {
        FileStream stream;
        ASSERT_TRUE(stream.Open((EffectFixturesPath() + "/" + testCase.file).c_str(), 0)) << testCase.file;
        KepEffect effect;
        EXPECT_FALSE(KepLoadEffectFile(&stream, &effect)) << testCase.file;
        // The reason may stand anywhere in the message. It is read before the second load, which
        // can trace again.
        EXPECT_NE(nullptr, strstr(KepGetTraceMsgA(), testCase.why)) << testCase.file << ": " << KepGetTraceMsgA();
        stream.Close();
        EXPECT_EQ(nullptr, LoadFixture(testCase.file)) << testCase.file;
    }
}

TEST_F(EffectFileTest, CreatesOneSharedEffectPerFileAndOtherwiseFailsWithATraceLeavingTheOutParameter)
{
    Install("HitA.eft", "EftA/EF_Hit_A.eft");
    Install("Truncated.eft", "EftA/Broken.eft");
    Install("CubeLoop.eft", "EftC/EF_Item_Cube_Loop.Eft");
    // The files must be in place before the engine scans the folder.
    Scan();
    KepEngine* engine = scripted.engine;
    IKepEffect* first = nullptr;
    IKepEffect* second = nullptr;
    ASSERT_EQ(0, engine->CreateKepEffect("Res/Effect/EftA/EF_Hit_A.eft", &first));
    // Names match without regard to case, so this gives the same object and raises its count to 2.
    ASSERT_EQ(0, engine->CreateKepEffect("res/effect/efta/ef_hit_a.eft", &second));
    EXPECT_EQ(first, second);
    KepEffect* effect = static_cast<KepEffect*>(first);
    // The stored name is in lower case although the first call used capitals.
    EXPECT_STREQ("res/effect/efta/ef_hit_a.eft", effect->m_name);
    EXPECT_EQ(2, effect->m_entry->m_refCount);
    IKepEffect* cube = nullptr;
    EXPECT_EQ(0, engine->CreateKepEffect("Res/Effect/EftC/EF_Item_Cube_Loop.Eft", &cube));
    EXPECT_NE(nullptr, cube);

    const char* failing[] = { "Res/Effect/EftA/Broken.eft", "Res/Effect/EftA/Missing.eft",
                              "Res/Effect/EftA/EF_Hit_A.Dat" };
    for (const char* file : failing)
    {
        // A failed create must leave the caller's pointer as it was; this value is only compared,
        // never dereferenced.
        IKepEffect* const untouched = reinterpret_cast<IKepEffect*>(1);
        IKepEffect* out = untouched;
        EXPECT_EQ(1, engine->CreateKepEffect(file, &out)) << file;
        EXPECT_EQ(untouched, out) << file;
        // The message carries the path just as the caller spelled it.
        EXPECT_NE(nullptr, strstr(KepGetTraceMsgA(), file)) << KepGetTraceMsgA();
    }
    // Each successful create took one reference, so the shared effect is released twice.
    first->Release();
    second->Release();
    cube->Release();
}

TEST_F(EffectFileTest, PreloadsOnlyAValidTextHeader)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* why;
    };
    // A header needs its three lines, with the keyword in exact case. Lines starting with # are
    // skipped, at the top and between the others.
    const Case cases[] = {
        { "# effect\n#second comment\nEffect KEP_EFF_FILE\n# version\nVersion 1\nMesh Hit.Dat\n", true,
          "comments are skipped" },
        { "Effect KEP_EFF_FILE\nVersion 1\nMesh Hit.Dat\n", true, "plain" },
        { "Effect KEP_EFF\nVersion 1\nMesh Hit.Dat\n", false, "a wrong keyword" },
        { "Effect kep_eff_file\nVersion 1\nMesh Hit.Dat\n", false, "the keyword's case" },
        { "Effect KEP_EFF_FILE\nVersion 2\nMesh Hit.Dat\n", false, "version 2" },
        { "Effect KEP_EFF_FILE\nVersion 1\n", false, "no mesh line" },
        { "Effect KEP_EFF_FILE\nVersion 1\nMesh\n", false, "no mesh name" },
        { "", false, "empty" },
    };
    // Both readers must agree on each text: one only answers whether it is valid, the other also
    // makes an effect.
    for (const Case& testCase : cases)
    {
        ASSERT_TRUE(root.WriteFile("header.eff", testCase.text));
        EXPECT_EQ(testCase.valid, scripted.engine->PreloadEffect("header.eff")) << testCase.why;
        KepEffect* effect = nullptr;
        EXPECT_EQ(testCase.valid, KepFileLoader::GetInstance()->ReadEffectHeaderFile("header.eff", "Dir\\", &effect))
            << testCase.why;
        if (testCase.valid)
        {
            ASSERT_NE(nullptr, effect);
            // The folder is put straight before the mesh name, so it has to bring its own
            // separator.
            EXPECT_STREQ("Dir\\Hit.Dat", effect->m_name);
            EXPECT_EQ(0, effect->m_trackCount);
            // The caller owns the effect it was given.
            effect->Release();
        }
        else
        {
            EXPECT_EQ(nullptr, effect) << testCase.why;
        }
    }
    EXPECT_FALSE(scripted.engine->PreloadEffect("missing.eff"));
    // A name too long to store is refused, not shortened.
    const std::string longName(600, 'x');
    ASSERT_TRUE(root.WriteFile("long.eff", "Effect KEP_EFF_FILE\nVersion 1\nMesh " + longName + "\n"));
    EXPECT_FALSE(scripted.engine->PreloadEffect("long.eff")) << "a mesh name past the line and the name field";
}
