#pragma once

#include "tests/support/match/MatchEngine.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// One animation of an object whose animations run on their own: its length in seconds and
// whether it loops.
struct RecordedAnimation
{
    float seconds;
    bool looped;
};

// The animations of the sample character and pet sets (data/Res/Char/Char00/Char00_Match.ani.txt,
// the pet's alike): each of the 127 motions plays one of three clips, "Idle" (1 s, looped), "Run"
// (0.5 s, looped) or "Swing" (0.6 s, once), given here in motion order by their first letter (the
// serve's stance 17 on "Idle", its side steps 18 and 19 on "Run").
inline std::vector<RecordedAnimation> SampleMatchAnimations()
{
    static const char* const kClips = "IRRRRRRRRRRRRRRRRIRRSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSRR"
                                      "ISSSSSSSSSSSSSSSSSSSSSSSSIIIIIIIIIIIIISSSSSSIIIIIRSSIIIIIIIIIIS";
    std::vector<RecordedAnimation> animations;
    for (const char* clip = kClips; *clip != '\0'; ++clip)
    {
        if (*clip == 'I')
            animations.push_back(RecordedAnimation{ 1.0f, true });
        else if (*clip == 'R')
            animations.push_back(RecordedAnimation{ 0.5f, true });
        else
            animations.push_back(RecordedAnimation{ 0.6f, false });
    }
    return animations;
}

// A recording object whose animations run on its Update as the engine's do (without the pause of
// a cross-fade): PlayAnimation takes the index's length and loop flag from the table, and each
// Update moves the position on by seconds x speed / length, round and round for a looped
// animation and up to 1 for one that plays once. An index outside the table keeps the test's
// values. Its bones follow its world matrix.
class AnimatedKepObject : public RecordingKepObject
{
public:
    AnimatedKepObject(MatchLog* log, const std::string& name, const std::vector<RecordedAnimation>* table)
        : RecordingKepObject(log, name), m_table(table)
    {
    }

    int Update(float seconds) override
    {
        RecordingKepObject::Update(seconds);
        const RecordedAnimation* running = Find(animation);
        if (running != nullptr && running->seconds > 0.0f)
        {
            animationPosition += m_speed * seconds / running->seconds;
            animationPosition = running->looped ? animationPosition - std::floor(animationPosition)
                                                : std::fmin(animationPosition, 1.0f);
        }
        return 0;
    }
    int PlayAnimation(int index, float position, unsigned blendMs) override
    {
        RecordingKepObject::PlayAnimation(index, position, blendMs);
        if (const RecordedAnimation* played = Find(index))
        {
            looped = played->looped;
            animationLength = played->seconds;
        }
        return 0;
    }
    int SetAnimationSpeed(float speed) override
    {
        m_speed = speed;
        return RecordingKepObject::SetAnimationSpeed(speed);
    }
    int IsAnimationLoopedAt(int index, bool* isLooped) override
    {
        const RecordedAnimation* found = Find(index);
        return found != nullptr ? (*isLooped = found->looped, 0)
                                : RecordingKepObject::IsAnimationLoopedAt(index, isLooped);
    }
    int GetAnimationLengthAt(int index, float* seconds) override
    {
        const RecordedAnimation* found = Find(index);
        return found != nullptr ? (*seconds = found->seconds, 0)
                                : RecordingKepObject::GetAnimationLengthAt(index, seconds);
    }
    // A bone's matrix is its scripted translation carried by the world matrix, as the engine
    // carries its animated bones, so what hangs on a bone moves with the object.
    int GetBoneMatrix(D3DXMATRIX* out, int bone) override
    {
        D3DXMATRIX own;
        if (RecordingKepObject::GetBoneMatrix(&own, bone) != 0)
            return 1;
        D3DXMatrixMultiply(out, &own, &world);
        return 0;
    }

private:
    const RecordedAnimation* Find(int index) const
    {
        if (index < 0 || index >= static_cast<int>(m_table->size()))
            return nullptr;
        return &(*m_table)[static_cast<size_t>(index)];
    }

    const std::vector<RecordedAnimation>* m_table;
    float m_speed = 1.0f;
};

// The sample character's mesh (data/Res/Char/Char00/Char00.Dat.txt) and its hand: bone_ball, its
// ninth bone, where the mesh holds it; the pet's (Pet00.Dat.txt) its fifth.
const char* const kSampleCharacterFile = "Res/Char/Char00/Char00.Dat";
const int kSampleBallBone = 8;
const char* const kSamplePetFile = "Res/Char/Pet00/Pet00.Dat";
const int kSamplePetBallBone = 4;

// Every object the engine makes from now on from the sample character's or pet's mesh has its
// ball bone in its hand, so a serving player holds the ball there until the serve takes it
// (without the bone the ball stays where the last round left it).
inline void HoldTheBallInTheSampleHands(RecordingMatchEngine* engine)
{
    engine->objectBones[kSampleCharacterFile]["bone_ball"] = kSampleBallBone;
    engine->objectBonePositions[kSampleCharacterFile][kSampleBallBone] = D3DXVECTOR3(-0.5f, 1.2f, 0.0f);
    engine->objectBones[kSamplePetFile]["bone_ball"] = kSamplePetBallBone;
    engine->objectBonePositions[kSamplePetFile][kSamplePetBallBone] = D3DXVECTOR3(-0.35f, 0.5f, 0.0f);
}

// Makes every object the engine makes from now on an AnimatedKepObject over the table, which must
// outlive the engine's objects; bones, animation files and failing files as the engine's own.
inline void RunAnimationsOnTheirOwn(RecordingMatchEngine* engine, const std::vector<RecordedAnimation>* table)
{
    using testing::_;
    ON_CALL(*engine, CreateKepObject(_, _))
        .WillByDefault(testing::Invoke(
            [engine, table](const char* file, IKepObject** out)
            {
                *out = nullptr;
                if (file == nullptr || engine->failingFiles.count(file) != 0)
                    return false;
                engine->objects.push_back(std::make_unique<AnimatedKepObject>(&engine->log, file, table));
                engine->GiveBones(engine->objects.back().get());
                engine->objects.back()->animationFiles = &engine->animationFiles;
                *out = engine->objects.back().get();
                return true;
            }));
}
