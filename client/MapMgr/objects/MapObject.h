#pragma once

#include "client/config/MapCell.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

class IKepEngine;
class IKepObject;
class IKepStream;
class IMapFloor;
class IMapFocus;
// A character's keys and buttons for the frame; only characters read it.
struct MapInputRecord;

// A sphere the mouse picks an object by; its centre follows the object on x and z.
struct MapPickSphere
{
    float m_x;
    float m_y;
    float m_z;
    float m_radius;
};

// Something standing on a map's cell grid (5-unit cells; cell (col, row) at x = 5 col,
// z = -5 row, so north is +z and east +x): one engine model with its motions, where it stands and
// faces, its pick spheres and where it shows on the 1024 x 768 screen.
class MapObject
{
public:
    // The map's own kinds: 0 start point, 2 plain object, 3 event NPC. Characters use 0 for the
    // local player and 1 for one driven by the network.
    enum
    {
        KindStartPoint = 0,
        KindRemote = 1,
        KindPlain = 2,
        KindEventNpc = 3
    };
    enum
    {
        ActorNone = -1,
        ActorCharacter = 0,
        ActorMonster = 1,
        ActorItemBox = 2
    };
    enum
    {
        MotionDeath = 7,
        MotionChatIdle = 11,
        MotionChatRun = 12
    };
    // Effect 14 of the match's effect table, played when a one-shot motion with the end effect ends.
    enum
    {
        kEndEffect = 14
    };
    static constexpr float kCellSize = kMapCellSize;
    static constexpr int kModelFileChars = 511;

    MapObject();
    virtual ~MapObject();

    // A null name succeeds and loads nothing. The player-resource table is asked first (it knows
    // the characters' and NPCs' animation lists), then the engine makes the mesh plainly. False
    // without an engine or when no model results.
    virtual bool LoadModel(const char* fileName);
    virtual void ReleaseModel();
    // dt in seconds; input may be null.
    virtual void Update(const MapInputRecord* input, float dt);
    virtual void Render();
    virtual void RenderTranslucent();
    virtual void RenderHeldItem() {}
    virtual void RenderHeldItemTranslucent() {}

    // The model file a placed object kept from the object resource list, loaded.
    bool LoadKeptModel() { return LoadModel(m_modelFile.c_str()); }

    // Stores the cell and moves the object onto it (the height is kept).
    void SetCell(int col, int row);
    void GetCell(int* col, int* row) const;
    // A placed-object record of a map file: col, row, scale, facing x, y, z. False, with nothing
    // changed, when the stream ends first.
    bool ReadPlacement(IKepStream* stream);

    void SetModelFile(const char* fileName);
    const std::string& GetModelFile() const { return m_modelFile; }
    IKepObject* GetModel() const { return m_model; }
    void SetMap(IMapFloor* map) { m_map = map; }
    IMapFloor* GetMap() const { return m_map; }
    // The maps as a whole as the object's map answers them; the stand-in off every map.
    IMapFocus* GetFocus() const;

    // A sphere of radius 3 at height 4; with count 2 one more at height 6.5.
    void AddPickSpheres(int count);
    const std::vector<MapPickSphere>& GetPickSpheres() const { return m_pickSpheres; }
    bool IsHitByRay(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin) const;

    // The motion number is the model's animation index; the model starts it at the next Update.
    void SetMotion(int motion, float startPosition, int blendMs);
    int GetRequestedMotion() const { return m_requestedMotion; }
    int GetAppliedMotion() const { return m_appliedMotion; }
    float GetAnimProgress() const;
    bool IsOneShot() const { return m_oneShot != 0; }
    bool IsDead() const { return m_dead != 0; }
    void SetEndEffect(bool on, float scale);
    bool HasEndEffect() const { return m_endEffect != 0; }

    // The position on the 1024 x 768 screen in whole pixels, z the projected depth.
    void WorldToScreen(D3DXVECTOR3* out) const;
    // The point 12 units above the object, not cut to pixels; z <= 0 lies behind the camera.
    void GetNameTagScreenPos(D3DXVECTOR3* out) const;

    // The neighbouring cell in front, of the eight around the object's cell.
    void GetFacingCell(int* col, int* row) const;
    // True when the facing's sector is one of the four diagonals.
    bool GetCellAhead(int* col, int* row, int distance) const;
    // Turns the facing about the vertical axis by angle radians.
    void TurnBy(float angle);
    static bool MatchesDirection(const D3DXVECTOR3* a, const D3DXVECTOR3* b);

    const D3DXMATRIX& GetPlacement() const { return m_placement; }
    // The engine the objects load and draw through; null before start-up hands it down.
    static IKepEngine* GetEngine();

    int m_kind;
    int m_actorType;
    // Other movers may not enter a blocking object's cell.
    bool m_blocks;
    D3DXVECTOR3 m_position;
    // A unit vector; south (0, 0, -1) unless placed otherwise.
    D3DXVECTOR3 m_facing;
    float m_scale;
    int16_t m_objectId;

protected:
    // The cell alone, the position left where it is (a walker rounds its position to a cell).
    void StoreCell(int col, int row)
    {
        m_cellCol = col;
        m_cellRow = row;
    }
    // Builds the placement and world matrices and draws the model; nothing without a model.
    void RenderModel();
    void Project(const D3DXVECTOR3& point, D3DXVECTOR3* out) const;

    IMapFloor* m_map;
    IKepObject* m_model;
    D3DXMATRIX m_placement;
    int m_requestedMotion;
    int m_appliedMotion;
    int m_blendMs;
    float m_startPosition;
    uint8_t m_oneShot;
    uint8_t m_endEffect;
    float m_endEffectScale;
    uint8_t m_dead;
    std::vector<MapPickSphere> m_pickSpheres;

private:
    MapObject(const MapObject&) = delete;
    MapObject& operator=(const MapObject&) = delete;

    void PlayMotionSound(int motion) const;

    std::string m_modelFile;
    int m_cellCol;
    int m_cellRow;
};
