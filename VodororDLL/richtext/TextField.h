#pragma once
// Text fields: named sets of pictures that stand in for runs of text.  In a
// text, the byte 1 opens a run and the byte 2 closes it; the run measures as
// the picture of the first field whose width class holds the run's own
// width.  A project keeps its text fields and archives them.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/richtext/TextObject.h"

class ObjectPicture;

// One picture of a text field with its width class (minimum to maximum
// pixels, both included).  The picture belongs to its base object.
class TextFieldField : public DObject {
    DECLARE_SERIAL(TextFieldField)
public:
    static short sm_versionTextFieldField;

    explicit TextFieldField(ObjectPicture* picture = nullptr, short minimum = 0, short maximum = 0);
    ~TextFieldField() override;
    TextFieldField(const TextFieldField&) = delete;
    TextFieldField& operator=(const TextFieldField&) = delete;

    bool IsForSize(int width);
    ObjectPicture* GetPicture() const { return m_pPicture; }

    void Serialize(CArchive& ar) override;

private:
    ObjectPicture* m_pPicture;
    short m_sMinimum;
    short m_sMaximum;
};

class TextField : public DObject {
    DECLARE_SERIAL(TextField)
public:
    static short sm_versionTextField;

    explicit TextField(const char* name = nullptr, short offsetX = 0, short offsetY = 0,
                       TextObjectNS::Alignment alignment = TextObjectNS::Centre);
    ~TextField() override;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    // Appends the field; the text field owns it from now on.
    void AddTextFieldField(TextFieldField* field);
    // The picture of the first field, in the order added, whose width class
    // holds the width; null when none does.
    ObjectPicture* GetTextFieldField(int width);

    // Whether the text is exactly the name ("" for a text field without
    // one).
    bool IsNamed(const char* name) const;
    // The name ("" for none).
    const char* GetTextFieldName() const;

    short GetOffsetX() const { return m_sOffsetX; }
    short GetOffsetY() const { return m_sOffsetY; }
    TextObjectNS::Alignment GetAlignment() const { return m_Alignment; }

    void Store(CArchive& ar);
    void Serialize(CArchive& ar) override;

private:
    TextFieldField* Search(bool (TextFieldField::*predicate)(int), int argument);

    CObString* m_pName = nullptr;
    CObList m_Fields{10};
    short m_sOffsetX;
    short m_sOffsetY;
    TextObjectNS::Alignment m_Alignment;
};
