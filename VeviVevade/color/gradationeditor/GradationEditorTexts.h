#pragma once
// The gradation editor's fixed German texts (Windows-1252): the toolbar's
// tooltips by command id and the help mode's texts by help case (4..28).
// Static texts; any thread.

// The tooltip of a toolbar command; "" for any other id.
const char* GradationTooltip(unsigned command);
// The text of a help case; "" for a case without one (0, 25, others).
const char* GradationHelpText(int helpCase);
