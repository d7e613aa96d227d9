/*
 * Program entry point: answers --help, -h and --version straight from argv and exits, and hands
 * every other command line to RunQuillmark, which starts the window system.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage: quillmark [-debug] [FILE]\n"
    "\n"
    "Quillmark sizes software by function point analysis: it keeps every\n"
    "count in one database and opens the count catalogue. Given a FILE, it\n"
    "then offers to restore it (a backup archive) or imports it (a count\n"
    "exported as text).\n"
    "\n"
    "  -debug      also log how the help is found (HHDebug.txt)\n"
    "  --help      this text\n"
    "  --version   the program's version\n"
    "\n"
    "quillmark-cli does the same work from a shell or a script, without a\n"
    "window: \"quillmark-cli --help\".\n";

} // namespace

int main(int argc, char **argv)
{
    // Answered before any window system is touched: these must work over
    // ssh and in scripts, where there is no display.
    for (int i = 1; i < argc; ++i) {
        // Arguments are checked from left to right and the first match decides, so "--version
        // --help" prints the version.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // The version string is a macro supplied by the build.
            std::printf("quillmark %s\n", QM_VERSION);
            return 0;
        }
    }
    return qm::RunQuillmark(argc, argv);
}
