// The wide GUI entry of VelmoraDemo.exe. Command line and show command are
// not used: the program takes no arguments.
#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return runApplication(instance);
}
