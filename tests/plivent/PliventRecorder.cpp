// A stand-in for the outside library "PliventDLL.dll": its export "Plivent"
// writes what it was given into the file that OZMAR_PLIVENT_RECORD names:
// the number, then each 16-bit unit of the text in hexadecimal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void Plivent(int32_t number, const char16_t* text) {
    const char* record = std::getenv("OZMAR_PLIVENT_RECORD");
    if (record == nullptr) return;
    std::FILE* out = std::fopen(record, "w");
    if (out == nullptr) return;
    std::fprintf(out, "%d", static_cast<int>(number));
    for (; text != nullptr && *text != 0; ++text) std::fprintf(out, " %04x", static_cast<unsigned>(*text));
    std::fclose(out);
}
