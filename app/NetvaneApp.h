// The application object: starts the socket layer and runs the main dialog.
#pragma once

#include "platform/App.h"

class CNetvaneApp : public CWinApp {
public:
    CNetvaneApp();
    ~CNetvaneApp() override;
    BOOL InitInstance() override;
};

extern CNetvaneApp theApp;
