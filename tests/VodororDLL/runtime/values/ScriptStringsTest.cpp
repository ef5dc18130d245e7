// Script strings: rendering for a page through the component and the page
// class's functions, script source, and the archive forms.
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "tests/VodororDLL/support/BarePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/doubles/ScriptedRunnableDouble.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/VodororDLL/support/CObStringRecords.h"
#include "tests/VodororDLL/support/XToYRenamer.h"

namespace {

using testing_cobstrings::NextCObString;
using testing_clones::XToYRenamer;

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

// Rewrites "X" into "Y", as a clone rewrites its names.
// A page class whose base class has the functions: "Shout" (text) and
// "Pick" (text choice, the index the parameter names, counting the choices
// it is handed).
class StringsBasePage : public testing_pages::BarePage {
public:
    CString Shout(const char* parameter) { return CString("!") + parameter; }
    // The prefix differs from that of Shout, so a result shows which of the two functions was
    // found under the rewritten name.
    CString ShoutY(const char* parameter) { return CString("Y:") + parameter; }
    // The number is returned unchecked, so 5 or -1 reaches the choice string, which has to deal
    // with it. The parameter must not be null, as std::atoi needs a text.
    int Pick(CObList* choices, const char* parameter) {
        seenChoices = choices ? choices->GetCount() : -1;
        return std::atoi(parameter);
    }
    // The value -1 stands for a null list or for a Pick that never ran; an empty list would give
    // 0.
    int seenChoices = -1;
};

// This node is defined before shout, which links to it through m_pNext. The cast brings the member
// pointer to the table's common type, so it may be called only on a page that really is a
// StringsBasePage.
PageTextFuncNode shoutY = {.m_pszName = "ShoutY", .m_pFunction = static_cast<PageTextFunction>(&StringsBasePage::ShoutY)};
PageTextFuncNode shout = {
    .m_pszName = "Shout", .m_pFunction = static_cast<PageTextFunction>(&StringsBasePage::Shout), .m_pNext = &shoutY};
PageTextChoiceFuncNode stringsPick = {.m_pszName = "Pick",
                               .m_pFunction = static_cast<PageTextChoiceFunction>(&StringsBasePage::Pick)};
PageListNode stringsRecordBase = {.m_pszName = "BasePage", .m_pTextFuncs = &shout, .m_pTextChoiceFuncs = &stringsPick};
// The derived record has no functions of its own. Shout and Pick are found only if the search goes
// on through m_pBase.
PageListNode stringsRecordDerived = {.m_pszName = "DerivedPage", .m_pBase = &stringsRecordBase};

class StringsDerivedPage : public StringsBasePage {
public:
    // Each page gets the scripted component, whose answers come from the ScopedRunnableAnswers in
    // force. The tests set these up before they build the page.
    StringsDerivedPage() { doubles::AddScriptedRunnable(*this); }
    PageListNode* GetPageListNode() override { return &stringsRecordDerived; }
};

// A string the project owns, as its localised strings are.
class SharedString : public SimpString {
    DECLARE_SERIAL(SharedString)
public:
    explicit SharedString(const char* text) : SimpString(text) {}
    // The answer 1 keeps a ProcString from freeing this parameter, and lets several calls refer to
    // the same one in an archive.
    int OwnedByProject() const override { return 1; }

private:
    // IMPLEMENT_SERIAL creates the object through this constructor when an archive is loaded; the
    // text is read afterwards.
    SharedString() = default;
};
IMPLEMENT_SERIAL(SharedString, SimpString, 1)

std::unique_ptr<ProcString> CallString(const char* function, const char* parameter, Project* project = nullptr) {
    // A null parameter leaves the call without one, which is not the same as an empty text: it
    // dumps as Call(F). A given parameter is handed over to the call, which frees it unless the
    // project owns it.
    auto string = std::make_unique<ProcString>(function, project);
    if (parameter) string->SetParm(new SimpString(parameter));
    return string;
}

std::unique_ptr<ProcChoiceString> Choice(const char* function, const char* parameter,
                                         std::initializer_list<const char*> texts, Project* project = nullptr) {
    auto string = std::make_unique<ProcChoiceString>(function, project);
    if (parameter) string->SetParm(new SimpString(parameter));
    // A CObList holds only pointers, so the end of this local list deletes none of the CObStrings
    // handed on through AddToChoiceList.
    CObList list;
    for (const char* text : texts) list.AddTail(new CObString(text));
    string->AddToChoiceList(&list);
    return string;
}

TEST(SimpString, CharOfNullAndOfPlainTexts) {
    XToYRenamer renamer;
    // A null string and a string with null text both render as an empty text, so callers never get
    // a null pointer back from these calls.
    EXPECT_STREQ(SimpString::Char(nullptr, nullptr, nullptr), "");
    EXPECT_STREQ(SimpString(nullptr).Char(nullptr, nullptr), "");
    EXPECT_STREQ(SimpString(nullptr).GetName(), "");
    EXPECT_STREQ(SimpString("aXb").Char(nullptr, nullptr), "aXb");
    EXPECT_STREQ(SimpString("aXb").Char(nullptr, &renamer), "aYb");
    SimpString plain("t");
    EXPECT_EQ(plain.GetStringKind(), SimpString::kPlain);
    // A plain text counts as its own single choice, with index 0 even without a page.
    EXPECT_EQ(plain.GetNumberOfChoices(), 1);
    EXPECT_EQ(plain.GetActualChoice(nullptr), 0);
    EXPECT_EQ(plain.OwnedByProject(), 0);
}

TEST(SimpString, EscapesForScriptSource) {
    // Control characters without a short form, and the bytes 0x80 to 0xA0 tried here, become three
    // octal digits: 0x1F is 31, written \037, and 0xA0 is \240. 0x7F and the bytes from 0xA1 on
    // stay as they are.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"\t\"", "\\t\\\""},
        {"\a\b\n\v\f\r", "\\a\\b\\n\\v\\f\\r"},
        {"a\\b", "a\\\\b"},
        {"\x01\x1F", "\\001\\037"},
        {"\x7F\x80\x85\xA0\xA1\xE4", "\x7F\\200\\205\\240\xA1\xE4"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        // The length is passed on explicitly, and CString takes it as an int, hence the cast.
        EXPECT_EQ(std::string(DoEscapes(CString(c.text.c_str(), static_cast<int>(c.text.size())))), c.escaped);
    }
    // DumpSource escapes the text first and then puts the outer quotes around it, so those two
    // quotes are not escaped themselves.
    EXPECT_STREQ(SimpString("\t\"").DumpSource(), "\"\\t\\\"\"");
    EXPECT_STREQ(SimpString(nullptr).DumpSource(), "\"\"");
}

// Three sources are asked in turn: the component, the functions of the page class and its bases,
// and at last the call's own name. The prefixes "!" and "Y:", the text "comp" and the bare name
// show which one answered.
TEST(ProcString, RendersThroughComponentThenClassFunctionsThenItsName) {
    const struct {
        const char* what;
        const char* function;
        const char* parameter;
        bool withHandler;
        // In the row with both renames, the component is offered ShoutX(pY) and its answer for
        // ShoutY does not apply. The class function ShoutY then gets pY and returns "Y:pY".
        doubles::RunnableAnswers services;
        const char* expected;
        const char* offered;  // the call the component was offered
    } cases[] = {
        {"nobody answers", "Nobody", "p", false, {}, "Nobody", "Nobody(p)"},
        {"the base class's function", "Shout", "p", false, {}, "!p", "Shout(p)"},
        {"the component beats the class", "Shout", "p", false, {.textCalls = {{"Shout", "comp"}}}, "comp", "Shout(p)"},
        {"no parameter", "Shout", nullptr, false, {}, "!", "Shout()"},
        // The component is asked with the name as written, the functions
        // with the rewritten name; the parameter is rewritten too.
        {"handler rewrites", "ShoutX", "pX", true, {.textCalls = {{"ShoutY", "wrong"}}}, "Y:pY", "ShoutX(pY)"},
        {"handler, nobody answers", "NoX", nullptr, true, {}, "NoY", "NoX()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers are set before the page adds its component and, being declared first, also
        // outlive the page.
        doubles::ScopedRunnableAnswers script(c.services);
        StringsDerivedPage page;
        XToYRenamer renamer;
        auto string = CallString(c.function, c.parameter);
        EXPECT_STREQ(string->Char(&page, c.withHandler ? &renamer : nullptr), c.expected);
        // Exactly one call is expected in every row, so the record has to start empty each time.
        // The check is an ASSERT because the next line reads element 0.
        ASSERT_EQ(doubles::Runnable().offered.size(), 1u);
        EXPECT_EQ(doubles::Runnable().offered[0], c.offered);
    }
}

TEST(ProcString, WithoutPageGivesItsNameAndDumpsAsACall) {
    XToYRenamer renamer;
    auto string = CallString("FnX", "a\tb");
    // Without a page there is neither a component nor a class to ask, so the name is the result,
    // and it still passes through the handler.
    EXPECT_STREQ(string->Char(nullptr, &renamer), "FnY");
    EXPECT_EQ(string->GetStringKind(), SimpString::kProc);
    EXPECT_EQ(string->GetNumberOfChoices(), -1);
    // The source shows the name as written, without any rewriting, while the parameter is quoted
    // and escaped like a plain string.
    EXPECT_STREQ(string->DumpSource(), "Call(FnX, \"a\\tb\")");
    EXPECT_STREQ(CallString("F", nullptr)->DumpSource(), "Call(F)");

    // A nested call as parameter renders first.
    doubles::ScopedRunnableAnswers script({});
    StringsDerivedPage page;
    auto outer = CallString("Shout", nullptr);
    // The inner call is released because the outer one takes it over and frees it.
    outer->SetParm(CallString("Shout", "in").release());
    // The inner call gives "!in", which becomes the parameter of the outer one and yields "!!in".
    // The source keeps the nesting instead of the rendered text.
    EXPECT_STREQ(outer->Char(&page, nullptr), "!!in");
    EXPECT_STREQ(outer->DumpSource(), "Call(Shout, Call(Shout, \"in\"))");
}

TEST(ProcChoiceString, ChoosesThroughComponentOrFunctionAndFallsBackToTheFirst) {
    // Valid indices run from 0 to 2 here; any other falls back to the first text. An answer from
    // the component is final even when it is out of range: with 3 the result is "a", although the
    // class function would have picked 1, "b".
    const struct {
        const char* what;
        const char* function;
        const char* parameter;
        doubles::RunnableAnswers services;
        const char* expected;
    } cases[] = {
        {"the function picks 1", "Pick", "1", {}, "b"},
        {"choice 5 of 3", "Pick", "5", {}, "a"},
        {"a negative choice", "Pick", "-1", {}, "a"},
        {"nobody chooses", "Nobody", "2", {}, "a"},
        {"the component beats the class", "Pick", "1", {.numberCalls = {{"Pick", 2}}}, "c"},
        {"the component out of range", "Pick", "1", {.numberCalls = {{"Pick", 3}}}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::ScopedRunnableAnswers script(c.services);
        StringsDerivedPage page;
        auto string = Choice(c.function, c.parameter, {"a", "b", "c"});
        EXPECT_STREQ(string->Char(&page, nullptr), c.expected);
    }

    // The function is handed the string's own choices; the component is
    // asked with the rewritten name; choices are rewritten too.
    doubles::ScopedRunnableAnswers script({.numberCalls = {{"PickY", 1}}});
    StringsDerivedPage page;
    XToYRenamer renamer;
    auto rewritten = Choice("PickX", "0", {"aX", "bX"});
    // The component's answer 1 selects "bX", which is then rewritten to "bY". The parameter "0"
    // would have pointed to the first text.
    EXPECT_STREQ(rewritten->Char(&page, &renamer), "bY");
    EXPECT_EQ(doubles::Runnable().offered.back(), "PickY(0)");
    auto counted = Choice("Pick", "1", {"a", "b"});
    // The script has no answer for Pick, so the class function decides and records that it was
    // handed both texts.
    EXPECT_EQ(counted->GetActualChoice(&page), 1);
    EXPECT_EQ(page.seenChoices, 2);
}

TEST(ProcChoiceString, AccessorsAndSource) {
    auto string = Choice("Fn", "p", {"one", "two", "three"});
    EXPECT_EQ(string->GetStringKind(), SimpString::kProcChoice);
    EXPECT_EQ(string->GetNumberOfChoices(), 3);
    EXPECT_STREQ(string->GetChoiceID(), "Fn");
    EXPECT_STREQ(string->GetChoice(2, nullptr), "three");
    // Index 3 is one past the last of three texts and gives an empty text, not null.
    EXPECT_STREQ(string->GetChoice(3, nullptr), "");
    // The parameter is quoted as a string, while the choices are listed bare and separated by
    // bars.
    EXPECT_STREQ(string->DumpSource(), "Call(Fn, \"p\") = one | two | three");
    EXPECT_EQ(string->GetActualChoice(nullptr), 0);
    // No choices (possible only from a damaged archive): an empty text.
    doubles::ScopedRunnableAnswers script({});
    StringsDerivedPage page;
    // Pick returns 0, which is already out of range for an empty list, so even the fallback to the
    // first text has nothing to take.
    EXPECT_STREQ(Choice("Pick", "0", {})->Char(&page, nullptr), "");
}

// ---- Archive forms -----------------------------------------------------------

// A CObString object of a class already in the archive at class index `index`.
TEST(ScriptStringArchive, CarFormsByteForByte) {
    auto owner = testing_projects::MakeProject();
    Project& project = *owner;
    auto string = CallString("Call", "p", &project);
    SerialInit::ResetVersion();
    // Index 1 is the project.
    const std::string bytes = Stored([&](CArchive& ar) {
        // MapObject gives the project its index without writing any bytes. The later reference to
        // it is then just the tag 1, 0.
        ar.MapObject(&project);
        ar.WriteObject(string.get());
    });
    // Texts are stored as CObString objects with a length byte before the characters. The
    // SimpString version word stands only once, at the start: the parameter is a SimpString too,
    // but goes straight on to its text because the word has already been written in this archive.
    const std::string expected = ClassRecord("ProcString") + Bytes({3, 0}) +  // class 2, object 3; SimpString v3
                                 ClassRecord("CObString") + Bytes({2, 0, 4}) + "Call" +  // class 4, object 5
                                 Bytes({3, 0}) +                                         // ProcString v3
                                 ClassRecord("SimpString") +             // class 6, object 7: the parameter
                                 NextCObString(4, "p") + Bytes({1, 0});  // the project
    EXPECT_EQ(bytes, expected);

    // The project is passed in again for loading, because the tag 1 in the bytes has to lead to an
    // object that the archive does not contain.
    auto loaded = doubles::LoadObject<ProcString>(bytes, &project);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetName(), "Call");
    ASSERT_NE(loaded->GetParm(), nullptr);
    EXPECT_STREQ(loaded->GetParm()->GetName(), "p");

    // A plain string without text is a null object.
    SerialInit::ResetVersion();
    SimpString empty(nullptr);
    // After the class record there is only the version word 3 and the empty tag 0, 0; no CObString
    // is written.
    EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteObject(&empty); }), ClassRecord("SimpString") + Bytes({3, 0, 0, 0}));
}

TEST(ScriptStringArchive, CasFormsPoolTheTexts) {
    auto owner = testing_projects::MakeProject();
    Project& project = *owner;
    // The second choice repeats the function's name and the third is empty, to show a text shared
    // between name and choices and an empty text that still gets an entry.
    auto string = Choice("Fn", nullptr, {"a", "Fn", ""}, &project);
    StringPool writing(1);
    std::string bytes;
    {
        // A current project with a pool makes the strings write pool indices instead of the
        // CObString objects of the test above. The scope ends before the reading pool is set.
        testing_projects::ScopedCurrentProject current(project, &writing);
        SerialInit::ResetVersion();
        bytes = Stored([&](CArchive& ar) {
            ar.MapObject(&project);
            ar.WriteObject(string.get());
        });
    }
    // Each text is a four-byte index. An index the pool does not have yet is followed by the
    // length and the characters; a known one stands alone. So "Fn" gets 0, "a" gets 1, the second
    // "Fn" is 0 without text, and the empty text gets 2 with length 0. The index of all ones ends
    // the list, as no count is stored.
    const std::string expected = ClassRecord("ProcChoiceString") + Bytes({3, 0}) +  // SimpString v3
                                 Bytes({0, 0, 0, 0, 2}) + "Fn" +                    // pooled name, index 0
                                 Bytes({3, 0, 0, 0, 1, 0}) +                        // v3, no parameter, project
                                 Bytes({1, 0}) +                                    // ProcChoiceString v1
                                 Bytes({1, 0, 0, 0, 1}) + "a" +                     // new text 1
                                 Bytes({0, 0, 0, 0}) +                              // "Fn" again
                                 Bytes({2, 0, 0, 0, 0}) +                           // "" is a text of its own
                                 Bytes({0xFF, 0xFF, 0xFF, 0xFF});                   // the end
    EXPECT_EQ(bytes, expected);

    // Reading uses a pool of its own, so the texts have to come from the bytes and not from what
    // writing left behind.
    StringPool reading(0);
    testing_projects::ScopedCurrentProject current(project, &reading);
    auto loaded = doubles::LoadObject<ProcChoiceString>(bytes, &project);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetChoiceID(), "Fn");
    EXPECT_EQ(loaded->GetNumberOfChoices(), 3);
    // This text stood in the choice list as a bare index, so it was found through the entry that
    // the name had made.
    EXPECT_STREQ(loaded->GetChoice(1, nullptr), "Fn");
    EXPECT_EQ(loaded->GetParm(), nullptr);
}

TEST(ScriptStringArchive, ParametersTheProjectOwnsMayBeShared) {
    // Two calls with the same project-owned parameter: the second refers to
    // it, and neither call frees it.
    auto* shared = new SharedString("loc");
    auto one = CallString("A", nullptr);
    auto two = CallString("B", nullptr);
    one->SetParm(shared);
    two->SetParm(shared);
    SerialInit::ResetVersion();
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(one.get());
        ar.WriteObject(two.get());
    });
    // Both calls go before the parameter does. If either of them freed it, the delete below would
    // be a second one.
    one.reset();
    two.reset();
    delete shared;

    SerialInit::ResetVersion();
    Loading in(bytes);
    auto first = testsupport::ReadOwned<ProcString>(in.ar());
    auto second = testsupport::ReadOwned<ProcString>(in.ar());
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->GetParm(), nullptr);
    // The same pointer, not merely an equal text, shows that the second call was loaded as a
    // reference to the first one's parameter.
    EXPECT_EQ(second->GetParm(), first->GetParm());
    EXPECT_STREQ(second->GetParm()->GetName(), "loc");
    // The pointer is taken while the first call still exists, since afterwards nothing else leads
    // to the string.
    SimpString* owned = first->GetParm();
    first.reset();
    second.reset();
    delete owned;  // as the project does
}

TEST(ScriptStringArchive, VersionTwoCarriesTheWordWithEveryString) {
    // Two SimpStrings of version 2, each with its word; the second's class
    // and CObString are references.
    const std::string bytes = ClassRecord("SimpString") + Bytes({2, 0}) + ClassRecord("CObString") + Bytes({2, 0, 1}) +
                              "a" + Bytes({0x01, 0x80, 2, 0}) + NextCObString(3, "b");
    SerialInit::ResetVersion();
    Loading in(bytes);
    std::unique_ptr<SimpString> a(testsupport::ReadOwned<SimpString>(in.ar()));
    std::unique_ptr<SimpString> b(testsupport::ReadOwned<SimpString>(in.ar()));
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->GetName(), "a");
    EXPECT_STREQ(b->GetName(), "b");
}

TEST(ScriptStringArchive, RefusesOtherVersionsAndSharedParts) {
    // Each class level has a version word of its own. The words before the refused one are valid
    // and the objects are empty tags, so for ProcChoiceString the reader passes SimpString 3 and
    // ProcString 3 before it meets the 2.
    const struct {
        const char* what;
        std::string bytes;
    } unsupported[] = {
        {"SimpString 1", ClassRecord("SimpString") + Bytes({1, 0, 0, 0})},
        {"SimpString 4", ClassRecord("SimpString") + Bytes({4, 0, 0, 0})},
        {"ProcString 4", ClassRecord("ProcString") + Bytes({3, 0, 0, 0, 4, 0, 0, 0, 0, 0})},
        {"ProcChoiceString 2", ClassRecord("ProcChoiceString") + Bytes({3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0, 0, 0})},
    };
    for (const auto& c : unsupported) {
        SCOPED_TRACE(c.what);
        // All rows are loaded as SimpString, the common base, since the class record in the bytes
        // decides which object is created.
        EXPECT_THROW(doubles::LoadObject<SimpString>(c.bytes), CNotSupportedException);
    }

    // A parameter is a string of its own: a reference to the string's own
    // name is no string, and one to the string itself has an owner already.
    const struct {
        const char* what;
        // The tag is the object's index in the archive: ProcString is class 1 and object 2,
        // CObString is class 3 and the name object 4. Tag 4 fails on its class. Tag 2 is a
        // SimpString by type, so only the check for an existing owner can refuse it.
        BYTE tag;
        int cause;
    } shared[] = {
        {"its name", 4, CArchiveException::badClass},
        {"itself", 2, CArchiveException::badIndex},
    };
    for (const auto& c : shared) {
        SCOPED_TRACE(c.what);
        // The name "f" is followed by the ProcString version word 3, and the tag under test then
        // stands in the place of the parameter.
        const std::string bytes = ClassRecord("ProcString") + Bytes({3, 0}) + ClassRecord("CObString") +
                                  Bytes({2, 0, 1}) + "f" + Bytes({3, 0}) + Bytes({c.tag, 0});
        try {
            doubles::LoadObject<ProcString>(bytes);
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

}  // namespace
