#pragma once
#include <functional>
#include <memory>
// The program's start-up and shut-down steps that need no window.

// Module initialisation, in the order of the units: the invoice client's endpoints, the type registry and
// the value converters, the configuration objects (the settings are loaded here), the database fields,
// the invoice readers. Safe to call once per process.
void InitializeModules();
// The finalisations in the reverse order; the settings are saved when they changed.
void FinalizeModules();

// The software identity that the online invoice client sends with every request.
void SetSoftwareIdentity();

class Tdm_MAIN;
// The data module. A failure after the database is open (the tables, the posting configuration) is
// reported to the crash reporter and ends the program with exit code 1 and its message, so that the
// program never runs on closed tables.
std::unique_ptr<Tdm_MAIN> CreateDataModule();

// The whole program: the crash reporter, module initialisation, the application object, the message
// dialogs, the software identity, the data module, the main window and the event loop; the exit code.
// AAfterFirstShow runs once on the event loop after the main window was first shown.
int RunTly(int argc, char** argv, std::function<void()> AAfterFirstShow = {});
