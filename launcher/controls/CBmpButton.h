#pragma once

#include "launcher/controls/CButton.h"
#include "launcher/controls/CToolTipCtrl.h"

// An owner-drawn button with a picture per state (normal, pressed, hover, disabled); pixels of
// the colour key show the parent's background behind the button.
class CBmpButton : public CButton
{
public:
    enum BitmapIndex
    {
        kNormal = 0,
        kPressed = 1,
        kHover = 2,
        kDisabled = 3
    };

    CBmpButton();
    ~CBmpButton() override;

    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    // Bitmap resource ids; 0 is none.
    void SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled, COLORREF colorKey);
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    // The picture for an owner-draw state: disabled over all, then pressed, then hover.
    static BitmapIndex ChooseBitmap(UINT itemState, bool hover);
    // Key pixels of picture show backdrop; both are width x height.
    static void Composite(HDC target, HBITMAP picture, HDC backdrop, int width, int height, COLORREF colorKey);

protected:
    const AfxMessageEntry* GetMessageMap() const override;

private:
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
    void FreeBackdrop();

    CToolTipCtrl m_toolTip;
    bool m_tracking;
    bool m_hover;
    bool m_transparent;
    HCURSOR m_cursor;
    HBITMAP m_bitmaps[4];
    int m_drawMode;
    int m_width;
    int m_height;
    RECT m_rectInParent;
    COLORREF m_colorKey;
    bool m_backdropCaptured;
    HDC m_backdropDc;
    HBITMAP m_backdropBitmap;
    HGDIOBJ m_backdropOldBitmap;
};
