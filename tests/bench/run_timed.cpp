// Times commands as whole processes: each runs RUNS times, the commands taking turns
// so that a busy machine weighs on all of them alike. For each command it prints the
// median wall time in seconds and the largest resident size in kilobytes, one line
// "MEDIAN MAX_RSS" per command. Before each timed run the command's set-up runs
// untimed (to put a page back, say). Standard input is empty; standard output and
// standard error are dropped.
// Usage: run_timed RUNS SETUP COMMAND [SETUP COMMAND]...
//        (each is run by /bin/sh -c; an empty SETUP does nothing)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the shell command; false when it could not run or did not exit with 0.
bool Run(const std::string& command, long* maxRssKb) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (maxRssKb != nullptr) *maxRssKb = std::max(*maxRssKb, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: run_timed RUNS SETUP COMMAND [SETUP COMMAND]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int commands = (argc - 2) / 2;
    std::vector<std::vector<double>> seconds(commands);
    std::vector<long> maxRss(commands, 0);
    for (int i = 0; i < runs; ++i) {
        for (int c = 0; c < commands; ++c) {
            const std::string setup = argv[2 + 2 * c], command = argv[3 + 2 * c];
            if (!setup.empty() && !Run(setup, nullptr)) {
                std::fprintf(stderr, "run_timed: the set-up failed: %s\n", setup.c_str());
                return 1;
            }
            const auto start = std::chrono::steady_clock::now();
            if (!Run(command, &maxRss[c])) {
                std::fprintf(stderr, "run_timed: the command failed: %s\n", command.c_str());
                return 1;
            }
            const auto end = std::chrono::steady_clock::now();
            seconds[c].push_back(std::chrono::duration<double>(end - start).count());
        }
    }
    for (int c = 0; c < commands; ++c) {
        std::sort(seconds[c].begin(), seconds[c].end());
        std::printf("%.4f %ld\n", seconds[c][seconds[c].size() / 2], maxRss[c]);
    }
    return 0;
}
