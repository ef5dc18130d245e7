#pragma once
// The make tool's dependency fragment that the project and base-object
// grammars write beside their output (".dep", NMAKE syntax, CR LF line
// ends): a head "target : ", dependency entries (a continuation backslash,
// CR LF, a tab and the path in double quotes; no line end after the last)
// and, in project fragments, the block that rebuilds a separately compiled
// base object with the compiler command macro $(PELMORIX).
//
// The fragment is built in memory and written at once.  A path goes into
// it only in a form the make tool reads back as that path: "$" is doubled
// everywhere; on the command line a path of anything but letters, digits
// and _ . : \ / - stands in double quotes; a path holding a double quote or
// a line end cannot be written at all, and then no fragment is written.
#include <string>

class DependencyFragment {
public:
    // The fragment's file: `stem` with its file name's extension (from its
    // last ".") replaced by ".dep", or ".dep" appended when it has none.
    static std::string FileNameFor(const std::string& stem);

    explicit DependencyFragment(std::string fileName) : m_FileName(std::move(fileName)) {}

    void Head(const std::string& target);
    void Entry(const std::string& path);
    // The block of a base object n of the project target D + F, whose
    // source was found at S: the project depends on D + n + ".boc", which is
    // rebuilt from S, and D + n + ".dep" is included when it exists.
    void BaseObjectBlock(const std::string& projectTarget, const std::string& destDir, const std::string& name,
                         const std::string& source);

    // The first path that cannot be written, empty when there is none.
    const std::string& Unwritable() const { return m_Unwritable; }
    const std::string& FileName() const { return m_FileName; }
    const std::string& Text() const { return m_Text; }
    // Creates (or truncates) the file and writes the text, during a compile
    // under its temporary name (CompileOutputs); CFileException when the
    // file cannot be written.
    void Write() const;

private:
    // The path as written: "$" doubled; remembers an unwritable path.
    std::string Path(const std::string& path);
    // The path as an argument of the command line.
    std::string Argument(const std::string& path);

    std::string m_FileName;
    std::string m_Text;
    std::string m_Unwritable;
};
