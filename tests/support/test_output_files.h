#pragma once

// Output files on a disk that fills up: every write past a budget of bytes fails with EWriteError.

#include <memory>
#include <string_view>

#include "common.output.h"
#include "platform.rtl.exceptions.h"

namespace tly_test {

class TFullDiskOutputFiles : public TFileOutputFiles {
public:
  explicit TFullDiskOutputFiles(size_t ABudget) : FBudget(ABudget) {}

protected:
  std::unique_ptr<IByteSink> WrapSink(TTemporaryFile& AFile) override {
    return std::make_unique<TSink>(AFile, FBudget);
  }

private:
  class TSink : public IByteSink {
  public:
    TSink(IByteSink& ATarget, size_t& ABudget) : FTarget(ATarget), FBudget(ABudget) {}
    void Write(std::string_view ABytes) override {
      if (ABytes.size() > FBudget) throw platform::rtl::EWriteError("No space left on device");
      FBudget -= ABytes.size();
      FTarget.Write(ABytes);
    }

  private:
    IByteSink& FTarget;
    size_t& FBudget;  // shared by all files of the run
  };

  size_t FBudget;
};

}  // namespace tly_test
