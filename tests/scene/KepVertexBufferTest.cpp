/*
 * Tests KepVertexBuffer on a scripted Direct3D device whose buffers keep their bytes where a test
 * can read them. The usual path is Create, then Fill, which writes raw vertices and indices into
 * the Direct3D buffers and has the object read them back. Skinning and level of detail then write
 * to the Direct3D buffers, where BytesOf, Indices and SkinnedVector look at the result. Calls that
 * edit vertices in place or read a face work between a lock and an unlock. Layouts are spelled out
 * as byte offsets, independently of the class.
 */
#include "engine/scene/KepVertexBuffer.h"
#include "tests/support/engine/ScriptedEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Vertex bytes of one kind, written field by field at the kind's offsets.
struct VertexBytes
{
    // Must stay declared before bytes: members are initialised in declaration order, and the size
    // of bytes is computed from it.
    unsigned stride;
    std::vector<BYTE> bytes;

    VertexBytes(int kind, unsigned count)
        : stride(KepVertexBuffer::StrideOfKind(kind)), bytes(static_cast<size_t>(count) * stride, 0)
    {
    }

    // The type of the value decides how many bytes are written: float[2] gives 8, uint16_t[4] also
    // 8, int32_t 4. That is why callers spell out int32_t(5) for a 32-bit register. Nothing checks
    // the range, so offset plus size has to stay within the stride.
    template <class T>
    void Put(unsigned vertex, unsigned offset, const T& value)
    {
        memcpy(&bytes[vertex * stride + offset], &value, sizeof(value));
    }
    void Position(unsigned vertex, float x, float y, float z) { Put(vertex, 0, D3DXVECTOR3(x, y, z)); }
};

// Every test gets its own scripted engine, so an answer scripted in one test does not reach the
// next.
struct VertexBufferTest : ::testing::Test
{
    ScriptedEngine scripted;

    void SetUp() override { ASSERT_EQ(0, scripted.Create()); }

    // What the mesh reader does: fill both Direct3D buffers, then read them back.
    void Fill(KepVertexBuffer* buffer, const VertexBytes& vertices, const std::vector<WORD>& indices)
    {
        // The kind and vertex count of the bytes must match those given to Create, since the whole
        // array is copied into the locked buffer. An ASSERT in this helper returns from Fill
        // alone; the calling test goes on, with the failure recorded.
        void* data = nullptr;
        ASSERT_EQ(D3D_OK, buffer->GetVertexBuffer()->Lock(0, 0, &data, 0));
        memcpy(data, vertices.bytes.data(), vertices.bytes.size());
        buffer->GetVertexBuffer()->Unlock();
        ASSERT_EQ(D3D_OK, buffer->GetIndexBuffer()->Lock(0, 0, &data, 0));
        memcpy(data, indices.data(), indices.size() * sizeof(WORD));
        buffer->GetIndexBuffer()->Unlock();
        // Reading back comes after both unlocks, when the buffers hold their final content. Later
        // calls such as GetVertex and SkinOnCpu depend on it.
        ASSERT_TRUE(buffer->ReadBackVertices());
        ASSERT_TRUE(buffer->ReadBackIndices());
    }

    // The cast is unchecked and holds because the buffers come from the scripted device. The
    // result is a reference to the buffer's own bytes, not a snapshot.
    static const std::vector<uint8_t>& BytesOf(IDirect3DIndexBuffer9* buffer)
    {
        return static_cast<ScriptedIndexBuffer*>(buffer)->Bytes();
    }
    static const std::vector<uint8_t>& BytesOf(IDirect3DVertexBuffer9* buffer)
    {
        return static_cast<ScriptedVertexBuffer*>(buffer)->Bytes();
    }

    static std::vector<WORD> Indices(IDirect3DIndexBuffer9* buffer, unsigned count)
    {
        // The count must not exceed the indices the buffer holds, as the copy has no check of its
        // own.
        std::vector<WORD> indices(count);
        memcpy(indices.data(), BytesOf(buffer).data(), count * sizeof(WORD));
        return indices;
    }

    // A vector of the Direct3D buffer's vertex, where CPU skinning writes.
    static D3DXVECTOR3 SkinnedVector(const KepVertexBuffer& buffer, unsigned vertex, unsigned offset = 0)
    {
        // Offset 0 reads the position and 12 the normal; the stride comes from the buffer, so this
        // works for any kind.
        D3DXVECTOR3 vector;
        memcpy(&vector, &BytesOf(buffer.GetVertexBuffer())[vertex * buffer.GetStride() + offset], sizeof(vector));
        return vector;
    }
};

// Compares component by component with a tolerance of 1e-4, since matrix products and SSE
// arithmetic need not agree to the last bit.
void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const std::string& label = "")
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << label;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << label;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << label;
}

// A 3 x 3 grid in the x-y plane: 9 vertices, 8 faces; the last vertices are the removable ones.
VertexBytes Grid(int kind)
{
    // Vertex n sits at (n % 3, n / 3), so vertex 5 is at (2, 1). Fields other than the position
    // stay zero.
    VertexBytes vertices(kind, 9);
    for (unsigned vertex = 0; vertex < 9; ++vertex)
        vertices.Position(vertex, static_cast<float>(vertex % 3), static_cast<float>(vertex / 3), 0.0f);
    return vertices;
}

std::vector<WORD> GridFaces()
{
    // Each cell gives two triangles that share a diagonal: the cell at corner 0 gives 0-3-1 and
    // 1-3-4. Four cells make 8 faces and 24 indices.
    std::vector<WORD> indices;
    for (WORD row = 0; row < 2; ++row)
    {
        for (WORD column = 0; column < 2; ++column)
        {
            const WORD corner = static_cast<WORD>(row * 3 + column);
            for (WORD index :
                 { corner, WORD(corner + 3), WORD(corner + 1), WORD(corner + 1), WORD(corner + 3), WORD(corner + 4) })
                indices.push_back(index);
        }
    }
    return indices;
}
}

// A list needs three indices a face and a strip needs two more than its faces, so 10 faces take 30
// or 12. Unknown kinds on either side of the range and a mesh without faces are refused.
TEST_F(VertexBufferTest, CreationLaysOutEachKindAndCountsIndicesByTheStripFlag)
{
    struct Case
    {
        int kind;
        unsigned faces;
        bool strip;
        bool created;
        unsigned stride;
        // 0x112 is position, normal and one texture coordinate; 0x152 adds the diffuse colour and
        // 0x212 has two coordinates. Bones, weights and tangents do not show in it: kinds 0 to 3
        // share one value while their strides differ.
        DWORD fvf;
        unsigned indices;
    };
    const Case cases[] = {
        { 0, 10, false, true, 36, 0x112, 30 },
        { 0, 10, true, true, 36, 0x112, 12 },
        { 1, 1, false, true, 72, 0x112, 3 },
        { 2, 1, false, true, 56, 0x112, 3 },
        { 3, 1, false, true, 92, 0x112, 3 },
        { 4, 1, false, true, 32, 0x112, 3 },
        // The colour comes before the texture coordinate.
        { 5, 1, false, true, 36, 0x152, 3 },
        { 6, 1, false, true, 40, 0x212, 3 },
        { 7, 1, false, true, 68, 0x112, 3 },
        { 8, 1, false, false, 0, 0, 0 },
        { -1, 1, false, false, 0, 0, 0 },
        { 4, 0, false, false, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        const std::string label =
            "kind " + std::to_string(c.kind) + " faces " + std::to_string(c.faces) + (c.strip ? " strip" : " list");
        KepVertexBuffer buffer(scripted.render);
        // Refused cases stop here, because the getters below are checked for created buffers only.
        ASSERT_EQ(c.created, buffer.Create(c.kind, 4, c.faces, c.strip, false, 0)) << label;
        if (!c.created)
            continue;
        EXPECT_EQ(c.stride, buffer.GetStride()) << label;
        EXPECT_EQ(c.indices, buffer.GetIndexCount()) << label;
        EXPECT_EQ(c.indices, buffer.GetSystemIndices().size()) << label;
        const D3DVERTEXBUFFER_DESC& vertices =
            static_cast<ScriptedVertexBuffer*>(buffer.GetVertexBuffer())->DescriptionOf();
        EXPECT_EQ(c.fvf, vertices.FVF) << label;
        // Four vertices were asked for, so the size in bytes is 4 * stride; the index buffer below
        // takes 2 bytes an index.
        EXPECT_EQ(4 * c.stride, vertices.Size) << label;
        EXPECT_EQ(c.indices * 2, BytesOf(buffer.GetIndexBuffer()).size()) << label;
        EXPECT_EQ(4u, buffer.GetVertexCount());
        EXPECT_EQ(c.faces, buffer.GetFaceCount());
    }

    // The device is told to fail this one call. Kind 4 with a face is accepted above, so the
    // refusal comes from the index buffer, and Create has to pass it on as false.
    scripted.Device().Answer("CreateIndexBuffer", E_OUTOFMEMORY);
    KepVertexBuffer refused(scripted.render);
    EXPECT_FALSE(refused.Create(4, 4, 2, false, false, 0));
}

TEST_F(VertexBufferTest, GetVertexReadsPositionNormalAndCoordinateOfTheKindsThatHaveThem)
{
    // Vertex 1 of 3 is the one filled in, so a read with a wrong stride lands on zeros or on the
    // wrong field instead of passing by luck.
    for (int kind = 0; kind < KepVertexBuffer::KindCount; ++kind)
    {
        VertexBytes vertices(kind, 3);
        vertices.Position(1, 1.0f, 2.0f, 3.0f);
        vertices.Put(1, 12, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        const float uv[2] = { 0.25f, 0.75f };
        // Kind 5 has its colour at 24, so the coordinate follows at 28.
        if (kind == 5)
        {
            vertices.Put(1, 24, D3DCOLOR(0xFF102030));
            vertices.Put(1, 28, uv);
        }
        else
        {
            vertices.Put(1, 24, uv);
        }
        KepVertexBuffer buffer(scripted.render);
        ASSERT_TRUE(buffer.Create(kind, 3, 1, false, false, 0));
        Fill(&buffer, vertices, { 0, 1, 2 });

        // The value -9 occurs nowhere in the vertices, so an output that still holds it was not
        // written.
        D3DXVECTOR3 position(-9.0f, -9.0f, -9.0f), normal(-9.0f, -9.0f, -9.0f);
        float readUv[2] = { -9.0f, -9.0f };
        // The outputs a caller does not want may be null.
        buffer.GetVertex(1, &position, &normal, readUv, nullptr, nullptr, nullptr);
        // The kinds with a tangent frame, 1, 3 and 7, leave the outputs as they were.
        const bool readable = kind != 1 && kind != 3 && kind != 7;
        const std::string label = "kind " + std::to_string(kind);
        ExpectNear(readable ? D3DXVECTOR3(1.0f, 2.0f, 3.0f) : D3DXVECTOR3(-9.0f, -9.0f, -9.0f), position, label);
        ExpectNear(readable ? D3DXVECTOR3(0.0f, 1.0f, 0.0f) : D3DXVECTOR3(-9.0f, -9.0f, -9.0f), normal, label);
        EXPECT_FLOAT_EQ(readable ? 0.75f : -9.0f, readUv[1]) << label;

        // Index 3 is one past the last vertex and must leave the output alone too.
        D3DXVECTOR3 beyond(-9.0f, -9.0f, -9.0f);
        buffer.GetVertex(3, &beyond, nullptr, nullptr, nullptr, nullptr, nullptr);
        ExpectNear(D3DXVECTOR3(-9.0f, -9.0f, -9.0f), beyond, label);
    }
}

// Register 23 means bone (23 - 20) / 3 = 1, whose matrix turns (1, 0, 0) to (0, 1, 0) and then
// moves it to (10, 1, 0). The normal takes the turn without the move.
TEST_F(VertexBufferTest, RigidVerticesSkinByThePaletteMatrixOfTheirRegister)
{
    VertexBytes vertices(0, 2);
    vertices.Position(0, 1.0f, 0.0f, 0.0f);
    vertices.Put(0, 12, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    vertices.Put(0, 32, int32_t(23));
    vertices.Position(1, 1.0f, 0.0f, 0.0f);
    // A register past the palette (a damaged file) leaves the vertex where it was.
    vertices.Put(1, 32, int32_t(20 + 3 * 50));
    KepVertexBuffer buffer(scripted.render);
    ASSERT_TRUE(buffer.Create(0, 2, 1, false, false, 0));
    Fill(&buffer, vertices, { 0, 1, 0 });

    D3DXMATRIX palette[2], turn, move;
    D3DXMatrixIdentity(&palette[0]);
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
    D3DXMatrixTranslation(&move, 10.0f, 0.0f, 0.0f);
    // D3DX multiplies row vectors, so the left matrix applies first. The other order would move
    // first and turn (11, 0, 0) to (0, 11, 0).
    palette[1] = turn * move;
    buffer.SkinOnCpu(nullptr, palette, 2, 0);

    ExpectNear(D3DXVECTOR3(10.0f, 1.0f, 0.0f), SkinnedVector(buffer, 0));
    ExpectNear(D3DXVECTOR3(0.0f, 1.0f, 0.0f), SkinnedVector(buffer, 0, 12));
    ExpectNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), SkinnedVector(buffer, 1));
    // The rest of each vertex reaches the vertex buffer as it was; the source copy is unchanged.
    for (unsigned vertex = 0; vertex < 2; ++vertex)
    {
        // Bytes 24 to 35 of the 36-byte vertex are the texture coordinate and the register.
        const BYTE* written = &BytesOf(buffer.GetVertexBuffer())[vertex * 36];
        EXPECT_EQ(std::vector<BYTE>(&vertices.bytes[vertex * 36 + 24], &vertices.bytes[vertex * 36 + 36]),
                  std::vector<BYTE>(written + 24, written + 36));
    }
    // GetVertex still gives the unskinned position, so skinning again with a new palette starts
    // from the original and does not add up.
    D3DXVECTOR3 source;
    buffer.GetVertex(0, &source, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), source);
}

// The last argument of SkinOnCpu is k, and influences 0 to k count. The weights are used as stored
// and not scaled to a sum of 1: with k = 0 the position (2, 1, 0) at weight 0.5 gives (1, 0.5, 0).
TEST_F(VertexBufferTest, SmoothVerticesBlendKPlusOneInfluencesByTheirStoredWeights)
{
    D3DXMATRIX palette[4];
    // Bones 0 to 2 each move along an axis of their own, and bone 3 moves 100 along z, so an
    // influence too many or too few is far outside the tolerance.
    for (int bone = 0; bone < 4; ++bone)
        D3DXMatrixTranslation(&palette[bone], bone == 0 ? 1.0f : 0.0f, bone == 1 ? 1.0f : 0.0f,
                              bone == 2   ? 1.0f
                              : bone == 3 ? 100.0f
                                          : 0.0f);
    // Weights 0.5, 0.25, 0.125, 0.125 as stored, bones 0-3; no implicit last weight.
    // Position (1, 1, 0): bone 0 moves it to (2, 1, 0), bone 1 to (1, 2, 0), bone 2 to (1, 1, 1),
    // bone 3 to (1, 1, 100).
    for (int influence = 0; influence < 4; ++influence)
    {
        VertexBytes vertices(2, 1);
        vertices.Position(0, 1.0f, 1.0f, 0.0f);
        const float weights[4] = { 0.5f, 0.25f, 0.125f, 0.125f };
        const uint16_t registers[4] = { 20, 23, 26, 29 };
        vertices.Put(0, 32, weights);
        vertices.Put(0, 48, registers);
        KepVertexBuffer buffer(scripted.render);
        ASSERT_TRUE(buffer.Create(2, 1, 1, false, false, 0));
        Fill(&buffer, vertices, { 0, 0, 0 });
        buffer.SkinOnCpu(nullptr, palette, 4, influence);
        D3DXVECTOR3 expected(0.0f, 0.0f, 0.0f);
        const D3DXVECTOR3 moved[4] = { D3DXVECTOR3(2, 1, 0), D3DXVECTOR3(1, 2, 0), D3DXVECTOR3(1, 1, 1),
                                       D3DXVECTOR3(1, 1, 100) };
        // With k = 3 the sum is (1.5, 1.25, 12.625), where bone 3 alone adds 12.5 to z.
        for (int i = 0; i <= influence; ++i)
            expected += moved[i] * weights[i];
        ExpectNear(expected, SkinnedVector(buffer, 0), "k " + std::to_string(influence));
        // Weights and bones reach the vertex buffer as they were.
        EXPECT_EQ(0, memcmp(&vertices.bytes[24], &BytesOf(buffer.GetVertexBuffer())[24], 56 - 24)) << "k " << influence;
    }
}

// The one-bone skinning has two loops: four lanes at a time keeping a bone's rows while its
// vertices run on (SSE2), and the plain one a processor without SSE2 runs. Over a mesh whose bones
// change in runs, with some registers past the palette between them, each loop, and the buffer
// through whichever the processor takes, must give each vertex what D3DX's transform of it gives,
// and leave the rest of it unchanged.
TEST_F(VertexBufferTest, RigidSkinningOfAWholeMeshMatchesOneTransformAVertex)
{
    // Runs of three over five bones repeat after 15 vertices, so 37 vertices go through the
    // palette more than twice and return to bones used earlier.
    const unsigned kVertices = 37;
    const unsigned kBones = 5;
    D3DXMATRIX palette[kBones];
    for (unsigned bone = 0; bone < kBones; ++bone)
    {
        D3DXMATRIX turn, move;
        // Each bone gets its own turn and move, and bone 0 is not the identity either, so a vertex
        // given the wrong matrix or none at all differs from the expected one.
        D3DXMatrixRotationYawPitchRoll(&turn, 0.3f * bone, -0.2f * bone, 0.1f + 0.05f * bone);
        D3DXMatrixTranslation(&move, 1.5f * bone, -2.0f, 0.25f * bone);
        palette[bone] = turn * move;
    }
    VertexBytes vertices(0, kVertices);
    for (unsigned vertex = 0; vertex < kVertices; ++vertex)
    {
        const float f = static_cast<float>(vertex);
        vertices.Position(vertex, 0.5f * f - 3.0f, 7.0f - 0.25f * f, 0.125f * f * f);
        vertices.Put(vertex, 12, D3DXVECTOR3(0.6f, -0.8f + 0.01f * f, 0.1f));
        const float uv[2] = { f / 64.0f, 1.0f - f / 64.0f };
        vertices.Put(vertex, 24, uv);
        // Runs of three on one bone; every seventh past the palette, every eleventh below its first register.
        const int32_t blendRegister = vertex % 7 == 6     ? 20 + 3 * 9
                                      : vertex % 11 == 10 ? 19
                                                          : 20 + 3 * static_cast<int32_t>((vertex / 3) % kBones);
        // Vertex 6 gets register 47, which is bone 9 of 5; vertex 10 gets 19, below the palette;
        // vertex 9 gets 29, bone 3. The out-of-range ones cut into the runs, so a loop that keeps
        // a bone's rows must drop or reload them correctly.
        vertices.Put(vertex, 32, blendRegister);
    }

    // Which code does the skinning: SkinOnCpu with its own choice of loop, or one of the two loops
    // called directly.
    enum Route
    {
        kBuffer,
        kPlainLoop,
        kSse2Loop,
    };
    struct Case
    {
        const char* name;
        Route route;
    };
    const Case cases[] = {
        { "the buffer's CPU skinning", kBuffer },
        { "the plain loop", kPlainLoop },
        { "the SSE2 loop", kSse2Loop },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as zeros, so a vertex the loop skips does not match, not even one that should be
        // copied unchanged.
        std::vector<BYTE> skinned(vertices.bytes.size());
        if (c.route == kBuffer)
        {
            KepVertexBuffer buffer(scripted.render);
            ASSERT_TRUE(buffer.Create(0, kVertices, 1, false, false, 0));
            Fill(&buffer, vertices, { 0, 1, 2 });
            buffer.SkinOnCpu(nullptr, palette, kBones, 0);
            skinned = BytesOf(buffer.GetVertexBuffer());
        }
        else
        {
            // The SSE2 case needs a processor that has it; without one the test fails here before
            // the loop runs.
            ASSERT_TRUE(c.route == kPlainLoop || KepVertexBuffer::HasSse2());
            // The static form works on plain byte arrays, so both loops can be run on any
            // processor with SSE2 without going through a buffer.
            KepVertexBuffer::SkinRigidVertices(vertices.bytes.data(), skinned.data(), kVertices, palette, kBones,
                                               c.route == kSse2Loop);
        }
        for (unsigned vertex = 0; vertex < kVertices; ++vertex)
        {
            const std::string label = "vertex " + std::to_string(vertex);
            D3DXVECTOR3 position, normal, skinnedPosition, skinnedNormal;
            memcpy(&position, &vertices.bytes[vertex * 36], sizeof(position));
            memcpy(&normal, &vertices.bytes[vertex * 36 + 12], sizeof(normal));
            memcpy(&skinnedPosition, &skinned[vertex * 36], sizeof(skinnedPosition));
            memcpy(&skinnedNormal, &skinned[vertex * 36 + 12], sizeof(skinnedNormal));
            int32_t blendRegister;
            memcpy(&blendRegister, &vertices.bytes[vertex * 36 + 32], sizeof(blendRegister));
            // The lower bound has to be tested before dividing: (19 - 20) / 3 truncates to 0 and
            // would pass for bone 0. Vertices outside the range keep their source values as the
            // expected ones.
            if (blendRegister >= 20 && (blendRegister - 20) / 3 < static_cast<int32_t>(kBones))
            {
                D3DXVec3TransformCoord(&position, &position, &palette[(blendRegister - 20) / 3]);
                D3DXVec3TransformNormal(&normal, &normal, &palette[(blendRegister - 20) / 3]);
            }
            ExpectNear(position, skinnedPosition, label);
            ExpectNear(normal, skinnedNormal, label);
            // The 12 bytes after position and normal are the texture coordinate and the register.
            EXPECT_EQ(0, memcmp(&vertices.bytes[vertex * 36 + 24], &skinned[vertex * 36 + 24], 12)) << label;
        }
    }
}

// Static kinds have no bones, so SkinOnCpu takes the world matrix and no palette. Vertex 1 at (1,
// 2, 3) moved by 5 along z must come out at (1, 2, 8).
TEST_F(VertexBufferTest, StaticKindsTransformTheirPositionsInPlace)
{
    for (int kind : { 4, 5 })
    {
        VertexBytes vertices(kind, 2);
        vertices.Position(1, 1.0f, 2.0f, 3.0f);
        KepVertexBuffer buffer(scripted.render);
        ASSERT_TRUE(buffer.Create(kind, 2, 1, false, false, 0));
        Fill(&buffer, vertices, { 0, 1, 0 });
        D3DXMATRIX move;
        D3DXMatrixTranslation(&move, 0.0f, 0.0f, 5.0f);
        buffer.SkinOnCpu(&move, nullptr, 0, 0);
        D3DXVECTOR3 moved;
        // One stride into the buffer is vertex 1, which shows that the loop goes past the first
        // vertex.
        memcpy(&moved, &BytesOf(buffer.GetVertexBuffer())[KepVertexBuffer::StrideOfKind(kind)], sizeof(moved));
        ExpectNear(D3DXVECTOR3(1.0f, 2.0f, 8.0f), moved, "kind " + std::to_string(kind));
    }
}

// A bone index b becomes register 20 + 3b, as a bone takes three registers: 5 gives 35 and 30
// gives 110. The way back is (35 - 20) / 3 = 5.
TEST_F(VertexBufferTest, BlendIndicesTurnIntoRegistersAndBack)
{
    VertexBytes rigid(0, 1);
    rigid.Put(0, 32, int32_t(5));
    KepVertexBuffer rigidBuffer(scripted.render);
    ASSERT_TRUE(rigidBuffer.Create(0, 1, 1, false, false, 0));
    Fill(&rigidBuffer, rigid, { 0, 0, 0 });
    // The conversions rewrite the locked vertices in place, so the lock has to come before them
    // and the results are read before the unlock.
    ASSERT_EQ(D3D_OK, rigidBuffer.LockVertices());
    rigidBuffer.IndicesToRegisters();
    int32_t value;
    memcpy(&value, rigidBuffer.GetLockedVertices() + 32, sizeof(value));
    EXPECT_EQ(35, value);
    rigidBuffer.RegistersToBones();
    memcpy(&value, rigidBuffer.GetLockedVertices() + 32, sizeof(value));
    EXPECT_EQ(5, value);
    rigidBuffer.UnlockVertices();

    VertexBytes smooth(2, 1);
    // Kind 2 stores four 16-bit indices at 48, where kind 0 has a single 32-bit one at 32.
    const uint16_t bones[4] = { 0, 1, 2, 30 };
    smooth.Put(0, 48, bones);
    KepVertexBuffer smoothBuffer(scripted.render);
    ASSERT_TRUE(smoothBuffer.Create(2, 1, 1, false, false, 0));
    Fill(&smoothBuffer, smooth, { 0, 0, 0 });
    ASSERT_EQ(D3D_OK, smoothBuffer.LockVertices());
    smoothBuffer.IndicesToRegisters();
    uint16_t registers[4];
    memcpy(registers, smoothBuffer.GetLockedVertices() + 48, sizeof(registers));
    EXPECT_EQ(20, registers[0]);
    EXPECT_EQ(23, registers[1]);
    EXPECT_EQ(26, registers[2]);
    EXPECT_EQ(110, registers[3]);
    smoothBuffer.UnlockVertices();
}

// Four of the nine vertices are removable, so a level gives 5 + 4 * level vertices: 0.5 leaves 7,
// 0 leaves 5, 0.75 leaves 8 and 1 brings back all 9.
TEST_F(VertexBufferTest, LevelOfDetailReducesRestoresAndRepeatsNothing)
{
    KepVertexBuffer buffer(scripted.render);
    ASSERT_TRUE(buffer.Create(4, 9, 8, false, true, 4));
    Fill(&buffer, Grid(4), GridFaces());
    // A removable vertex collapses onto one with a lower index. Following the targets therefore
    // always goes down and ends among the vertices that remain.
    for (unsigned vertex = 5; vertex < 9; ++vertex)
        EXPECT_LT(buffer.GetCollapseTable()[vertex].m_target, vertex) << vertex;

    struct Case
    {
        float level;
        unsigned vertices;
    };
    // The order matters: going from 0 up to 0.75 checks that vertices come back, not just that
    // they go.
    for (const Case& c : { Case{ 0.5f, 7 }, Case{ 0.0f, 5 }, Case{ 0.75f, 8 } })
    {
        ASSERT_TRUE(buffer.SetLevelOfDetail(c.level));
        EXPECT_EQ(c.vertices, buffer.GetVertexCount()) << c.level;
        unsigned faces = 8;
        // Each removed vertex takes its m_faces with it, so the expected count is 8 less the sum
        // over the removed ones.
        for (unsigned vertex = c.vertices; vertex < 9; ++vertex)
            faces -= buffer.GetCollapseTable()[vertex].m_faces;
        // These are ASSERTs because the face count sets how many indices are read next.
        ASSERT_EQ(faces, buffer.GetFaceCount()) << c.level;
        ASSERT_LT(buffer.GetFaceCount(), 8u) << c.level;
        // Every written face is a real triangle of the remaining vertices.
        const std::vector<WORD> written = Indices(buffer.GetIndexBuffer(), faces * 3);
        // A set drops duplicates, so three entries mean three different corners, and its last
        // entry is the highest index used.
        for (unsigned face = 0; face < faces; ++face)
        {
            std::set<WORD> corners(written.begin() + face * 3, written.begin() + face * 3 + 3);
            EXPECT_EQ(3u, corners.size()) << c.level << " face " << face;
            EXPECT_LT(*corners.rbegin(), c.vertices) << c.level;
        }
    }

    // The same level again writes nothing: a scribble in the index buffer survives it.
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, buffer.GetIndexBuffer()->Lock(0, 0, &data, 0));
    // 0x7777 is far above any vertex index here, so it can't be mistaken for something the class
    // wrote.
    static_cast<WORD*>(data)[0] = 0x7777;
    buffer.GetIndexBuffer()->Unlock();
    EXPECT_TRUE(buffer.SetLevelOfDetail(0.75f));
    EXPECT_EQ(0x7777, Indices(buffer.GetIndexBuffer(), 1)[0]);

    // The comparison with GridFaces covers the scribbled entry as well: going back to full detail
    // must rewrite it from the kept indices, not from what the Direct3D buffer holds.
    ASSERT_TRUE(buffer.SetLevelOfDetail(1.0f));
    EXPECT_EQ(9u, buffer.GetVertexCount());
    EXPECT_EQ(8u, buffer.GetFaceCount());
    EXPECT_EQ(GridFaces(), Indices(buffer.GetIndexBuffer(), 24));
}

// A refusal has to leave the buffer as it was, so the strip's face count and indices are compared
// after the call.
TEST_F(VertexBufferTest, LevelOfDetailRefusesStripsAndBuffersWithoutATable)
{
    KepVertexBuffer strip(scripted.render);
    ASSERT_TRUE(strip.Create(4, 4, 2, true, true, 2));
    VertexBytes vertices(4, 4);
    Fill(&strip, vertices, { 0, 1, 2, 3 });
    EXPECT_FALSE(strip.SetLevelOfDetail(0.5f));
    EXPECT_EQ(2u, strip.GetFaceCount());
    EXPECT_EQ((std::vector<WORD>{ 0, 1, 2, 3 }), Indices(strip.GetIndexBuffer(), 4));

    KepVertexBuffer plain(scripted.render);
    // A list this time, with the same grid as the reducing test but without the collapse table, so
    // the missing table is the reason for the refusal.
    ASSERT_TRUE(plain.Create(4, 9, 8, false, false, 0));
    Fill(&plain, Grid(4), GridFaces());
    EXPECT_FALSE(plain.SetLevelOfDetail(0.5f));
}

// Face n of a list starts at index 3n and face n of a strip at index n. Outside a lock or past the
// last face the outputs stay as they were.
TEST_F(VertexBufferTest, GetFaceReadsListsAndStripsWithinTheirIndices)
{
    KepVertexBuffer strip(scripted.render);
    ASSERT_TRUE(strip.Create(4, 5, 3, true, false, 0));
    Fill(&strip, VertexBytes(4, 5), { 0, 1, 2, 3, 4 });
    WORD a = 99, b = 99, c = 99;
    strip.GetFace(0, &a, &b, &c);
    EXPECT_EQ(99, a); // not locked
    ASSERT_EQ(D3D_OK, strip.LockIndices());
    // Face 2 uses indices 2, 3 and 4, the last of the five.
    strip.GetFace(2, &a, &b, &c);
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, b);
    EXPECT_EQ(4, c);
    // Reset to 99, or the values of face 2 would hide whether face 3 wrote anything.
    a = b = c = 99;
    strip.GetFace(3, &a, &b, &c);
    EXPECT_EQ(99, a);
    strip.UnlockIndices();

    KepVertexBuffer list(scripted.render);
    ASSERT_TRUE(list.Create(4, 9, 8, false, false, 0));
    Fill(&list, Grid(4), GridFaces());
    ASSERT_EQ(D3D_OK, list.LockIndices());
    // Face 1 starts at index 3 of the grid's list, 0-3-1 then 1-3-4.
    list.GetFace(1, &a, &b, &c);
    EXPECT_EQ(1, a);
    EXPECT_EQ(3, b);
    EXPECT_EQ(4, c);
    list.UnlockIndices();
}

// Pick reports through a flag that it sets on a hit and leaves alone on a miss, so the caller has
// to initialise it and can carry it over several buffers.
TEST_F(VertexBufferTest, PickFindsTheFirstFaceTheRayHitsOnListsAndStrips)
{
    // The unit square at z = 0, as a list and as a strip, placed at z = 5 by the world matrix.
    VertexBytes square(4, 4);
    square.Position(0, 0.0f, 0.0f, 0.0f);
    square.Position(1, 0.0f, 1.0f, 0.0f);
    square.Position(2, 1.0f, 0.0f, 0.0f);
    square.Position(3, 1.0f, 1.0f, 0.0f);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 5.0f);
    const D3DXVECTOR3 forward(0.0f, 0.0f, 1.0f);
    struct Case
    {
        bool strip;
        std::vector<WORD> indices;
        unsigned faces;
    };
    // Both cases describe the same two triangles, split along the diagonal x + y = 1: (0.2, 0.2)
    // is in the first and (0.8, 0.8) in the second.
    for (const Case& c : { Case{ false, { 0, 1, 2, 2, 1, 3 }, 2 }, Case{ true, { 0, 1, 2, 3 }, 2 } })
    {
        KepVertexBuffer buffer(scripted.render);
        ASSERT_TRUE(buffer.Create(4, 4, c.faces, c.strip, false, 0));
        Fill(&buffer, square, c.indices);
        struct Ray
        {
            D3DXVECTOR3 origin;
            // The flag's value going into Pick and the one expected after it.
            bool before;
            bool after;
        };
        const Ray rays[] = {
            { D3DXVECTOR3(0.8f, 0.8f, 0.0f), false, true }, // the second face
            { D3DXVECTOR3(0.2f, 0.2f, 0.0f), false, true },
            { D3DXVECTOR3(2.0f, 2.0f, 0.0f), false, false }, // a miss leaves the flag
            { D3DXVECTOR3(2.0f, 2.0f, 0.0f), true, true },
            { D3DXVECTOR3(0.5f, 0.5f, 9.0f), false, false }, // behind the origin: no pick
        };
        for (const Ray& ray : rays)
        {
            bool hit = ray.before;
            EXPECT_EQ(0, buffer.Pick(&ray.origin, &forward, &world, &hit));
            EXPECT_EQ(ray.after, hit) << (c.strip ? "strip " : "list ") << ray.origin.x << "," << ray.origin.y << ","
                                      << ray.origin.z;
        }
    }

    KepVertexBuffer rigid(scripted.render);
    ASSERT_TRUE(rigid.Create(0, 4, 2, false, false, 0));
    VertexBytes rigidSquare(0, 4);
    rigidSquare.Position(3, 1.0f, 1.0f, 0.0f);
    Fill(&rigid, rigidSquare, { 0, 1, 2, 2, 1, 3 });
    bool hit = false;
    const D3DXVECTOR3 origin(0.2f, 0.2f, 0.0f);
    rigid.Pick(&origin, &forward, &world, &hit);
    EXPECT_FALSE(hit);
}

// Kind 4 adds the given pair to the stored one, (0.5 + 0.1, 0.25 + 0.2) = (0.6, 0.45). Kinds 0, 5
// and 6 take the pair as it is, and kind 1 keeps what it had.
TEST_F(VertexBufferTest, TextureCoordinatesScrollStaticMeshesAndSetTheOthers)
{
    struct Case
    {
        int kind;
        float u, v;
    };
    // Source coordinate (0.5, 0.25) everywhere; (0.1, 0.2) given.
    const Case cases[] = {
        { 4, 0.6f, 0.45f }, { 0, 0.1f, 0.2f }, { 5, 0.1f, 0.2f }, { 6, 0.1f, 0.2f }, { 1, 0.5f, 0.25f }
    };
    for (const Case& c : cases)
    {
        VertexBytes vertices(c.kind, 2);
        const unsigned uvOffset = c.kind == 5 ? 28 : 24;
        const float uv[2] = { 0.5f, 0.25f };
        vertices.Put(0, uvOffset, uv);
        vertices.Put(1, uvOffset, uv);
        KepVertexBuffer buffer(scripted.render);
        ASSERT_TRUE(buffer.Create(c.kind, 2, 1, false, false, 0));
        Fill(&buffer, vertices, { 0, 1, 0 });
        // SetTexCoords writes to the locked vertices, so it is called and its result read between
        // lock and unlock.
        ASSERT_EQ(D3D_OK, buffer.LockVertices());
        buffer.SetTexCoords(0.1f, 0.2f);
        float written[2];
        // Reads vertex 1, so a change made to the first vertex alone would not pass.
        memcpy(written, buffer.GetLockedVertices() + buffer.GetStride() + uvOffset, sizeof(written));
        buffer.UnlockVertices();
        EXPECT_FLOAT_EQ(c.u, written[0]) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(c.v, written[1]) << "kind " << c.kind;
    }
}
