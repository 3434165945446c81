// The forms of the import and export commands, made and freed with the program's other
// forms (program_transfer.cpp): the chooser that picks the file of a ".ZIP" to import.
#pragma once

namespace app {

class Tchooserdlg;

// Null before the forms are made and after they are freed.
Tchooserdlg* ImportChooser();

}  // namespace app
