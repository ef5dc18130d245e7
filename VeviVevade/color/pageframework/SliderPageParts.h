#pragma once
// Small pieces the settings pages share: the page frame, the close
// broadcast's test, the localised answer to a page-script call (the context
// help), the requested "RoomChangedEvents" subscription, the whole-or-nothing
// copy of a page's parameter text (alone or with a slider's entry), the
// apply of a page's values with its slider, and the comma-joined parameter
// text of a row of sliders.
//
// Stateless functions; the page thread only, as every settings page.
#include "Interfaces/AnimMessage.h"
#include "Interfaces/AnimPageServices.h"
#include "VeviVevade/color/pageframework/FilterDialog.h"
#include "VeviVevade/color/pageframework/ParameterSlider.h"

namespace sliderpage {

// True for 57808 whose data holds a non-zero first word and 2 in its
// second: the host asks every page to close.  Null data closes nothing.
bool IsClosingBroadcast(const IAnimMessageStruct* event);

// The localised text of the key, cut to resultLength - 1 characters and
// terminated, into the result buffer; status := 0.
void AnswerLocalized(IAnimPageObjects* objects, const char* key, void* result, int resultLength, int* status);

// Subscribes to (or leaves) "RoomChangedEvents" when the dispatcher access
// is there.
void RequestRoomChanged(CFilterDialog& page);
void UnrequestRoomChanged(CFilterDialog& page);

// The frame every page shows: the apply button "ButtonTop", the lock
// button "ButtonLock", the background object and the close button, switched
// on (or off) in that order.
void ShowPageFrame(IAnimPageObjects* objects, const char* background = "ObjectDialog",
                   const char* closeButton = "ButtonClose");
void HidePageFrame(IAnimPageObjects* objects, const char* background = "ObjectDialog",
                   const char* closeButton = "ButtonClose");

// Copies the text with its terminator into a buffer of length characters
// only when it fits whole; else the buffer is left as it was.
void CopyWholeText(const WyString& text, char* buffer, int length);

// A page with values and one slider: its parameter text is the values text
// followed by the slider's entry, copied whole or not at all (nothing for a
// null buffer); applying it notifies the modification, sends the values text
// to every connected filter, then lets the slider reapply its own value.
void CopyValuesAndSlider(const WyString& values, ParameterSlider* slider, char* buffer, int length);
void ApplyValuesAndSlider(CFilterDialog& page, const char* values, ParameterSlider* slider);

// The localised text of the key into the text object.
void SetLocalizedText(IAnimPageObjects* objects, const char* textObject, const char* key);

// Writes the sliders' "<key>=%.3d" entries joined by one comma into a
// buffer of length characters: emptied when length >= 1, one character
// counted for the terminator; an entry goes in only while the count is
// below length and only when it fits whole; the comma after an entry (not
// after the last) goes in whenever the count is still below length.  Null
// sliders write nothing.
void JoinParameterTexts(ParameterSlider* const* sliders, int count, char* buffer, int length);

}  // namespace sliderpage
