// Shows the settings panel of one converter code as the conversion page docks it:
//   converter_frames_preview ARM [--skin] [target]
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "converter.armada.h"
#include "converter.frames.h"
#include "converter.kulcssoft.h"
#include "converter.novitax.h"
#include "converter.tensoft.frame.h"
#include "converter.tensoft.h"
#include "platform.ui.skin.h"

// Arguments: the converter code (ARM when none is given), then "--skin" only in second place, then
// a target path in third place. A target therefore needs some second argument, which turns the
// skin on only if it is "--skin".
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string code = argc > 1 ? argv[1] : "ARM";
  if (argc > 2 && std::string(argv[2]) == "--skin")
    platform::ui::SetActiveSkin(platform::ui::CreateTheBezierSkin());
  // Every writer and frame must be registered before GetWriterInfo and CreateConverterSettingFrame
  // can find the code.
  RegisterArmadaConverter();
  RegisterKulcsSoftConverters();
  RegisterNovitaxConverter();
  RegisterTenSoftConverter();
  RegisterConverterSettingFrames();
  RegisterTenSoftConverterSettingFrame();
  TWriterInfoRecord info;
  // An unknown code exits with status 2 before any window is shown.
  if (!TCustomConverter::GetWriterInfo(code, info)) return 2;
  // Parameters come from the writer's own factory, filled with a sample firm, outbound direction
  // and the March 2024 period.
  auto params = info.ConverterParametersClass("Minta Kft.", "12345678-2-41", false, idOutbound,
                                              platform::types::EncodeDate(2024, 3, 1),
                                              platform::types::EncodeDate(2024, 3, 31));
  QWidget window;
  window.setWindowTitle(QString::fromStdString(code));
  // The layout is parented to the window, which owns it and the frame added to it.
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  Tframe_BASECONVERTERSETTINGS* frame = CreateConverterSettingFrame(code, &window, params.get());
  frame->gr_CONVERTERPARAMS->SetCaption(QString::fromStdString(info.Caption + " beállítások"));
  // Without a third argument, a sample path ending in the writer's file name or extension is
  // shown.
  frame->SetFileNameOrPath(argc > 3 ? std::string(argv[3])
                                    : "/home/konyvelo/Dokumentumok/Tallyra/2024-03_Minta_Kft." +
                                          info.FileNameOrExtension);
  layout->addWidget(frame);
  window.resize(537, 240);
  window.show();
  return app.exec();
}
