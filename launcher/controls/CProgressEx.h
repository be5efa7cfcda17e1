#pragma once

#include "launcher/controls/CProgressCtrl.h"

#include <string>

// A progress bar that draws itself: mode 1 the standard control, 2 a two-colour bar with a
// centred caption, 3 a tiled bitmap inside an unpainted 1-pixel ring.
class CProgressEx : public CProgressCtrl
{
public:
    CProgressEx();
    ~CProgressEx() override;

    void SetDrawMode(int mode) { m_drawMode = mode; }
    int GetDrawMode() const { return m_drawMode; }
    void SetTileBitmap(UINT resourceId);
    // Takes ownership of bitmap.
    void SetTileBitmap(HBITMAP bitmap);
    // A value outside the bounds is ignored; the stored position goes to the control.
    int SetPos(int position) override;
    int GetPos() const { return m_position; }
    // Mode 2 or 3 drawing of the client rectangle rect onto dc.
    void Paint(HDC dc, const RECT& rect);

protected:
    const AfxMessageEntry* GetMessageMap() const override;

private:
    LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    void PaintTwoColours(HDC dc, const RECT& filled, const RECT& empty, const RECT& whole, double fraction);
    void PaintTiles(HDC dc, RECT filled, RECT empty, const RECT& whole);

    HBITMAP m_tileBitmap;
    int m_tileHeight;
    int m_tileWidth;
    int m_lower;
    int m_upper;
    int m_position;
    int m_drawMode;
    COLORREF m_backgroundColor;
    COLORREF m_barColor;
    COLORREF m_textOverBarColor;
    COLORREF m_textOverBackgroundColor;
    std::string m_caption;
};
