#pragma once

#include "engine/include/KepPlatform.h"

#include <memory>

// The current map as the tree marks its tiles in view: MapMgr's.
class IMapTileVisibility
{
public:
    virtual ~IMapTileVisibility() = default;
    virtual void ClearVisibleTiles() = 0;
    virtual bool HasCurrentMap() const = 0;
    // Tiles across and down of the current map; the outputs unchanged without one.
    virtual void GetTileGridSize(int* width, int* height) const = 0;
    virtual void MarkTileVisible(int col, int row) = 0;
};

// The sphere test the tree asks of the view: CFrustum's in the game.
class IMapSphereVisibility
{
public:
    virtual ~IMapSphereVisibility() = default;
    // farLimit 0: the frustum's default far limit.
    virtual bool IsSphereVisible(const D3DXVECTOR3* centre, float radius, float farLimit) const = 0;
};

// A fixed quadtree over 64 x 64 tiles that marks the current map's tiles in view each frame:
// three levels of inner nodes (half-sizes 32, 16, 8) over 64 leaves of 8 x 8 tiles.
class MapQuadTree
{
public:
    enum
    {
        RootCentre = 32,
        RootHalfSize = 32,
        LeafHalfSize = 4
    };

    static MapQuadTree* GetInstance();

    void Build();
    void Release();
    bool IsBuilt() const { return m_root != nullptr; }
    // Against CFrustum's view.
    void Update(IMapTileVisibility* maps);
    // Clears the maps' current map and marks what the tree finds in view.
    void Update(const IMapSphereVisibility* view, IMapTileVisibility* maps);

private:
    struct Node
    {
        Node(int position, int col, int row, int halfSize);
        void Visit(const IMapSphereVisibility* view, IMapTileVisibility* maps, int width, int height) const;

        int m_position;
        int m_col;
        int m_row;
        int m_halfSize;
        std::unique_ptr<Node> m_children[4];
    };

    MapQuadTree() = default;

    std::unique_ptr<Node> m_root;
};
