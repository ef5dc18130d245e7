/*
 * Counts each SoundServer built and destroyed in one shared record, so that made minus alive is
 * the number destroyed.
 */
#include "tests/VodororDLL/doubles/SoundServerDouble.h"

#include "VodororDLL/sound/SoundServer.h"

namespace doubles {

SoundServerCounts& SoundServers() {
    static SoundServerCounts counts;
    return counts;
}

}  // namespace doubles

SoundServer::SoundServer(Project*) {
    ++doubles::SoundServers().made;
    ++doubles::SoundServers().alive;
}

SoundServer::~SoundServer() { --doubles::SoundServers().alive; }
