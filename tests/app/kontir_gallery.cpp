// Shows the account-assignment window or its export dialog on the test invoices for a screenshot
// under Xvfb, for ten seconds:  tly_kontir_gallery kontir | export | group
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <string>

#include "frmkontir.export.h"
#include "frmkontir.h"
#include "kontir_fixture.h"
#include "qevvcl.hungarian.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationDisplayName("Tallyra");
  InstallQtHungarianTranslation();
  RegisterReaderInvoiceTypes();
  tly_test::TDefaultPostingConfig config;
  auto invoices = tly_test::KontirInvoices();
  (*invoices)[tly_test::kfSale0]->SetPaymentDate(TDate(platform::types::NoDateValue));
  (*invoices)[tly_test::kfSale0]->SetPaymentMethodInvalid(true);
  const std::string which = argc > 1 ? argv[1] : "kontir";
  QTimer::singleShot(10000, &app, &QApplication::quit);
  if (which == "export") {
    Tfrm_KONTIREXPORT dialog(invoices.get());
    dialog.show();
    return app.exec();
  }
  Tfrm_KONTIR form;
  form.Prepare(invoices.get(), false);
  form.tv_INVOICES->setCurrentIndex(form.tv_INVOICES->model()->index(tly_test::kfPurchase27, 3));
  if (which == "group") form.pc_TETELEK->setCurrentIndex(1);
  form.show();
  return app.exec();
}
