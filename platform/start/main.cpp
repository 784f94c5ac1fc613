// Every program's process entry: the platform's start-up runs the program's
// WinMain with its resources and its help text.
#include "start/start.h"

int main(int argc, char** argv) { return platform::RunProgram(argc, argv, WinMain, &ProgramResources, ProgramHelp); }
