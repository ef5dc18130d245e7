/*
 * Throws the storage errors and checks what a handler reads from them: a message with a class
 * prefix, the code, and a location made of file and line. The gallery error also reports itself to
 * the debug monitor.
 */
#include "VeviVevade/color/storage/WyError.h"

#include <gtest/gtest.h>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"

namespace {

TEST(WyError, GalleryErrorCarriesItsTextAndTellsTheMonitor) {
    platform::DebugMonitorCapture capture;
    try {
        throw CWyError("PicBox File may be not opened", static_cast<int>(0x88870004), "wyPicBox.cpp", 120);
    } catch (const CWyError& e) {
        EXPECT_STREQ(e.GetMessage(), "CGalleryError-Exception: PicBox File may be not opened");
        // 0x88870004 does not fit a positive int, so the stored code is negative and has to be
        // compared as unsigned.
        EXPECT_EQ(static_cast<unsigned>(e.GetCode()), 0x88870004u);
        EXPECT_STREQ(e.GetLocation(), "wyPicBox.cpp(120)");
    }
    // The monitor line joins location and plain text, without the prefix that GetMessage adds.
    EXPECT_EQ(capture.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                     {"WYExeption", "wyPicBox.cpp(120):PicBox File may be not opened"}}));
}

TEST(WyError, FolderTreeErrorIsNotAStorageFileError) {
    bool caughtOwn = false;
    try {
        try {
            // If this type derived from CStorageFileError, the inner handler would take it and
            // fail the test.
            throw CSimpStorageFileError("no IStream", 1, "WySimpStorage.cpp", 7);
        } catch (const CStorageFileError&) {
            FAIL() << "caught by the wrong handler";
        }
    } catch (const CSimpStorageFileError& e) {
        caughtOwn = true;
        EXPECT_STREQ(e.GetMessage(), "CStorageFileError-Exception: no IStream");
        EXPECT_STREQ(e.GetLocation(), "WySimpStorage.cpp(7)");
        EXPECT_EQ(e.GetCode(), 1);
    }
    EXPECT_TRUE(caughtOwn);
}

}  // namespace
