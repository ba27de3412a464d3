#pragma once

#include <QString>

// A part of the program kept in a library of its own, so that the libraries it needs are loaded
// the first time it is used rather than at every start. The modules lie in lib/kalvena beside the
// program's bin folder, where it is installed and in the build folder alike; they are loaded by
// that full path only, never looked for elsewhere.

// The folder the program's modules lie in.
QString moduleFolder();

// The address of a function of the module named file in moduleFolder(), which is loaded the first
// time and kept; nullptr, with why set, when the module or the function cannot be had.
void* moduleFunction(const QString& file, const char* function, QString& why);

// The same, as a pointer to the function of the type the module and its caller both declare.
template <typename Function>
Function* moduleFunction(const char16_t* file, const char* function, QString& why)
{
    return reinterpret_cast<Function*>(moduleFunction(QString::fromUtf16(file), function, why));
}
