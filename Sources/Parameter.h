#pragma once
// A set of tagged values kept as one text, so that typed settings can travel
// inside other text.  The text is a sequence of entries "tag=value;", each
// normally followed by CR LF (CR and LF at the start of an entry are skipped
// on reading).  Values are written as "%d" (int), "true"/"false" (bool),
// "%lf" (double), the decimal pointer value (pointer), or a double-quoted
// text with backslash escapes.  Tags compare case-sensitively.
//
// A pointer is read back only when this process wrote that pointer value
// into a parameter text; any other number (a text from a file or from
// another process) yields no pointer.
#include <string>
#include <string_view>

#include "Sources/WyString.h"

class CString;

class Parameter {
public:
    explicit Parameter(const char* text = "") : m_strText(text) {}
    explicit Parameter(const WyString& text) : m_strText(text) {}
    explicit Parameter(const CString& text);
    virtual ~Parameter() = default;

    operator const char*() const noexcept { return m_strText; }
    operator WyString() const { return m_strText; }

    // Read the tag's value; false (output unchanged) when the tag is absent.
    bool Get(const char* tag, int& value) const;
    bool Get(const char* tag, bool& value) const;
    bool Get(const char* tag, double& value) const;
    // Also false for a pointer value this process did not write.
    bool Get(const char* tag, void*& value) const;
    // The unescaped text; also false when the value is not quoted.
    bool Get(const char* tag, WyString& value) const;

    // The same reads, with 0, false, "", 0.0 or null for an absent tag.
    int GetInt(const char* tag) const;
    bool GetBool(const char* tag) const;
    WyString GetString(const char* tag) const;
    double GetDouble(const char* tag) const;
    void* GetPtr(const char* tag) const;

    void Set(const char* tag, int value);
    void Set(const char* tag, bool value);
    void Set(const char* tag, const char* value);
    void Set(const char* tag, double value);
    void Set(const char* tag, void* value);

    // Removes the tag's entry; false when the tag is absent.
    bool RemoveTag(const char* tag);

    // Equal when both hold the same tags with equal values, in any order.
    bool operator==(const Parameter& other) const;
    bool operator!=(const Parameter& other) const { return !(*this == other); }

protected:
    // Appends "tag=value;\r\n", or replaces a present tag's value up to the
    // ';' that ends it (the ';' and what follows stay).
    void SetTag(const char* tag, const char* value);
    // Position of the value's first character, or -1.
    int FindTag(const char* tag) const;

private:
    struct Entry;
    bool NextEntry(int& pos, Entry& entry) const;
    int FindEntry(const char* tag, Entry& entry) const;
    std::string_view Text() const noexcept;
    std::string_view TagOf(const Entry& entry) const noexcept;
    bool IsQuoted(int pos) const noexcept;
    std::string Unquoted(int pos) const;

    WyString m_strText;
};
