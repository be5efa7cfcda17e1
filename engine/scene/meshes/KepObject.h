#pragma once

#include "engine/include/IKepObject.h"

#include <cstddef>
#include <vector>

class IKepRender;
class KepMesh;
class KepResourceEntry;
struct KepBonePose;
struct KepMeshMaterial;
struct KepMeshVariant;
struct KepShaderRequest;
struct KepTextureRecord;

// One part's choice among the shared mesh's variants and skins.
struct KepPartSelection
{
    int m_variant = 0;
    int m_skin = 0;
    int m_reserved[2] = {};
};

// One placed instance of a shared mesh: world matrix, per-part visibility and selection, opacity,
// shadow receiving and animation state. Plain meshes draw each part's first variant through the
// fixed-function pipeline; skinned meshes are KepActorObjects. The per-part arrays follow the
// mesh's part count even when another object of the same file adds or removes parts.
class KepObject : public IKepObject
{
public:
    enum
    {
        // Registers of the world matrix the vertex programs read.
        WorldRegister = 21,
        ShadowMatrixRegister = 5,
        TintRegister = 16,
    };

    KepObject();
    ~KepObject() override;

    // False for a null mesh. The mesh stays the caller's (or its resource entry's).
    virtual bool Init(KepMesh* mesh);
    // Holds one reference on the entry for the object's life, giving back any previous one.
    void AttachResourceEntry(KepResourceEntry* entry);
    // "<folder>/<name>" of the mesh, truncated to size.
    void GetMeshPath(char* out, size_t size) const;
    KepMesh* GetKepMesh() const { return m_mesh; }
    // The engine is going with its meshes: forget the mesh and the entry, answer 1 from then on.
    void DetachFromEngine();
    bool IsLoaded() const { return m_loaded; }
    bool IsAnimating() const { return m_animating; }
    bool IsShadowReceiver() const { return m_shadowReceiver; }
    int GetTextureFrame() const { return m_textureFrame; }
    float GetTexturePeriod() const { return m_texturePeriod; }
    float GetFadeWeight() const { return m_fadeWeight; }
    bool IsCrossFading() const { return m_crossFading; }
    bool IsPartVisible(int part) const;
    const D3DXMATRIX* GetBoneMatrices() const { return m_boneMatrices; }

    // --- IKepObject
    int Release() override;
    IKepMesh* GetMesh() override;
    int SetWorldMatrix(const D3DXMATRIX* world) override;
    int GetWorldMatrix(D3DXMATRIX* world) override;
    int Update(float seconds) override;
    int Render() override;
    int RenderTranslucent() override;
    int RenderUntextured() override;
    int DrawBoundingBoxes() override;
    int SetPartVisible(unsigned part, bool visible) override;
    int SetShadowReceiver(bool receive) override;
    void SetAlpha(float opacity) override { m_opacity = opacity; }
    void SetTextureClamp(bool clamp) override { m_textureClamp = clamp; }
    int GetVariantBoundsWorld(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner) override;
    int GetVariantBounds(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner) override;
    int GetVariantRadius(int part, int variant, float* radius) override;
    int GetVariantCenter(int part, int variant, D3DXVECTOR3* center) override;
    int GetPartCount(int* count) override;
    int GetVariantCount(int part, int* count) override;
    int GetVariantName(int part, int variant, char* buffer, int size) override;
    int GetSkinCount(int part, int variant, int reserved, int* count) override;
    int GetSkinName(int part, int variant, int set, int skin, char* buffer, int size) override;
    int GetAnimationCount(int* count) override;
    int GetAnimationName(int index, char* buffer, int size) override;
    int GetPartVariant(int part, int* variant) override;
    bool IsSkinned() override;
    int PlayAnimation(int, float, unsigned) override { return 1; }
    int SetAnimationPosition(float position) override;
    int SetAnimationSpeed(float) override { return 1; }
    int GetAnimation(int*) override { return 1; }
    int IsAnimationLooped(bool*) override { return 1; }
    int IsAnimationLoopedAt(int, bool*) override { return 1; }
    int GetAnimationPosition(float*) override { return 1; }
    int GetAnimationLength(float*) override { return 1; }
    int GetAnimationFrameCount(int*) override { return 1; }
    int GetCurrentAnimationLength(float*) override { return 1; }
    int GetAnimationLengthAt(int, float*) override { return 1; }
    int FindBone(int*, const char*) override { return 1; }
    int GetBoneMatrix(D3DXMATRIX*, int) override { return 1; }
    int GetBoneOffsetMatrix(D3DXMATRIX*, int) override { return 1; }
    int GetBoneAttachMatrix(D3DXMATRIX*, int) override { return 1; }
    int FindVariant(int part, const char* name) override;
    int SetPartVariant(int part, int variant, int skin) override;
    int GetPartSelection(int part, int* variant, int* skin) override;
    int SaveMesh(const char* path) override;
    int AddAnimationFile(const char* path) override;
    int AddMeshFile(const char* path) override;
    int AddVariantSkin(int part, int variant, int reserved, const char* path) override;
    int SaveAnimations(int first, int count, const char* path) override;
    int Reserved(int) override { return 0; }
    int RemovePart(int part) override;
    int RemoveVariant(int part, int variant) override;
    int RemoveAnimation(int index) override;
    int RemoveAllAnimations() override;
    int RemoveVariantSkin(int part, int variant, int reserved, int skin) override;
    int SwapParts(int partA, int partB) override;
    int SwapVariants(int part, int variantA, int variantB) override;
    int SwapAnimations(int indexA, int indexB) override;
    int SwapVariantSkins(int part, int variant, int reserved, int skinA, int skinB) override;
    int MovePart(int from, int to) override;
    int MoveVariant(int part, int variant, int targetPart, int targetIndex) override;
    int MoveAnimation(int from, int to) override;
    int MoveVariantSkin(int part, int variant, int targetPart, int targetVariant, int reserved1, int skin,
                        int reserved2) override;
    int AddPart() override;
    int IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, bool* hit, int reserved) override;

protected:
    enum Pass
    {
        PassOpaque,
        PassTranslucent,
    };

    static IKepRender* Render3D();
    // The mesh's part and variant, null when either index is out of range.
    KepMeshVariant* VariantAt(int part, int variant) const;
    // The variant's skins: the textures of texture slot 0's skin set of its first material.
    static std::vector<KepTextureRecord*>* SkinsOf(KepMeshVariant* variant);
    // Brings the per-part arrays to the mesh's part count; new parts are visible with variant 0.
    void SyncPartArrays();
    void ResetPartArrays();
    bool AllocateAnimationState();
    void FreeAnimationState();
    void ComputeFrames();
    void AdvanceSkeleton(float seconds);
    void SetLightingConstants(bool specular, const D3DMATERIAL9* material);
    void SetupTextureAnimation(const KepTextureRecord* record);
    void UploadWorldConstants();
    void UploadShadowMatrix();
    void UploadTint();
    float ShadowValue(int part) const;
    static bool HasSkinSet(const KepMeshMaterial& material, int slot);

    KepResourceEntry* m_resourceEntry;
    KepMesh* m_mesh;
    bool m_loaded;
    D3DXMATRIX m_world;
    std::vector<BYTE> m_partVisible;
    bool m_shadowReceiver;
    std::vector<float> m_shadowValues;
    float m_opacity;
    bool m_textureClamp;
    int m_currentAnimation;
    std::vector<KepPartSelection> m_selections;
    KepBonePose* m_pose;
    KepBonePose* m_fromPose;
    D3DXMATRIX* m_boneMatrices;
    int m_boneCount;
    bool m_animating;
    bool m_animationAllocated;
    float m_frameFactor;
    float m_speed;
    float m_position;
    int m_frameA;
    int m_frameB;
    bool m_crossFading;
    float m_fadeWeight;
    float m_fadeDuration;
    float m_fadeFrameFactor;
    int m_fadeFrameA;
    int m_fadeFrameB;
    int m_textureFrame;
    bool m_textureAnimationSetUp;
    bool m_textureAnimating;
    float m_texturePeriod;
    int m_textureFrameTotal;
    float m_texturePhase;
    std::vector<int> m_textureFrames;

private:
    KepObject(const KepObject&) = delete;
    KepObject& operator=(const KepObject&) = delete;

    int DrawParts(Pass pass);
    int DrawMaterial(int part, const KepMeshVariant* variant, KepMeshMaterial& material, D3DPRIMITIVETYPE type);
    bool BindMaterialTextures(int part, KepMeshMaterial& material, KepShaderRequest* request, bool* unlit);
    void BindShadowTexture(int part, KepShaderRequest* request);
    void SetPartTransform(int part);
};

// Keeps the fractional part of a position in 0..1: wraps below 0 and at 1 or more.
float KepWrapUnit(float value);
