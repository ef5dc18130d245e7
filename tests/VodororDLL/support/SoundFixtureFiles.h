#pragma once
// Bytes of the sound library's input files, written by the tests: RIFF wave
// files and collection data files (a count, a directory of 64-byte entries,
// then each wave's 204-byte record and its data).  The byte offsets are
// spelled out here on their own, so that the library's reader is checked
// against the layout and not against itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundfixtures {

inline std::string Le32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
inline std::string Le16(std::uint16_t value) { return Le32(value).substr(0, 2); }

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value) { bytes.replace(at, 4, Le32(value)); }
inline void Put16(std::string& bytes, std::size_t at, std::uint16_t value) { bytes.replace(at, 2, Le16(value)); }
inline std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// 16-bit little-endian samples as bytes.
inline std::string Samples(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (std::int16_t s : samples) out += Le16(static_cast<std::uint16_t>(s));
    return out;
}

// ---------------------------------------------------------------------------
// RIFF wave files.

// A chunk: id, 32-bit size, body and a pad byte after an odd body.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string out = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2) out += '\0';
    return out;
}

// The body of a "fmt " chunk (16 bytes) with the format tag given.
inline std::string FormatBody(std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint32_t rate = 44100,
                              std::uint16_t bits = 16) {
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

// "RIFF", the size of what follows, "WAVE" and the chunks.
inline std::string RiffWave(const std::string& chunks) {
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A PCM wave file holding the samples.
inline std::string WaveFile(const std::vector<std::int16_t>& samples) {
    return RiffWave(Chunk("fmt ", FormatBody()) + Chunk("data", Samples(samples)));
}

// ---------------------------------------------------------------------------
// Collection files.

// Offsets of the record fields that the collection readers use.
namespace record {
constexpr std::size_t kSize = 204;
constexpr std::size_t kBufferLength = 4;
constexpr std::size_t kSuspended = 64;
constexpr std::size_t kTotalLength = 112;
constexpr std::size_t kDataStart = 124;
constexpr std::size_t kName = 140;
constexpr std::size_t kDataFollows = 200;
constexpr std::size_t k8Bit = 202;
}  // namespace record

constexpr std::size_t kEntrySize = 64;
constexpr std::size_t kEntryPosition = 52;
constexpr std::size_t kEntryPlayTime = 56;
constexpr std::size_t kEntryLanguage = 60;

struct CollectedWave {
    std::string name;
    char language = 0;
    std::uint32_t playTime = 0;
    // The data as the file holds it: 16-bit samples, or 8-bit samples (half
    // as many bytes as the wave has in 16 bits) when eightBit is set.
    std::string data;
    bool eightBit = false;
    bool dataFollows = true;
    bool suspended = false;
};

struct CollectionFile {
    std::string bytes;
    std::vector<std::size_t> recordAt;  // file position of each wave's record
    std::vector<std::size_t> dataAt;    // and of its data
};

// The directory entry of position `index`.
inline std::size_t EntryAt(std::size_t index) { return 4 + kEntrySize * index; }

// A data file of the waves in order.  Each record's data length
// (dwBufferLength and dwTotalLength) counts 16-bit bytes; its data start is
// the position right behind it, where its data follows.
inline CollectionFile Collection(const std::vector<CollectedWave>& waves) {
    CollectionFile file;
    file.bytes = Le32(static_cast<std::uint32_t>(waves.size())) + std::string(kEntrySize * waves.size(), '\0');
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const CollectedWave& wave = waves[i];
        const std::size_t at = file.bytes.size();
        const auto length = static_cast<std::uint32_t>(wave.eightBit ? 2 * wave.data.size() : wave.data.size());
        std::string rec(record::kSize, '\0');
        Put32(rec, record::kBufferLength, length);
        Put32(rec, record::kTotalLength, length);
        Put32(rec, record::kDataStart, static_cast<std::uint32_t>(at + record::kSize));
        Put32(rec, record::kSuspended, wave.suspended ? 1 : 0);
        rec.replace(record::kName, wave.name.size(), wave.name);
        Put16(rec, record::kDataFollows, wave.dataFollows ? 1 : 0);
        Put16(rec, record::k8Bit, wave.eightBit ? 1 : 0);
        file.bytes += rec;
        file.recordAt.push_back(at);
        file.dataAt.push_back(file.bytes.size());
        file.bytes += wave.data;

        std::string entry(kEntrySize, '\0');
        entry.replace(0, wave.name.size(), wave.name);
        Put32(entry, kEntryPosition, static_cast<std::uint32_t>(at));
        Put32(entry, kEntryPlayTime, wave.playTime);
        entry[kEntryLanguage] = wave.language;
        file.bytes.replace(EntryAt(i), kEntrySize, entry);
    }
    return file;
}

}  // namespace soundfixtures
