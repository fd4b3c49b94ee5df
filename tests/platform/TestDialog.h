// A small dialog over every kind of control, whose handlers record what reaches them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Dialog.h"

namespace platformtest {

// Control IDs shared by the template rows and the message map; kTemplateId is the ID the template
// is registered under.
enum : int {
    kTemplateId = 9100,
    kLabel = 9001,
    kList = 9010,
    kProgress = 9011,
    kCombo = 9012,
    kRadioA = 9020,  // group 1: A, B, C
    kRadioB = 9021,
    kRadioC = 9022,
    kRadioD = 9023,  // group 2: D (disabled), E
    kRadioE = 9024,
    kAddress = 9030,
    kEdit = 9040,
    kClampEdit = 9041,
    kEnumerate = 9050,
    kHiddenButton = 9051,
    kDisabledButton = 9052,
};

void RegisterTestTemplate();

class TestDlg : public CDialog {
public:
    // Built from the template that RegisterTestTemplate registers under kTemplateId.
    TestDlg() : CDialog(kTemplateId) {}

    // Lines that handlers append, in the order their events reach them.
    std::vector<std::string> log;
    // When set, OnClose logs a refusal and leaves the dialog open.
    bool busy = false;
    // When set, OnInitDialog ends the dialog with IDCANCEL.
    bool endInInit = false;
    // Returned at custom-draw prepaint; the default asks for per-item drawing notifications.
    LRESULT prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    struct Colours {
        COLORREF text;
        COLORREF back;
    };
    // Row colours keyed by list row index; CLR_DEFAULT in either field leaves that colour
    // unchanged.
    std::map<int, Colours> rowColours;
    // Counts custom-draw prepaint calls.
    int prepaintCount = 0;

    void OnClickA() { logClick(kRadioA); }
    void OnClickB() { logClick(kRadioB); }
    void OnClickC() { logClick(kRadioC); }
    void OnClickD() { logClick(kRadioD); }
    void OnClickE() { logClick(kRadioE); }
    void OnClickEnumerate() { logClick(kEnumerate); }
    void OnClickHidden() { logClick(kHiddenButton); }
    void OnClickDisabled() { logClick(kDisabledButton); }
    void OnChangeEdit();
    void OnChangeClamp();
    void OnSelChangeCombo();
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnClickList(NMHDR* header, LRESULT* result);
    void OnHeaderClick(NMHDR* header, LRESULT* result);
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnClose();
    void OnDestroy();

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void logClick(int id);
};

}  // namespace platformtest
