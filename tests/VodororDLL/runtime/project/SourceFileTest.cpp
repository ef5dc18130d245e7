/*
 * Reads SourceFile objects out of archives written byte by byte, and checks the name, the accepted
 * versions and the object references. Each case joins a class record to the object's fields, opens
 * a Loading over the bytes and takes objects from its archive, mostly through ReadOwned. The
 * version handling keeps static state, so SerialInit::ResetVersion comes before each new archive.
 * Without it a version met in one archive could carry over into the next.
 */
#include "VodororDLL/runtime/project/SourceFile.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::ReadOwned;

// The version word, the name and a null project.
std::string Fields(int version, const std::string& name) {
    // The name length takes a single byte, so this serves short names only. Version 1 and "one"
    // give 1, 0, 3, the three letters, then 0, 0.
    return Bytes({version, 0, static_cast<int>(name.size())}) + name + Bytes({0, 0});
}

TEST(SourceFile, LoadsItsNameFromEachAcceptedVersion) {
    // Version 2 carries the word once; version 1 before every object.
    SerialInit::ResetVersion();
    // The second object starts with the bytes 0x01, 0x80, the archive's tag 0x8001 for the class
    // already stored at index 1. Its length byte 3 follows directly, with no version word.
    Loading v2(ClassRecord("SourceFile") + Fields(2, "C:\\art\\a.bmp") + Bytes({0x01, 0x80, 3}) + "b.b" +
               Bytes({0, 0}));
    auto a = ReadOwned<SourceFile>(v2.ar());
    auto b = ReadOwned<SourceFile>(v2.ar());
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->GetPureFileName(), "C:\\art\\a.bmp");
    EXPECT_STREQ(b->GetPureFileName(), "b.b");

    SerialInit::ResetVersion();
    // Here the second object has the same short class tag but its own version word, as Fields puts
    // one in front of each name.
    Loading v1(ClassRecord("SourceFile") + Fields(1, "one") + Bytes({0x01, 0x80}) + Fields(1, "two"));
    auto one = ReadOwned<SourceFile>(v1.ar());
    auto two = ReadOwned<SourceFile>(v1.ar());
    EXPECT_STREQ(one->GetPureFileName(), "one");
    EXPECT_STREQ(two->GetPureFileName(), "two");
}

TEST(SourceFile, RefusesVersionsOutsideOneToTwo) {
    for (int version : {0, 3}) {
        SCOPED_TRACE(version);
        SerialInit::ResetVersion();
        Loading in(ClassRecord("SourceFile") + Fields(version, "x"));
        EXPECT_THROW(ReadOwned<SourceFile>(in.ar()), CNotSupportedException);
    }
}

TEST(SourceFile, ReadsTheProjectReferenceWithoutKeepingIt) {
    // Index 1 is the project being read; the class is 2, the source file 3.
    auto project = testing_projects::MakeProject();
    SerialInit::ResetVersion();
    // The trailing 3, 0 is not part of the object: it is the back reference that the later read
    // into again consumes.
    Loading in(ClassRecord("SourceFile") + Bytes({2, 0, 1}) + "p" + Bytes({1, 0}) + Bytes({3, 0}));
    // Mapping the project first gives it index 1. Otherwise the class would take that number and
    // every index in the bytes would be off by one.
    in.ar().MapObject(project.get());
    auto file = ReadOwned<SourceFile>(in.ar());
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->GetPureFileName(), "p");
    // Pictures refer to a source file more than once: references are read.
    SourceFile* again = nullptr;
    in.ar() >> again;
    EXPECT_EQ(again, file.get());
}

TEST(SourceFile, AnotherClassIsRefusedAndStoringWritesNothing) {
    SerialInit::ResetVersion();
    Loading in(ClassRecord("CObString") + Bytes({2, 0, 1}) + "n");
    // A try block instead of EXPECT_THROW, because the cause inside the exception is checked too.
    try {
        ReadOwned<SourceFile>(in.ar());
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }

    SourceFile file;
    EXPECT_EQ(testsupport::Stored([&](CArchive& ar) { file.Serialize(ar); }), "");
}

}  // namespace
