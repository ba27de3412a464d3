#pragma once

#include <QString>

// A part of the program kept in a file of its own: a library loaded the first time it is used
// rather than at every start, or a helper program run apart from the program. They lie in
// lib/kalvena beside the program's bin folder, where it is installed and in the build folder alike;
// they are taken by that full path only, never looked for elsewhere.
//
// Before a file there is loaded or run it is checked without waiting on it: it must be a regular
// file (a FIFO would hang the loader for good) that begins as a library or program of this system
// does. Every reason given is Russian and names the file as messages show it; the loader's own
// English words go to standard error only.

// Each module carries the id of the build it came from, as a C string under this name, and is
// taken only when that is the program's own: a module of another build is refused as one that is
// not for this program (kalvena_module in CMakeLists.txt writes it into every module).
inline constexpr char ModuleBuildIdSymbol[] = "kalvenaBuildId";

// The folder the program's modules lie in.
QString moduleFolder();

// The full path of the helper program named file in moduleFolder(); empty, with why set, when it is
// not there or cannot be run.
QString moduleProgram(const QString& file, QString& why);

// The address of a function of the module named file in moduleFolder(), which is loaded the first
// time and kept; nullptr, with why set, when the module or the function cannot be had.
void* moduleFunction(const QString& file, const char* function, QString& why);

// The same, as a pointer to the function of the type the module and its caller both declare.
template <typename Function>
Function* moduleFunction(const char16_t* file, const char* function, QString& why)
{
    return reinterpret_cast<Function*>(moduleFunction(QString::fromUtf16(file), function, why));
}
