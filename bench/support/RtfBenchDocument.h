#pragma once
// A generated RTF document of at least `size` bytes for the rich-text
// benchmarks: the same font and colour tables, paragraphs in four formats
// (plain, centred, justified with indents, tab stops), words picked by a
// fixed pseudo-random sequence, some bold, italic, underlined and coloured
// or in another font, a hyperlink field every 50 paragraphs.  `tabAfter`
// says after which word of which paragraph a tab comes instead of a blank.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

inline std::string GeneratedRtf(size_t size, const std::vector<const char*>& words, int wordsPerParagraph,
                                const std::function<bool(int paragraph, int word)>& tabAfter) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}"
        "{\\f1\\froman\\fprq2 Times New Roman;}{\\f2\\fmodern\\fprq1 Courier New;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}\\deflang1033\n";
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int paragraph = 0;
    while (rtf.size() < size) {
        static const char* const formats[] = {"\\pard ", "\\pard\\qc ", "\\pard\\qj\\li720\\fi-360 ",
                                              "\\pard\\tx1440\\tqr\\tx4320 "};
        rtf += formats[paragraph % 4];
        rtf += "\\plain\\f0\\fs24 ";
        for (int w = 0; w < wordsPerParagraph; ++w) {
            const char* word = words[next() % words.size()];
            switch (next() % 8) {
                case 0: rtf += std::string("{\\b ") + word + "}"; break;
                case 1: rtf += std::string("{\\i ") + word + "}"; break;
                case 2: rtf += std::string("{\\ul\\cf2 ") + word + "}"; break;
                case 3: rtf += std::string("{\\f1\\fs28 ") + word + "}"; break;
                default: rtf += word; break;
            }
            rtf += tabAfter(paragraph, w) ? "\\tab " : " ";
        }
        if (paragraph % 50 == 0) {
            rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://example.org/page\"}{\\fldrslt link text}}";
        }
        rtf += "\\par\n";
        ++paragraph;
    }
    rtf += "}";
    return rtf;
}

}  // namespace benchsupport
