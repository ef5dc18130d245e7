/*
 * Turns picture parameters into an ObjectPicture of a base object, and gives the compile steps a
 * common way to report errors. A report that goes through Stop is counted first, then shown, and
 * in dialog mode ends in an exception. Counting also notes the file named in the report's text, so
 * that FailureSummary can tell how many files are affected. The error count and the set of files
 * are shared by the whole process; StartSummary empties only the set.
 */
#include "VodororDLL/compiler/ProjectDefinitions.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "Platform/mfc/Exceptions.h"
#include "Platform/text/Cp1252.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"

FontPlus::FontPlus(const char* name) : name(name) {}

TextFieldFieldPlus::TextFieldFieldPlus(const char* picture, short minimum, short maximum)
    : picture(picture), minimumWidth(minimum), maximumWidth(maximum) {}

TextFieldPlus::TextFieldPlus(const char* name) : name(name) {}

CursorPlus::CursorPlus(const char* name) : name(name) {}

BubbleLinePlus::BubbleLinePlus(const char* font, short x, short y, int32_t alignment, short maximumWidth)
    : font(font), x(x), y(y), alignment(alignment), maximumWidth(maximumWidth) {}

BubblePlus::BubblePlus(const char* name) : name(name) {}

// Answers null for a scale of 0 or less, before anything is allocated. That return is reached only
// in console mode, as Stop throws in dialog mode, so a console caller has to expect null. The
// hotspot is scaled here and cut to whole pixels: 25 at scale 50 becomes 12. The box size is
// handed on unscaled.
ObjectPicture* PicParm::AddPicture(Project* project, BaseObject* object, const char* name, const char* file,
                                   bool dialogMode) const {
    if (scale <= 0) {
        compiler_reports::Stop(at + compiler_reports::Format("Picture %s has a scale of %d: it must be above 0", name,
                                                             static_cast<int>(scale)),
                               dialogMode);
        return nullptr;
    }
    // An empty file name or mask is passed as null, which stands for no file.
    auto* picture = new ObjectPicture(project, name, file != nullptr && *file != '\0' ? file : nullptr,
                                      mask.IsEmpty() ? nullptr : static_cast<const char*>(mask));
    picture->SetWeight(weight);
    // The scale applies to the hotspot whatever the order of the parameters.
    if (hotspotGiven) picture->SetHotspot(int32_t{scale} * hotspotX / 100, int32_t{scale} * hotspotY / 100);
    if (boxGiven) picture->SetOrigSize(boxWidth, boxHeight);
    picture->SetScale(scale);
    picture->SetLoadOnDemand(loadOnDemand);
    picture->SetNoDither(noDither);
    picture->SetMaskTolerance(maskTolerance);
    picture->SetUndoAntialiasing(undoAntialiasing);
    picture->SetJPegQuality(jpegQuality);
    object->AddPicture(picture);
    return picture;
}

namespace compiler_reports {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and the original remains for
    // the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size plus 1 makes room for the terminator, which lands on the string's own closing null.
    // An empty result or a format error leaves the text empty.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

void Write(const std::string& text) {
    // Standard output is the terminal: UTF-8 there.
    std::fputs(platform::Cp1252ToUtf8(text).c_str(), stdout);
    // Flushed at once, so that the line is out even if the process ends abruptly afterwards.
    std::fflush(stdout);
}

void Print(const std::string& text) { Write(text + "\n"); }

void Show(const std::string& text, bool dialogMode) {
    if (dialogMode) {
        VuzMessageBox(text.c_str());
    } else {
        Print(text);
    }
}

void Stop(const std::string& text, bool dialogMode) {
    // Counted before it is shown, because the exception below leaves the function. In console mode
    // the call returns and the caller has to give up the faulty item itself.
    CountError(text);
    Show(text, dialogMode);
    if (dialogMode) AfxThrowUserException();
}

namespace {

// Only ever counts up. To learn whether a step failed, compare two readings, as Project::Compile
// does around CompilePart1.
std::atomic<unsigned> errors{0};

// Guards errorFiles in every access; the error count is atomic and needs no lock.
std::mutex filesLock;
std::set<std::string> errorFiles;

// The file a report names in front: "<file>:<digits>: ...", or the name of
// "File not found: <file>"; empty when it names none.
std::string ReportFile(const std::string& report) {
    constexpr std::string_view kNotFound = "File not found: ";
    if (report.compare(0, kNotFound.size(), kNotFound) == 0) {
        std::string name = report.substr(kNotFound.size());
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        return name;
    }
    // Tries one colon after another, since a path may hold one itself. In "C:\a.txt:12: bad" the
    // first is followed by a backslash and passed over; the second is followed by 12 and a colon,
    // which gives "C:\a.txt".
    for (size_t colon = report.find(':'); colon != std::string::npos; colon = report.find(':', colon + 1)) {
        size_t digits = colon + 1;
        while (digits < report.size() && std::isdigit(static_cast<unsigned char>(report[digits])) != 0) ++digits;
        if (digits > colon + 1 && digits < report.size() && report[digits] == ':') return report.substr(0, colon);
        // A colon before a space, or one after the first line, belongs to prose, so a position
        // quoted later in the text is not taken for the report's file.
        if (report[colon + 1] == ' ' || report.find('\n') < colon) break;
    }
    return std::string();
}

}  // namespace

unsigned ErrorCount() { return errors.load(); }

void CountError(const std::string& report) { CountErrorIn(ReportFile(report)); }

void CountErrorIn(const std::string& file) {
    ++errors;
    // An error without a file still counts, so the number of files can be 0 while there are
    // errors.
    if (file.empty()) return;
    const std::lock_guard<std::mutex> hold(filesLock);
    errorFiles.insert(file);
}

void StartSummary() {
    const std::lock_guard<std::mutex> hold(filesLock);
    errorFiles.clear();
}

size_t FilesWithErrors() {
    const std::lock_guard<std::mutex> hold(filesLock);
    return errorFiles.size();
}

// The caller supplies the error count, but the files come from the shared set, so StartSummary has
// to run before the compile being summed up. Three errors in two files with "a" and "b" kept give
// "3 errors in 2 files; only a, b written".
std::string FailureSummary(unsigned errorCount, const std::vector<std::string>& kept) {
    std::string text;
    if (errorCount == 0) {
        text = "the compile stopped";
    } else {
        text = std::to_string(errorCount) + (errorCount == 1 ? " error" : " errors");
        const size_t files = FilesWithErrors();
        if (files > 0) text += " in " + std::to_string(files) + (files == 1 ? " file" : " files");
    }
    if (kept.empty()) return text + "; nothing written";
    text += "; only ";
    for (size_t i = 0; i < kept.size(); ++i) text += (i > 0 ? ", " : "") + kept[i];
    return text + " written";
}

}  // namespace compiler_reports
