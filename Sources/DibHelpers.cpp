// The small exported helpers of the DIB group: paths, today's date, the file
// error box.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Platform/fs/Io.h"
#include "Platform/registry/WinIni.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/Dib.h"

extern "C" {

// Small helpers that edit paths in the caller's buffer, write today's date in the order set in the
// "Intl" profile section, and show a file error box. The only state kept is this pair of buffers,
// which FileIoErrorBox fills with defaults when they are empty.
char szFileIoErrorText[256] = "";
char szFileIoErrorCaption[128] = "";

// The buffer needs room for one more character. The result is the last character before the
// change, so a backslash means nothing was added; an empty path stays empty and gives 0.
int NeedBackSlash(char* path) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return 0;
    const char last = path[length - 1];
    if (last != '\\') {
        path[length] = '\\';
        path[length + 1] = '\0';
    }
    return static_cast<unsigned char>(last);
}

// Takes off one backslash at most: "C:\" becomes "C:", which ChangeDir accepts without moving.
int NoBackSlash(char* path) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return 0;
    const char last = path[length - 1];
    if (last == '\\') path[length - 1] = '\0';
    return static_cast<unsigned char>(last);
}

BOOL ChangeDir(const char* path) {
    if (path == nullptr) return FALSE;
    // The file layer has no drives: "X:" alone names the current directory.
    if (path[0] != '\0' && path[1] == ':' && path[2] == '\0') return TRUE;
    return SetCurrentDirectoryA(path);
}

// The buffer must hold 17 bytes. For day 7, month 3, year 2000 and ".", iDate 1 gives 7.3.2000, 2
// gives 2000.3.7 and other values give 3.7.2000.
int StrCurrDate(char* buffer) {
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    char separator[5];
    GetProfileStringA("Intl", "sDate", ".", separator, sizeof(separator));
    const int day = local.tm_mday;
    const int month = local.tm_mon + 1;
    const int year = local.tm_year + 1900;
    int first = month, second = day, third = year;
    switch (GetProfileIntA("Intl", "iDate", 0)) {
        case 1:
            first = day;
            second = month;
            break;
        case 2:
            first = year;
            second = month;
            third = day;
            break;
        default: break;
    }
    // At most 2 + 4 + 2 + 4 + 4 characters and the terminator.
    constexpr int kSize = 17;
    const int length = std::snprintf(buffer, kSize, "%i%s%i%s%i", first, separator, second, separator, third);
    // snprintf returns the length it wanted, so a cut text is reported as the 16 characters
    // stored.
    return length < kSize ? length : kSize - 1;
}

int FileIoErrorBox(UINT flags) {
    if (szFileIoErrorText[0] == '\0') {
        std::snprintf(szFileIoErrorText, sizeof(szFileIoErrorText), "%s", "Unable to access neccecary data");
    }
    if (szFileIoErrorCaption[0] == '\0') {
        std::snprintf(szFileIoErrorCaption, sizeof(szFileIoErrorCaption), "%s", "File IO error");
    }
    return MessageBoxA(nullptr, szFileIoErrorText, szFileIoErrorCaption, flags | MB_SYSTEMMODAL);
}

void DebugStrOut(const char*) {}

int GetPysicalMem() { return 0; }

int GetMemoryInfo() { return 0; }

}  // extern "C"
