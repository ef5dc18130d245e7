// The table of window pages and its lookup.
#include "VodororDLL/runtime/WinWinPages.h"

#include <cstring>

namespace {

// The constant form of a PageInfo. It holds plain pointers and numbers so that kRows can be
// constexpr, and Initialize turns each row into a PageInfo through AddPage. The rows below fill
// the members by position, so reordering the members means reordering the values of every row.
struct Row {
    // Stored without the trailing "Page". A prefix such as "Variante1" is an ordinary part of the
    // name: the lookup gives it no special treatment, so "Variante1FTPProfile" and "FTPProfile"
    // are two unrelated rows with margins of their own.
    const char* name_;
    // The margins run left, bottom, right, top here, in AddPage, in PageInfo and in the outputs of
    // GetPageInfo. All four are ints, so a swapped pair compiles without complaint. The
    // "PrintPreview" row reads 7, 160, 25, 11: its window starts at (7, 11) of the screen, is 7 +
    // 25 = 32 pixels narrower and 11 + 160 = 171 pixels lower.
    int left_;
    int bottom_;
    int right_;
    int top_;
    bool child_;
    // The table uses the values 0, 1 and 2; the header explains the frame that each stands for.
    int border_;
    bool dropTarget_;
};

// Name, left, bottom, right and top margins, child window, border, drop target.
constexpr Row kRows[] = {
    {"WinToolbarSubMenu", 5, 14, 10, 16, false, 1, false},
    {"WinToolbarMenu", 5, 14, 10, 16, false, 1, false},
    {"WinZeroMenu", 0, 0, 1, 9, false, 1, false},
    {"Variante1WinZeroMenu", 0, 0, 4, 9, false, 1, false},
    {"WinDynaMenu", 0, 10, 2, 10, false, 1, false},
    {"Variante1WinDynaMenu", 4, 14, 9, 20, false, 1, false},
    {"WinFilterMenu", 6, 14, 16, 20, false, 1, false},
    {"WinMenu", 0, 10, 2, 10, false, 1, false},
    {"WinIconMenu", 0, 1, 1, 0, false, 1, false},
    {"WinRecentMenu", 0, 20, 0, 20, false, 1, false},
    {"AdoptColor", 4, 16, 14, 6, false, 2, false},
    {"AfterInstall", 13, 7, 100, 9, false, 2, false},
    {"About", 19, 24, 19, 24, false, 0, false},
    {"AlignAll", 4, 1, 6, 4, false, 2, false},
    {"Variante1alignmentpalette", 37, 20, 1, 0, false, 2, false},
    {"Variante2alignmentpalette", 0, 20, 33, 0, false, 2, false},
    {"anchor", 18, 5, 20, 20, false, 2, false},
    {"AutoForward", 9, 6, 13, 48, false, 2, false},
    {"AutoNumbering", 4, 1, 6, 4, false, 2, false},
    {"BurnCD", 4, 1, 6, 4, false, 2, false},
    {"Background", 4, 1, 6, 6, false, 2, true},
    {"BorderSettings", 10, 6, 11, 12, false, 2, false},
    {"ButtonAlignmentPalette", 0, 22, 0, 0, false, 2, false},
    {"cdoptions", 4, 12, 24, 4, false, 2, false},
    {"chooseprintdescriptor", 4, 10, 30, 4, false, 2, false},
    {"ChoosePrinter", 4, 1, 6, 4, false, 2, false},
    {"ColCorExDialog", 4, 26, 21, 6, false, 2, false},
    {"ColorDialog", 4, 78, 34, 6, false, 2, false},
    {"ChooseSite", 13, 13, 15, 13, false, 2, false},
    {"configsquaredraw", 10, 38, 10, 14, false, 2, false},
    {"ContainerSettings", 9, 7, 12, 14, false, 2, false},
    {"CropFilterDialog", 15, 11, 10, 21, false, 2, true},
    {"datastorage", 4, 1, 6, 4, false, 2, false},
    {"descriptorprops", 4, 2, 6, 4, false, 2, false},
    {"DuoColor", 4, 38, 17, 7, false, 2, false},
    {"designsetebenen", 11, 4, 13, 7, false, 2, true},
    {"DrehDialog", 4, 73, 34, 6, false, 2, false},
    {"EnterAnyText", 4, 33, 34, 4, false, 2, false},
    {"explorerfenster", 6, 3, 9, 8, false, 2, true},
    {"EditDateTime", 4, 1, 6, 4, false, 2, false},
    {"EditShortcuts", 4, 1, 6, 4, false, 2, false},
    {"EnterNumber", 4, 1, 6, 4, false, 2, false},
    {"ExistingPix", 4, 1, 6, 4, false, 2, false},
    {"ExplorerStarter", 4, 1, 6, 6, false, 2, false},
    {"ExportSiteSelectFtpSettings", 4, 25, 36, 4, false, 2, false},
    {"FarbEqualizer", 4, 1, 6, 6, false, 2, false},
    {"FarbWahlDi", 4, 1, 6, 6, false, 2, true},
    {"FileInfos", 8, 8, 9, 12, false, 2, true},
    {"filterhistory", 18, 7, 16, 18, false, 1, true},
    {"Filter", 4, 8, 8, 6, false, 2, true},
    {"FileURL", 9, 10, 11, 11, false, 2, false},
    {"FolderThumbSize", 3, 1, 6, 4, false, 2, false},
    {"FontDi", 4, 1, 6, 6, false, 2, false},
    {"FTPDelete", 22, 14, 32, 18, false, 2, false},
    {"FTPProfile", 4, 1, 6, 4, false, 2, false},
    {"Variante1FTPProfile", 4, 32, 6, 4, false, 2, false},
    {"FTPSettings", 6, 5, 10, 10, false, 2, false},
    {"FTPTest", 4, 1, 6, 4, false, 2, false},
    {"GalerieOeffnen", 0, 0, 0, 0, false, 2, false},
    {"GuideSaveOpen", 16, 10, 19, 15, false, 2, false},
    {"GuidesProps", 13, 6, 15, 48, false, 2, false},
    {"HsbDialog", 4, 16, 21, 6, false, 2, true},
    {"Hinweisfenster", 4, 29, 32, 5, false, 2, false},
    {"HundKDialog", 4, 51, 34, 6, false, 2, true},
    {"HinweisScroll", 4, 2, 6, 3, false, 2, false},
    {"HinweisScrollOption", 4, 1, 6, 4, false, 2, false},
    {"histogramm", 4, 1, 6, 5, false, 2, false},
    {"HtmlOverlay", 11, 9, 14, 13, false, 2, false},
    {"HTMLprops", 10, 9, 14, 13, false, 2, false},
    {"hudidit", 0, 0, 0, 0, false, 2, false},
    {"Hyperlink", 4, 4, 6, 241, false, 2, false},
    {"HyperlinkActions", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkAutopage", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkFile", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkImage", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkLabel", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkMail", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkNavigation", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkQVPage", 4, 0, 6, 6, false, 2, false},
    {"HyperlinkURL", 4, 0, 6, 6, false, 2, false},
    {"ImageBank", 0, 1, 4, 0, true, 0, true},
    {"InfoScroll", 13, 6, 15, 19, false, 2, false},
    {"InheritDescriptors", 12, 10, 16, 19, false, 2, false},
    {"InlineEditor", 19, 17, 38, 34, false, 1, false},
    {"InsertInfo1", 0, 0, 0, 0, false, 2, false},
    {"installtutorials", 4, 1, 6, 4, false, 2, false},
    {"JPEGQuality", 13, 6, 17, 18, false, 2, false},
    {"KnownImages", 4, 65, 19, 4, false, 2, false},
    {"LayoutBrowser", 4, 1, 6, 4, false, 2, false},
    {"LayoutPrint", 9, 8, 11, 8, false, 2, false},
    {"LabelList", 16, 10, 19, 14, false, 2, false},
    {"MailImg", 4, 1, 6, 4, false, 2, false},
    {"minimizedwindow", 10, 11, 27, 17, false, 1, false},
    {"Variante1minimizedwindow", 10, 11, 48, 17, false, 1, false},
    {"ManageShortcuts", 4, 1, 6, 4, false, 2, false},
    {"manypics", 4, 1, 6, 4, false, 2, false},
    {"MSJETwarning", 9, 11, 12, 13, false, 2, false},
    {"MoveAfterResize", 4, 1, 6, 4, false, 2, false},
    {"neuerordner", 4, 33, 34, 4, false, 2, false},
    {"NavLinkSort", 11, 10, 15, 14, false, 2, false},
    {"NewMedia", 0, 0, 0, 0, false, 2, false},
    {"NewWindowOptions", 4, 1, 6, 4, false, 2, false},
    {"open", 6, 3, 9, 8, false, 2, false},
    {"openquickstart", 4, 1, 6, 6, false, 2, false},
    {"OptimizeDialog", 4, 34, 34, 6, false, 2, true},
    {"ObjectPosition", 12, 10, 15, 16, false, 2, false},
    {"OversizeWarning", 4, 53, 17, 4, false, 2, false},
    {"PasspartoutDialog", 4, 36, 25, 6, false, 2, true},
    {"PhotoWizardEnhanced", 7, 3, 7, 12, false, 2, false},
    {"photowizard", 4, 6, 7, 8, false, 2, false},
    {"prefimgsetting", 4, 1, 6, 4, false, 2, false},
    {"Printmodepalette", 0, 22, 0, 0, false, 0, false},
    {"printprefs", 4, 4, 22, 4, false, 2, false},
    {"printselection", 4, 1, 6, 6, false, 2, true},
    {"PrintNumber", 4, 20, 93, 6, false, 2, false},
    {"PrintCrop", 10, 15, 10, 12, false, 2, false},
    {"Printexportpalette", 0, 23, 0, 0, false, 0, false},
    {"PrinterConf", 4, 40, 51, 4, false, 2, false},
    {"PrintExport", 4, 1, 6, 6, false, 2, true},
    {"PrintFullSize", 4, 30, 45, 4, false, 2, false},
    {"PrintPreview", 7, 160, 25, 11, false, 2, false},
    {"PrintPreviewControls", 3, 7, 23, 9, false, 1, false},
    {"PrintPreviewDescriptor", 0, 0, 0, 0, false, 0, false},
    {"PrintPreviewScreen", 0, 0, 0, 0, false, 0, false},
    {"PrintServiceCrop", 10, 15, 10, 12, false, 2, false},
    {"ProgressBarKlein", 11, 16, 16, 12, false, 2, false},
    {"ProxiPrefs", 4, 1, 6, 4, false, 2, false},
    {"PageProps", 4, 1, 6, 6, false, 2, false},
    {"PageScrollbarprops", 4, 1, 6, 6, false, 2, false},
    {"PageURL", 9, 9, 11, 10, false, 2, false},
    {"PrefFont", 17, 6, 18, 12, false, 2, false},
    {"PrefPixPublish", 12, 7, 12, 13, false, 2, false},
    {"PreviewWindow", 6, 3, 9, 9, false, 2, false},
    {"ProgressBar", 17, 1, 23, 16, false, 2, false},
    {"ProgOhneBar", 11, 17, 15, 12, false, 2, false},
    {"Project", 19, 8, 21, 18, false, 2, false},
    {"PublishLinkedZidu", 4, 1, 6, 4, false, 2, false},
    {"PublishNotChanged", 4, 1, 6, 4, false, 2, false},
    {"QuickStartPrint", 4, 1, 6, 6, false, 2, false},
    {"RAWprefs", 4, 1, 6, 4, false, 2, false},
    {"RecycleBin", 4, 1, 6, 6, false, 2, true},
    {"RedEye", 4, 1, 6, 6, false, 2, true},
    {"ReloadOrigPic", 4, 1, 6, 4, false, 2, false},
    {"ResizeModal", 4, 1, 6, 6, false, 2, false},
    {"RgbMixerDialog", 4, 0, 5, 6, false, 2, true},
    {"RotCropFilterDialog", 15, 4, 5, 23, false, 2, true},
    {"Variante1RotCropFilterDialog", 15, 11, 10, 21, false, 2, true},
    {"RawSettings", 4, 1, 6, 6, false, 2, false},
    {"rollovermodipalette", 0, 0, 0, 0, false, 2, false},
    {"savepixasIA", 4, 1, 6, 4, false, 2, false},
    {"savepixjpg", 4, 1, 6, 4, false, 2, false},
    {"SavePixAsPE", 4, 1, 6, 4, false, 2, false},
    {"SavePixToPgm", 4, 1, 6, 4, false, 2, false},
    {"ScaleDialog", 4, 63, 34, 6, false, 2, false},
    {"Scale100Dialog", 4, 93, 34, 6, false, 2, false},
    {"SchattenDialog", 4, 1, 6, 6, false, 2, false},
    {"Search", 4, 1, 6, 6, false, 2, false},
    {"searchnreplace", 4, 1, 6, 6, false, 2, false},
    {"ServiceRequest", 4, 1, 5, 4, false, 2, false},
    {"Size", 9, 3, 9, 10, false, 2, false},
    {"SlideShowConfig", 4, 1, 6, 6, false, 2, false},
    {"SlideShowConfigScreen", 4, 1, 6, 6, false, 2, false},
    {"SlideShowControls", 8, 6, 8, 8, false, 2, false},
    {"SlideShowPreview", 13, 166, 17, 20, false, 2, false},
    {"SlideShowScreen", 0, 0, 0, 0, false, 0, false},
    {"SmokedGlassDialog", 4, 33, 25, 6, false, 2, true},
    {"SoftFrameDialog", 4, 35, 18, 6, false, 2, true},
    {"SourceCopyPrefs", 4, 2, 6, 4, false, 2, false},
    {"Spellcheck", 4, 1, 6, 6, false, 2, false},
    {"Spellopt", 4, 1, 6, 4, false, 2, false},
    {"Spelledd", 4, 1, 6, 4, false, 2, false},
    {"SpeichernDialog", 4, 1, 6, 4, false, 2, false},
    {"StartBrowser", 4, 1, 6, 48, false, 2, false},
    {"Variante1StartBrowser", 4, 1, 6, 6, false, 2, false},
    {"suchen", 4, 26, 29, 4, false, 2, false},
    {"suchenEnhanced", 4, 1, 6, 4, false, 2, false},
    {"StartPage", 0, 0, 0, 0, false, 2, false},
    {"StartPageNoPrj", 0, 0, 0, 0, false, 2, false},
    {"tablepropertiesIB", 4, 3, 6, 4, false, 2, false},
    {"TextDialog", 4, 37, 36, 6, false, 2, false},
    {"TonwertDialog", 4, 12, 73, 6, false, 2, true},
    {"TransDialog", 4, 51, 35, 6, false, 2, true},
    {"Variante1TransDialog", 4, 164, 35, 6, false, 2, true},
    {"TableProperties", 4, 1, 6, 3, false, 2, false},
    {"Tags", 0, 0, 0, 0, false, 2, false},
    {"TextEditWindow", 6, 3, 9, 9, false, 2, false},
    {"TextLinkColor", 12, 9, 12, 16, false, 2, false},
    {"TxtFrWdh", 10, 8, 10, 15, false, 2, false},
    {"TextEd", 0, 0, 0, 0, false, 2, false},
    {"TextE", 0, 0, 0, 0, false, 2, false},
    {"toolbar.arbeitsschritt", 0, 0, 0, 0, false, 2, false},
    {"Toolbarallgem", 0, 0, 0, 0, false, 2, false},
    {"verifylinks", 22, 12, 18, 10, false, 2, false},
    {"Welcome", 13, 6, 15, 12, false, 2, false},
    {"WelcomeProject", 13, 7, 15, 12, false, 2, false},
    {"WelcomePhoto", 13, 8, 15, 15, false, 2, false},
    {"WorkWithImagesReminder", 14, 7, 17, 10, false, 2, false},
    {"WorkWithImagesReminderMin", 14, 6, 17, 11, false, 2, false},
    {"WebGalSettings", 4, 1, 6, 4, false, 2, false},
    {"WebGalTextEdit", 4, 1, 6, 4, false, 2, false},
};

// The tail every page name carries and the table's names leave out ("Page").
constexpr std::size_t kNameEndingLength = 4;

}  // namespace

// Filled in the order of kRows. GetPageInfo walks it from the front, so of two names that differ
// only in case the earlier row would win.
std::list<WinWinPages::PageInfo> WinWinPages::s_PageInfoList;
// Kept in step with the list: true only between a completed fill and the next Cleanup. If it
// stayed true over an emptied list, Initialize would return early and no page would be found any
// more.
bool WinWinPages::s_bPageInfoListInitialized = false;
// Guards the one-time switch in Initialize. Cleanup leaves it alone, so a refill does not go
// through the switch again.
bool WinWinPages::s_bAlreadyAsked = false;
// False until the first Initialize, so IsActive can answer false early in the process, before a
// page has been looked up.
bool WinWinPages::s_bWinWinPagesActive = false;

// Makes the name a WyString once, when the table is filled, so that GetPageInfo can compare each
// row without regard to case and without converting it again.
WinWinPages::PageInfo::PageInfo(const char* name, int left, int bottom, int right, int top, bool child, int border,
                                bool dropTarget)
    : m_name(name),
      m_left(left),
      m_bottom(bottom),
      m_right(right),
      m_top(top),
      m_bChild(child),
      m_border(border),
      m_bDropTarget(dropTarget) {}

// Does two separate one-time jobs, each behind its own flag: switching window pages on, and
// filling the table. After a Cleanup only the second one runs again. Repeated calls cost two
// tests, which is why GetPageInfo can call it on each lookup.
void WinWinPages::Initialize() {
    if (!s_bAlreadyAsked) {
        s_bAlreadyAsked = true;
        s_bWinWinPagesActive = true;
    }
    // AddPage appends without looking for an existing row, so without this return each call would
    // add the whole table once more.
    if (s_bPageInfoListInitialized) return;
    // Passes the fields in the order in which Row declares them, which is also the parameter order
    // of AddPage.
    for (const Row& row : kRows)
        AddPage(row.name_, row.left_, row.bottom_, row.right_, row.top_, row.child_, row.border_, row.dropTarget_);
    // Set after the last row is in, so the flag never vouches for a table whose filling was broken
    // off by an exception.
    s_bPageInfoListInitialized = true;
}

// Rejects the excluded names, makes sure that the table is filled, cuts the tail off the name and
// searches the rows from the front. The outputs are written only at a match, so a caller that
// reads them after a false answer finds whatever it put there before. For "WinMenuPage" the search
// name is "WinMenu", and the outputs become left 0, bottom 10, right 2, top 10, no child window,
// border 1 and no drop target.
bool WinWinPages::GetPageInfo(const char* pageName, int* left, int* bottom, int* right, int* top, bool* child,
                              int* border, bool* dropTarget) {
    // Has to come before the strcmp calls, which must not be given a null pointer.
    if (pageName == nullptr) return false;
    // Compares the full name, case included, before Initialize runs. Asking for one of these names
    // therefore neither fills the table nor switches window pages on. None of them would find a
    // row anyway: "toolbarPage", for instance, would be cut to "toolbar", which is not in the
    // table.
    if (std::strcmp(pageName, "StartUpScreenPage") == 0 || std::strcmp(pageName, "AutoUnion") == 0 ||
        std::strcmp(pageName, "toolbarPage") == 0)
        return false;
    // Filling goes through Initialize, so a lookup on an unfilled table also
    // switches window pages on, as the page's own Initialize would have.
    Initialize();

    // Measured in characters of the full name, tail included: "WinMenuPage" gives 11, which leaves
    // 7 for the search.
    const std::size_t length = std::strlen(pageName);
    // Also keeps the unsigned subtraction below from wrapping round. "Page" alone has length 4 and
    // ends here; a name of five characters goes on with a single one.
    if (length <= kNameEndingLength) return false;  // no row has an empty name
    // Takes the leading characters by count, since the caller's text has no terminator at the cut.
    // Nothing checks that the dropped characters spell "Page". The row "StartPage" is thus found
    // under "StartPagePage", while "StartPage" itself is searched as "Start" and finds nothing.
    const WyString name(pageName, static_cast<int>(length - kNameEndingLength));
    for (const PageInfo& info : s_PageInfoList) {
        // The whole name has to be equal, not just its beginning: "FilterPage" finds the row
        // "Filter" and not "filterhistory", although the latter stands earlier in the table.
        if (info.m_name.CompareNoCase(name) != 0) continue;
        // Each output is optional; a caller passes null for the values it does not need.
        if (left) *left = info.m_left;
        if (bottom) *bottom = info.m_bottom;
        if (right) *right = info.m_right;
        if (top) *top = info.m_top;
        if (child) *child = info.m_bChild;
        if (border) *border = info.m_border;
        if (dropTarget) *dropTarget = info.m_bDropTarget;
        // Ends the search at the first match. Initialize has run by now and nothing sets the flag
        // back, so a listed page gets true.
        return s_bWinWinPagesActive;
    }
    // No row carries the name; the outputs have not been touched.
    return false;
}

// Gives the rows back but leaves window pages switched on, so IsActive keeps its answer. Iterators
// and PageInfo references taken from GetPageInfoList are invalid afterwards, while the list object
// itself stays and can be filled again.
void WinWinPages::Cleanup() {
    s_PageInfoList.clear();
    // Must go with the clearing above, as it is what lets the next Initialize fill the table
    // again.
    s_bPageInfoListInitialized = false;
}

// Appends one row at the end, which keeps the table in the order of the calls. It neither looks
// for duplicates nor sets the filled flag; both are left to Initialize.
void WinWinPages::AddPage(const char* name, int left, int bottom, int right, int top, bool child, int border,
                          bool dropTarget) {
    s_PageInfoList.emplace_back(name, left, bottom, right, top, child, border, dropTarget);
}
