// The window test fixture is written with the database window.
#include <QtGlobal>
