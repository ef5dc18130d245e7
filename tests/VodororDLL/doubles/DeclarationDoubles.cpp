// Archivable stand-ins for the declarations a project holds: each keeps and
// archives its name only.
#include "tests/VodororDLL/doubles/NamedDeclaration.h"
#include "VodororDLL/scripts/Bubble.h"
#include "VodororDLL/scripts/DynaCursor.h"
#include "VodororDLL/scripts/DynaPage.h"
#include "VodororDLL/scripts/TextField.h"

DOUBLES_NAMED_DECLARATION(DynaPage)
DOUBLES_NAMED_DECLARATION(DynaCursor)
DOUBLES_NAMED_DECLARATION(Bubble)
DOUBLES_NAMED_DECLARATION(TextField)

const char* DynaPage::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : nullptr; }
