// Fuzz entry for the sprite archives: the first byte chooses the reader, the
// rest is its input.
//   0: a 256-colour screen's archive (".WYA"), inflated;
//   1: a base object's picture archive (".WYC"), its inflated content;
//   2: a whole picture archive file (length, then the zlib stream).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Sources/WyCFile.h"
#include "VodororDLL/pictures/sprites/PictureArchive.h"
#include "VodororDLL/pictures/sprites/ScreenArchive.h"
#include "tests/fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::FuzzProcess::Get();
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        switch (data[0] % 3) {
            case 0: {
                ScreenArchiveContents contents;
                ScreenArchive::Read(file, contents);
                break;
            }
            case 1: {
                WyCFile stream(&file);
                static_cast<void>(PictureArchive::LoadSprites(stream));
                break;
            }
            default: {
                WyCFile stream(&file);
                static_cast<void>(PictureArchive::Load(stream));
                break;
            }
        }
    } catch (const CException&) {
        // Damaged archives are refused with the reader's exception.
    }
    return 0;
}
