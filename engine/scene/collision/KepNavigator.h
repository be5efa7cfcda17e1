#pragma once

#include "engine/include/IKepNavigator.h"

class KepNavigationMesh;
struct KepNavCell;

// An agent on a navigation mesh it does not own; the mesh must outlive it.
class KepNavigator : public IKepNavigator
{
public:
    KepNavigator();
    ~KepNavigator() override;

    void SetMesh(KepNavigationMesh* mesh) { m_mesh = mesh; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    KepNavCell* GetCell() const { return m_cell; }

    // --- IKepNavigator
    void Reset() override {}
    int SetPosition(const D3DXVECTOR3* position) override;
    int Query(void*) override { return 0; }

private:
    KepNavigator(const KepNavigator&) = delete;
    KepNavigator& operator=(const KepNavigator&) = delete;

    KepNavigationMesh* m_mesh;
    KepNavCell* m_cell;
    D3DXVECTOR3 m_position;
};
