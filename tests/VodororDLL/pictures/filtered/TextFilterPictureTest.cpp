// The text filter in an engine filtered picture: made by ProgID from the
// registered server, it asks the picture for the dispatchers, resolves its
// text through "GalleryPage", has the host's renderer behind
// "TextFilterDispatcher" draw it, and resolves again when the information
// fields change (the picture hands its events to its creator, which passes
// them to the filter).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Interfaces/TextRenderRequest.h"
#include "VeviVevade/color/geometry/FontProperty.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"
#include "tests/VodororDLL/pictures/filtered/ServerFilterLine.h"

namespace {

using filtertest::EventRecorder;

// The picture's creator: passes every event of the picture to the filter.
struct ForwardToFilter final : ComFilterPicture::UserEventHandler {
    IAnimFilterDestCallsThis* filter = nullptr;
    bool HandleEvent(COEvent* event) override {
        if (filter != nullptr) filter->HandleEvent(event);
        return true;
    }
};

// The host's renderer: a 3 x 2 text in (1, 2, 3) whose top right pixel is
// left out, placed with hotspot (0, 0); it records the texts and sizes it
// was asked for and counts its releases.
struct Renderer {
    static inline int releases = 0;
    std::vector<unsigned char> colour, alpha;
    std::vector<std::string> texts;
    std::vector<int> sizes;  // width, height, dpi per request
    std::string fontName;

    Renderer() {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = 3;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 24;
        colour.assign(sizeof header + 2 * 12, 0);
        std::memcpy(colour.data(), &header, sizeof header);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                unsigned char* p = colour.data() + sizeof header + 12 * r + 3 * c;
                p[0] = 1, p[1] = 2, p[2] = 3;
            }
        header.biBitCount = 8;
        alpha.assign(sizeof header + 2 * 4, 0);
        std::memcpy(alpha.data(), &header, sizeof header);
        alpha[sizeof header + 4 + 2] = 255;
    }
    void Answer(COEvent* event) {
        if (event->message != kTextRenderMessage) return;
        auto* request = static_cast<TextRenderRequest*>(event->GetData());
        texts.emplace_back(request->text);
        sizes.insert(sizes.end(), {request->width, request->height, static_cast<int>(request->dpi)});
        fontName = request->font->GetFontName();
        request->colourBitmap = reinterpret_cast<BITMAPINFOHEADER*>(colour.data());
        request->alphaBitmap = reinterpret_cast<BITMAPINFOHEADER*>(alpha.data());
        request->release = [](TextRenderRequest*) { ++releases; };
    }
};

using TextFilterPicture = filtertest::ServerFilterLineTest;

TEST_F(TextFilterPicture, DrawsTheRenderedResolvedTextIntoThePicture) {
    Renderer renderer;
    Renderer::releases = 0;
    EventRecorder host(kTextFilterDispatcher);
    host.SetHandler([&](COEvent* event) { renderer.Answer(event); });
    std::string galleryAnswer = "Bild 1";
    EventRecorder gallery("GalleryPage");
    gallery.SetHandler([&](COEvent* event) {
        if (event->message != ComFilterPicture::kResolveDescriptorsEvent) return;
        auto* data = static_cast<ComFilterPicture::ResolveDescriptorsData*>(event->GetData());
        if (std::strcmp(data->text, "<name>\\n<id>") != 0) return;
        *data->result = new char[galleryAnswer.size() + 1];
        std::memcpy(*data->result, galleryAnswer.c_str(), galleryAnswer.size() + 1);
    });

    std::unique_ptr<PDibPicture> source(filtertest::MakeSource(40, 23, 3));
    IAnimFilter* filter = Make<IAnimFilter>("QVFilter.Text");
    ASSERT_NE(filter, nullptr);
    IAnimFilterChain* chain = Make<IAnimFilterChain>("QVFilter.Chain");
    ASSERT_NE(chain, nullptr);
    ForwardToFilter creator;
    filter->QueryInterface(IID_IAnimFilterDestCallsThis, reinterpret_cast<void**>(&creator.filter));
    filtertest::ServerFilterLine line(
        new ComFilterPicture(7, source.get(), "text", "none", 0x7301, 0x7302, &creator, -1), chain, filter);
    line.picture->KeepSrc(true);

    IAnimFilterParameter* parameters = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IAnimFilterParameter, reinterpret_cast<void**>(&parameters)), S_OK);
    ASSERT_EQ(parameters->SetParameters("pos=6, offset=2, fname=DejaVu Sans, txt=<name>\\5cn<id>", 1), S_OK);
    parameters->Release();

    line.picture->ForceCalc();
    ASSERT_EQ(line.picture->GetXSize(), 40);
    ASSERT_EQ(renderer.texts, std::vector<std::string>{"Bild 1"});
    EXPECT_EQ(renderer.sizes, (std::vector<int>{40, 23, 96}));
    EXPECT_EQ(renderer.fontName, "DejaVu Sans");
    EXPECT_EQ(Renderer::releases, 1);
    // The text covers (2..4, 2..3) but its top right pixel; the rest is
    // the source.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool text = x >= 2 && x <= 4 && y >= 2 && y <= 3 && !(x == 4 && y == 3);
            const unsigned char* shown = line.picture->GetDataRow(y, x);
            const unsigned char* original = source->GetDataRow(y, x);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(shown[c], text ? c + 1 : original[c]) << x << "," << y << " byte " << c;
        }

    // The information fields change: the host tells the dispatcher the
    // filter asked for, the picture's creator passes it on, the filter
    // resolves anew and the next calculation draws the new text.
    galleryAnswer = "Bild 2\\nzwei";
    CommonObjectEventManager::staticSendEvent(0, kInformationFieldDispatcher, kInformationFieldsChanged, nullptr, 0,
                                              0);
    line.picture->ForceCalc();
    ASSERT_EQ(renderer.texts.size(), 2u);
    EXPECT_EQ(renderer.texts[1], "Bild 2\nzwei");
    EXPECT_EQ(Renderer::releases, 2);
    creator.filter->Release();
    creator.filter = nullptr;
}

}  // namespace
