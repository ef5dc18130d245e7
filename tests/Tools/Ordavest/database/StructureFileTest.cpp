// The structure file: its bytes, the duplicate test and the reader, over
// the built-in description and small hand-made files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/kernel/Resources.h"
#include "Tools/Ordavest/database/BuiltInStructure.h"
#include "Tools/Ordavest/database/StructureFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Gives the built-in description as text, which the first test writes to a file and reads back;
// the other tests feed the same functions with small files of their own. The resource has to be
// registered before it is looked up, which is why the Ensure call stands first. If it cannot be
// loaded the result is an empty string, and the checks on the written file then fail.
std::string BuiltInText() {
    EnsureBuiltInStructureResource();
    HRSRC resource = FindResourceA(nullptr, "ZIDU_STRUCT", "STRUCT");
    const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    return data != nullptr ? std::string(data, SizeofResource(nullptr, resource)) : std::string();
}

// Compares whole names and is case-sensitive, so "Img" does not find "ImgDirs". The pointer leads
// into the list and holds only as long as the list is not changed.
const TableStructure* Find(const TableStructureList& list, const char* name) {
    for (const TableStructure& table : list)
        if (std::strcmp(table.m_strName, name) == 0) return &table;
    return nullptr;
}

TEST(StructureFile, BuiltInDescriptionReadsBackWhole) {
    TempFolder temp;
    const std::string path = temp / "Rera.db.struct";
    const std::string text = BuiltInText();
    ASSERT_TRUE(structurefile::WriteNew(path.c_str(), text.data(), text.size()));
    EXPECT_FALSE(structurefile::WriteNew(path.c_str(), "x", 1));  // never over an existing file
    EXPECT_EQ(testsupport::ModeOf(path), 0600u);
    const std::string bytes = ReadFile(path);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // file begins.
    EXPECT_EQ(bytes.rfind("TABLE(GalDirs)\r\n\r\n~TABLE(GalDirs):FIELD(ParentID,1,0,1)\r\n", 0), 0u);
    // Line ends are CR LF: the empty line after the table reads "\r\n\r\n", and two bare line
    // feeds in a row would mean that a CR was lost.
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    TableStructureList list;
    ASSERT_TRUE(structurefile::Read(path.c_str(), list));
    ASSERT_EQ(list.size(), 35u);
    // The tables must come back in the order of the file, not sorted. The list's size was asserted
    // above, so the running index below stays inside this array.
    const char* order[] = {"GalDirs",     "SetDirs",       "ProjDirs",   "PubTime",       "Rera",         "Guids",
                           "LiPi",        "Publish",       "PubPic",     "PubHTML",       "PubDecRefCnt", "PubLinks",
                           "ProcInf",     "ImgDirs",       "Img",        "Variables",     "ImgVars",      "ImgEntry",
                           "ImgCache",    "Media",         "FtpSetting", "WindowPos",     "Project",      "ShFolders",
                           "Keys",        "Globals",       "CrJobs",     "ImgVarsShadow", "ImgVarsFixed", "ImgVarsITC",
                           "FileMonitor", "VariableGroup", "TagDirs",    "Tags",          "ReplacePath"};
    std::size_t fields = 0, indexes = 0, i = 0;
    for (const TableStructure& table : list) {
        EXPECT_STREQ(table.m_strName, order[i++]);
        fields += table.m_fields.size();
        indexes += table.m_indexes.size();
    }
    EXPECT_EQ(fields, 423u);
    EXPECT_EQ(indexes, 38u);

    const TableStructure* globals = Find(list, "Globals");
    ASSERT_NE(globals, nullptr);
    ASSERT_EQ(globals->m_indexes.size(), 4u);
    // An index has four column places, and those not in use are empty strings; this one uses
    // three.
    const IndexDefinition& three = globals->m_indexes[2];
    EXPECT_STREQ(three.m_astrColumns[0], "KeyID");
    EXPECT_STREQ(three.m_astrColumns[1], "Data1");
    EXPECT_STREQ(three.m_astrColumns[2], "Data2");
    EXPECT_STREQ(three.m_astrColumns[3], "");
    const TableStructure* folders = Find(list, "ShFolders");
    ASSERT_NE(folders, nullptr);
    // The leading minus belongs to the stored text: the reader keeps it and does not turn it into
    // a flag of its own.
    EXPECT_STREQ(folders->m_indexes.at(1).m_astrColumns[2], "-SubDirNr");
    const TableStructure* img = Find(list, "Img");
    ASSERT_NE(img, nullptr);
    // "Created" is described twice: first as long text, then with size 20.
    EXPECT_STREQ(img->m_fields.at(19).m_strName, "Created");
    EXPECT_EQ(img->m_fields.at(19).m_nSize, 0);
    EXPECT_STREQ(img->m_fields.at(24).m_strName, "Created");
    EXPECT_EQ(img->m_fields.at(24).m_nSize, 20);
    EXPECT_EQ(img->m_fields.at(0).m_nType, 5);
}

TEST(StructureFile, AppendedEntriesEndInCrCrLfAndWholeEntriesAreCompared) {
    TempFolder temp;
    const std::string path = temp / "a.struct";
    // A file that does not exist yet simply has no entries.
    EXPECT_FALSE(structurefile::HasEntry(path.c_str(), "TABLE(Img)"));
    ASSERT_TRUE(structurefile::AppendEntry(path.c_str(), "TABLE(ImgDirs)"));
    EXPECT_EQ(testsupport::ModeOf(path), 0600u);
    // The file now holds only "TABLE(ImgDirs)". Neither a shorter name that it begins with nor, in
    // the next line, a longer one may count as present.
    EXPECT_FALSE(structurefile::HasEntry(path.c_str(), "TABLE(Img)"));
    EXPECT_FALSE(structurefile::HasEntry(path.c_str(), "TABLE(ImgDirsX)"));
    EXPECT_TRUE(structurefile::HasEntry(path.c_str(), "TABLE(ImgDirs)"));
    ASSERT_TRUE(structurefile::AppendEntry(path.c_str(), "TABLE(Img)"));
    EXPECT_EQ(ReadFile(path), "TABLE(ImgDirs)\r\r\nTABLE(Img)\r\r\n");
}

TEST(StructureFile, ReaderTakesEntriesAnywhereAndPassesOverBrokenOnes) {
    TempFolder temp;
    const std::string path = temp / "b.struct";
    const std::string longName(2000, 'n');
    // The field of Keys stands before the table's own entry, and a tab parts the two. A size of
    // "x" and names of 2000 characters make entries that are passed over without ending the
    // reading. KeysX has no table entry, so its field is lost and must not land in Keys, whose
    // name it starts with. The last entry has no line end.
    WriteFile(path,
              "~TABLE(Keys):FIELD(Name,0,255,1)\t TABLE(Keys)\n"
              "~TABLE(Keys):FIELD(Broken,0,x,1) ~TABLE(Keys):FIELD(" +
                  longName +
                  ",0,0,0)\r\n"
                  "TABLE(" +
                  longName +
                  ")\n"
                  "~TABLE(Keys):INDEX(,Name,,) ~TABLE(KeysX):FIELD(Other,1,0,0)\n"
                  "~TABLE(Keys):FIELD(Name,0,100,0)");
    TableStructureList list;
    list.emplace_back("Existing");
    ASSERT_TRUE(structurefile::Read(path.c_str(), list));
    ASSERT_EQ(list.size(), 2u);  // the list is not emptied first
    const TableStructure& keys = list.back();
    EXPECT_STREQ(keys.m_strName, "Keys");
    // The two fields called "Name" both stay, in file order: the reader does not merge fields of
    // the same name.
    ASSERT_EQ(keys.m_fields.size(), 2u);  // the last entry of the file once
    EXPECT_EQ(keys.m_fields[0].m_nSize, 255);
    EXPECT_EQ(keys.m_fields[1].m_nSize, 100);
    ASSERT_EQ(keys.m_indexes.size(), 1u);
    // The entry was INDEX(,Name,,): the empty first place is left out and "Name" moves up to the
    // front.
    EXPECT_STREQ(keys.m_indexes[0].m_astrColumns[0], "Name");
    EXPECT_STREQ(keys.m_indexes[0].m_astrColumns[1], "");

    TableStructureList none;
    EXPECT_FALSE(structurefile::Read((temp / "missing.struct").c_str(), none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
