// Key bindings: matching key messages with the modifiers held, recording
// bindings from live messages, their names and their stored form.  Key
// messages go through the thread's queue, so the key state follows them as
// it does for a page.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Platform/mfc/File.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/keyboard/Keyboard.h"
#include "tests/VodororDLL/support/ScopedLanguage.h"

namespace {

// Bits 16-24 of lParam: scan codes and the extended flag.
constexpr DWORD kLShift = 0x2A, kRShift = 0x36, kLCtrl = 0x1D, kRCtrl = 0x11D, kLAlt = 0x38, kRAlt = 0x138;

// Packs a table entry with the set in the lowest byte, then code, virtual key and modifier bits.
// Binding(2, 1, 'A', 0x01) is 0x01410102, which in memory and in the stored form reads 02 01 41
// 01. Arguments are not masked, so each must fit in a byte.
uint32_t Binding(unsigned set, unsigned code, unsigned vk, unsigned bits) {
    return set | code << 8 | vk << 16 | bits << 24;
}

// Keyboard keeps its table, active set and modifier state in statics, so every test begins and
// ends with Clear. Otherwise a binding or a held Shift would leak into the next test.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        Keyboard::ResetAllKeys();
        Keyboard::SetKeySet(0);
        Keyboard::ResetShift();
        Keyboard::sm_lastWasAShiftKey = 0;
        // The platform's own key state is separate from Keyboard's and would still report a
        // modifier that a test never released.
        platform::ResetKeyState();
    }

    // Posts the key message to the thread and takes it, as a page's pump
    // does, so that GetKeyState follows.
    static MSG Take(UINT message, unsigned vk, DWORD scan) {
        const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
        // Bit 0 is a repeat count of 1, the scan code with its extended flag starts at bit 16, and
        // a release also sets bits 30 and 31. Releasing left Shift, scan 0x2A, therefore gives the
        // upper word 0xC02A, which recording a modifier alone stores.
        const auto lParam = static_cast<LPARAM>(1u | scan << 16 | (up ? 0xC0000000u : 0u));
        PostMessageA(nullptr, message, vk, lParam);
        MSG msg{};
        // The window handle -1 takes only messages posted to the thread itself, which is where the
        // null window above sends them.
        EXPECT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
        return msg;
    }
    // Modifiers need their scan code here, because VK_SHIFT, VK_CONTROL and VK_MENU are the same
    // for both sides and the scan code tells left from right. For other keys the matching tests
    // leave it at 0.
    static unsigned Down(unsigned vk, DWORD scan = 0) {
        const MSG m = Take(WM_KEYDOWN, vk, scan);
        return Keyboard::KeyDown(static_cast<unsigned>(m.wParam), m.lParam);
    }
    static void Up(unsigned vk, DWORD scan = 0) {
        const MSG m = Take(WM_KEYUP, vk, scan);
        Keyboard::KeyUp(static_cast<unsigned>(m.wParam), m.lParam);
    }

    // Recording: the result and the message of each half.
    std::string msg;
    // Gives 0 when the key may be used, 1 when another code in the set has it, and 2 when it
    // clashes only through the other side of a modifier. The buffer starts as "untouched" so that
    // a message left over from an earlier call cannot satisfy a check.
    int RecordDown(unsigned vk, DWORD scan, unsigned char code, unsigned char set) {
        const MSG m = Take(WM_KEYDOWN, vk, scan);
        char buffer[64] = "untouched";
        const int r = Keyboard::SetKeyDown(vk, m.lParam, code, set, buffer, sizeof buffer);
        msg = buffer;
        return r;
    }
    int RecordUp(unsigned vk, DWORD scan, unsigned char code, unsigned char set) {
        const MSG m = Take(WM_KEYUP, vk, scan);
        char buffer[64] = "untouched";
        const int r = Keyboard::SetKeyUp(vk, m.lParam, code, set, buffer, sizeof buffer);
        msg = buffer;
        return r;
    }

    static std::string Name(unsigned char code, unsigned char set) {
        char buffer[64];
        Keyboard::GetKeyName(buffer, sizeof buffer, code, set);
        return buffer;
    }
};

TEST_F(KeyboardTest, AnEmptyTableGivesNoCodeAndNoNames) {
    // Calls the engine directly, without queue messages, so every virtual key, modifiers included,
    // is tried while the platform's key state stays clear.
    for (unsigned vk = 1; vk < 256; ++vk) {
        ASSERT_EQ(Keyboard::KeyDown(vk, 0), 0) << vk;
        Keyboard::KeyUp(vk, 0);
    }
    EXPECT_EQ(Down(VK_SHIFT, kLShift), 0);
    EXPECT_EQ(Down('A', 0x1E), 0);
    EXPECT_EQ(Name(1, 0), "");
    // Mind the argument order: GetKeyCode takes the set before the code, while GetShiftBits,
    // GetKeyName and SetDefaultKey take the code first.
    EXPECT_EQ(Keyboard::GetKeyCode(0, 1, 0), 0);
    EXPECT_EQ(Keyboard::GetShiftBits(1, 0), 0);
}

TEST_F(KeyboardTest, KeyDownMatchesExactModifiersFirstAndTolerantlyOtherwise) {
    Keyboard::SetDefaultKey(1, 3, 'A', 0);
    Keyboard::SetDefaultKey(2, 3, 'A', 0x01);    // left Shift + A
    Keyboard::SetDefaultKey(5, 3, VK_F1, 0x04);  // left Ctrl + F1
    Keyboard::SetDefaultKey(6, 4, 'A', 0);       // another set
    EXPECT_EQ(Down('A'), 0) << "set 0 has no bindings";
    Keyboard::SetKeySet(3);
    EXPECT_EQ(Down('A'), 1);
    Up('A');
    Down(VK_SHIFT, kLShift);
    EXPECT_EQ(Keyboard::sm_shiftbits, 0x01);
    // Code 1 stands earlier in the table and also fits 'A', yet the binding whose modifiers match
    // exactly wins.
    EXPECT_EQ(Down('A'), 2);
    Up(VK_SHIFT, kLShift);
    Down(VK_SHIFT, kRShift);
    EXPECT_EQ(Keyboard::sm_shiftbits, 0x02);
    EXPECT_EQ(Down('A'), 1) << "right Shift shares no bit with the left-Shift binding";
    EXPECT_EQ(Down(VK_F1), 0) << "F1 is bound with Ctrl only";
    Up(VK_SHIFT, kRShift);
    Down(VK_CONTROL, kLCtrl);
    EXPECT_EQ(Down(VK_F1), 5);
    // The Ctrl release never reaches the engine: the key state forgets it.
    Take(WM_KEYUP, VK_CONTROL, kLCtrl);
    // KeyUp was not called, so the left Ctrl bit is still set when this key-down arrives. KeyDown
    // drops it by comparing with the key state, and F1 no longer matches its Ctrl binding.
    EXPECT_EQ(Down(VK_F1), 0);
    EXPECT_EQ(Keyboard::sm_shiftbits, 0);
    Keyboard::SetKeySet(4);
    EXPECT_EQ(Down('A'), 6);
}

TEST_F(KeyboardTest, DefaultKeysKeepTheFirstBindingAndAFullTableTakesNoMore) {
    Keyboard::SetDefaultKey(1, 0, 'A', 0);
    // Code 1 already has a key in set 0, so this call changes nothing and slot 1 stays empty.
    Keyboard::SetDefaultKey(1, 0, 'B', 0x04);
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 1, 'A', 0));
    EXPECT_EQ(Keyboard::sm_aKeys[1], 0u);
    Keyboard::SetDefaultKey(2, 0, VK_SHIFT, 0x01);
    Keyboard::SetDefaultKey(3, 0, 'C', 0x10);
    EXPECT_EQ(Keyboard::GetShiftBits(3, 0), 0x10);
    EXPECT_EQ(Keyboard::GetShiftBits(2, 0), 0) << "a modifier bound alone";
    EXPECT_EQ(Keyboard::GetKeyCode(0, 3, 0x10), 3);
    // The code exists, but with bits 0x10; asking with other modifiers gives 0.
    EXPECT_EQ(Keyboard::GetKeyCode(0, 3, 0x20), 0);
    // GetKeyCode looks behind an empty slot; the others stop there.
    Keyboard::sm_aKeys[10] = Binding(0, 9, 'Z', 0);
    EXPECT_EQ(Keyboard::GetKeyCode(0, 9, 0), 9);
    EXPECT_EQ(Keyboard::GetShiftBits(9, 0), 0);
    // Slots 0 to 2 and 10 are in use, which leaves 60 free for these 70 codes. Codes 10 to 16 fill
    // slots 3 to 9, codes 17 to 69 fill slots 11 to 63, and codes 70 to 79 find no room and are
    // dropped.
    for (int code = 10; code < 80; ++code) Keyboard::SetDefaultKey(static_cast<unsigned char>(code), 1, 'Q', 0);
    EXPECT_EQ(Keyboard::sm_aKeys[63], Binding(1, 69, 'Q', 0)) << "slot 10 was taken";
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 1, 'A', 0));
}

TEST_F(KeyboardTest, RecordingAKeyStoresItInFrontAndReportsKeysAlreadyTaken) {
    Keyboard::SetDefaultKey(1, 0, 'A', 0);
    EXPECT_EQ(RecordDown('B', 0x30, 2, 0), 0);
    EXPECT_EQ(RecordUp('B', 0x30, 2, 0), 0);
    // Unlike SetDefaultKey, which fills the first free slot, recording a new code moves the
    // existing entries back by one.
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 2, 'B', 0));
    EXPECT_EQ(Keyboard::sm_aKeys[1], Binding(0, 1, 'A', 0));
    EXPECT_EQ(static_cast<uint16_t>(Keyboard::sm_aScans[0]), 0x0030) << "the key-down's upper lParam word";

    // Code 1 holds 'A' in this set, so code 3 is refused and the message names the key that is
    // taken.
    EXPECT_EQ(RecordDown('A', 0x1E, 3, 0), 1);
    EXPECT_EQ(msg, "\1A\2");
    RecordUp('A', 0x1E, 3, 0);
    EXPECT_EQ(RecordDown('A', 0x1E, 1, 0), 0) << "the code's own key";
    RecordUp('A', 0x1E, 1, 0);
    // Neither the refused recording for code 3 nor the repeated one for code 1 added an entry.
    EXPECT_EQ(Keyboard::sm_aKeys[2], 0u);

    // Recording a code again replaces its binding in place.
    RecordDown(VK_SHIFT, kLShift, 2, 0);
    // An ordinary key is stored on its key-down, together with the modifiers held at that moment;
    // here left Shift gives 0x01.
    EXPECT_EQ(RecordDown('C', 0x2E, 2, 0), 0);
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 2, 'C', 0x01));
    RecordUp('C', 0x2E, 2, 0);
    EXPECT_EQ(RecordUp(VK_SHIFT, kLShift, 2, 0), 0);
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 2, 'C', 0x01)) << "another key went down: not Shift alone";
    EXPECT_EQ(Keyboard::sm_lastWasAShiftKey, 0);

    // The same key with Shift is taken by code 2 now; a null message is fine.
    Take(WM_KEYDOWN, VK_SHIFT, kLShift);
    // The lParam is built by hand to equal the one Take has just posted, since this call passes a
    // null message buffer that RecordDown cannot.
    Keyboard::SetKeyDown(VK_SHIFT, 1 | kLShift << 16, 4, 0, nullptr, 0);
    const MSG c = Take(WM_KEYDOWN, 'C', 0x2E);
    EXPECT_EQ(Keyboard::SetKeyDown('C', c.lParam, 4, 0, nullptr, 0), 1);
    char small[5];
    // Five bytes hold four characters and the terminator, so the name of the clashing key is cut
    // after "\2lef".
    EXPECT_EQ(Keyboard::SetKeyDown('C', c.lParam, 4, 0, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), "\2lef") << "truncated to the buffer";
}

TEST_F(KeyboardTest, LeftShiftRecordedAloneFiresOnItsKeyDown) {
    EXPECT_EQ(RecordDown(VK_SHIFT, kLShift, 7, 2), 0);
    // The flag says that a modifier went down and no other key has followed. The release looks at
    // it to decide whether the modifier alone is to be recorded.
    EXPECT_EQ(Keyboard::sm_lastWasAShiftKey, 1);
    EXPECT_EQ(RecordUp(VK_SHIFT, kLShift, 7, 2), 0);
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(2, 7, VK_SHIFT, 0x01));
    // A modifier alone is stored on its release, so the scan word comes from the key-up: 0x2A with
    // the two release bits, 0xC000.
    EXPECT_EQ(static_cast<uint16_t>(Keyboard::sm_aScans[0]), 0xC02A);
    EXPECT_EQ(Keyboard::sm_shiftbits, 0);
    EXPECT_EQ(Name(7, 2), "\2Left \1shift\2");

    Keyboard::SetKeySet(2);
    EXPECT_EQ(Down(VK_SHIFT, kRShift), 0) << "the right one is not bound";
    Up(VK_SHIFT, kRShift);
    EXPECT_EQ(Down(VK_SHIFT, kLShift), 7);

    // Recording another key with left Shift clashes with Shift bound alone.
    Keyboard::SetKeySet(0);
    // Left Shift is still held from the key-down above, so 'A' would be Shift + A and clashes with
    // code 7. Recording looks in the set it is given, 2, whatever the active set is.
    EXPECT_EQ(RecordDown('A', 0x1E, 8, 2), 1);
    EXPECT_EQ(msg, "\2Left \1shift\2");
}

TEST_F(KeyboardTest, AltGrCountsAsRightAltAlone) {
    Down(VK_CONTROL, kLCtrl);  // the system's own left Ctrl ahead of AltGr
    Down(VK_MENU, kRAlt);
    // Left Ctrl alone would set 0x04; once right Alt follows, only 0x20 remains. If Ctrl stayed
    // counted, a key bound with right Alt would not match exactly.
    EXPECT_EQ(Keyboard::sm_shiftbits, 0x20);
    Up(VK_MENU, kRAlt);
    Up(VK_CONTROL, kLCtrl);
    EXPECT_EQ(Keyboard::sm_shiftbits, 0);

    RecordDown(VK_CONTROL, kLCtrl, 1, 0);
    RecordDown(VK_MENU, kRAlt, 1, 0);
    EXPECT_EQ(RecordDown('Q', 0x10, 1, 0), 0);
    // The same rule holds while recording: the binding gets right Alt only, without the Ctrl that
    // came before it.
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(0, 1, 'Q', 0x20));
    RecordUp('Q', 0x10, 1, 0);
    EXPECT_EQ(RecordUp(VK_CONTROL, kLCtrl, 1, 0), 0) << "Ctrl was not counted";
    RecordUp(VK_MENU, kRAlt, 1, 0);
    EXPECT_EQ(Name(1, 0), "\2right \1alt\2 + \1Q\2");
}

TEST_F(KeyboardTest, TheOtherSideOfABoundModifierIsASideClash) {
    Keyboard::SetDefaultKey(1, 0, 'A', 0x04);  // left Ctrl + A
    RecordDown(VK_CONTROL, kRCtrl, 2, 0);
    // B itself is free, but code 1 uses left Ctrl and this recording uses the right one. The
    // message names the modifier without a side, and nothing is stored.
    EXPECT_EQ(RecordDown('B', 0x30, 2, 0), 2);
    EXPECT_EQ(msg, "\1ctrl\2");
    RecordUp('B', 0x30, 2, 0);
    EXPECT_EQ(RecordUp(VK_CONTROL, kRCtrl, 2, 0), 0) << "B went down: no modifier alone";
    EXPECT_EQ(Keyboard::sm_lastWasAShiftKey, 0);
    RecordDown(VK_CONTROL, kRCtrl, 2, 0);
    // For a modifier alone the clash can only be reported on release, as only then is it known
    // that no other key followed. The flag stays 1 after this refusal.
    EXPECT_EQ(RecordUp(VK_CONTROL, kRCtrl, 2, 0), 2) << "right Ctrl alone clashes too";
    EXPECT_EQ(msg, "\1ctrl\2");
    EXPECT_EQ(Keyboard::sm_lastWasAShiftKey, 1);
    // Slot 0 holds the default for code 1; an empty slot 1 shows that neither clash left a binding
    // for code 2.
    EXPECT_EQ(Keyboard::sm_aKeys[1], 0u);
    {
        testing_language::ScopedLanguage german(2);
        RecordDown(VK_CONTROL, kRCtrl, 2, 0);
        EXPECT_EQ(RecordDown('B', 0x30, 2, 0), 2);
        EXPECT_EQ(msg, "\1strg\2");
    }
}

TEST_F(KeyboardTest, NamesFollowTheLanguageWithPrefixesInBitOrder) {
    Keyboard::SetDefaultKey(1, 0, VK_F1, 0);
    Keyboard::SetDefaultKey(2, 0, 'A', 0x01);
    Keyboard::SetDefaultKey(3, 0, VK_MULTIPLY, 0);
    Keyboard::SetDefaultKey(4, 0, VK_LWIN, 0);
    Keyboard::SetDefaultKey(5, 0, VK_PRIOR, 0);
    // 0x05 is 0x01 | 0x04, so the name puts the Shift prefix before the Ctrl prefix, lowest bit
    // first.
    Keyboard::SetDefaultKey(6, 0, VK_F1, 0x05);  // left Shift and left Ctrl
    Keyboard::SetDefaultKey(7, 0, VK_MENU, 0x20);
    Keyboard::SetDefaultKey(8, 0, VK_OEM_1, 0);
    Keyboard::SetDefaultKey(9, 0, VK_F24, 0);
    // Language, code, name.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {0, 1, "\1f1\2"},
        {0, 2, "\2left \1shift\2 + \1A\2"},
        {0, 3, "\2Num \1*\2"},
        {0, 4, "\2left \1Windows\2"},
        {1, 4, "\1Windows\2 gauche"},
        {2, 4, "\2Linke \1Windows\2"},
        {2, 5, "\1Bild \xAD\2"},
        {1, 5, "\1page haut\2"},
        {5, 5, "\1page up\2"},  // no table of its own: English
        {-1, 2, "\2left \1shift\2 + \1A\2"},
        {0, 6, "\2left \1shift\2 + \1\2left \1ctrl\2 + \1f1\2"},
        {0, 7, "\2right \1alt\2"},
        {2, 7, "\1Alt gr\2"},
        {1, 2, "\1maj\2 gauche + \1A\2"},
        {0, 8, "\1;\2"},
        {0, 9, "\1f24\2"},
        {0, 10, ""},
    };
    // The bindings stay the same throughout; only the language changes, so names are made at each
    // call and not kept with the binding. Code 10 was never bound and gives an empty name.
    for (const auto& [language, code, name] : cases) {
        testing_language::ScopedLanguage scoped(language);
        EXPECT_EQ(Name(static_cast<unsigned char>(code), 0), name) << language << " " << code;
    }
    // The full name "\1f1\2" needs five bytes with its terminator; three leave room for "\1f".
    char tiny[3] = "xy";
    Keyboard::GetKeyName(tiny, sizeof tiny, 1, 0);
    EXPECT_EQ(std::string(tiny), "\1f");
    // Asks for code 2, whose name differs from the text in the buffer, so that any write would
    // show.
    Keyboard::GetKeyName(tiny, 0, 2, 0);
    EXPECT_EQ(std::string(tiny), "\1f") << "size 0 writes nothing";
}

TEST_F(KeyboardTest, WriteGivesTheFullTableAndReadLoadsItBack) {
    Keyboard::SetDefaultKey(1, 2, 'A', 0x01);
    Keyboard::sm_aScans[0] = static_cast<int16_t>(0xC02A);
    // Fills the last slot, so that the end of the bindings and the start of the scan words can
    // both be checked.
    Keyboard::sm_aKeys[63] = Binding(9, 8, 7, 6);
    CMemFile file;
    Keyboard::Write(&file);
    // The count takes 2 bytes, 64 bindings take 4 each and 64 scan words 2 each: 2 + 256 + 128 =
    // 386. The whole table is written, empty slots included.
    ASSERT_EQ(file.GetLength(), 386u);
    // Detach hands the buffer to the test, which must free it at the end.
    BYTE* bytes = file.Detach();
    EXPECT_EQ(bytes[0], 64);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::vector<BYTE>(bytes + 2, bytes + 6), (std::vector<BYTE>{2, 1, 'A', 0x01}));
    // Slot 63 begins at 2 + 63 * 4 = 254, and the scan words follow at 258.
    EXPECT_EQ(std::vector<BYTE>(bytes + 254, bytes + 258), (std::vector<BYTE>{9, 8, 7, 6}));
    EXPECT_EQ(std::vector<BYTE>(bytes + 258, bytes + 260), (std::vector<BYTE>{0x2A, 0xC0}));

    Keyboard::ResetAllKeys();
    // A CMemFile built on a given buffer does not own it, so the free below is still needed and
    // must come after the last read.
    CMemFile again(bytes, 386);
    Keyboard::Read(&again);
    EXPECT_EQ(again.GetPosition(), 386u);
    EXPECT_EQ(Keyboard::sm_aKeys[0], Binding(2, 1, 'A', 0x01));
    EXPECT_EQ(Keyboard::sm_aKeys[63], Binding(9, 8, 7, 6));
    EXPECT_EQ(static_cast<uint16_t>(Keyboard::sm_aScans[0]), 0xC02A);
    free(bytes);
}

// A stored table: the count, then the bindings and scan words given
// (binding i is {i, i + 1, 'A', 0}, scan word 0x100 + i), cut to length.
std::vector<BYTE> StoredTable(int16_t count, int entries, size_t length = SIZE_MAX) {
    // The count is written as given, even when it does not agree with the entries that follow; -5
    // becomes FB FF.
    std::vector<BYTE> bytes{static_cast<BYTE>(count & 0xFF), static_cast<BYTE>((count >> 8) & 0xFF)};
    for (int i = 0; i < entries; ++i) {
        bytes.insert(bytes.end(), {static_cast<BYTE>(i), static_cast<BYTE>(i + 1), 'A', 0});
    }
    // All scan words come after all bindings, not beside them. Low byte first, {i, 1} is 0x0100 +
    // i.
    for (int i = 0; i < entries; ++i) bytes.insert(bytes.end(), {static_cast<BYTE>(i), 1});
    bytes.insert(bytes.end(), {0xEE, 0xEE});  // whatever follows the table
    // The default length, SIZE_MAX, never cuts, so the two trailing bytes stay and show whether
    // Read goes past the table.
    if (length < bytes.size()) bytes.resize(length);
    return bytes;
}

TEST_F(KeyboardTest, ReadIsBoundedByTheTableAndByWhatComes) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        int loaded;        // bindings that came from the stream
        bool scansLoaded;  // the scan words of those too
        DWORD position;    // where the file is left
    };
    // With count 70 only 64 entries fit, yet the file must end at 2 + 70 * 6 = 422: the surplus is
    // read past, or the scan words would be taken from the wrong place. The cut cases count whole
    // entries only: 13 bytes are the count, two bindings and 3 bytes of a third, which is dropped
    // although its bytes are consumed.
    const std::vector<Case> cases = {
        {"count 70", StoredTable(70, 70), 64, true, 2 + 70 * 6},
        {"count 3", StoredTable(3, 3), 3, true, 2 + 3 * 6},
        {"negative count", StoredTable(-5, 3), 0, false, 2},
        {"one byte", StoredTable(3, 3, 1), 0, false, 1},
        {"bindings cut inside the third", StoredTable(3, 3, 2 + 4 * 2 + 3), 2, false, 2 + 4 * 2 + 3},
        {"scan words cut", StoredTable(3, 3, 2 + 12 + 4), 3, false, 2 + 12 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < Keyboard::kBindings; ++i) {
            // A fill that no case stores makes untouched slots recognisable: Read must leave
            // everything beyond the loaded entries as it was, not clear it.
            Keyboard::sm_aKeys[i] = Binding(0xFF, 0xFF, 0xFF, 0xFF);
            Keyboard::sm_aScans[i] = -1;
        }
        // The file needs a writable buffer, and the case is const.
        std::vector<BYTE> bytes = c.bytes;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        Keyboard::Read(&file);
        EXPECT_EQ(file.GetPosition(), c.position);
        for (int i = 0; i < Keyboard::kBindings; ++i) {
            const uint32_t keyWanted = i < c.loaded ? Binding(i, i + 1, 'A', 0) : Binding(0xFF, 0xFF, 0xFF, 0xFF);
            ASSERT_EQ(Keyboard::sm_aKeys[i], keyWanted) << i;
            const int16_t scanWanted = (c.scansLoaded && i < c.loaded) ? static_cast<int16_t>(0x100 + i) : int16_t{-1};
            // This case stops at 2 + 12 + 4 = 18 bytes, after two of three scan words. Those two
            // are kept, while the third slot falls through to the check below and must still be
            // -1.
            if (c.what == std::string("scan words cut") && i < 2) {
                ASSERT_EQ(Keyboard::sm_aScans[i], 0x100 + i) << "two whole words came";
                continue;
            }
            ASSERT_EQ(Keyboard::sm_aScans[i], scanWanted) << i;
        }
    }
}

}  // namespace
