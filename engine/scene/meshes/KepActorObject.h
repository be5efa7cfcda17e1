#pragma once

#include "engine/scene/meshes/KepObject.h"

struct KepAnimation;
struct KepPaletteBatch;

// The scene object of a skinned mesh: draws through bone palettes, plays animations with an
// optional cross-fade, and gives bone matrices for attaching other objects.
class KepActorObject : public KepObject
{
public:
    KepActorObject() {}

    bool Init(KepMesh* mesh) override;
    // 1 for an unskinned mesh or an index out of range; the position is clamped to 0..1, and a
    // looping animation never starts at 1 (that is its first frame again).
    int SetAnimation(int index, float position);
    void StartCrossFade(float position, unsigned blendMs);
    void UploadPalette(const KepPaletteBatch& batch, const D3DXMATRIX& world);

    int Update(float seconds) override;
    int Render() override;
    int RenderTranslucent() override;
    int RenderUntextured() override;
    int PlayAnimation(int index, float position, unsigned blendMs) override;
    int SetAnimationSpeed(float speed) override;
    int GetAnimation(int* index) override;
    int IsAnimationLooped(bool* looped) override;
    int IsAnimationLoopedAt(int index, bool* looped) override;
    int GetAnimationPosition(float* position) override;
    int GetAnimationLength(float* seconds) override;
    int GetAnimationFrameCount(int* count) override;
    int GetCurrentAnimationLength(float* seconds) override;
    int GetAnimationLengthAt(int index, float* seconds) override;
    int FindBone(int* bone, const char* name) override;
    int GetBoneMatrix(D3DXMATRIX* out, int bone) override;
    int GetBoneOffsetMatrix(D3DXMATRIX* out, int bone) override;
    int GetBoneAttachMatrix(D3DXMATRIX* out, int bone) override;

private:
    const KepAnimation* CurrentAnimation() const;
    bool BoneInRange(int bone) const;
    void DrawParts(bool translucent);
    void DrawBatches(KepMeshMaterial& material, const KepMeshVariant* variant, KepShaderRequest* request);
    void BindMaterialTextures(int part, KepMeshMaterial& material, KepShaderRequest* request);
};
