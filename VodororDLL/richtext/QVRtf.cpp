// The RTF tokenizer: character and token readers, the keyword table and its
// lookup, the font, colour and style tables, and the base handlers.
#include "VodororDLL/richtext/QVRtf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VodororDLL/richtext/TextCharClasses.h"

namespace {

// Ceiling for the number after a control word. GetToken clamps to it instead of letting an int
// overflow, and because it is the positive limit, its negation still fits in an int as well.
constexpr int kMaxParam = 2147483647;

// The keyword hashes are filled by the first tokenizer of the process.
bool g_hashesReady = false;

}  // namespace

// Classes stand in the order SpecialChar, CharAttr, ParAttr, SectAttr,
// DocAttr, StyleAttr, PictAttr, NeXTGrAttr, Destination, TOCAttr,
// FontFamily, ColorName, CharSet, TblAttr, FieldAttr, PosAttr, Version,
// DefFont, Charset, MicrosoftWord: "cgrid" is found as the character
// attribute.  The hash column is filled at the first RTFInit.
QVRtf::RTFKey QVRtf::rtfKey[] = {
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chpict, "chpict", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chdate, "chdate", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chtime, "chtime", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chpgn, "chpgn", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chftn, "chftn", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chatn, "chatn", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chftnsep, "chftnsep", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chftnsepc, "chftnsepc", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_formula, "|", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_nobrkspace, "~", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_opthyphen, "-", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_nobrkhyphen, "_", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_cell, "cell", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_row, "row", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_par, "par", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_par, "\n", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_par, "\r", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_sect, "sect", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_page, "page", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_column, "column", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_line, "line", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_tab, "tab", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_optdest, "*", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_vern, "vern", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_creatim, "creatim", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_revtim, "revtim", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_printim, "printim", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_buptim, "buptim", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_edmins, "edmins", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_yr, "yr", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_mo, "mo", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_dy, "dy", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_hr, "hr", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_min, "min", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_nofpages, "nofpages", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_nofwords, "nofwords", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_nofchars, "nofchars", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_id, "id", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_endash, "endash", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chdpl, "chdpl", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_chdpa, "chdpa", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_sectnum, "sectnum", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_softpage, "softpage", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_softcol, "softcol", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_softline, "softline", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_softlheight, "softlheight", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_emdash, "emdash", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_emspace, "emspace", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_enspace, "enspace", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_bullet, "bullet", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_lquote, "lquote", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_rquote, "rquote", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_ldblquote, "ldblquote", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_rdblquote, "rdblquote", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_subentry, ":", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_hexquote, "'", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_ltrmark, "ltrmark", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_rtlmark, "rtlmark", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_zwj, "zwj", 0},
    {QVRtf::rtfSpecialChar, QVRtf::rtf_zwnj, "zwnj", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_plain, "plain", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_b, "b", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_i, "i", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_strike, "strike", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_outl, "outl", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_shad, "shad", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_scaps, "scaps", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_caps, "caps", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_v, "v", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_f, "f", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_fs, "fs", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_expnd, "expnd", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_ul, "ul", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_ulw, "ulw", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_uld, "uld", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_uldb, "uldb", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_ulnone, "ulnone", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_up, "up", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_dn, "dn", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_revised, "revised", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_cf, "cf", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_cb, "cb", 0},
    {QVRtf::rtfCharAttr, QVRtf::rtf_gray, "gray", 0},
    {QVRtf::rtfCharAttr, -1, "cgrid", 0},
    {QVRtf::rtfCharAttr, -1, "outlinelevel", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_pard, "pard", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_s, "s", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_ql, "ql", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_qr, "qr", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_qj, "qj", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_qc, "qc", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_fi, "fi", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_li, "li", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_ri, "ri", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_sb, "sb", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_sa, "sa", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_sl, "sl", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_intbl, "intbl", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_keep, "keep", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_keepn, "keepn", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_sbys, "sbys", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_pagebb, "pagebb", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_noline, "noline", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tx, "tx", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tqr, "tqr", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tqc, "tqc", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tqdec, "tqdec", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tb, "tb", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrt, "brdrt", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrb, "brdrb", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrl, "brdrl", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrr, "brdrr", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_bar, "bar", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_box, "box", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrbtw, "brdrbtw", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrs, "brdrs", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrth, "brdrth", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrsh, "brdrsh", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrdb, "brdrdb", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrdot, "brdrdot", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brdrhair, "brdrhair", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tldot, "tldot", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tlhyph, "tlhyph", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tlul, "tlul", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_tlth, "tlth", 0},
    {QVRtf::rtfParAttr, QVRtf::rtf_brsp, "brsp", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sectd, "sectd", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sbknone, "sbknone", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sbkcol, "sbkcol", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sbkpage, "sbkpage", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sbkeven, "sbkeven", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_sbkodd, "sbkodd", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgncont, "pgncont", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnstarts, "pgnstarts", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnrestart, "pgnrestart", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgndec, "pgndec", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnucrm, "pgnucrm", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnlcrm, "pgnlcrm", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnucltr, "pgnucltr", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnlcltr, "pgnlcltr", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgnx, "pgnx", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_pgny, "pgny", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_headery, "headery", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_footery, "footery", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linemod, "linemod", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linex, "linex", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linestarts, "linestarts", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linerestart, "linerestart", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_lineppage, "lineppage", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linecont, "linecont", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_vertalt, "vertalt", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_vertal, "vertal", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_vertalc, "vertalc", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_vertalj, "vertalj", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_cols, "cols", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_colsx, "colsx", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_linebetcol, "linebetcol", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_endnhere, "endnhere", 0},
    {QVRtf::rtfSectAttr, QVRtf::rtf_titlepg, "titlepg", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_paperw, "paperw", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_paperh, "paperh", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_margl, "margl", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_margr, "margr", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_margt, "margt", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_margb, "margb", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_facingp, "facingp", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_gutter, "gutter", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_deftab, "deftab", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_widowctrl, "widowctrl", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_hyphhotz, "hyphhotz", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_endnotes, "endnotes", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_enddoc, "enddoc", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_ftnbj, "ftnbj", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_ftntj, "ftntj", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_ftnstart, "ftnstart", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_ftnrestart, "ftnrestart", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_pgnstart, "pgnstart", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_linestart, "linestart", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_landscape, "landscape", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_fracwidth, "fracwidth", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_nextfile, "nextfile", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_template, "template", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_makeback, "makeback", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_defformat, "defformat", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_revisions, "revisions", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_margmirror, "margmirror", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_revprop, "revprop", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_revbar, "revbar", 0},
    {QVRtf::rtfDocAttr, QVRtf::rtf_deflang, "deflang", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_sbasedon, "sbasedon", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_snext, "snext", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_nowidctlpar, "nowidctlpar", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_widctlpar, "widctlpar", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_adjustright, "adjustright", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_adjustleft, "adjustleft", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_lang, "lang", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_cgrid, "cgrid", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_cs, "cs", 0},
    {QVRtf::rtfStyleAttr, QVRtf::rtf_additive, "additive", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_macpict, "macpict", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_wmetafile, "wmetafile", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_wbitmap, "wbitmap", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picw, "picw", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_pich, "pich", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picwgoal, "picwgoal", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picwgoal, "picwGoal", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_pichgoal, "pichgoal", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_pichgoal, "pichGoal", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picscalex, "picscalex", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picscaley, "picscaley", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_picscaled, "picscaled", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_piccropt, "piccropt", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_piccropb, "piccropb", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_piccropl, "piccropl", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_piccropr, "piccropr", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_wbmbitspixel, "wbmbitspixel", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_wbmplanes, "wbmplanes", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_wbmwidthbytes, "wbmwidthbytes", 0},
    {QVRtf::rtfPictAttr, QVRtf::rtf_bin, "bin", 0},
    {QVRtf::rtfNeXTGrAttr, QVRtf::rtf_width, "width", 0},
    {QVRtf::rtfNeXTGrAttr, QVRtf::rtf_height, "height", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_pict, "pict", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_NeXTGraphic, "NeXTGraphic", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_footnote, "footnote", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_header, "header", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_headerl, "headerl", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_headerr, "headerr", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_headerf, "headerf", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_footer, "footer", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_footerl, "footerl", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_footerr, "footerr", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_footerf, "footerf", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_ftnsep, "ftnsep", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_ftnsepc, "ftnsepc", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_ftncn, "ftncn", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_info, "info", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_stylesheet, "stylesheet", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_fonttbl, "fonttbl", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_colortbl, "colortbl", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_annotation, "annotation", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_atnid, "atnid", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_field, "field", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_fldinst, "fldinst", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_fldrslt, "fldrslt", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_xe, "xe", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_bxe, "bxe", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_ixe, "ixe", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_txe, "txe", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_rxe, "rxe", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_tc, "tc", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_bkmkstart, "bkmkstart", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_bkmkend, "bkmkend", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_title, "title", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_subject, "subject", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_author, "author", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_operator, "operator", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_keywords, "keywords", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_comment, "comment", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_version, "version", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_doccomm, "doccomm", 0},
    {QVRtf::rtfDestination, QVRtf::rtf_falt, "falt", 0},
    {QVRtf::rtfTOCAttr, QVRtf::rtf_tcf, "tcf", 0},
    {QVRtf::rtfTOCAttr, QVRtf::rtf_tcl, "tcl", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_fnil, "fnil", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_froman, "froman", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_fswiss, "fswiss", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_fmodern, "fmodern", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_fscript, "fscript", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_fdecor, "fdecor", 0},
    {QVRtf::rtfFontFamily, QVRtf::rtf_ftech, "ftech", 0},
    {QVRtf::rtfColorName, QVRtf::rtf_red, "red", 0},
    {QVRtf::rtfColorName, QVRtf::rtf_green, "green", 0},
    {QVRtf::rtfColorName, QVRtf::rtf_blue, "blue", 0},
    {QVRtf::rtfCharSet, QVRtf::rtf_mac, "mac", 0},
    {QVRtf::rtfCharSet, QVRtf::rtf_ansi, "ansi", 0},
    {QVRtf::rtfCharSet, QVRtf::rtf_pc, "pc", 0},
    {QVRtf::rtfCharSet, QVRtf::rtf_pca, "pca", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clbrdrb, "clbrdrb", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clbrdrt, "clbrdrt", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clbrdrl, "clbrdrl", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clbrdrr, "clbrdrr", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trowd, "trowd", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trql, "trql", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trqr, "trqr", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trqc, "trqc", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trgaph, "trgaph", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trrh, "trrh", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_trleft, "trleft", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_cellx, "cellx", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clmgf, "clmgf", 0},
    {QVRtf::rtfTblAttr, QVRtf::rtf_clmrg, "clmrg", 0},
    {QVRtf::rtfFieldAttr, QVRtf::rtf_flddirty, "flddirty", 0},
    {QVRtf::rtfFieldAttr, QVRtf::rtf_fldedit, "fldedit", 0},
    {QVRtf::rtfFieldAttr, QVRtf::rtf_fldlock, "fldlock", 0},
    {QVRtf::rtfFieldAttr, QVRtf::rtf_fldpriv, "fldpriv", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posx, "posx", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posxc, "posxc", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posxi, "posxi", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posxl, "posxl", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posxo, "posxo", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posxr, "posxr", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posy, "posy", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posyil, "posyil", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posyt, "posyt", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posyc, "posyc", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_posyb, "posyb", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_absw, "absw", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_dxfrtext, "dxfrtext", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_pvmrg, "pvmrg", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_pvpg, "pvpg", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_phmrg, "phmrg", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_phpg, "phpg", 0},
    {QVRtf::rtfPosAttr, QVRtf::rtf_phcol, "phcol", 0},
    {QVRtf::rtfVersion, -1, "rtf", 0},
    {QVRtf::rtfDefFont, -1, "deff", 0},
    {QVRtf::rtfCharsetClass, -1, "fcharset2", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pntxtb, "pntxtb", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pntxta, "pntxta", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pntext, "pntext", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pn, "pn", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlvlblt, "pnlvlblt", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlvl, "pnlvl", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlvlbody, "pnlvlbody", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlvlcont, "pnlvlcont", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnnumonce, "pnnumonce", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnacross, "pnacross", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnhang, "pnhang", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnrestart, "pnrestart", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pncard, "pncard", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pndec, "pndec", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnucltr, "pnucltr", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnucrm, "pnucrm", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlcltr, "pnlcltr", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnlcrm, "pnlcrm", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnord, "pnord", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnordt, "pnordt", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnb, "pnb", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pni, "pni", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pncaps, "pncaps", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnscaps, "pnscaps", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnul, "pnul", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnuld, "pnuld", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnuldb, "pnuldb", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnulnone, "pnulnone", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnulw, "pnulw", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnstrike, "pnstrike", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pncf, "pncf", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnf, "pnf", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnfs, "pnfs", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnindent, "pnindent", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnsp, "pnsp", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnprev, "pnprev", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnqc, "pnqc", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnql, "pnql", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnqr, "pnqr", 0},
    {QVRtf::rtfMicrosoftWord, QVRtf::rtf_pnstart, "pnstart", 0},
    {0, -1, nullptr, 0},
};

// ---- Construction and tables ------------------------------------------------------

QVRtf::QVRtf() { RTFInit(); }

// Releases the three lists and nothing else. The text being read is not owned here: m_input only
// points into the caller's string.
QVRtf::~QVRtf() { FreeTables(); }

// Brings the object to the state before any token: empty tables, no current token, nothing pushed
// back. The constructor runs it, and running it again drops the fonts, colours and styles gathered
// so far. It leaves the input pointer alone; SetRTFText sets that.
void QVRtf::RTFInit() {
    // The keyword table is static, so its hash column is shared by every tokenizer and needs
    // filling once. It has to be filled before the first Lookup, because a row whose hash is still
    // 0 would not match its word.
    if (!g_hashesReady) {
        LookupInit();
        g_hashesReady = true;
    }
    // On reuse this drops the lists of the previous document, so that font and colour numbers
    // found later cannot come from it.
    FreeTables();
    // A class below zero means that there is no token: RTFUngetToken refuses to push such a state
    // back, and RTFRouteToken reports it as an error.
    rtfClass = -1;
    // In both push-back slots -1 stands for empty. Token classes and character codes are tested
    // with >= 0, so 0 would count as a stored value.
    m_pushed.tokenClass = -1;
    m_pushedChar = -1;
}

// Empties the font, colour and style lists. The nodes come from new and go through delete, while
// the strings inside them come from malloc in RTFStrSave and go through RTFFree; the two must not
// be mixed. Each loop ends with its list head null, so a second call finds nothing to do.
void QVRtf::FreeTables() {
    while (m_fontList) {
        // The successor is saved before the node goes, since the link lives in the node being
        // deleted.
        RTFFont* next = m_fontList->rtfNextFont;
        RTFFree(m_fontList->rtfFName);
        RTFFree(m_fontList->rtfFAltName);
        delete m_fontList;
        m_fontList = next;
    }
    while (m_colorList) {
        RTFColor* next = m_colorList->rtfNextColor;
        delete m_colorList;
        m_colorList = next;
    }
    while (m_styleList) {
        RTFStyle* next = m_styleList->rtfNextStyle;
        // A style owns its element list, so the elements and their texts are released before the
        // style that holds the only head pointer to them.
        while (m_styleList->rtfSSEList) {
            RTFStyleElt* element = m_styleList->rtfSSEList->rtfNextSE;
            RTFFree(m_styleList->rtfSSEList->rtfSEText);
            delete m_styleList->rtfSSEList;
            m_styleList->rtfSSEList = element;
        }
        RTFFree(m_styleList->rtfSName);
        delete m_styleList;
        m_styleList = next;
    }
}

// Returns zeroed storage, to be given back through RTFFree. A size of 0 is raised to 1, because
// calloc may answer a zero size with null, which a caller could not tell from running out of
// memory.
void* QVRtf::RTFAlloc(size_t size) { return std::calloc(1, size ? size : 1); }

// Makes a heap copy that the caller owns and releases with RTFFree. The argument must not be null,
// since strlen reads it at once. A failed allocation comes back as null, which ReadFontEntry turns
// into an error.
char* QVRtf::RTFStrSave(const char* text) {
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

// Counterpart of RTFAlloc and RTFStrSave. Null is accepted, as free ignores it, so a font without
// an alternate name needs no test before the call.
void QVRtf::RTFFree(void* storage) { std::free(storage); }

// Finds a font by the number the document gave it, not by its position. The number -1 asks for the
// head of the list, which is the entry read last, because ReadFontEntry inserts at the front:
// after fonts 0, 1 and 2 it yields font 2. For the same reason a number defined twice resolves to
// the later definition. An unknown number gives null.
QVRtf::RTFFont* QVRtf::RTFGetFont(int number) {
    if (number == -1) return m_fontList;
    for (RTFFont* f = m_fontList; f; f = f->rtfNextFont) {
        if (f->rtfFNum == number) return f;
    }
    return nullptr;
}

// Works like RTFGetFont, but colour numbers are positions in the colour table, counted from 0. A
// second colour table counts from 0 again, and its entries are found first because they stand
// nearer the head.
QVRtf::RTFColor* QVRtf::RTFGetColor(int number) {
    if (number == -1) return m_colorList;
    for (RTFColor* c = m_colorList; c; c = c->rtfNextColor) {
        if (c->rtfCNum == number) return c;
    }
    return nullptr;
}

// The same search over the styles. The base stylesheet handler skips its group, so it adds nothing
// to this list, and a lookup may well end in null; RTFExpandStyle allows for that.
QVRtf::RTFStyle* QVRtf::RTFGetStyle(int number) {
    if (number == -1) return m_styleList;
    for (RTFStyle* s = m_styleList; s; s = s->rtfNextStyle) {
        if (s->rtfSNum == number) return s;
    }
    return nullptr;
}

// Never returns to its caller. The parsing code counts on this: after a failed check it goes on
// without a return of its own, as if the check had passed.
void QVRtf::Error(const char* diagnostic) {
    // The site's diagnostic is not part of the message.
    static_cast<void>(diagnostic);
    // Unwinds out of whatever handler is running, up through RTFRead. List entries stay owned by
    // the object, so FreeTables still reaches an entry that was only half read.
    throw CRTFError("RTF Parser Exception: RTF Parsing Error");
}

// ---- Keywords ---------------------------------------------------------------------------

int QVRtf::Hash(const char* word) {
    // The hash is the plain sum of the character codes, so "fi" is 102 + 105 = 207. Order plays no
    // part, and "if" gives 207 too, which is why Lookup has to compare the strings as well. The
    // signed cast gives the same sums whether plain char is signed or not.
    int hash = 0;
    for (const char* c = word; *c; ++c) hash += static_cast<signed char>(*c);
    return hash;
}

// Fills the hash column row by row until the row whose string is null. That row must stay the last
// one in the table, since Lookup stops at it too.
void QVRtf::LookupInit() {
    for (RTFKey* key = rtfKey; key->rtfKStr; ++key) key->rtfKHash = Hash(key->rtfKStr);
}

// Searches the table from the top and takes the first row that fits, so row order decides between
// words listed twice. The match is case-sensitive, which is why "picwgoal" and "picwGoal" have
// rows of their own. When nothing fits, the token fields stay untouched, and the rtfUnknown that
// GetToken set beforehand stands.
void QVRtf::Lookup(const char* word) {
    const int hash = Hash(word);
    for (const RTFKey* key = rtfKey; key->rtfKStr; ++key) {
        // The integer comparison rejects nearly all rows cheaply; strcmp then settles words that
        // merely share a sum.
        if (key->rtfKHash == hash && std::strcmp(key->rtfKStr, word) == 0) {
            rtfClass = rtfControl;
            // Major is the keyword's group and picks the handler in ReadControl; minor is the word
            // within that group and is handed to that handler. Some rows carry -1 as minor, where
            // the major alone identifies the word.
            rtfMajor_ = key->rtfKMajor;
            rtfMinor_ = key->rtfKMinor;
            return;
        }
    }
}

// ---- Reading tokens ---------------------------------------------------------------------

void QVRtf::SetRTFText(const char* text) { m_input = text ? text : ""; }

// Collects the token as it is spelled in the source. GetChar passes every character here, so for
// "\li-360" the buffer holds the backslash, the word, the sign and the digits, while the decoded
// values go to the rtf fields.
void QVRtf::AppendText(int c) {
    // The buffer keeps its last byte for the terminator: longer words and
    // numbers are cut.
    if (rtfTextLen < rtfBufSiz - 1) {
        // The terminator is rewritten after each character, so the buffer is a valid C string at
        // whatever point GetToken returns.
        rtfTextBuf[rtfTextLen++] = static_cast<char>(c);
        rtfTextBuf[rtfTextLen] = '\0';
    }
}

// Reads one byte and records it in the token text. A null pointer or the closing NUL gives EOF
// without moving on, so asking again after the end gives EOF again. The input is read in place and
// must stay alive until the reading is over.
int QVRtf::GetChar() {
    if (!m_input || *m_input == '\0') return EOF;
    // Without the unsigned cast a byte such as 0xFF could become -1 and pass for EOF, and bytes
    // above 127 would be negative, which m_pushedChar reads as empty.
    const int c = static_cast<unsigned char>(*m_input++);
    AppendText(c);
    return c;
}

// Value of one hex digit in either case. Capitals are first folded to small letters, and 87 is 'a'
// minus 10: 'a' is 97 and gives 10, 'f' is 102 and gives 15. The argument has to be a hex digit
// already, as nothing here tells other characters apart.
int QVRtf::HexValue(int c) {
    if (text_chars::IsAsciiDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return c - 87;
}

// Reads one raw token into rtfClass, rtfMajor_, rtfMinor_, rtfParam and the text buffer. A
// pushed-back token has precedence; otherwise the first character decides between group, text and
// control. Line breaks come out as ordinary text here, and RTFGetToken is the layer that removes
// them.
void QVRtf::GetToken() {
    // Replays the token stored by RTFUngetToken with all its fields and its text, then empties the
    // slot, so that the next call goes on with the input.
    if (m_pushed.tokenClass >= 0) {
        rtfClass = m_pushed.tokenClass;
        rtfMajor_ = m_pushed.major;
        rtfMinor_ = m_pushed.minor;
        rtfParam = m_pushed.param;
        std::memcpy(rtfTextBuf, m_pushed.text, sizeof rtfTextBuf);
        rtfTextLen = m_pushed.length;
        m_pushed.tokenClass = -1;
        return;
    }
    // These defaults are the result wherever the code below returns early or Lookup finds nothing:
    // unknown class, no minor and no parameter.
    rtfClass = rtfUnknown;
    rtfMajor_ = 0;
    rtfMinor_ = -1;
    rtfParam = rtfNoParam;
    rtfTextBuf[0] = '\0';
    rtfTextLen = 0;

    int c;
    // The character that ended the previous control word comes first. It was cut out of that
    // token's text, so it is appended here to become the start of this one's.
    if (m_pushedChar >= 0) {
        c = m_pushedChar;
        m_pushedChar = -1;
        AppendText(c);
    } else {
        c = GetChar();
        // The end of the input is a token of its own. Further calls give it again, so loops that
        // wait for a closing brace have to test for it.
        if (c == EOF) {
            rtfClass = rtfEOF;
            return;
        }
    }
    if (c == '{' || c == '}') {
        rtfClass = rtfGroup;
        rtfMajor_ = c == '{' ? rtfBeginGroup : rtfEndGroup;
        return;
    }
    // A raw tab byte is reported exactly as the control word "\tab" would be, so handlers see one
    // form for both spellings.
    if (c == '\t') {
        rtfClass = rtfControl;
        rtfMajor_ = rtfSpecialChar;
        rtfMinor_ = rtf_tab;
        return;
    }
    // Text comes one character per token, with the character code in major. A run such as "abc"
    // therefore reaches ReadText in three calls.
    if (c != '\\') {
        rtfClass = rtfText;
        rtfMajor_ = c;
        return;
    }

    c = GetChar();
    // A backslash that is the very last character leaves the token unknown; the call after this
    // one reports the end.
    if (c == EOF) return;
    if (text_chars::IsAsciiLetter(c)) {
        // Remembers the text length before each read, so that the character
        // ending the token can be taken out of the text again.
        int before = rtfTextLen;
        // Used for each read that may hit the delimiter. It notes the text length first, so before
        // is the length without the character just read.
        auto next = [&] {
            before = rtfTextLen;
            return GetChar();
        };
        // The bare word without its backslash, which is the form the table holds. Letters beyond
        // the buffer are still consumed, so an overlong word does not spill into the text.
        char word[rtfBufSiz];
        int length = 0;
        while (text_chars::IsAsciiLetter(c)) {
            if (length < rtfBufSiz - 1) word[length++] = static_cast<char>(c);
            c = next();
        }
        word[length] = '\0';
        // The word is looked up before its number is read. Class, major and minor are set from
        // here on, and an unknown word still gets its parameter parsed and consumed.
        Lookup(word);
        // At the end of the input there is no delimiter to take back, and the text buffer already
        // holds just the word.
        if (c == EOF) return;
        bool negative = false;
        if (c == '-') {
            negative = true;
            c = next();
            if (c == EOF) return;
        }
        if (text_chars::IsAsciiDigit(c)) {
            int value = 0;
            while (text_chars::IsAsciiDigit(c)) {
                const int digit = c - '0';
                // Multiplies by ten and adds the digit, but stops at the ceiling. With value
                // 214748364 and digit 7 the limit is 2147483640 / 10 = 214748364, which is not
                // exceeded, and the result is exactly 2147483647. With digit 8 the limit drops to
                // 214748363, so the value is clamped. Once clamped it stays there, whatever digits
                // follow.
                value = value > (kMaxParam - digit) / 10 ? kMaxParam : value * 10 + digit;
                c = next();
            }
            // rtfParam changes only when digits were seen. A handler can thus tell "\b", with
            // rtfNoParam, from "\b0", with 0.
            rtfParam = negative ? -value : value;
            if (c == EOF) return;
        }
        // Takes the delimiter out of the text again. If the buffer was full the delimiter was
        // never stored, and before then equals the current length, so the cut changes nothing.
        rtfTextLen = before;
        rtfTextBuf[rtfTextLen] = '\0';
        // One space after a control word belongs to the word and vanishes. Any other character
        // starts the next token and is kept: in "\par\b" the second backslash ends "par" and is
        // handed to the next call.
        if (c != ' ') m_pushedChar = c;
        return;
    }
    // A character given as two hex digits becomes plain text: "\'e9" is 14 * 16 + 9 = 233. If the
    // input ends before both digits are there, the token stays unknown.
    if (c == '\'') {
        const int high = GetChar();
        if (high == EOF) return;
        const int low = GetChar();
        if (low == EOF) return;
        rtfClass = rtfText;
        rtfMajor_ = HexValue(high) * 16 + HexValue(low);
        return;
    }
    // Escaped braces and backslashes are text, so they never count as group tokens when a group is
    // skipped. The test stands before Lookup, so "\:" is delivered as a colon too and does not
    // reach its row in the table.
    if (c == ':' || c == '{' || c == '}' || c == '\\') {
        rtfClass = rtfText;
        rtfMajor_ = c;
        return;
    }
    // The remaining symbols are one-character keywords, such as "~", "-" and "*". A backslash
    // before a line break is found this way too and means the same as "\par". A symbol without a
    // row stays unknown.
    const char symbol[2] = {static_cast<char>(c), '\0'};
    Lookup(symbol);
}

// The reader that handlers should use. It drops text tokens that are a line feed or carriage
// return, since raw line breaks in RTF carry no content. Only the code is compared, so "\'0a" is
// dropped as well, whereas a backslash before a line break is a control token and passes.
int QVRtf::RTFGetToken() {
    for (;;) {
        GetToken();
        // Runs for each token, the dropped line breaks included, and before the filter looks at
        // the fields. It also runs for tokens read while a group is being skipped.
        ReadHook();
        if (rtfClass != rtfText || (rtfMajor_ != '\n' && rtfMajor_ != '\r')) return rtfClass;
    }
}

// Main loop: reads a token, routes it to its handler, and repeats. Handlers may read further
// tokens themselves, in which case the loop goes on behind the last one they took. The end token
// stops the loop without being routed, so ReadEOF is not called from here. Tables are not cleared
// at the start; RTFInit does that.
void QVRtf::RTFRead(const char* text) {
    SetRTFText(text);
    while (RTFGetToken() != rtfEOF) RTFRouteToken();
}

// Sends the current token to the handler for its class. It works on the fields alone, so handlers
// also call it for a token they read ahead, and RTFExpandStyle for tokens that were never in the
// input.
void QVRtf::RTFRouteToken() {
    switch (rtfClass) {
        case rtfUnknown: ReadUnknown(rtfMajor_, rtfMinor_); break;
        case rtfGroup: ReadGroup(rtfMajor_); break;
        case rtfText: ReadText(rtfMajor_); break;
        case rtfControl: ReadControl(rtfMajor_, rtfMinor_); break;
        case rtfEOF: ReadEOF(); break;
        // Reached when no token was read yet, with the class at -1, or when RTFSetToken was given
        // a class outside the five above.
        default: Error("Unknown RTFclass (reader malfunction)");
    }
}

// Skips to the end of the group the reader is in. The opening brace must have been read already,
// which is why depth starts at 1. After "{\info" the rest "{\title x}}" takes the depth to 2, 1
// and 0. The final brace is left as the current token and is not routed; at the end of the input
// the current token is rtfEOF instead.
void QVRtf::RTFSkipGroup() {
    int depth = 1;
    while (RTFGetToken() != rtfEOF) {
        if (rtfClass != rtfGroup) continue;
        if (rtfMajor_ == rtfBeginGroup) {
            ++depth;
        } else if (--depth < 1) {
            return;
        }
    }
}

// Skips a destination but still reports its closing brace. The opening brace went through
// ReadGroupBeginGroup before the destination word was seen, so without the routing here a handler
// that keeps a group stack would be one level too deep. If the input ended inside the group,
// ReadEOF is called instead.
void QVRtf::SkipDestinationAndRoute() {
    RTFSkipGroup();
    RTFRouteToken();
}

// Stores the current token so that the next GetToken returns it again. There is a single slot, so
// a second call before the token is read back is an error, as is a call before any token was read.
// The current fields stay as they are.
void QVRtf::RTFUngetToken() {
    if (m_pushed.tokenClass >= 0) Error("cannot unget two tokens");
    if (rtfClass < 0) Error("no token to unget");
    m_pushed.tokenClass = rtfClass;
    m_pushed.major = rtfMajor_;
    m_pushed.minor = rtfMinor_;
    m_pushed.param = rtfParam;
    // The text is copied along because GetToken overwrites the buffer with each new token.
    std::memcpy(m_pushed.text, rtfTextBuf, sizeof rtfTextBuf);
    m_pushed.length = rtfTextLen;
}

// Looks one token ahead. It goes through GetToken, so ReadHook is not called and a line break can
// be the answer. Afterwards the fields describe the token ahead, and the previous token is gone
// from them. Peeking twice gives the same token, since the first step takes it out of the slot
// again.
int QVRtf::RTFPeekToken() {
    GetToken();
    RTFUngetToken();
    return rtfClass;
}

// Builds a token by hand for RTFRouteToken. The text is the given spelling with the number added,
// unless the parameter is rtfNoParam: "\s" with 3 becomes "\s3". Text too long for the buffer is
// cut by snprintf.
void QVRtf::RTFSetToken(int tokenClass, int major, int minor, int param, const char* text) {
    rtfClass = tokenClass;
    rtfMajor_ = major;
    rtfMinor_ = minor;
    rtfParam = param;
    if (param == rtfNoParam) {
        std::snprintf(rtfTextBuf, sizeof rtfTextBuf, "%s", text ? text : "");
    } else {
        std::snprintf(rtfTextBuf, sizeof rtfTextBuf, "%s%d", text ? text : "", param);
    }
    // Measured from the buffer and not taken from the return value of snprintf, which would count
    // the characters that were cut off.
    rtfTextLen = static_cast<int>(std::strlen(rtfTextBuf));
}

// Replays a style as if its control words stood in the document. The number -1 and numbers without
// a style do nothing. The current token is overwritten on the way, so a caller that still needs
// its fields has to save them first.
void QVRtf::RTFExpandStyle(int number) {
    if (number == -1) return;
    RTFStyle* style = RTFGetStyle(number);
    if (!style) return;
    // The flag marks a style whose replay is still running. If style 1 is based on 2 and 2 on 1, a
    // handler that answers "\s" by expanding would come back to style 1, and the recursion stops
    // here.
    if (style->rtfExpanding) Error("Style expansion loop");
    style->rtfExpanding = true;
    // The parent goes out first, as an "\s" token carrying its number. A handler that expands it
    // applies the parent's settings before the elements below, so the style's own settings can
    // override them.
    RTFSetToken(rtfControl, rtfParAttr, rtf_s, style->rtfSBasedOn, "\\s");
    RTFRouteToken();
    for (RTFStyleElt* element = style->rtfSSEList; element; element = element->rtfNextSE) {
        RTFSetToken(element->rtfSEClass, element->rtfSEMajor, element->rtfSEMinor, element->rtfSEParam, "");
        // RTFSetToken has just written the parameter alone into the buffer, having been given an
        // empty text. It is replaced by the text stored with the element, while rtfParam keeps its
        // value.
        std::snprintf(rtfTextBuf, sizeof rtfTextBuf, "%s", element->rtfSEText ? element->rtfSEText : "");
        rtfTextLen = static_cast<int>(std::strlen(rtfTextBuf));
        RTFRouteToken();
    }
    // Cleared only after the last element, so the same style can be expanded again for a later
    // paragraph.
    style->rtfExpanding = false;
}

// ---- Base handlers ---------------------------------------------------------------------

void QVRtf::ReadUnknown(int, int) {}
// Receives one character code per call. Text of destinations whose handlers below are empty
// arrives here too, mixed with the body text.
void QVRtf::ReadText(int) {}
// Called when a handler routes an end token it has met, as SkipDestinationAndRoute does in a group
// that is never closed.
void QVRtf::ReadEOF() {}
void QVRtf::ReadGroupBeginGroup() {}
void QVRtf::ReadGroupEndGroup() {}
// Called by RTFGetToken with the fields already set. GetToken used directly, as in RTFPeekToken,
// bypasses it.
void QVRtf::ReadHook() {}
// Gets the font name by reference before ReadFontEntry stores it, so changing the string here
// changes the stored name.
void QVRtf::CheckFontName(WyString&) {}

// Splits the two braces. A handler that saves state in ReadGroupBeginGroup and restores it in
// ReadGroupEndGroup needs both calls for a group, which is why skipping code routes the last
// brace.
void QVRtf::ReadGroup(int major) {
    if (major == rtfBeginGroup) {
        ReadGroupBeginGroup();
    } else if (major == rtfEndGroup) {
        ReadGroupEndGroup();
    }
}

// Second stage of the routing: major chooses the handler and minor goes along as its argument. The
// number after the word is not passed, so handlers take it from rtfParam. A major not listed here
// is ignored.
void QVRtf::ReadControl(int major, int minor) {
    switch (major) {
        case rtfVersion: ReadControlVersion(minor); break;
        case rtfDefFont: ReadControlDefFont(minor); break;
        case rtfCharSet: ReadControlCharSet(minor); break;
        case rtfDestination: ReadControlDestination(minor); break;
        case rtfFontFamily: ReadControlFontFamily(minor); break;
        case rtfColorName: ReadControlColorName(minor); break;
        case rtfSpecialChar: ReadControlSpecialChar(minor); break;
        case rtfStyleAttr: ReadControlStyleAttr(minor); break;
        case rtfDocAttr: ReadControlDocAttr(minor); break;
        case rtfSectAttr: ReadControlSectAttr(minor); break;
        case rtfTblAttr: ReadControlTblAttr(minor); break;
        case rtfParAttr: ReadControlParAttr(minor); break;
        case rtfCharAttr: ReadControlCharAttr(minor); break;
        case rtfPictAttr: ReadControlPictAttr(minor); break;
        case rtfNeXTGrAttr: ReadControlNeXTGrAttr(minor); break;
        case rtfFieldAttr: ReadControlFieldAttr(minor); break;
        case rtfTOCAttr: ReadControlTOCAttr(minor); break;
        case rtfPosAttr: ReadControlPosAttr(minor); break;
        // Not to be confused with rtfCharSet above, which covers "ansi", "mac", "pc" and "pca" for
        // the document as a whole.
        case rtfCharsetClass: ReadControlCharset(minor); break;
        case rtfMicrosoftWord: ReadControlMicrosoftWord(minor); break;
        default: break;
    }
}

// The minor is -1 for this word. The number itself is in rtfParam, which is 1 for "\rtf1".
void QVRtf::ReadControlVersion(int) {}
// As with the version, rtfParam holds the value: "\deff0" names font 0, which RTFGetFont can
// resolve once the font table has been read.
void QVRtf::ReadControlDefFont(int) {}
// "ansi", "mac", "pc" and "pca" would select a character map that nothing
// consults: the words change nothing.
void QVRtf::ReadControlCharSet(int) {}
// Family words inside a font table do not come here, because ReadFontEntry takes them from the
// token stream itself.
void QVRtf::ReadControlFontFamily(int) {}
// The colour table handler likewise consumes its own "\red", "\green" and "\blue", so just those
// outside a table arrive.
void QVRtf::ReadControlColorName(int) {}
void QVRtf::ReadControlSpecialChar(int) {}
void QVRtf::ReadControlStyleAttr(int) {}
void QVRtf::ReadControlDocAttr(int) {}
void QVRtf::ReadControlSectAttr(int) {}
void QVRtf::ReadControlTblAttr(int) {}
// RTFExpandStyle sends the parent style here as rtf_s, with its number in rtfParam.
void QVRtf::ReadControlParAttr(int) {}
// Switching an attribute on and off uses the same minor. Only rtfParam tells them apart:
// rtfNoParam for "\i", 0 for "\i0".
void QVRtf::ReadControlCharAttr(int) {}
void QVRtf::ReadControlPictAttr(int) {}
void QVRtf::ReadControlNeXTGrAttr(int) {}
void QVRtf::ReadControlFieldAttr(int) {}
void QVRtf::ReadControlTOCAttr(int) {}
void QVRtf::ReadControlPosAttr(int) {}
void QVRtf::ReadControlCharset(int) {}

// Drops the text that follows one of these words, then everything up to the end of the enclosing
// group. In "{\pntext 1.}" the first loop swallows "1." and stops with the closing brace as the
// current token. RTFSkipGroup would not do here: it starts by reading, so it would pass over that
// brace and run on into the outer group. The closing brace is left as the current token and is not
// routed.
void QVRtf::ReadControlMicrosoftWord(int) {
    while (RTFGetToken() == rtfText) {
    }
    // The token after the text counts as the first of the skipped ones.
    int depth = 1;
    // The current token is examined before the next one is read, the reverse of RTFSkipGroup,
    // because the loop above has already fetched it.
    for (;;) {
        // Without this test a group that is never closed would keep the loop spinning, since the
        // end token is returned again on each read.
        if (rtfClass == rtfEOF) return;
        if (rtfClass == rtfGroup) {
            if (rtfMajor_ == rtfBeginGroup) {
                ++depth;
            } else if (--depth < 1) {
                return;
            }
        }
        RTFGetToken();
    }
}

// Third stage, for words that open a destination. The handler runs with that word as the current
// token and its opening brace already routed. It may leave the contents to the main loop, or read
// up to the closing brace itself.
void QVRtf::ReadControlDestination(int minor) {
    switch (minor) {
        case rtf_fonttbl: ReadControlDestinationFontTbl(); break;
        case rtf_colortbl: ReadControlDestinationColorTbl(); break;
        case rtf_stylesheet: ReadControlDestinationStyleSheet(); break;
        case rtf_info: ReadControlDestinationInfoGroup(); break;
        case rtf_pict: ReadControlDestinationPict(); break;
        case rtf_NeXTGraphic: ReadControlDestinationNeXTGraphic(); break;
        case rtf_footnote: ReadControlDestinationFootnote(); break;
        case rtf_header: ReadControlDestinationHeader(); break;
        case rtf_headerl: ReadControlDestinationHeaderLeft(); break;
        case rtf_headerr: ReadControlDestinationHeaderRight(); break;
        case rtf_headerf: ReadControlDestinationHeaderFirst(); break;
        case rtf_footer: ReadControlDestinationFooter(); break;
        case rtf_footerl: ReadControlDestinationFooterLeft(); break;
        case rtf_footerr: ReadControlDestinationFooterRight(); break;
        case rtf_footerf: ReadControlDestinationFooterFirst(); break;
        case rtf_ftnsep: ReadControlDestinationFNSep(); break;
        case rtf_ftnsepc: ReadControlDestinationFNContSep(); break;
        case rtf_ftncn: ReadControlDestinationFNContNotice(); break;
        case rtf_field: ReadControlDestinationField(); break;
        case rtf_fldinst: ReadControlDestinationFieldInst(); break;
        case rtf_fldrslt: ReadControlDestinationFieldResult(); break;
        case rtf_xe: ReadControlDestinationIndex(); break;
        case rtf_bxe: ReadControlDestinationIndexBold(); break;
        case rtf_ixe: ReadControlDestinationIndexItalic(); break;
        case rtf_txe: ReadControlDestinationIndexText(); break;
        case rtf_rxe: ReadControlDestinationIndexRange(); break;
        case rtf_tc: ReadControlDestinationTOC(); break;
        case rtf_bkmkstart: ReadControlDestinationBookmarkStart(); break;
        case rtf_bkmkend: ReadControlDestinationBookmarkEnd(); break;
        case rtf_title: ReadControlDestinationITitle(); break;
        case rtf_subject: ReadControlDestinationISubject(); break;
        case rtf_author: ReadControlDestinationIAuthor(); break;
        case rtf_operator: ReadControlDestinationIOperator(); break;
        case rtf_keywords: ReadControlDestinationIKeywords(); break;
        case rtf_comment: ReadControlDestinationIComment(); break;
        case rtf_version: ReadControlDestinationIVersion(); break;
        case rtf_doccomm: ReadControlDestinationIDoccomm(); break;
        default: break;  // "annotation", "atnid", "falt"
    }
}

// Skips the whole sheet, so no styles are recorded. Unlike the handlers that use
// SkipDestinationAndRoute, it does not route the closing brace, and ReadGroupEndGroup is not
// called for it.
void QVRtf::ReadControlDestinationStyleSheet() { RTFSkipGroup(); }
// The groups nested in the info group, such as title and author, are swallowed in the same sweep.
// Their own handlers below therefore run just for words met outside a skipped group.
void QVRtf::ReadControlDestinationInfoGroup() { SkipDestinationAndRoute(); }
// Picture data is written as hex digits, which would otherwise arrive in ReadText as ordinary
// characters.
void QVRtf::ReadControlDestinationPict() { SkipDestinationAndRoute(); }
// An empty destination handler does not suppress anything: the main loop carries on inside the
// group, and its text and control words go to the usual handlers. The same holds for the other
// empty handlers below.
void QVRtf::ReadControlDestinationNeXTGraphic() {}
void QVRtf::ReadControlDestinationFootnote() {}
void QVRtf::ReadControlDestinationHeader() {}
void QVRtf::ReadControlDestinationHeaderLeft() {}
void QVRtf::ReadControlDestinationHeaderRight() {}
void QVRtf::ReadControlDestinationHeaderFirst() {}
void QVRtf::ReadControlDestinationFooter() {}
void QVRtf::ReadControlDestinationFooterLeft() {}
void QVRtf::ReadControlDestinationFooterRight() {}
void QVRtf::ReadControlDestinationFooterFirst() {}
void QVRtf::ReadControlDestinationFNSep() {}
void QVRtf::ReadControlDestinationFNContSep() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationFNContNotice() { SkipDestinationAndRoute(); }
// With this and the next two left empty, a field's instruction and its result both pass through as
// normal text; a handler that wants only the result has to skip the instruction group.
void QVRtf::ReadControlDestinationField() {}
void QVRtf::ReadControlDestinationFieldInst() {}
void QVRtf::ReadControlDestinationFieldResult() {}
void QVRtf::ReadControlDestinationIndex() {}
void QVRtf::ReadControlDestinationIndexBold() {}
void QVRtf::ReadControlDestinationIndexItalic() {}
void QVRtf::ReadControlDestinationIndexText() {}
void QVRtf::ReadControlDestinationIndexRange() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationTOC() {}
void QVRtf::ReadControlDestinationBookmarkStart() {}
void QVRtf::ReadControlDestinationBookmarkEnd() {}
// Skipped and not left empty, so that a title does not turn up in the body text. The same goes for
// the other document properties that follow.
void QVRtf::ReadControlDestinationITitle() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationISubject() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIAuthor() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIOperator() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIKeywords() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIComment() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIVersion() { SkipDestinationAndRoute(); }
void QVRtf::ReadControlDestinationIDoccomm() { SkipDestinationAndRoute(); }

// ---- Font and colour tables ------------------------------------------------------------

void QVRtf::ReadControlDestinationFontTbl() {
    enum Layout { Undetermined, Plain, Grouped } layout = Undetermined;
    for (;;) {
        RTFGetToken();
        // Tested before the layout is settled, so an empty table is accepted. The brace is routed
        // because the one that opened the table was.
        if (RTFCheckCM(rtfGroup, rtfEndGroup)) {
            RTFRouteToken();
            return;
        }
        if (rtfClass == rtfEOF) Error("FTErr - unexpected end of input");
        if (layout == Undetermined) {
            if (RTFCheckCMM(rtfControl, rtfCharAttr, rtf_f)) {
                layout = Plain;
            } else if (RTFCheckCM(rtfGroup, rtfBeginGroup)) {
                layout = Grouped;
            } else {
                Error("FTErr - Cannot determine format");
            }
        }
        if (layout == Grouped) {
            // In the grouped layout each further entry needs its own brace. It is stepped over
            // here, so that ReadFontEntry starts at "\f" in either layout.
            if (!RTFCheckCM(rtfGroup, rtfBeginGroup)) Error("FTErr - missing \"{\"");
            RTFGetToken();
        }
        ReadFontEntry(layout == Grouped);
    }
}

// Reads one entry, with "\f" as the current token on entry. The order is fixed: number, family,
// anything to be passed over, name, alternate name. A plain entry ends with its semicolon as the
// current token, a grouped one with its closing brace.
void QVRtf::ReadFontEntry(bool grouped) {
    auto* font = new RTFFont;
    // Linked into the list before it is filled, so that an Error further down does not leak it.
    // Inserting at the front also lets a later font with the same number win in RTFGetFont.
    font->rtfNextFont = m_fontList;
    m_fontList = font;
    if (!RTFCheckCMM(rtfControl, rtfCharAttr, rtf_f)) Error("FTErr - missing font number");
    font->rtfFNum = rtfParam;
    RTFGetToken();
    if (!RTFCheckCM(rtfControl, rtfFontFamily)) Error("FTErr - missing font family");
    font->rtfFFamily = rtfMinor_;

    // Up to the first text: character set, pitch and the like are passed
    // over, groups skipped whole.
    for (;;) {
        RTFGetToken();
        if (rtfClass == rtfText || rtfClass == rtfEOF) break;
        if (RTFCheckCM(rtfGroup, rtfBeginGroup)) {
            // Covers groups such as "{\*\panose ...}", whose digits would otherwise be taken for
            // the start of the name.
            RTFSkipGroup();
        } else if (RTFCheckCM(rtfGroup, rtfEndGroup)) {
            break;  // an entry without a name
        }
    }
    if (rtfClass == rtfEOF) Error("FTErr - unexpected end of input");

    char name[rtfBufSiz];
    int length = 0;
    // The name runs to the semicolon or to the first token that is not text, usually the brace of
    // an alternate name. Characters beyond the buffer are read but dropped.
    while (rtfClass == rtfText && rtfMajor_ != ';') {
        if (length < rtfBufSiz - 1) name[length++] = static_cast<char>(rtfMajor_);
        RTFGetToken();
    }
    name[length] = '\0';

    char alternate[rtfBufSiz];
    int altLength = 0;
    // Steps through the groups after the name. For "{\*\falt Tms};" step A reads the star, the
    // word and the text up to the brace, B sees the brace and moves to C, and C reads the
    // semicolon and finishes.
    if (rtfClass == rtfGroup) {
        // Alternate names: {\*\falt name}; other starred groups are passed
        // over; the entry is complete at the first token after a group that
        // does not open another.
        enum Step { A, B, C } step = A;
        bool done = false;
        while (!done) {
            // Step B makes this test itself, so the end of the input is caught in whichever step
            // it turns up.
            if (rtfClass == rtfEOF && step != B) Error("FTErr - unexpected end of input");
            switch (step) {
                case A:
                    RTFGetToken();
                    if (RTFCheckCMM(rtfControl, rtfSpecialChar, rtf_optdest)) {
                        RTFGetToken();
                        if (RTFCheckCMM(rtfControl, rtfDestination, rtf_falt)) {
                            // Collects text tokens until something else comes, normally the
                            // closing brace. The space after "\falt" is already gone as the
                            // delimiter of the control word.
                            while (RTFGetToken() == rtfText) {
                                if (altLength < rtfBufSiz - 1) alternate[altLength++] = static_cast<char>(rtfMajor_);
                            }
                            step = B;
                        } else {
                            while (rtfClass != rtfGroup && rtfClass != rtfEOF) RTFGetToken();
                            step = C;
                        }
                    } else {
                        step = B;
                    }
                    break;
                case B:
                    if (rtfClass == rtfEOF) Error("FTErr - unexpected end of input");
                    // A brace means the group is over, and C looks at what follows. Anything else
                    // is still inside the group, so A reads on.
                    step = rtfClass == rtfGroup ? C : A;
                    break;
                case C:
                    RTFGetToken();
                    if (rtfClass == rtfGroup) {
                        step = A;
                    } else {
                        // The token that ended the search, normally the semicolon, stays current,
                        // as it would for an entry without an alternate name. The check for the
                        // closing brace below relies on that.
                        done = true;
                    }
                    break;
            }
        }
    }
    alternate[altLength] = '\0';

    // An entry without a name still gets a usable one, so readers of the list need not handle an
    // empty string. This default is not passed to CheckFontName.
    if (length == 0) {
        font->rtfFName = RTFStrSave("Arial");
    } else {
        WyString checked(name);
        CheckFontName(checked);
        font->rtfFName = RTFStrSave(checked);
    }
    if (!font->rtfFName) Error("FTErr - cannot allocate font name");
    if (altLength > 0) {
        font->rtfFAltName = RTFStrSave(alternate);
        if (!font->rtfFAltName) Error("FTErr - cannot allocate alternate font name");
    }
    // The brace must come straight after the semicolon. It is not routed, which matches the
    // entry's opening brace: the font table handler consumed that without routing it either.
    if (grouped) {
        RTFGetToken();
        if (!RTFCheckCM(rtfGroup, rtfEndGroup)) Error("FTErr - missing }");
    }
}

// Numbers the entries by position and ends each one at its semicolon. In
// "{\colortbl;\red255\green0\blue0;}" the first semicolon makes entry 0 without any component, and
// the second completes entry 1 as red. The closing brace is routed, as in the font table.
void QVRtf::ReadControlDestinationColorTbl() {
    int counter = 0;
    for (;;) {
        RTFGetToken();
        if (RTFCheckCM(rtfGroup, rtfEndGroup)) {
            RTFRouteToken();
            return;
        }
        // The entry is linked before its components are read, so it stays owned if the check below
        // throws. Components that the document leaves out keep the values a new RTFColor has.
        auto* color = new RTFColor;
        color->rtfCNum = counter;
        color->rtfNextColor = m_colorList;
        m_colorList = color;
        // Takes the components in any order; one given twice keeps its last value. The loop leaves
        // the first token that is not a component as the current one.
        while (RTFCheckCM(rtfControl, rtfColorName)) {
            if (rtfMinor_ == rtf_red) {
                color->rtfCRed = rtfParam;
            } else if (rtfMinor_ == rtf_green) {
                color->rtfCGreen = rtfParam;
            } else {
                // The keyword table has three words in this class, so what is neither red nor
                // green is blue.
                color->rtfCBlue = rtfParam;
            }
            RTFGetToken();
        }
        ++counter;
        // Besides catching stray words, this check ends the loop at the end of the input, where
        // the current token is rtfEOF and not a semicolon.
        if (!RTFCheckCM(rtfText, ';')) Error("CTErr - malformed entry");
    }
}
