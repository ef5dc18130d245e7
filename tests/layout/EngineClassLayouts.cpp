// Writes the size and alignment of the engine's main classes, one line each
// ("Class size alignment").  Built twice, against the authoring engine and
// against the player engine (VODOROR_PLAYER); tools/check-engine-layout
// compares the two outputs, so that both builds share one class layout.
#include <cstdio>

#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/conditions/ArrayValue.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/conditions/SoundConditions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/CallbackNode.h"
#include "VodororDLL/runtime/sequences/ContinueNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/JumpNodes.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"
#include "VodororDLL/scripts/commands/DynaTextCom.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaFormattedText.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/text/DynaText.h"

// #Class turns the argument into text exactly as it is spelled in main, and that text is the key
// of the output line. sizeof and alignof both yield size_t, hence %zu. A Picture of 24 bytes
// aligned to 8, for example, would print "Picture 24 8". Both operators work at compile time, so
// no object is constructed and even an abstract class can be listed; the class must be complete,
// though, so its header has to be included above.
#define OZMAR_LAYOUT(Class) std::printf("%s %zu %zu\n", #Class, sizeof(Class), alignof(Class))

// Lines come out in the order of the calls below, and both builds run this same list, so the
// outputs match line by line as long as no call is made to depend on the build. A class takes part
// only through a line of its own: a new one needs its header above and an entry here. Names are
// looked up from global scope, so a class in a namespace would need its qualified name, which
// would then also be printed.
int main() {
    OZMAR_LAYOUT(Picture);
    OZMAR_LAYOUT(Font);
    OZMAR_LAYOUT(ObjectPicture);
    OZMAR_LAYOUT(TextFieldField);
    OZMAR_LAYOUT(TextField);
    OZMAR_LAYOUT(BaseObject);
    OZMAR_LAYOUT(OnButton);
    OZMAR_LAYOUT(ArrayValue);
    OZMAR_LAYOUT(ConditionControl);
    OZMAR_LAYOUT(PathConditionControl);
    OZMAR_LAYOUT(CountConditionControl);
    OZMAR_LAYOUT(MouseConditionControl);
    OZMAR_LAYOUT(NewPathConditionControl);
    OZMAR_LAYOUT(SoundConditionControl);
    OZMAR_LAYOUT(SoundVolConditionControl);
    // A class that derives from another, or holds one by value, takes in its size, so one changed
    // member can alter several lines at once. When that happens, the innermost class among them is
    // the place to look first.
    OZMAR_LAYOUT(Page);
    // A class template has a size only once its argument is fixed, so this line names one
    // instantiation. The argument is a type nested in Page and has to be accessible from main. The
    // printed key is the whole spelling; written without spaces it stays one word, and the output
    // line keeps its three fields.
    OZMAR_LAYOUT(PageTimers<Page::TimerCallback>);
    OZMAR_LAYOUT(PageSounds);
    OZMAR_LAYOUT(PageComponents);
    OZMAR_LAYOUT(PageDragDrop);
    OZMAR_LAYOUT(PageContent);
    OZMAR_LAYOUT(PageCursors);
    OZMAR_LAYOUT(PageNavigation<Page::NavigateRequest>);
    OZMAR_LAYOUT(PageEdits);
    OZMAR_LAYOUT(PageScriptBindings);
    OZMAR_LAYOUT(PageInput);
    OZMAR_LAYOUT(PageKeys);
    // The macro has one parameter, and the preprocessor does not treat angle brackets as grouping.
    // An instantiation with two arguments would be split at its comma and fail to compile; the
    // ones listed here have a single argument each.
    OZMAR_LAYOUT(PageButtons<Page::OnButtonPlusSavedState>);
    OZMAR_LAYOUT(IPath);
    OZMAR_LAYOUT(ActIPath);
    OZMAR_LAYOUT(LocString);
    OZMAR_LAYOUT(Project);
    OZMAR_LAYOUT(StringPool);
    OZMAR_LAYOUT(ActiveObject);
    OZMAR_LAYOUT(LiveScreen);
    OZMAR_LAYOUT(LiveScreen256);
    OZMAR_LAYOUT(LiveScreen16M);
    OZMAR_LAYOUT(NodeFrameCtrl);
    OZMAR_LAYOUT(NodePath);
    OZMAR_LAYOUT(PathNode);
    OZMAR_LAYOUT(SetNode);
    OZMAR_LAYOUT(SelfSetNode);
    OZMAR_LAYOUT(StartNode);
    OZMAR_LAYOUT(UnchainNode);
    OZMAR_LAYOUT(CallbackNode);
    OZMAR_LAYOUT(ContinueNode);
    OZMAR_LAYOUT(ChildContinueNode);
    OZMAR_LAYOUT(FatherContinueNode);
    OZMAR_LAYOUT(FrameCtrl);
    OZMAR_LAYOUT(DieNode);
    OZMAR_LAYOUT(GotoNode);
    OZMAR_LAYOUT(GosubNode);
    OZMAR_LAYOUT(Node);
    OZMAR_LAYOUT(SoundNode);
    OZMAR_LAYOUT(SoundVolNode);
    OZMAR_LAYOUT(StartSoundNode);
    OZMAR_LAYOUT(StartSoundVolNode);
    OZMAR_LAYOUT(StopSoundNode);
    OZMAR_LAYOUT(SeqNode);
    OZMAR_LAYOUT(RepNode);
    OZMAR_LAYOUT(RandNode);
    OZMAR_LAYOUT(SimpString);
    OZMAR_LAYOUT(ProcString);
    OZMAR_LAYOUT(ProcChoiceString);
    // The size normally includes the hidden pointer to the virtual function table and any padding,
    // so giving a class its first virtual function changes its line although no data member was
    // added.
    OZMAR_LAYOUT(Value);
    OZMAR_LAYOUT(VarValue);
    OZMAR_LAYOUT(RndValue);
    OZMAR_LAYOUT(DynaButton);
    OZMAR_LAYOUT(DynaButton_Scripted);
    OZMAR_LAYOUT(DynaButton_Cloned);
    OZMAR_LAYOUT(DynaRadio);
    OZMAR_LAYOUT(DynaButtonCom);
    OZMAR_LAYOUT(DynaKillButtonCom);
    OZMAR_LAYOUT(DynaDisableButtons);
    OZMAR_LAYOUT(DynaEnableButtons);
    OZMAR_LAYOUT(DynaDisableButton);
    OZMAR_LAYOUT(DynaEnableButton);
    OZMAR_LAYOUT(DynaCall);
    OZMAR_LAYOUT(DynaWaitCall);
    OZMAR_LAYOUT(DynaCom);
    OZMAR_LAYOUT(DynaHelpCom);
    OZMAR_LAYOUT(DynaKillObjectCom);
    OZMAR_LAYOUT(DynaKillDialogCom);
    OZMAR_LAYOUT(DynaKillRadioCom);
    OZMAR_LAYOUT(DynaKillEditCom);
    OZMAR_LAYOUT(DynaKillBubbleCom);
    OZMAR_LAYOUT(DynaKillMenuCom);
    OZMAR_LAYOUT(DynaKillCancel);
    OZMAR_LAYOUT(DynaBlit);
    OZMAR_LAYOUT(DynaPageMove);
    OZMAR_LAYOUT(DynaGosub);
    OZMAR_LAYOUT(DynaGoto);
    OZMAR_LAYOUT(DynaReturn);
    OZMAR_LAYOUT(DynaObjectCom);
    OZMAR_LAYOUT(DynaCancel);
    OZMAR_LAYOUT(DynaCont);
    OZMAR_LAYOUT(DynaCursorCom);
    OZMAR_LAYOUT(DynaRadioCom);
    OZMAR_LAYOUT(DynaStopSound);
    OZMAR_LAYOUT(DynaStartSound);
    OZMAR_LAYOUT(DynaWaitSound);
    OZMAR_LAYOUT(DynaTextCom);
    OZMAR_LAYOUT(DynaWait);
    OZMAR_LAYOUT(DynaStartSingleStep);
    OZMAR_LAYOUT(DynaStopSingleStep);
    OZMAR_LAYOUT(DynaSingleStep);
    OZMAR_LAYOUT(DynaCursor);
    OZMAR_LAYOUT(DynaGroup);
    OZMAR_LAYOUT(DynaNameSet);
    OZMAR_LAYOUT(DynaObject);
    OZMAR_LAYOUT(DynaValue);
    OZMAR_LAYOUT(BubbleLine);
    OZMAR_LAYOUT(Bubble);
    OZMAR_LAYOUT(DynaBubbleComLine);
    OZMAR_LAYOUT(DynaBubble);
    OZMAR_LAYOUT(DynaBubbleCom);
    OZMAR_LAYOUT(DynaDialog);
    OZMAR_LAYOUT(DynaDialogCom);
    OZMAR_LAYOUT(DynaNamedSeq);
    OZMAR_LAYOUT(DynaSeq);
    OZMAR_LAYOUT(DynaMenu);
    OZMAR_LAYOUT(DynaMenuEntry);
    OZMAR_LAYOUT(DynaSubmenu);
    OZMAR_LAYOUT(DynaMenuCom);
    OZMAR_LAYOUT(DynaPage);
    OZMAR_LAYOUT(DynaEdit);
    OZMAR_LAYOUT(DynaEditCom);
    OZMAR_LAYOUT(DynaFormattedText);
    OZMAR_LAYOUT(DynaScrollList);
    OZMAR_LAYOUT(DynaText);
    // The exit status is 0 whatever the figures are; a difference between the builds shows only
    // when the two outputs are compared. Returning from main also flushes stdout, so the last
    // lines are not lost in a pipe or file.
    return 0;
}
