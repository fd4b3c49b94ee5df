#include "app/NetvaneApp.h"

CNetvaneApp theApp;

int main(int argc, char** argv) {
    return platform::AppMain(argc, argv);
}
