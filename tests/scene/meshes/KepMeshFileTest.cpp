/*
 * Tests saving, loading and merging of mesh and animation files against fixture files. Round trips
 * compare whole files byte for byte, and the other tests inspect the loaded mesh's fields
 * directly. For damaged input, Container splits a good file into its sections, Cut and WithWord
 * change one of them, and the file is put together again with a header that matches. Files that
 * are named by a Res path are written first and then scanned, since the engine is asked for them
 * by that path and not by their place on disk.
 */
#include "tests/scene/meshes/MeshFixtureTest.h"

#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct MeshFileTest : MeshFixtureTest
{
    // The saved bytes of a mesh, or empty when the save failed.
    std::string Saved(KepMesh* mesh, const std::string& name)
    {
        const std::string path = root.Join(name);
        if (!KepSaveMeshFile(*mesh, path.c_str()))
            return std::string();
        return TempDirectory::ReadFile(path);
    }
};

// A mesh file taken apart into its three sections. The header's second and third words are section
// starts in words, so a header of 5, 1, 3 gives 4 bytes of words, 8 of 16-bit values and the
// remaining 8 of bytes.
struct Container
{
    std::string words, shorts, bytes;

    explicit Container(const std::string& file)
    {
        uint32_t header[3];
        memcpy(header, file.data(), sizeof(header));
        words = file.substr(12, header[1] * 4);
        shorts = file.substr(12 + header[1] * 4, (header[2] - header[1]) * 4);
        bytes = file.substr(12 + header[2] * 4);
    }

    // Derives the header anew from the section sizes, so a changed section still makes a
    // consistent container. The sizes must be multiples of four, or the divisions would drop bytes
    // from the header's counts.
    std::string File() const
    {
        const uint32_t header[3] = { static_cast<uint32_t>((words.size() + shorts.size() + bytes.size()) / 4),
                                     static_cast<uint32_t>(words.size() / 4),
                                     static_cast<uint32_t>((words.size() + shorts.size()) / 4) };
        return std::string(reinterpret_cast<const char*>(header), sizeof(header)) + words + shorts + bytes;
    }

    // The index counts from the first word after the header and is not checked against the
    // section's length.
    void SetWord(unsigned index, uint32_t value) { memcpy(&words[index * 4], &value, 4); }
};

// Shortens one section by its last word, or to half its length rounded down to whole words: 28
// bytes become 28 / 8 * 4 = 12. The header is rebuilt to match, so the damage passes the
// container's own checks and has to be noticed by the code that reads the mesh out of it.
std::string Cut(const std::string& file, std::string Container::*section, bool half)
{
    Container container(file);
    std::string& cut = container.*section;
    cut.resize(half ? cut.size() / 8 * 4 : cut.size() - 4);
    return container.File();
}

std::string WithWord(const std::string& file, unsigned index, uint32_t value)
{
    Container container(file);
    container.SetWord(index, value);
    return container.File();
}

// Gives the first skin set in slot 0 of the variant's first material, or null when that slot is
// empty. The part and variant must exist.
KepSkinSet* SlotZero(KepMesh* mesh, int part, int variant)
{
    std::vector<KepSkinSet*>& slot = mesh->m_parts[part]->m_variants[variant]->m_materials[0].m_slots[0];
    return slot.empty() ? nullptr : slot.front();
}
}

TEST_F(MeshFileTest, WritesBackTheBytesTheToolWroteForEveryFixture)
{
    // Rigid.Dat ends its 16-bit section with an odd count, so it carries the two padding bytes.
    for (const char* name : { "Rigid.Dat", "Skinned.Dat", "SkinnedB.Dat", "OtherBones.Dat" })
    {
        std::unique_ptr<KepMesh> mesh(LoadFixture(name));
        ASSERT_NE(nullptr, mesh) << name;
        EXPECT_EQ(Fixture(name), Saved(mesh.get(), name)) << name;
    }
}

TEST_F(MeshFileTest, ReadsWhatTheSourceDescribes)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->IsSkinned());
    ASSERT_EQ(3, mesh->m_boneCount);
    EXPECT_STREQ("Head", mesh->m_bones[2].m_name);
    EXPECT_EQ(1, mesh->m_bones[2].m_parent);
    ASSERT_EQ(1u, mesh->m_animations.size());
    EXPECT_STREQ("Idle", mesh->m_animations[0]->m_name);
    EXPECT_TRUE(mesh->m_animations[0]->m_loop);
    const KepMeshMaterial& material = mesh->m_parts[0]->m_variants[0]->m_materials[0];
    ASSERT_EQ(2u, material.m_batches.size());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{ 0, 1 }), material.m_batches[0].m_influences);
    EXPECT_EQ((std::vector<int>{ 0, 1 }), material.m_batches[0].m_palette);
    EXPECT_EQ(0, material.m_batches[1].m_buffers[0]->GetKind());
    EXPECT_EQ(1.0f, material.m_material.Diffuse.a);
    EXPECT_EQ(20.0f, material.m_material.Power);
    ASSERT_NE(nullptr, SlotZero(mesh.get(), 0, 0));
    EXPECT_STREQ("Skin01", SlotZero(mesh.get(), 0, 0)->m_textures[0]->name);
    EXPECT_EQ(0, SlotZero(mesh.get(), 0, 0)->m_slot);
}

TEST_F(MeshFileTest, SavesZeroAnimationsAsTheOneWordFile)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    const std::string path = root.Join("none.ani");
    ASSERT_TRUE(KepSaveAnimationFile(*mesh, 0, 0, path.c_str()));
    // The header says one word in total with both later sections starting at 1, so they are empty,
    // and the single word holds 0.
    const uint32_t expected[4] = { 1, 1, 1, 0 };
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), sizeof(expected)), TempDirectory::ReadFile(path));
    EXPECT_EQ(Fixture("Empty.ani"), TempDirectory::ReadFile(path));
    // The mesh has one animation, at index 0, so index 1 is already outside the list and the save
    // is refused.
    EXPECT_FALSE(KepSaveAnimationFile(*mesh, 1, 1, path.c_str())) << "past the list";
}

TEST_F(MeshFileTest, SavesAnimationsOnlyUnderTheThreeSpellingsOfTheExtension)
{
    struct Case
    {
        const char* name;
        bool saved;
    };
    // The spellings .ani, .ANI and .Ani count, and mixed case such as .aNi does not. The match
    // need not be at the end of the name, as Run.Ani.bak is saved too.
    const Case cases[] = {
        { "run.aNi", false }, { "run.ani", true }, { "RUN.ANI", true }, { "Run.Ani.bak", true }, { "run.dat", false }
    };
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    for (const Case& c : cases)
        EXPECT_EQ(c.saved, KepSaveAnimationFile(*mesh, 0, 1, root.Join(c.name).c_str())) << c.name;
}

TEST_F(MeshFileTest, AppendsRunAniAsThreeAnimationsNamedAfterTheFile)
{
    Write("Res/Motion/Run.ani", Fixture("Run.ani"));
    Scan();
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    ASSERT_TRUE(KepAppendAnimationFile(*mesh, "Res/Motion/Run.ani"));
    // The mesh's own animation keeps index 0 and the file's three follow it at 1 to 3. Each takes
    // the file name without its folders, whatever it was called before.
    ASSERT_EQ(4u, mesh->m_animations.size());
    for (size_t index = 1; index < 4; ++index)
        EXPECT_STREQ("Run.ani", mesh->m_animations[index]->m_name);
    EXPECT_EQ(2u, mesh->m_animations[1]->m_tracks[0].PositionKeys());
    EXPECT_FALSE(KepAppendAnimationFile(*mesh, "Res/Motion/Missing.ani"));
}

TEST_F(MeshFileTest, AddsNothingFromAnAnimationSetThatDoesNotFitTheBones)
{
    Write("Res/Motion/Run.ani", Fixture("Run.ani"));
    Write("Res/Motion/LeftOver.ani", Fixture("LeftOver.ani"));
    Scan();
    std::unique_ptr<KepMesh> other(LoadFixture("OtherBones.Dat"));
    std::unique_ptr<KepMesh> skinned(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, skinned);
    // A true result does not mean that anything was added: a set that does not fit the skeleton
    // also returns true, so a caller who needs to know must compare the animation count.
    EXPECT_TRUE(KepAppendAnimationFile(*other, "Res/Motion/Run.ani")) << "only a missing file fails";
    EXPECT_EQ(0u, other->m_animations.size()) << "words left over for two bones";
    EXPECT_TRUE(KepAppendAnimationFile(*skinned, "Res/Motion/LeftOver.ani"));
    EXPECT_EQ(1u, skinned->m_animations.size());
    EXPECT_NE(nullptr, strstr(KepGetTraceMsgA(), "LeftOver.ani")) << KepGetTraceMsgA();
}

TEST_F(MeshFileTest, SavesASlotWithTwoSkinSetsEmpty)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    // The slot already holds one set, so this makes two. The save still succeeds, but neither set
    // is in the file.
    mesh->m_parts[0]->m_variants[0]->m_materials[0].m_slots[0].push_back(new KepSkinSet());
    ASSERT_FALSE(Saved(mesh.get(), "two.Dat").empty());
    std::unique_ptr<KepMesh> again(LoadFile(root.Join("two.Dat")));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(nullptr, SlotZero(again.get(), 0, 0));
}

TEST_F(MeshFileTest, NamesTheMeshAfterTheSavePathWhetherOrNotTheSaveWorked)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Rigid.Dat"));
    ASSERT_NE(nullptr, mesh);
    // Gives the mesh a name that differs from both paths, so the checks below can only pass if
    // each save sets it.
    mesh->SetName("Rigid.Dat");
    const std::string unwritable = root.Join("missing/folder/a.Dat");
    EXPECT_FALSE(KepSaveMeshFile(*mesh, unwritable.c_str()));
    EXPECT_EQ(unwritable, mesh->GetName());
    const std::string path = root.Join("a.Dat");
    ASSERT_TRUE(KepSaveMeshFile(*mesh, path.c_str()));
    EXPECT_EQ(path, mesh->GetName());
}

TEST_F(MeshFileTest, MergesVariantsAndAnimationsOfAMeshWithTheSameBonesOnly)
{
    Write("SkinnedB.Dat", Fixture("SkinnedB.Dat"));
    Write("OtherBones.Dat", Fixture("OtherBones.Dat"));
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    // The refused merge comes first, so the counts that follow show that a mesh with other bones
    // leaves the target untouched.
    EXPECT_FALSE(KepAppendMeshFile(*mesh, root.Join("OtherBones.Dat").c_str()));
    EXPECT_EQ(1, mesh->GetVariantCount(0));
    EXPECT_EQ(1u, mesh->m_animations.size());
    EXPECT_FALSE(KepAppendMeshFile(*mesh, root.Join("Missing.Dat").c_str()));

    ASSERT_TRUE(KepAppendMeshFile(*mesh, root.Join("SkinnedB.Dat").c_str()));
    EXPECT_EQ(2, mesh->GetVariantCount(0));
    EXPECT_EQ(1, mesh->GetPartEntryCount(0));
    ASSERT_EQ(2u, mesh->m_animations.size());
    EXPECT_STREQ("Wave", mesh->m_animations[1]->m_name);
    EXPECT_STREQ("BodyB", mesh->m_parts[0]->m_variants[1]->m_name);
    EXPECT_STREQ("Skin02", SlotZero(mesh.get(), 0, 1)->m_textures[0]->name);
    const KepVertexBuffer* copied = mesh->m_parts[0]->m_variants[1]->m_materials[0].m_batches[0].m_buffers[0];
    // A second load of the merged file gives the vertices to compare with, as the append hands out
    // no mesh of its own.
    std::unique_ptr<KepMesh> source(LoadFixture("SkinnedB.Dat"));
    EXPECT_EQ(source->m_parts[0]->m_variants[0]->m_materials[0].m_batches[0].m_buffers[0]->GetSourceVertices(),
              copied->GetSourceVertices());
}

TEST_F(MeshFileTest, LoadsEveryDamagedFileAsNullWithATraceNamingIt)
{
    const std::string skinned = Fixture("Skinned.Dat");
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // The cases built by Cut and WithWord have valid headers, so the mesh reader itself must find
    // a section that ends early or a count too large for the data. Truncated.Dat keeps its old
    // header and loses 8 bytes, so there the container's total is already wrong.
    const Case cases[] = {
        { "ForwardParent.Dat", Fixture("ForwardParent.Dat"), "a bone's parent comes after it" },
        { "BigPalette.Dat", Fixture("BigPalette.Dat"), "26 palette entries overflow vs_1_1's constants" },
        { "WordsEnd.Dat", Cut(skinned, &Container::words, false), "the last key word is missing" },
        { "WordsHalf.Dat", Cut(skinned, &Container::words, true), "the word section stops in the geometry" },
        { "ShortsEnd.Dat", Cut(skinned, &Container::shorts, false), "the last indices are missing" },
        { "ShortsHalf.Dat", Cut(skinned, &Container::shorts, true), "half the indices are missing" },
        { "BytesEnd.Dat", Cut(skinned, &Container::bytes, false), "the animation's loop flag is missing" },
        { "BytesHalf.Dat", Cut(skinned, &Container::bytes, true), "the texture names are cut" },
        { "ManyBones.Dat", WithWord(skinned, 1, 0x10000), "bone records past the block" },
        { "ManyParts.Dat", WithWord(skinned, 3, 1000000), "part records past the block" },
        { "Version3.Dat", WithWord(skinned, 0, 3), "not version 2" },
        { "Truncated.Dat", skinned.substr(0, skinned.size() - 8), "total runs past the file" },
    };
    for (const Case& c : cases)
        Write(std::string("Res/Mesh/") + c.name, c.bytes);
    Scan();
    for (const Case& c : cases)
    {
        const std::string path = std::string("Res/Mesh/") + c.name;
        EXPECT_EQ(nullptr, KepResourceManager::GetInstance()->AcquireResource(path.c_str(), false)) << c.why;
        // Each case has a name of its own that no other contains, so a trace left by an earlier
        // case cannot satisfy this check.
        EXPECT_NE(nullptr, strstr(KepGetTraceMsgA(), c.name)) << c.why << ": " << KepGetTraceMsgA();
    }
}
