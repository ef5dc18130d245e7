#pragma once
// What the scroll-bar tests share: a page of a project that knows piece
// pictures by name, drawn into a headless window; pieces whose every pixel
// tells the piece and the place it came from; and a receiver that answers
// a thumb's messages as a scroll collection does.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/scroll/CommonObjectScroller.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace scrollbartest {

using Bgr = std::array<unsigned char, 3>;

// An opaque 24-bit piece whose pixel (x, y) is blue = id, green = 10 x + 1,
// red = 10 y + 1.
inline std::unique_ptr<PDibPicture> MakePiece(const char* name, int id, int width, int height) {
    auto piece = std::make_unique<PDibPicture>(24, width, height, 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = piece->GetDataRow(y, x);
            p[0] = static_cast<unsigned char>(id);
            p[1] = static_cast<unsigned char>(10 * x + 1);
            p[2] = static_cast<unsigned char>(10 * y + 1);
            *piece->GetMaskRow(y, x) = 0;
        }
    }
    piece->SetName(name);
    return piece;
}

inline Bgr PixelOf(const PDibPicture& picture, int x, int y) {
    const unsigned char* p = picture.GetDataRow(y, x);
    return {p[0], p[1], p[2]};
}

// A picture as rows of pixels (row 0 the bottom one).
using Image = std::vector<std::vector<Bgr>>;

// The image of the pieces laid one after the other along x (horizontal) or
// upward along y, each piece as it is.
inline Image Compose(bool horizontal, const std::vector<const PDibPicture*>& pieces) {
    int length = 0;
    for (const PDibPicture* piece : pieces) length += horizontal ? piece->GetXSize() : piece->GetYSize();
    const int thickness = horizontal ? pieces.front()->GetYSize() : pieces.front()->GetXSize();
    const int width = horizontal ? length : thickness;
    const int height = horizontal ? thickness : length;
    Image image(static_cast<size_t>(height), std::vector<Bgr>(static_cast<size_t>(width)));
    int at = 0;
    for (const PDibPicture* piece : pieces) {
        for (int y = 0; y < piece->GetYSize(); ++y) {
            for (int x = 0; x < piece->GetXSize(); ++x) {
                const int ix = horizontal ? at + x : x;
                const int iy = horizontal ? y : at + y;
                image[static_cast<size_t>(iy)][static_cast<size_t>(ix)] = PixelOf(*piece, x, y);
            }
        }
        at += horizontal ? piece->GetXSize() : piece->GetYSize();
    }
    return image;
}

// A page of the project whose mouse position a test sets.
class MousePage : public testing_pages::ScriptScreenPage {
public:
    using ScriptScreenPage::ScriptScreenPage;
    void SetMouse(int x, int y) {
        m_input.m_nMouseX = static_cast<short>(x);
        m_input.m_nMouseY = static_cast<short>(y);
    }
};

// A project that knows the pieces, a 640 x 480 page of it with a script
// whose buttons the test declares, the page's event manager and a window
// the page's screen draws into.
class ScrollBarPage : public testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    ScrollBarPage() : window(platform::CreateWindowRecord(nullptr, kWidth, kHeight)) {}
    ~ScrollBarPage() override {
        page.m_hWnd = nullptr;  // a test may lend the page a window
        for (auto& piece : pieces) project->RemovePicture(piece.get());
        DestroyWindow(window);
    }

    // A piece the project knows by name.
    PDibPicture* AddPiece(const char* name, int width, int height) {
        pieces.push_back(MakePiece(name, static_cast<int>(pieces.size()) + 1, width, height));
        project->AddPicture(pieces.back().get());
        return pieces.back().get();
    }
    // A button of the page script at (x, y).
    void DeclareButton(const char* name, int x, int y) {
        auto* button = new DynaButton_Scripted(name);
        button->SetPosition(x, y);
        page.Script().AddButton(button);
    }

    // One turn of the screen into the window at the time.
    void Draw() { page.GetScreen()->AnimationCycle(window, ++time); }
    // The window's pixel at page coordinates (page rows run upward).
    Bgr WindowPixel(int x, int y) const {
        const auto pixels = platform::HeadlessWindowPixels(window);
        const BYTE* p = pixels.At(x, kHeight - 1 - y);
        return {p[0], p[1], p[2]};
    }
    // Whether the window shows the image with its lower-left pixel at
    // (left, bottom); the first difference fails the test.
    void ExpectShown(const Image& image, int left, int bottom) const {
        const auto pixels = platform::HeadlessWindowPixels(window);
        for (size_t y = 0; y < image.size(); ++y) {
            for (size_t x = 0; x < image[y].size(); ++x) {
                const BYTE* p = pixels.At(left + static_cast<int>(x), kHeight - 1 - (bottom + static_cast<int>(y)));
                ASSERT_EQ((Bgr{p[0], p[1], p[2]}), image[y][x]) << "image pixel " << x << "," << y;
            }
        }
    }

    // The thumb's offset: its drag matrix applied to (0, 0).
    static CPoint32 OffsetOf(CommonObjectButton& thumb) {
        CPoint32 offset(0, 0);
        thumb.GetOnButton()->GetDragData()->m_pMatrix->Apply(offset);
        return offset;
    }

    HWND window;
    std::vector<std::unique_ptr<PDibPicture>> pieces;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    MousePage page{project.get(), "scrollbars"};
    CommonObjectEventManager manager{&page};
    DWORD time = 0;
};

// A scroll collection's side of the talk, as far as the tests need it: it
// takes the thumb that attaches, pages by whole views (less the overlap)
// and answers a scroll-by message with fresh scroll information.  Every
// message is recorded; a message with a 32-bit delta also records the
// delta it found.
class CollectionSide : public CommonObjectBase {
public:
    struct Received {
        UINT message;
        LONG sender;
        intptr_t data;
        int32_t pointee = 0;  // what a pointer of 0x301E, 0x301F pointed to
    };

    explicit CollectionSide(CommonObjectEventManager* manager) { m_pManager = manager; }

    bool HandleEvent(COEvent* event) override {
        Received received{event->message, event->sender, event->data};
        if ((event->message == 0x301E || event->message == 0x301F) && event->GetData() != nullptr)
            received.pointee = *static_cast<int32_t*>(event->GetData());
        received_.push_back(received);
        switch (event->message) {
            case 0x3013: thumb = event->sender; return true;
            case 0x3015: thumb = 0; return true;
            case 0x3105: {
                const int direction = event->GetX();
                const int overlap = event->GetY() < 0 ? lineStep : event->GetY();
                scroll = std::clamp(scroll - view * direction + (direction < 0 ? -overlap : overlap), 0, total - view);
                return true;
            }
            case 0x301F: SendInfo(); return true;
            default: return true;
        }
    }
    // Sends the vertical scroll information to the attached thumb.
    void SendInfo() {
        CommonObjectScroller::ScrollInfo info{view, total, scroll};
        if (thumb != 0) SendEvent(thumb, 0x3017, &info, 0);
    }
    // The messages received, in order; Take also forgets them.
    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const Received& r : received_) messages.push_back(r.message);
        return messages;
    }
    std::vector<Received> Take() { return std::exchange(received_, {}); }

    LONG thumb = 0;
    int view = 100;
    int total = 1000;
    int scroll = 0;
    int lineStep = 10;

private:
    std::vector<Received> received_;
};

}  // namespace scrollbartest
