// What the command line asks for before anything starts: the notes of a settings file, or a
// short answer (the usage, the version), or nothing at all for an option the program does not
// know.
//   ReadCommandLineRequest, kUsageText, kVersionText, kRefusedOptionText   (command_line.cpp)
//   AnswerCommandLine                                                     (command_line_win.cpp)
#pragma once

enum CommandLineRequest { kRunNotes, kShowUsage, kShowVersion, kRefuseOption };

// The command line as the program receives it, one pair of quotes around it taken off. A
// settings file name never starts with '-': such a word is an option, known or refused.
CommandLineRequest ReadCommandLineRequest(const char* commandLine);

extern const char kUsageText[];
extern const char kVersionText[];          // "Noterra 1.60", as About shows it
extern const char kRefusedOptionText[];

// Answers the usage, the version or a refused option, on the standard output (standard error
// for a refusal) when the program has one, as under Wine from a terminal, else in a message
// box. Returns false when the command line is a settings file name for the run; otherwise
// *exitStatus is the status the program ends with (0 after an answer, 64 after a refusal).
bool AnswerCommandLine(const char* commandLine, int* exitStatus);
