// Placeholder while the reminder window is written; replaced in full.
#include "reminder/MainUnit.h"

#include <QCloseEvent>

// Set by the TMainForm constructor, so it points at the form built most recently.
TMainForm* MainForm = nullptr;
int FromReminder = 0;

// Registers the new form in MainForm before anything else can reach it.
TMainForm::TMainForm(QWidget* parent) : QWidget(parent) { MainForm = this; }
void TMainForm::FontCount() {}
void TMainForm::BirthArrayPrepare() {}
void TMainForm::BackRefresh(QPainter&) {}
void TMainForm::redrawList() {}
void TMainForm::applyPanelStyle(int) {}
void TMainForm::applyWindowColor(int32_t) {}
// Reports success every time and writes nothing through the error text pointer.
bool TMainForm::loadBackground(QString*) { return true; }
void TMainForm::clearBackground() {}
void TMainForm::applyBackgroundMode(int) {}
void TMainForm::SpeedButton1Click() {}
void TMainForm::keyPressEvent(QKeyEvent*) {}
void TMainForm::wheelEvent(QWheelEvent*) {}
// Accepting the event lets the window close at once; the other handlers here leave the form as it
// is.
void TMainForm::closeEvent(QCloseEvent* e) { e->accept(); }
void TMainForm::mouseMoveEvent(QMouseEvent*) {}
void TMainForm::PaintBox1Paint(QPainter&) {}
void TMainForm::PaintBox1MouseMove(int) {}
void TMainForm::PaintBox1MouseDown(int) {}
void TMainForm::FormKeyDown(int) {}
void TMainForm::Image3Click() {}
void TMainForm::Image1MouseDown() {}
void TMainForm::Image2MouseDown() {}
void TMainForm::Image4MouseDown() {}
void TMainForm::Image5MouseDown() {}
void TMainForm::Image6MouseDown() {}
void TMainForm::Image7MouseDown() {}
void TMainForm::BeautifulImages() {}
void TMainForm::showHoverImage(TImage*) {}
void TMainForm::Shape1MouseMove() {}
void TMainForm::Shape2MouseMove() {}
void TMainForm::Panel1MouseMove() {}
void TMainForm::scrollTo(int) {}
