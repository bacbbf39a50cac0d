// Printing a note: the print dialog, the assembly of the print text and the spooling.
//   PrintNote                   (print_win.cpp)
//   the portable assembly: print/print_text.h
#pragma once
#include <windows.h>

void PrintNote(HWND window);   // IDM_PRINT
