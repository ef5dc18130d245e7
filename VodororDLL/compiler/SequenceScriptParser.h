#pragma once
// The parser of sequence scripts (authoring build only): it reads a base
// object's script and adds the frame controls and paths it declares to the
// base object.  The compiler grows the class; the members here are those
// the base objects call.  (Its grammar is not built yet: the tests stand in for it.)
#include "VodororDLL/compiler/Parse.h"

class BaseObject;

class sequenzen : public Parse {
public:
    sequenzen();
    ~sequenzen() override;
    sequenzen(const sequenzen&) = delete;
    sequenzen& operator=(const sequenzen&) = delete;

    // The base object to fill; set before the parse.
    void SetBaseObject(BaseObject* object);

protected:
    int RunGrammar() override;
};
