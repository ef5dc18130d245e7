/*
 * Turns RTF text into tokens and drives virtual handlers with them. Characters from the input are
 * gathered into a token, a control word is looked up for its class and code, and the result lands
 * in one set of public fields, the current token. RTFRead pushes the whole text through the
 * handlers, while a caller who wants control pulls with RTFGetToken and passes on what it likes
 * with RTFRouteToken. Handlers get only the major or minor value and take the parameter and text
 * from the current token, so they must use or copy those before reading on.
 */
#pragma once
// The token-level RTF reader: cuts a NUL-terminated RTF text into group
// braces, text characters, control words and control symbols, looks the
// words up in its keyword table, reads the font and colour tables and hands
// every other token to a virtual handler.  It knows nothing of a document: a
// derived reader overrides the handlers it needs.
//
// Reading is bounded: control words and font names are cut at 1,023 bytes,
// numeric parameters saturate at +-2147483647, and nesting is followed with
// counters, never by recursion.  Structural errors throw QVRtf::CRTFError.
#include <string>

#include "Sources/WyString.h"

// Holds the input position, one current token, one pushed-back token and the font, colour and
// style lists as per-object state, so separate readers share nothing but the static keyword table.
class QVRtf {
public:
    // What a structural error throws; the message is always the same text.
    class CRTFError {
    public:
        // The text is copied into m_message, so the caller's buffer need not outlive the throw.
        explicit CRTFError(const char* message) : m_message(message) {}
        // The pointer lives as long as the exception object, so copy the text if it is needed
        // after the catch block. The class has no std::exception base, so a handler for that type
        // does not catch it.
        const char* GetMessage() const { return m_message.c_str(); }

    private:
        std::string m_message;
    };

    // Real classes start at 0, which leaves -1 free to mean "no token" in rtfClass and
    // PushedToken. The class decides how the major and minor values are to be read.
    enum rtfTokenClass { rtfUnknown = 0, rtfGroup = 1, rtfText = 2, rtfControl = 3, rtfEOF = 4 };
    // Major values of rtfGroup tokens. The control classes below start at 2, so the two sets do
    // not overlap.
    enum { rtfBeginGroup = 0, rtfEndGroup = 1 };
    // Control classes (the major value of control tokens).
    enum rtfControlClass {
        rtfVersion = 2,
        rtfDefFont = 3,
        rtfCharSet = 4,
        rtfDestination = 5,
        rtfFontFamily = 6,
        rtfColorName = 7,
        rtfSpecialChar = 8,
        rtfStyleAttr = 9,
        rtfDocAttr = 10,
        rtfSectAttr = 11,
        rtfTblAttr = 12,
        rtfParAttr = 13,
        rtfCharAttr = 14,
        rtfPictAttr = 15,
        rtfNeXTGrAttr = 16,
        rtfFieldAttr = 17,
        rtfTOCAttr = 18,
        rtfPosAttr = 19,
        // Separate from rtfCharSet (4), with a handler of its own; the two handler names differ
        // only in the case of one letter.
        rtfCharsetClass = 20,
        rtfMicrosoftWord = 21,
    };
    // Keyword codes (the minor value of control tokens), one per word; "par"
    // and the escaped line breaks share one, as do the two spellings of
    // "picwgoal" and "pichgoal".  "rtf", "deff", "fcharset2", "outlinelevel"
    // and the character attribute "cgrid" have none (-1).
    enum rtfKeyCode {
        // Codes count up from 0, so 0 is a real keyword and only -1 can mean "no code". Inserting
        // a word shifts the codes after it, so whatever uses them has to be rebuilt together.
        rtf_chpict,
        rtf_chdate,
        rtf_chtime,
        rtf_chpgn,
        rtf_chftn,
        rtf_chatn,
        rtf_chftnsep,
        rtf_chftnsepc,
        rtf_formula,
        rtf_nobrkspace,
        rtf_opthyphen,
        rtf_nobrkhyphen,
        rtf_cell,
        rtf_row,
        rtf_par,
        rtf_sect,
        rtf_page,
        rtf_column,
        rtf_line,
        rtf_tab,
        rtf_optdest,
        rtf_vern,
        rtf_creatim,
        rtf_revtim,
        rtf_printim,
        rtf_buptim,
        rtf_edmins,
        rtf_yr,
        rtf_mo,
        rtf_dy,
        rtf_hr,
        rtf_min,
        rtf_nofpages,
        rtf_nofwords,
        rtf_nofchars,
        rtf_id,
        rtf_endash,
        rtf_chdpl,
        rtf_chdpa,
        rtf_sectnum,
        rtf_softpage,
        rtf_softcol,
        rtf_softline,
        rtf_softlheight,
        rtf_emdash,
        rtf_emspace,
        rtf_enspace,
        rtf_bullet,
        rtf_lquote,
        rtf_rquote,
        rtf_ldblquote,
        rtf_rdblquote,
        rtf_subentry,
        rtf_hexquote,
        rtf_ltrmark,
        rtf_rtlmark,
        rtf_zwj,
        rtf_zwnj,
        rtf_plain,
        rtf_b,
        rtf_i,
        rtf_strike,
        rtf_outl,
        rtf_shad,
        rtf_scaps,
        rtf_caps,
        rtf_v,
        rtf_f,
        rtf_fs,
        rtf_expnd,
        rtf_ul,
        rtf_ulw,
        rtf_uld,
        rtf_uldb,
        rtf_ulnone,
        rtf_up,
        rtf_dn,
        rtf_revised,
        rtf_cf,
        rtf_cb,
        rtf_gray,
        rtf_pard,
        rtf_s,
        rtf_ql,
        rtf_qr,
        rtf_qj,
        rtf_qc,
        rtf_fi,
        rtf_li,
        rtf_ri,
        rtf_sb,
        rtf_sa,
        rtf_sl,
        rtf_intbl,
        rtf_keep,
        rtf_keepn,
        rtf_sbys,
        rtf_pagebb,
        rtf_noline,
        rtf_tx,
        rtf_tqr,
        rtf_tqc,
        rtf_tqdec,
        rtf_tb,
        rtf_brdrt,
        rtf_brdrb,
        rtf_brdrl,
        rtf_brdrr,
        rtf_bar,
        rtf_box,
        rtf_brdrbtw,
        rtf_brdrs,
        rtf_brdrth,
        rtf_brdrsh,
        rtf_brdrdb,
        rtf_brdrdot,
        rtf_brdrhair,
        rtf_tldot,
        rtf_tlhyph,
        rtf_tlul,
        rtf_tlth,
        rtf_brsp,
        rtf_sectd,
        rtf_sbknone,
        rtf_sbkcol,
        rtf_sbkpage,
        rtf_sbkeven,
        rtf_sbkodd,
        rtf_pgncont,
        rtf_pgnstarts,
        rtf_pgnrestart,
        rtf_pgndec,
        rtf_pgnucrm,
        rtf_pgnlcrm,
        rtf_pgnucltr,
        rtf_pgnlcltr,
        rtf_pgnx,
        rtf_pgny,
        rtf_headery,
        rtf_footery,
        rtf_linemod,
        rtf_linex,
        rtf_linestarts,
        rtf_linerestart,
        rtf_lineppage,
        rtf_linecont,
        rtf_vertalt,
        rtf_vertal,
        rtf_vertalc,
        rtf_vertalj,
        rtf_cols,
        rtf_colsx,
        rtf_linebetcol,
        rtf_endnhere,
        rtf_titlepg,
        rtf_paperw,
        rtf_paperh,
        rtf_margl,
        rtf_margr,
        rtf_margt,
        rtf_margb,
        rtf_facingp,
        rtf_gutter,
        rtf_deftab,
        rtf_widowctrl,
        rtf_hyphhotz,
        rtf_endnotes,
        rtf_enddoc,
        rtf_ftnbj,
        rtf_ftntj,
        rtf_ftnstart,
        rtf_ftnrestart,
        rtf_pgnstart,
        rtf_linestart,
        rtf_landscape,
        rtf_fracwidth,
        rtf_nextfile,
        rtf_template,
        rtf_makeback,
        rtf_defformat,
        rtf_revisions,
        rtf_margmirror,
        rtf_revprop,
        rtf_revbar,
        rtf_deflang,
        rtf_sbasedon,
        rtf_snext,
        rtf_nowidctlpar,
        rtf_widctlpar,
        rtf_adjustright,
        rtf_adjustleft,
        rtf_lang,
        rtf_cgrid,
        rtf_cs,
        rtf_additive,
        rtf_macpict,
        rtf_wmetafile,
        rtf_wbitmap,
        rtf_picw,
        rtf_pich,
        rtf_picwgoal,
        rtf_pichgoal,
        rtf_picscalex,
        rtf_picscaley,
        rtf_picscaled,
        rtf_piccropt,
        rtf_piccropb,
        rtf_piccropl,
        rtf_piccropr,
        rtf_wbmbitspixel,
        rtf_wbmplanes,
        rtf_wbmwidthbytes,
        rtf_bin,
        rtf_width,
        rtf_height,
        rtf_pict,
        rtf_NeXTGraphic,
        rtf_footnote,
        rtf_header,
        rtf_headerl,
        rtf_headerr,
        rtf_headerf,
        rtf_footer,
        rtf_footerl,
        rtf_footerr,
        rtf_footerf,
        rtf_ftnsep,
        rtf_ftnsepc,
        rtf_ftncn,
        rtf_info,
        rtf_stylesheet,
        rtf_fonttbl,
        rtf_colortbl,
        rtf_annotation,
        rtf_atnid,
        rtf_field,
        rtf_fldinst,
        rtf_fldrslt,
        rtf_xe,
        rtf_bxe,
        rtf_ixe,
        rtf_txe,
        rtf_rxe,
        rtf_tc,
        rtf_bkmkstart,
        rtf_bkmkend,
        rtf_title,
        rtf_subject,
        rtf_author,
        rtf_operator,
        rtf_keywords,
        rtf_comment,
        // A keyword code, not to be confused with the control class rtfVersion (2). Both enums
        // convert silently to int, so the compiler does not report a mix-up.
        rtf_version,
        rtf_doccomm,
        rtf_falt,
        rtf_tcf,
        rtf_tcl,
        rtf_fnil,
        rtf_froman,
        rtf_fswiss,
        rtf_fmodern,
        rtf_fscript,
        rtf_fdecor,
        rtf_ftech,
        rtf_red,
        rtf_green,
        rtf_blue,
        rtf_mac,
        rtf_ansi,
        rtf_pc,
        rtf_pca,
        rtf_clbrdrb,
        rtf_clbrdrt,
        rtf_clbrdrl,
        rtf_clbrdrr,
        rtf_trowd,
        rtf_trql,
        rtf_trqr,
        rtf_trqc,
        rtf_trgaph,
        rtf_trrh,
        rtf_trleft,
        rtf_cellx,
        rtf_clmgf,
        rtf_clmrg,
        rtf_flddirty,
        rtf_fldedit,
        rtf_fldlock,
        rtf_fldpriv,
        rtf_posx,
        rtf_posxc,
        rtf_posxi,
        rtf_posxl,
        rtf_posxo,
        rtf_posxr,
        rtf_posy,
        rtf_posyil,
        rtf_posyt,
        rtf_posyc,
        rtf_posyb,
        rtf_absw,
        rtf_dxfrtext,
        rtf_pvmrg,
        rtf_pvpg,
        rtf_phmrg,
        rtf_phpg,
        rtf_phcol,
        rtf_pntxtb,
        rtf_pntxta,
        rtf_pntext,
        rtf_pn,
        rtf_pnlvlblt,
        rtf_pnlvl,
        rtf_pnlvlbody,
        rtf_pnlvlcont,
        rtf_pnnumonce,
        rtf_pnacross,
        rtf_pnhang,
        rtf_pnrestart,
        rtf_pncard,
        rtf_pndec,
        rtf_pnucltr,
        rtf_pnucrm,
        rtf_pnlcltr,
        rtf_pnlcrm,
        rtf_pnord,
        rtf_pnordt,
        rtf_pnb,
        rtf_pni,
        rtf_pncaps,
        rtf_pnscaps,
        rtf_pnul,
        rtf_pnuld,
        rtf_pnuldb,
        rtf_pnulnone,
        rtf_pnulw,
        rtf_pnstrike,
        rtf_pncf,
        rtf_pnf,
        rtf_pnfs,
        rtf_pnindent,
        rtf_pnsp,
        rtf_pnprev,
        rtf_pnqc,
        rtf_pnql,
        rtf_pnqr,
        rtf_pnstart,
        // Must stay last: with rtf_chpict at 0 and rtf_pnstart at 346, it comes to 347, the number
        // of codes.
        rtfKeyCodeCount
    };
    // Marks a control word written without a number. Test against this constant, not against 0 or
    // -1, which are both real parameters.
    static constexpr int rtfNoParam = -1000000;
    // Includes the terminating NUL, hence the limit of 1,023 bytes. The current and the
    // pushed-back token use the same size, so a token can be put back without being cut.
    static constexpr int rtfBufSiz = 1024;

    // A plain list node without a destructor: deleting it frees neither name, so both have to be
    // released first.
    struct RTFFont {
        char* rtfFName = nullptr;     // owned; null until the entry is complete
        char* rtfFAltName = nullptr;  // owned; null: none
        int rtfFNum = 0;              // the parameter of "\f"
        // A rtfKeyCode such as rtf_froman. The initial 0 equals rtf_chpict, which is no font
        // family, so it means "not set".
        int rtfFFamily = 0;           // the code of the family word
        RTFFont* rtfNextFont = nullptr;
    };
    struct RTFColor {
        int rtfCNum = 0;  // position in the colour table, from 0
        // 0 is a real intensity, so it cannot stand for "missing". An entry that is just ";",
        // RTF's automatic colour, names no components; check for -1 before building a colour from
        // them.
        int rtfCRed = -1, rtfCGreen = -1, rtfCBlue = -1;  // -1: not given
        RTFColor* rtfNextColor = nullptr;
    };
    struct RTFStyleElt {
        // The same four values as the current token, so an element together with rtfSEText can be
        // handed to RTFSetToken and routed like a token read from the text.
        int rtfSEClass = 0, rtfSEMajor = 0, rtfSEMinor = 0, rtfSEParam = rtfNoParam;
        char* rtfSEText = nullptr;  // owned
        RTFStyleElt* rtfNextSE = nullptr;
    };
    struct RTFStyle {
        char* rtfSName = nullptr;  // owned
        // Style 0 is a valid style in RTF, so the two links use -1 for "none".
        int rtfSNum = 0, rtfSBasedOn = -1, rtfSNextPar = -1;
        RTFStyleElt* rtfSSEList = nullptr;
        // Based-on numbers come from the text and may form a loop, such as 1 based on 2 and 2
        // based on 1. A walk along them needs a mark on each style to know where to stop.
        bool rtfExpanding = false;
        RTFStyle* rtfNextStyle = nullptr;
    };
    // The hash is the last member, so an initializer can leave it out; it is then 0 until the
    // table's hashes are filled.
    struct RTFKey {
        int rtfKMajor;
        int rtfKMinor;
        const char* rtfKStr;
        int rtfKHash;
    };
    // Not const, because the hashes are written into it at run time. It is declared without a
    // bound, so code that sees only this header cannot take its size.
    static RTFKey rtfKey[];

    QVRtf();
    // Virtual, so a derived reader can be deleted through a QVRtf pointer. By the time this body
    // runs the derived part is gone, and virtual calls from it no longer reach the overrides.
    virtual ~QVRtf();
    // The table lists hang on raw owning pointers; a member-wise copy would leave two readers
    // freeing the same nodes.
    QVRtf(const QVRtf&) = delete;
    QVRtf& operator=(const QVRtf&) = delete;

    // Virtual handlers, in their slot order.
    virtual void ReadUnknown(int major, int minor);
    // An override replaces the base body entirely. A derived reader that handles just some cases
    // of a broad handler like this one must call the base version for the rest.
    virtual void ReadGroup(int major);
    virtual void ReadText(int major);
    virtual void ReadControl(int major, int minor);
    virtual void ReadEOF();
    virtual void ReadGroupBeginGroup();
    virtual void ReadGroupEndGroup();
    virtual void ReadControlVersion(int minor);
    virtual void ReadControlDefFont(int minor);
    virtual void ReadControlCharSet(int minor);
    virtual void ReadControlDestination(int minor);
    virtual void ReadControlFontFamily(int minor);
    virtual void ReadControlColorName(int minor);
    virtual void ReadControlSpecialChar(int minor);
    virtual void ReadControlStyleAttr(int minor);
    virtual void ReadControlDocAttr(int minor);
    virtual void ReadControlSectAttr(int minor);
    virtual void ReadControlTblAttr(int minor);
    virtual void ReadControlParAttr(int minor);
    // The number after the word is not passed: for "\fs24" minor is rtf_fs and the 24 is in
    // rtfParam. A word without a number leaves rtfNoParam there.
    virtual void ReadControlCharAttr(int minor);
    virtual void ReadControlPictAttr(int minor);
    virtual void ReadControlNeXTGrAttr(int minor);
    virtual void ReadControlFieldAttr(int minor);
    virtual void ReadControlTOCAttr(int minor);
    virtual void ReadControlPosAttr(int minor);
    // Differs from ReadControlCharSet only in the case of the "s", with the same signature.
    // "override" cannot catch a slip between the two, since either spelling matches a virtual.
    virtual void ReadControlCharset(int minor);
    virtual void ReadControlMicrosoftWord(int minor);
    // An override that still wants the font list filled has to call this version, because
    // ReadFontEntry is private and out of a derived reader's reach.
    virtual void ReadControlDestinationFontTbl();
    virtual void ReadControlDestinationColorTbl();
    virtual void ReadControlDestinationStyleSheet();
    virtual void ReadControlDestinationInfoGroup();
    virtual void ReadControlDestinationPict();
    virtual void ReadControlDestinationNeXTGraphic();
    virtual void ReadControlDestinationFootnote();
    virtual void ReadControlDestinationHeader();
    virtual void ReadControlDestinationHeaderLeft();
    virtual void ReadControlDestinationHeaderRight();
    virtual void ReadControlDestinationHeaderFirst();
    virtual void ReadControlDestinationFooter();
    virtual void ReadControlDestinationFooterLeft();
    virtual void ReadControlDestinationFooterRight();
    virtual void ReadControlDestinationFooterFirst();
    virtual void ReadControlDestinationFNSep();
    virtual void ReadControlDestinationFNContSep();
    virtual void ReadControlDestinationFNContNotice();
    virtual void ReadControlDestinationField();
    virtual void ReadControlDestinationFieldInst();
    virtual void ReadControlDestinationFieldResult();
    virtual void ReadControlDestinationIndex();
    virtual void ReadControlDestinationIndexBold();
    virtual void ReadControlDestinationIndexItalic();
    virtual void ReadControlDestinationIndexText();
    virtual void ReadControlDestinationIndexRange();
    virtual void ReadControlDestinationTOC();
    virtual void ReadControlDestinationBookmarkStart();
    virtual void ReadControlDestinationBookmarkEnd();
    virtual void ReadControlDestinationITitle();
    virtual void ReadControlDestinationISubject();
    virtual void ReadControlDestinationIAuthor();
    virtual void ReadControlDestinationIOperator();
    virtual void ReadControlDestinationIKeywords();
    virtual void ReadControlDestinationIComment();
    virtual void ReadControlDestinationIVersion();
    virtual void ReadControlDestinationIDoccomm();
    // After every token RTFGetToken reads.
    virtual void ReadHook();
    // Each non-empty font-table name, before it is stored; may change it.
    virtual void CheckFontName(WyString& name);

    // Fills the keyword hashes once per process, frees the tables and
    // forgets the current and pushed-back token and character.
    void RTFInit();
    // For callers that pull tokens themselves; RTFRead takes its text as an argument. No length is
    // given, so the first zero byte ends the input.
    void SetRTFText(const char* text);
    // Reads and routes every token up to the end of the input.
    void RTFRead(const char* text);
    // The next token (raw line breaks skipped), ReadHook after each read.
    int RTFGetToken();
    // Takes no argument and works on the current token, so a token made up with RTFSetToken can be
    // routed in the same way as one that was read.
    void RTFRouteToken();
    // Reads, unrouted, up to the "}" that closes the current group (or the
    // end of the input).
    void RTFSkipGroup();
    // There is a single m_pushed slot, so no more than one token can wait; read it again before
    // putting back another.
    void RTFUngetToken();
    int RTFPeekToken();
    // Pass rtfNoParam for a word without a number, not 0: "\b" turns bold on, while "\b0" turns it
    // off.
    void RTFSetToken(int tokenClass, int major, int minor, int param, const char* text);
    // The entry of that number; -1: the entry read last.  Null: none.
    RTFFont* RTFGetFont(int number);
    // Numbers are positions from 0, as "\cf" uses them, so "\cf1" means the second entry. The node
    // belongs to the reader, and the pointer dies when RTFInit frees the tables.
    RTFColor* RTFGetColor(int number);
    RTFStyle* RTFGetStyle(int number);
    void RTFExpandStyle(int number);
    // Returns raw storage: member defaults such as rtfCRed = -1 take effect only if an object is
    // constructed in it. Release it with RTFFree, which sees a void pointer and so cannot free
    // strings the object owns.
    static void* RTFAlloc(size_t size);
    static char* RTFStrSave(const char* text);
    static void RTFFree(void* storage);
    // Looks at the current token without consuming it. With rtfGroup and rtfEndGroup it is true on
    // a "}".
    bool RTFCheckCM(int tokenClass, int major) const { return rtfClass == tokenClass && rtfMajor_ == major; }
    bool RTFCheckCMM(int tokenClass, int major, int minor) const {
        return rtfClass == tokenClass && rtfMajor_ == major && rtfMinor_ == minor;
    }
    // Leaves out the token class, so it is meaningful only once the class is known, for example
    // inside a control handler.
    bool RTFCheckMM(int major, int minor) const { return rtfMajor_ == major && rtfMinor_ == minor; }

    // The current token.
    int rtfClass = -1;
    int rtfMajor_ = 0;
    int rtfMinor_ = 0;
    int rtfParam = rtfNoParam;
    char rtfTextBuf[rtfBufSiz] = {};
    int rtfTextLen = 0;

private:
    // Mirrors the current token field for field, text included, so that it can be restored whole.
    // A tokenClass of -1 means the slot is empty.
    struct PushedToken {
        int tokenClass = -1, major = 0, minor = 0, param = rtfNoParam;
        char text[rtfBufSiz] = {};
        int length = 0;
    };

    int GetChar();
    void AppendText(int c);
    // Returns nothing; the result is in the current-token fields. Skipping line breaks and calling
    // ReadHook belong to RTFGetToken, one level up.
    void GetToken();
    // Converts one digit, so an escape like "\'e9" takes two calls: 14 and 9, giving 14 * 16 + 9 =
    // 233.
    static int HexValue(int c);
    // Depends on the hashes in rtfKey, so LookupInit must have run first. With no return value, it
    // reports through the current token.
    void Lookup(const char* word);
    static void LookupInit();
    // Table words and input words must go through this same function or no lookup matches.
    // Different words can share a hash, so equal hashes alone do not prove a match.
    static int Hash(const char* word);
    // Ends in a throw, so callers need no return or fallback after it. The diagnostic does not
    // reach whoever catches the error, as CRTFError carries the same message each time.
    [[noreturn]] void Error(const char* diagnostic);
    void FreeTables();
    // RTF allows font entries in braces, "{\fonttbl{\f0 Arial;}}", or bare, "{\fonttbl\f0
    // Arial;}". The flag tells which form is being read, and with it whether a "}" closes the
    // entry or the whole table.
    void ReadFontEntry(bool grouped);
    // The "{" of a destination is routed before its keyword is seen. The matching "}" must
    // therefore be routed too, or a derived reader that counts groups would stay one level too
    // deep.
    void SkipDestinationAndRoute();

    const char* m_input = nullptr;
    // -1 means no character is waiting. Bytes have to be held as 0 to 255 here, since 0xFF taken
    // as a signed char would look like an empty slot.
    int m_pushedChar = -1;
    PushedToken m_pushed;
    // Heads of the three lists this reader owns, null while a table is empty. Pointers returned by
    // the RTFGet lookups lead into these nodes.
    RTFFont* m_fontList = nullptr;
    RTFColor* m_colorList = nullptr;
    RTFStyle* m_styleList = nullptr;
};
