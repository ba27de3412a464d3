/*
 * Makes the fixed-size search dialog, stores it in the SearchForm global and centres it on the
 * primary screen.
 */
#include "database/SearchUnit.h"

#include "database/Windows.h"
#include "platform/Desktop.h"

using namespace Qt::StringLiterals;

TSearchForm* SearchForm = nullptr;

TSearchForm::TSearchForm(QWidget* parent)
    : QWidget(parent, FixedDialogFlags)
{
    SearchForm = this;
    setObjectName(u"SearchForm"_s);
    setWindowTitle(u"Поиск"_s);
    setFont(designFont(u"MS Sans Serif"_s, 11));
    setFixedSize(473, 216);
    centreOnScreen(this);
}
