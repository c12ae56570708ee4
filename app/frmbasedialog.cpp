/*
 * Builds the common dialog frame: a client widget filling the top and a bottom bar whose layout
 * holds a stretch and then the cancel button, so buttons inserted later line up at the right. The
 * cancel button, Esc and the close box all go through the virtual CancelDialog, which descendants
 * override to undo data or to refuse to close. The window is centred on its screen on its first
 * show only.
 */
#include "frmbasedialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "qev.core.dialogs.h"
#include "qevvcl.devexpress.layout.h"

Tfrm_BASEDIALOG::Tfrm_BASEDIALOG(QWidget* AOwner) : QDialog(AOwner) {
  auto* layout = new QVBoxLayout(this);
  // Zero margins and spacing leave all padding to the client content and the button bar.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FClient = new QWidget(this);
  layout->addWidget(FClient, 1);

  // A plain QObject owns the actions, so they are deleted with the dialog.
  al_DIALOG = new QObject(this);
  a_CANCEL = new QAction(QString::fromUtf8("Mégsem"), al_DIALOG);
  a_CANCEL->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  connect(a_CANCEL, &QAction::triggered, this, [this] { oe_CANCEL(); });

  ly_BUTTONS = new TqevLayout(this);
  ly_BUTTONS->SetAlign(alBottom);
  FButtons = new QHBoxLayout(ly_BUTTONS);
  FButtons->setContentsMargins(2, 2, 2, 2);
  // The stretch keeps buttons at the right end; descendants insert theirs before the cancel
  // button, after the stretch.
  FButtons->addStretch(1);
  btn_CANCEL = ActionButton(a_CANCEL);
  FButtons->addWidget(btn_CANCEL);
  layout->addWidget(ly_BUTTONS);
}

QPushButton* Tfrm_BASEDIALOG::ActionButton(QAction* AAction) {
  auto* button = new QPushButton(ly_BUTTONS);
  // Auto-default off keeps Enter from pressing a button just because it has the focus.
  button->setAutoDefault(false);
  const auto update = [button, AAction] {
    button->setText(AAction->text());
    // A hint equal to the caption is dropped so the tooltip does not repeat the text.
    button->setToolTip(AAction->toolTip() == AAction->text() ? QString() : AAction->toolTip());
    button->setIcon(AAction->icon());
    button->setEnabled(AAction->isEnabled());
  };
  update();
  // The button is the connection's context, so updates stop when the button is deleted; later
  // changes of the action reach the button.
  connect(AAction, &QAction::changed, button, update);
  // Clicking triggers the action, so the click and any other trigger of the action run the same
  // handler.
  connect(button, &QPushButton::clicked, AAction, [AAction] { AAction->trigger(); });
  return button;
}

void Tfrm_BASEDIALOG::CancelDialog() {
  done(mrClose);
}

void Tfrm_BASEDIALOG::oe_CANCEL() {
  CancelDialog();
}

// Esc and the close box end in reject; routing it through CancelDialog lets an override refuse to
// close.
void Tfrm_BASEDIALOG::reject() {
  CancelDialog();
}

void Tfrm_BASEDIALOG::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // Centring only once keeps a dialog that the user moved from jumping back when it is shown
  // again.
  if (FCentred) return;
  FCentred = true;
  // Without a screen of its own the primary screen is used; with neither, the position is left as
  // it is.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    // The frame geometry includes the window frame, so the whole window is centred in the screen's
    // available area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}
