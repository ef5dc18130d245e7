/*
 * Tallies pictures with an alpha channel for the compile that runs. The static AlphaChannel
 * reaches the tally through a global pointer, which each CompileNotes sets to itself and later
 * hands back to its predecessor; Summary turns the count into words.
 */
#include "VodororDLL/compiler/CompileNotes.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

namespace {

constexpr char kAlphaChannelNote[] = "Hey, we have a Alpha Channel!!";

CompileNotes* g_pCurrentNotes = nullptr;

}  // namespace

CompileNotes::CompileNotes(bool showBoxes) : m_bShowBoxes(showBoxes), m_pPrevious(g_pCurrentNotes) {
    g_pCurrentNotes = this;
}

// Tallies must be destroyed in the reverse order of their making, or the pointer would name a dead
// one.
CompileNotes::~CompileNotes() { g_pCurrentNotes = m_pPrevious; }

void CompileNotes::AlphaChannel(const char* picturePath, bool dialogMode) {
    CompileNotes* notes = g_pCurrentNotes;
    if (notes == nullptr) {
        compiler_reports::Show(kAlphaChannelNote, dialogMode);
        return;
    }
    if (dialogMode && notes->m_bShowBoxes) VuzMessageBox(kAlphaChannelNote);
    const std::string picture = picturePath != nullptr ? picturePath : "";
    // A path already in the set ends here, after its box but before the trace, so it is logged
    // once.
    if (!notes->m_AlphaPictures.insert(picture).second) return;
    QVDebugMonitor("VodororDLL_Info", "%s %s", kAlphaChannelNote, picture.c_str());
    WY_TRACE(3, "Compile: the picture %s has an alpha channel", picture.c_str());
}

std::string CompileNotes::Summary() const {
    const size_t count = m_AlphaPictures.size();
    if (count == 0) return {};
    return compiler_reports::Format("%zu %s an alpha channel", count, count == 1 ? "picture has" : "pictures have");
}
