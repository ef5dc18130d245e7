#pragma once
// The look of a speech or tool-tip bubble, declared once per project: the
// sequence its picture appears with and the one it goes with, the delay
// before its texts show, and one line (font, offset, alignment) per text.
// Page scripts place bubbles by name (DynaBubble.h).
//
// Archive forms:
//   Bubble      version 3 (accepted 1..3, read before every bubble while the
//               version read is 2 or less); versions 2 and 3: the name, the
//               appear and the to-die sequence names (names of the project
//               archive); the text delay (int32); the lines as BubbleLine
//               objects, ended by a null object
//   BubbleLine  version 2 (accepted 1..2, per object while <= 1): the font
//               (a reference to the project's font), x and y offset,
//               alignment, maximum width (16-bit each)
#include <cstdint>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Font;

namespace TextObjectNS {
enum Alignment : int;
}  // namespace TextObjectNS

class BubbleLine : public DObject {
    DECLARE_SERIAL(BubbleLine)
public:
    // The line does not own its font.
    BubbleLine(Font* font, short x, short y, TextObjectNS::Alignment alignment, short maxWidth);
    ~BubbleLine() override = default;
    BubbleLine(const BubbleLine&) = delete;
    BubbleLine& operator=(const BubbleLine&) = delete;

    Font* GetFont() const { return m_pFont; }
    short GetXOffset() const { return m_sXOffset; }
    short GetYOffset() const { return m_sYOffset; }
    TextObjectNS::Alignment GetAlign() const { return m_Alignment; }
    // Kept and archived; showing a bubble does not limit the text by it.
    short GetMaxwidth() const { return m_sMaxWidth; }

    void Serialize(CArchive& ar) override;
    static short sm_versionBubbleLine;

protected:
    BubbleLine();

    Font* m_pFont = nullptr;
    short m_sXOffset = 0;
    short m_sYOffset = 0;
    TextObjectNS::Alignment m_Alignment;
    short m_sMaxWidth = 0;
};

class Bubble : public DObject {
    DECLARE_SERIAL(Bubble)
public:
    // Each name is copied; null stays null.
    explicit Bubble(const char* name = nullptr, const char* sequence = nullptr, const char* toDieSequence = nullptr,
                    int32_t textDelay = 0);
    ~Bubble() override;
    Bubble(const Bubble&) = delete;
    Bubble& operator=(const Bubble&) = delete;

    // Non-zero when the name is exactly that text (no name equals "").
    int IsNamed(const char* name) const;
    const char* GetName() const;
    // The sequence the bubble's picture starts with, and the one it switches
    // to as the bubble goes; "" for none.
    const char* GetSequenceName() const;
    const char* GetToDieSequenceName() const;
    // Milliseconds from the picture's appearance to the texts'; 0 at once.
    int32_t GetTextDelay() const { return m_lTextDelay; }
    // The lines, in order; the bubble owns them.
    CObList* GetLineList() { return &m_Lines; }
    void AddLine(BubbleLine* line);

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;
    static short sm_versionBubble;

protected:
    void KillLines();

    CObString* m_pName = nullptr;
    CObString* m_pSequence = nullptr;
    CObString* m_pToDieSequence = nullptr;
    int32_t m_lTextDelay = 0;
    CObList m_Lines{10};
};
