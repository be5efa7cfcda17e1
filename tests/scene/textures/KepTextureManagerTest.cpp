/*
 * Checks texture loading, shared file data, image lists, .tex/.dds conversion, stage binding and
 * lost-device recovery against a scripted Direct3D device. The fixture moves into a temporary
 * folder and installs a decoder that logs its arguments in g_decodes, so a test can look both at
 * the handle it gets and at what was asked of the decoder. The usual order is to write files, call
 * Start, which creates the engine and scans Res, and then load by a name without extension. The
 * texture manager is a singleton, so its search directories and decoder are reset around each
 * test.
 */
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/KepText.h"
#include "engine/scene/textures/KepTextureHandle.h"
#include "engine/scene/textures/TextureData.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TextureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct DecodeCall
{
    UINT width;
    UINT height;
    UINT levels;
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD filter;
    DWORD mipFilter;
    D3DCOLOR colourKey;
};

// Global because the decoder is a plain function pointer with no context argument. SetUp empties
// it, so indices and sizes count from the start of a test or from its last clear().
std::vector<DecodeCall> g_decodes;

// Reads a little-endian value: 10 00 00 00 gives 16. The last byte is cast before its shift
// because a BYTE promotes to signed int, where a value of 0x80 or more shifted by 24 would not
// fit. The caller must make sure that four bytes are there.
UINT Read32(const BYTE* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<UINT>(bytes[3]) << 24);
}

// Stands in for D3DX over the device double: a DDS image gives its header's size, another image
// the size asked for (4x4 by default), and one that starts with "BAD" fails as D3DX would.
HRESULT ScriptedDecode(IDirect3DDevice9* device, const void* image, UINT size, UINT width, UINT height, UINT levels,
                       DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                       IDirect3DTexture9** texture)
{
    // Logged before any check, so a decode that fails is counted too, and with the size the caller
    // asked for rather than the one found in the image.
    g_decodes.push_back({ width, height, levels, format, pool, filter, mipFilter, colourKey });
    const BYTE* bytes = static_cast<const BYTE*>(image);
    // The size test comes first so that memcmp does not read past a shorter image. Three bytes are
    // enough, which the in-memory test relies on.
    if (size >= 3 && memcmp(bytes, "BAD", 3) == 0)
        return D3DXERR_INVALIDDATA;
    // Twenty bytes cover the magic and the two fields read below: height at 12 to 15, then width
    // at 16 to 19. The header stores height first.
    if (size >= 20 && memcmp(bytes, "DDS ", 4) == 0)
    {
        height = Read32(bytes + 12);
        width = Read32(bytes + 16);
    }
    else if (width == D3DX_DEFAULT)
    {
        // Width alone decides, and both sides are replaced together. A TGA load that passes 32x16
        // skips this branch and keeps its size.
        width = 4;
        height = 4;
    }
    // The texture has one level and A8R8G8B8 whatever was requested. A test of the level count or
    // format must therefore look in g_decodes, not at the texture.
    return device->CreateTexture(width, height, 1, usage, D3DFMT_A8R8G8B8, pool, texture, nullptr);
}

struct TextureTest : ::testing::Test
{
    // Declaration order matters: the folder exists before it becomes the current directory, and
    // both outlive the scripted engine, as members are destroyed in reverse. Relative paths such
    // as "Res/Tex" depend on this.
    TempDirectory root;
    ScopedCurrentDirectory current{ root.Path() };
    ScriptedEngine scripted;

    void SetUp() override
    {
        g_decodes.clear();
        // Set before Start creates the engine, so that no load in a test can run ahead of the
        // scripted decoder.
        KepTextureManager::SetDecoder(&ScriptedDecode);
        KepTextureManager::GetInstance()->ClearSearchDirectories();
        scripted.Device().modelTextures = true;
    }
    void TearDown() override
    {
        // The manager outlives the fixture, so search directories or the scripted decoder left in
        // it would carry over into the next test of the process.
        KepTextureManager::GetInstance()->ClearSearchDirectories();
        KepTextureManager::SetDecoder(nullptr);
    }

    // After the files are written: the engine scans them.
    void Start()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test body
        // runs on and later checks may fail as a consequence.
        ASSERT_EQ(0, scripted.Create());
        ASSERT_TRUE(Engine()->SetResourcePaths("Res"));
    }

    void Write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(root.WriteFile(path, bytes)); }
    void WriteDds(const std::string& path, unsigned size)
    {
        // Images are square, so the width of a loaded handle is enough to tell which of several
        // files was picked.
        Write(path, TextureFixtures::MakeDds(size, size, 0xFF336699));
    }

    KepEngine* Engine() { return scripted.engine; }
    ScriptedDirect3DDevice& Device() { return scripted.Device(); }
    KepTextureManager* Manager() { return KepTextureManager::GetInstance(); }
    KepResourceManager* Resources() { return KepResourceManager::GetInstance(); }

    // Null when not found.
    IKepTextureHandle* Load(const char* name, int levels = 0, int filter = 1, D3DFORMAT format = D3DFMT_A8R8G8B8)
    {
        // A dummy non-null value: a failing call has to write null itself, or the check below
        // reports it. Result 0 must go with a non-null handle and any other result with null.
        IKepTextureHandle* texture = reinterpret_cast<IKepTextureHandle*>(1);
        const int result = Engine()->CreateKepTextureFromFile(name, levels, filter, format, &texture);
        EXPECT_EQ(result == 0, texture != nullptr) << name;
        return texture;
    }

    TextureData* Acquire(const char* path)
    {
        // The reference taken here is not given back by the tests that call this helper. The cast
        // holds only for paths whose resource is a texture or an image list.
        KepResourceEntry* entry = Resources()->AcquireResource(path, false);
        return entry != nullptr ? static_cast<TextureData*>(entry->m_resource) : nullptr;
    }
};

// Each name exists as an 8-pixel .tex and a 16-pixel .dds, so the width shows the winner. With
// nothing loaded ball gives 8; court gives 16 because its .dds is already in memory.
TEST_F(TextureTest, TexIsTriedBeforeDdsButALoadedDdsIsPreferred)
{
    WriteDds("Res/Tex/ball.dds", 16);
    // A .tex is a DDS file with its header inverted, so the fixture derives one from the other.
    Write("Res/Tex/ball.tex", TextureFixtures::InvertHeader(TextureFixtures::MakeDds(8, 8, 0xFFFFFFFF)));
    WriteDds("Res/Tex/court.dds", 16);
    Write("Res/Tex/court.tex", TextureFixtures::InvertHeader(TextureFixtures::MakeDds(8, 8, 0xFFFFFFFF)));
    Start();

    IKepTextureHandle* ball = Load("Res/Tex/ball");
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ(8, ball->GetWidth());
    // Compared without regard to case, so the test pins down the path and extension but not the
    // letter case of the stored name.
    EXPECT_EQ(0, _stricmp("Res/Tex/ball.tex", static_cast<KepTextureHandle*>(ball)->GetName()));

    // Loads the .dds through the resource manager first. Without this step court would resolve to
    // its .tex, as ball did.
    ASSERT_NE(nullptr, Acquire("Res/Tex/court.dds"));
    IKepTextureHandle* court = Load("Res/Tex/court");
    ASSERT_NE(nullptr, court);
    EXPECT_EQ(16, court->GetWidth());
    EXPECT_EQ(16, court->GetHeight());
    EXPECT_NE(nullptr, court->GetTexture());
    ball->Release();
    court->Release();
}

// The file part of the requested name is looked up in the added directories: "Res/Tex/wall" is
// found as Res/B/wall.dds. "both" exists in A with 4 pixels and in B with 8, so a width of 4
// proves that A was asked first.
TEST_F(TextureTest, SearchDirectoriesAreTriedInTheOrderAddedAndCanBeCleared)
{
    WriteDds("Res/A/other.dds", 4);
    WriteDds("Res/B/wall.dds", 8);
    WriteDds("Res/A/both.dds", 4);
    WriteDds("Res/B/both.dds", 8);
    Start();
    EXPECT_EQ(nullptr, Load("Res/Tex/wall"));

    Engine()->AddTexturePath("Res/A");
    Engine()->AddTexturePath("Res/B");
    IKepTextureHandle* wall = Load("Res/Tex/wall");
    ASSERT_NE(nullptr, wall);
    EXPECT_EQ(8, wall->GetWidth());
    IKepTextureHandle* both = Load("both");
    ASSERT_NE(nullptr, both);
    EXPECT_EQ(4, both->GetWidth());

    Engine()->ClearTexturePaths();
    // The handle wall still holds the loaded data at this point, yet the name no longer resolves:
    // data in memory does not stand in for a search directory.
    EXPECT_EQ(nullptr, Load("Res/Tex/wall"));
    wall->Release();
    both->Release();
}

// Two loads of one file give two handles and two records but one decode and one device texture.
// The entry counts both users, and its data survives a count of zero until PurgeUnused.
TEST_F(TextureTest, HandlesOnOneFileShareItsDataUntilThePurge)
{
    WriteDds("Res/Tex/net.dds", 4);
    Start();
    // Counts are compared with this starting value, so records the engine may already hold do not
    // matter.
    const size_t recordsBefore = Manager()->GetRecordCount();
    IKepTextureHandle* first = Load("Res/Tex/net");
    IKepTextureHandle* second = Load("Res/Tex/net");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(recordsBefore + 2, Manager()->GetRecordCount());
    EXPECT_EQ(first->GetTexture(), second->GetTexture());
    EXPECT_EQ(1u, g_decodes.size());

    KepResourceEntry* entry = Resources()->FindEntry("Res/Tex/net.dds");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(2, entry->m_refCount);
    first->Release();
    second->Release();
    EXPECT_EQ(recordsBefore, Manager()->GetRecordCount());
    EXPECT_EQ(0, entry->m_refCount);
    // Releasing the last handle frees the records but keeps the data, so a later load could reuse
    // it. The entry itself stays readable after the purge and just loses its resource.
    EXPECT_NE(nullptr, entry->m_resource);
    Resources()->PurgeUnused();
    EXPECT_EQ(nullptr, entry->m_resource);
}

// Checks what each file kind passes to the decoder. TGA passes the file's own 32x16, while JPG and
// PNG pass D3DX_DEFAULT; all of them use opaque magenta as colour key.
TEST_F(TextureTest, ImageKindsDecodeWithTheirParameters)
{
    Write("Res/Tex/key.tga", TextureFixtures::MakeTga(32, 16, 0xFFFF00FF));
    // The contents need not be real images: the scripted decoder accepts any bytes that do not
    // start with "BAD", so the kind has to come from the extension.
    Write("Res/Tex/photo.jpg", "JPG placeholder");
    Write("Res/Tex/icon.png", "PNG placeholder");
    Write("Res/Tex/broken.png", "BAD image");
    Start();

    // Filter 0 must arrive as D3DX_FILTER_NONE for both filters, whereas filter 1 in the loop
    // below arrives as D3DX_DEFAULT. Levels and format are passed through unchanged.
    IKepTextureHandle* key = Load("Res/Tex/key", 3, 0, D3DFMT_A4R4G4B4);
    ASSERT_NE(nullptr, key);
    ASSERT_EQ(1u, g_decodes.size());
    EXPECT_EQ(32u, g_decodes[0].width);
    EXPECT_EQ(16u, g_decodes[0].height);
    EXPECT_EQ(3u, g_decodes[0].levels);
    EXPECT_EQ(D3DFMT_A4R4G4B4, g_decodes[0].format);
    EXPECT_EQ(D3DPOOL_MANAGED, g_decodes[0].pool);
    EXPECT_EQ(static_cast<DWORD>(D3DX_FILTER_NONE), g_decodes[0].filter);
    EXPECT_EQ(static_cast<DWORD>(D3DX_FILTER_NONE), g_decodes[0].mipFilter);
    EXPECT_EQ(0xFFFF00FFu, g_decodes[0].colourKey);
    EXPECT_EQ(32, key->GetWidth());

    const char* const defaultSized[] = { "Res/Tex/photo", "Res/Tex/icon" };
    for (const char* name : defaultSized)
    {
        // Emptied for each name so that entry 0 belongs to this load.
        g_decodes.clear();
        IKepTextureHandle* texture = Load(name, 1, 1, D3DFMT_UNKNOWN);
        ASSERT_NE(nullptr, texture) << name;
        ASSERT_EQ(1u, g_decodes.size());
        EXPECT_EQ(static_cast<UINT>(D3DX_DEFAULT), g_decodes[0].width);
        EXPECT_EQ(static_cast<DWORD>(D3DX_DEFAULT), g_decodes[0].filter);
        EXPECT_EQ(0xFFFF00FFu, g_decodes[0].colourKey);
        texture->Release();
    }
    // A file that does not decode counts as not found.
    EXPECT_EQ(nullptr, Load("Res/Tex/broken"));
    key->Release();
}

TEST_F(TextureTest, ShortTexAndTgaFilesAreRefusedAndTheNextKindIsTried)
{
    // One byte less than the 128 of a DDS magic and header, so the .tex is refused at the boundary
    // and the .dds of the same name is used.
    Write("Res/Tex/short.tex", std::string(127, '\x55'));
    WriteDds("Res/Tex/short.dds", 4);
    // Ten bytes are less than the 18-byte TGA header. No other kind named stub exists, so the load
    // as a whole fails.
    Write("Res/Tex/stub.tga", std::string(10, '\0'));
    Write("Res/Tex/empty.tex", "");
    Start();

    IKepTextureHandle* fallback = Load("Res/Tex/short");
    ASSERT_NE(nullptr, fallback);
    EXPECT_EQ(4, fallback->GetWidth());
    EXPECT_EQ(nullptr, Load("Res/Tex/stub"));
    EXPECT_EQ(nullptr, Load("Res/Tex/empty"));
    // Only the full DDS reached the decoder.
    EXPECT_EQ(1u, g_decodes.size());
    fallback->Release();
}

// An image list names one frame per line with an optional number. These cases cover missing
// frames, the blank line that ends a list, the frame limit, a last line without newline and an
// overlong line.
TEST_F(TextureTest, ImageListsKeepTheirFoundFramesAndStopAtABlankLine)
{
    WriteDds("Res/Fx/f1.dds", 4);
    WriteDds("Res/Fx/f2.dds", 8);
    WriteDds("Res/Fx/f3.dds", 16);
    WriteDds("Res/Fx/f4.dds", 16);
    // f1 and f2 are found as .dds although the list names other extensions. "missing" is dropped
    // together with its 5, f3 has no number and gets 0, and the blank line hides f4. That leaves
    // three frames numbered 3, 4 and 0.
    Write("Res/Fx/spark.ifl", "f1.tga 3\r\nmissing.tga 5\nf2.png 4\nf3\n\nf4.dds 9\n");
    std::string longList;
    // Seventy lines go past the limit: 65 frames are kept and the rest is ignored, without the
    // load failing.
    for (int line = 0; line < 70; ++line)
        longList += "f1.dds 1\n";
    Write("Res/Fx/long.ifl", longList);
    Write("Res/Fx/nofinal.ifl", "f1.dds 2\nf2.dds 6");
    Write("Res/Fx/wide.ifl", std::string(400, 'x') + " 7\nf1.dds 1\n");
    Start();

    TextureData* spark = Acquire("Res/Fx/spark.ifl");
    ASSERT_NE(nullptr, spark);
    EXPECT_EQ(1, spark->m_isImageList);
    EXPECT_EQ(nullptr, spark->m_texture);
    ASSERT_EQ(3u, spark->m_frames.size());
    EXPECT_EQ(std::vector<int>({ 3, 4, 0 }), spark->m_frameNumbers);
    // Frame 1 is f2 with 8 pixels, not the missing second line, so frames and numbers stay paired
    // by index after a skip.
    EXPECT_EQ(8, spark->m_frames[1]->GetWidth());

    TextureData* longList65 = Acquire("Res/Fx/long.ifl");
    ASSERT_NE(nullptr, longList65);
    EXPECT_EQ(65u, longList65->m_frames.size());

    TextureData* noFinal = Acquire("Res/Fx/nofinal.ifl");
    ASSERT_NE(nullptr, noFinal);
    EXPECT_EQ(std::vector<int>({ 2, 6 }), noFinal->m_frameNumbers);

    // A line longer than the buffer is read in pieces that name no file.
    TextureData* wide = Acquire("Res/Fx/wide.ifl");
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(1u, wide->m_frames.size());

    // An image list has no texture of its own to make a handle from.
    EXPECT_EQ(nullptr, Load("Res/Fx/spark"));
}

// Converting to .dds and back must give the original bytes. The refused cases at the end cover the
// extension, the lookup and the minimum length.
TEST_F(TextureTest, TexAndDdsConvertBothWaysByteForByte)
{
    const std::string dds = TextureFixtures::MakeDds(4, 4, 0xFF102030);
    const std::string tex = TextureFixtures::InvertHeader(dds);
    Write("Res/Conv/a.tex", tex);
    Write("Res/Conv/short.dds", std::string(100, 'x'));
    Start();

    EXPECT_TRUE(Engine()->ConvertTexToDds("Res/Conv/a.tex"));
    EXPECT_EQ(dds, TempDirectory::ReadFile(root.Join("Res/Conv/a.dds")));
    // The source has to go before converting back: an existing target counts as done, so the old
    // a.tex would make the second conversion pass without writing anything.
    ASSERT_EQ(0, remove(root.Join("Res/Conv/a.tex").c_str()));
    // The written .dds is not on the scanned search path; the round trip goes through a rescan.
    ASSERT_TRUE(Engine()->SetResourcePaths("Res"));
    EXPECT_TRUE(Engine()->ConvertDdsToTex("Res/Conv/a.dds"));
    EXPECT_EQ(tex, TempDirectory::ReadFile(root.Join("Res/Conv/a.tex")));

    // An existing target is left alone and counts as done.
    Write("Res/Conv/a.tex", "kept");
    EXPECT_TRUE(Engine()->ConvertDdsToTex("Res/Conv/a.dds"));
    EXPECT_EQ("kept", TempDirectory::ReadFile(root.Join("Res/Conv/a.tex")));

    // toTex chooses the direction: true calls ConvertDdsToTex, false ConvertTexToDds.
    struct Case
    {
        const char* path;
        bool toTex;
    };
    const Case refused[] = {
        { "Res/Conv/a.DDS", true },       // the extension is matched exactly
        { "Res/Conv/missing.dds", true }, // no entry
        { "Res/Conv/short.dds", true },   // shorter than the header
        { "Res/Conv/a.png", false },
    };
    for (const Case& test : refused)
        EXPECT_FALSE(test.toTex ? Engine()->ConvertDdsToTex(test.path) : Engine()->ConvertTexToDds(test.path))
            << test.path;
    EXPECT_EQ("", TempDirectory::ReadFile(root.Join("Res/Conv/short.tex")));
}

// Follows the chain of texture stages: each bind takes the next free stage, and the chain length
// is that next stage. Base, specular and two light maps fill stages 0 to 3, so the length ends at
// 4.
TEST_F(TextureTest, MaterialBindingFollowsTheStageChain)
{
    Start();
    IKepTextureHandle* base = nullptr;
    IKepTextureHandle* detail = nullptr;
    ASSERT_EQ(D3D_OK, Engine()->CreateKepTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, 1, &base));
    ASSERT_EQ(D3D_OK, Engine()->CreateKepTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, 1, &detail));
    KepTextureRecord* baseRecord = static_cast<KepTextureHandle*>(base)->GetRecord();
    KepTextureRecord* detailRecord = static_cast<KepTextureHandle*>(detail)->GetRecord();
    KepTextureManager* manager = Manager();
    ScriptedDirect3DDevice& device = Device();

    manager->ResetStages();
    manager->BindStage(KepTextureManager::KindBase, baseRecord, false, 0, nullptr, true);
    EXPECT_EQ(base->GetTexture(), device.Texture(0));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(0, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), device.TextureStageState(0, D3DTSS_COLORARG1));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_CURRENT), device.TextureStageState(0, D3DTSS_COLORARG2));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_CLAMP), device.SamplerState(0, D3DSAMP_ADDRESSU));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), device.SamplerState(0, D3DSAMP_MIPFILTER));
    // Stage 7 is the last of the eight fixed-function stages, so checking it shows that the reset
    // reached the end.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), device.TextureStageState(7, D3DTSS_COLOROP));

    // The same base texture again (the texture bound last): no device call, and the chain goes
    // on where it was.
    device.ClearCalls();
    // Calls are cleared just before, so an empty list proves that this bind was recognised as a
    // repeat. The length stays 1, which leaves stage 1 for the specular bind.
    manager->BindStage(KepTextureManager::KindBase, baseRecord, false, 0, nullptr, false);
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(1, manager->GetChainLength());

    // With the third argument true the coordinate index equals the stage, here 1. The light map
    // below passes false and reads set 1 although it sits in stage 2.
    manager->BindStage(KepTextureManager::KindSpecular, detailRecord, true, 0, nullptr, false);
    EXPECT_EQ(detail->GetTexture(), device.Texture(1));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MULTIPLYADD), device.TextureStageState(1, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_SPECULAR), device.TextureStageState(1, D3DTSS_COLORARG2));
    EXPECT_EQ(1u, device.TextureStageState(1, D3DTSS_TEXCOORDINDEX));

    manager->BindStage(KepTextureManager::KindLightMap, detailRecord, false, 0, nullptr, false);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(2, D3DTSS_COLOROP));
    EXPECT_EQ(1u, device.TextureStageState(2, D3DTSS_TEXCOORDINDEX));
    // Both switches act on binds made after them: the same light map record now gets MODULATE2X
    // and no mip filter in stage 3.
    Engine()->SetLightMapModulate2x(true);
    Engine()->SetMipFiltering(false);
    manager->BindStage(KepTextureManager::KindLightMap, detailRecord, false, 0, nullptr, false);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE2X), device.TextureStageState(3, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_NONE), device.SamplerState(3, D3DSAMP_MIPFILTER));
    EXPECT_EQ(4, manager->GetChainLength());

    // KindNone takes no record and ends the chain. The four stages used so far must each lose
    // their texture and be disabled.
    manager->BindStage(KepTextureManager::KindNone, nullptr, false, 0, nullptr, false);
    EXPECT_EQ(0, manager->GetChainLength());
    for (DWORD stage = 0; stage < 4; ++stage)
    {
        EXPECT_EQ(nullptr, device.Texture(stage)) << stage;
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), device.TextureStageState(stage, D3DTSS_COLOROP)) << stage;
    }

    // Projected shadows: border addressing and camera-space coordinates unless the mesh has its own.
    manager->BindStage(KepTextureManager::KindBase, baseRecord, false, 0, nullptr, false);
    // A base bind has just taken stage 0 again, so the shadow lands in stage 1. With the flag true
    // the next one uses index 2, its own stage, instead of camera-space coordinates.
    manager->BindStage(KepTextureManager::KindProjectedShadow, detailRecord, false, 0, nullptr, false);
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_BORDER), device.SamplerState(1, D3DSAMP_ADDRESSU));
    EXPECT_EQ(0xFFFFFFFFu, device.SamplerState(1, D3DSAMP_BORDERCOLOR));
    EXPECT_EQ(static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEPOSITION), device.TextureStageState(1, D3DTSS_TEXCOORDINDEX));
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_COUNT2), device.TextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS));
    manager->BindStage(KepTextureManager::KindProjectedShadow, detailRecord, true, 0, nullptr, false);
    EXPECT_EQ(2u, device.TextureStageState(2, D3DTSS_TEXCOORDINDEX));

    // A frame starts from no texture at all.
    EXPECT_EQ(0, Engine()->BeginFrame());
    EXPECT_EQ(0, manager->GetChainLength());
    EXPECT_EQ(nullptr, device.Texture(1));
    Engine()->EndFrame();
    Engine()->SetLightMapModulate2x(false);
    Engine()->SetMipFiltering(true);
    base->Release();
    detail->Release();
}

// A record made by NewRecord carries just a name. The first BindStage resolves it in the given
// folder and stores the resource in the record; a failed lookup is remembered as well.
TEST_F(TextureTest, MaterialRecordsLookTheirTextureUpOnce)
{
    WriteDds("Res/Mat/grass.dds", 8);
    WriteDds("Res/Fx/f1.dds", 4);
    WriteDds("Res/Fx/f2.dds", 8);
    Write("Res/Fx/anim.ifl", "f1 1\nf2 1\n");
    Start();
    KepTextureManager* manager = Manager();

    KepTextureRecord* grass = manager->NewRecord();
    KepCopyText(grass->name, sizeof(grass->name), "grass");
    manager->BindStage(KepTextureManager::KindBase, grass, false, 0, "Res/Mat", false);
    ASSERT_NE(nullptr, grass->resource);
    EXPECT_EQ(grass->resource->m_texture, Device().Texture(0));

    KepTextureRecord* missing = manager->NewRecord();
    KepCopyText(missing->name, sizeof(missing->name), "nothing");
    manager->BindStage(KepTextureManager::KindSpecular, missing, false, 0, "Res/Mat", false);
    // Cleared even though nothing was found, so a missing texture does not cost a file search at
    // each bind.
    EXPECT_EQ(0, missing->lookupPending);
    EXPECT_EQ(nullptr, Device().Texture(1));

    KepTextureRecord* anim = manager->NewRecord();
    KepCopyText(anim->name, sizeof(anim->name), "anim");
    manager->BindStage(KepTextureManager::KindBase, anim, false, 1, "Res/Fx", false);
    ASSERT_NE(nullptr, anim->resource);
    ASSERT_EQ(2u, anim->resource->m_frames.size());
    // Frame index 1 selects the second line of the list, f2. The list has no texture of its own,
    // so what is bound belongs to the frame.
    EXPECT_EQ(anim->resource->m_frames[1]->GetTexture(), Device().Texture(0));
    // A frame index past the list binds nothing.
    manager->BindStage(KepTextureManager::KindBase, anim, false, 5, "Res/Fx", false);
    EXPECT_EQ(nullptr, Device().Texture(0));

    EXPECT_EQ(0, manager->ReleaseRecord(grass));
    EXPECT_EQ(0, manager->ReleaseRecord(missing));
    EXPECT_EQ(0, manager->ReleaseRecord(anim));
    // The first release gives 0; releasing the same record again is refused with 1.
    EXPECT_EQ(1, manager->ReleaseRecord(anim));
}

// A failed creation must pass on the device's or decoder's result, set the output to null and
// leave no record behind.
TEST_F(TextureTest, EmptyAndInMemoryTexturesReportTheirFailures)
{
    Start();
    const size_t records = Manager()->GetRecordCount();
    IKepTextureHandle* texture = reinterpret_cast<IKepTextureHandle*>(1);
    Device().Answer("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
              Engine()->CreateKepTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, &texture));
    EXPECT_EQ(nullptr, texture);
    // The scripted failure is lifted here, as the in-memory image further down has to create a
    // texture.
    Device().Answer("CreateTexture", D3D_OK);

    // The previous call has just written null, so the dummy value is set again to show that this
    // failure writes it too.
    texture = reinterpret_cast<IKepTextureHandle*>(1);
    const std::string broken = "BAD";
    EXPECT_EQ(D3DXERR_INVALIDDATA, Engine()->CreateKepTextureFromFileInMemory(broken.data(), 3, &texture));
    EXPECT_EQ(nullptr, texture);
    EXPECT_EQ(records, Manager()->GetRecordCount());

    // Width and height differ, so a swap of the two would be noticed.
    const std::string image = TextureFixtures::MakeDds(32, 8, 0xFFFFFFFF);
    ASSERT_EQ(D3D_OK,
              Engine()->CreateKepTextureFromFileInMemory(image.data(), static_cast<unsigned>(image.size()), &texture));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(32, texture->GetWidth());
    EXPECT_EQ(8, texture->GetHeight());
    EXPECT_EQ(1u, g_decodes.back().levels);
    // Returns 1 because this is not a render target; the render target in the next test gets 0 and
    // a surface.
    EXPECT_EQ(1, static_cast<KepTextureHandle*>(texture)->AcquireSurface());
    texture->Release();
    EXPECT_EQ(records, Manager()->GetRecordCount());
}

// Loses the device and lets BeginFrame reset it. The default-pool render target must come back as
// a new texture with a new surface behind the same handle, while the managed texture keeps its
// pointer.
TEST_F(TextureTest, DefaultPoolTexturesAreRebuiltAfterALostDevice)
{
    Start();
    IKepTextureHandle* target = nullptr;
    IKepTextureHandle* managed = nullptr;
    ASSERT_EQ(D3D_OK, Engine()->CreateKepTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, &target));
    ASSERT_EQ(D3D_OK, Engine()->CreateKepTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, 1, &managed));
    KepTextureHandle* targetHandle = static_cast<KepTextureHandle*>(target);
    EXPECT_EQ(0, targetHandle->AcquireSurface());
    EXPECT_EQ(1, static_cast<KepTextureHandle*>(managed)->AcquireSurface());
    // These two pointers serve for comparison alone. The first is not to be dereferenced after the
    // reset, as its texture has been released by then.
    IDirect3DBaseTexture9* before = target->GetTexture();
    IDirect3DBaseTexture9* managedBefore = managed->GetTexture();

    Device().Answer("Present", D3DERR_DEVICELOST);
    EXPECT_EQ(D3DERR_DEVICELOST, Engine()->Present(nullptr, nullptr));
    Device().Answer("Present", D3D_OK);
    // The first answer says that the device can be reset, the second that it works again, so
    // BeginFrame gets through with a single reset.
    Device().AnswerSequence("TestCooperativeLevel", { D3DERR_DEVICENOTRESET, D3D_OK });
    EXPECT_EQ(0, Engine()->BeginFrame());
    // The reset only succeeds when nothing of the default pool is held.
    ASSERT_EQ(1u, Device().Resets().size());
    EXPECT_FALSE(Engine()->IsDeviceLost());
    EXPECT_NE(nullptr, target->GetTexture());
    EXPECT_NE(before, target->GetTexture());
    EXPECT_NE(nullptr, targetHandle->GetSurface());
    EXPECT_EQ(managedBefore, managed->GetTexture());
    Engine()->EndFrame();
    target->Release();
    managed->Release();
}

// ReleaseAllTextures empties the manager while callers still hold handles. Those handles must then
// answer null, and releasing them later must still work, even after the engine is gone.
TEST_F(TextureTest, HandlesOutlivingReleaseAllAnswerNullAndReleaseSafely)
{
    WriteDds("Res/Tex/ball.dds", 4);
    Start();
    IKepTextureHandle* file = Load("Res/Tex/ball");
    IKepTextureHandle* target = nullptr;
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(D3D_OK, Engine()->CreateKepTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, 0, &target));
    // The device double keeps its textures in a list, so this pointer can still be asked IsHeld()
    // after the last reference is dropped.
    const ScriptedTexture* made = Device().Textures().back().get();
    KepResourceEntry* entry = Resources()->FindEntry("Res/Tex/ball.dds");

    EXPECT_EQ(0, Engine()->ReleaseAllTextures());
    EXPECT_EQ(0u, Manager()->GetRecordCount());
    EXPECT_EQ(0, entry->m_refCount);
    EXPECT_EQ(nullptr, file->GetTexture());
    EXPECT_EQ(nullptr, target->GetTexture());
    EXPECT_FALSE(made->IsHeld());
    // Loading still works afterwards.
    IKepTextureHandle* again = Load("Res/Tex/ball");
    ASSERT_NE(nullptr, again);
    EXPECT_NE(nullptr, again->GetTexture());
    file->Release();
    again->Release();

    // And a handle may even outlive the engine.
    GetKepEngine()->Release();
    EXPECT_EQ(nullptr, target->GetTexture());
    target->Release();
}
}
