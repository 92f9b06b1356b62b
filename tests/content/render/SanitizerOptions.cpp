// Mesa's software GL driver leaves allocations behind when it is unloaded at the end of
// the process; the leak checker cannot name them (their library is gone) and so cannot
// suppress them. This program keeps every address and undefined-behaviour check and
// only turns leak checking off. The input and core test programs keep it on.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
