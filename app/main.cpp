#include "app/NetvaneApp.h"
#include "res/Resources.h"

CNetvaneApp theApp;

int main(int argc, char** argv) {
    res::RegisterResources();
    return platform::AppMain(argc, argv);
}
