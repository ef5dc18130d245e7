#pragma once
// What all formatted texts of one application context share: the index
// tables of the HTML export with their CSS rules, the look of hyperlinks
// (told to every registered text when it changes), the conversion of link
// targets to and from RTF HYPERLINK arguments and HTML anchor attributes,
// and hooks an application may override.
//
// The pages share one static instance (Page::sm_FormattedTextApplication);
// other owners, such as the mouse-position display of the motion paths, keep
// a private one.  The tables only grow: an index, once handed out, names its
// value (and its CSS rule) for the life of the application.
#include <array>
#include <deque>
#include <list>
#include <memory>

#include "Platform/mfc/String.h"
#include "Sources/WyLink.h"
#include "Sources/WyString.h"
#include "VodororDLL/richtext/FormattedText.h"

class FormattedTextApplication {
public:
    // Display mode of hyperlinks, 0 to 3.
    using TextLinkMode = int;
    // How the HTML export justifies text; the export names the values.
    enum ManualJustifyMode : int {};

    struct FontSize {
        WyString font;
        int size = 0;
        bool operator==(const FontSize& other) const { return font == other.font && size == other.size; }
    };
    struct FontColor {
        WyString font;
        int color = 0;
        bool operator==(const FontColor& other) const { return font == other.font && color == other.color; }
    };
    struct SizeColor {
        int size = 0;
        int color = 0;
        bool operator==(const SizeColor& other) const = default;
    };
    struct FontSizeColor {
        WyString font;
        int size = 0;
        int color = 0;
        bool operator==(const FontSizeColor& other) const {
            return font == other.font && size == other.size && color == other.color;
        }
    };

    // The look of hyperlinks.  Entry 0 is the normal look; entry 3 is the
    // look in display mode 3 when useModeLook[2] is set.  Colours are
    // red * 65536 + green * 256 + blue.
    struct LinkAttributes {
        std::array<long, 4> linkColor{0, 0, 0, 0};
        std::array<bool, 4> linkUnderline{true, true, true, true};
        std::array<bool, 3> useModeLook{false, false, false};
        bool operator==(const LinkAttributes& other) const = default;
    };

    FormattedTextApplication() = default;
    FormattedTextApplication(const FormattedTextApplication&) = delete;
    FormattedTextApplication& operator=(const FormattedTextApplication&) = delete;

    // The virtual operations, in the order of their slots.

    // Texts still registered live on without an application.
    virtual ~FormattedTextApplication();

    // The argument text of an RTF HYPERLINK field, RTF-escaped: the quoted
    // target, then for a new browser window " \\t" and the quoted window
    // name, and " \\w" with the quoted options when there are any.  Empty
    // for a null link or one without a target.
    virtual WyString ExportLinkRTF(const WyLink* link);
    // A new link from a decoded HYPERLINK argument text; never fails.
    virtual std::unique_ptr<WyLink> ImportLinkRTF(WyString instruction);
    // The attributes of an HTML anchor (href, target, onClick); empty for a
    // null link, one without a target, or a target whose scheme is not
    // http, https, mailto or ftp (relative targets are allowed).
    virtual WyString ExportLinkHTML(const WyLink* link);

    virtual void ReplaceVariable(WyString& text);
    // Called on a copy of every newly indexed font name before its CSS rule
    // is written.
    virtual void ReplaceFont(WyString& font);
    virtual ManualJustifyMode GetManualJustifyMode();
    virtual int GetAdditionalTDWidthForClearpixel();
    virtual CString GetClearpixelTag(int width, bool forTD);

    // Both setters tell every displayer of every registered text.
    virtual void SetLinkAttributes(LinkAttributes attributes);
    virtual LinkAttributes GetLinkAttributes();
    virtual void SetDisplayedLinkMode(TextLinkMode mode);
    virtual long GetDisplayedLinkColor();
    virtual bool GetDisplayedLinkUnderline();

    // False when the text is registered already.
    virtual bool AddFormattedText(FormattedText* text);
    // False only when no text is registered.
    virtual bool RemoveFormattedText(FormattedText* text);

    // Null: no font name is ignored when foreign RTF is pasted.
    virtual const char* GetIgnoreFontNameOnPaste();
    // -1: no size is ignored.
    virtual int GetIgnoreFontSizeOnPaste();

    // The style sheet of every index handed out so far, one rule a line.
    WyString GetStyleString() const { return m_styleString; }
    // The calls of the page's script function fs that correct sizes with a
    // fraction of .7 pixels, one call a line.
    WyString GetNS6SizeCorrectionString() const { return m_ns6SizeCorrectionString; }

protected:
    // False without a new browser window; otherwise the window name
    // ("_blank" when none) and the options as a Parameter text (empty when
    // the link has none).
    virtual bool ExportBrowserOptionsRTF(const WyLink::WyLinkInNewBrowser* browser, WyString& name, WyString& options);
    virtual void ImportBrowserOptionsRTF(WyLink::WyLinkInNewBrowser* browser, WyString name, WyString options);
    // False without a new browser window; otherwise the window name and the
    // window.open feature list.
    virtual bool ExportBrowserOptionsHTML(const WyLink::WyLinkInNewBrowser* browser, WyString& name,
                                          WyString& features);

private:
    // The HTML export's tag writer asks for the indexes.
    friend class FormattedText::HTMLTag;
    friend class FormattedTextApplicationTestAccess;

    int GetFontIdx(WyString font);
    int GetColorIdx(int color);
    int GetSizeIdx(int size);
    int GetFontSizeIdx(WyString font, int size);
    int GetFontColorIdx(WyString font, int color);
    int GetSizeColorIdx(int size, int color);
    int GetFontSizeColorIdx(WyString font, int size, int color);

    // The quoted CSS family of a name: ReplaceFont on a copy, then escaped
    // so the rule cannot be left.
    WyString CssFamily(const WyString& font);
    // Tells every displayer of every registered text that the look changed.
    void NotifyLinkAttributesChanged();

    std::deque<WyString> m_fontNames;
    std::deque<int> m_colors;
    std::deque<int> m_sizes;
    std::deque<FontSize> m_fontSizes;
    std::deque<FontColor> m_fontColors;
    std::deque<SizeColor> m_sizeColors;
    std::deque<FontSizeColor> m_fontSizeColors;
    std::list<FormattedText*> m_texts;
    LinkAttributes m_linkAttributes;
    TextLinkMode m_displayedLinkMode = 0;
    WyString m_styleString;
    WyString m_ns6SizeCorrectionString;
};
