// The filtered picture as a source pulled on several threads at once
// (IAnimFilterSharedBlit): bands drawn in parallel give the bytes of one
// Blit, the offer is declined for sources that are not plain DIB pictures,
// and the blit lock stays with the pulling thread while the pull is shared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "VodororDLL/pictures/dib/GDIPdibPicture.h"
#include "tests/VodororDLL/pictures/filtered/FilterTestSupport.h"

using filtertest::EventRecorder;
using filtertest::MakeSource;

namespace {

constexpr unsigned short kSharedBlitReload = 0x7201;
constexpr unsigned short kSharedBlitCalculated = 0x7202;

ComFilterPicture* NewSharedPicture(Picture* source, const char* dispatcher = "none", unsigned short reloadEvent = 0) {
    auto* picture =
        new ComFilterPicture(-1, source, "descriptor", dispatcher, reloadEvent, kSharedBlitCalculated, nullptr, -1);
    picture->KeepSrc(true);
    return picture;
}

IAnimFilterSharedBlit* SharedFace(ComFilterPicture* picture) {
    IAnimFilterDestCallsThis* asSource = picture;
    void* face = nullptr;
    EXPECT_EQ(asSource->QueryInterface(IID_IAnimFilterSharedBlit, &face), S_OK);
    return static_cast<IAnimFilterSharedBlit*>(face);
}

// A caller's rows: both tables over buffers filled with other bytes than
// any clear or draw writes, so that every byte a pull touches shows.
struct CallerRows {
    CallerRows(int width, int height)
        : data(static_cast<size_t>(width) * 3 * height, 0xA5), mask(static_cast<size_t>(width) * height, 0x5A) {
        for (int y = 0; y < height; ++y) {
            dataRows.push_back(&data[static_cast<size_t>(y) * width * 3]);
            maskRows.push_back(&mask[static_cast<size_t>(y) * width]);
        }
    }
    unsigned char** Rows(bool wanted, int from = 0) { return wanted ? dataRows.data() + from : nullptr; }
    unsigned char** Masks(bool wanted, int from = 0) { return wanted ? maskRows.data() + from : nullptr; }

    std::vector<unsigned char> data, mask;
    std::vector<unsigned char*> dataRows, maskRows;
};

// Whether another thread gets the picture's blit lock within 30 s (a
// generous time: on a busy machine the thread may start late).  A thread
// that does not is left waiting, and so is the picture.
bool LockFreeForAnotherThread(ComFilterPicture* picture) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([picture, done] {
        picture->GetKeepSrc();  // takes the blit lock
        *done = true;
    }).detach();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!*done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return *done;
}

// The block of one pull split into four bands of rows, drawn by SharedBlit
// on four threads at once, gives exactly the bytes one Blit gives: the
// clear of rows and columns from 0, the placement through the hotspot and
// the clipping to the source and to the block.  The source's mask runs
// through opaque, partial and transparent values, so every mixing path of
// the line operations draws.
TEST(ComFilterSharedBlit, BandsOnFourThreadsGiveTheBytesOfOneBlit) {
    struct Case {
        const char* name;
        bool pixels, mask;
        int hotX, hotY;
        int dstX, dstY, srcX, srcY, width, height;
        int rowsWidth, rowsHeight;  // the caller's rows
    };
    const Case cases[] = {
        {"the whole picture", true, true, 0, 0, 0, 0, 0, 0, 37, 23, 37, 23},
        {"hotspot, block inside the rows", true, true, 5, 3, 4, 3, 2, 1, 20, 15, 30, 22},
        {"pixels only", true, false, 5, 3, 4, 3, 2, 1, 20, 15, 30, 22},
        {"mask only", false, true, 5, 3, 4, 3, 2, 1, 20, 15, 30, 22},
        {"block reaching past the source", true, true, 2, 2, 1, 2, 30, 15, 20, 12, 24, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PDibPicture> source(MakeSource(37, 23, 9));
        constexpr unsigned char kLevels[] = {0, 40, 128, 255, 0, 200, 255};
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x) *source->GetMaskRow(y, x) = kLevels[(x * 3 + y * 5) % 7];
        }
        source->SetHotspot(c.hotX, c.hotY);
        std::unique_ptr<ComFilterPicture> picture(NewSharedPicture(source.get()));
        IAnimFilterDestCallsThis* asSource = picture.get();
        IAnimFilterSharedBlit* shared = SharedFace(picture.get());
        ASSERT_NE(shared, nullptr);

        CallerRows once(c.rowsWidth, c.rowsHeight);
        ASSERT_EQ(
            asSource->Blit(c.dstX, c.dstY, c.srcX, c.srcY, c.width, c.height, once.Rows(c.pixels), once.Masks(c.mask)),
            S_OK);

        CallerRows banded(c.rowsWidth, c.rowsHeight);
        ASSERT_EQ(shared->BeginSharedBlit(), S_OK);
        EXPECT_TRUE(ComFilterPicture::BlitLocker::HeldByThisThread());
        // A band's table starts at its first row (the first band's at row
        // 0), so the rows a band clears below its block are its own.
        constexpr int kBands = 4;
        std::latch start(kBands);
        std::vector<HRESULT> answers(kBands, E_FAIL);
        std::vector<std::thread> threads;
        for (int band = 0; band < kBands; ++band) {
            const int from = c.height * band / kBands;
            const int to = c.height * (band + 1) / kBands;
            const int table = band == 0 ? 0 : c.dstY + from;
            threads.emplace_back([&, band, from, to, table] {
                start.arrive_and_wait();
                answers[band] =
                    shared->SharedBlit(c.dstX, c.dstY + from - table, c.srcX, c.srcY + from, c.width, to - from,
                                       banded.Rows(c.pixels, table), banded.Masks(c.mask, table));
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(shared->EndSharedBlit(), S_OK);
        EXPECT_FALSE(ComFilterPicture::BlitLocker::HeldByThisThread());

        EXPECT_EQ(answers, std::vector<HRESULT>(kBands, S_OK));
        EXPECT_TRUE(banded.data == once.data) << "colour bytes differ";
        EXPECT_TRUE(banded.mask == once.mask) << "mask bytes differ";
        const CallerRows untouched(c.rowsWidth, c.rowsHeight);
        EXPECT_TRUE(once.data != untouched.data || once.mask != untouched.mask) << "the pull wrote nothing";
    }
}

// Any source but a loaded plain DIB picture declines the shared pull
// (E_NOTIMPL: pull with Blit), and a source that could not be fetched
// answers S_FALSE as Blit does; no lock is left held, and Blit answers as
// it always does.
TEST(ComFilterSharedBlit, DeclinedWithoutLockForOtherSources) {
    EventRecorder recorder(filtertest::TestDispatcher());
    recorder.SetHandler([](COEvent*) {});  // delivers no picture
    std::unique_ptr<PDibPicture> plain(MakeSource(8, 6));
    std::unique_ptr<ComFilterPicture> filtered(NewSharedPicture(MakeSource(8, 6)));
    filtered->KeepSrc(false);
    std::unique_ptr<GDIPdibPicture> gdi(new GDIPdibPicture(0, 8, 6));

    std::unique_ptr<ComFilterPicture> passThrough(NewSharedPicture(nullptr));
    passThrough->SetSrcPic(plain.get(), false);

    struct Case {
        const char* name;
        ComFilterPicture* picture;
        HRESULT blitAnswer;
    };
    std::unique_ptr<ComFilterPicture> pictures[] = {
        std::unique_ptr<ComFilterPicture>(NewSharedPicture(filtered.get())),
        std::unique_ptr<ComFilterPicture>(NewSharedPicture(gdi.get())),
        std::unique_ptr<ComFilterPicture>(NewSharedPicture(nullptr)),
        std::unique_ptr<ComFilterPicture>(new ComFilterPicture(-1, 8, 6, "d", recorder.dispatcher(), kSharedBlitReload,
                                                               kSharedBlitCalculated, 0, 0, 0, 0, nullptr)),
    };
    const Case cases[] = {
        {"a filtered picture", pictures[0].get(), S_OK},
        {"a GDI DIB picture", pictures[1].get(), S_OK},
        {"no source and nothing to fetch", pictures[2].get(), S_OK},
        {"the reload delivers nothing", pictures[3].get(), S_FALSE},
        {"pass-through", passThrough.get(), S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IAnimFilterSharedBlit* shared = SharedFace(c.picture);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->BeginSharedBlit(), c.blitAnswer == S_FALSE ? S_FALSE : E_NOTIMPL);
        EXPECT_FALSE(ComFilterPicture::BlitLocker::HeldByThisThread());
        CallerRows rows(8, 6);
        EXPECT_EQ(shared->SharedBlit(0, 0, 0, 0, 8, 6, rows.Rows(true), rows.Masks(true)), E_UNEXPECTED);
        EXPECT_EQ(shared->EndSharedBlit(), E_UNEXPECTED);
        if (!LockFreeForAnotherThread(c.picture)) {
            ADD_FAILURE() << "the blit lock was left held";
            for (auto& p : pictures) (void)p.release();
            (void)passThrough.release();
            return;
        }
        IAnimFilterDestCallsThis* asSource = c.picture;
        EXPECT_EQ(asSource->Blit(0, 0, 0, 0, 8, 6, rows.Rows(true), rows.Masks(true)), c.blitAnswer);
    }
}

// Between Begin and End the pulling thread holds the blit lock: another
// thread's Blit waits until EndSharedBlit, while SharedBlit draws.  End
// belongs to the pulling thread, and it counts as the destination's pull.
TEST(ComFilterSharedBlit, BlitLockStaysWithThePullingThread) {
    std::unique_ptr<PDibPicture> source(MakeSource(6, 4));
    std::unique_ptr<ComFilterPicture> picture(NewSharedPicture(source.get()));
    IAnimFilterDestCallsThis* asSource = picture.get();
    IAnimFilterSharedBlit* shared = SharedFace(picture.get());
    ASSERT_NE(shared, nullptr);

    ASSERT_EQ(shared->BeginSharedBlit(), S_OK);
    std::atomic<bool> blitDone{false};
    std::thread other([&] {
        CallerRows rows(6, 4);
        asSource->Blit(0, 0, 0, 0, 6, 4, rows.Rows(true), rows.Masks(true));
        blitDone = true;
    });
    HRESULT endElsewhere = S_OK;
    std::thread([&] { endElsewhere = shared->EndSharedBlit(); }).join();
    EXPECT_EQ(endElsewhere, E_UNEXPECTED) << "only the pulling thread ends the pull";

    CallerRows rows(6, 4);
    HRESULT drawn = E_FAIL;
    std::thread([&] { drawn = shared->SharedBlit(0, 0, 0, 0, 6, 4, rows.Rows(true), rows.Masks(true)); }).join();
    EXPECT_EQ(drawn, S_OK);
    EXPECT_EQ(rows.data[3 * 5], source->GetDataRow(0, 5)[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(blitDone) << "a Blit ran while the pull was shared";

    EXPECT_EQ(shared->EndSharedBlit(), S_OK);
    other.join();
    EXPECT_TRUE(blitDone);
    EXPECT_EQ(shared->SharedBlit(0, 0, 0, 0, 6, 4, rows.Rows(true), rows.Masks(true)), E_UNEXPECTED);

    // A newly linked destination counts as a change until it has pulled.
    int version = -1;
    bool changed = false;
    asSource->IsChanged(&changed, version, true);
    picture->SetMeAsDest(nullptr);
    ASSERT_EQ(shared->BeginSharedBlit(), S_OK);
    EXPECT_EQ(shared->EndSharedBlit(), S_OK);
    changed = false;
    asSource->IsChanged(&changed, version, true);
    EXPECT_FALSE(changed) << "the shared pull was the destination's pull";
}

}  // namespace
