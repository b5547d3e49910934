// A writer for OutputFileTest to kill in the middle of its write:
//   fc_killed_writer TARGET SIZE LIMIT NOTIFY_FD
// replaces TARGET with SIZE bytes under a file size limit of LIMIT bytes.
// The write that crosses the limit raises SIGXFSZ; the handler tells the test
// through NOTIFY_FD and then waits, still inside fc::ReplaceFile, for the
// test's SIGKILL. No timing is involved: the test kills it only once told.
#include "run/OutputFile.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int notifyFd = -1;

void Stopped(int)
{
    const char byte = 'w';
    if (::write(notifyFd, &byte, 1) != 1) ::_exit(4);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const std::string target = argv[1];
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    const rlim_t limit = std::strtoull(argv[3], nullptr, 10);
    notifyFd = std::atoi(argv[4]);

    struct sigaction action {};
    action.sa_handler = Stopped;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGXFSZ, &action, nullptr) != 0) return 2;
    const rlimit fileSize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 2;
    try {
        fc::ReplaceFile(target, std::string(size, 'x'));
    } catch (...) {
        return 3;
    }
    return 3;  // the limit was never reached
}
