#pragma once
// The page model that the page-script grammar's actions build, and the small
// helpers they share.
#include "Sources/CObString.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/DynaBubble.h"
#include "VodororDLL/scripts/DynaButton.h"
#include "VodororDLL/scripts/DynaButtonCommands.h"
#include "VodororDLL/scripts/DynaCallCommands.h"
#include "VodororDLL/scripts/DynaDialog.h"
#include "VodororDLL/scripts/DynaEdit.h"
#include "VodororDLL/scripts/DynaFormattedText.h"
#include "VodororDLL/scripts/DynaGroup.h"
#include "VodororDLL/scripts/DynaHelpCommands.h"
#include "VodororDLL/scripts/DynaKillCommands.h"
#include "VodororDLL/scripts/DynaMenu.h"
#include "VodororDLL/scripts/DynaNameSet.h"
#include "VodororDLL/scripts/DynaNamedSeq.h"
#include "VodororDLL/scripts/DynaNavigationCommands.h"
#include "VodororDLL/scripts/DynaObject.h"
#include "VodororDLL/scripts/DynaObjectCom.h"
#include "VodororDLL/scripts/DynaPage.h"
#include "VodororDLL/scripts/DynaPageCommands.h"
#include "VodororDLL/scripts/DynaRadio.h"
#include "VodororDLL/scripts/DynaScrollList.h"
#include "VodororDLL/scripts/DynaSeq.h"
#include "VodororDLL/scripts/DynaSoundCommands.h"
#include "VodororDLL/scripts/DynaText.h"
#include "VodororDLL/scripts/DynaTextCom.h"
#include "VodororDLL/scripts/DynaWaitCommands.h"

namespace grammar {

// Gives the command the location of its first token.
template <typename Command>
DynaCom* Located(Command* command, const Parse::YYLTYPE& location) {
    return command->SetSourcePos(static_cast<short>(location.first_line), static_cast<short>(location.first_column),
                                 static_cast<short>(location.last_line), static_cast<short>(location.last_column));
}

// Frees a value the parse drops: strings the project keeps stay.
inline void Release(SimpString* string) {
    if (string != nullptr && !string->OwnedByProject()) delete string;
}
inline void Release(DynaCom* command) { delete command; }
void Release(CObList* names);

SimpString* Plain(CObString* name);
CObList* NewChoices(CObString* name);
void AddChoice(CObList* names, CObString* name);
long Colour(int32_t red, int32_t green, int32_t blue, int32_t alpha);

}  // namespace grammar
