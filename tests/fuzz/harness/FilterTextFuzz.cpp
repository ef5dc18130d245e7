// Fuzz entry for the filter server's texts: the input is split as a chain
// text, and each item's parameter text is given to a filter of the item's
// ProgID (or, for an unknown one, of the catalogue entry the first byte of
// the parameters picks), which reads it and writes its parameters back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Interfaces/AnimFilter.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/chain/FilterChainText.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "tests/fuzz/support/FuzzProcess.h"

namespace {

const FilterObjectMapEntry* EntryFor(const FilterChainTextItem& item) {
    const auto map = FilterObjectMap();
    for (const FilterObjectMapEntry& entry : map) {
        const FilterCatalogueEntry* catalogue = FindCatalogueEntry(*entry.clsid);
        if (catalogue != nullptr && catalogue->versionedProgId != nullptr && item.progId == catalogue->versionedProgId)
            return &entry;
    }
    if (map.empty()) return nullptr;
    const std::size_t pick = item.parameters.empty() ? 0 : static_cast<unsigned char>(item.parameters[0]);
    return &map[pick % map.size()];
}

void ReadParameters(const FilterChainTextItem& item) {
    const FilterObjectMapEntry* entry = EntryFor(item);
    if (entry == nullptr) return;
    IAnimFilterParameter* filter = nullptr;
    if (entry->create(IID_IAnimFilterParameter, reinterpret_cast<void**>(&filter)) != S_OK || filter == nullptr) return;
    static_cast<void>(filter->SetParameters(item.parameters.c_str(), 0));
    char written[1024];
    static_cast<void>(filter->GetParameters(written, sizeof written));
    static_cast<void>(filter->GetAcceptedParameters(written, sizeof written));
    filter->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::FuzzProcess::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t number = 0;
    double real = 0;
    static_cast<void>(filter_text::ReadIntAfterKey(text.c_str(), "Intensity", &number));
    static_cast<void>(filter_text::ReadDoubleAfterKey(text.c_str(), "Gamma", &real));
    int items = 0;
    for (const FilterChainTextItem& item : SplitFilterChainText(text.c_str(), "|", ";")) {
        if (++items > 16) break;
        ReadParameters(item);
    }
    return 0;
}
