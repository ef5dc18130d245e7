/*
 * Collects the outcome of a run and turns it into text. Removals only raise a counter, while names
 * left are kept in the order they were noted, one entry per name. Line renders a single entry in
 * Windows-1252, and both the immediate standard error output and the final box text are built from
 * it.
 */
#include "uninstaller/RemovalReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"
#include "uninstaller/UninstallTexts.h"

namespace {

std::string Formatted(const char* format, unsigned long number) {
    char text[512];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// The path without trailing separators: a folder named with and without
// one is one entry.
std::string_view WithoutTrailingSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

bool RemovalReport::Names(const std::string& native) const {
    for (const LeftEntry& entry : left_) {
        if (WithoutTrailingSeparators(entry.path) == WithoutTrailingSeparators(native)) return true;
    }
    return false;
}

void RemovalReport::Left(const std::string& native, LeftReason reason, const std::string& detail) {
    // The first reason noted for a name wins; a later, more general failure of the same name is
    // dropped here and not printed either.
    if (Names(native)) return;
    left_.push_back({native, reason, detail});
    if (toStandardError_) std::fprintf(stderr, "Remquill: %s\n", platform::Cp1252ToUtf8(Line(left_.back())).c_str());
}

void RemovalReport::LeftAfterError(const std::string& native, int error) {
    switch (error) {
        case EBUSY:
        case ETXTBSY: Left(native, LeftReason::InUse); break;
        case EACCES:
        case EPERM:
        case EROFS: Left(native, LeftReason::NoPermission); break;
        // Only errors without a reason of their own carry the system's text; for the cases above
        // the reason already says it.
        default: Left(native, LeftReason::Failed, std::strerror(error)); break;
    }
}

std::string RemovalReport::Line(const LeftEntry& entry) {
    std::string line = platform::SystemPath(entry.path) + ": " + GetLeftReasonText(entry.reason);
    if (!entry.detail.empty()) line += ": " + platform::Utf8ToCp1252(entry.detail);
    return line;
}

std::string RemovalReport::Text(const char* heading, std::size_t maxEntries) const {
    std::string text = heading;
    text += "\n\n" + Formatted(GetRemovedCountText(), static_cast<unsigned long>(removed_));
    if (left_.empty()) return text;
    text += "\n";
    text += GetLeftHeadingText();
    // With 12 entries and a maximum of 10, ten lines are written here and the line below reports
    // the remaining 2.
    for (std::size_t i = 0; i < left_.size() && i < maxEntries; ++i) text += "\n" + Line(left_[i]);
    if (left_.size() > maxEntries)
        text += "\n" + Formatted(GetMoreLeftText(), static_cast<unsigned long>(left_.size() - maxEntries));
    return text;
}
