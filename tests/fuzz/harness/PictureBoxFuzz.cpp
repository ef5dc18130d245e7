// Fuzz entry for picture boxes: the input is a compound file in the scratch
// folder, opened read-only as a picture box whose every picture, mask,
// JPEG header and info record is read.
#include <cstddef>
#include <cstdint>

#include "Sources/Dib.h"
#include "VeviVevade/color/storage/WyCompoundStorage.h"
#include "VeviVevade/color/picturebox/WyPicBox.h"
#include "tests/fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::FuzzProcess::Get().Write("input.cfb", data, size);
    WyCompoundStorage root(path.c_str(), WyOpenMode::kRead);
    wyPicBox box(&root, WyOpenMode::kRead, nullptr, false, false);
    int budget = 32;
    for (WyString name = box.FindFirst(); !name.IsEmpty() && budget-- > 0; name = box.FindNext()) {
        BITMAPINFOHEADER* picture = nullptr;
        BITMAPINFOHEADER* mask = nullptr;
        int hotX = 0;
        int hotY = 0;
        box.GetPic(name, &picture, &mask, &hotX, &hotY);
        DibFree(reinterpret_cast<PDIB>(picture));
        DibFree(reinterpret_cast<PDIB>(mask));
        char record[36] = {};
        static_cast<void>(box.GetImageInfo(name, record));
        void* header = nullptr;
        if (box.GetJPegHeader(name, &header, nullptr) > 0) delete[] static_cast<BYTE*>(header);
        static_cast<void>(box.GetFileSize(name));
        WyString type;
        static_cast<void>(box.AnalyzeFile(name, type));
    }
    return 0;
}
