/*
 * Feeds a storage's string table to the page's compiler, with one flag shared by all boxes so that
 * it is not parsed again, and holds page and storage until destroyed.
 */
#include "VeviVevade/color/pages/FilterBox.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace {

// The whole stream "color.strings" of the storage's "Scripts"; nothing
// when either is missing.
std::optional<std::string> ReadStringTable(IWyStorage& storage) {
    std::optional<std::string> text;
    IWyStorage* scripts = storage.OpenStorage("Scripts", WyOpenMode::kRead, false, false);
    if (scripts == nullptr) return text;
    std::unique_ptr<IWyStorageStream> stream(scripts->OpenStream("color.strings", WyOpenMode::kRead));
    if (stream != nullptr) {
        const DWORD length = stream->stLength();
        text.emplace(length, '\0');
        const DWORD read = length != 0 ? stream->stRead(text->data(), length) : 0;
        // Cuts the unread zeros after a short read (12 of 20 bytes leaves 12) and never grows the
        // text if a larger count is returned.
        text->resize(read <= length ? read : length);
    }
    // The stream is released before the storage it came from is closed.
    stream.reset();
    scripts->Close();
    return text;
}

}  // namespace

FilterBox::FilterBox(IUnknown* host, IWyStorage* storage) : m_pStorage(storage) {
    if (host != nullptr && FAILED(host->QueryInterface(IID_IAnimPage, reinterpret_cast<void**>(&m_pPage))))
        m_pPage = nullptr;
    ParseStringTableOnce();
}

FilterBox::~FilterBox() {
    // The box takes over the storage, so the caller must not close it too.
    if (m_pStorage != nullptr) m_pStorage->Close();
    if (m_pPage != nullptr) m_pPage->Release();
}

void FilterBox::ParseStringTableOnce() {
    // The exchange stands last: a box without page or storage leaves the flag unset for a later
    // one.
    if (m_pPage == nullptr || m_pStorage == nullptr || filter_detail::StringTableParsed().exchange(true)) return;
    const std::optional<std::string> text = ReadStringTable(*m_pStorage);
    if (!text) return;
    IAnimCompilerPage* compiler = nullptr;
    if (SUCCEEDED(m_pPage->QueryInterface(IID_IAnimCompilerPage, reinterpret_cast<void**>(&compiler))) &&
        compiler != nullptr) {
        compiler->ParseStringTable(text->c_str());
        compiler->Release();
    }
}

std::atomic<bool>& filter_detail::StringTableParsed() {
    static std::atomic<bool> parsed{false};
    return parsed;
}
