#pragma once
// The parser of sequence scripts (authoring build only): it reads a base
// object's script and adds the frame controls (named sequences of nodes by
// movement direction) and the motion paths it declares to the base object.
// Its grammar is generated from grammars/SequenceScript.y and
// grammars/SequenceScript.l.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Platform/win32/WinTypes.h"
#include "VodororDLL/compiler/Parse.h"

class ArrayValue;
class BaseObject;
class CObString;
class ConditionControl;
class IPath;
class Node;
class PathNode;
class Position;
class Value;

class sequenzen : public Parse {
public:
    // The duration marker: a picture node without a duration of its own
    // lasts this many time units, so this time base gives no durations.
    static constexpr LONG kNoDuration = 120;

    sequenzen();
    ~sequenzen() override;
    sequenzen(const sequenzen&) = delete;
    sequenzen& operator=(const sequenzen&) = delete;

    // The base object to fill; set before the parse.
    void SetBaseObject(BaseObject* object) { m_pBaseObject = object; }
    // Non-zero: a frame control or path replaces the base object's one of
    // the same name instead of being added beside it.
    void SetReplaceFlag(int replace) { m_nReplace = replace; }

    // Keeps `duration` when it is a constant holding v; otherwise deletes
    // it and makes it null (v equal to the marker) or a new Value(v).
    static void ChangeValue(LONG v, LONG marker, Value*& duration);

    // Deletes what an interrupted parse left half built.
    void ParseDes();

    // ---- Parse context (generated parser) -----------------------------------
    // The actions take over every object handed to them.  The ones that
    // answer bool answer false after a report that ends the parse.
    bool BeginSequence(CObString* name, LONG timeBase, const YYLTYPE& location);
    void AddGroup(Node* node, LONG mask);
    void EndSequence();
    bool BeginPath(CObString* name, IPath* path, const YYLTYPE& location);
    IPath* CurrentPath() const { return m_pPath; }
    void EndPath();
    void Finish();

    // A name the form needs is absent (""): reported naming the keyword.
    bool HasName(const CObString* name, const char* keyword, const YYLTYPE& location);

    Node* PictureNode(CObString* name, bool mirrored, const YYLTYPE& location);
    void BeginPicParams(bool mirrored);
    void SetDuration(Value* duration);
    void MultiplyDuration(double factor);
    void DivideDuration(double factor);
    void SetOffset(Value* x, Value* y);
    Node* EndPictureNode(CObString* name, bool mirrored, const YYLTYPE& location);

    // A sequence (or, `path`, a path) of this script's base object that a
    // node names: checked when the whole script has been read, in a compile.
    void ReferLocal(bool path, const CObString* name, const char* keyword, const YYLTYPE& location);

    Node* AndNode(std::vector<Node*>* children);
    // Makes each child a son of the father, in order; answers the father.
    static Node* Adopt(Node* father, std::vector<Node*>* children);

    void BeginArray();
    void AddArrayValue(LONG value, LONG count);
    Value* EndArray();

    // A position of DEST (destination) or INIPOS; mode -1 when none is given.
    static Position* MakePosition(Value* x, Value* y, int mode, bool destination);
    // A path node holding an immediate path that starts at (x, y).
    static PathNode* Location(Value* x, Value* y, int mode);

    // An exception raised inside an action: the parse is ended cleanly and
    // the exception raised again when it has returned.
    void Defer(std::exception_ptr error) {
        if (!m_Deferred) m_Deferred = error;
    }

protected:
    void ParseCon() override;
    void PreParse() override;
    int RunGrammar() override;

private:
    struct PicParm;

    // A picture node: the base object's picture of that name, else the name
    // to be resolved later (in a compile: recorded for the reference check);
    // an absent name gives a node without a picture.
    Node* MakePictureNode(CObString* name, bool mirrored, Value* duration, const YYLTYPE& location);
    // A sequence or path (`kind`) of that name was defined before in this
    // script: an error naming both lines, during a compile.
    void Defined(const char* kind, const char* name, const YYLTYPE& location);
    // Reports each sequence and path name of the script that the base
    // object does not have; answers whether all are there.
    bool CheckLocalNames();

    struct LocalName {
        bool path;
        std::string name;
        std::string keyword;
        int line;
    };
    std::vector<LocalName> m_LocalNames;

    BaseObject* m_pBaseObject = nullptr;
    int m_nReplace = 0;
    LONG m_lTimeBase = kNoDuration;
    CObString* m_pSeqName = nullptr;
    IPath* m_pPath = nullptr;
    ArrayValue* m_pArray = nullptr;
    PicParm* m_pPicParm = nullptr;
    // The nodes of the sequence being read, with their direction masks.
    std::vector<std::pair<Node*, LONG>> m_Groups;
    std::exception_ptr m_Deferred;
};
