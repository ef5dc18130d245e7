#pragma once
// A bubble declaration of a project: a named help bubble that pages show.
// The page scripts grow the class; the members here are those the project
// archives and looks up.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class Bubble : public DObject {
    DECLARE_SERIAL(Bubble)
public:
    explicit Bubble(const char* name = nullptr);
    ~Bubble() override;
    Bubble(const Bubble&) = delete;
    Bubble& operator=(const Bubble&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;

protected:
    CObString* m_pName = nullptr;
};
