/*
 * Edits the accounts configuration held in the settings record's ACCOUNT_CFG field through a
 * configuration frame. It is loaded when the window opens and written back on post.
 */
#include "frmszamlatukormod.h"

#include <QVBoxLayout>

#include "framefeladasconfig.h"

Tfrm_SZAMLATUKORMOD::Tfrm_SZAMLATUKORMOD(platform::sqlite::TDataSet* ADataSet, QWidget* AOwner)
    : Tfrm_BASEDBDIALOG(ADataSet, AOwner), FConfigBinding(*ADataSet) {
  setWindowTitle(QString::fromUtf8("Alapértelmezett számlatükör"));
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 4);
  frame_DFELADASCONFIG = new Tframe_FELADASCONFIG(ClientArea());
  layout->addWidget(frame_DFELADASCONFIG);

  // A NULL field leaves the built-in defaults.
  FConfig = std::make_unique<TFeladasConfig>();
  FConfig->SetDataSet(&FConfigBinding);
  FConfig->SetFieldName("ACCOUNT_CFG");
  FConfig->Load();
  frame_DFELADASCONFIG->SetConfig(FConfig.get());
}

// The frame drops its pointer before the configuration is freed, and FConfig goes while the
// binding it reads through still exists.
Tfrm_SZAMLATUKORMOD::~Tfrm_SZAMLATUKORMOD() {
  frame_DFELADASCONFIG->SetConfig(nullptr);
  FConfig.reset();
}

void Tfrm_SZAMLATUKORMOD::BeforePost() {
  Tfrm_BASEDBDIALOG::BeforePost();
  frame_DFELADASCONFIG->SaveConfig();
  FConfig->Save();
  if (DefaultFeladasConfig != nullptr) {
    DefaultFeladasConfig->Assign(*FConfig);
    DefaultFeladasConfig->UnChange();
  }
}
