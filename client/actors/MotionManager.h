#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IKepStream;

// A timed sequence of face skins.
struct FacialAnimRecord
{
    struct Frame
    {
        int32_t m_skin;
        float m_seconds;
    };

    std::string m_name;
    // The sum of the frame times.
    float m_totalSeconds = 0.0f;
    // The largest random stretch added to the whole sequence, in seconds.
    float m_randomSeconds = 0.0f;
    // Extra repetitions.
    uint32_t m_repeat = 0;
    std::vector<Frame> m_frames;
};

// A motion by name: its animation numbers in matches and in the town, and its face.
struct MotionRecord
{
    std::string m_name;
    int32_t m_matchAnimation = -1;
    int32_t m_townAnimation = -1;
    // The face sequence repeats while the motion stays current.
    bool m_loop = false;
    // Indexes into the slot's facial animations; empty for "NULL".
    std::vector<int> m_facialGroups;
};

// The motion lists of the character, pet and special models, loaded on first use: motion names
// turned into animation numbers for each model, and the facial animations the motions name.
class MotionManager
{
public:
    static constexpr int kSlotCount = 11;
    static constexpr int kNameChars = 63;

    static MotionManager* GetInstance();

    // The slot of a character (player types 0-2, models 0-4), the special model (type 2, model 5)
    // or a pet (type 3, models 0-4), its list loaded if it was not; -1 for any other pair or a
    // list that does not load.
    int GetHandle(int playerType, int model);
    // Loads the slot's own file (Res/Script/ETC/PlayerMotionA.ini ...).
    bool LoadFile(int slot);
    // Reads a motion list into the slot; name is the file's, for the traces. The first failing
    // record ends the load with false and leaves the slot not loaded.
    bool LoadFromStream(int slot, IKepStream* stream, const char* name);

    // Null (traced) when the slot is not loaded or has no motion of that name (with case).
    const MotionRecord* FindMotion(int slot, const char* name) const;
    // The first facial animation of that name without case, -1 (traced) when there is none.
    int FindFacialAnim(int slot, const char* name) const;
    // Null outside the slot's facial animations.
    const FacialAnimRecord* GetFacialAnim(int slot, int index) const;

    bool IsLoaded(int slot) const;
    int GetFacialAnimCount(int slot) const;
    // The slot's motions by name; null outside the slots.
    const std::map<std::string, MotionRecord>* GetMotions(int slot) const;
    // Every slot emptied and not loaded; no face may stay bound across it.
    void Reset();

private:
    struct Slot
    {
        bool m_loaded = false;
        std::map<std::string, MotionRecord> m_motions;
        std::vector<FacialAnimRecord> m_facialAnims;
    };

    MotionManager() = default;

    const Slot* FindSlot(int slot) const;

    Slot m_slots[kSlotCount];
};
