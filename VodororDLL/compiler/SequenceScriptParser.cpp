// The sequence-script parser's own state and the objects its grammar's
// actions build; the grammar is generated from grammars/SequenceScript.y
// and grammars/SequenceScript.l.
#include "VodororDLL/compiler/SequenceScriptParser.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/ArrayValue.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/paths/IPathKinds.h"
#include "VodororDLL/runtime/sequences/ActionNodes.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptPositions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"

namespace {

// Numbers the frame controls that AND forms make, for the whole run: the
// names stay unique across the scripts of a project.
std::atomic<int32_t> g_nextAnd{0};

// A duration computed from a factor, truncated toward zero; results beyond
// 32 bits are held at the nearest end.
LONG Truncate(double value) {
    // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit a signed 32-bit literal.
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<LONG>(value);
}

}  // namespace

// The parameters of the picture node being read.  The offsets reach no
// node: they go with the record.
struct sequenzen::PicParm {
    // A time base equal to the marker leaves the duration null instead of making a Value of 120.
    explicit PicParm(LONG timeBase) : duration(timeBase == kNoDuration ? nullptr : new Value(timeBase)) {}
    // Deletes whatever is still in the record; EndPictureNode takes the duration out beforehand.
    ~PicParm() {
        DObject::Kill(duration);
        DObject::Kill(x);
        DObject::Kill(y);
    }
    // A copy would delete the same three values a second time.
    PicParm(const PicParm&) = delete;
    PicParm& operator=(const PicParm&) = delete;

    Value* duration = nullptr;
    Value* x = nullptr;
    Value* y = nullptr;
};

sequenzen::sequenzen() { ParseCon(); }

sequenzen::~sequenzen() { ParseDes(); }

// Only overwrites the pointers and deletes nothing; freeing is the work of ParseDes. It also
// clears the replace flag, so SetReplaceFlag has to come after it.
void sequenzen::ParseCon() {
    m_pPath = nullptr;
    m_nReplace = 0;
    m_pArray = nullptr;
}

// Each member is emptied as its object is deleted, so a repeated call, as from PreParse and later
// the destructor, deletes nothing twice. The groups' nodes are deleted here because they have no
// other owner until EndSequence.
void sequenzen::ParseDes() {
    DObject::Kill(std::exchange(m_pArray, nullptr));
    delete std::exchange(m_pPicParm, nullptr);
    DObject::Kill(std::exchange(m_pSeqName, nullptr));
    DObject::Kill(std::exchange(m_pPath, nullptr));
    for (const auto& group : m_Groups) DObject::Kill(group.first);
    m_Groups.clear();
}

// Leaves the base object and the replace flag alone, since both are set before the parse.
void sequenzen::PreParse() {
    ParseDes();
    m_lTimeBase = kNoDuration;
    m_Deferred = nullptr;
    m_LocalNames.clear();
}

void sequenzen::ChangeValue(LONG v, LONG marker, Value*& duration) {
    // Comes before the marker test, so a constant that already holds v is kept even when v is the
    // marker.
    if (duration != nullptr && duration->IsRegularValue() && duration->GetValue(nullptr) == v) return;
    DObject::Kill(duration);
    duration = v == marker ? nullptr : new Value(v);
}

bool sequenzen::HasName(const CObString* name, const char* keyword, const YYLTYPE& location) {
    if (name != nullptr) return true;
    const std::string text = At(location.first_line) + "expected a name in " + keyword + ", found an empty one\n";
    SetLastError(1, location.first_line, location.first_column, location.last_line, location.last_column);
    yyerror(text.c_str());
    return false;
}

// ---- Sequences and paths ------------------------------------------------------

bool sequenzen::BeginSequence(CObString* name, LONG timeBase, const YYLTYPE& location) {
    if (!HasName(name, "a sequence definition", location)) return false;
    Defined("sequence", *name, location);
    // The name is owned here until EndSequence. Meanwhile MakePictureNode quotes it in the
    // references it records.
    m_pSeqName = name;
    m_lTimeBase = timeBase;
    return true;
}

// The nodes wait here because the frame control is made only in EndSequence; if the parse breaks
// off, ParseDes can still delete them.
void sequenzen::AddGroup(Node* node, LONG mask) { m_Groups.emplace_back(node, mask); }

void sequenzen::EndSequence() {
    auto* frameCtrl = new FrameCtrl(*m_pSeqName);
    DObject::Kill(std::exchange(m_pSeqName, nullptr));
    m_lTimeBase = kNoDuration;
    // Taken out of the member before any node is handed over, so that ParseDes cannot delete nodes
    // the frame control already holds.
    std::vector<std::pair<Node*, LONG>> groups = std::exchange(m_Groups, {});
    // Declared outside the try block because the handler needs to know which group failed. If the
    // second of three fails, i is 1: the first stays with the frame control, the second is looked
    // up in its node list, and the third was never handed over and is deleted directly.
    size_t i = 0;
    try {
        for (; i < groups.size(); ++i) frameCtrl->AddNode(groups[i].first, groups[i].second);
    } catch (...) {
        // A refused root belongs to the frame control only when a lower
        // direction of its own call took it.
        CObList* listed = frameCtrl->GetNodeList();
        if (listed == nullptr || listed->Find(groups[i].first) == nullptr) DObject::Kill(groups[i].first);
        for (++i; i < groups.size(); ++i) DObject::Kill(groups[i].first);
        DObject::Kill(frameCtrl);
        throw;
    }
    if (m_pBaseObject == nullptr) {
        DObject::Kill(frameCtrl);
        return;
    }
    // Without the replace flag no lookup is made. With it, a name the base object does not have
    // yet is simply added.
    FrameCtrl* old = m_nReplace ? m_pBaseObject->Frames(frameCtrl->GetName()) : nullptr;
    if (old != nullptr) {
        m_pBaseObject->ReplaceFrameCtrl(old, frameCtrl);
    } else {
        m_pBaseObject->AddFrameCtrl(frameCtrl);
    }
}

bool sequenzen::BeginPath(CObString* name, IPath* path, const YYLTYPE& location) {
    if (!HasName(name, "TYPE", location)) {
        // The path was handed over with the call, so it must be deleted on refusal too; the name
        // is null and needs nothing.
        DObject::Kill(path);
        return false;
    }
    Defined("path", *name, location);
    // Paths share this member with sequences; EndPath empties it again.
    m_pSeqName = name;
    m_pPath = path;
    return true;
}

void sequenzen::Defined(const char* kind, const char* name, const YYLTYPE& location) {
    // Only a compile says so (a script read while a program runs may
    // replace its sequences on purpose).
    if (ReferenceCheck::Current() == nullptr || m_nReplace != 0 || FileName() == nullptr) return;
    // Zero means that the name is new; any other answer is the line of the first definition. The
    // report does not stop the caller: BeginSequence and BeginPath go on and keep the second
    // definition.
    const int first = DefinedBefore(kind, name, location.first_line);
    if (first == 0) return;
    // Both reach the base object, which finds only the first by its name.
    const std::string text = At(location.first_line) + kind + " '" + name +
                             "' is defined twice in this script (first on line " + std::to_string(first) + ")\n";
    yyerror(text.c_str());
}

void sequenzen::EndPath() {
    // From here on CurrentPath answers null, and ParseDes can no longer delete the path.
    IPath* path = std::exchange(m_pPath, nullptr);
    // Needed before the lookup below, which asks the path for its name.
    path->SetName(*m_pSeqName);
    DObject::Kill(std::exchange(m_pSeqName, nullptr));
    if (m_pBaseObject == nullptr) {
        DObject::Kill(path);
        return;
    }
    IPath* old = m_nReplace ? m_pBaseObject->Paths(path->GetName()) : nullptr;
    if (old != nullptr) {
        m_pBaseObject->ReplacePath(old, path);
    } else {
        m_pBaseObject->AddPath(path);
    }
}

void sequenzen::Finish() {
    if (m_pBaseObject == nullptr) return;
    // A name that is not there stops the linking with the name alone: the
    // lines that use it are told first.
    CheckLocalNames();
    // The answer of CheckLocalNames is not used, so linking is also tried after names were
    // reported missing.
    m_pBaseObject->SetFrameCtrls();
}

void sequenzen::ReferLocal(bool path, const CObString* name, const char* keyword, const YYLTYPE& location) {
    if (ReferenceCheck::Current() == nullptr || name == nullptr) return;
    // Stores copies of the texts and leaves the name object to the caller. Checking only at the
    // end lets a node name a sequence that is defined further down the script.
    m_LocalNames.push_back({path, static_cast<const char*>(*name), keyword, location.first_line});
}

bool sequenzen::CheckLocalNames() {
    if (m_LocalNames.empty() || m_pBaseObject == nullptr || FileName() == nullptr) return true;
    std::vector<std::string> sequences;
    CObList* frames = m_pBaseObject->GetFrameCtrls();
    for (POSITION at = frames->GetHeadPosition(); at != nullptr;) {
        const CString name = static_cast<FrameCtrl*>(frames->GetNext(at))->GetName();
        // Names beginning with '@' are those AndNode makes up; they would be useless as spelling
        // hints.
        if (!name.IsEmpty() && name[0] != '@') sequences.emplace_back(static_cast<const char*>(name));
    }
    const char* object = m_pBaseObject->GetName() != nullptr ? m_pBaseObject->GetName() : "";
    std::vector<std::string> unresolved;
    for (const LocalName& used : m_LocalNames) {
        if (used.path ? m_pBaseObject->Paths(used.name.c_str()) != nullptr
                      : m_pBaseObject->Frames(used.name.c_str()) != nullptr) {
            continue;
        }
        unresolved.push_back(ReferenceCheck::At(FileName(), used.line) + "unknown " +
                             (used.path ? "path '" : "sequence '") + used.name + "' in " + used.keyword +
                             ": base object '" + object + "' has no such " + (used.path ? "path" : "sequence") +
                             (used.path ? std::string() : ReferenceCheck::Hint(used.name, sequences)));
    }
    // Emptied before reporting, so the same names are not reported again by a later call.
    m_LocalNames.clear();
    ReferenceCheck::Report(unresolved, m_bErrorBox != 0);
    return unresolved.empty();
}

// ---- Nodes --------------------------------------------------------------------

Node* sequenzen::Adopt(Node* father, std::vector<Node*>* children) {
    // The call order fixes the order of the sons. Only the vector is deleted afterwards; the nodes
    // live on under the father.
    for (Node* child : *children) child->Add2Father(father);
    delete children;
    return father;
}

Node* sequenzen::MakePictureNode(CObString* name, bool mirrored, Value* duration, const YYLTYPE& location) {
    // Without a name, the mirrored flag has no effect.
    if (name == nullptr) return new PicNode(nullptr, duration);
    ObjectPicture* picture = m_pBaseObject != nullptr ? m_pBaseObject->Pic(*name) : nullptr;
    Node* node = nullptr;
    if (picture != nullptr) {
        node = mirrored ? new PicMNode(picture, duration) : new PicNode(picture, duration);
    } else {
        // Another base object of the project may hold it: resolved once all
        // are known.
        ReferenceCheck* check = ReferenceCheck::Current();
        // Outside a compile nothing is recorded, but the node that carries the name is made all
        // the same.
        if (check != nullptr && FileName() != nullptr && m_pBaseObject != nullptr) {
            ReferenceCheck::Reference reference;
            reference.kind = ReferenceCheck::Kind::kPicture;
            reference.name = static_cast<const char*>(*name);
            reference.keyword =
                std::string("sequence '") + (m_pSeqName != nullptr ? static_cast<const char*>(*m_pSeqName) : "") + "'";
            reference.file = FileName();
            reference.line = location.first_line;
            check->Refer(std::move(reference));
        }
        // The node gets a text object of its own, because the name is deleted below.
        auto* text = new SimpString(*name);
        node = mirrored ? static_cast<Node*>(new NamedPicMNode(text, duration)) : new NamedPicNode(text, duration);
    }
    DObject::Kill(name);
    return node;
}

Node* sequenzen::PictureNode(CObString* name, bool mirrored, const YYLTYPE& location) {
    // Makes a new Value for each node, as the node takes it over. A time base of 50 gives a Value
    // of 50; the marker, 120, gives null.
    return MakePictureNode(name, mirrored, m_lTimeBase == kNoDuration ? nullptr : new Value(m_lTimeBase), location);
}

// Opens the record that SetDuration, MultiplyDuration, DivideDuration and SetOffset use without a
// null check, so it must run before them. A mirrored picture starts without a duration, others
// start with the time base.
void sequenzen::BeginPicParams(bool mirrored) {
    delete m_pPicParm;
    m_pPicParm = new PicParm(mirrored ? kNoDuration : m_lTimeBase);
}

void sequenzen::SetDuration(Value* duration) {
    // Deletes the default that BeginPicParams may have put there.
    DObject::Kill(m_pPicParm->duration);
    m_pPicParm->duration = duration;
}

void sequenzen::MultiplyDuration(double factor) {
    // Works from the time base, not from the duration in the record: 25 times 1.5 is 37.5 and
    // gives 37. A result of 120, such as 60 times 2, makes the duration null.
    ChangeValue(Truncate(static_cast<double>(m_lTimeBase) * factor), kNoDuration, m_pPicParm->duration);
}

void sequenzen::DivideDuration(double factor) {
    if (factor == 0.0) {
        constexpr const char* kText = "Divide by zero in picture duration, set to 1";
        VuzMessageBox(kText);
        // Console mode also prints it: no report of the compiler goes unseen.
        if (!m_bErrorBox) {
            std::fputs(kText, stdout);
            std::fputs("\n", stdout);
            std::fflush(stdout);
        }
        // The duration then becomes the plain time base, and the parse goes on.
        factor = 1.0;
    }
    ChangeValue(Truncate(static_cast<double>(m_lTimeBase) / factor), kNoDuration, m_pPicParm->duration);
}

void sequenzen::SetOffset(Value* x, Value* y) {
    DObject::Kill(m_pPicParm->x);
    DObject::Kill(m_pPicParm->y);
    m_pPicParm->x = x;
    m_pPicParm->y = y;
}

Node* sequenzen::EndPictureNode(CObString* name, bool mirrored, const YYLTYPE& location) {
    // Taken out before the record is deleted, since its destructor would otherwise delete the
    // duration the node is about to receive.
    Value* duration = std::exchange(m_pPicParm->duration, nullptr);
    delete std::exchange(m_pPicParm, nullptr);
    return MakePictureNode(name, mirrored, duration, location);
}

// Wraps the children in a frame control of their own, named "@0", "@1" and so on, and answers a
// StartNode that refers to it by that name.
Node* sequenzen::AndNode(std::vector<Node*>* children) {
    CString name;
    name.Format("@%d", static_cast<int>(g_nextAnd.fetch_add(1)));
    auto* frameCtrl = new FrameCtrl(CObString(name));
    // Added before its node is, so if AddNode throws, the base object already has the frame
    // control.
    if (m_pBaseObject != nullptr) m_pBaseObject->AddFrameCtrl(frameCtrl);
    // A mask of -1 has every bit set, so the node is entered for all directions.
    frameCtrl->AddNode(Adopt(new SeqNode, children), -1);
    // With no base object to take it, the frame control is deleted here; the StartNode is still
    // made.
    if (m_pBaseObject == nullptr) DObject::Kill(frameCtrl);
    return new StartNode(new CObString(name), Location(nullptr, nullptr, Position::kFather));
}

// ---- Values and positions -----------------------------------------------------

void sequenzen::BeginArray() {
    // Drops an array that an earlier, unfinished form left behind.
    DObject::Kill(m_pArray);
    m_pArray = new ArrayValue;
}

// Needs BeginArray first. The count is narrowed to a short, so it has to stay within 32767.
void sequenzen::AddArrayValue(LONG value, LONG count) { m_pArray->AddValue(value, static_cast<short>(count)); }

// Ownership passes to the caller, and the member is null until the next BeginArray.
Value* sequenzen::EndArray() { return std::exchange(m_pArray, nullptr); }

Position* sequenzen::MakePosition(Value* x, Value* y, int mode, bool destination) {
    using K = Position::AbsRel;
    const int given = mode < 0 ? Position::kFather : mode;
    int xMode = given;
    int yMode = given;
    // True only when exactly one coordinate is missing. For a destination with x = 5, no y and
    // mode -1, x gets kFather and y kFree. With both missing, both keep the given mode and become
    // 0.
    if ((x == nullptr) != (y == nullptr)) {
        // One coordinate left empty: a destination leaves it as it is; an
        // initial position takes it from the object's own coordinate when a
        // mode is written, from the father's otherwise.
        const int empty = destination ? Position::kFree : (mode < 0 ? Position::kFather : Position::kRelative);
        if (x == nullptr) xMode = empty;
        if (y == nullptr) yMode = empty;
    }
    return new Position(x != nullptr ? x : new Value(0), y != nullptr ? y : new Value(0), static_cast<K>(xMode),
                        static_cast<K>(yMode));
}

PathNode* sequenzen::Location(Value* x, Value* y, int mode) {
    // Here mode must already be an AbsRel value; unlike in MakePosition, -1 is not turned into a
    // default.
    const auto kind = static_cast<Position::AbsRel>(mode);
    auto* path = new ImmedIPath;
    path->SetIniPos(new Position(x != nullptr ? x : new Value(0), y != nullptr ? y : new Value(0), kind, kind));
    auto* node = new PathNode(nullptr);
    node->SetIPath(path);
    return node;
}
