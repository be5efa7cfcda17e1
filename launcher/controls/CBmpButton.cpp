/*
 * Draws a button from up to four bitmaps and lets the parent's background show through the colour
 * key. SetBitmaps must follow Create, since it restyles, sizes and locates the window.
 * OnEraseBkgnd copies the parent's pixels under the button; DrawItem, reached through the parent's
 * WM_DRAWITEM, saves the background once and composes the chosen picture over it. The hover and
 * leave handlers change m_hover and ask for a repaint.
 */
#include "launcher/controls/CBmpButton.h"

CBmpButton::CBmpButton()
    : m_tracking(false), m_hover(false), m_transparent(false),
      m_cursor(nullptr), m_bitmaps{ nullptr, nullptr, nullptr, nullptr }, m_drawMode(0), m_width(0),
      m_height(0), m_rectInParent{ 0, 0, 0, 0 }, m_colorKey(RGB(255, 0, 255)), m_backdropCaptured(false),
      m_backdropDc(nullptr), m_backdropBitmap(nullptr), m_backdropOldBitmap(nullptr)
{
}

CBmpButton::~CBmpButton()
{
    FreeBackdrop();
    for (HBITMAP bitmap : m_bitmaps)
    {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
}

void CBmpButton::FreeBackdrop()
{
    // A null DC means that no backdrop was captured, so there is nothing to free.
    if (m_backdropDc == nullptr)
        return;
    // A bitmap cannot be deleted while it is selected, so the DC's original one goes back first.
    SelectObject(m_backdropDc, m_backdropOldBitmap);
    DeleteObject(m_backdropBitmap);
    DeleteDC(m_backdropDc);
    m_backdropDc = nullptr;
    m_backdropCaptured = false;
}

const AfxMessageEntry* CBmpButton::GetMessageMap() const
{
    static const AfxMessageEntry map[] = {
        { WM_MOUSEMOVE, 0, AFX_HANDLER(&CBmpButton::OnMouseMove) },
        { WM_SETCURSOR, 0, AFX_HANDLER(&CBmpButton::OnSetCursor) },
        { WM_ERASEBKGND, 0, AFX_HANDLER(&CBmpButton::OnEraseBkgnd) },
        { WM_MOUSEHOVER, 0, AFX_HANDLER(&CBmpButton::OnMouseHover) },
        { WM_MOUSELEAVE, 0, AFX_HANDLER(&CBmpButton::OnMouseLeave) },
        { WM_CREATE, 0, AFX_HANDLER(&CBmpButton::OnCreate) },
        { WM_CTLCOLORBTN, 0, AFX_HANDLER(&CBmpButton::OnCtlColor) },
        AFX_MAP_END,
    };
    return map;
}

BOOL CBmpButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CButton::Create(caption, style, rect, parent, id);
}

void CBmpButton::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled, COLORREF colorKey)
{
    m_drawMode = 2;
    m_colorKey = colorKey;
    m_transparent = true;
    // With the owner-draw style the parent gets WM_DRAWITEM, which CDialog::Dispatch passes on to
    // DrawItem.
    SendMessage(BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    // The order matches BitmapIndex, so i is also the slot of the state.
    const UINT ids[4] = { normal, pressed, hover, disabled };
    for (int i = 0; i < 4; ++i)
    {
        if (ids[i] != 0)
            m_bitmaps[i] = static_cast<HBITMAP>(
                LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids[i]), IMAGE_BITMAP, 0, 0, 0));
    }
    if (m_bitmaps[kNormal] != nullptr)
    {
        BITMAP info;
        // The normal picture sets the size for all four states: a 96 x 24 bitmap makes a 96 x 24
        // button.
        GetObjectA(m_bitmaps[kNormal], sizeof(info), &info);
        m_width = info.bmWidth;
        m_height = info.bmHeight;
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Taken after the resize, because OnEraseBkgnd reads the parent's pixels at this position. The
    // two corners are mapped as two points from screen to parent coordinates.
    GetWindowRect(&m_rectInParent);
    MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&m_rectInParent), 2);
}

BOOL CBmpButton::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.m_hWnd != nullptr)
        m_toolTip.RelayEvent(msg);
    return CButton::PreTranslateMessage(msg);
}

CBmpButton::BitmapIndex CBmpButton::ChooseBitmap(UINT itemState, bool hover)
{
    if (itemState & ODS_DISABLED)
        return kDisabled;
    // A pressed button under the mouse has both ODS_SELECTED and hover set and gets kPressed.
    if (itemState & ODS_SELECTED)
        return kPressed;
    if (hover)
        return kHover;
    return kNormal;
}

void CBmpButton::Composite(HDC target, HBITMAP picture, HDC backdrop, int width, int height, COLORREF colorKey)
{
    HDC pictureDc = CreateCompatibleDC(target);
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);

    HDC colorDc = CreateCompatibleDC(target);
    HBITMAP colorBitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldColor = SelectObject(colorDc, colorBitmap);
    // The work is done on a copy, as the key pixels are blackened below and the picture must stay
    // intact.
    BitBlt(colorDc, 0, 0, width, height, pictureDc, 0, 0, SRCCOPY);

    // Set bits of the mask mark the key pixels.
    HDC maskDc = CreateCompatibleDC(target);
    HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, maskBitmap);
    // A blit from colour to monochrome sets the bit where the source equals its DC's background
    // colour, here the key, and clears it elsewhere.
    SetBkColor(colorDc, colorKey);
    BitBlt(maskDc, 0, 0, width, height, colorDc, 0, 0, SRCCOPY);

    // Colour copy AND NOT mask: key pixels black.
    SetBkColor(colorDc, RGB(255, 255, 255));
    // On the way back to colour, 0 bits take the text colour and 1 bits the background colour;
    // black and white keep the mask a pure bit pattern for the raster operation.
    SetTextColor(colorDc, RGB(0, 0, 0));
    BitBlt(colorDc, 0, 0, width, height, maskDc, 0, 0, 0x00220326);

    HDC compositeDc = CreateCompatibleDC(target);
    HBITMAP compositeBitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldComposite = SelectObject(compositeDc, compositeBitmap);
    BitBlt(compositeDc, 0, 0, width, height, backdrop, 0, 0, SRCCOPY);
    SetBkColor(compositeDc, RGB(255, 255, 255));
    SetTextColor(compositeDc, RGB(0, 0, 0));
    // AND keeps the backdrop at key pixels and blackens the rest; OR then adds the picture. Over a
    // backdrop of RGB(0, 0, 255) a key pixel stays RGB(0, 0, 255), while a picture pixel RGB(200,
    // 0, 0) goes through black to RGB(200, 0, 0).
    BitBlt(compositeDc, 0, 0, width, height, maskDc, 0, 0, SRCAND);
    BitBlt(compositeDc, 0, 0, width, height, colorDc, 0, 0, SRCPAINT);
    // Only the finished picture reaches the target, so the steps in between never show.
    BitBlt(target, 0, 0, width, height, compositeDc, 0, 0, SRCCOPY);

    SelectObject(compositeDc, oldComposite);
    DeleteObject(compositeBitmap);
    DeleteDC(compositeDc);
    SelectObject(maskDc, oldMask);
    DeleteObject(maskBitmap);
    DeleteDC(maskDc);
    SelectObject(colorDc, oldColor);
    DeleteObject(colorBitmap);
    DeleteDC(colorDc);
    SelectObject(pictureDc, oldPicture);
    DeleteDC(pictureDc);
}

void CBmpButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (static_cast<int>(drawItem->itemID) < 0)
        return;
    HBITMAP picture = m_bitmaps[ChooseBitmap(drawItem->itemState, m_hover)];
    if (picture == nullptr)
        return;
    HDC target = drawItem->hDC;
    if (!m_transparent)
    {
        HDC pictureDc = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(pictureDc, picture);
        BitBlt(target, 0, 0, m_width, m_height, pictureDc, 0, 0, SRCCOPY);
        SelectObject(pictureDc, old);
        DeleteDC(pictureDc);
        return;
    }
    // Captured on the first draw only, while the target holds the background without a picture; a
    // later draw could find an earlier picture there.
    if (!m_backdropCaptured)
    {
        m_backdropDc = CreateCompatibleDC(target);
        m_backdropBitmap = CreateCompatibleBitmap(target, m_width, m_height);
        m_backdropOldBitmap = SelectObject(m_backdropDc, m_backdropBitmap);
        BitBlt(m_backdropDc, 0, 0, m_width, m_height, target, 0, 0, SRCCOPY);
        m_backdropCaptured = true;
    }
    Composite(target, picture, m_backdropDc, m_width, m_height, m_colorKey);
}

LRESULT CBmpButton::OnMouseMove(WPARAM, LPARAM)
{
    // Tracking is a one-time request, so it is armed once per visit and again after OnMouseLeave
    // clears the flag. A failed request leaves the flag false, and the next move tries again.
    if (!m_tracking)
    {
        // A hover time of 1 ms lets WM_MOUSEHOVER follow almost at once.
        TRACKMOUSEEVENT track = { sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1 };
        m_tracking = TrackMouseEvent(&track) != FALSE;
    }
    return Default();
}

LRESULT CBmpButton::OnSetCursor(WPARAM, LPARAM)
{
    if (m_cursor != nullptr)
        SetCursor(m_cursor);
    return Default();
}

LRESULT CBmpButton::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    HWND parent = ::GetParent(m_hWnd);
    HDC parentDc = GetDC(parent);
    HDC memoryDc = CreateCompatibleDC(parentDc);
    HBITMAP memoryBitmap = CreateCompatibleBitmap(parentDc, m_width, m_height);
    HGDIOBJ old = SelectObject(memoryDc, memoryBitmap);
    // The parent's DC is read at the button's place in it, while the button's own DC starts at 0,
    // 0.
    BitBlt(memoryDc, 0, 0, m_width, m_height, parentDc, m_rectInParent.left, m_rectInParent.top, SRCCOPY);
    BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, m_width, m_height, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, old);
    DeleteObject(memoryBitmap);
    DeleteDC(memoryDc);
    ReleaseDC(parent, parentDc);
    return Default();
}

LRESULT CBmpButton::OnMouseHover(WPARAM, LPARAM)
{
    m_hover = true;
    // TRUE asks for an erase too, so OnEraseBkgnd renews the background before DrawItem.
    Invalidate(TRUE);
    return 0;
}

LRESULT CBmpButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_tracking = false;
    m_hover = false;
    Invalidate(TRUE);
    return 0;
}

LRESULT CBmpButton::OnCreate(WPARAM, LPARAM)
{
    return Default() == -1 ? -1 : 0;
}

LRESULT CBmpButton::OnCtlColor(WPARAM, LPARAM)
{
    return Default();
}
