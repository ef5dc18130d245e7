/*
 * Gathers the page and script classes that the grammar's actions need behind one include, with
 * helpers for the values those actions handle. A new command passes through Located, which stamps
 * its place in the script and hands it back as a DynaCom for the rule's result. A value that is
 * dropped goes to the Release overload chosen by its pointer type, so the ownership rule of each
 * type is kept in one place.
 */
#pragma once
// The page model that the page-script grammar's actions build, and the small
// helpers they share.
#include "Sources/CObString.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/commands/DynaTextCom.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"

namespace grammar {

// Gives the command the location of its first token.
template <typename Command>
DynaCom* Located(Command* command, const Parse::YYLTYPE& location) {
    // SetSourcePos answers the command itself as a DynaCom, so an action can create and place it
    // in one expression. Positions are stored as short, which holds values up to 32767.
    return command->SetSourcePos(static_cast<short>(location.first_line), static_cast<short>(location.first_column),
                                 static_cast<short>(location.last_line), static_cast<short>(location.last_column));
}

// Frees a value the parse drops: strings the project keeps stay.
inline void Release(SimpString* string) {
    // Ownership is asked of the string itself, so it must still be alive here; null is ignored.
    if (string != nullptr && !string->OwnedByProject()) delete string;
}
// Commands are deleted without an ownership test, so only the sole holder may call this; null does
// nothing.
inline void Release(DynaCom* command) { delete command; }
void Release(CObList* names);

SimpString* Plain(CObString* name);
CObList* NewChoices(CObString* name);
void AddChoice(CObList* names, CObString* name);
long Colour(int32_t red, int32_t green, int32_t blue, int32_t alpha);

}  // namespace grammar
