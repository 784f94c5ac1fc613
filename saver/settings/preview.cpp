/*
 * preview.cpp -- the band above the configuration dialog's controls: a small
 * cloud picture made by the saver's own generator and palette code with the
 * colour options as the dialog holds them, and the program's name over it.
 *
 * The picture is drawn into frame memory of its own whenever an option of
 * its look changes, and the dialog's paint shows it. The dialog's process
 * has no saver window, so the preview borrows DisplayState for the
 * generator and the palette code while the dialog lives.
 */
#include <string.h>
#include <windows.h>
/* after windows.h, which it builds on */
#include <scrnsave.h>

#include "resources/resource.h"
#include "selvane.h"
#include "settings/configure.h"

/* Room for the saver's name, IDS_DESCRIPTION. */
#define NAME_SIZE 64

/* Where the picture stands, in dialog units: the band above the controls,
 * which begin 67 units down. */
#define PREVIEW_LEFT 4
#define PREVIEW_TOP 4
#define PREVIEW_RIGHT 226
#define PREVIEW_BOTTOM 63
#define NAME_HEIGHT_PART 3 /* the name is a third of the picture's height */
#define NAME_SHADOW 1      /* pixels the name's shadow lies below and right */

#define PALETTE_VERSION 0x300
#define TABLE_ENTRIES 256

static struct {
    BOOL ready;   /* frame memory and palette are set up */
    BOOL drawing; /* a picture is being drawn (the generator pumps messages) */
    BOOL again;   /* an option changed while it was */
    RECT rect;    /* the picture, in the dialog's client pixels */
    HFONT nameFont;
    /* The palette block and the bitmap header with its colour table. */
    union {
        LOGPALETTE palette;
        BYTE bytes[sizeof(LOGPALETTE) + TABLE_ENTRIES * sizeof(PALETTEENTRY)];
    } paletteBlock;
    union {
        BITMAPINFO info;
        BYTE bytes[sizeof(BITMAPINFOHEADER) + TABLE_ENTRIES * sizeof(RGBQUAD)];
    } bitmapInfo;
} Preview;

static void FreePreviewFrame(void)
{
    if (DisplayState.FrameBufferHandle) {
        GlobalUnlock(DisplayState.FrameBufferHandle);
        GlobalFree(DisplayState.FrameBufferHandle);
    }
    DisplayState.FrameBufferHandle = 0;
    DisplayState.FrameBuffer = 0;
}

/* The frame memory and the palette of a picture of the preview's size. */
static BOOL SetUpPreviewFrame(HWND hDlg)
{
    BITMAPINFOHEADER *header = &Preview.bitmapInfo.info.bmiHeader;
    int16_t width = (int16_t)(Preview.rect.right - Preview.rect.left);
    int16_t height = (int16_t)(Preview.rect.bottom - Preview.rect.top);

    if (width <= 0 || height <= 0)
        return FALSE;
    DisplayState.instance = hMainInstance;
    DisplayState.ScreenWidth = width;
    DisplayState.ScreenHeight = height;
    DisplayState.RowBytes = ((DWORD)width + 3) & ~(DWORD)3;
    DisplayState.PaletteSize = QueryPaletteSize(hDlg);
    if (DisplayState.PaletteSize == 0)
        return FALSE;
    SetUsableBand(DisplayState.PaletteSize);
    DisplayState.HardwarePalette = QueryHardwarePalette(hDlg);

    DisplayState.FrameBufferHandle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, DisplayState.RowBytes * (DWORD)height);
    if (!DisplayState.FrameBufferHandle)
        return FALSE;
    DisplayState.FrameBuffer = (BYTE _huge *)GlobalLock(DisplayState.FrameBufferHandle);
    if (!DisplayState.FrameBuffer) {
        FreePreviewFrame();
        return FALSE;
    }
    memset(DisplayState.FrameStart, 0, sizeof DisplayState.FrameStart);
    DisplayState.FrameIndex = 0;
    DisplayState.CurrentFrame = 0;

    Preview.paletteBlock.palette.palVersion = PALETTE_VERSION;
    Preview.paletteBlock.palette.palNumEntries = (WORD)DisplayState.PaletteSize;
    DisplayState.PaletteBlock = &Preview.paletteBlock.palette;

    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height; /* rows bottom-up, as the generator writes them */
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biCompression = BI_RGB;
    header->biSizeImage = DisplayState.RowBytes * (DWORD)height;
    DisplayState.BitmapInfo = &Preview.bitmapInfo.info;
    return TRUE;
}

/* One picture with the dialog's options, as the saver would start one. The
 * record is the dialog's again afterwards: the picture's own choices (its
 * granularity and set) are not options. */
static void DrawPreviewPicture(HWND hDlg)
{
    SAVERSETTINGS options = SaverSettings;

    SettingsFromControls(hDlg);
    /* As the next read of the file would: one of the seven sets. */
    SaverSettings.PaletteIndex = (WORD)(SaverSettings.PaletteIndex % PREDEFINED_SET_COUNT);
    DisplayState.Intensities[0] = FULL_INTENSITY;
    DisplayState.Intensities[1] = FULL_INTENSITY;
    DisplayState.Intensities[2] = FULL_INTENSITY;
    PickColours();
    if (MakePalette()) {
        if (DisplayState.HardwarePalette)
            SetUpColourTable();
        else
            CopyColoursToTable();
        memset(DisplayState.FrameBuffer, DisplayState.FirstUsable,
               (size_t)(DisplayState.RowBytes * (DWORD)DisplayState.ScreenHeight));
        DisplayState.StopFlag = FALSE;
        DrawCloudPicture(hDlg, 0, 0, (int16_t)(DisplayState.ScreenWidth - 1), (int16_t)(DisplayState.ScreenHeight - 1),
                         FALSE);
    }
    SaverSettings = options;
}

void UpdatePreview(HWND hDlg)
{
    if (!Preview.ready)
        return;
    /* The generator pumps messages: a change heard meanwhile is drawn when
     * this picture is done. */
    if (Preview.drawing) {
        Preview.again = TRUE;
        return;
    }
    Preview.drawing = TRUE;
    do {
        Preview.again = FALSE;
        DrawPreviewPicture(hDlg);
    } while (Preview.again && IsWindow(hDlg));
    Preview.drawing = FALSE;
    if (IsWindow(hDlg))
        InvalidateRect(hDlg, &Preview.rect, FALSE);
}

void CreatePreview(HWND hDlg)
{
    RECT r = {PREVIEW_LEFT, PREVIEW_TOP, PREVIEW_RIGHT, PREVIEW_BOTTOM};

    MapDialogRect(hDlg, &r);
    Preview.rect = r;
    Preview.nameFont = CreateFont(-((r.bottom - r.top) / NAME_HEIGHT_PART), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0,
                                  0, 0, FF_SWISS, "Helv");
    Preview.ready = SetUpPreviewFrame(hDlg);
    UpdatePreview(hDlg);
}

static void PaintName(HDC hdc)
{
    RECT r = Preview.rect;
    HFONT old = 0;
    char name[NAME_SIZE];

    if (LoadString(hMainInstance, IDS_DESCRIPTION, name, sizeof name) <= 0)
        return;

    if (Preview.nameFont)
        old = (HFONT)SelectObject(hdc, Preview.nameFont);
    SetBkMode(hdc, TRANSPARENT);
    r.left += NAME_SHADOW;
    r.top += NAME_SHADOW;
    r.right += NAME_SHADOW;
    r.bottom += NAME_SHADOW;
    SetTextColor(hdc, RGB(0, 0, 0));
    DrawText(hdc, name, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    r = Preview.rect;
    SetTextColor(hdc, RGB(255, 255, 255));
    DrawText(hdc, name, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(hdc, old);
}

void PaintPreview(HWND hDlg)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    RECT frame = Preview.rect;

    if (Preview.ready && !Preview.drawing) {
        if (DisplayState.PaletteHandle) {
            SelectPalette(hdc, DisplayState.PaletteHandle, FALSE);
            RealizePalette(hdc);
        }
        SetDIBitsToDevice(hdc, Preview.rect.left, Preview.rect.top, DisplayState.ScreenWidth, DisplayState.ScreenHeight,
                          0, 0, 0, (UINT)DisplayState.ScreenHeight, DisplayState.FrameBuffer, DisplayState.BitmapInfo,
                          DisplayState.HardwarePalette ? DIB_PAL_COLORS : DIB_RGB_COLORS);
    }
    frame.left--;
    frame.top--;
    frame.right++;
    frame.bottom++;
    FrameRect(hdc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
    PaintName(hdc);
    EndPaint(hDlg, &ps);
}

void DestroyPreview(HWND hDlg)
{
    (void)hDlg;
    FreePreviewFrame();
    if (DisplayState.PaletteHandle)
        DeleteObject(DisplayState.PaletteHandle);
    DisplayState.PaletteHandle = 0;
    DisplayState.PaletteBlock = 0;
    DisplayState.BitmapInfo = 0;
    if (Preview.nameFont)
        DeleteObject(Preview.nameFont);
    Preview.nameFont = 0;
    Preview.ready = FALSE;
    Preview.again = FALSE;
}
