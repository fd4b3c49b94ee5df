// The application object and the start of the program.
#pragma once

#include <functional>
#include <string>

#include "platform/Types.h"

class CDialog;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    // Called once the toolkit is up; returning FALSE ends the program (there is no message
    // loop of the application's own besides its dialogs').
    virtual BOOL InitInstance();
    CDialog* m_pMainWnd = nullptr;
};

// The one application object (the program defines it).
CWinApp* AfxGetApp();

// Starts the socket layer. FALSE when it cannot be used.
BOOL AfxSocketInit();
void AfxEnableControlContainer();

// Application title: the program's file name without extension.
std::string AfxGetAppName();

namespace platform {

// Replaces the check AfxSocketInit makes (a test seam; nullptr restores the real check).
void SetSocketInitCheck(std::function<bool()> check);

// Creates the toolkit's application object for argc/argv, runs AfxGetApp()->InitInstance()
// and returns the process exit code. Before any of that, the command line: --help and
// --version print to stdout and end the program with 0, an unknown option or an argument ends
// it with 2 after a short message on stderr, and without a display to open it prints one line
// and ends with 1 (instead of the toolkit's abort). Nothing is sent in those cases.
int AppMain(int argc, char** argv);

// The command-line step of AppMain: the exit code when the program ends here, -1 when it goes
// on. Reports whether the toolkit's -platform option was given and the value of -display.
int HandleCommandLine(int argc, char** argv, bool* explicitPlatform, std::string* display);
// Whether a display can be opened (always true when the platform is chosen explicitly).
bool DisplayAvailable(bool explicitPlatform, const std::string& displayOption);

// Keeps a toolkit application alive for its scope, without running InitInstance (tests).
class ApplicationScope {
public:
    ApplicationScope(int& argc, char** argv);
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
    void* m_app;
};

}  // namespace platform
