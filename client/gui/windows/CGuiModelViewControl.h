#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

// A custom control that draws a 3D model in its rectangle instead of an inner layout; dragging
// with the left button across its full width turns the model once round (6.28 radians).
class CGuiModelViewControl : public CGuiCustomControl
{
public:
    static const unsigned DebugFrameColor = 0x50000000;

    CGuiModelViewControl(KepGuiDialog* owningLayout, int typeId);

    void Render() override;
    bool OnInit() override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave() override;
    // Runs with the GUI's sprite batch closed; must leave the device so that the owning layout
    // can put its 2D states back.
    virtual void RenderModel() = 0;

    float GetRotation() const { return m_rotation; }
    bool IsDragging() const { return m_dragging; }
    void SetAnimate(bool animate) { m_animate = animate; }
    bool GetAnimate() const { return m_animate; }
    void SetDragRotation(bool enabled) { m_dragRotation = enabled; }

protected:
    // The control's rectangle on the screen: its box moved by the owning layout's place.
    RECT GetScreenRect() const;

    bool m_animate;
    bool m_dragRotation;
    bool m_dragging;
    int m_lastMouseX;
    int m_lastMouseY;
    float m_rotation;
};
