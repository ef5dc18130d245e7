#pragma once
// CScalingDialog: what the two scaling pages share ("Scale100Dialog.Page"
// of the percent page, "ScaleDialog.Page" of the absolute page): two number
// fields (width and height) each with a minus and a plus arrow, a toggle
// that keeps the proportions, the flags "KeepProportions" and
// "AllowEnlarge", the parameter text and the page objects.  The classes
// (Scale100Dialog.h, ScaleDialog.h) add their commands and their turn.
//
// Ownership: the values and flags are the page's and outlive hiding; the
// record and the class's cached script texts are class-wide.  Thread rules:
// the engine's page thread only.
#include "VeviVevade/color/pageframework/FilterDialog.h"

// What sets a scaling page apart.
struct ScalingPage {
    const char* pageFile;    // the page script
    const char* pageClass;   // its page
    const char* prefix;      // the picture family
    const char* filterName;  // the versioned ProgID whose page shows its texts
    const char* widthKey;    // the filter's keys of width and height
    const char* heightKey;
    bool absolute;               // the absolute page: enlarge toggle, no upper step limit
    bool allowEnlargeStart;      // the start of "AllowEnlarge"
    int emptyField;              // what a field without a number reads as
    const char* textKeys[6][2];  // text object, string-table key ({nullptr, nullptr} ends)
    PageScriptCache* scripts;    // the class's cached page and sequence scripts
};

class CScalingDialog : public CFilterDialog {
public:
    explicit CScalingDialog(const ScalingPage& page);

    bool KeepsProportions() const { return m_bKeepProportions; }
    bool AllowsEnlarging() const { return m_bAllowEnlarge; }
    int GetWidthValue() const { return m_nWidth; }
    int GetHeightValue() const { return m_nHeight; }

    // Takes the flags and values whose keys the text holds (any non-zero
    // flag counts as on) and shows them.
    void SetParameters(const char* text) override;
    // The four keys, only when the text fits whole; else the buffer is left
    // as it was.
    void GetParameters(char* buffer, int length) override;

protected:
    static constexpr const char* kWidthField = "EditTextZahlH";
    static constexpr const char* kHeightField = "EditTextZahlV";

    ~CScalingDialog() override = default;

    bool OnMessage(IAnimMessageStruct* event) override;
    void LoadPagePictures() override;
    void HidePageObjects() override;
    void ShowPageObjects() override;
    void OnKey(unsigned key) override;
    // The fields typed into since the last run loop are taken over: height,
    // then width.
    void OnRunLoop() override;
    // The four values in the order of the fields above.
    void ApplyToFilters() override;

    // The field's leading number; the page's empty-field value without one.
    int ReadNumberField(const char* name);
    void WriteNumberField(const char* name, int value);
    // Steps the field's number by one (at least 1; the percent page at
    // most 1000) and writes it back.
    void StepField(const char* name, bool up);
    // "ButtonClose" closes the page (which may destroy it) and a released
    // arrow sends its field; true when the command was one of them.
    bool OnCloseOrArrow(const char* name);
    // Sends the value under the width or height key and keeps it.
    void SendValue(bool width, int value);
    // A released arrow: the field's value goes to the filters.
    virtual void SendField(bool width) = 0;
    // A typed field that differs from its value is taken over.
    virtual void TakeTypedField(bool width) = 0;

    const ScalingPage& m_page;
    bool m_bKeepProportions = true;
    bool m_bAllowEnlarge;
    int m_nWidth = 100;
    int m_nHeight = 100;
    bool m_bTyped = false;
};
