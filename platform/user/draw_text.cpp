// DrawText (to come).
#include <windows.h>

extern "C" {
int WINAPI DrawText(HDC, LPCSTR, int, RECT FAR*, UINT) { return 0; }
}
