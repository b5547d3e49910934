// Runs commands repeatedly and reports their wall time and peak memory.
//   runstat RUNS COMMAND [ARGS...] [::: COMMAND [ARGS...]]...
// Several commands are run in turn (one run of each, then the next round), so
// that a change in the machine's load hits them alike. One warm-up round
// first (page cache, fontconfig cache), not counted. Standard output and
// standard error of the commands go to /dev/null. Prints one line a command:
//   median_ms=<m> min_ms=<m> max_rss_kb=<k> exit=<code of the last run>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double ms = 0;
    long maxRssKb = 0;
    int exit = 0;
};

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Sample RunOnce(const std::vector<char*>& argv) {
    Sample s;
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("runstat: fork");
        std::exit(2);
    }
    if (pid == 0) {
        // Only the exit status counts: the output and any message are dropped.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) < 0) {
        std::perror("runstat: wait4");
        std::exit(2);
    }
    s.ms = NowMs() - start;
    s.maxRssKb = ru.ru_maxrss;  // kilobytes on Linux, this child alone
    s.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: runstat RUNS COMMAND [ARGS...] [::: COMMAND [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0) commands.emplace_back();
        else commands.back().push_back(argv[i]);
    }
    for (auto& c : commands) {
        if (c.empty()) {
            std::fprintf(stderr, "runstat: empty command\n");
            return 2;
        }
        c.push_back(nullptr);
    }

    for (const auto& c : commands) RunOnce(c);
    std::vector<std::vector<Sample>> samples(commands.size());
    for (int round = 0; round < runs; ++round)
        for (std::size_t i = 0; i < commands.size(); ++i) samples[i].push_back(RunOnce(commands[i]));

    for (const auto& list : samples) {
        std::vector<double> ms;
        long rss = 0;
        for (const auto& s : list) {
            ms.push_back(s.ms);
            rss = std::max(rss, s.maxRssKb);
        }
        std::sort(ms.begin(), ms.end());
        const std::size_t n = ms.size();
        const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        std::printf("median_ms=%.2f min_ms=%.2f max_rss_kb=%ld exit=%d\n", median, ms.front(), rss,
                    list.back().exit);
    }
    return 0;
}
