#pragma once
// The application object: an exception that reaches the event loop is reported instead of ending the program.
#include <exception>
#include <string>

#include <QApplication>

inline constexpr const char* SUnexpectedError =
    "Váratlan hiba történt:\r\n%s\r\n\r\nA hibajelentés helye: %s";

class TTlyApplication : public QApplication {
public:
  TTlyApplication(int& argc, char** argv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

// What the user is told of an exception: for a validation failure of a dialog its message; for any other
// its message and the crash report that is written of it here.
std::string ReportException(const std::exception_ptr& AException, const std::string& AWhere);
