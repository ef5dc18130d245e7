/*
 * Gives a backend that accepts the playable formats but opens no output, so waveOutOpen answers
 * MMSYSERR_NODRIVER.
 */
#include "Platform/audio/SdlAudioBackend.h"

namespace platform::audio {

SdlAudioBackend::~SdlAudioBackend() = default;

bool SdlAudioBackend::Plays(const WAVEFORMATEX& format) { return IsPlayableFormat(format); }

std::unique_ptr<AudioOutput> SdlAudioBackend::Open(const WAVEFORMATEX&, BlockSource&) { return nullptr; }

}  // namespace platform::audio
