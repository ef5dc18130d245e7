// Fuzz entry for the filter server's texts: the input is split as a chain
// text, and each item's parameter text is given to a filter of the item's
// ProgID (or, for an unknown one, of the catalogue entry the first byte of
// the parameters picks), which reads it and writes its parameters back.
// The filters of the first items then compute a small picture with those
// parameters: each is linked to a 7 x 5 source of 24-bit pixels with a
// mask, accepts the source and its parameters as the engine's change test
// makes it, and is pulled whole with a mask and without one, and once as a
// rectangle inside it, so that the calculations meet every value a
// parameter text can give them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "VeviVevade/color/chain/FilterChainText.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/testing/FilterServerHooks.h"
#include "tests/VeviVevade/support/BandSourcePicture.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

// A filter may announce any size its parameters ask for (a scale, a
// frame), and it computes the whole of it on the first pull; a picture
// wider or higher than this is not pulled, since the pull is about the
// calculation with the parameters, not the size, and must stay fast.
constexpr int kFilterTextFuzzMaxPull = 64;

// The first items of a text are also pulled as pictures; the rest are only
// read (a pull costs far more than a reading, and any filter can stand first).
constexpr int kFilterTextFuzzPulledItems = 4;

const FilterObjectMapEntry* EntryFor(const FilterChainTextItem& item) {
    const auto map = FilterObjectMap();
    static const std::map<std::string, const FilterObjectMapEntry*> byProgId = [map] {
        std::map<std::string, const FilterObjectMapEntry*> found;
        for (const FilterObjectMapEntry& entry : map) {
            const FilterCatalogueEntry* catalogue = FindCatalogueEntry(*entry.clsid);
            if (catalogue != nullptr && catalogue->versionedProgId != nullptr)
                found.emplace(catalogue->versionedProgId, &entry);
        }
        return found;
    }();
    if (const auto found = byProgId.find(item.progId); found != byProgId.end()) return found->second;
    if (map.empty()) return nullptr;
    const std::size_t pick = item.parameters.empty() ? 0 : static_cast<unsigned char>(item.parameters[0]);
    return &map[pick % map.size()];
}

// The source: every level from black to white in each channel, and a mask
// with shown, half-shown and absent pixels.
filtertest::RowPicture& SourcePicture() {
    static filtertest::RowPicture picture(7, 5);
    static const bool drawn = [] {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                unsigned char* pixel = picture.Pixel(x, y);
                const int i = y * picture.width + x;
                pixel[0] = static_cast<unsigned char>(i * 37);
                pixel[1] = static_cast<unsigned char>(255 - i * 53);
                pixel[2] = static_cast<unsigned char>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : i * 91);
                picture.Mask(x, y) = static_cast<unsigned char>(i % 5 == 0 ? 255 : i % 5 == 1 ? 128 : 0);
            }
        }
        return true;
    }();
    static_cast<void>(drawn);
    return picture;
}

void PullPicture(IAnimFilterParameter& parameters) {
    IAnimFilter* filter = nullptr;
    if (parameters.QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&filter)) != S_OK || filter == nullptr)
        return;
    IAnimFilterDestCallsThis* pull = nullptr;
    if (filter->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&pull)) != S_OK ||
        pull == nullptr) {
        filter->Release();
        return;
    }
    filtertest::BandSourcePicture source(SourcePicture());
    filter->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
    bool changed = false;
    int version = 0;
    static_cast<void>(pull->IsChanged(&changed, version, true));
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    int origWidth = 0;
    int origHeight = 0;
    static_cast<void>(pull->GetPictureInfo(&width, &height, &hotspotX, &hotspotY, &origWidth, &origHeight));
    if (width > 0 && height > 0 && width <= kFilterTextFuzzMaxPull && height <= kFilterTextFuzzMaxPull) {
        filtertest::RowPicture out(width, height);
        static_cast<void>(pull->Blit(0, 0, 0, 0, width, height, out.Rows(), out.MaskRows()));
        static_cast<void>(pull->Blit(0, 0, 0, 0, width, height, out.Rows(), nullptr));
        // A rectangle inside the picture, drawn at an offset of the rows.
        const int partWidth = (width + 1) / 2;
        const int partHeight = (height + 1) / 2;
        static_cast<void>(pull->Blit(width - partWidth, height - partHeight, width / 3, height / 3, partWidth,
                                     partHeight, out.Rows(), out.MaskRows()));
    }
    filter->SetSource(nullptr);
    pull->Release();
    filter->Release();
}

void ReadParameters(const FilterChainTextItem& item, bool pull) {
    const FilterObjectMapEntry* entry = EntryFor(item);
    if (entry == nullptr) return;
    IAnimFilterParameter* filter = nullptr;
    if (entry->create(IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter)) != S_OK || filter == nullptr) return;
    static_cast<void>(filter->SetParameters(item.parameters.c_str(), 0));
    char written[1024];
    static_cast<void>(filter->GetParameters(written, sizeof written));
    static_cast<void>(filter->GetAcceptedParameters(written, sizeof written));
    if (pull) PullPicture(*filter);
    filter->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess::Get();
    // The pictures are a few rows: the calling thread computes them alone,
    // and the same input always runs the same way.
    static const bool oneThread = [] {
        filter_testing::SetRowBandThreads(1);
        return true;
    }();
    static_cast<void>(oneThread);
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t number = 0;
    double real = 0;
    static_cast<void>(filter_text::ReadIntAfterKey(text.c_str(), "Intensity", &number));
    static_cast<void>(filter_text::ReadDoubleAfterKey(text.c_str(), "Gamma", &real));
    int items = 0;
    for (const FilterChainTextItem& item : SplitFilterChainText(text.c_str(), "|", ";")) {
        if (++items > 16) break;
        ReadParameters(item, items <= kFilterTextFuzzPulledItems);
    }
    return 0;
}
