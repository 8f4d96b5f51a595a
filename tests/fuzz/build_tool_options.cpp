// Linked into the build-time tools of a fuzz build (the data build's
// database maker): they run under AddressSanitizer there, where the caches
// Qt keeps until the process ends would count as leaks and fail the build.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
