/*
 * Provides recording doubles for the engine and the things it makes, so a test can script answers
 * beforehand and read afterwards what was asked. Bones and failing files are set on
 * RecordingMatchEngine first; its create calls then build doubles from them and lend out raw
 * pointers. Objects, emitters and trails write to the engine's log through a pointer, while
 * bodies, textures and effects just keep values and flags. Release, where a double has it, sets a
 * flag and frees nothing, because the engine's lists own the doubles.
 */
#pragma once

#include "client/config/ClientLinks.h"
#include "engine/include/IKepCollide.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepTextureHandle.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The engine as the match and the maps see it: one ordered log of the effect, transform, state and
// draw calls and of the calls on the objects, emitters, trails and textures it makes, each double
// named by the file it came from ("Court.dat.Render"). Files in failingFiles cannot be made.
// Doubles live as long as the engine, so a test can read them after their owner released them.
// Handed down as the display engine while it lives.
using MatchLog = std::vector<std::string>;

// Writes a float in the short form the log entries use. %g drops trailing zeros and keeps six
// significant digits: 1.0f becomes "1", 0.5f "0.5" and 1000000.0f "1e+06". Expected strings in
// tests must be spelled the same way, and values that differ beyond the sixth digit read alike.
inline std::string MatchLogNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Joins the three coordinates with commas and no spaces, so a vector stays one word in an entry:
// (1, 0.5, 0) gives "1,0.5,0". Null is accepted, because calls such as PlayEffect may be given no
// position or direction.
inline std::string MatchLogVector(const D3DXVECTOR3* vector)
{
    if (vector == nullptr)
        return "null";
    return MatchLogNumber(vector->x) + "," + MatchLogNumber(vector->y) + "," + MatchLogNumber(vector->z);
}

// A scene object: animation position, loop flag, length and count and bones are the test's.
class RecordingKepObject : public IKepObject
{
public:
    // The log is borrowed and must outlive the object. The name becomes the prefix of the object's
    // entries and is also the key under which the engine looks up its bones.
    RecordingKepObject(MatchLog* log, const std::string& name) : name(name), m_log(log) { D3DXMatrixIdentity(&world); }

    // The comma operator chains the steps: log the call, set the flag, then yield the 0 that is
    // returned. The other one-line methods of these doubles work in the same way.
    int Release() override { return Log("Release"), released = true, 0; }
    IKepMesh* GetMesh() override { return nullptr; }
    int SetWorldMatrix(const D3DXMATRIX* matrix) override
    {
        world = *matrix;
        worldsSet.push_back(*matrix);
        return Log("SetWorldMatrix"), 0;
    }
    int GetWorldMatrix(D3DXMATRIX* matrix) override { return *matrix = world, 0; }
    // Logs the time step but does not advance animationPosition; a test that wants the animation
    // to move on sets the position itself.
    int Update(float seconds) override { return Log("Update " + MatchLogNumber(seconds)), 0; }
    int Render() override { return Log("Render"), 0; }
    int RenderTranslucent() override { return Log("RenderTranslucent"), 0; }
    int RenderUntextured() override { return Log("RenderUntextured"), 0; }
    int DrawBoundingBoxes() override { return 0; }
    int SetPartVisible(unsigned part, bool visible) override
    {
        return Log("SetPartVisible " + std::to_string(part) + " " + std::to_string(visible)), 0;
    }
    int SetShadowReceiver(bool receive) override { return Log("SetShadowReceiver " + std::to_string(receive)), 0; }
    void SetAlpha(float opacity) override { Log("SetAlpha " + MatchLogNumber(opacity)); }
    void SetTextureClamp(bool clamp) override { Log("SetTextureClamp " + std::to_string(clamp)); }
    // Answers 1 and leaves both corners unwritten, so a caller must look at the result before
    // using them.
    int GetVariantBoundsWorld(int, int, D3DXVECTOR3*, D3DXVECTOR3*) override { return 1; }
    int GetVariantBounds(int, int, D3DXVECTOR3*, D3DXVECTOR3*) override { return 1; }
    // The same radius is given for any part and variant, since both indices are ignored.
    int GetVariantRadius(int, int, float* radius) override { return *radius = partRadius, 0; }
    int GetVariantCenter(int, int, D3DXVECTOR3* center) override { return *center = D3DXVECTOR3(0, 0, 0), 0; }
    int GetPartCount(int* count) override { return *count = partCount, 0; }
    int GetVariantCount(int, int* count) override { return *count = 1, 0; }
    // Gives an empty name if the buffer has room for the terminator. With a size of 0 or less it
    // writes nothing and returns 1.
    int GetVariantName(int, int, char* buffer, int size) override { return size > 0 ? (buffer[0] = '\0', 0) : 1; }
    int GetSkinCount(int, int, int, int* count) override { return *count = 1, 0; }
    int GetSkinName(int, int, int, int, char* buffer, int size) override
    {
        return size > 0 ? (buffer[0] = '\0', 0) : 1;
    }
    int GetAnimationCount(int* count) override { return *count = animationCount, 0; }
    int GetAnimationName(int, char* buffer, int size) override { return size > 0 ? (buffer[0] = '\0', 0) : 1; }
    int GetPartVariant(int, int* variant) override { return *variant = 0, 0; }
    // Follows from the scripted bones: an object whose file has no entry in objectBones, or an
    // empty one, counts as unskinned.
    bool IsSkinned() override { return !bones.empty(); }
    // Remembers the index and start position for GetAnimation and GetAnimationPosition. The index
    // is not checked against animationCount, so a wrong one shows up in the log and not in the
    // result.
    int PlayAnimation(int index, float position, unsigned blendMs) override
    {
        animation = index;
        animationPosition = position;
        return Log("PlayAnimation " + std::to_string(index) + " " + MatchLogNumber(position) + " " +
                   std::to_string(blendMs)),
               0;
    }
    // Not logged, unlike PlayAnimation and SetAnimationSpeed; read animationPosition to see its
    // effect.
    int SetAnimationPosition(float position) override { return animationPosition = position, 0; }
    int SetAnimationSpeed(float speed) override { return Log("SetAnimationSpeed " + MatchLogNumber(speed)), 0; }
    int GetAnimation(int* index) override { return *index = animation, 0; }
    int IsAnimationLooped(bool* isLooped) override { return *isLooped = looped, 0; }
    int IsAnimationLoopedAt(int, bool* isLooped) override { return *isLooped = looped, 0; }
    int GetAnimationPosition(float* position) override { return *position = animationPosition, 0; }
    int GetAnimationLength(float* seconds) override { return *seconds = animationLength, 0; }
    int GetAnimationFrameCount(int* count) override { return *count = 1, 0; }
    int GetCurrentAnimationLength(float* seconds) override { return *seconds = animationLength, 0; }
    int GetAnimationLengthAt(int, float* seconds) override { return *seconds = animationLength, 0; }
    // Looks a bone up by name without regard to case. The result is 0 even if nothing matches, so
    // a caller has to test for the -1 left in bone; a null name matches nothing. The loop does not
    // stop at a hit, so of two names that differ in case alone the later one in map order wins.
    int FindBone(int* bone, const char* boneName) override
    {
        *bone = -1;
        for (const auto& named : bones)
        {
            if (boneName != nullptr && _stricmp(named.first.c_str(), boneName) == 0)
                *bone = named.second;
        }
        return 0;
    }
    // The animated, offset and attach matrices are one and the same here, so a test cannot tell
    // from the numbers which of the three was asked for.
    int GetBoneMatrix(D3DXMATRIX* out, int bone) override { return BoneMatrix(out, bone); }
    int GetBoneOffsetMatrix(D3DXMATRIX* out, int bone) override { return BoneMatrix(out, bone); }
    int GetBoneAttachMatrix(D3DXMATRIX* out, int bone) override { return BoneMatrix(out, bone); }
    int FindVariant(int part, const char* variantName) override
    {
        // The key is the part number, a space and the name, so part 3 with "D_TAVI_Z" looks up "3
        // D_TAVI_Z". The match is case sensitive, unlike the one in FindBone, and a null name is
        // looked up as an empty one.
        const auto found = variantNames.find(std::to_string(part) + " " + (variantName != nullptr ? variantName : ""));
        return found != variantNames.end() ? found->second : -1;
    }
    int SetPartVariant(int part, int variant, int skin) override
    {
        return Log("SetPartVariant " + std::to_string(part) + " " + std::to_string(variant) + " " +
                   std::to_string(skin)),
               0;
    }
    int GetPartSelection(int, int* variant, int* skin) override { return *variant = 0, *skin = 0, 0; }
    int SaveMesh(const char*) override { return 1; }
    int AddAnimationFile(const char* path) override
    {
        // The empty iterator merely gives found a value when there is no table; the null test
        // below comes first, so it is never compared. The path has to match the table's key
        // exactly. A listed file adds its count each time it is loaded: from the initial 1, a file
        // of 127 gives 128, and one of 27 after it gives 155.
        const auto found =
            animationFiles != nullptr ? animationFiles->find(path) : std::map<std::string, int>::const_iterator();
        if (animationFiles != nullptr && found != animationFiles->end())
            animationCount += found->second;
        // An unlisted file is logged and answered with 0 too, and just leaves animationCount
        // unchanged.
        return Log(std::string("AddAnimationFile ") + path), 0;
    }
    // The editing calls from here on change nothing and answer 1, apart from RemoveAllAnimations,
    // which does its work, and IntersectRay, which returns 0 without writing its bool.
    int AddMeshFile(const char*) override { return 1; }
    int AddVariantSkin(int, int, int, const char*) override { return 1; }
    int SaveAnimations(int, int, const char*) override { return 1; }
    int Reserved(int) override { return 1; }
    int RemovePart(int) override { return 1; }
    int RemoveVariant(int, int) override { return 1; }
    int RemoveAnimation(int) override { return 1; }
    // Takes the count to 0 and not back to the initial 1, so a file of 127 loaded afterwards gives
    // exactly 127. The current animation index and position are kept.
    int RemoveAllAnimations() override { return Log("RemoveAllAnimations"), animationCount = 0, 0; }
    int RemoveVariantSkin(int, int, int, int) override { return 1; }
    int SwapParts(int, int) override { return 1; }
    int SwapVariants(int, int, int) override { return 1; }
    int SwapAnimations(int, int) override { return 1; }
    int SwapVariantSkins(int, int, int, int, int) override { return 1; }
    int MovePart(int, int) override { return 1; }
    int MoveVariant(int, int, int, int) override { return 1; }
    int MoveAnimation(int, int) override { return 1; }
    int MoveVariantSkin(int, int, int, int, int, int, int) override { return 1; }
    int AddPart() override { return 1; }
    int IntersectRay(const D3DXVECTOR3*, const D3DXVECTOR3*, bool*, int) override { return 0; }

    std::string name;
    D3DXMATRIX world;
    // Every world matrix given, in order (a tile model is moved to each tile it draws).
    std::vector<D3DXMATRIX> worldsSet;
    bool released = false;
    // Scripted answers.
    std::map<std::string, int> bones;
    // The translation of each bone's animated matrix (identity rotation).
    std::map<int, D3DXVECTOR3> bonePositions;
    float animationPosition = 0.0f;
    float animationLength = 1.0f;
    bool looped = true;
    int animationCount = 1;
    // How many animations each animation file adds (others add none); null: none at all.
    const std::map<std::string, int>* animationFiles = nullptr;
    // Stays -1 until the first PlayAnimation, so a test can tell an untouched object from one
    // playing animation 0.
    int animation = -1;
    int partCount = 1;
    float partRadius = 1.0f;
    // The variants found by name, keyed "part name" ("3 D_TAVI_Z"); others are missing.
    std::map<std::string, int> variantNames;

private:
    void Log(const std::string& call) { m_log->push_back(name + "." + call); }
    // Builds a pure translation from bonePositions. A bone without an entry there returns 1 and
    // leaves out unwritten, even if FindBone knows it: names and places are scripted separately,
    // and a usable bone needs both.
    int BoneMatrix(D3DXMATRIX* out, int bone)
    {
        const auto found = bonePositions.find(bone);
        if (found == bonePositions.end())
            return 1;
        D3DXMatrixTranslation(out, found->second.x, found->second.y, found->second.z);
        return 0;
    }

    MatchLog* m_log;
};

// A collision body in an empty world: a move goes the whole way.
class RecordingKepCollide : public IKepCollide
{
public:
    // Bodies have no log; a test reads the flag and the values below.
    int Release() override { return released = true, 0; }
    int Move(const D3DXVECTOR3* velocity, D3DXVECTOR3* centre) override
    {
        *centre += *velocity;
        // The caller's centre is advanced in place and the body keeps a copy. From (1, 0, 2) a
        // velocity of (0.5, 0, 0) leaves both at (1.5, 0, 2).
        position = *centre;
        return 0;
    }
    int Query(void*) override { return 0; }
    int SetPosition(const D3DXVECTOR3* at) override { return position = *at, 0; }
    // The upper corner comes before the lower one in the parameters, so swapped arguments would
    // compile and end up in the wrong fields. The corners are stored as given, and size keeps the
    // value from creation.
    int SetBox(const D3DXVECTOR3* at, const D3DXVECTOR3* maxCorner, const D3DXVECTOR3* minCorner) override
    {
        position = *at;
        boxMax = *maxCorner;
        boxMin = *minCorner;
        return 0;
    }
    int SetEnabled(int) override { return 0; }
    void SetFixedOrientation(bool fixed) override { fixedOrientation = fixed; }
    int DebugDraw() override { return 0; }

    D3DXVECTOR3 size{ 0, 0, 0 };
    D3DXVECTOR3 position{ 0, 0, 0 };
    D3DXVECTOR3 boxMax{ 0, 0, 0 };
    D3DXVECTOR3 boxMin{ 0, 0, 0 };
    bool fixedOrientation = false;
    bool released = false;
};

// One emitter: playing as the test sets it (Play and PlayAt start it, Stop ends it).
class RecordingParticle : public IKepEffParticleObj
{
public:
    // The log is borrowed from the engine, and the name is the file the emitter was made from.
    RecordingParticle(MatchLog* log, const std::string& name) : name(name), m_log(log) {}

    int LoadTexture(const char*) override { return 0; }
    void SetParams(const SSParam*) override {}
    // Logged but not remembered: IsActive and IsVisible answer true whatever was set.
    void SetActive(bool active) override { Log("SetActive " + std::to_string(active)); }
    bool IsActive() override { return true; }
    void SetVisible(bool visible) override { Log("SetVisible " + std::to_string(visible)); }
    bool IsVisible() override { return true; }
    void SetSpeed(float) override {}
    float GetSpeed() override { return 1.0f; }
    void SetRepeatCount(int) override {}
    void AddRepeat() override {}
    int GetRepeatCount() override { return 0; }
    // The point is dereferenced, so it must not be null. The second flag ends the entry as 1 or 0,
    // as in "SetPosition 1,2,3 1".
    void SetPosition(const D3DXVECTOR3* point, bool alsoPrevious) override
    {
        position = *point;
        Log("SetPosition " + MatchLogVector(point) + " " + std::to_string(alsoPrevious));
    }
    D3DXVECTOR3* GetPosition(D3DXVECTOR3* out) override { return *out = position, out; }
    float GetElapsedTime() override { return 0.0f; }
    float GetDisplayUntil() override { return -1.0f; }
    const char* GetName() override { return name.c_str(); }
    int GetUniqueId() override { return 0; }
    bool IsTextureLoaded() override { return true; }
    void GetTexturePath(char* out) override { out[0] = '\0'; }
    float GetFrameDuration() override { return 0.0f; }
    // Reads the public flag, so a test can clear playing to act out an emitter that has run its
    // course.
    bool IsPlaying() override { return playing; }
    // Moves and starts the emitter in one call, and logs a single PlayAt entry with no SetPosition
    // beside it. The bool is neither kept nor logged.
    void PlayAt(const D3DXVECTOR3* point, bool) override
    {
        position = *point;
        playing = true;
        Log("PlayAt " + MatchLogVector(point));
    }
    void Play() override
    {
        playing = true;
        Log("Play");
    }
    void SetStopAtCurrentTime(bool stop) override { Log("SetStopAtCurrentTime " + std::to_string(stop)); }
    float GetStopTime() override { return -1.0f; }
    void Stop() override
    {
        playing = false;
        Log("Stop");
    }
    void SetScale(float, float) override {}
    void SetSizeScale(float) override {}
    void SetPositionScale(float) override {}
    void SetRotation(float, float, float) override {}
    void ClearRotation() override {}
    void AlignToDirection(const D3DXVECTOR3*) override {}
    void RotateByAngles(float, float, float) override {}
    void SetBlendModes(int, int) override {}
    void SetSrcBlend(int) override {}
    void SetDestBlend(int) override {}
    // Marks the emitter and leaves it playing; it is not removed from the engine's list, so
    // pointers to it remain valid.
    void SetSelfDestruct() override
    {
        selfDestruct = true;
        Log("SetSelfDestruct");
    }
    bool IsAutoLoaded() override { return false; }
    int GetParticleCount() override { return 0; }
    int GetObjectSize() override { return 0; }

    std::string name;
    D3DXVECTOR3 position{ 0, 0, 0 };
    bool playing = false;
    bool selfDestruct = false;

private:
    void Log(const std::string& call) { m_log->push_back(name + "." + call); }
    MatchLog* m_log;
};

// A trail double that logs its set-up, updates and draws. Its int methods answer 1, not the 0 that
// the object double gives for a call that worked, so the two results must not be tested alike.
// SetShrinkTime and SetAdditive leave no entry.
class RecordingTrail : public IKepEffTrailObj
{
public:
    RecordingTrail(MatchLog* log, const std::string& name) : name(name), m_log(log) {}

    void Release() override { Log("Release"), released = true; }
    int Init(int segments, int subdivisions) override
    {
        return Log("Init " + std::to_string(segments) + " " + std::to_string(subdivisions)), 1;
    }
    int SetMaxLength(float length) override { return Log("SetMaxLength " + MatchLogNumber(length)), 1; }
    int SetShrinkTime(float) override { return 1; }
    int SetSampleInterval(float interval) override { return Log("SetSampleInterval " + MatchLogNumber(interval)), 1; }
    int SetAdditive(bool) override { return 1; }
    int SetActive(bool active) override { return Log("SetActive " + std::to_string(active)), 1; }
    // Either edge may be null and then reads "null" in the entry. The points are not stored, so
    // the log is the one place to find them.
    int Update(float elapsedMs, const D3DXVECTOR3* edgeA, const D3DXVECTOR3* edgeB) override
    {
        return Log("Update " + MatchLogNumber(elapsedMs) + " " + MatchLogVector(edgeA) + " " + MatchLogVector(edgeB)),
               1;
    }
    // The entry does not name the texture; compare renderedWith with an element of the engine's
    // textures to see which one was used.
    int Render(IKepTextureHandle* texture) override { return renderedWith = texture, Log("Render"), 1; }

    std::string name;
    bool released = false;
    // The texture of the last draw.
    IKepTextureHandle* renderedWith = nullptr;

private:
    void Log(const std::string& call) { m_log->push_back(name + "." + call); }
    MatchLog* m_log;
};

// Stands for a loaded texture of 64 by 64. GetTexture gives null, so code that passes the result
// on to SetTexture passes null. Release is not logged; it shows in the released flag.
class RecordingTexture : public IKepTextureHandle
{
public:
    explicit RecordingTexture(const std::string& name) : name(name) {}
    void Release() override { released = true; }
    IDirect3DBaseTexture9* GetTexture() override { return nullptr; }
    int GetWidth() override { return 64; }
    int GetHeight() override { return 64; }

    std::string name;
    bool released = false;
};

// An effect known by its file name, which PlayEffect puts into its log entries. It reports a
// duration of 1, and its release shows in the flag and not in the log.
class RecordingEffect : public IKepEffect
{
public:
    explicit RecordingEffect(const std::string& name) : name(name) {}
    void Release() override { released = true; }
    float GetDuration() override { return 1.0f; }
    void SetUserFlag(bool) override {}

    std::string name;
    bool released = false;
};

// NiceMock silences the warnings for calls without an expectation. A test may still put
// EXPECT_CALL on a mocked method: with no action of its own, the expectation falls back to the
// ON_CALL default and so keeps logging.
class RecordingMatchEngine : public testing::NiceMock<MockKepEngine>
{
public:
    // Made in MatchEngine.cpp, with the calls' default answers: the class's tables of the mocked
    // calls are made there alone.
    RecordingMatchEngine();
    ~RecordingMatchEngine() override;
    // Copying is barred because the default actions capture this engine's address and the doubles
    // point at its log.
    RecordingMatchEngine(const RecordingMatchEngine&) = delete;
    RecordingMatchEngine& operator=(const RecordingMatchEngine&) = delete;

    // The object made from a file (the last of that name), or null.
    RecordingKepObject* FindObject(const std::string& file) const
    {
        // Searches from the newest backwards, so after a file has been loaded twice the second
        // object is found. The name must match exactly, and released objects are found as well.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        {
            if ((*it)->name == file)
                return it->get();
        }
        return nullptr;
    }
    // Viewports go into the log too, as "SetViewport x y width height" (the model views' frames
    // set and put back their own).
    void LogViewports();
    // The entries of the log that start with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
        {
            // A plain prefix test, so "Court.dat.Render" also picks up
            // "Court.dat.RenderTranslucent". An entry shorter than the prefix does not match, and
            // an empty prefix returns the whole log.
            if (entry.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        }
        return found;
    }

    MatchLog log;
    // Read at the moment of creation, so a name can be added or taken out between two attempts to
    // test a failure followed by a success.
    std::set<std::string> failingFiles;
    // The bones each object made from a file has (found by name without case, as the engine's),
    // and where they sit (each object's bonePositions).
    std::map<std::string, std::map<std::string, int>> objectBones;
    // Keyed by file name and then by the bone number that objectBones gives for the name.
    std::map<std::string, std::map<int, D3DXVECTOR3>> objectBonePositions;
    // The animations each file holds: the sample's characters and pets, their match and town sets.
    std::map<std::string, int> animationFiles = {
        { "Res/Char/Char00/Char00_Match.ani", 127 },
        { "Res/Char/Char00/Char00_Town.ani", 27 },
        { "Res/Char/Pet00/Pet00_Match.ani", 127 },
        { "Res/Char/Pet00/Pet00_Town.ani", 27 },
    };
    // These lists own the doubles and keep them in order of creation, so a test can also reach one
    // by its index. Clearing a list destroys its doubles while the tested code may still hold
    // pointers to them.
    std::vector<std::unique_ptr<RecordingKepObject>> objects;
    std::vector<std::unique_ptr<RecordingKepCollide>> bodies;
    std::vector<std::unique_ptr<RecordingEffect>> effects;
    std::vector<std::unique_ptr<RecordingTexture>> textures;
    std::vector<std::unique_ptr<RecordingParticle>> particles;
    std::vector<std::unique_ptr<RecordingTrail>> trails;
    std::vector<std::string> collisionMeshes;
    // Each DrawPrimitiveUP's vertices, in order.
    std::vector<std::vector<unsigned char>> drawnVertices;
    // The view and projection the engine holds now, and every view set, in order.
    D3DXMATRIX view;
    D3DXMATRIX projection;
    std::vector<D3DXMATRIX> viewsSet;
    D3DXMATRIX world;
    // The last range given to SetFogRange, and what GetFogRange answers; both are 0 until then.
    float fogNear = 0.0f;
    float fogFar = 0.0f;

    // The bones of the object's file (its name) and their places, as given above.
    void GiveBones(RecordingKepObject* object) const
    {
        // A file with no entry leaves the object's bones as they are, and the positions below are
        // handled separately in the same way. Both maps are copied, so later changes to the
        // engine's maps do not reach the object unless this is called again.
        const auto bones = objectBones.find(object->name);
        if (bones != objectBones.end())
            object->bones = bones->second;
        const auto positions = objectBonePositions.find(object->name);
        if (positions != objectBonePositions.end())
            object->bonePositions = positions->second;
    }

private:
    // A null name counts as a failure and is tested first, since count would have to build a
    // string from it.
    bool Fails(const char* file) const { return file == nullptr || failingFiles.count(file) != 0; }
    // Returns 0 so that a default action can log and give its result in one expression.
    int Log(const std::string& call)
    {
        log.push_back(call);
        return 0;
    }

    // Held for the destructor to hand back to SetDisplayEngine; it is not owned here.
    IKepEngine* m_previous;
    // The id of the latest effect started. It is raised before use, so the first id is 1, and
    // stopping effects does not lower it, so ids are not reused.
    int m_lastEffectId = 0;
};
