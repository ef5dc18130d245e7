#pragma once
// A small true-colour page of a project for the picture widget tests: its
// screen draws into a headless window of the same size, its script declares
// the button "mb", and the test adds pictures to the project by name.
// Pixels are read in page coordinates (y upward) as 0xRRGGBB.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace picwidgettest {

constexpr int kPageWidth = 96;
constexpr int kPageHeight = 64;
constexpr DWORD kBackground = 0xFFFFFF;

// Colour of a pixel of a made picture, by its column and row.
using PixelRule = std::function<DWORD(int x, int y)>;

class PicturePage : public Page {
public:
    explicit PicturePage(Project* project)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          m_Screen(project, this),
          m_Script("pictures") {
        m_pScreen = &m_Screen;
        m_pDynaPage = &m_Script;
        m_Script.AddButton(new DynaButton_Scripted("mb"));
    }
    ~PicturePage() override {
        m_pScreen = nullptr;
        m_pDynaPage = nullptr;
    }

private:
    class Screen : public LiveScreen16M {
    public:
        Screen(Project* project, Page* page) : LiveScreen16M(project, kPageWidth, kPageHeight, page) {
            AllocateBitmap();
        }
    };
    Screen m_Screen;
    DynaPage m_Script;
};

class PictureWidgetTest : public testing::Test {
protected:
    PictureWidgetTest() : window(platform::CreateWindowRecord(nullptr, kPageWidth, kPageHeight)) {}
    ~PictureWidgetTest() override {
        DestroyWindow(window);
        for (auto& picture : pictures) project->RemovePicture(picture.get());
    }

    // An opaque 24-bit picture of the project under that name.
    PDibPicture* AddPicture(const char* name, int width, int height, const PixelRule& rule) {
        auto picture = std::make_unique<PDibPicture>(24, width, height, 1, 1);
        picture->Clear(0, 0, 0, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const DWORD colour = rule(x, y);
                unsigned char* pixel = picture->GetDataRow(y, x);
                pixel[0] = static_cast<unsigned char>(colour);
                pixel[1] = static_cast<unsigned char>(colour >> 8);
                pixel[2] = static_cast<unsigned char>(colour >> 16);
            }
        }
        picture->SetName(name);
        project->AddPicture(picture.get());
        pictures.push_back(std::move(picture));
        return pictures.back().get();
    }

    void Cycle() { page.GetScreen()->AnimationCycle(window, ++time); }

    // The window's pixel at page point (x, y).
    DWORD Pixel(int x, int y) const {
        const BYTE* p = shown.At(x, kPageHeight - 1 - y);
        return static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
    }
    // Draws a frame and compares the whole window with the expected image.
    void ExpectWindow(const PixelRule& expected) {
        Cycle();
        shown = platform::HeadlessWindowPixels(window);
        ASSERT_EQ(shown.width, kPageWidth);
        for (int y = 0; y < kPageHeight; ++y) {
            for (int x = 0; x < kPageWidth; ++x) ASSERT_EQ(Pixel(x, y), expected(x, y)) << "at " << x << "," << y;
        }
    }

    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    std::vector<std::unique_ptr<PDibPicture>> pictures;
    PicturePage page{project.get()};
    CommonObjectEventManager manager{&page};
    HWND window;
    DWORD time = 0;
    platform::WindowPixels shown;
};

}  // namespace picwidgettest
