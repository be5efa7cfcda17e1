/*
 * Keeps a GUI tree as singly linked sibling chains and walks it recursively. A parent holds one
 * reference to each child from AddChild on and gives it back in its destructor. Update and Render
 * pass from parent to child, so a child that is skipped takes its whole subtree with it.
 */
#include "client/gui/widgets/base/KepGameObj.h"

KepGameObj::KepGameObj()
    : m_parent(nullptr), m_firstChild(nullptr), m_nextSibling(nullptr), m_created(false), m_active(true),
      m_paused(false), m_visible(true), m_stateTime(0.0f), m_lastElapsed(0.0f)
{
}

KepGameObj::~KepGameObj()
{
    // Children A, B, C are released as C, B, A. Each is unlinked before its Release, so the chain
    // never holds a node that may be gone.
    if (m_firstChild == nullptr)
        return;
    // The later siblings go from the last back to the second, then the first.
    while (m_firstChild->m_nextSibling != nullptr)
    {
        KepGameObj* beforeLast = m_firstChild;
        while (beforeLast->m_nextSibling->m_nextSibling != nullptr)
            beforeLast = beforeLast->m_nextSibling;
        KepGameObj* last = beforeLast->m_nextSibling;
        beforeLast->m_nextSibling = nullptr;
        ReleaseChild(last);
    }
    KepGameObj* first = m_firstChild;
    m_firstChild = nullptr;
    ReleaseChild(first);
}

void KepGameObj::ReleaseChild(KepGameObj* child)
{
    // A child that someone else still holds outlives this node: it must not point back at it.
    child->m_parent = nullptr;
    child->Release();
}

bool KepGameObj::Create(KepGameObj* parent)
{
    m_parent = parent;
    m_created = true;
    return true;
}

void KepGameObj::ResetStateTime()
{
    m_stateTime = 0.0f;
    for (KepGameObj* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        child->ResetStateTime();
}

void KepGameObj::SetActive(bool active)
{
    m_active = active;
}

void KepGameObj::SetPaused(bool paused)
{
    m_paused = paused;
}

void KepGameObj::SetVisible(bool visible)
{
    m_visible = visible;
}

bool KepGameObj::Update(float elapsedSeconds)
{
    m_lastElapsed = elapsedSeconds;
    bool allSucceeded = true;
    for (KepGameObj* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
    {
        // Pausing stops updates only; Render does not look at m_paused.
        if (!child->m_active || child->m_paused)
            continue;
        // A failure is remembered but does not keep the later siblings from their update.
        if (!child->Update(elapsedSeconds))
            allSucceeded = false;
    }
    return allSucceeded;
}

void KepGameObj::Render()
{
    for (KepGameObj* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
    {
        if (child->m_active && child->m_visible)
            child->Render();
    }
}

void KepGameObj::Show(bool on)
{
    SetActive(on);
    SetVisible(on);
}

// Appends at the end, which makes insertion order the update and drawing order. The child must not
// be in another chain, since its m_nextSibling is kept as it is.
void KepGameObj::AddChild(KepGameObj* child, bool addRef)
{
    if (child == nullptr)
        return;
    child->m_parent = this;
    if (m_firstChild == nullptr)
    {
        m_firstChild = child;
    }
    else
    {
        KepGameObj* last = m_firstChild;
        while (last->m_nextSibling != nullptr)
            last = last->m_nextSibling;
        last->m_nextSibling = child;
    }
    if (addRef)
        child->AddRef();
}
