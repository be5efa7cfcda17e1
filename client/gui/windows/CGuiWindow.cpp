/*
 * Keeps a tree of windows with rectangles relative to their parents and walks it for drawing, hit
 * testing and focus. Children are stored by ascending layer; drawing runs forward through the list
 * and hit testing backward, so what is drawn on top is hit first. The tree holds plain pointers
 * and deletes none of them, so a child must leave through RemoveChild before it is destroyed.
 */
#include "client/gui/windows/CGuiWindow.h"

#include <algorithm>
#include <cstring>

CGuiWindow::CGuiWindow()
    : m_id(0), m_layer(0), m_name(), m_rect(), m_parent(nullptr), m_inputEnabled(true), m_open(true), m_hasFocus(false),
      m_movable(false)
{
}

CGuiWindow::~CGuiWindow()
{
}

void CGuiWindow::GainFocus()
{
    m_hasFocus = true;
    OnFocusIn();
}

void CGuiWindow::LoseFocus()
{
    // The flag falls before the parent is told, so a parent that asks HasFocus in OnNotify gets
    // false.
    m_hasFocus = false;
    if (m_parent != nullptr)
        m_parent->OnNotify(NotifyChildLostFocus, nullptr, 0);
    OnFocusOut();
}

void CGuiWindow::Create(CGuiWindow* parent, CGuiRect rect, int id)
{
    // A window that has a parent keeps it: a second Create changes neither its rectangle nor its
    // id.
    if (m_parent != nullptr)
        return;
    m_parent = parent;
    m_rect = rect;
    m_id = id;
    if (parent != nullptr)
        parent->AddChild(this);
}

void CGuiWindow::Render()
{
    if (!m_open)
        return;
    // A copy: a child's drawing may bring a window to the front.
    std::vector<CGuiWindow*> children = m_children;
    for (CGuiWindow* child : children)
    {
        if (child->m_open)
            child->Render();
    }
}

void CGuiWindow::Move(int dx, int dy)
{
    if (!m_movable)
        return;
    m_rect = m_rect + CGuiPoint(dx, dy);
    OnMoved(m_id, CGuiPoint(dx, dy));
}

void CGuiWindow::CenterInParent()
{
    if (m_parent == nullptr)
        return;
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    // Relative to the parent, whose own position plays no part: a width of 200 in a parent of 800
    // gives left 300.
    const int left = (m_parent->m_rect.Width() - width) / 2;
    const int top = (m_parent->m_rect.Height() - height) / 2;
    m_rect = CGuiRect(left, top, left + width, top + height);
}

void CGuiWindow::BringToFront()
{
    m_open = true;
    if (m_parent != nullptr)
        m_parent->BringChildToFront(this);
}

void CGuiWindow::SetName(const char* name)
{
    m_name[0] = '\0';
    if (name == nullptr)
        return;
    std::strncpy(m_name, name, NameSize - 1);
    m_name[NameSize - 1] = '\0';
}

bool CGuiWindow::IsInputEnabled() const
{
    // The root's own switch is never consulted.
    for (const CGuiWindow* window = this; window->m_parent != nullptr; window = window->m_parent)
    {
        if (!window->m_inputEnabled)
            return false;
    }
    return true;
}

CGuiRect CGuiWindow::GetScreenRect() const
{
    if (m_parent == nullptr)
        return m_rect;
    const CGuiRect parentRect = m_parent->GetScreenRect();
    return m_rect + CGuiPoint(parentRect.left, parentRect.top);
}

CGuiWindow* CGuiWindow::HitTest(int x, int y)
{
    if (!m_open)
        return nullptr;
    // Children are asked before the window's own rectangle is tested, so a child that reaches
    // outside its parent can still be hit there.
    for (auto child = m_children.rbegin(); child != m_children.rend(); ++child)
    {
        CGuiWindow* hit = (*child)->HitTest(x, y);
        if (hit != nullptr)
            return hit;
    }
    const CGuiRect screen = GetScreenRect();
    // The right and bottom edges count as inside, so a point on an edge shared by two siblings
    // goes to the one drawn later.
    if (x >= screen.left && x <= screen.right && y >= screen.top && y <= screen.bottom)
        return this;
    return nullptr;
}

void CGuiWindow::AddChild(CGuiWindow* child)
{
    if (child == nullptr)
        return;
    m_children.push_back(child);
    SortChildren();
}

void CGuiWindow::RemoveChild(CGuiWindow* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    SortChildren();
}

void CGuiWindow::BringChildToFront(CGuiWindow* child)
{
    // The ancestors rise first, so the whole branch comes forward and not just this child among
    // its siblings.
    if (m_parent != nullptr)
        m_parent->BringChildToFront(this);
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    m_children.push_back(child);
    SortChildren();
}

void CGuiWindow::SortChildren()
{
    // Being stable, the sort leaves a child just appended last within its own layer and below
    // higher ones. SetLayer does not sort; a new layer takes effect at the next add, remove or
    // raise.
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const CGuiWindow* a, const CGuiWindow* b) { return a->m_layer < b->m_layer; });
}
