#pragma once
// Crash reports: a file with the cause and a back-trace in a folder of the application-data folder,
// written for an exception the program catches at its event loop, for std::terminate and for the
// fatal signals.
#include <exception>
#include <string>

namespace platform::crash {

// Sets the report folder (made when missing) and installs the terminate handler and the handlers of
// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. A second call only changes the folder.
void Install(const std::string& AReportFolder, const std::string& AProgramName);

// The folder given to Install, with a trailing "/"; empty before.
std::string ReportFolder();

// Writes a report of a caught exception with the back-trace of the calling point; the report's file
// name, or "" when it could not be written.
std::string WriteReport(const std::string& AWhere, const std::exception_ptr& AException);

// "ClassName: message" of an exception (the platform's exceptions name their class).
std::string DescribeException(const std::exception_ptr& AException);

}  // namespace platform::crash
