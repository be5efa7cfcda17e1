/*
 * Tests the shader manager: how it fills its lists of declarations, vertex shaders and pixel
 * shaders, how it binds them for a kind and a request, and what it does when a program or the
 * device fails. Starting the engine creates the lists, so a test that wants other programs sets
 * the folder before Create. Binding works by position in a list, which is why a program that
 * cannot be made keeps its row with a null object. The tests compare the device's bindings with
 * the objects in those rows.
 */
#include "engine/scene/KepShaderMgr.h"
#include "engine/include/KepExports.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Stands for nothing bound; real positions start at 0.
const long long UNSET = -1;

// The sample tree's programs in a folder of the test's own, one of them changed or left out.
struct ProgramTree
{
    TempDirectory folder;

    // Without arguments every program is copied. A name alone leaves that program out, and a name
    // with a replacement writes the replacement under that name.
    explicit ProgramTree(const std::string& missing = "", const std::string& replacement = "")
    {
        WIN32_FIND_DATAA found;
        // The question mark stands for one character, so the pattern finds both .vsh and .psh
        // files.
        HANDLE search = FindFirstFileA((ShaderProgramsPath() + "/*.?sh").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        // FindFirstFileA has already delivered the first name, so the body runs before the next
        // one is asked for.
        do
        {
            const std::string name = found.cFileName;
            if (name == missing && replacement.empty())
                continue;
            const std::string text =
                name == missing ? replacement : TempDirectory::ReadFile(ShaderProgramsPath() + "/" + name);
            folder.WriteFile(name, text);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
};

struct ShaderMgrTest : ::testing::Test
{
    ScriptedEngine scripted;
    KepShaderMgr* shaders = KepShaderMgr::GetInstance();

    // Starts the engine, which also creates the shaders, and then empties the call record so that
    // a test sees only its own calls.
    void Create()
    {
        ASSERT_EQ(0, scripted.Create());
        scripted.Device().ClearCalls();
    }

    // Turns a position from a table into the object expected on the device. A position outside the
    // list makes at() throw instead of reading past the end.
    IUnknown* Object(const std::vector<KepShaderEntry>& list, long long index)
    {
        return index == UNSET ? nullptr : list.at(static_cast<size_t>(index)).m_object;
    }

    // Sentinels the binding must replace or, where the kind chooses nothing, leave.
    void ClearBindings()
    {
        scripted.render->SetVertexDeclaration(nullptr);
        // No case expects this format, so it would show up if a binding left the format alone.
        scripted.render->SetFVF(0xF00D);
    }
};

// Only the latest message is kept, so this has to be asked before anything else is traced.
bool TraceHas(const char* text)
{
    return std::string(KepGetTraceMsgA()).find(text) != std::string::npos;
}
}

TEST_F(ShaderMgrTest, CreatesEveryDeclarationAndProgramOfTheSampleTree)
{
    Create();
    ASSERT_EQ(8u, shaders->GetDeclarations().size());
    ASSERT_EQ(36u, shaders->GetVertexShaders().size());
    ASSERT_EQ(9u, shaders->GetPixelShaders().size());
    EXPECT_EQ(0, shaders->GetFailureCount());
    EXPECT_TRUE(scripted.render->reports.empty());
    for (const auto* list : { &shaders->GetDeclarations(), &shaders->GetVertexShaders(), &shaders->GetPixelShaders() })
    {
        for (const KepShaderEntry& entry : *list)
            EXPECT_NE(nullptr, entry.m_object) << entry.m_name;
    }
    // The names pin the order that binding by position depends on, and they are compared exactly
    // as the list spells them.
    EXPECT_STREQ("STAIC_BUMP_DCL", shaders->GetDeclarations()[5].m_name);
    EXPECT_STREQ("KEP_VS_SMOOTH_SP_3L_SMAP", shaders->GetVertexShaders()[17].m_name);
    EXPECT_STREQ("KEP_VS_MESH_VCOLOR", shaders->GetVertexShaders()[35].m_name);
    EXPECT_STREQ("KEP_PS_8", shaders->GetPixelShaders()[8].m_name);

    // Stride = last offset + last size, as the vertex buffers lay their kinds out.
    const UINT strides[8] = { 36, 56, 32, 40, 20, 68, 72, 92 };
    // Indexed by the Direct3D declaration type, from D3DDECLTYPE_FLOAT1 to D3DDECLTYPE_SHORT4, so
    // the last element must have one of these eight types. Two floats at offset 24, for example,
    // make a stride of 24 + 8 = 32.
    const UINT typeSizes[] = { 4, 8, 12, 16, 4, 4, 4, 8 };
    for (size_t index = 0; index < 8; ++index)
    {
        const auto* declaration = static_cast<ScriptedVertexDeclaration*>(shaders->GetDeclarations()[index].m_object);
        const D3DVERTEXELEMENT9& last = declaration->Elements().back();
        EXPECT_EQ(strides[index], last.Offset + typeSizes[last.Type]) << index;
    }

    // Row 17 draws with row 19's program.
    const auto& made = scripted.Device().VertexShaders();
    // Every program was made, so the device's shaders stand in the same order as the rows.
    ASSERT_EQ(36u, made.size());
    EXPECT_EQ(made[19]->Tokens(), made[17]->Tokens());
    // The neighbouring row differs, so the match above is not a case of all programs being alike.
    EXPECT_NE(made[16]->Tokens(), made[17]->Tokens());
    // A shader's first token holds its version, so this pins the version the program was assembled
    // for.
    EXPECT_EQ(0xFFFE0101u, made[0]->Tokens().front());
}

TEST_F(ShaderMgrTest, BindsTheDefaultVertexShaderAfterCreation)
{
    Create();
    EXPECT_EQ(Object(shaders->GetVertexShaders(), 1), scripted.Device().BoundVertexShader());
}

TEST_F(ShaderMgrTest, BindsDeclarationProgramsAndFormatByKindAndRequest)
{
    struct Case
    {
        unsigned kind;
        int blend;
        BYTE specular;
        DWORD variant;
        DWORD mode;
        long long declaration, vertexShader, pixelShader;
        DWORD fvf; // what the device's format ends at: 0 when a vertex shader is bound
    };
    // Mode and variant choose a block of rows, blend count n and specular s the row in it. Kind 2
    // fits 2n + s in mode 0, so n 2 with s 1 gives 5, and 12 + 2n + s in mode 2, which gives 17.
    // Kind 3 with variant 1 fits 25 + 2n + s: n 3 with s 0 gives 31. Its plain rows fit 2n - 2, so
    // n 3 gives 4 and n 0 falls to -2. Kind 2 with n 40 would need row 80 of 36.
    const Case cases[] = {
        { 0, 0, 0, 0, 0, 0, 0, UNSET, 0 },
        { 0, 0, 1, 0, 0, 0, 1, UNSET, 0 },
        { 0, 0, 1, 0, 1, 0, 8, UNSET, 0 },
        { 0, 0, 0, 0, 2, 0, 12, 0, 0 },
        { 0, 0, 1, 0, 2, 0, 13, 1, 0 },
        { 1, 0, 0, 1, 1, 0, 8, 5, 0 },
        { 1, 0, 0, 1, 0, 6, 27, 5, 0 },
        { 1, 0, 1, 1, 0, 6, 28, 6, 0 },
        // A point light in a normal pass draws bump kind 1 by its format, without pixel shader.
        { 1, 0, 1, 2, 0, 6, UNSET, UNSET, 0x152 },
        { 2, 1, 0, 0, 0, 1, 2, UNSET, 0 },
        { 2, 2, 1, 0, 0, 1, 5, UNSET, 0 },
        { 2, 3, 0, 0, 1, 1, 11, UNSET, 0 },
        { 2, 1, 1, 0, 2, 1, 15, 1, 0 },
        { 2, 2, 0, 0, 2, 1, 16, 0, 0 },
        { 2, 2, 1, 0, 2, 1, 17, 1, 0 },
        { 3, 2, 1, 1, 0, 7, 30, 6, 0 },
        { 3, 3, 0, 1, 0, 7, 31, 5, 0 },
        { 3, 4, 0, 0, 1, 1, 11, UNSET, 0 },
        { 3, 3, 1, 2, 0, 7, 4, UNSET, 0 },
        { 4, 0, 0, 0, 0, 2, 20, 0, 0 },
        { 4, 0, 0, 1, 0, 2, 35, UNSET, 0 },
        // Fixed function with a colour before the coordinate; the declaration stays as it was.
        { 5, 0, 0, 0, 0, UNSET, UNSET, UNSET, 0x152 },
        { 6, 0, 0, 0, 0, 3, 21, 2, 0 },
        { 7, 0, 0, 1, 0, 5, 23, 5, 0 },
        { 7, 0, 1, 1, 0, 5, 24, 6, 0 },
        { 7, 0, 0, 2, 0, 5, 25, 7, 0 },
        { 7, 0, 1, 2, 0, 5, 26, 8, 0 },
        { 8, 0, 0, 0, 0, UNSET, UNSET, UNSET, 0 },
        // n 0 on kind 3 computes V(-2): nothing of that list is bound and the format is used.
        { 3, 0, 0, 0, 0, 7, UNSET, UNSET, 0x112 },
        // Beyond the list at the other end.
        { 2, 40, 0, 0, 0, 1, UNSET, UNSET, 0x112 },
    };
    Create();
    for (const Case& c : cases)
    {
        // The pixel shader is not cleared here. A row expecting none after a row that had one
        // therefore also shows that the manager takes the old one off.
        ClearBindings();
        // The members follow the order blend, specular, variant, mode.
        const KepShaderRequest request = { c.blend, c.specular, c.variant, c.mode };
        shaders->SetShaderForKind(c.kind, &request);
        const std::string label = "kind " + std::to_string(c.kind) + " n " + std::to_string(c.blend) + " specular " +
                                  std::to_string(c.specular) + " variant " + std::to_string(c.variant) + " mode " +
                                  std::to_string(c.mode);
        EXPECT_EQ(Object(shaders->GetDeclarations(), c.declaration), scripted.Device().BoundDeclaration()) << label;
        EXPECT_EQ(Object(shaders->GetVertexShaders(), c.vertexShader), scripted.Device().BoundVertexShader()) << label;
        EXPECT_EQ(Object(shaders->GetPixelShaders(), c.pixelShader), scripted.Device().BoundPixelShader()) << label;
        // Catches a vertex shader and a vertex format that are both left in force.
        EXPECT_EQ(c.fvf, scripted.Device().Fvf()) << label;
    }
}

TEST_F(ShaderMgrTest, TracesAnIndexOutsideTheListOncePerSlot)
{
    Create();
    const KepShaderRequest request = { 0, 0, 0, 0 };
    // Blend count 0 on kind 3 leads to row -2, which the trace names.
    shaders->SetShaderForKind(3, &request);
    EXPECT_TRUE(TraceHas("V-2")) << KepGetTraceMsgA();
    KepTraceA("marker\n");
    // The same request again must leave the marker in place. Without a memory of reported slots,
    // the message would return with every draw.
    shaders->SetShaderForKind(3, &request);
    EXPECT_STREQ("marker\n", KepGetTraceMsgA());
}

TEST_F(ShaderMgrTest, GlowPassesBindTheirPrograms)
{
    Create();
    ClearBindings();
    // ClearBindings leaves the pixel shader alone, so it is taken off separately.
    scripted.render->SetPixelShader(nullptr);
    EXPECT_EQ(0, shaders->SetGlowShaders(1));
    EXPECT_EQ(Object(shaders->GetPixelShaders(), 4), scripted.Device().BoundPixelShader());
    // Pass 1 changes the pixel shader only; the declaration stays null as it was set above.
    EXPECT_EQ(nullptr, scripted.Device().BoundDeclaration());
    // Pass 2 needs all three: its own declaration, vertex shader and pixel shader.
    EXPECT_EQ(0, shaders->SetGlowShaders(2));
    EXPECT_EQ(Object(shaders->GetDeclarations(), 4), scripted.Device().BoundDeclaration());
    EXPECT_EQ(Object(shaders->GetVertexShaders(), 22), scripted.Device().BoundVertexShader());
    EXPECT_EQ(Object(shaders->GetPixelShaders(), 3), scripted.Device().BoundPixelShader());
    scripted.Device().ClearCalls();
    // A pass without programs still reports success, but it must not touch the device.
    EXPECT_EQ(0, shaders->SetGlowShaders(3));
    EXPECT_TRUE(scripted.Device().Calls().empty());
}

TEST_F(ShaderMgrTest, AMissingProgramKeepsItsSlotAndTheEngineStillStarts)
{
    ProgramTree tree("KEP_VS_RIGID_SP_SMAP.vsh");
    // Has to come before Create, because starting the engine reads the programs.
    KepShaderMgr::SetProgramFolder(tree.folder.Path().c_str());
    Create();
    const auto& vertexShaders = shaders->GetVertexShaders();
    // The list keeps its full length. Were the missing row dropped, row 14 and those after it
    // would move down and every later kind would bind the wrong program.
    ASSERT_EQ(36u, vertexShaders.size());
    EXPECT_EQ(nullptr, vertexShaders[13].m_object);
    EXPECT_STREQ("KEP_VS_RIGID_SP_SMAP", vertexShaders[13].m_name);
    EXPECT_NE(nullptr, vertexShaders[14].m_object);
    EXPECT_EQ(1, shaders->GetFailureCount());
    ASSERT_EQ(1u, scripted.render->reports.size());
    EXPECT_EQ("KepShaderMgr::CreateVertexShader\n", scripted.render->reports[0].context);

    // The slot's kind draws by its format, and says so once.
    const KepShaderRequest request = { 0, 1, 0, 2 };
    // The request above, kind 0 with specular in mode 2, leads to row 12 + 1 = 13, the empty one.
    ClearBindings();
    shaders->SetShaderForKind(0, &request);
    EXPECT_EQ(0x112u, scripted.Device().Fvf());
    // Only the vertex side falls back to the format; the pixel shader of the request is bound as
    // usual.
    EXPECT_EQ(Object(shaders->GetPixelShaders(), 1), scripted.Device().BoundPixelShader());
    EXPECT_TRUE(TraceHas("KEP_VS_RIGID_SP_SMAP")) << KepGetTraceMsgA();
}

TEST_F(ShaderMgrTest, AProgramThatDoesNotAssembleIsTracedWithTheAssemblersMessage)
{
    // The version line is valid and the instruction is not, so the assembler has something to
    // complain about.
    ProgramTree tree("KEP_PS_8.psh", "ps_1_1\nfrobnicate r0, t0\n");
    KepShaderMgr::SetProgramFolder(tree.folder.Path().c_str());
    Create();
    // The engine's start may trace other messages after the shaders. Making the shaders once more
    // by themselves leaves theirs as the latest.
    shaders->ReleaseAll();
    shaders->CreateShaders(scripted.render);
    // The last program made is the broken one, so its trace is the last.
    EXPECT_TRUE(TraceHas("KEP_PS_8.psh")) << KepGetTraceMsgA();
    EXPECT_TRUE(TraceHas("does not assemble")) << KepGetTraceMsgA();
    EXPECT_EQ(nullptr, shaders->GetPixelShaders()[8].m_object);
    EXPECT_NE(nullptr, shaders->GetPixelShaders()[7].m_object);
    ASSERT_FALSE(scripted.render->reports.empty());
    // The programs have been made twice by now and each failure was reported, so the last report
    // is the one to read.
    EXPECT_EQ("KepShaderMgr::CreatePixelShader\n", scripted.render->reports.back().context);
}

TEST_F(ShaderMgrTest, ADeviceThatRefusesShadersLeavesEverySlotEmpty)
{
    // Set before Create, so it meets the shaders made while the engine starts.
    scripted.Device().Answer("CreateVertexShader", E_OUTOFMEMORY);
    Create();
    ASSERT_EQ(36u, shaders->GetVertexShaders().size());
    for (const KepShaderEntry& entry : shaders->GetVertexShaders())
        EXPECT_EQ(nullptr, entry.m_object);
    // Only vertex shaders are refused; the failures do not stop the pixel shaders from being made.
    EXPECT_NE(nullptr, shaders->GetPixelShaders()[0].m_object);
    // One report for each vertex shader, so the manager goes on to the next row after a failure.
    EXPECT_EQ(36u, scripted.render->reports.size());
    EXPECT_EQ(E_OUTOFMEMORY, scripted.render->reports[0].result);
    // The default binding falls back to the rigid format.
    EXPECT_EQ(0x112u, scripted.Device().Fvf());
}

TEST_F(ShaderMgrTest, AFixedFunctionRendererGetsNoShaders)
{
    // Here the lists have no rows at all, unlike after a failure, where the rows stay with null
    // objects.
    scripted.fixedFunctionOnly = true;
    Create();
    EXPECT_TRUE(shaders->GetDeclarations().empty());
    EXPECT_TRUE(shaders->GetVertexShaders().empty());
    EXPECT_TRUE(shaders->GetPixelShaders().empty());
    EXPECT_TRUE(scripted.Device().VertexShaders().empty());
    EXPECT_TRUE(scripted.Device().PixelShaders().empty());
}

TEST_F(ShaderMgrTest, ReleaseAllUnbindsAndReleasesAndResetsCreateFromTheKeptPrograms)
{
    // A full copy, because the test deletes a program from it later on.
    ProgramTree tree;
    KepShaderMgr::SetProgramFolder(tree.folder.Path().c_str());
    Create();
    // Plain pointers without a reference of their own, so they do not distort the counts. They can
    // be read after the release because the scripted device keeps its objects.
    std::vector<IUnknown*> declarations;
    for (const KepShaderEntry& entry : shaders->GetDeclarations())
        declarations.push_back(entry.m_object);
    // The device must drop its bindings as well, or the counts checked below would not reach zero.
    shaders->ReleaseAll();
    EXPECT_EQ(nullptr, scripted.Device().BoundVertexShader());
    EXPECT_EQ(nullptr, scripted.Device().BoundPixelShader());
    EXPECT_EQ(0u, scripted.Device().Fvf());
    EXPECT_TRUE(shaders->GetVertexShaders().empty());
    EXPECT_TRUE(shaders->GetDeclarations().empty());
    for (size_t index = 0; index < declarations.size(); ++index)
        EXPECT_EQ(0u, static_cast<ScriptedVertexDeclaration*>(declarations[index])->RefCount()) << index;
    for (const auto& shader : scripted.Device().VertexShaders())
        EXPECT_EQ(0u, shader->RefCount());

    // A reset reads nothing again: the programs are gone from the folder but were kept.
    ASSERT_TRUE(DeleteFileA(tree.folder.Join("KEP_VS_RIGID.vsh").c_str()));
    // Stands for what happens after a device reset: the same manager makes its objects again.
    shaders->CreateShaders(scripted.render);
    EXPECT_EQ(0, shaders->GetFailureCount());
    EXPECT_NE(nullptr, shaders->GetVertexShaders()[0].m_object);

    // Releasing with empty lists binds nothing.
    shaders->ReleaseAll();
    // The release before this has emptied the lists, so the next one has nothing to unbind and the
    // record must stay empty.
    scripted.Device().ClearCalls();
    shaders->ReleaseAll();
    EXPECT_TRUE(scripted.Device().Calls().empty());
}
