#pragma once
// A stand-in for the projects' sound sets, for the engine's tests: counts
// the sets made and destroyed.
namespace doubles {

struct SoundServerCounts {
    int made = 0;
    int alive = 0;
};

SoundServerCounts& SoundServers();

}  // namespace doubles
