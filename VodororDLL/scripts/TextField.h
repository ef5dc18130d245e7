#pragma once
// A text-field declaration of a project: a named font, position and
// layout for the texts of pages.
// The page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class TextField : public DObject {
    DECLARE_SERIAL(TextField)
public:
    explicit TextField(const char* name = nullptr);
    ~TextField() override;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    // Script texts: the member they call (texts family).  The name ("" for
    // none).
    const char* GetTextFieldName() const;

    void Serialize(CArchive& ar) override;

protected:
    CObString* m_pName = nullptr;
};
