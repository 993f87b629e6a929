// Checks the sanitized builds' test launcher (scripts/sanitizers/run-test.sh):
// a process started by a test that leaks or misbehaves must fail that test,
// even when the test never looks at how the process ended.
//
//   tolvane-sanitizer-probe parent <child-leak|child-clean>
//       starts itself as the named child, ignores its exit status, exits 0
//   tolvane-sanitizer-probe child-leak    loses an allocation and exits 0
//   tolvane-sanitizer-probe child-clean   frees what it allocates and exits 0
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Written through a volatile pointer, so the optimiser keeps the allocation.
void* volatile sanitizerProbeSink = nullptr;

int runChild(const char* self, const char* mode)
{
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        char* const argv[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
        ::execv(self, argv);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // The child's status is left unread on purpose: only its report may fail the test.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "parent") == 0) return runChild(argv[0], argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "child-leak") == 0) {
        sanitizerProbeSink = std::malloc(4096);
        sanitizerProbeSink = nullptr;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "child-clean") == 0) {
        sanitizerProbeSink = std::malloc(4096);
        std::free(sanitizerProbeSink);
        sanitizerProbeSink = nullptr;
        return 0;
    }
    return 2;
}
