#pragma once
// Parts of the sequence nodes the node tests build: names and paths written
// in place.
#include "Sources/CObString.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"

namespace testing_sequences {

inline CObString* Name(const char* name) { return new CObString(name); }

// A path node holding a path written in place.
inline PathNode* InPlace(IPath* path) {
    auto* node = new PathNode(nullptr);
    node->SetIPath(path);
    return node;
}

}  // namespace testing_sequences
