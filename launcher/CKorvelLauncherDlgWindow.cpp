#include "launcher/CKorvelLauncherDlg.h"

#include "launcher/LauncherMessageText.h"
#include "launcher/PostingLauncherWindow.h"

#include <process.h>

#include <ctime>

namespace
{

const UINT kIconId = 128;
const UINT kTileBitmapId = 144;
const UINT kBackgroundBitmapId = 167;
const UINT_PTR kProgressTimer = 1;
const COLORREF kColorKey = RGB(255, 0, 255);
const DWORD kButtonStyle = 0x5000000B;

struct ButtonLayout
{
    UINT id;
    RECT rect;
    UINT bitmaps[4];
};

const ButtonLayout kButtons[3] = {
    { 1031, { 430, 445, 513, 471 }, { 163, 164, 165, 166 } },
    { 1032, { 617, 13, 631, 28 }, { 155, 156, 157, 0 } },
    { 1033, { 530, 445, 613, 471 }, { 160, 161, 162, 0 } },
};

// The dialog units the picture, the texts and the buttons were laid out with: 4 across are 7
// pixels, 8 down 16 (10-point Arial on a 96-dpi Windows screen). In them the bars run between the
// text rows and end where the EXIT button does, and the notice ends above the title row.
const int kPictureBaseX = 7;
const int kPictureBaseY = 16;
const int kTemplateControls[3] = { CKorvelLauncherDlg::kUpperBarId, CKorvelLauncherDlg::kLowerBarId,
                                   CKorvelLauncherDlg::kBrowserId };

// A position or length in pixels of `machine` pixels to `units` dialog units, in the picture's
// pixels of `picture` to as many units. The way back to units is exact while a unit is at least a
// pixel, as the controls were placed by rounding units to pixels.
int ToPicture(int pixels, int units, int machine, int picture)
{
    return MulDiv(MulDiv(pixels, units, machine), picture, units);
}

const RECT kTextRects[4] = {
    { 130, 15, 250, 35 },
    { 145, 443, 400, 460 },
    { 27, 409, 450, 421 },
    { 27, 374, 150, 388 },
};

}

const AfxMessageEntry* CKorvelLauncherDlg::GetMessageMap() const
{
    static const AfxMessageEntry map[] = {
        { WM_PAINT, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnPaint) },
        { WM_QUERYDRAGICON, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnQueryDragIcon) },
        { WM_TIMER, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnTimer) },
        { WM_DESTROY, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnDestroy) },
        { WM_CTLCOLORSTATIC, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnCtlColor) },
        { WM_COMMAND, kStartButtonId, AFX_HANDLER(&CKorvelLauncherDlg::OnStartButton) },
        { WM_COMMAND, kCloseButtonId, AFX_HANDLER(&CKorvelLauncherDlg::OnStopCommand) },
        { WM_COMMAND, kExitButtonId, AFX_HANDLER(&CKorvelLauncherDlg::OnStopCommand) },
        // Enter and Escape ask for a stop like the buttons: the worker ends the dialog.
        { WM_COMMAND, IDOK, AFX_HANDLER(&CKorvelLauncherDlg::OnStopCommand) },
        { WM_COMMAND, IDCANCEL, AFX_HANDLER(&CKorvelLauncherDlg::OnStopCommand) },
        { WM_CLOSE, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnClose) },
        { WM_ERASEBKGND, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnEraseBkgnd) },
        { WM_NCHITTEST, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnNcHitTest) },
        { PostingLauncherWindow::kTotalBar, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerTotalBar) },
        { PostingLauncherWindow::kFileBar, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerFileBar) },
        { PostingLauncherWindow::kInvalidateTexts, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerInvalidateTexts) },
        { PostingLauncherWindow::kStartTimer, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerStartTimer) },
        { PostingLauncherWindow::kEnableStart, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerEnableStart) },
        { PostingLauncherWindow::kWorkerDone, 0, AFX_HANDLER(&CKorvelLauncherDlg::OnWorkerClose) },
        AFX_MAP_END,
    };
    return map;
}

void CKorvelLauncherDlg::DoDataExchange()
{
    PlaceTemplateControls();
    m_upperBar.SubclassDlgItem(kUpperBarId, this);
    m_lowerBar.SubclassDlgItem(kLowerBarId, this);
    m_browser.Create(GetDlgItem(kBrowserId));
}

BOOL CKorvelLauncherDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIconId));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    SetWindowText("Korvel Launcher");
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, GetWindowLongPtrA(m_hWnd, GWL_STYLE) | WS_SYSMENU);
    m_background = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kBackgroundBitmapId), IMAGE_BITMAP, 0, 0, 0));
    FitClientToBackground();
    SetRoundRegion();
    GetClientRect(&m_clientRect);

    if (m_ownWindow)
    {
        m_postingWindow.reset(new PostingLauncherWindow(m_hWnd));
        m_window = m_postingWindow.get();
    }
    if (StartUp() != kStartWorker)
    {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    InitProgressBars();
    CreateButtons();
    m_browser.Navigate(m_noticeUrl.c_str(), nullptr, nullptr, nullptr, nullptr);
    UpdateProgress();
    StartWorker();
    return FALSE;
}

void CKorvelLauncherDlg::FitClientToBackground()
{
    // Dialog units follow the system's font metrics; the picture and the pixel positions of
    // the buttons and texts do not.
    BITMAP info;
    if (m_background == nullptr || GetObjectA(m_background, sizeof(info), &info) == 0)
        return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKorvelLauncherDlg::PlaceTemplateControls()
{
    // The template's controls come out in this machine's dialog units, the picture and the texts
    // do not: another font or screen resolution moves the bars onto the texts and the notice and
    // the bars past the window's edge. Each control goes back to its template units and from
    // there to the picture's pixels.
    RECT base = { 0, 0, 4, 8 };
    if (!MapDialogRect(m_hWnd, &base) || base.right < 4 || base.bottom < 8)
        return;
    for (int id : kTemplateControls)
    {
        HWND control = ::GetDlgItem(m_hWnd, id);
        RECT rect;
        if (control == nullptr || !::GetWindowRect(control, &rect))
            continue;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowPos(control, nullptr, ToPicture(rect.left, 4, base.right, kPictureBaseX),
                       ToPicture(rect.top, 8, base.bottom, kPictureBaseY),
                       ToPicture(rect.right - rect.left, 4, base.right, kPictureBaseX),
                       ToPicture(rect.bottom - rect.top, 8, base.bottom, kPictureBaseY), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CKorvelLauncherDlg::SetRoundRegion()
{
    RECT rect;
    GetClientRect(&rect);
    HRGN region = CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, 15, 15);
    SetWindowRgn(m_hWnd, region, TRUE);
}

void CKorvelLauncherDlg::InitProgressBars()
{
    CProgressEx* bars[2] = { &m_upperBar, &m_lowerBar };
    for (CProgressEx* bar : bars)
    {
        bar->SetDrawMode(3);
        bar->SetTileBitmap(kTileBitmapId);
    }
}

void CKorvelLauncherDlg::CreateButtons()
{
    CBmpButton* buttons[3] = { &m_startButton, &m_closeButton, &m_exitButton };
    for (int i = 0; i < 3; ++i)
    {
        const ButtonLayout& layout = kButtons[i];
        buttons[i]->Create("", kButtonStyle, layout.rect, this, layout.id);
        buttons[i]->SetBitmaps(layout.bitmaps[0], layout.bitmaps[1], layout.bitmaps[2], layout.bitmaps[3], kColorKey);
    }
    m_startButton.EnableWindow(FALSE);
}

void CKorvelLauncherDlg::StartWorker()
{
    m_workerHandle =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CKorvelLauncherDlg::PatchThreadProc, this, 0, nullptr));
    if (m_workerHandle == nullptr)
        EndDialog(IDCANCEL);
}

void CKorvelLauncherDlg::JoinWorker()
{
    if (m_workerHandle == nullptr)
        return;
    // The worker reads this dialog's members until it ends: stop it and wait.
    OnStop();
    WaitForSingleObject(m_workerHandle, INFINITE);
    CloseHandle(m_workerHandle);
    m_workerHandle = nullptr;
}

void CKorvelLauncherDlg::PaintBackground(HDC dc)
{
    if (m_background == nullptr)
        return;
    HDC memoryDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memoryDc, m_background);
    BitBlt(dc, 0, 0, m_clientRect.right - m_clientRect.left, m_clientRect.bottom - m_clientRect.top, memoryDc, 0, 0,
           SRCCOPY);
    SelectObject(memoryDc, old);
    DeleteDC(memoryDc);
}

void CKorvelLauncherDlg::DrawStatusTexts(HDC dc)
{
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, RGB(255, 255, 255));
    struct Line
    {
        int x;
        int y;
        std::string text;
    };
    const Line lines[] = {
        { 27, 444, LauncherMessageText(18) }, { 27, 375, TitleText() },   { 27, 408, DetailText() },
        { 145, 444, ByteLineText() },         { 130, 15, VersionText() },
    };
    for (const Line& line : lines)
    {
        if (!line.text.empty())
            TextOutA(dc, line.x, line.y, line.text.c_str(), static_cast<int>(line.text.size()));
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

LRESULT CKorvelLauncherDlg::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (IsIconic())
    {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
        RECT rect;
        GetClientRect(&rect);
        int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, m_icon);
    }
    else
    {
        PaintBackground(dc);
        DrawStatusTexts(dc);
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CKorvelLauncherDlg::OnQueryDragIcon(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_icon);
}

LRESULT CKorvelLauncherDlg::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam == kProgressTimer)
        OnProgressTick(static_cast<long long>(std::time(nullptr)));
    return Default();
}

LRESULT CKorvelLauncherDlg::OnDestroy(WPARAM, LPARAM)
{
    JoinWorker();
    ClearClientList();
    ClearServerList();
    m_browser.Destroy();
    // The worker is gone: nothing may post to the window any more.
    if (m_postingWindow)
        m_window = m_ownWindow.get();
    return Default();
}

LRESULT CKorvelLauncherDlg::OnCtlColor(WPARAM wParam, LPARAM)
{
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

LRESULT CKorvelLauncherDlg::OnStartButton(WPARAM, LPARAM)
{
    StartClient();
    return 0;
}

LRESULT CKorvelLauncherDlg::OnStopCommand(WPARAM, LPARAM)
{
    OnStop();
    return 0;
}

LRESULT CKorvelLauncherDlg::OnClose(WPARAM, LPARAM)
{
    OnStop();
    // With a worker running, its posted close ends the dialog once it has stopped.
    if (m_workerHandle == nullptr || WaitForSingleObject(m_workerHandle, 0) == WAIT_OBJECT_0)
        EndDialog(IDCANCEL);
    return 0;
}

LRESULT CKorvelLauncherDlg::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    PaintBackground(reinterpret_cast<HDC>(wParam));
    return TRUE;
}

LRESULT CKorvelLauncherDlg::OnNcHitTest(WPARAM, LPARAM)
{
    return HTCAPTION;
}

LRESULT CKorvelLauncherDlg::OnWorkerTotalBar(WPARAM wParam, LPARAM)
{
    m_lowerBar.SetPos(static_cast<int>(wParam));
    return 0;
}

LRESULT CKorvelLauncherDlg::OnWorkerFileBar(WPARAM wParam, LPARAM)
{
    m_upperBar.SetPos(static_cast<int>(wParam));
    return 0;
}

LRESULT CKorvelLauncherDlg::OnWorkerInvalidateTexts(WPARAM, LPARAM)
{
    for (const RECT& rect : kTextRects)
        InvalidateRect(&rect, FALSE);
    return 0;
}

LRESULT CKorvelLauncherDlg::OnWorkerStartTimer(WPARAM, LPARAM)
{
    SetTimer(kProgressTimer, 1000);
    return 0;
}

LRESULT CKorvelLauncherDlg::OnWorkerEnableStart(WPARAM, LPARAM)
{
    m_startButton.EnableWindow(TRUE);
    return 0;
}

LRESULT CKorvelLauncherDlg::OnWorkerClose(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}
