// Fuzz entry for the RTF reader: any bytes are read into a formatted text
// (with its link list), written back as RTF and read once more.  Built by
// the "fuzz" preset as a libFuzzer target, and by the test builds into the
// program that replays the committed corpus.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "VodororDLL/richtext/FormattedText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader takes a NUL-terminated text: the input up to its first NUL.
    const std::string rtf(reinterpret_cast<const char*>(data), size);
    std::list<WyLink*> links;
    {
        FormattedText text(nullptr, rtf.c_str(), true, &links, false, nullptr, -1);
        text.MarkAll();
        const WyString written = text.ExtractRTFText();
        FormattedText again(nullptr, written, true, &links, true, nullptr, 10);
        again.MarkAll();
        static_cast<void>(again.ExtractPlainText());
    }
    for (WyLink* link : links) delete link;
    return 0;
}
