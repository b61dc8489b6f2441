// Loaded into the program (LD_PRELOAD) by tests that must act while a page is being read: each
// time the program starts parsing a page, one line on standard error says so, then the parse
// goes on as it would have.
#include <dlfcn.h>
#include <unistd.h>

extern "C" int htmlParseDocument(void* context) {
    static constexpr char line[] = "page reading begun\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, sizeof line - 1);
    using Parse = int (*)(void*);
    static const auto next = reinterpret_cast<Parse>(::dlsym(RTLD_NEXT, "htmlParseDocument"));
    return next ? next(context) : -1;
}
