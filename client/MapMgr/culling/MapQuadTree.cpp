/*
 * Marks the map tiles in view by walking a quadtree from its root and dropping each node, with all
 * below it, whose bounding sphere the view rejects. Build has to run before Update can mark
 * anything. The tree is the same for every map; the map's own size is applied only at the leaves.
 */
#include "client/MapMgr/culling/MapQuadTree.h"

#include "client/camera/CFrustum.h"

namespace
{

const float kTileSize = 10.0f;
// A node's square (half-diagonal 1.41 half-sides) fits in a sphere of 1.5 half-sides.
const float kRadiusFactor = 1.5f;

class FrustumVisibility : public IMapSphereVisibility
{
public:
    bool IsSphereVisible(const D3DXVECTOR3* centre, float radius, float farLimit) const override
    {
        return CFrustum::GetInstance()->IsSphereVisible(centre, radius, farLimit);
    }
};

}

MapQuadTree* MapQuadTree::GetInstance()
{
    static MapQuadTree instance;
    return &instance;
}

MapQuadTree::Node::Node(int position, int col, int row, int halfSize)
    : m_position(position), m_col(col), m_row(row), m_halfSize(halfSize)
{
    if (halfSize <= LeafHalfSize)
        return;
    const int childHalf = halfSize / 2;
    // The root, centred on 32 with half-size 32, gets children of half-size 16 centred on 16 or 48
    // along each axis.
    const int offsets[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    for (int child = 0; child < 4; ++child)
    {
        m_children[child].reset(
            new Node(child, col + offsets[child][0] * childHalf, row + offsets[child][1] * childHalf, childHalf));
    }
}

void MapQuadTree::Build()
{
    m_root.reset(new Node(0, RootCentre, RootCentre, RootHalfSize));
}

void MapQuadTree::Release()
{
    m_root.reset();
}

void MapQuadTree::Update(IMapTileVisibility* maps)
{
    FrustumVisibility view;
    Update(&view, maps);
}

void MapQuadTree::Update(const IMapSphereVisibility* view, IMapTileVisibility* maps)
{
    // Cleared ahead of the early return, so without a tree or a map no tile stays marked from an
    // earlier update.
    maps->ClearVisibleTiles();
    if (m_root == nullptr || !maps->HasCurrentMap())
        return;
    int width = 0;
    int height = 0;
    maps->GetTileGridSize(&width, &height);
    m_root->Visit(view, maps, width, height);
}

void MapQuadTree::Node::Visit(const IMapSphereVisibility* view, IMapTileVisibility* maps, int width, int height) const
{
    // Rows run toward negative z. The root's sphere gets a radius of 32 * 10 * 1.5 = 480.
    const D3DXVECTOR3 centre(kTileSize * static_cast<float>(m_col), 0.0f, -kTileSize * static_cast<float>(m_row));
    if (!view->IsSphereVisible(&centre, static_cast<float>(m_halfSize) * kTileSize * kRadiusFactor, 0.0f))
        return;
    if (m_children[0] != nullptr)
    {
        for (const std::unique_ptr<Node>& child : m_children)
            child->Visit(view, maps, width, height);
        return;
    }
    // The upper bounds are left out, so neighbouring leaves share no tile: a leaf centred on
    // column 4 covers columns 0 to 7.
    for (int row = m_row - m_halfSize; row < m_row + m_halfSize; ++row)
    {
        for (int col = m_col - m_halfSize; col < m_col + m_halfSize; ++col)
        {
            if (col >= 0 && row >= 0 && col < width && row < height)
                maps->MarkTileVisible(col, row);
        }
    }
}
