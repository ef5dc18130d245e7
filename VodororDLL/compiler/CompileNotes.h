#pragma once
// The notes of a compile (authoring build only): reports that inform and
// ask nothing, such as the note that a picture has an alpha channel.  A
// compile keeps a tally of them (one at a time, made by the compiler
// entry): each picture is counted once, whatever number of picture
// compilers load it, and listed in the trace log; the compile's caller
// reports the count once ("94 pictures have an alpha channel").  In dialog
// mode the note's box is shown each time as before, unless the caller shows
// no note boxes (a command with nobody at a screen).
//
// Without a tally (a picture compiler used on its own) a note is a message
// box in dialog mode and a printed line in console mode, as every report.
#include <set>
#include <string>

class CompileNotes {
public:
    explicit CompileNotes(bool showBoxes);
    ~CompileNotes();
    CompileNotes(const CompileNotes&) = delete;
    CompileNotes& operator=(const CompileNotes&) = delete;

    // A picture file with an alpha channel ("Hey, we have a Alpha
    // Channel!!").
    static void AlphaChannel(const char* picturePath, bool dialogMode);

    // The pictures noted as having an alpha channel.
    size_t AlphaChannelPictures() const { return m_AlphaPictures.size(); }
    // The notes as one clause for a summary line ("94 pictures have an
    // alpha channel"); empty without notes.
    std::string Summary() const;

private:
    bool m_bShowBoxes;
    std::set<std::string> m_AlphaPictures;
    CompileNotes* m_pPrevious;
};
