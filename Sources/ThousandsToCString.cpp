#include "Platform/mfc/String.h"
#include "Sources/RuntimeServices.h"
#include "Sources/StringFunctions.h"

CString ThousandsToCString(int n) {
    constexpr int kGerman = 2;
    const char separator = RuntimeLanguage() == kGerman ? '.' : ',';
    // The magnitude as unsigned, which also holds that of the most negative int.
    unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);

    // Built from the right: 10 digits, 3 separators and a sign at most.
    char text[16];
    char* p = text + sizeof(text);
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) *--p = separator;
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (n < 0) *--p = '-';
    return CString(p, static_cast<int>(text + sizeof(text) - p));
}
