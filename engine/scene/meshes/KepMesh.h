#pragma once

#include "engine/foundation/KepResInstance.h"
#include "engine/include/IKepMesh.h"

#include <cstdint>
#include <vector>

class KepVertexBuffer;
struct KepTextureRecord;

// One texture slot's textures; slot number -1 until a texture is added.
struct KepSkinSet
{
    int m_slot = -1;
    std::vector<KepTextureRecord*> m_textures;
};

struct KepPaletteBatch
{
    std::vector<int> m_influences;
    std::vector<KepVertexBuffer*> m_buffers;
    std::vector<int> m_palette;
};

struct KepMeshMaterial
{
    enum
    {
        SlotCount = 4,
    };

    KepVertexBuffer* m_buffer = nullptr;
    std::vector<KepPaletteBatch> m_batches;
    float m_light[6] = {};
    D3DMATERIAL9 m_material;
    std::vector<KepSkinSet*> m_slots[SlotCount];
    uint8_t m_flags[4] = {};

    KepMeshMaterial();
    bool IsTranslucent() const { return m_flags[1] != 0; }
};

struct KepMeshVariant
{
    enum
    {
        NameSize = 64,
    };

    char m_name[NameSize] = {};
    int m_reservedA = 0;
    bool m_palette = false;
    bool m_strip = false;
    uint8_t m_reservedC = 0;
    int m_reservedD = 0;
    uint8_t m_reservedE = 0;
    uint8_t m_reservedF = 0;
    bool m_levelOfDetail = false;
    float m_bounds[6] = {};
    std::vector<KepMeshMaterial> m_materials;
};

struct KepMeshPart
{
    std::vector<KepMeshVariant*> m_variants;
    std::vector<int> m_levels;

    int GetVariantCount() const { return static_cast<int>(m_variants.size()); }
};

// The file's bone record, copied raw.
struct KepBone
{
    enum
    {
        NameSize = 224,
    };

    char m_name[NameSize];
    float m_offset[16];
    int m_parent;
    uint8_t m_kept[12];
};
static_assert(sizeof(KepBone) == 304, "bone records are 76 words");

struct KepBoneTrack
{
    std::vector<float> m_positions; // 3 a key
    std::vector<float> m_rotations; // 4 a key (x, y, z, w)
    std::vector<float> m_poses;     // 7 a key, kept only

    unsigned PositionKeys() const { return static_cast<unsigned>(m_positions.size() / 3); }
    unsigned RotationKeys() const { return static_cast<unsigned>(m_rotations.size() / 4); }
};

struct KepAnimation
{
    enum
    {
        NameSize = 128,
    };

    char m_name[NameSize] = {};
    bool m_loop = false;
    float m_length = 0;
    int m_frameCount = 0;
    std::vector<KepBoneTrack> m_tracks;
};

struct KepBonePose
{
    D3DXVECTOR3 m_position;
    D3DXQUATERNION m_rotation;
};

// The mesh resource: parts of variants of materials, bones and animations from one ".Dat" file,
// shared by every object made from it. Owned by the resource manager when it came from there.
class KepMesh : public IKepMesh, public KepResInstance
{
public:
    enum
    {
        TypeTag = 1234,
        PathSize = 260,
    };

    KepMesh();
    ~KepMesh() override;

    // Poses and matrices hold one entry per bone. Frames are clamped to each track's keys; a
    // track without keys of a kind gives that kind's identity.
    void Sample(const KepAnimation* animation, int frameA, int frameB, float t, KepBonePose* poses,
                D3DXMATRIX* matrices) const;
    void SampleBlend(const KepAnimation* animation, int frameA, int frameB, float weight, float t,
                     const KepBonePose* from, KepBonePose* poses, D3DXMATRIX* matrices) const;
    void TransformPart(int part, const D3DXMATRIX* matrix);
    void ResolveTextures(const char* folder);
    void ReleaseTextures();
    int IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, const D3DXMATRIX* world, bool* hit,
                     int reserved);
    void RemovePart(int part);
    void RemoveVariant(int part, int variant);
    void RemoveAnimation(int index);
    void RemoveAllAnimations();

    void SetName(const char* name);
    void SetFolder(const char* folder);
    const char* GetFolder() const { return m_folder; }
    KepMeshPart* GetPart(int part) const;

    // --- IKepMesh
    void Release() override;
    bool IsSkinned() override { return m_skinned; }
    bool SetLodRatio(float ratio) override;
    int GetPartCount() override { return m_partCount; }
    int GetPartEntryCount(int part) override;
    int GetSubsetCount(int part, int reserved) override;
    int GetVariantCount(unsigned part) override;
    const char* GetName() override { return m_name; }
    IKepBuffer* GetSubsetBuffer(unsigned part, int reserved, int subset) override;

    int m_typeTag;
    bool m_skinned;
    char m_name[PathSize];
    char m_folder[PathSize];
    int m_boneCount;
    KepBone* m_bones;
    std::vector<KepAnimation*> m_animations;
    int m_partCount;
    std::vector<KepMeshPart*> m_parts;

private:
    KepMesh(const KepMesh&) = delete;
    KepMesh& operator=(const KepMesh&) = delete;

    KepMeshVariant* FirstVariant(unsigned part) const;
    void LocalPose(const KepBoneTrack& track, int frameA, int frameB, float t, KepBonePose* pose) const;
    void BuildMatrices(const KepBonePose* poses, D3DXMATRIX* matrices) const;
};

// Deletes a variant with its buffers and skin sets (the texture records go back to the manager).
void KepDeleteVariant(KepMeshVariant* variant);
void KepDeletePart(KepMeshPart* part);
bool KepAddVariantSkin(KepMesh* mesh, int part, int variant, int reserved, const char* path);
