#pragma once

#include "client/gui/widgets/base/KepBase.h"

// A node of the GUI tree: a parent, a chain of children in insertion order, the per-frame
// Update and Render walks and the flags that decide who takes part in them. Dialogs and controls
// derive from it and keep these virtual operations first, in this order.
class KepGameObj : public KepBase
{
public:
    KepGameObj();
    ~KepGameObj() override;

    // Stores the parent without linking into its chain.
    virtual bool Create(KepGameObj* parent);
    // This node and every child, whatever their flags.
    virtual void ResetStateTime();
    virtual void SetActive(bool active);
    virtual void SetPaused(bool paused);
    virtual void SetVisible(bool visible);
    // Updates every active, unpaused child; false when any of them answered false.
    virtual bool Update(float elapsedSeconds);
    // Renders every active, visible child.
    virtual void Render();

    void Show(bool on);
    // With addRef the parent takes a reference of its own; without, it takes over the caller's.
    void AddChild(KepGameObj* child, bool addRef);

    KepGameObj* GetParent() const { return m_parent; }
    KepGameObj* GetFirstChild() const { return m_firstChild; }
    KepGameObj* GetNextSibling() const { return m_nextSibling; }
    bool IsCreated() const { return m_created; }
    bool IsActive() const { return m_active; }
    bool IsPaused() const { return m_paused; }
    bool IsVisible() const { return m_visible; }
    float GetStateTime() const { return m_stateTime; }
    float GetLastElapsed() const { return m_lastElapsed; }

protected:
    void ReleaseChild(KepGameObj* child);

    KepGameObj* m_parent;
    KepGameObj* m_firstChild;
    KepGameObj* m_nextSibling;
    bool m_created;
    bool m_active;
    bool m_paused;
    bool m_visible;
    float m_stateTime;
    float m_lastElapsed;
};
