/*
 * Lets the user turn a 3D model by dragging and makes room for its drawing between the GUI's 2D
 * batches. A press inside the control starts a drag, moves add to m_rotation, and the release ends
 * it; the drawing itself is left to RenderModel of the derived class.
 */
#include "client/gui/windows/CGuiModelViewControl.h"

namespace
{

const float FullTurn = 6.28f;

}

CGuiModelViewControl::CGuiModelViewControl(KepGuiDialog* owningLayout, int typeId)
    : CGuiCustomControl(owningLayout, typeId), m_animate(true), m_dragRotation(true), m_dragging(false),
      m_lastMouseX(0), m_lastMouseY(0), m_rotation(0.0f)
{
}

bool CGuiModelViewControl::OnInit()
{
    m_rotation = 0.0f;
    return true;
}

bool CGuiModelViewControl::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    if (!GetEnabled() || !IsVisible())
        return false;
    if (m_dragRotation)
    {
        if (message == WM_LBUTTONDOWN && ContainsPoint(x, y))
        {
            m_dragging = true;
            // Capture keeps moves and the release coming to the engine window when the cursor
            // leaves it during a drag.
            SetCapture(GetEngineWindow());
            if (!HasFocus())
                KepGuiDialog::RequestFocus(this);
            m_lastMouseX = x;
            m_lastMouseY = y;
            return true;
        }
        if (message == WM_LBUTTONUP && m_dragging)
        {
            m_dragging = false;
            ReleaseCapture();
            // The view never holds the focus itself: a control of its own layout that has it (a
            // name box beside the model) keeps it; one elsewhere gives it up, as after a button.
            KepGuiControl* focus = KepGuiDialog::GetFocusControl();
            if (focus == nullptr || !focus->IsInDialog(m_dialog))
                KepGuiDialog::ClearFocus();
            return true;
        }
        if (message == WM_MOUSEMOVE && m_dragging && m_width > 0)
        {
            // A move adds only the distance since the last one: 50 pixels on a 200 wide control
            // add 50 * 6.28 / 200 = 1.57, a quarter turn. The angle is not wrapped, so it can grow
            // past a full turn or fall below zero.
            m_rotation += static_cast<float>(x - m_lastMouseX) * FullTurn / static_cast<float>(m_width);
            m_lastMouseX = x;
            m_lastMouseY = y;
        }
    }
    return CGuiCustomControl::HandleMouse(message, x, y, wParam, lParam);
}

void CGuiModelViewControl::OnMouseLeave()
{
    m_dragging = false;
}

void CGuiModelViewControl::Render()
{
    if (m_debugFrame && m_dialog != nullptr)
        m_dialog->DrawRect(&m_boundingBox, DebugFrameColor, true);
    // The sprite batch has to be closed before 3D drawing, and the layout's 2D states put back
    // after it for whatever the layout draws next.
    if (m_dialog != nullptr)
        m_dialog->EndSpriteBatch();
    RenderModel();
    if (m_dialog != nullptr)
        m_dialog->ApplyRenderStates();
}

RECT CGuiModelViewControl::GetScreenRect() const
{
    RECT screen = m_boundingBox;
    if (m_dialog != nullptr)
        OffsetRect(&screen, m_dialog->GetX() + m_dialog->GetOriginX(), m_dialog->GetY() + m_dialog->GetOriginY());
    return screen;
}
