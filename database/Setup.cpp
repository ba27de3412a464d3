// Placeholder while the database window is written; replaced in full.
#include "database/Setup.h"

// Set by the window's constructor; destroyWindows deletes the window and resets this pointer to
// null.
TBaseForm* BaseForm = nullptr;

// The window stores itself in BaseForm as it is made, so code that reaches it through that global
// finds it from then on.
TBaseForm::TBaseForm(QWidget* parent) : QMainWindow(parent) { BaseForm = this; }
void TBaseForm::CellsWrite() {}
void TBaseForm::selectRow(int) {}
int TBaseForm::currentRow() const { return 1; }
void TBaseForm::N1Click() {}
void TBaseForm::N2Click() {}
void TBaseForm::N3Click() {}
void TBaseForm::N5Click() {}
void TBaseForm::N6Click() {}
void TBaseForm::N7Click() {}
void TBaseForm::N8Click() {}
void TBaseForm::N9Click() {}
void TBaseForm::N12Click() {}
void TBaseForm::N17Click() {}
void TBaseForm::Esc1Click() {}
