#include "qev.components.webupdate2.h"

#include <chrono>
#include <thread>

#include "platform.rtti.strconv.h"
#include "platform.xml.h"
#include "qev.core.task.h"
#include "qev.core.version.h"

namespace {

// The settings a check reads; a copy, so the worker never touches the component.
struct CheckSettings {
  std::string ManifestUrl;
  std::string UserName;
  std::string Password;
  std::string LocalFileName;
  std::string AppVersion;
};

struct CheckResult {
  bool Found = false;
  std::string FilePath;
  std::string Description;
};

std::string WithTrailingDelimiter(const std::string& AFolder) {
  return AFolder.empty() || AFolder.back() == '/' ? AFolder : AFolder + "/";
}

// The last newer entry wins, unless a newer entry marked required comes first. A malformed
// version or "required" ends the walk by raising, with the result as far as it got.
void WalkManifest(const platform::xml::Document& ADocument, const std::string& AAppVersion,
                  CheckResult& AResult) {
  for (const platform::xml::Node& child : ADocument.Root().ChildElements()) {
    TqevVersion version;
    version.Parse(child.Attribute("version"));
    if (version.Compare(AAppVersion) != 1) continue;
    AResult.Found = true;
    AResult.FilePath = child.Text();
    AResult.Description = child.Attribute("description");
    if (platform::rtti::StrToBool(child.Attribute("required"))) break;
  }
}

}  // namespace

TqevWEBUpdate2::TqevWEBUpdate2() : FSelf(std::make_shared<TqevWEBUpdate2*>(this)) {}

// A check still running ends on its own; its end step finds the component gone and reports nothing.
TqevWEBUpdate2::~TqevWEBUpdate2() {
  *FSelf = nullptr;
}

std::string TqevWEBUpdate2::UpdateUrl(const std::string& ARelativeName) const {
  return FUpdateServer + "/" + FUpdatePath + "/" + ARelativeName;
}

void TqevWEBUpdate2::CheckNewVersion(const std::string& AAppVersion) {
  auto settings = std::make_shared<const CheckSettings>(
      CheckSettings{UpdateUrl(FUpdateConfig), FUserName, FPassword,
                    WithTrailingDelimiter(FAppDataDir) + FUpdateConfig, AAppVersion});
  auto result = std::make_shared<CheckResult>();
  std::shared_ptr<TqevWEBUpdate2*> self = FSelf;

  FTask = CreateTaskManager(1);
  FTask->OnBegin([result](std::shared_ptr<IqevTaskManager>) { *result = CheckResult(); })
      ->OnEnd([result, self](std::shared_ptr<IqevTaskManager> AManager,
                             const platform::rtl::EAggregateException*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TqevWEBUpdate2* component = *self;
        if (!component) return;
        if (component->FTask == AManager) component->FTask.reset();
        AManager->VCL([result, self] {
          TqevWEBUpdate2* component = *self;
          if (component && component->FOnEndCheckVersion)
            component->FOnEndCheckVersion(component, result->Found, result->FilePath, result->Description);
        });
      })
      ->Start([settings, result](std::shared_ptr<IqevTaskManager>, std::shared_ptr<platform::threading::Task>,
                                 int) {
        TqevInet inet;
        inet.DownloadFile(settings->ManifestUrl, settings->UserName, false, settings->LocalFileName,
                          settings->Password);
        platform::xml::Document manifest = platform::xml::Document::ParseFile(settings->LocalFileName);
        WalkManifest(manifest, settings->AppVersion, *result);
      });
}

bool TqevWEBUpdate2::DownloadFile(const std::string& ARelativeUpdateFileName,
                                  const std::string& ALocalFileName) {
  TqevInet inet;
  inet.SetReadSizes(true);
  inet.SetOnDownload(FOnDownload);
  int index = inet.AddFile(UpdateUrl(ARelativeUpdateFileName), FUserName, false, ALocalFileName, FPassword);
  // The file is an updater that the program starts: nobody else may plant or change it.
  inet.GetInetFile(index).FCreation = TqevInetFileCreation::PrivateExecutable;
  return inet.DownloadFiles();
}
