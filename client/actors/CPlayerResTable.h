#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IKepObject;
class IKepStream;

// One model of PlayerRes.ini: its mesh and the animation files of its two sets.
struct PlayerResEntry
{
    // 0 characters, 1 pets.
    int32_t m_modelType = -1;
    int32_t m_modelNumber = -1;
    // How many animations the mesh holds with its match set, and with its town set.
    int32_t m_matchAnimationTotal = 0;
    int32_t m_townAnimationTotal = 0;
    std::string m_meshFile;
    std::vector<std::string> m_matchAnimations;
    std::vector<std::string> m_townAnimations;
};

// Which mesh and which animation files make each character and pet model, for the whole program:
// read with the match's scripts, emptied when they unload. It makes the match players' models,
// the town's characters and pets, and the map objects that name their mesh.
class CPlayerResTable
{
public:
    static constexpr int kMeshFileChars = 511;
    static constexpr int kAnimationFileChars = 255;
    static constexpr int kMaxAnimationFiles = 64;

    static CPlayerResTable* GetInstance();

    // Appends the models of Res/Script/ETC/PlayerRes.ini; a file that cannot be opened changes
    // nothing.
    void Load();
    // Appends one entry for every section after the first, whatever its name, when the stream
    // holds a "Default" section.
    void LoadFile(IKepStream* stream);
    void Clear();

    // A new object (the caller releases it) holding the chosen set of the first model of that
    // type and number, or the first whose mesh file matches without case; null when no model
    // matches or the engine cannot make the mesh (shown in a box).
    IKepObject* CreateModel(int modelType, int modelNumber, bool townSet);
    IKepObject* CreateModelByName(const char* meshFile, bool townSet);

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Null outside the table.
    const PlayerResEntry* GetEntry(int index) const;

private:
    CPlayerResTable() = default;

    IKepObject* CreateFromEntry(const PlayerResEntry& entry, bool townSet);

    std::vector<PlayerResEntry> m_entries;
};

// The motion a model plays, kept inside the animations it holds: a mesh shared with another
// model may hold the other set since that model was made, so a motion id at or past the count
// is neither started (false) nor read back as current (-1).
bool StartModelMotion(IKepObject* model, int motion, float position, unsigned blendMs);
int GetModelMotion(IKepObject* model);
