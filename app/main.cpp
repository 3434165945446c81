// Program entry: the program block with its main window (app/ui/program.h).
#include "app/ui/program.h"

int main(int argc, char** argv) { return app::RunProgram(argc, argv); }
