/*
 * Picks the engine library and sample archive by the build name in the environment, and forms the
 * names of the reviewed pictures.
 */
#include "tests/endtoend/SampleRun.h"

#include <cstdlib>
#include <filesystem>

namespace endtoend {

std::string Build() {
    const char* build = std::getenv("OZMAR_ENDTOEND_BUILD");
    return build != nullptr ? build : "";
}

// Any other name, or none at all, selects the player build's files.
bool Authoring() { return Build() == "Pelmorix"; }

std::string EngineLibraryPath() { return Authoring() ? OZMAR_PELMORIX_LIBRARY : OZMAR_PELMORA_LIBRARY; }

std::string SampleArchive() { return std::string(OZMAR_SAMPLE_OUT) + (Authoring() ? "/sample.car" : "/sample.cas"); }

std::string ReviewedPath(const std::string& name) { return std::string(OZMAR_REVIEWED_IMAGES) + "/" + name; }

Picture Reviewed(const std::string& name) { return ReadPng(ReviewedPath(name)); }

void OfferForReview(const std::string& name, const Picture& seen) {
    // The prefix keeps the builds' pictures apart, as in "Pelmora-sample-start.png".
    testsupport::WriteForReview(Build() + "-" + name, seen);
}

}  // namespace endtoend
