#pragma once
// The base-object-file grammar (authoring build only).  A ".bo" file
// declares one base object: its name, pictures, sequence script, compiled
// file name, search paths and output directory.  The parser reads it into
// a project of its own, writes the base object's dependency fragment and,
// when every picture file was found, compiles the project and saves it as a
// ".boc" archive.
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/compiler/CompileFileParser.h"

class BaseObject;
class CProgressDlg;

// The parameters of one picture line of a base-object file.
struct BOPicParm : PicParm {};

class basisobjekte : public CompileFileParser {
public:
    basisobjekte() = default;

    // ---- Actions of the generated parser ------------------------------------
    void SetFileName(const std::string& file);
    // A picture line is complete: its files are recorded for the check.
    void NotePictureLine(const std::string& name, const std::string* file, int line);

    // Runs when the whole file has been read.
    void SetData();

protected:
    int RunGrammar() override;
    std::unique_ptr<PicParm> NewPicParm() const override { return std::make_unique<BOPicParm>(); }

private:
    // Writes the base object's fragment; false when a file is missing.
    bool WriteFragment(BaseObject* object);
};
