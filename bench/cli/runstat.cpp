// Runs commands repeatedly and reports their wall time and peak memory.
//   runstat RUNS COMMAND [ARGS...] [::: COMMAND [ARGS...]]...
// Several commands are run in turn (one run of each, then the next round), so
// that a change in the machine's load hits them alike. One warm-up round
// first (page cache, fontconfig cache), not counted. Standard output and
// standard error of the commands go to /dev/null. Prints one line a command:
//   median_ms=<m> min_ms=<m> max_rss_kb=<k> exit=<code of the last run> cpu_ms=<m> minflt=<n>
// cpu_ms (user plus system time) and minflt (minor page faults: the pages
// the process touched, its libraries' included) are medians too; they move
// less than the wall time when other work shares the processors.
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
    double cpuMs = 0;
    long maxRssKb = 0;
    long minorFaults = 0;
    int exit = 0;
};

double Ms(const timeval& tv)
{
    return tv.tv_sec * 1e3 + tv.tv_usec / 1e3;
}

template <typename T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Sample RunOnce(const std::vector<char*>& argv)
{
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
    s.cpuMs = Ms(ru.ru_utime) + Ms(ru.ru_stime);
    s.minorFaults = ru.ru_minflt;
    s.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: runstat RUNS COMMAND [ARGS...] [::: COMMAND [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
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
        std::vector<double> ms, cpu;
        std::vector<long> faults;
        long rss = 0;
        for (const auto& s : list) {
            ms.push_back(s.ms);
            cpu.push_back(s.cpuMs);
            faults.push_back(s.minorFaults);
            rss = std::max(rss, s.maxRssKb);
        }
        std::printf("median_ms=%.2f min_ms=%.2f max_rss_kb=%ld exit=%d cpu_ms=%.2f minflt=%ld\n", Median(ms),
                    *std::min_element(ms.begin(), ms.end()), rss, list.back().exit, Median(cpu), Median(faults));
    }
    return 0;
}
