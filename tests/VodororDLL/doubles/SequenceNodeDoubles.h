#pragma once
// A node kind that the tests build trees with and that is not built yet: a
// node that names a sound when the sounds are collected (as the sound nodes
// will).
#include <string>

#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/sound/SoundServer.h"

namespace doubles {

// Enters its sound's name into the set being collected.
class SoundNameNode : public Node {
public:
    explicit SoundNameNode(std::string name) : name_(std::move(name)) {}
    void CollectSounds(SoundServer* server) override { server->AddSound(name_.c_str()); }

private:
    std::string name_;
};

}  // namespace doubles
