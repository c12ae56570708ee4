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

// Writes a crash report of the exception and tells the user; a validation failure of a dialog is only
// shown. The text the user saw.
std::string ReportException(const std::exception_ptr& AException, const std::string& AWhere);
