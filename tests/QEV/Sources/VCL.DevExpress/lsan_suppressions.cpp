// Fontconfig keeps its caches for the life of the process; the leak checker would blame every widget test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
