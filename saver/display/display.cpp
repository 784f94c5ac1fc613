/*
 * display.cpp -- SCREENSAVERPROC, the saver window and its display cycle.
 *
 * The saver drives itself: each step of the cycle is a private message that
 * the window posts to itself, and each step posts the next one only as it
 * ends, so that at most one long step runs at a time. Long steps (drawing a
 * picture, the moving clouds, colour cycling) keep the saver responsive
 * through PumpMessages and end as soon as it raises StopFlag.
 */
#include "display/display.h"

#include <crt.h>
#include <string.h>
#include <windows.h>
/* after windows.h, which it builds on */
#include <scrnsave.h>

#include "clouds/clouds.h"
#include "resources/resource.h"
#include "selvane.h"

#define BITMAP_HEADER_SIZE 40
#define MAX_TIMER_SECONDS 65 /* the timer's interval is 16-bit milliseconds */
#define MILLISECONDS 1000
#define CREATE_FAILED (-1)
#define PALETTE_VERSION 0x300

DISPLAYSTATE DisplayState;

static char WarningText[WARNING_TEXT_SIZE];

void ResetDisplayState(void)
{
    memset(&DisplayState, 0, sizeof DisplayState);
    DisplayState.SkipPaint = TRUE;
}

/* SkipPaint is set when the program starts. */
static struct DisplayStateAtStart {
    DisplayStateAtStart() { ResetDisplayState(); }
} displayStateAtStart;

void ShowWarning(LPCSTR text)
{
    MessageBeep(0);
    MessageBox(0, text, SectionName, MB_OK | MB_ICONEXCLAMATION);
}

void ShowWarningString(UINT id)
{
    LoadString(DisplayState.instance ? DisplayState.instance : hMainInstance, id, WarningText, sizeof WarningText);
    ShowWarning(WarningText);
}

void ClearFrames(DWORD from, DWORD to)
{
    memset(DisplayState.FrameBuffer + from, DisplayState.FirstUsable, (size_t)(to - from + 1));
}

void PumpMessages(void)
{
    MSG msg;

    if (DisplayState.StopFlag)
        return;
    while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
        /* These end a long step: they stay first in the queue for the
         * library's loop, which handles them once the step has returned. */
        if (msg.message == WM_CLOSE || msg.message == WM_TIMER || msg.message == WM_QUIT) {
            DisplayState.StopFlag = TRUE;
            return;
        }
        PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

/* ------------------------------------------------------------ creation */

static void FreeFrameBuffer(void)
{
    if (DisplayState.FrameBufferHandle) {
        if (DisplayState.FrameBuffer)
            GlobalUnlock(DisplayState.FrameBufferHandle);
        GlobalFree(DisplayState.FrameBufferHandle);
        DisplayState.FrameBufferHandle = 0;
        DisplayState.FrameBuffer = 0;
    }
}

static void FreeBitmapInfo(void)
{
    if (DisplayState.BitmapInfoHandle) {
        if (DisplayState.BitmapInfo)
            GlobalUnlock(DisplayState.BitmapInfoHandle);
        GlobalFree(DisplayState.BitmapInfoHandle);
        DisplayState.BitmapInfoHandle = 0;
        DisplayState.BitmapInfo = 0;
    }
}

static void FreePaletteBlock(void)
{
    if (DisplayState.PaletteBlockHandle) {
        if (DisplayState.PaletteBlock)
            LocalUnlock(DisplayState.PaletteBlockHandle);
        LocalFree(DisplayState.PaletteBlockHandle);
        DisplayState.PaletteBlockHandle = 0;
        DisplayState.PaletteBlock = 0;
    }
}

static BOOL AllocatePaletteBlock(void)
{
    UINT size = (UINT)((DisplayState.PaletteSize + 2) * 4);

    DisplayState.PaletteBlockHandle = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size);
    if (!DisplayState.PaletteBlockHandle)
        return FALSE;
    DisplayState.PaletteBlock = (LOGPALETTE *)LocalLock(DisplayState.PaletteBlockHandle);
    if (!DisplayState.PaletteBlock) {
        FreePaletteBlock();
        return FALSE;
    }
    DisplayState.PaletteBlock->palVersion = PALETTE_VERSION;
    DisplayState.PaletteBlock->palNumEntries = (WORD)DisplayState.PaletteSize;
    return TRUE;
}

/* The frame memory: three overlapping frames for the moving clouds, else
 * one. Returns FALSE after its warning when there is not even one frame. */
static BOOL AllocateFrameBuffer(void)
{
    DWORD frameBytes = DisplayState.RowBytes * (DWORD)DisplayState.ScreenHeight;
    int k;

    DisplayState.FrameBufferHandle = 0;
    if (SaverSettings.MovingClouds)
        DisplayState.FrameBufferHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 3 * frameBytes);
    if (!DisplayState.FrameBufferHandle) {
        DisplayState.FrameBufferHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, frameBytes);
        if (!DisplayState.FrameBufferHandle) {
            ShowWarningString(IDS_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        if (SaverSettings.MovingClouds) {
            /* For this run only: control.ini keeps the option. */
            SaverSettings.MovingClouds = 0;
            ShowWarningString(IDS_NO_MOVING_CLOUDS_MEMORY);
        }
    }

    DisplayState.FrameBuffer = (BYTE _huge *)GlobalLock(DisplayState.FrameBufferHandle);
    if (!DisplayState.FrameBuffer) {
        ShowWarningString(IDS_NOT_ENOUGH_MEMORY);
        FreeFrameBuffer();
        return FALSE;
    }

    for (k = 0; k < 4; k++)
        DisplayState.FrameStart[k] = (DWORD)k * (DWORD)(DisplayState.ScreenHeight - 1) * DisplayState.RowBytes;
    DisplayState.FrameIndex = SaverSettings.MovingClouds ? 2 : 0;
    return TRUE;
}

static BOOL AllocateBitmapInfo(void)
{
    BITMAPINFOHEADER *header;

    DisplayState.BitmapInfoHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, BITMAPINFO_SIZE);
    if (DisplayState.BitmapInfoHandle)
        DisplayState.BitmapInfo = (BITMAPINFO *)GlobalLock(DisplayState.BitmapInfoHandle);
    if (!DisplayState.BitmapInfo) {
        ShowWarningString(IDS_NO_BITMAP_MEMORY);
        FreeBitmapInfo();
        FreeFrameBuffer();
        return FALSE;
    }

    header = &DisplayState.BitmapInfo->bmiHeader;
    header->biSize = BITMAP_HEADER_SIZE;
    header->biWidth = DisplayState.ScreenWidth;
    header->biHeight = DisplayState.ScreenHeight; /* positive: rows bottom-up */
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biCompression = BI_RGB;
    header->biSizeImage = DisplayState.RowBytes * (DWORD)DisplayState.ScreenHeight;
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    return TRUE;
}

static LRESULT OnCreate(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const CREATESTRUCT *create = (const CREATESTRUCT *)lParam;
    struct _timeb now;

    DisplayState.instance = hMainInstance;
    LoadSettings();

    /* The colours of the first picture draw on this seed; the cloud
     * generator seeds once more for its first picture. */
    _ftime(&now);
    srand(now.millitm);

    DisplayState.ScreenWidth = create->cx;
    DisplayState.ScreenHeight = create->cy;
    DisplayState.ClearRect.left = 0;
    DisplayState.ClearRect.top = 0;
    DisplayState.ClearRect.right = DisplayState.ScreenWidth;
    DisplayState.ClearRect.bottom = DisplayState.ScreenHeight;
    /* Rows padded as a device-independent bitmap pads them. */
    DisplayState.RowBytes = ((DWORD)DisplayState.ScreenWidth + 3) & ~(DWORD)3;

    DisplayState.Intensities[0] = FULL_INTENSITY;
    DisplayState.Intensities[1] = FULL_INTENSITY;
    DisplayState.Intensities[2] = FULL_INTENSITY;

    DisplayState.PaletteSize = QueryPaletteSize(hWnd);
    if (DisplayState.PaletteSize == 0) {
        ShowWarningString(IDS_NO_DEVICE_PALETTE);
        return CREATE_FAILED;
    }
    SetUsableBand(DisplayState.PaletteSize);
    DisplayState.HardwarePalette = QueryHardwarePalette(hWnd);

    if (!AllocatePaletteBlock()) {
        ShowWarningString(IDS_NO_PALETTE_MEMORY);
        return CREATE_FAILED;
    }

    SendMessage(hWnd, WM_SAVER_PICKCOLOURS, 0, 0);

    if (!AllocateFrameBuffer())
        return CREATE_FAILED;
    if (!AllocateBitmapInfo())
        return CREATE_FAILED;

    if (SaverSettings.MovingClouds)
        ClearFrames(0, DisplayState.FrameStart[3] + DisplayState.RowBytes - 1);
    else
        ClearFrames(0, DisplayState.FrameStart[1] + DisplayState.RowBytes - 1);

    if (DisplayState.HardwarePalette)
        SetUpColourTable();

    PostMessage(hWnd, WM_SAVER_DRAW, 0, 0);
    return SaverDefaultProc(hWnd, msg, wParam, lParam);
}

static LRESULT OnDestroy(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (DisplayState.PaletteHandle) {
        DeleteObject(DisplayState.PaletteHandle);
        DisplayState.PaletteHandle = 0;
    }
    FreePaletteBlock();
    FreeFrameBuffer();
    FreeBitmapInfo();
    if (DisplayState.TimerArmed) {
        KillTimer(hWnd, PICTURE_TIMER);
        DisplayState.TimerArmed = 0;
    }
    return SaverDefaultProc(hWnd, msg, wParam, lParam);
}

/* ------------------------------------------------------------ painting */

static UINT ColourUse(void)
{
    return DisplayState.HardwarePalette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
}

/* Shows n scan lines of the frame memory, starting at byte offset `offset`,
 * in the screen rectangle of height n at row y: the scan line at the offset
 * lands in the rectangle's bottom row. */
void TransferRows(HDC hdc, DWORD offset, int16_t y, int16_t n)
{
    if (n <= 0)
        return;
    SetDIBitsToDevice(hdc, 0, y, DisplayState.ScreenWidth, n, 0, 0, 0, (UINT)n, DisplayState.FrameBuffer + offset,
                      DisplayState.BitmapInfo, ColourUse());
}

static LRESULT OnPaint(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);

    if (DisplayState.PaletteHandle) {
        SelectPalette(hdc, DisplayState.PaletteHandle, FALSE);
        RealizePalette(hdc);
    }
    SetMapMode(hdc, MM_TEXT);

    /* The first paint leaves the desktop as it is: the first picture covers
     * it part by part as the generator finishes each part. */
    if (DisplayState.SkipPaint)
        DisplayState.SkipPaint = FALSE;
    else if (DisplayState.FrameBuffer && DisplayState.BitmapInfo)
        TransferRows(hdc, DisplayState.CurrentFrame, 0, DisplayState.ScreenHeight);

    EndPaint(hWnd, &ps);
    return SaverDefaultProc(hWnd, msg, wParam, lParam);
}

/* --------------------------------------------------------- the pictures */

/* Arms the picture timer for the next part of the hold. */
static void ArmPictureTimer(HWND hWnd)
{
    DWORD seconds = DisplayState.HoldLeft < MAX_TIMER_SECONDS ? DisplayState.HoldLeft : MAX_TIMER_SECONDS;

    DisplayState.HoldLeft -= seconds;
    DisplayState.TimerArmed = SetTimer(hWnd, PICTURE_TIMER, (UINT)(seconds * MILLISECONDS), 0);
}

static LRESULT OnTimer(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    KillTimer(hWnd, PICTURE_TIMER);
    DisplayState.TimerArmed = 0;

    /* A hold longer than one timer interval goes on; the cycling that the
     * timer message stopped goes on with it, at its pace. */
    if (DisplayState.HoldLeft > 0) {
        ArmPictureTimer(hWnd);
        if (SaverSettings.Psychedelic)
            PostMessage(hWnd, WM_SAVER_CYCLE, 0, 0);
        return SaverDefaultProc(hWnd, msg, wParam, lParam);
    }

    if (!SaverSettings.NoBlank)
        PostMessage(hWnd, WM_SAVER_CLEAR, 0, 0);
    PostMessage(hWnd, WM_SAVER_PICKCOLOURS, 0, 0);
    ClearFrames(0, DisplayState.FrameStart[1] + DisplayState.RowBytes - 1);
    PostMessage(hWnd, WM_SAVER_DRAW, 0, 0);
    return SaverDefaultProc(hWnd, msg, wParam, lParam);
}

static void OnClear(HWND hWnd)
{
    HDC hdc = GetDC(hWnd);

    FillRect(hdc, &DisplayState.ClearRect, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(hWnd, hdc);
}

static void OnDraw(HWND hWnd)
{
    SendMessage(hWnd, WM_SAVER_MAKEPALETTE, 0, 0);
    if (!DisplayState.HardwarePalette)
        CopyColoursToTable();

    DisplayState.CurrentFrame = DisplayState.FrameStart[DisplayState.FrameIndex];
    DrawCloudPicture(hWnd, 0, 0, (int16_t)(DisplayState.ScreenWidth - 1), (int16_t)(DisplayState.ScreenHeight - 1), 1);
    if (DisplayState.StopFlag)
        return;

    /* The moving clouds go on with this palette until the saver ends: no timer. */
    if (SaverSettings.MovingClouds) {
        PostMessage(hWnd, WM_SAVER_SCROLLNEXT, 0, 0);
        return;
    }

    if (SaverSettings.TimeOnScreen != 0) {
        DisplayState.HoldLeft = SaverSettings.TimeOnScreen;
        ArmPictureTimer(hWnd);
    }
    if (SaverSettings.Psychedelic) {
        StartCyclePace();
        PostMessage(hWnd, WM_SAVER_CYCLE, 0, 0);
    }
}

static void OnMakePalette(void)
{
    if (!MakePalette()) {
        ShowWarningString(IDS_CREATEPALETTE_FAILED);
        PostQuitMessage(0);
    }
}

LRESULT CALLBACK SCREENSAVERPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DisplayState.StopFlag = FALSE;

    switch (msg) {
    case WM_CREATE:
        return OnCreate(hWnd, msg, wParam, lParam);
    case WM_DESTROY:
        return OnDestroy(hWnd, msg, wParam, lParam);
    case WM_PAINT:
        return OnPaint(hWnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        /* Never erased: the black class brush would show between the parts. */
        return 0;
    case WM_TIMER:
        return OnTimer(hWnd, msg, wParam, lParam);
    case WM_SAVER_CLEAR:
        OnClear(hWnd);
        break;
    case WM_SAVER_PICKCOLOURS:
        PickColours();
        break;
    case WM_SAVER_MAKEPALETTE:
        OnMakePalette();
        break;
    case WM_SAVER_DRAW:
        OnDraw(hWnd);
        break;
    case WM_SAVER_CYCLE:
        CycleColours(hWnd);
        break;
    case WM_SAVER_SCROLLNEXT:
        ScrollNext(hWnd);
        break;
    case WM_SAVER_SCROLLSTEP:
        ScrollStep(hWnd);
        break;
    }
    return SaverDefaultProc(hWnd, msg, wParam, lParam);
}
