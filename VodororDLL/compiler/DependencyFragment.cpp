/*
 * Builds a make fragment as one string and writes it out at the end. Head comes first, then the
 * Entry calls, then BaseObjectBlock, each appending to m_Text; Path and Argument bring a path into
 * the form the make tool reads. Write does not look at m_Unwritable, so the caller has to ask
 * Unwritable() before calling it.
 */
#include "VodororDLL/compiler/DependencyFragment.h"

#include "Platform/mfc/File.h"
#include "VodororDLL/compiler/CompileOutputs.h"

namespace {

bool PlainCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ':' || c == '\\' || c == '/' || c == '-';
}

}  // namespace

std::string DependencyFragment::FileNameFor(const std::string& stem) {
    const size_t nameStart = stem.find_last_of("\\/");
    const size_t dot = stem.rfind('.');
    // A dot in a folder name is no extension: in "out.d\proj" the last dot stands before the name,
    // so the result is "out.d\proj.dep".
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) return stem + ".dep";
    return stem.substr(0, dot) + ".dep";
}

std::string DependencyFragment::Path(const std::string& path) {
    std::string written;
    for (const char c : path) {
        // Only the first offending path is remembered; its characters are still copied and the
        // text goes on.
        if (c == '"' || c == '\r' || c == '\n' || c == '\0') {
            if (m_Unwritable.empty()) m_Unwritable = path;
        }
        written += c;
        if (c == '$') written += '$';
    }
    return written;
}

std::string DependencyFragment::Argument(const std::string& path) {
    bool plain = !path.empty();
    for (const char c : path) plain = plain && PlainCharacter(static_cast<unsigned char>(c));
    return plain ? Path(path) : "\"" + Path(path) + "\"";
}

void DependencyFragment::Head(const std::string& target) { m_Text += Path(target) + " : "; }

void DependencyFragment::Entry(const std::string& path) { m_Text += "\\\r\n\t\"" + Path(path) + "\""; }

void DependencyFragment::BaseObjectBlock(const std::string& projectTarget, const std::string& destDir,
                                         const std::string& name, const std::string& source) {
    const std::string boc = Path(destDir + name + ".boc");
    const std::string dep = Path(destDir + name + ".dep");
    const std::string from = Path(source);
    // The project target gets a further dependency line here, which the make tool adds to the one
    // from Head; commands stand only under boc.
    m_Text += "\r\n\r\n" + Path(projectTarget) + " : \\\r\n\t\"" + boc + "\"\r\n\r\n";
    m_Text += boc + " : \\\r\n\t\"" + from + "\"\r\n";
    m_Text += "\t$(PELMORIX) " + Argument(source) + "\r\n\r\n";
    m_Text += "!IF EXISTS(\"" + dep + "\")\r\n";
    m_Text += "!INCLUDE \"" + dep + "\"\r\n";
    m_Text += "!ENDIF\r\n";
}

void DependencyFragment::Write() const {
    CFile file(CompileOutputs::WriteName(m_FileName.c_str()), CFile::modeCreate | CFile::modeWrite);
    file.Write(m_Text.data(), static_cast<UINT>(m_Text.size()));
    file.Close();
}
