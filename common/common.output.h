#pragma once

// Where writers put their bytes. A writer writes to an IByteSink and never opens a file itself; the
// files of one run are opened through IOutputFiles, which either keeps them in memory (tests) or
// writes each beside its target and renames them over their targets once the run has succeeded, so
// that a file appears whole or not at all.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IByteSink {
public:
  virtual ~IByteSink() = default;
  // Raises an EStreamError descendant when the bytes cannot be written.
  virtual void Write(std::string_view ABytes) = 0;
};

class TStringByteSink : public IByteSink {
public:
  void Write(std::string_view ABytes) override { FBytes.append(ABytes); }
  const std::string& Bytes() const { return FBytes; }

private:
  std::string FBytes;
};

// The files of one run, by name.
class IOutputFiles {
public:
  virtual ~IOutputFiles() = default;
  // The sink of a file, created empty (an existing file is overwritten at Commit); the same name
  // again gives the same sink.
  virtual IByteSink& Open(const std::string& AFileName) = 0;
  // Every file is complete: make them all visible.
  virtual void Commit() = 0;
};

class TMemoryOutputFiles : public IOutputFiles {
public:
  IByteSink& Open(const std::string& AFileName) override;
  void Commit() override { FCommitted = true; }

  bool Committed() const { return FCommitted; }
  bool Contains(const std::string& AFileName) const { return FFiles.contains(AFileName); }
  // The bytes of a file; EArgumentException for a file never opened.
  const std::string& Bytes(const std::string& AFileName) const;
  // The names in the order they were opened.
  const std::vector<std::string>& FileNames() const { return FNames; }

private:
  std::map<std::string, std::unique_ptr<TStringByteSink>> FFiles;
  std::vector<std::string> FNames;
  bool FCommitted = false;
};

// One file written beside its target under a temporary name.
class TTemporaryFile : public IByteSink {
public:
  // EFCreateError "Cannot create file "<target>". <reason>" when the temporary file cannot be made.
  explicit TTemporaryFile(std::string ATargetName);
  // Removes the temporary file unless it was committed.
  ~TTemporaryFile() override;
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  // EWriteError "Cannot write file "<target>". <reason>".
  void Write(std::string_view ABytes) override;
  // Writes what is buffered and closes the file.
  void Close();
  // Close, then renames the file over the target.
  void Commit();
  // Closes and removes the temporary file.
  void Discard();

  const std::string& TargetName() const { return FTargetName; }
  const std::string& TemporaryName() const { return FTemporaryName; }

private:
  void Flush();
  [[noreturn]] void Fail(const char* AWhat, int AErrno);

  std::string FTargetName;
  std::string FTemporaryName;
  std::string FBuffer;
  int FHandle = -1;
};

class TFileOutputFiles : public IOutputFiles {
public:
  TFileOutputFiles() = default;
  // Files not committed are removed.
  ~TFileOutputFiles() override = default;

  IByteSink& Open(const std::string& AFileName) override;
  // Renames the files in the order they were opened.
  void Commit() override;

protected:
  // The sink a writer gets for a temporary file; the file itself by default.
  virtual std::unique_ptr<IByteSink> WrapSink(TTemporaryFile& AFile);

private:
  struct TEntry {
    std::unique_ptr<TTemporaryFile> File;
    std::unique_ptr<IByteSink> Wrapper;
    IByteSink* Sink = nullptr;
  };
  std::vector<TEntry> FEntries;
};
