#include "app/NetvaneApp.h"

#include "app/NetvaneDlg.h"
#include "platform/MessageBox.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

CNetvaneApp::CNetvaneApp() = default;
CNetvaneApp::~CNetvaneApp() = default;

BOOL CNetvaneApp::InitInstance() {
    if (!AfxSocketInit()) {
        AfxMessageBox(res::FindString(IDP_SOCKETS_INIT_FAILED));
        return FALSE;
    }
    AfxEnableControlContainer();

    CNetvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;  // no message loop of our own: the program ends with the dialog
}
