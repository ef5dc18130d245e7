/*
 * Runs the window in which four gradation curves are edited. Input from the toolbar, the buttons,
 * the mouse, the keys and the nudge panel comes in through WindowProc and OnCommand and changes
 * the active curve or a view flag. RefreshCurveArea then invalidates the picture, updates the
 * nudge panel and, when asked, calls ApplyToPage, which hands the result to the page. Drags and
 * nudge moves repaint at once but reach the page when the button is released or the panel reports
 * that it is done. The controls must be bound in OnInitDialog before their states or pictures are
 * set.
 */
#include "VeviVevade/color/gradationeditor/GradationEditor.h"

#include <algorithm>
#include <cstring>

#include "Platform/gdi/Text.h"
#include "Platform/gdi/TextDraw.h"
#include "Platform/process/LoadLibrary.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/Cursor.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/Icon.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/Messages.h"
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"
#include "VeviVevade/color/gradationeditor/GradationEditorTexts.h"
#include "VeviVevade/color/gradationeditor/NodeNudgePanel.h"

namespace {

constexpr COLORREF kBackground = RGB(255, 255, 210);
// Both colour tables are indexed by channel number: 0 grey, 1 red, 2 green, 3 blue.
constexpr COLORREF kActiveColours[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
// The zero components are raised to 64, so an inactive curve looks paler than the active one: red
// goes from (255, 0, 0) to (255, 64, 64).
constexpr COLORREF kInactiveColours[4] = {RGB(64, 64, 64), RGB(255, 64, 64), RGB(64, 255, 64), RGB(64, 64, 255)};

// The toolbar's item indexes 0..14 and their help cases (separators: 0).
constexpr int kToolbarHelpCases[15] = {4, 5, 0, 6, 7, 0, 8, 9, 10, 11, 12, 0, 13, 14, 15};

// The template controls the editor binds, in m_buttons order.
constexpr int kBoundButtons[10] = {IDC_SOURCE_FACTORY, IDC_SOURCE_USER, IDC_SOURCE_TEMP, IDC_PRESET_VIEW,
                                   IDC_PRESET_SAVE,    IDC_PRESET_DELETE, IDC_HELP_MODE, IDC_FILTER_ON,
                                   IDC_MIRROR_H,       IDC_MIRROR_V};
// Indexes into m_buttons. The order must match kBoundButtons, because OnInitDialog binds by
// position: kOn is 7, and entry 7 of the table is IDC_FILTER_ON. Adding a button means changing
// both lists, the array size and the loop's bound.
enum BoundButton { kFactory, kUser, kTemp, kView, kSave, kDelete, kHelp, kOn, kMirrorH, kMirrorV };

// Every control of template 108 (repainted over the editor's own painting).
constexpr int kTemplateControls[] = {IDC_SOURCE_FACTORY, IDC_SOURCE_USER, IDC_SOURCE_TEMP, IDC_PRESET_VIEW,
                                     IDC_PRESET_SAVE,    IDC_PRESET_DELETE, IDC_HELP_MODE, IDC_FILTER_ON,
                                     IDC_LOCK,           IDC_MIRROR_H,      IDC_MIRROR_V,  IDC_CURVE_GROUP,
                                     IDC_HELP_BOX,       IDC_PRESET_LIST};

// Finds the module through the address of a function linked into it, so the dialog, toolbar,
// bitmaps and icons come from the module that holds them even when that is not the process's
// executable.
HINSTANCE ServerModule() {
    return platform::ModuleOfAddress(reinterpret_cast<const void*>(&RegisterGradationEditorResources));
}

// The right and bottom edges are outside, as is usual for Windows rectangles, so two touching
// rectangles never both contain a point.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT Widened(const CurveRect& r, int by) {
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

}  // namespace

CGradationEditor::CGradationEditor(CWnd* parent) : CDialog(IDD_GRADATION_EDITOR, parent) {
    for (CGradationCurve& curve : m_curves) curve.SetCapacity(kCapacity);
}

// The window is destroyed here, while the object is still a CGradationEditor, because the
// overrides of this class can no longer be reached once its destructor has ended. PostNcDestroy
// sets the panel pointer to null after deleting it, so the delete below then does nothing. The
// font goes last, when no painting can need it.
CGradationEditor::~CGradationEditor() {
    if (m_hWnd != nullptr) CWnd::DestroyWindow();
    delete m_pNudgePanel;
    m_pNudgePanel = nullptr;
    if (m_captionFont != nullptr) DeleteObject(m_captionFont);
}

BOOL CGradationEditor::CreateEditor() {
    RegisterGradationEditorResources();
    // Lives until the return, so the template is looked up in the server's module for the whole of
    // Create.
    platform::ScopedResourceModule resources(ServerModule());
    return Create(IDD_GRADATION_EDITOR, m_pParentWnd);
}

// ---- Initialisation -----------------------------------------------------------------

BOOL CGradationEditor::OnInitDialog() {
    CDialog::OnInitDialog();
    // Covers the toolbar and bitmap loads below, which pass a bare identifier and no module. The
    // icon loads name the module themselves.
    platform::ScopedResourceModule resources(ServerModule());
    if (!m_toolbar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_toolbar.LoadToolBar(IDR_GRADATION_TOOLBAR)) {
        return -1;
    }
    RECT client{};
    GetClientRect(&client);
    RECT bar{};
    m_toolbar.GetWindowRect(&bar);
    ::MoveWindow(m_toolbar.m_hWnd, 0, 0, client.right, bar.bottom - bar.top, TRUE);
    // Has to come before any SetState, SetBitmap or SetIcon below, since those act on the bound
    // windows.
    for (int i = 0; i < 10; ++i) m_buttons[i].SubclassDlgItem(static_cast<UINT>(kBoundButtons[i]), this);
    m_presetList.SubclassDlgItem(IDC_PRESET_LIST, this);
    UpdateToolbar();
    ::SetTimer(m_hWnd, kHelpTimer, 50, nullptr);
    m_pNudgePanel = new CNodeNudgePanel;
    // All four curves get the same origin. RefreshCurveArea and PaintCurveArea rely on this when
    // they take the bounds, frame and grid from curve 0 on behalf of all of them.
    for (CGradationCurve& curve : m_curves) curve.SetOrigin(kOriginX, kOriginY);
    if (m_pNudgePanel->CreatePanel(this)) {
        ::SetWindowPos(m_pNudgePanel->m_hWnd, nullptr, kNudgeX, kBottomRowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_pNudgePanel->ShowWindow(SW_SHOW);
    }
    KeepPixelLayout();
    UpdateToolbar();
    // The captions and the axis labels: 8 points of "TimesNewRoman".
    m_captionFont = platform::ui::CreateDialogFont(kGradationCaptionFace, kGradationCaptionPoints);
    EnsureFolders();
    // Source 0 is the user's presets, which is why the user button is the one shown pushed.
    // Command uses the same numbering.
    m_nPresetSource = 0;
    m_buttons[kUser].SetState(TRUE);
    SetPresetSource();
    m_viewBitmap.LoadBitmap(IDB_PRESET_VIEW);
    m_deleteBitmap.LoadBitmap(IDB_PRESET_DELETE);
    m_saveBitmap.LoadBitmap(IDB_PRESET_SAVE);
    m_buttons[kView].SetBitmap(m_viewBitmap);
    m_buttons[kDelete].SetBitmap(m_deleteBitmap);
    m_buttons[kSave].SetBitmap(m_saveBitmap);
    m_buttons[kFactory].SetIcon(LoadIconA(ServerModule(), MAKEINTRESOURCE(IDI_SOURCE_FACTORY)));
    m_buttons[kUser].SetIcon(LoadIconA(ServerModule(), MAKEINTRESOURCE(IDI_SOURCE_USER)));
    m_buttons[kTemp].SetIcon(LoadIconA(ServerModule(), MAKEINTRESOURCE(IDI_SOURCE_TEMP)));
    m_buttons[kHelp].SetIcon(LoadIconA(ServerModule(), MAKEINTRESOURCE(IDI_HELP_MODE)));
    m_lockButton.AutoLoad(IDC_LOCK, this);
    // SetFilterOn stores the flag without touching the button, so a value set before the window
    // existed becomes visible here.
    UpdateOnButton();
    return TRUE;
}

void CGradationEditor::PostNcDestroy() {
    // The window and its children are gone: the panel's object goes too.
    delete m_pNudgePanel;
    m_pNudgePanel = nullptr;
}

void CGradationEditor::KeepPixelLayout() {
    // The curve area and the nudge panel stand at fixed pixels, the
    // template's controls in dialog units.  Our dialog font is a pixel
    // lower than the one those pixels were laid out for, so the row below
    // the curve area (lock, HS, VS) and the window's height are put where
    // they are with that font: the row beside the nudge panel, the window
    // as high as the template at 13 pixels per 8 units.
    for (int id : {IDC_LOCK, IDC_MIRROR_H, IDC_MIRROR_V}) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        RECT box{};
        if (control == nullptr || !::GetWindowRect(control, &box)) continue;
        POINT corner{box.left, box.top};
        ::ScreenToClient(m_hWnd, &corner);
        // Controls are only ever moved down, and they keep their horizontal place. One that
        // already stands at or below the row is left alone.
        if (corner.y < kBottomRowY) {
            ::SetWindowPos(control, nullptr, corner.x, kBottomRowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Only a window that is too low is changed. A higher one keeps its height, and the width stays
    // as it is in both cases.
    if (window.bottom - window.top < kWindowHeight) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
}

// ---- Toolbar and commands ------------------------------------------------------------

void CGradationEditor::UpdateToolbar() {
    // Without a toolbar window there is nothing to show. The flags keep their values, and a later
    // call displays them.
    if (m_toolbar.m_hWnd == nullptr) return;
    CToolBarCtrl& bar = m_toolbar.GetToolBarCtrl();
    // Pairs each command with the state that its button shows as pushed. Two are inverted: "all
    // channels" is pushed while m_bOnlyActive is false, and "smooth" while the curve is not
    // linear. Curve 0 answers for all four there.
    const struct {
        int id;
        bool checked;
    } views[] = {{ID_GC_PERCENT, m_bPercent},
                 {ID_GC_GRID, m_bGrid},
                 {ID_GC_ALL_CHANNELS, !m_bOnlyActive},
                 {ID_GC_SMOOTH, !m_curves[0].IsLinear()},
                 {ID_GC_LUMINANCE, m_bLuminance},
                 {ID_GC_GREY, m_nActiveChannel == 0},
                 {ID_GC_RED, m_nActiveChannel == 1},
                 {ID_GC_GREEN, m_nActiveChannel == 2},
                 {ID_GC_BLUE, m_nActiveChannel == 3}};
    for (const auto& view : views) {
        bar.EnableButton(view.id, TRUE);
        bar.CheckButton(view.id, view.checked ? TRUE : FALSE);
    }
    // These depend on the node count of the active curve, so the toolbar has to be updated after a
    // node is added or removed and after the channel changes.
    bar.EnableButton(ID_GC_INSERT, !Active().IsFull());
    bar.EnableButton(ID_GC_REMOVE_AUTO, !Active().IsMinimal());
    bar.EnableButton(ID_GC_REMOVE_SELECTED, !Active().IsMinimal());
}

void CGradationEditor::ApplyToPage() {
    if (m_pPage != nullptr) m_pPage->ApplyEditorCurves();
}

void CGradationEditor::UpdateOnButton() {
    if (m_buttons[kOn].m_hWnd != nullptr) m_buttons[kOn].SetState(m_bFilterOn ? TRUE : FALSE);
}

// Carries out toolbar and button commands alike. The usual order is to change the state, update
// the toolbar from it, then refresh the curve area. The argument of RefreshCurveArea decides
// whether the page is given the curves as well.
void CGradationEditor::Command(UINT id) {
    switch (id) {
        case ID_GC_PERCENT:
            m_bPercent = !m_bPercent;
            // The panel keeps its own copy of the flag. It is set before RefreshCurveArea, because
            // that call ends by having the panel show its values.
            if (m_pNudgePanel != nullptr) m_pNudgePanel->m_bPercent = m_bPercent;
            UpdateToolbar();
            RefreshCurveArea(true);
            Invalidate(TRUE);
            break;
        case ID_GC_GRID:
            m_bGrid = !m_bGrid;
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case ID_GC_ALL_CHANNELS:
            m_bOnlyActive = !m_bOnlyActive;
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case ID_GC_SMOOTH:
            // Each curve flips its own flag, so the four stay alike only as long as they started
            // alike. The toolbar is updated afterwards because it reads the new flag of curve 0.
            for (CGradationCurve& curve : m_curves) curve.SetLinear(!curve.IsLinear());
            UpdateToolbar();
            RefreshCurveArea(false);
            ApplyToPage();
            break;
        case ID_GC_LUMINANCE:
            m_bLuminance = !m_bLuminance;
            UpdateToolbar();
            ApplyToPage();
            break;
        case ID_GC_GREY:
        case ID_GC_RED:
        case ID_GC_GREEN:
        case ID_GC_BLUE:
            // Needs the red, green and blue identifiers to be consecutive: ID_GC_RED gives 0 + 1 =
            // 1 and ID_GC_BLUE gives 2 + 1 = 3. Grey is handled apart, so its identifier may have
            // any value.
            m_nActiveChannel = id == ID_GC_GREY ? 0 : static_cast<int>(id - ID_GC_RED) + 1;
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case ID_GC_INSERT:
            Active().InsertAtLargestSpacing();
            UpdateNudgePanel();
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case ID_GC_REMOVE_AUTO:
            Active().RemoveAtSmallestSpacing();
            UpdateNudgePanel();
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case ID_GC_REMOVE_SELECTED:
            Active().RemoveNode(Active().GetSelected());
            UpdateToolbar();
            RefreshCurveArea(true);
            break;
        case IDC_FILTER_ON:
            m_bFilterOn = !m_bFilterOn;
            RefreshCurveArea(true);
            UpdateOnButton();
            break;
        case IDC_MIRROR_H:
        case IDC_MIRROR_V:
            Active().TransformAll(id == IDC_MIRROR_H ? 0 : 1);
            // OnNudgeRange takes the nodes before and after the selected one as its left and right
            // neighbours, so the nodes are put in order again after the transform.
            Active().Sort(0);
            RefreshCurveArea(true);
            break;
        case IDC_LOCK:
            m_bLock = !m_bLock;
            m_lockButton.SetState(m_bLock ? TRUE : FALSE);
            break;
        case IDC_HELP_MODE: OnGcHelp(); break;
        case IDC_SOURCE_FACTORY:
        case IDC_SOURCE_USER:
        case IDC_SOURCE_TEMP:
            // The numbers do not follow the order of the buttons: factory is 1, user 0 and temp 2.
            // SetPresetSource comes second because the new source has to be stored first.
            m_nPresetSource = id == IDC_SOURCE_FACTORY ? 1 : (id == IDC_SOURCE_USER ? 0 : 2);
            SetPresetSource();
            break;
        case IDC_PRESET_SAVE: OnSavePreset(); break;
        case IDC_PRESET_DELETE: OnDeletePreset(); break;
        case IDC_PRESET_VIEW: OnViewPreset(); break;
        default: break;
    }
}

BOOL CGradationEditor::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDOK || id == IDCANCEL) return TRUE;  // Enter and Escape: the window stays open
    if (id == IDC_PRESET_LIST) {
        // The double click is accepted too, so a preset that is already selected, and so causes no
        // selection change, can be loaded again.
        if (code == CBN_SELCHANGE || code == CBN_DBLCLK) {
            LoadSelectedPreset();
            UpdatePresetButtons();
        }
        return TRUE;
    }
    // BN_CLICKED is 0, the same code that toolbar commands carry, so both kinds reach Command.
    // Other notifications, such as focus changes, are reported as not handled.
    if (code != BN_CLICKED && code != 0) return FALSE;
    Command(id);
    return TRUE;
}

// Answers the ANSI request for a tip's text and nothing else. On false, WindowProc passes the
// notification on to the base class. An identifier of 0 names no command and is turned down.
bool CGradationEditor::OnToolTipText(NMHDR* header) {
    if (header == nullptr || header->code != TTN_NEEDTEXTA || header->idFrom == 0) return false;
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(header);
    // The texts are static: they stay valid after the handler returns.
    tip->lpszText = const_cast<char*>(GradationTooltip(static_cast<unsigned>(header->idFrom)));
    return true;
}

// ---- Help mode -------------------------------------------------------------------------

void CGradationEditor::OnGcHelp() {
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT help{};
    m_buttons[kHelp].GetWindowRect(&help);
    if (Contains(help, cursor)) {
        m_bHelp = !m_bHelp;
        m_buttons[kHelp].SetState(m_bHelp ? TRUE : FALSE);
    } else if (m_bHelp) {
        m_buttons[kHelp].SetState(TRUE);
    }
}

// Called from the window timer while help mode is on. It polls the pointer position instead of
// waiting for mouse messages, since those go to the child window under the pointer and not to the
// editor.
void CGradationEditor::UpdateHelpText() {
    POINT cursor{};
    GetCursorPos(&cursor);
    int helpCase = 0;
    if (m_toolbar.m_hWnd != nullptr) {
        POINT inBar = cursor;
        ::ScreenToClient(m_toolbar.m_hWnd, &inBar);
        const int index = m_toolbar.HitTest(&inBar);
        // The range check keeps the index inside the 15 entries of the table. Index 3, for
        // example, gives case 6, while index 2 is a separator and gives 0, meaning no help.
        if (index >= 0 && index <= 14) helpCase = kToolbarHelpCases[index];
    }
    // Overwrites helpCase on a hit and leaves it alone otherwise, so the last matching control
    // wins. A window that does not exist is skipped.
    auto over = [&](HWND window, int caseNumber) {
        RECT box{};
        if (window != nullptr && ::GetWindowRect(window, &box) && Contains(box, cursor)) helpCase = caseNumber;
    };
    over(m_buttons[kMirrorH], 16);
    over(m_buttons[kMirrorV], 17);
    if (m_pNudgePanel != nullptr) {
        over(m_pNudgePanel->m_up, 18);
        over(m_pNudgePanel->m_down, 19);
        over(m_pNudgePanel->m_left, 20);
        over(m_pNudgePanel->m_right, 21);
    }
    over(m_buttons[kFactory], 22);
    over(m_buttons[kUser], 23);
    over(m_buttons[kTemp], 24);
    over(m_buttons[kSave], 26);
    over(m_buttons[kDelete], 27);
    over(m_buttons[kView], 28);
    // The timer fires about 20 times a second. Stopping when the case is unchanged keeps the box
    // from being rewritten and flickering on each tick.
    if (helpCase == m_nHelpCase) return;
    m_nHelpCase = helpCase;
    CWnd* box = GetDlgItem(IDC_HELP_BOX);
    if (box == nullptr) return;
    if (helpCase == 0) {
        box->ShowWindow(SW_HIDE);
        // The hidden box leaves its pixels behind, so the editor paints itself again.
        Invalidate(TRUE);
        return;
    }
    box->SetWindowText(GradationHelpText(helpCase));
    box->ShowWindow(SW_SHOW);
    box->Invalidate(TRUE);
}

// ---- Painting -------------------------------------------------------------------------------

void CGradationEditor::RefreshCurveArea(bool apply) {
    // The 15 extra pixels take in what is drawn just outside the bounds of the curve area.
    const RECT area = Widened(m_curves[0].GetBoundsRect(), 15);
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &area, TRUE);
    ++m_nRepaints;
    // A click on a button can leave the focus on that button. Taking it back lets the next arrow
    // key reach OnKeyDown.
    if (m_hWnd != nullptr) ::SetFocus(m_hWnd);
    if (apply) ApplyToPage();
    UpdateNudgePanel();
}

void CGradationEditor::UpdateNudgePanel() {
    if (m_pNudgePanel == nullptr || m_pNudgePanel->m_hWnd == nullptr) return;
    CurvePoint node;
    // With no node selected the panel keeps the values it showed last.
    if (Active().GetSelectedNode(&node) < 0) return;
    m_pNudgePanel->m_x = node.x;
    m_pNudgePanel->m_y = node.y;
    m_pNudgePanel->ShowValues();
}

// Paints from back to front: frame, grid, the other channels, then the active curve, so that no
// other curve can cover the one being edited.
void CGradationEditor::PaintCurveArea(HDC dc) {
    m_curves[0].DrawFrame(dc, m_captionFont, m_bPercent, kBackground);
    if (m_bGrid) m_curves[0].DrawGrid(dc, m_captionFont, m_bPercent);
    if (!m_bOnlyActive) {
        for (int i = 0; i < 4; ++i) {
            if (i != m_nActiveChannel) m_curves[static_cast<size_t>(i)].DrawCurve(dc, false, kInactiveColours[i]);
        }
    }
    Active().DrawCurve(dc, true, kActiveColours[m_nActiveChannel & 3]);
    DrawCaptions(dc);
}

void CGradationEditor::DrawCaptions(HDC dc) {
    // Captions are stored in pairs, input before output: channel 2 uses entries 4 and 5.
    m_inputCaption = m_captions[static_cast<size_t>(2 * (m_nActiveChannel & 3))];
    m_outputCaption = m_captions[static_cast<size_t>(2 * (m_nActiveChannel & 3) + 1)];
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    // Selected before the caption is measured, because the extent depends on the font in the DC.
    HGDIOBJ oldFont = m_captionFont != nullptr ? SelectObject(dc, m_captionFont) : nullptr;
    const CurveRect r = Active().GetCurveRect();

    // The input caption above the box, centred on one line in its band and
    // spread across it: (band - caption - 50) / (characters - 1) extra pixels
    // after each character (negative, drawing them closer, when the caption
    // is less than 50 pixels narrower than the band).
    RECT band{r.left + 10, r.top - 18, r.right - 10, r.top - 2};
    const int characters = static_cast<int>(m_inputCaption.size());
    SIZE extent{};
    GetTextExtentPoint32A(dc, m_inputCaption.c_str(), characters, &extent);
    const int bandWidth = band.right - band.left;
    // A caption of one character has no gaps to spread.
    if (extent.cx < bandWidth && characters >= 2) {
        // With a band of 235 pixels, 11 characters and a caption 85 pixels wide, this gives (235 -
        // 85 - 50) / 10 = 10 extra pixels. A caption 205 pixels wide gives -2.
        SetTextCharacterExtra(dc, (bandWidth - extent.cx - 50) / (characters - 1));
    }
    DrawTextA(dc, m_inputCaption.c_str(), characters, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The spacing is an attribute of the DC and would otherwise carry over to the output caption.
    SetTextCharacterExtra(dc, 0);

    const int count = static_cast<int>(m_outputCaption.size());
    // The output caption runs down the right side with one character per line. Up to 12 characters
    // get 15 pixels each, longer captions 12, and the column is centred on the box: 6 characters
    // take 90 pixels, so in a box 256 high they start 83 below its top.
    const int line = count > 12 ? 12 : 15;
    const int top = r.top + (r.bottom - r.top - count * line) / 2;
    for (int i = 0; i < count; ++i) {
        RECT cell{r.right + 8, top + i * line, r.right + 18, top + (i + 1) * line};
        DrawTextA(dc, &m_outputCaption[static_cast<size_t>(i)], 1, &cell,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void CGradationEditor::OnPaint() {
    // The callback fills the whole client area before drawing, which is why WM_ERASEBKGND can be
    // answered without erasing anything.
    platform::ui::PaintControlBuffered(m_hWnd, [&](HDC dc, const RECT& client) {
        HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
        FillRect(dc, &client, face);
        DeleteObject(face);
        PaintCurveArea(dc);
    });
    InvalidateChildren();
}

void CGradationEditor::InvalidateChildren() {
    // Children draw into the editor's pixels: they paint again over it.
    for (int id : kTemplateControls) {
        HWND control = ::GetDlgItem(m_hWnd, id);
        // Hidden controls, such as the help box when there is no help to show, are passed over.
        if (control != nullptr && ::IsWindowVisible(control)) ::InvalidateRect(control, nullptr, TRUE);
    }
    if (m_toolbar.m_hWnd != nullptr) ::InvalidateRect(m_toolbar.m_hWnd, nullptr, TRUE);
    if (m_pNudgePanel != nullptr && m_pNudgePanel->m_hWnd != nullptr) {
        ::InvalidateRect(m_pNudgePanel->m_hWnd, nullptr, TRUE);
    }
}

// ---- Mouse and keys ------------------------------------------------------------------------

void CGradationEditor::SetCursorToClient(POINT client) {
    ::ClientToScreen(m_hWnd, &client);
    ::SetCursorPos(client.x, client.y);
}

void CGradationEditor::OnLButtonDown(POINT point) {
    m_pressPoint = point;
    // The area that accepts clicks is wider than the curve's box, so a node on the border can be
    // grabbed from outside it. A marker size of 3 gives 8 pixels on each side.
    const int reach = 2 * Active().GetMarkerSize() + 2;
    const RECT area = Widened(Active().GetCurveRect(), reach);
    if (!Contains(area, point)) return;
    ::SetFocus(m_hWnd);
    const int hit = Active().HitTestScreen(point.x, point.y);
    if (hit < 0) return;
    CurvePoint node;
    Active().GetNodeScreen(hit, &node);
    // The pointer jumps to the middle of the node. Without this, the first movement would shift
    // the node by the distance between the click and its centre.
    SetCursorToClient(POINT{node.x, node.y});
    Active().SetSelected(hit);
    Invalidate(TRUE);
    ++m_nRepaints;
    m_bDragging = true;
    ::SetCapture(m_hWnd);
}

void CGradationEditor::OnMouseMove(POINT point) {
    if (!m_bDragging) return;
    CurvePoint selected;
    // Placing the pointer on the node causes a mouse message of its own. Comparing with the node's
    // position keeps that one from counting as a movement by the user.
    if (!m_bMoved && Active().GetSelectedNodeScreen(&selected) >= 0 && (selected.x != point.x || selected.y != point.y)) {
        m_bMoved = true;
    }
    Active().SetSelectedNodeFromScreen(CurvePoint{point.x, point.y});
    // A result other than 0 means the node had to be corrected. The pointer is then pulled back to
    // the node, so the two do not drift apart, and a beep marks the limit.
    if (Active().ApplyConstraint() != 0) {
        CurvePoint corrected;
        Active().GetSelectedNodeScreen(&corrected);
        SetCursorToClient(POINT{corrected.x, corrected.y});
        MessageBeep(0xFFFFFFFFu);
    }
    // The margin must cover the marker of a node on the border, or parts of it would remain on the
    // screen as it moves.
    const RECT area = Widened(Active().GetCurveRect(), Active().GetMarkerSize() + 2);
    ::InvalidateRect(m_hWnd, &area, TRUE);
    ++m_nRepaints;
    UpdateNudgePanel();
    if (m_pNudgePanel != nullptr) m_pNudgePanel->UpdateButtons();
}

void CGradationEditor::OnLButtonUp() {
    if (m_bDragging) {
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        // The page gets the curve once, at the end of the drag, and not for each mouse movement.
        ApplyToPage();
    }
    m_bDragging = false;
    // After a click without movement the pointer returns to where the button was pressed, undoing
    // the jump to the node's centre.
    if (!m_bMoved) SetCursorToClient(m_pressPoint);
    m_bMoved = false;
}

void CGradationEditor::OnRButtonDown(POINT point) {
    const CurvePoint value = Active().FromScreen(point.x, point.y);
    // A negative result means that no node was added, so there is nothing to repaint or to hand to
    // the page.
    if (Active().AddNodeAt(value.x, value.y) >= 0) RefreshCurveArea(true);
    UpdateToolbar();
}

// The first click of the pair has gone through OnLButtonDown, which selected the node it hit. The
// removal can therefore work on the selection and needs no position.
void CGradationEditor::OnLButtonDblClk() {
    UpdateToolbar();
    Command(ID_GC_REMOVE_SELECTED);
}

void CGradationEditor::OnKeyDown(UINT key) {
    CurvePoint node;
    if (Active().GetSelectedNode(&node) < 0) return;
    switch (key) {
        case VK_LEFT: --node.x; break;
        case VK_RIGHT: ++node.x; break;
        // Steps are in curve values, not pixels: up raises y, although screen coordinates grow
        // downwards.
        case VK_UP: ++node.y; break;
        case VK_DOWN: --node.y; break;
        default: break;
    }
    Active().SetSelectedNode(node);
    Active().ApplyConstraint();
    RefreshCurveArea(false);
}

// ---- The nudge panel's messages ------------------------------------------------------------

LRESULT CGradationEditor::OnNudgeRange() {
    if (m_pNudgePanel == nullptr) return 0;
    CGradationCurve& curve = Active();
    const int s = curve.GetMinSpacing(), c = curve.GetSelected(), n = curve.GetCount();
    CurvePoint node;
    curve.GetSelectedNode(&node);
    CNodeNudgePanel& panel = *m_pNudgePanel;
    panel.m_x = node.x;
    panel.m_y = node.y;
    panel.m_yMin = 0;
    panel.m_yMax = 255;
    if (n < 3) {
        panel.m_xMin = 0;
        panel.m_xMax = 255;
        return 0;
    }
    // The last node is limited on its left side only. With nodes at 0, 100 and 255 and a spacing
    // of 8, the last may range over 108..255, the middle one over 8..247 and the first over 0..92.
    if (c > n - 2) {
        panel.m_xMax = 255;
        panel.m_xMin = std::max(curve.GetX(c - 1) + s, 0);
    } else if (c == 0) {
        panel.m_xMin = 0;
        panel.m_xMax = std::min(curve.GetX(1) - s, 255);
    } else {
        panel.m_xMin = std::max(curve.GetX(c - 1) + s, 0);
        panel.m_xMax = std::min(curve.GetX(c + 1) - s, 255);
    }
    return 1;
}

void CGradationEditor::OnNudgeMove(LPARAM position) {
    // The panel packs x into the low word and y into the high word: 0x00400080 is x 128, y 64. The
    // page is not told here but when WM_NUDGE_DONE arrives.
    const auto word = static_cast<DWORD>(position);
    Active().SetSelectedNode(CurvePoint{static_cast<int>(word & 0xFFFF), static_cast<int>((word >> 16) & 0xFFFF)});
    Active().ApplyConstraint();
    RefreshCurveArea(false);
}

// ---- Messages -------------------------------------------------------------------------------

LRESULT CGradationEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Has a meaning for the mouse messages only, whose lParam holds client coordinates. They are
    // read as signed, since a captured mouse can be left of or above the window.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_PAINT: OnPaint(); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_LBUTTONDOWN: OnLButtonDown(point); break;
        case WM_MOUSEMOVE: OnMouseMove(point); break;
        case WM_LBUTTONUP: OnLButtonUp(); break;
        case WM_RBUTTONDOWN: OnRButtonDown(point); break;
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(); break;
        case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); break;
        case WM_NUDGE_RANGE: return OnNudgeRange();
        case WM_NUDGE_MOVE: OnNudgeMove(lParam); return 0;
        case WM_NUDGE_DONE: ApplyToPage(); return 0;
        case WM_TIMER:
            if (m_bHelp) UpdateHelpText();
            break;
        // Returning TRUE ends the cursor processing, so the arrow just set is kept.
        case WM_SETCURSOR: ::SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return TRUE;
        case WM_NOTIFY:
            if (OnToolTipText(reinterpret_cast<NMHDR*>(lParam))) return TRUE;
            break;
        case WM_CLOSE:
            // The system close ends the whole settings page.
            if (m_pPage != nullptr) m_pPage->CloseFromEditor();
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off before
            // comparing: 0xF063 still counts as SC_CLOSE, which is 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                if (m_pPage != nullptr) m_pPage->CloseFromEditor();
                return 0;
            }
            break;
        case WM_DESTROY: {
            const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
            ::KillTimer(m_hWnd, kHelpTimer);
            return result;
        }
        default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
