// From the start of a process to its first shown window: the program (module start-up, settings, the
// database opened and probed, the schema update checked, the tables read, the main window) beside a bare
// Qt program that shows one empty window. Each run is a new process on the off-screen platform; the
// program runs from a folder of its own beside its tly_sqlupd.dat, on the database an earlier run made.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("tly_bench_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(f / "data");
    for (const char* file : {TLY_BENCH_TLY, TLY_BENCH_BARE, TLY_BENCH_SQLUPD})
      std::filesystem::copy_file(file, f / std::filesystem::path(file).filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    setenv("XDG_DATA_HOME", (f / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return f;
  }();
  return folder;
}

// Starts the program and waits for its "shown"; the process's end is not timed.
void RunUntilShown(benchmark::State& state, const std::string& AProgram) {
  const std::string program = (Folder() / AProgram).string();
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
      state.SkipWithError("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char c;
    while (output.find("shown") == std::string::npos && read(out[0], &c, 1) == 1) output += c;
    state.PauseTiming();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output.find("shown") == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("the program did not show its window");
    state.ResumeTiming();
  }
}

void BM_BareQtWindow(benchmark::State& state) {
  RunUntilShown(state, "bench_startup_window_bare");
}
void BM_TallyraMainWindow(benchmark::State& state) {
  RunUntilShown(state, "bench_startup_window_tly");
}

}  // namespace

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TallyraMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
