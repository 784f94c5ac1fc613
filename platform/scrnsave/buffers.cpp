// The screen saver library's instance and window handles and its text
// buffers, which the saver reads and fills. Nothing here knows the system
// under the library, so every build of the library has these same ones.
#include <scrnsave.h>

HINSTANCE hMainInstance;
HWND hMainWindow;
char SectionName[SECTION_NAME_SIZE];
char PasswordFlagKey[PASSWORD_FLAG_KEY_SIZE];
char IniFileName[INI_FILE_NAME_SIZE];
char PasswordSection[PASSWORD_SECTION_SIZE];
char PasswordKey[PASSWORD_KEY_SIZE];
char PasswordMismatchText[PASSWORD_MISMATCH_SIZE];
char PasswordCaption[PASSWORD_CAPTION_SIZE];
char PasswordWrongText[PASSWORD_WRONG_SIZE];
char HelpFileName[HELP_FILE_SIZE];
char HelpNoMemoryText[HELP_NO_MEMORY_SIZE];
