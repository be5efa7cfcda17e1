#pragma once

#include "engine/include/KepPlatform.h"

class IKepMesh;

// A scene object drawn from a shared mesh; plain meshes and skinned actors behind one interface.
// Results are 0 for success and 1 for failure unless noted; index arguments out of range answer
// 1 and change nothing. Plain (unskinned) objects answer 1 to every animation and bone query.
// The mesh-editing operations change the shared mesh under every object of the same file.
class KEP_INTERFACE_API IKepObject
{
public:
    IKepObject();
    IKepObject(const IKepObject& other);
    virtual ~IKepObject();
    IKepObject& operator=(const IKepObject& other);

    virtual int Release() = 0;
    virtual IKepMesh* GetMesh() = 0;
    virtual int SetWorldMatrix(const D3DXMATRIX* world) = 0;
    virtual int GetWorldMatrix(D3DXMATRIX* world) = 0;
    virtual int Update(float seconds) = 0;
    // Draws nothing while the opacity is below 1: the translucent pass then takes everything.
    virtual int Render() = 0;
    virtual int RenderTranslucent() = 0;
    // The shadow-caster pass: no textures are bound or unbound.
    virtual int RenderUntextured() = 0;
    virtual int DrawBoundingBoxes() = 0;
    virtual int SetPartVisible(unsigned part, bool visible) = 0;
    // Answers 1 without pixel-shader support.
    virtual int SetShadowReceiver(bool receive) = 0;
    virtual void SetAlpha(float opacity) = 0;
    virtual void SetTextureClamp(bool clamp) = 0;
    // The two corners are transformed but not re-sorted.
    virtual int GetVariantBoundsWorld(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner) = 0;
    virtual int GetVariantBounds(int part, int variant, D3DXVECTOR3* minCorner, D3DXVECTOR3* maxCorner) = 0;
    virtual int GetVariantRadius(int part, int variant, float* radius) = 0;
    virtual int GetVariantCenter(int part, int variant, D3DXVECTOR3* center) = 0;
    virtual int GetPartCount(int* count) = 0;
    virtual int GetVariantCount(int part, int* count) = 0;
    virtual int GetVariantName(int part, int variant, char* buffer, int size) = 0;
    virtual int GetSkinCount(int part, int variant, int reserved, int* count) = 0;
    virtual int GetSkinName(int part, int variant, int set, int skin, char* buffer, int size) = 0;
    virtual int GetAnimationCount(int* count) = 0;
    virtual int GetAnimationName(int index, char* buffer, int size) = 0;
    virtual int GetPartVariant(int part, int* variant) = 0;
    virtual bool IsSkinned() = 0;
    // position is normalised (0..1) within the animation.
    virtual int PlayAnimation(int index, float position, unsigned blendMs) = 0;
    virtual int SetAnimationPosition(float position) = 0;
    virtual int SetAnimationSpeed(float speed) = 0;
    virtual int GetAnimation(int* index) = 0;
    virtual int IsAnimationLooped(bool* looped) = 0;
    virtual int IsAnimationLoopedAt(int index, bool* looped) = 0;
    virtual int GetAnimationPosition(float* position) = 0;
    virtual int GetAnimationLength(float* seconds) = 0;
    virtual int GetAnimationFrameCount(int* count) = 0;
    virtual int GetCurrentAnimationLength(float* seconds) = 0;
    virtual int GetAnimationLengthAt(int index, float* seconds) = 0;
    // *bone is -1 when no bone has that name.
    virtual int FindBone(int* bone, const char* name) = 0;
    virtual int GetBoneMatrix(D3DXMATRIX* out, int bone) = 0;
    virtual int GetBoneOffsetMatrix(D3DXMATRIX* out, int bone) = 0;
    virtual int GetBoneAttachMatrix(D3DXMATRIX* out, int bone) = 0;
    // The variant's index, or -1.
    virtual int FindVariant(int part, const char* name) = 0;
    virtual int SetPartVariant(int part, int variant, int skin) = 0;
    virtual int GetPartSelection(int part, int* variant, int* skin) = 0;
    virtual int SaveMesh(const char* path) = 0;
    virtual int AddAnimationFile(const char* path) = 0;
    virtual int AddMeshFile(const char* path) = 0;
    virtual int AddVariantSkin(int part, int variant, int reserved, const char* path) = 0;
    virtual int SaveAnimations(int first, int count, const char* path) = 0;
    virtual int Reserved(int value) = 0;
    virtual int RemovePart(int part) = 0;
    virtual int RemoveVariant(int part, int variant) = 0;
    virtual int RemoveAnimation(int index) = 0;
    virtual int RemoveAllAnimations() = 0;
    virtual int RemoveVariantSkin(int part, int variant, int reserved, int skin) = 0;
    virtual int SwapParts(int partA, int partB) = 0;
    virtual int SwapVariants(int part, int variantA, int variantB) = 0;
    virtual int SwapAnimations(int indexA, int indexB) = 0;
    virtual int SwapVariantSkins(int part, int variant, int reserved, int skinA, int skinB) = 0;
    virtual int MovePart(int from, int to) = 0;
    virtual int MoveVariant(int part, int variant, int targetPart, int targetIndex) = 0;
    virtual int MoveAnimation(int from, int to) = 0;
    virtual int MoveVariantSkin(int part, int variant, int targetPart, int targetVariant, int reserved1, int skin,
                                int reserved2) = 0;
    virtual int AddPart() = 0;
    // Always answers 0; the result is in *hit, which a skinned mesh leaves as the caller set it.
    virtual int IntersectRay(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction, bool* hit, int reserved) = 0;
};
