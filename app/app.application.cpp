/*
 * Catches exceptions thrown while Qt dispatches an event, so a failing handler does not end the
 * program, and turns them into message text. notify lets the main window handle the exception
 * first and otherwise shows ReportException's text. ReportException keeps the own text of
 * application and validation errors and gives every other std::exception a crash report.
 */
#include "app.application.h"

#include <cstdio>

#include "common.tly.h"
#include "frmmain.h"
#include "platform.crash.h"
#include "platform.text.format.h"
#include "platform.ui.dbedit.h"
#include "qev.core.dialogs.h"

TTlyApplication::TTlyApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Tallyra");
}

bool TTlyApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (std::exception& e) {
    // The main window shows the errors it knows; the others go to the crash report.
    bool handled = false;
    if (frm_MAIN) frm_MAIN->eh_MAINException(e, handled);
    if (!handled) ShowMessageOfType(ReportException(std::current_exception(), "event loop"), mtError);
    // The event counts as not handled once its handler threw.
    return false;
  }
}

std::string ReportException(const std::exception_ptr& AException, const std::string& AWhere) {
  std::string text;
  try {
    std::rethrow_exception(AException);
  } catch (const ETLYException& e) {
    text = e.what();
  } catch (const platform::ui::EcxEditValidationError& e) {
    text = e.what();
  } catch (const std::exception& e) {
    // Only unexpected exceptions get a report file and a line on stderr; its path goes into the
    // shown text.
    const std::string report = platform::crash::WriteReport(AWhere, AException);
    std::fprintf(stderr, "%s; crash report: %s\n", platform::crash::DescribeException(AException).c_str(),
                 report.c_str());
    text = platform::text::Format(SUnexpectedError, {std::string(e.what()), report});
  }
  return text;
}
