#pragma once
// Project archives written by hand, item by item, for the tests of the
// project's reader (the authoring and the player build): objects and classes
// get the archive's indices in order of first appearance, class version
// words are written before a class's first object only, and pooled names
// follow the string pool's form.  Only short texts (below 255 bytes).
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "tests/support/ArchiveBytes.h"

namespace testing_projects {

class ArchiveText {
public:
    // The first index the archive hands out (1 unless the test maps objects
    // into the archive first).
    explicit ArchiveText(unsigned nextIndex = 1) : next_(nextIndex) {}

    const std::string& str() const { return out_; }

    ArchiveText& Raw(const std::string& bytes) {
        out_ += bytes;
        return *this;
    }
    ArchiveText& Word(unsigned w) {
        return Raw(testsupport::Bytes({static_cast<int>(w & 0xFF), static_cast<int>(w >> 8)}));
    }
    ArchiveText& Dword(unsigned d) { return Word(d & 0xFFFF).Word(d >> 16); }
    ArchiveText& Null() { return Word(0); }
    // A reference to an object already in the archive.
    ArchiveText& Ref(unsigned index) { return Word(index); }
    ArchiveText& String(const std::string& text) {
        return Raw(testsupport::Bytes({static_cast<int>(text.size())}) + text);
    }

    // The class record (new or by reference) of a new object; answers the
    // object's index.
    unsigned Object(const std::string& cls) {
        const auto known = classes_.find(cls);
        if (known != classes_.end()) {
            Word(0x8000 | known->second);
        } else {
            Raw(testsupport::ClassRecord(cls));
            classes_[cls] = next_++;
        }
        return next_++;
    }
    // A class's version word, before its first object only.
    ArchiveText& Version(const std::string& cls, unsigned version) {
        if (versions_.emplace(cls).second) Word(version);
        return *this;
    }

    // A name string object (CObString, version 2).
    unsigned Name(const std::string& text) {
        const unsigned index = Object("CObString");
        Version("CObString", 2).String(text);
        return index;
    }
    // A list of name strings: each as an object, then the null object.
    ArchiveText& NameList(std::initializer_list<const char*> texts) {
        for (const char* text : texts) Name(text);
        return Null();
    }
    // A pooled name of the project being written (see NewPool).
    ArchiveText& Pooled(const std::string& text) {
        const auto known = pooled_.find(text);
        if (known != pooled_.end()) return Dword(known->second);
        const unsigned index = static_cast<unsigned>(pooled_.size());
        pooled_[text] = index;
        return Dword(index).String(text);
    }
    ArchiveText& PooledNull() { return Dword(0xFFFFFFFF); }
    // A name as the archive kind holds it.
    ArchiveText& NameOf(const std::string& text, bool cas) {
        if (cas) return Pooled(text);
        Name(text);
        return *this;
    }
    // Each project of an archive pools its names afresh.
    ArchiveText& NewPool() {
        pooled_.clear();
        return *this;
    }

    // A declaration stand-in (DynaPage, Bubble...): the class and its name.
    unsigned Declaration(const std::string& cls, const std::string& name, bool cas) {
        const unsigned index = Object(cls);
        NameOf(name, cas);
        return index;
    }
    // A null name as the archive kind holds it.
    ArchiveText& NullName(bool cas) { return cas ? PooledNull() : Null(); }
    // A list of one cursor declaration (version 5) with a name and nothing
    // else: no pictures, hot spot (0, 0).
    ArchiveText& CursorList(const std::string& name, bool cas) {
        Object("DynaCursor");
        Version("DynaCursor", 5);
        NullName(cas).NullName(cas).NullName(cas);  // right, right-left, focus
        NameOf(name, cas);
        NullName(cas).NullName(cas);  // default, button
        Dword(0).Dword(0);
        return Null();
    }
    // A list of one declaration.
    ArchiveText& DeclarationList(const std::string& cls, const std::string& name, bool cas) {
        Declaration(cls, name, cas);
        return Null();
    }
    // A list of one text field (version 3) with a name, offsets 0 and no
    // fields.
    ArchiveText& TextFieldList(const std::string& name, bool cas) {
        Object("TextField");
        Version("TextField", 3);
        NameOf(name, cas);
        return Null().Null().Null().Null();
    }
    // A list of one bubble (version 3) with a name and nothing else: no
    // sequences, text delay 0, no lines.
    ArchiveText& BubbleList(const std::string& name, bool cas) {
        Object("Bubble");
        Version("Bubble", 3);
        NameOf(name, cas);
        if (cas) {
            PooledNull().PooledNull();
        } else {
            Null().Null();
        }
        return Dword(0).Null().Null();
    }
    // A page script of the version (current 28) with a name and nothing
    // else: no declarations, sequences, strings, super page or cursor, 640 x
    // 480 pixels, no key set, black, the current project.  Compact (CAS)
    // archives save memory: they leave out the super-page and file names.
    unsigned Page(const std::string& name, bool cas, unsigned version = 28) {
        const unsigned index = Object("DynaPage");
        Version("DynaPage", version);
        if (version >= 28) Null().Null().Null();          // menus, menu entries, submenus
        if (version >= 27) Raw(testsupport::Bytes({0}));  // ignore keyboard
        if (version >= 26) Null();                        // scroll lists
        if (version >= 25) Null();                        // context help
        if (version >= 24) Null();                        // formatted texts
        if (version >= 23) Null().Null();                 // no-focus, focus sequences
        if (version >= 22) Null().Null().Null();          // right-click sequences
        if (version >= 21) String("");                    // component
        if (version >= 20) Null();                        // cancel click
        if (version >= 19) Word(0);                       // colour mode
        if (version >= 18) Null();                        // groups
        if (version >= 17) Null();                        // double click
        Null().Null();                                    // base objects, screen file
        Word(640).Word(480).Raw(testsupport::Bytes({0, 0, 0}));
        Null().Null().Null().Null().Null();  // post-init, bubbles, super page, edits, radios
        if (!cas) Null();                    // the super-page name
        Raw(testsupport::Bytes({255}));      // no key set
        Null().Null().Null().Null();         // click, key, key sequences, callback sequences
        Null().Null().Null();                // init, re-init, dialogs
        String("").Ref(project_);            // class name, project
        if (!cas) Null();                    // the file name
        String(name).Null();                 // name, cursor
        Null().Null().Null().Null();         // objects, buttons, texts, values
        return index;
    }
    ArchiveText& PageList(const std::string& name, bool cas) {
        Page(name, cas);
        return Null();
    }
    // A base object at the current version (11) with a name and neither a
    // file name, a script nor elements.  Compact (CAS) archives save memory:
    // they leave out the compiler settings and the script name.
    unsigned BaseObject(const std::string& name, bool cas) {
        const unsigned index = Object("BaseObject");
        Version("BaseObject", 11).Dword(0);  // the sprite-data size
        if (cas) {
            PooledNull();  // no file name
        } else {
            Null().Word(0xFFFF).Dword(0);  // no file name; JPEG quality -1, no undo antialiasing
        }
        NameOf(name, cas);
        if (!cas) String("");  // the script name
        Null().Null().Null();  // no pictures, frame controls or paths
        return index;
    }
    ArchiveText& BaseObjectList(const std::string& name, bool cas) {
        BaseObject(name, cas);
        return Null();
    }
    // A localised string: SimpString's version word (3) and its name, then
    // LocString's version word (6) and no translations.
    unsigned Loc(const std::string& name, bool cas) {
        const unsigned index = Object("LocString");
        Version("SimpString", 3).NameOf(name, cas);
        Version("LocString", 6);
        for (int i = 0; i < 7; ++i) NullName(cas);
        return index;
    }
    // A project's start: its class, the version word before the first
    // project only, and the CAS flag.
    ArchiveText& Project(unsigned version, bool cas) {
        NewPool();
        project_ = Object("Project");
        if (versions_.emplace("Project").second) Word(version);
        return Word(cas ? 1 : 0);
    }

private:
    std::string out_;
    unsigned next_;
    std::map<std::string, unsigned> classes_;
    std::map<std::string, unsigned> pooled_;
    std::set<std::string> versions_;  // classes whose version word is written
    unsigned project_ = 0;            // the index of the project begun last
};

}  // namespace testing_projects
