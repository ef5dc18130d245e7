/*
 * Reads numbers and switches out of a filter's parameter text and formats a slider's entry for the
 * page's own text.
 */
#include "VeviVevade/color/pageframework/PageFlagText.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

bool page_flags::ReadNumber(const char* text, const char* name, int* value) {
    if (text == nullptr || name == nullptr) return false;
    const std::string withEquals = std::string(name) + "=";
    const char* found = std::strstr(text, withEquals.c_str());
    if (found == nullptr) return false;
    // From the found "<name>=" on, the shared reader finds the name at once
    // and skips the "=".
    int32_t read = 0;
    // Text such as "Name=abc" ends here with *value untouched, so a caller's preset survives.
    if (filter_text::ReadIntAfterKey(found, name, &read) != filter_text::KeyValue::kNumber) return false;
    *value = read;
    return true;
}

bool page_flags::ReadFlag(const char* text, const char* name, bool* flag) {
    int value = 0;
    if (!ReadNumber(text, name, &value)) return false;
    *flag = value != 0;
    return true;
}

WyString page_flags::SliderEntry(ParameterSlider* slider) {
    char scratch[255] = {};
    // The scratch buffer must start zeroed because the slider appends with strcat; 250 characters
    // and the terminator fit into 255.
    if (slider != nullptr) slider->AppendParameterText(scratch, 250);
    return WyString(scratch);
}
