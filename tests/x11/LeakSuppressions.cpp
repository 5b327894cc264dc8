// fontconfig keeps a few allocations of its configuration unreachable until the process
// ends (text drawing initialises it once and never tears it down); they are not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
