// The gradation editor's preset strip: the three source buttons, the sorted
// preset list, Save, Delete and View, on the preset core
// (GradationPresets.h), which owns the files and their format.
#include <algorithm>
#include <cstring>

#include "Platform/ui/MessageBox.h"
#include "VeviVevade/color/gradationeditor/GradationEditor.h"
#include "VeviVevade/color/gradationeditor/GradationEditorResources.h"
#include "VeviVevade/color/gradationeditor/NodeNudgePanel.h"
#include "VeviVevade/color/gradationeditor/PresetNameDialog.h"

namespace {
constexpr const char* kCaption = "Gradation";
}  // namespace

// Takes a snapshot by value. Saving writes it out, and loading uses it as the starting state that
// LoadPreset then changes.
GradationPresetState CGradationEditor::PresetState() const {
    GradationPresetState state;
    state.curves = m_curves;
    state.luminance = m_bLuminance;
    state.activeChannel = m_nActiveChannel;
    state.percent = m_bPercent;
    state.grid = m_bGrid;
    state.onlyActive = m_bOnlyActive;
    return state;
}

// The counterpart of PresetState: it overwrites the editor's settings but repaints nothing, so a
// caller that wants the change on screen must refresh the curve area itself.
void CGradationEditor::TakePresetState(const GradationPresetState& state) {
    for (size_t i = 0; i < 4; ++i) {
        m_curves[i] = state.curves[i];
        // The copied curve brings its own origin along, so the editor's origin has to be set again
        // after each assignment.
        m_curves[i].SetOrigin(kOriginX, kOriginY);
    }
    m_bLuminance = state.luminance;
    // The mask keeps the channel within 0 to 3, the range of m_curves, whatever the preset holds;
    // a 5, for example, becomes 1.
    m_nActiveChannel = state.activeChannel & 3;
    m_bPercent = state.percent;
    // The nudge panel keeps its own copy of the percent flag and may not exist yet.
    if (m_pNudgePanel != nullptr) m_pNudgePanel->m_bPercent = m_bPercent;
    m_bGrid = state.grid;
    m_bOnlyActive = state.onlyActive;
}

void CGradationEditor::ShowMessages(const std::vector<std::string>& messages) {
    for (const std::string& text : messages) MessageBoxA(m_hWnd, text.c_str(), kCaption, MB_OK);
}

void CGradationEditor::EnsureFolders() {
    const std::string created = EnsurePresetFolders();
    if (!created.empty()) MessageBoxA(m_hWnd, created.c_str(), kCaption, MB_OK);
}

// Returns false and leaves name untouched when nothing is selected, since GetCurSel is then
// negative.
bool CGradationEditor::SelectedPresetName(std::string& name) const {
    const int index = m_presetList.GetCurSel();
    if (index < 0) return false;
    // A failed length query gives a negative number, which would turn into a huge size in the
    // cast, hence the clamp to 0. The terminator GetLBText adds lands on the string's own closing
    // null.
    name.assign(static_cast<size_t>(std::max(0, m_presetList.GetLBTextLen(index))), '\0');
    m_presetList.GetLBText(index, name.data());
    return true;
}

// Finds the entry by its text because the list box sorts itself, so the position of a newly saved
// name is not known beforehand. The comparison is case-sensitive, and without a match the
// selection stays as it is.
void CGradationEditor::SelectPresetName(const std::string& name) {
    for (int i = 0; i < m_presetList.GetCount(); ++i) {
        std::string entry(static_cast<size_t>(std::max(0, m_presetList.GetLBTextLen(i))), '\0');
        m_presetList.GetLBText(i, entry.data());
        if (entry == name) {
            m_presetList.SetCurSel(i);
            return;
        }
    }
}

void CGradationEditor::SetPresetSource() {
    // Button order and source numbers differ: button 0 stands for source 1 and button 1 for source
    // 0.
    m_buttons[0].SetState(m_nPresetSource == 1 ? TRUE : FALSE);  // Dorvik
    m_buttons[1].SetState(m_nPresetSource == 0 ? TRUE : FALSE);  // User
    m_buttons[2].SetState(m_nPresetSource == 2 ? TRUE : FALSE);  // Temp
    FillPresetList();
}

// Rebuilds the list from the files of the current source and returns whether there were any. The
// rebuild drops the selection, so callers that want one must select again and then call
// UpdatePresetButtons.
bool CGradationEditor::FillPresetList() {
    CWnd* box = GetDlgItem(IDC_HELP_BOX);
    if (box != nullptr) box->ShowWindow(SW_HIDE);
    m_presetList.ResetContent();
    m_presetList.ShowWindow(SW_SHOW);
    const auto source = static_cast<PresetSource>(m_nPresetSource);
    const std::vector<std::string> names = ListPresets(source);
    for (const std::string& name : names) m_presetList.AddString(name.c_str());
    UpdatePresetButtons();
    if (!names.empty()) return true;
    if (box != nullptr) {
        box->SetWindowText(EmptyPresetNotice(source).c_str());
        box->ShowWindow(SW_SHOW);
        box->Invalidate(TRUE);
    }
    return false;
}

void CGradationEditor::UpdatePresetButtons() {
    const bool factory = m_nPresetSource == 1;
    // The window test comes first so that the list is not asked for its selection before it has
    // been created.
    const bool selected = m_presetList.m_hWnd != nullptr && m_presetList.GetCurSel() >= 0;
    m_buttons[5].EnableWindow(selected && !factory ? TRUE : FALSE);  // Delete
    m_buttons[3].EnableWindow(selected ? TRUE : FALSE);              // View
    m_buttons[4].EnableWindow(factory ? FALSE : TRUE);               // Save
}

void CGradationEditor::LoadSelectedPreset() {
    std::string name;
    if (!SelectedPresetName(name)) return;
    // Starting from the current settings means that whatever LoadPreset leaves alone is put back
    // unchanged.
    GradationPresetState state = PresetState();
    const PresetOutcome outcome = LoadPreset(static_cast<PresetSource>(m_nPresetSource), name, state);
    // What was read before a damaged section stays, as the editor's curves.
    TakePresetState(state);
    ShowMessages(outcome.messages);
    if (outcome.ok) {
        RefreshCurveArea(true);  // the sorted curves
        UpdateToolbar();
        RefreshCurveArea(true);
    }
    UpdatePresetButtons();
}

void CGradationEditor::OnSavePreset() {
    const GradationPresetState state = PresetState();
    if (m_nPresetSource == 2) {
        std::string saved;
        // The temp source asks for no name; SaveTempPreset reports the one it used, which is
        // needed to select the new entry.
        const PresetOutcome outcome = SaveTempPreset(state, &saved);
        ShowMessages(outcome.messages);
        FillPresetList();
        SelectPresetName(saved);
        UpdatePresetButtons();
        return;
    }
    if (m_nPresetSource != 0) return;  // the factory folder is read-only here
    EnsurePresetFolders();
    CPresetNameDialog dialog(GetPresetFolder(PresetSourceUser), this);
    if (dialog.DoModal() != IDOK) return;
    const PresetOutcome outcome = SaveUserPreset(dialog.m_name, state);
    ShowMessages(outcome.messages);
    // A save that fails under a valid name goes on and refills the list, so the list shows what is
    // really in the folder.
    if (!outcome.ok && !IsValidPresetName(dialog.m_name)) return;  // refused: nothing written
    FillPresetList();
    SelectPresetName(dialog.m_name);
    UpdatePresetButtons();
}

void CGradationEditor::OnDeletePreset() {
    std::string name;
    if (!SelectedPresetName(name) || m_nPresetSource == 1) return;
    // The index must be read before FillPresetList empties the list; SelectionAfterDelete then
    // turns it and the new count into the next selection.
    const int index = m_presetList.GetCurSel();
    const auto source = static_cast<PresetSource>(m_nPresetSource);
    if (source == PresetSourceUser &&
        MessageBoxA(m_hWnd, DeletePresetQuestion(name).c_str(), kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    DeletePreset(source, name);
    FillPresetList();
    m_presetList.SetCurSel(SelectionAfterDelete(index, m_presetList.GetCount()));
    // FillPresetList set the buttons while nothing was selected, so they are set again for the new
    // selection.
    UpdatePresetButtons();
}

void CGradationEditor::OnViewPreset() {
    std::string name;
    if (!SelectedPresetName(name)) return;
    ShowMessages(ViewPreset(static_cast<PresetSource>(m_nPresetSource), name).messages);
}
